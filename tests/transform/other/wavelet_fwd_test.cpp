/*
 * Checks the forward wavelet transform, which filters a stream with a low and a high set of taps
 * and yields one output of each for every two samples. The stream tests hand combinations of tap
 * counts, offsets, call sizes and alignments to ExpectStream, and a few direct calls cover single
 * taps, the delay line and bad arguments. The rest pins down the order of additions in two inner
 * routines, the decimating kernel and the startup sum, against scalar versions written out here.
 * Those comparisons ask for equality, so a new order of summation that rounds differently fails
 * them.
 */
#include <cmath>
#include <numeric>

#include <gtest/gtest.h>

#include "tests/support/values.h"
#include "tests/transform/other/wavelet_model.h"
#include "transform/other/wavelet_state.h"

namespace vek::test {
namespace {

TEST(WaveletFwd, BandModel) {
  ForEachBandPair({1, 2, 3, 4, 5, 6, 7, 8, 9, 61}, {-1, 0, 1, 2, 5, 1100}, [](const auto& low, const auto& high) {
    for (const std::vector<int>& calls : {std::vector{1, 512, 513}, std::vector{3, 5, 1, 1, 8}}) {
      for (int alignment : {0, 4, 8, 12}) ExpectStream(FwdStream{kFwd32f}, low, high, calls, alignment);
    }
  });
}

TEST(WaveletFwd, IntegerSourcesInBlocks) {
  ForEachBandPair({1, 4, 7, 61}, {-1, 0, 3, 1100}, [](const auto& low, const auto& high) {
    // The sizes 512, 513 and 1025 lie at a multiple of 512 or one past it, and 1 and 2 are far
    // below it.
    for (const std::vector<int>& calls : {std::vector{512}, std::vector{513, 1025}, std::vector{1, 2}}) {
      ExpectStream(FwdStream{kFwd8u}, low, high, calls, 4);
      ExpectStream(FwdStream{kFwd16u}, low, high, calls, 8);
      ExpectStream(FwdStream{kFwd16s}, low, high, calls, 0);
    }
  });
}

TEST(WaveletFwd, DelayLineInMidStream) {
  ForEachBandPair({1, 2, 5, 8, 61}, {-1, 0, 1, 4, 40}, [](const auto& low, const auto& high) {
    ExpectStream(FwdStream{kFwd32f}, low, high, {7, 20, 3}, 4, 1);
    ExpectStream(FwdStream{kFwd32f}, low, high, {100, 1}, 0, 0);
    ExpectStream(FwdStream{kFwd16s}, low, high, {600, 30}, 12, 1);
  });
}

TEST(WaveletFwd, OrderOfChecks) {
  const BandSpec band{{1, 2}, 0};
  GuardedBytes good = BuildRecord(kFwd32f, band, band), other = BuildRecord(kFwd8u, band, band);
  auto* const state = SetupOf(kFwd32f, good);
  // A record built for 8-bit sources, passed as one for float sources, to provoke the mismatch.
  auto* const alien = SetupOf(kFwd32f, other);
  float src[2] = {}, low[1], high[1];
  EXPECT_EQ(veksWTFwd_32f(src, low, high, 1, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksWTFwd_32f(nullptr, low, high, 1, state), vekResultNullPointer);
  EXPECT_EQ(veksWTFwd_32f(src, nullptr, high, 1, state), vekResultNullPointer);
  // Three faults at once: the null pointer is reported first. The next two calls remove one fault
  // each and show that the record is checked before the length.
  EXPECT_EQ(veksWTFwd_32f(src, low, nullptr, 0, alien), vekResultNullPointer);
  EXPECT_EQ(veksWTFwd_32f(src, low, high, 0, alien), vekResultRecordMismatch);
  EXPECT_EQ(veksWTFwd_32f(src, low, high, 0, state), vekResultBadLength);
  EXPECT_EQ(veksWTFwd_8u32f(nullptr, low, high, 0, alien), vekResultNullPointer);
  EXPECT_EQ(veksWTFwd_16u32f(nullptr, low, high, 0, alien), vekResultNullPointer);
}

// The two orders of the decimating kernel, written out.
float Sequential(const float* x, const std::vector<float>& h) {
  // Adds from the oldest sample on, with the taps reversed: for three taps x[0] * h[2], then x[1]
  // * h[1], then x[2] * h[0].
  float sum = 0.0f;
  for (size_t i = 0; i < h.size(); ++i) sum = sum + x[i] * h[h.size() - 1 - i];
  return sum;
}
// Sums the products of even and odd samples apart and joins them at the end. With five taps a
// collects samples 0, 2 and 4, and b collects 1 and 3. At least two taps are needed.
float TwoLane(const float* x, const std::vector<float>& h) {
  const int L = static_cast<int>(h.size());
  float a = x[0] * h[L - 1], b = x[1] * h[L - 2];
  // Starting from zero changes only a product of negative zero, which becomes positive.
  if (L >= 5) a = 0.0f + x[0] * h[L - 1], b = 0.0f + x[1] * h[L - 2];
  for (int j = 1; 2 * j < L; ++j) {
    a = a + x[2 * j] * h[L - 1 - 2 * j];
    if (2 * j + 1 < L) b = b + x[2 * j + 1] * h[L - 2 - 2 * j];
  }
  return a + b;
}

// Holds the taps twice: as given, and as a table with four floats for each pair, in reversed order
// and stored twice. Three taps give the rows h2, h1, h2, h1 and h0, 0, h0, 0. The table has room
// for 80 taps.
struct KernelTaps {
  std::vector<float> taps;
  alignas(16) float table[4 * 40] = {};

  explicit KernelTaps(std::vector<float> h) : taps(std::move(h)) {
    // The count comes from the member, since h has been moved from by now.
    const int L = static_cast<int>(taps.size());
    for (int j = 0; 2 * j < L; ++j) {
      table[4 * j] = table[4 * j + 2] = taps[L - 1 - 2 * j];
      table[4 * j + 1] = table[4 * j + 3] = 2 * j + 1 < L ? taps[L - 2 - 2 * j] : 0.0f;
    }
  }
};

TEST(WaveletFwd, KernelOrdersByPlace) {
  for (int L : {2, 3, 4, 5, 6, 7, 8, 9}) {
    const KernelTaps taps(Noise<float>(L, L));
    for (int count : {1, 2, 3, 4, 9, 16, 17, 40}) {
      const std::vector<float> x = Noise<float>(L + 2 * count, count);
      // The kernel gets a pointer to the last sample in the window of output 0. The window of
      // output k begins at x[2 * k].
      const float* const p = x.data() + L - 1;
      for (int place = 0; place < 4; ++place) {
        SCOPED_TRACE(testing::Message() << "L " << L << ", count " << count << ", place " << place);
        alignas(16) float out[48];
        wavelet::WtFwdDecimateKernel_32f(p, out + place, count, taps.taps.data(), L, taps.table);
        // An odd tap count leaves the last output to the sequential order, and head counts the
        // outputs before the next 16-byte boundary. With L = 3, count 9 and place 1, body is 8 and
        // head 3: outputs 0 to 2 and 8 are sequential, 3 to 7 use two lanes.
        const int body = count - L % 2, head = std::min((4 - place) % 4, body);
        for (int k = 0; k < count; ++k) {
          // The last condition covers one output left over after pairs: with L = 6, count 9 and
          // place 0, output 8 is sequential, while with L = 4 it uses two lanes.
          const bool sequential = k < head || k >= body || (k == body - 1 && (body - head) % 2 && L % 2 == 0 && L >= 6);
          const float* w = x.data() + 2 * k;
          ASSERT_EQ(out[place + k], sequential ? Sequential(w, taps.taps) : TwoLane(w, taps.taps)) << "output " << k;
        }
      }
    }
  }
}

TEST(WaveletFwd, InfinityPastAnOddWindow) {
  for (int L : {3, 5, 7, 9}) {
    const KernelTaps taps(Noise<float>(L, L));
    for (int k = 0; k < 20; ++k) {
      std::vector<float> x = Noise<float>(L + 40, k);
      // The table pads an odd tap count with a zero, and zero times infinity is NaN. So the kernel
      // must not let this sample reach outputs 0 to k, whose windows all end before it; later
      // windows may contain it.
      x[2 * k + L] = INFINITY;  // The first sample after the window of output k.
      alignas(16) float out[20];
      wavelet::WtFwdDecimateKernel_32f(x.data() + L - 1, out, 20, taps.taps.data(), L, taps.table);
      for (int i = 0; i <= k; ++i) EXPECT_TRUE(std::isfinite(out[i])) << "L " << L << ", output " << i;
    }
  }
}

TEST(WaveletFwd, OneTapOffsets) {
  for (int offset : {0, -1}) {
    GuardedBytes block = BuildRecord(kFwd32f, {{3}, offset}, {{-2}, offset});
    const std::vector<float> x = Noise<float>(40, 3);
    std::vector<float> low(20), high(20);
    ASSERT_EQ(veksWTFwd_32f(x.data(), low.data(), high.data(), 20, SetupOf(kFwd32f, block)), vekResultOk);
    for (int k = 0; k < 20; ++k) {
      // Offset 0 picks the even samples and offset -1 the odd ones, up to x[39] for the last
      // output.
      EXPECT_EQ(low[k], 3.0f * x[2 * k - offset]);
      EXPECT_EQ(high[k], -2.0f * x[2 * k - offset]);
    }
  }
}

// The outputs whose windows reach into the delay line are summed in double precision: 2^24 + 1 - 2^24 gives 1, where
// a sum in single precision would lose the 1.
TEST(WaveletFwd, StartupSumsInDoublePrecision) {
  GuardedBytes block = BuildRecord(kFwd32f, {{1, 1, 1}, 0}, {{0}, 0});
  auto* const state = SetupOf(kFwd32f, block);
  // Three taps at offset 0 reach two samples back from x[0], so the low line holds two. The single
  // high tap reaches none, and its argument only supplies a valid pointer.
  const float line[2] = {0x1p24f, 1.0f}, none = 0, x[2] = {-0x1p24f, 0};
  float low, high;
  ASSERT_EQ(veksWTFwdSetDlyLine_32f(state, line, &none), vekResultOk);
  ASSERT_EQ(veksWTFwd_32f(x, &low, &high, 1, state), vekResultOk);
  EXPECT_EQ(low, 1.0f);
}

// The order of the double-precision sum, written out: a head up to a 32-byte boundary of the taps from 57 products
// on, blocks of 16 into eight partial sums, blocks of 4 into four, then one at a time.
float OrderedDot(const float* taps, const float* w, int count) {
  double sum = 0;
  int i = 0;
  // Each product is rounded to float before it is widened; only the additions run in double.
  const auto product = [&](int k) { return static_cast<double>(taps[k] * w[k]); };
  if (count >= 57) {
    // Taps 16 bytes past a boundary give (32 - 16) / 4 = 4 single products. Of 61 products 57 then
    // remain: three blocks of 16, two of 4 and one alone.
    for (const int head = (32 - reinterpret_cast<uintptr_t>(taps) % 32) % 32 / 4; i < head; ++i) sum += product(i);
  }
  if (count - i >= 16) {
    // The sum so far goes into the first partial sum and the others start at zero, so it joins the
    // additions at a fixed place. The blocks of 4 do the same.
    double s[8] = {sum};
    for (; count - i >= 16; i += 16) {
      for (int l = 0; l < 16; ++l) s[l % 8] += product(i + l);
    }
    sum = ((s[0] + s[4]) + (s[2] + s[6])) + ((s[1] + s[5]) + (s[3] + s[7]));
  }
  if (count - i >= 4) {
    double s[4] = {sum};
    for (; count - i >= 4; i += 4) {
      for (int l = 0; l < 4; ++l) s[l] += product(i + l);
    }
    sum = (s[0] + s[2]) + (s[1] + s[3]);
  }
  for (; i < count; ++i) sum += product(i);
  return static_cast<float>(sum);
}

TEST(WaveletFwd, StartupSumOrder) {
  alignas(32) float taps[160];
  const std::vector<float> t = Noise<float>(160, 1), w = Noise<float>(160, 2);
  std::copy(t.begin(), t.end(), taps);
  // Shifts of 0, 4 and 8 floats give heads of 4 products for the middle one and none for the
  // others, since 8 floats reach the next boundary.
  for (int shift : {0, 4, 8}) {
    for (int count = 0; count <= 140; ++count) {
      EXPECT_EQ(wavelet::StartupDot(taps + shift, w.data(), count), OrderedDot(taps + shift, w.data(), count))
          << count << " products, taps " << 4 * shift << " bytes past a multiple of 32";
    }
  }
}

}  // namespace
}  // namespace vek::test
