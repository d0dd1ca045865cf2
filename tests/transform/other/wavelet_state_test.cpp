/*
 * Covers a wavelet record apart from the transform results: asking its size, building it, reading
 * and setting its delay lines, and refusing a record that belongs to another member. BuildRecord
 * ties the first two steps together by allocating exactly the queried size before Init. The member
 * tables of the model header let one template run the same checks on both directions and several
 * sample types. Error tests also look at what a failure leaves behind, in the size output and in
 * the record.
 */
#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/transform/other/wavelet_model.h"

namespace vek::test {
namespace {

// Sizes are in bytes, so a change of record layout shows up here. An integer sample type adds 4096
// bytes to the 32f size of the same bands: 512 becomes 4608 forward, and 576 becomes 4672 inverse.
// The listed sizes are multiples of 64, so bands of slightly different length can share one.
TEST(WaveletState, PublishedSizes) {
  const struct {
    VekElementType type;
    int lenLow, offsLow, lenHigh, offsHigh, fwd, inv;
  } cases[] = {{vekElementType32f, 1, 0, 1, 0, 512, 576},   {vekElementType8u, 1, 0, 1, 0, 4608, 4672},
               {vekElementType16s, 1, 0, 1, 0, 4608, 4672}, {vekElementType32f, 4, 2, 4, 2, 640, 768},
               {vekElementType32f, 5, -1, 3, 7, 704, 768},  {vekElementType32f, 8, 3, 8, 0, 832, 896},
               {vekElementType32f, 9, 6, 9, -1, 960, 1088}, {vekElementType16u, 9, 6, 9, -1, 960 + 4096, 1088 + 4096}};
  for (const auto& c : cases) {
    int fwd = 0, inv = 0;
    EXPECT_EQ(veksWTFwdGetSize(c.type, c.lenLow, c.offsLow, c.lenHigh, c.offsHigh, &fwd), vekResultOk);
    EXPECT_EQ(veksWTInvGetSize(c.type, c.lenLow, c.offsLow, c.lenHigh, c.offsHigh, &inv), vekResultOk);
    EXPECT_EQ(fwd, c.fwd);
    EXPECT_EQ(inv, c.inv);
  }
  // Offsets that build the same bands.
  const auto fwdSize = [](int offset) {
    int size = 0;
    EXPECT_EQ(veksWTFwdGetSize(vekElementType32f, 6, offset, 3, 0, &size), vekResultOk);
    return size;
  };
  const auto invSize = [](int offset) {
    int size = 0;
    EXPECT_EQ(veksWTInvGetSize(vekElementType32f, 6, offset, 3, 0, &size), vekResultOk);
    return size;
  };
  EXPECT_EQ(fwdSize(-1), fwdSize(0));
  // The delay of 20 lengthens the low band's line from 5 to 25 values, so the record has to grow.
  EXPECT_LT(fwdSize(0), fwdSize(20));
  EXPECT_EQ(invSize(-1), invSize(0));
  EXPECT_EQ(invSize(1), invSize(0));
  EXPECT_LT(invSize(1), invSize(20));
}

// Pins both the order of the checks and what a failure does to the output. A bad element type or
// an overflow leaves size alone, whereas after a bad length or offset it holds a fixed smaller
// value.
TEST(WaveletState, SizeQueryErrors) {
  for (const auto query : {veksWTFwdGetSize, veksWTInvGetSize}) {
    int size = 7;
    EXPECT_EQ(query(vekElementType32f, 1, 0, 1, 0, nullptr), vekResultNullPointer);
    EXPECT_EQ(query(vekElementType32fc, 1, 0, 1, 0, &size), vekResultBadElementType);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(query(vekElementType32f, 0, 0, 1, 0, &size), vekResultBadLength);
    EXPECT_EQ(size, 64);
    // 4160 is 64 + 4096, the same addition for integer samples as in the full sizes.
    EXPECT_EQ(query(vekElementType16s, 1, 0, 1, -2, &size), vekResultBadWaveletOffset);
    EXPECT_EQ(size, 4160);
    // The low band's offset is bad too, but the lengths of both bands are checked before either
    // offset.
    EXPECT_EQ(query(vekElementType8u, 1, -2, 0, 0, &size), vekResultBadLength);
    EXPECT_EQ(size, 4160);
    // Sizes that no int holds are reported, not wrapped.
    size = 7;
    // The forward line would hold 2^30 floats, or 2^32 bytes. The inverse line holds half as many,
    // 2^31 bytes, which is one more than INT_MAX.
    EXPECT_EQ(query(vekElementType32f, 1, 1 << 30, 1, 0, &size), vekResultSizeOverflow);
    // Length plus offset already exceeds an int here, before any scaling to bytes.
    EXPECT_EQ(query(vekElementType32f, INT_MAX, 0, INT_MAX, INT_MAX, &size), vekResultSizeOverflow);
    EXPECT_EQ(size, 7);
  }
}

// Drives Init into each kind of failure and checks what remains of the record. Null pointers are
// found before anything is written, while a bad length, offset or size leaves the record invalid.
// Init succeeds again between those failures, so each rejection comes from the failure just before
// it.
template <class Member>
void ExpectInitErrors(const Member& member) {
  SCOPED_TRACE(member.name);
  const float taps[2] = {1, 2};
  const BandSpec band{{1, 2}, 0};
  GuardedBytes block = BuildRecord(member, band, band);
  auto* const state = SetupOf(member, block);
  float line[4];
  // Shows that the record is accepted before the failures start; otherwise the later mismatches
  // would prove nothing.
  EXPECT_EQ(member.getLine(state, line, line), vekResultOk);

  // A null pointer leaves the block as it was.
  const std::vector<uint8_t> before(block.data(), block.data() + block.size());
  EXPECT_EQ(member.init(nullptr, taps, 2, 0, taps, 2, 0), vekResultNullPointer);
  EXPECT_EQ(member.init(state, nullptr, 2, 0, taps, 2, 0), vekResultNullPointer);
  EXPECT_EQ(member.init(state, taps, 2, 0, nullptr, 2, 0), vekResultNullPointer);
  EXPECT_EQ(std::vector<uint8_t>(block.data(), block.data() + block.size()), before);

  // A failed Init leaves a record that every other function rejects, rather than the old bands.
  EXPECT_EQ(member.init(state, taps, 2, 0, taps, 0, 0), vekResultBadLength);
  EXPECT_EQ(member.getLine(state, line, line), vekResultRecordMismatch);
  EXPECT_EQ(member.init(state, taps, 2, 0, taps, 2, 0), vekResultOk);
  EXPECT_EQ(member.init(state, taps, 2, -2, taps, 2, 0), vekResultBadWaveletOffset);
  EXPECT_EQ(member.setLine(state, line, line), vekResultRecordMismatch);
  EXPECT_EQ(member.init(state, taps, 2, 0, taps, 2, 0), vekResultOk);
  // Init finds the overflow itself and does not rely on an earlier size query.
  EXPECT_EQ(member.init(state, taps, 2, 0, taps, 2, INT_MAX), vekResultSizeOverflow);
  EXPECT_EQ(member.getLine(state, line, line), vekResultRecordMismatch);
}

TEST(WaveletState, InitErrors) {
  ExpectInitErrors(kFwd32f);
  ExpectInitErrors(kFwd16s);
  ExpectInitErrors(kInv32f);
  ExpectInitErrors(kInv8u);
}

// Each delay line holds exactly its length, reads back as zeros after Init and as what was set after that.
template <class Member>
void ExpectDelayLines(const Member& member, int (*lineLength)(const BandSpec&)) {
  SCOPED_TRACE(member.name);
  for (int L : {1, 2, 3, 4, 5, 8, 61}) {
    for (int offset : {-1, 0, 1, 2, 3, 7}) {
      SCOPED_TRACE(testing::Message() << "L " << L << ", offset " << offset);
      // The high band has values in both directions: 3 + 2 - 1 = 4 forward and half of that, 2,
      // inverse. The low band can have none, as with one tap and offset 0.
      const BandSpec low{std::vector<float>(L, 1.0f), offset}, high{{1, 1, 1}, 2};
      GuardedBytes block = BuildRecord(member, low, high);
      auto* const state = SetupOf(member, block);
      const int lowCount = lineLength(low), highCount = lineLength(high);
      // A band without values must not touch its array.
      GuardedArray<float> lowLine(std::max(lowCount, 1)), highLine(highCount);
      const float untouched = lowLine[0];
      ASSERT_EQ(member.getLine(state, lowLine.data(), highLine.data()), vekResultOk);
      if (lowCount == 0) {
        // Compared as bytes, since a float comparison would fail if the untouched content were a
        // NaN.
        EXPECT_TRUE(std::memcmp(&lowLine[0], &untouched, sizeof untouched) == 0);
      } else {
        for (int i = 0; i < lowCount; ++i) EXPECT_EQ(lowLine[i], 0.0f);
      }
      for (float v : highLine) EXPECT_EQ(v, 0.0f);

      // The second round overwrites values that were set, not the zeros of Init. Values differ by
      // index, band and round, low 100, 101 and on, then 200, 201 and on, with the high band
      // negative, so swapped bands, a wrong order or stale values are noticed.
      for (int round = 1; round <= 2; ++round) {
        std::vector<float> lowSet(lowCount), highSet(highCount);
        for (int i = 0; i < lowCount; ++i) lowSet[i] = 100.0f * round + i;
        for (int i = 0; i < highCount; ++i) highSet[i] = -100.0f * round - i;
        const GuardedArray<float> lowIn(lowSet), highIn(highSet);
        // Without low values lowIn is empty, so the one-element lowLine supplies the pointer.
        ASSERT_EQ(member.setLine(state, lowCount ? lowIn.data() : lowLine.data(), highIn.data()), vekResultOk);
        ASSERT_EQ(member.getLine(state, lowLine.data(), highLine.data()), vekResultOk);
        // For an empty band lowLine still has its one spare element and would not equal the empty
        // lowSet.
        if (lowCount) {
          EXPECT_EQ(lowLine.Values(), lowSet);
        }
        EXPECT_EQ(highLine.Values(), highSet);
      }
    }
  }
}

TEST(WaveletState, DelayLines) {
  // Every member, since each export checks its own identifier.
  ExpectDelayLines(kFwd32f, FwdLineLength);
  ExpectDelayLines(kFwd8u, FwdLineLength);
  ExpectDelayLines(kFwd16u, FwdLineLength);
  ExpectDelayLines(kFwd16s, FwdLineLength);
  ExpectDelayLines(kInv32f, InvLineLength);
  ExpectDelayLines(kInv8u, InvLineLength);
  ExpectDelayLines(kInv16u, InvLineLength);
  ExpectDelayLines(kInv16s, InvLineLength);
  // The lengths the documentation gives.
  EXPECT_EQ(FwdLineLength({std::vector<float>(5), 2}), 6);
  EXPECT_EQ(FwdLineLength({std::vector<float>(3), -1}), 1);
  // The inverse line holds inputs from before the upsampling by two, hence half the forward count:
  // (5 + 2 - 1) / 2 = 3.
  EXPECT_EQ(InvLineLength({std::vector<float>(5), 2}), 3);
  EXPECT_EQ(InvLineLength({std::vector<float>(4), 3}), 3);
  // Offset -1 uses L / 2, here 3 / 2 = 1; the formula for the other offsets would give (3 - 1 - 1)
  // / 2 = 0.
  EXPECT_EQ(InvLineLength({std::vector<float>(3), -1}), 1);
}

// A record is refused by a member that differs from its builder in sample type or in direction.
// The blocks are placed differently in memory, so recognition cannot depend on one alignment.
TEST(WaveletState, RecordsOfOtherMembers) {
  const BandSpec band{{1, 2, 3}, 1};
  GuardedBytes fwd32f = BuildRecord(kFwd32f, band, band), fwd16s = BuildRecord(kFwd16s, band, band, kAtPageEnd);
  GuardedBytes inv32f = BuildRecord(kInv32f, band, band, AtOffset(64)), inv8u = BuildRecord(kInv8u, band, band);
  float line[8], x[2] = {};
  int16_t samples[2] = {};
  const auto asInv = [](const GuardedBytes& block) { return reinterpret_cast<VekWtInvSetup*>(block.data()); };
  const auto asFwd = [](const GuardedBytes& block) { return reinterpret_cast<VekWtFwdSetup*>(block.data()); };
  EXPECT_EQ(veksWTFwdGetDlyLine_16s32f(asFwd(fwd32f), line, line), vekResultRecordMismatch);
  EXPECT_EQ(veksWTFwdSetDlyLine_32f(asFwd(fwd16s), line, line), vekResultRecordMismatch);
  // The sample type matches and only the direction differs, so the type alone cannot identify a
  // record.
  EXPECT_EQ(veksWTInvGetDlyLine_32f(asInv(fwd32f), line, line), vekResultRecordMismatch);
  EXPECT_EQ(veksWTFwdGetDlyLine_32f(asFwd(inv32f), line, line), vekResultRecordMismatch);
  EXPECT_EQ(veksWTInvSetDlyLine_32f8u(asInv(inv32f), line, line), vekResultRecordMismatch);
  EXPECT_EQ(veksWTFwd_16s32f(samples, line, line, 1, asFwd(fwd32f)), vekResultRecordMismatch);
  EXPECT_EQ(veksWTInv_32f(x, x, 1, line, asInv(inv8u)), vekResultRecordMismatch);
  // The record before the delay-line pointers.
  EXPECT_EQ(veksWTFwdGetDlyLine_32f(nullptr, line, line), vekResultNullPointer);
  EXPECT_EQ(veksWTFwdGetDlyLine_32f(asFwd(fwd32f), line, nullptr), vekResultNullPointer);
  // Two faults at once, and the mismatch wins. The transform veksWTInv_32f goes the other way and
  // reports null data pointers before it looks at the record.
  EXPECT_EQ(veksWTFwdGetDlyLine_32f(asFwd(fwd16s), nullptr, line), vekResultRecordMismatch);
  EXPECT_EQ(veksWTInvSetDlyLine_32f(asInv(inv32f), nullptr, line), vekResultNullPointer);
  EXPECT_EQ(veksWTInvSetDlyLine_32f(asInv(inv8u), line, nullptr), vekResultRecordMismatch);
}

}  // namespace
}  // namespace vek::test
