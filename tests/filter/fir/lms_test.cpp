/*
 * Runs adaptive filters on float and 16-bit samples beside a double-precision model of the same
 * recurrence. CheckStream starts a state from a ring of history, then after each call compares
 * outputs, taps and delay line with the model, which carries its taps and stream position from
 * call to call. The remaining tests pin rounding and saturation, state sizes, the order of
 * argument checks and the refusal of a state built for the other sample type.
 */
#include <climits>

#include "tests/filter/fir/defining_sums.h"
#include "veks/fir_lms.h"

namespace vek::test {
namespace {

struct Float {
  using T = float;
  static constexpr double kReach = 1, kRounding = 0;
  static constexpr auto kGetSize = veksFIRLMSGetStateSize_32f;
  static constexpr auto kInit = veksFIRLMSInit_32f;
  static constexpr auto kFilter = veksFIRLMS_32f;
  static constexpr auto kGetTaps = veksFIRLMSGetTaps_32f;
  static constexpr auto kGetLine = veksFIRLMSGetDlyLine_32f;
  static constexpr auto kSetLine = veksFIRLMSSetDlyLine_32f;
};
// Samples reach 500 either way, and rounding the output to an integer adds up to 0.5 to the
// allowed error.
struct Short {
  using T = int16_t;
  static constexpr double kReach = 500, kRounding = 0.5;
  static constexpr auto kGetSize = veksFIRLMSGetStateSize32f_16s;
  static constexpr auto kInit = veksFIRLMSInit32f_16s;
  static constexpr auto kFilter = veksFIRLMS32f_16s;
  static constexpr auto kGetTaps = veksFIRLMSGetTaps32f_16s;
  static constexpr auto kGetLine = veksFIRLMSGetDlyLine32f_16s;
  static constexpr auto kSetLine = veksFIRLMSSetDlyLine32f_16s;
};

template <class K>
class Lms : public testing::Test {
 protected:
  using T = K::T;

  // The stream's first tapsLen samples are the ring, with the oldest at `index`.
  static void CheckStream(int tapsLen, int index, std::vector<int> calls, Placement place) {
    SCOPED_TRACE(testing::Message() << tapsLen << " taps, index " << index << ", " << place.Describe());
    const auto stream = Generate(tapsLen + 5000, Uniform<T>(-K::kReach, K::kReach));
    const auto wanted = Generate(stream.size(), Uniform<T>(-K::kReach, K::kReach), 2);
    const auto initial = Generate(tapsLen, Uniform<float>(-0.2, 0.2), 3);
    // The line's energy is at most tapsLen * kReach^2, so 2 * mu * energy stays within 0.1 and the
    // adaptation cannot run away.
    const float mu = 0.05 / (tapsLen * K::kReach * K::kReach);
    std::vector<double> h(initial.begin(), initial.end());
    std::vector<T> ring(tapsLen);
    // Adding a large multiple of tapsLen keeps the dividend positive even for INT_MIN: with 4
    // taps, index -1 gives 3 and 6 gives 2.
    const int oldest = (index + int64_t{tapsLen} * (int64_t{1} << 32)) % tapsLen;
    for (int k = 0; k < tapsLen; ++k) ring[(oldest + k) % tapsLen] = stream[k];

    int size = 0, indexOut = -1, at = tapsLen;
    ASSERT_EQ(K::kGetSize(tapsLen, index, &size), vekResultOk);
    GuardedBytes buffer(size, place);
    GuardedArray<T> line(ring, place);
    GuardedArray<float> taps(initial, place);
    VekFirLmsState* state = nullptr;
    // Odd lengths start without a line and set it afterwards, so both ways of loading the history
    // are covered.
    const bool setLater = tapsLen % 2;
    ASSERT_EQ(K::kInit(&state, taps.data(), tapsLen, setLater ? nullptr : line.data(), index, buffer.data()),
              vekResultOk);
    if (setLater) K::kSetLine(state, line.data(), index);
    line.Spoil();
    K::kGetLine(state, line.data(), &indexOut);
    EXPECT_EQ(std::pair(line.Values(), indexOut), std::pair(ring, oldest));

    for (int len : calls) {
      GuardedArray<T> src(Slice(stream, at, len), place), ref(Slice(wanted, at, len), place), dst(len, place);
      ASSERT_EQ(K::kFilter(src.data(), ref.data(), dst.data(), len, state, mu), vekResultOk);
      std::vector<double> want(len);
      for (double& y : want) {
        // Tap 0 meets the current input, so the oldest sample of the line, stream[at - tapsLen],
        // no longer counts.
        for (int k = 0; k < tapsLen; ++k) y += h[k] * stream[at - k];
        // The error comes from the output before rounding, and the taps move only after the output
        // is formed.
        for (int k = 0; k < tapsLen; ++k) h[k] += 2 * mu * (wanted[at] - y) * stream[at - k];
        ++at;
      }
      ASSERT_TRUE(Near(dst.Values(), ToSignal(want), 1e-4 * K::kReach + K::kRounding));
      K::kGetTaps(state, taps.data());
      ASSERT_TRUE(Near(taps.Values(), ToSignal(h), 1e-4));
      K::kGetLine(state, line.data(), &indexOut);
      // After a filter call the line comes back oldest first with index 0, whatever index it was
      // loaded with.
      ASSERT_EQ(std::pair(line.Values(), indexOut), std::pair(Slice(stream, at - tapsLen, tapsLen), 0));
    }
  }
};
using Variants = testing::Types<Float, Short>;
TYPED_TEST_SUITE(Lms, Variants);

TYPED_TEST(Lms, FollowsTheUpdateRuleFromAnyRingIndex) {
  for (int tapsLen : {1, 4, 7, 8, 15, 22, 63, 64})
    for (int index : {0, tapsLen - 1, tapsLen + 2, -1, INT_MIN, INT_MAX})
      for (Placement place : {kAtPageEnd, kWorstAlignment}) this->CheckStream(tapsLen, index, {3, tapsLen, 150}, place);
}

TYPED_TEST(Lms, CarriesItsHistoryFromBlockToBlock) {
  this->CheckStream(10, 9, {4097, 5}, kAtPageEnd);
  // 2055 inputs leave 5 of the 2060 starting samples in the line, and the second call replaces
  // exactly those.
  this->CheckStream(2060, 2000, {2055, 5}, kAtPageEnd);
}

TEST(Lms16, SaturatesItsOutputButAdaptsToTheExactOne) {
  GuardedBytes buffer(16528, kWorstAlignment);
  VekFirLmsState* state = nullptr;
  const int16_t one = 1, zero = 0;
  // With input 1 and reference 0 the output is the tap, and the step is 2 * 0.25 * (0 - tap). So
  // 2.5 goes out as 2 but adapts to 1.25; from the rounded output it would be 1.5.
  for (auto [tap, want] : {std::pair(2.5f, 2), {40000.5f, 32767}, {-40000.5f, -32768}, {3e9f, 32767}, {NAN, -32768}}) {
    int16_t y = 0;
    float adapted = 0;
    veksFIRLMSInit32f_16s(&state, &tap, 1, nullptr, 0, buffer.data());
    veksFIRLMS32f_16s(&one, &zero, &y, 1, state, 0.25f);
    veksFIRLMSGetTaps32f_16s(state, &adapted);
    EXPECT_EQ(y, want);
    EXPECT_TRUE(SameValue(adapted, tap / 2));
  }
}

TEST(LmsState, IsSizedAndChecked) {
  int size = 0;
  for (auto [tapsLen, single, sixteen] : {std::array{1, 416, 16528}, {1000, 36256, 36496}}) {
    veksFIRLMSGetStateSize_32f(tapsLen, 0, &size);
    EXPECT_EQ(size, single);
    veksFIRLMSGetStateSize32f_16s(tapsLen, 0, &size);
    EXPECT_EQ(size, sixteen);
  }
  EXPECT_EQ(veksFIRLMSGetStateSize_32f(0, 0, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksFIRLMSGetStateSize_32f(0, 0, &size), vekResultBadTapCount);
  EXPECT_EQ(veksFIRLMSGetStateSize32f_16s(60'000'000, 0, &size), vekResultSizeOverflow);

  GuardedBytes buffer(416, kWorstAlignment);
  VekFirLmsState* state = nullptr;
  EXPECT_EQ(veksFIRLMSInit_32f(&state, nullptr, 0, nullptr, 0, buffer.data()), vekResultBadTapCount);
  ASSERT_EQ(veksFIRLMSInit_32f(&state, nullptr, 1, nullptr, 0, buffer.data()), vekResultOk);
  // Preset to 1, so the 0 read back shows that null taps start the filter from zeros.
  float tap = 1;
  int16_t x = 0;
  veksFIRLMSGetTaps_32f(state, &tap);
  EXPECT_EQ(tap, 0);
  // Null pointers are reported first, then the length, and only then a state made for float
  // samples.
  EXPECT_EQ(veksFIRLMS32f_16s(&x, nullptr, &x, 0, state, 0), vekResultNullPointer);
  EXPECT_EQ(veksFIRLMS32f_16s(&x, &x, &x, 0, state, 0), vekResultBadLength);
  EXPECT_EQ(veksFIRLMS32f_16s(&x, &x, &x, 1, state, 0), vekResultRecordMismatch);
  EXPECT_EQ(veksFIRLMSGetTaps32f_16s(state, &tap), vekResultRecordMismatch);
  EXPECT_EQ(veksFIRLMSGetDlyLine32f_16s(state, &x, &size), vekResultRecordMismatch);
  EXPECT_EQ(veksFIRLMSSetDlyLine32f_16s(state, &x, 0), vekResultRecordMismatch);
}

}  // namespace
}  // namespace vek::test
