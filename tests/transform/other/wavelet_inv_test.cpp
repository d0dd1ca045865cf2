/*
 * Checks the inverse wavelet transforms at three levels: the exported members over whole streams,
 * the interpolating kernel output by output, and the one-tap driver. Stream tests hand band
 * shapes, call lengths and destination alignments to ExpectStream, whose small integer inputs keep
 * sums exact, so results must equal the double-precision band models. The kernel test compares
 * against sums that OrderedSum builds in the order ExpectedOutputs picks, because float sums
 * depend on their order. Other tests pin rounding, argument checks, delays and start-up sums with
 * worked values. Calls that share a record continue one stream through its delay lines.
 */
#include <cmath>
#include <limits>
#include <numeric>

#include <gtest/gtest.h>

#include "tests/transform/other/wavelet_model.h"
#include "transform/other/wavelet_state.h"

namespace vek::test {
namespace {

// The call lengths split one stream unevenly, so the delay lines have to carry history from call
// to call; a call of n reads n values per band and writes 2n outputs. Alignments 0, 4, 8 and 12
// are the four places a float can have within 16 bytes.
TEST(WaveletInv, BandModel) {
  ForEachBandPair({1, 2, 3, 4, 5, 6, 7, 8, 9, 61}, {-1, 0, 1, 2, 3, 5, 2100}, [](const auto& low, const auto& high) {
    for (const std::vector<int>& calls : {std::vector{1, 512, 513}, std::vector{3, 5, 1, 1, 8}}) {
      for (int alignment : {0, 4, 8, 12}) ExpectStream(InvStream{kInv32f}, low, high, calls, alignment);
    }
  });
}

// The last argument is in bytes: 1 puts the 8u outputs on an odd address and 2 puts the 16u
// outputs two bytes past a page. InvStream::Rounded clamps the model, so a negative sum must come
// out as 0 for the unsigned types.
TEST(WaveletInv, IntegerDestinationsInBlocks) {
  ForEachBandPair({1, 4, 7, 61}, {-1, 0, 3, 2100}, [](const auto& low, const auto& high) {
    for (const std::vector<int>& calls : {std::vector{512}, std::vector{513, 1024}, std::vector{1, 2}}) {
      ExpectStream(InvStream{kInv8u}, low, high, calls, 1);
      ExpectStream(InvStream{kInv16u}, low, high, calls, 2);
      ExpectStream(InvStream{kInv16s}, low, high, calls, 0);
    }
  });
}

// The last argument is the call before which new delay lines are set. With {7, 20, 3} and 1, the
// first 7 inputs of each band are modelled from zero lines and the other 23 from the set ones;
// with 0, the whole stream starts from set lines.
TEST(WaveletInv, DelayLineInMidStream) {
  ForEachBandPair({1, 2, 5, 8, 61}, {-1, 0, 1, 4, 40}, [](const auto& low, const auto& high) {
    ExpectStream(InvStream{kInv32f}, low, high, {7, 20, 3}, 4, 1);
    ExpectStream(InvStream{kInv32f}, low, high, {100, 1}, 8, 0);
    ExpectStream(InvStream{kInv16s}, low, high, {600, 30}, 12, 1);
  });
}

// With the single tap 1 in both bands and a high input of 0, output 0 is the low value itself, so
// each row shows the conversion alone. Ties go to the even integer, 2.5 to 2 and 3.5 to 4, and
// values out of range saturate: 40000 gives 32767, 40000 and 255.
TEST(WaveletInv, IntegerRounding) {
  const struct {
    float value;
    int16_t s16;
    uint16_t u16;
    uint8_t u8;
  } cases[] = {{2.5f, 2, 2, 2},   {3.5f, 4, 4, 4},         {-2.5f, -2, 0, 0},    {40000.0f, 32767, 40000, 255},
               {-3.0f, -3, 0, 0}, {300.0f, 300, 300, 255}, {-1e9f, -32768, 0, 0}};
  const BandSpec one{{1}, 0};
  GuardedBytes s16 = BuildRecord(kInv16s, one, one), u16 = BuildRecord(kInv16u, one, one),
               u8 = BuildRecord(kInv8u, one, one);
  for (const auto& c : cases) {
    const float low = c.value, high = 0;
    int16_t a[2];
    uint16_t b[2];
    uint8_t d[2];
    ASSERT_EQ(veksWTInv_32f16s(&low, &high, 1, a, SetupOf(kInv16s, s16)), vekResultOk);
    ASSERT_EQ(veksWTInv_32f16u(&low, &high, 1, b, SetupOf(kInv16u, u16)), vekResultOk);
    ASSERT_EQ(veksWTInv_32f8u(&low, &high, 1, d, SetupOf(kInv8u, u8)), vekResultOk);
    EXPECT_EQ(a[0], c.s16) << c.value;
    EXPECT_EQ(b[0], c.u16) << c.value;
    EXPECT_EQ(d[0], c.u8) << c.value;
    // Output 1 falls on a zero of the upsampled stream, where a one-tap band has nothing to add.
    EXPECT_EQ(a[1], 0);
  }
}

// Null pointers are reported first, then a record of another member, then a bad length. The calls
// with several faults pin that order, so rearranging the checks changes a result code here.
TEST(WaveletInv, OrderOfChecks) {
  const BandSpec band{{1, 2}, 0};
  GuardedBytes good = BuildRecord(kInv32f, band, band), other = BuildRecord(kInv16s, band, band);
  auto* const state = SetupOf(kInv32f, good);
  // A valid 16s record behind the pointer type that the inverse members share, so only the
  // record's contents can tell it apart.
  auto* const alien = SetupOf(kInv32f, other);
  float src[1] = {}, dst[2];
  int16_t samples[2];
  EXPECT_EQ(veksWTInv_32f(src, src, 1, dst, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksWTInv_32f(nullptr, src, 0, dst, alien), vekResultNullPointer);
  EXPECT_EQ(veksWTInv_32f(src, nullptr, 1, dst, state), vekResultNullPointer);
  EXPECT_EQ(veksWTInv_32f(src, src, 1, nullptr, state), vekResultNullPointer);
  EXPECT_EQ(veksWTInv_32f(src, src, 0, dst, alien), vekResultRecordMismatch);
  EXPECT_EQ(veksWTInv_32f(src, src, 0, dst, state), vekResultBadLength);
  EXPECT_EQ(veksWTInv_32f16s(src, src, 0, samples, reinterpret_cast<VekWtInvSetup*>(state)), vekResultRecordMismatch);
}

// The broadcast table of taps h: h[n-1-g] four times in group g, and a zero group for odd n.
struct BroadcastTable {
  // Room for 16 groups of four: up to 16 taps, or 15 with the zero group. The constructor writes
  // only n groups, so the zero group comes from this initializer; taps {2, 3, 5} give groups of 5,
  // 3, 2 and 0.
  alignas(16) float groups[4 * 16] = {};

  explicit BroadcastTable(const std::vector<float>& h) {
    const int n = static_cast<int>(h.size());
    for (int g = 0; g < n; ++g) std::fill_n(groups + 4 * g, 4, h[n - 1 - g]);
  }
};

// The interpolating kernel's orders, as the documentation of its sums gives them: the kind of each output follows
// from the destination's address alone.
enum class Start { kOldest, kZero, kNewestFirst };
// Where the destination's old value joins the sum when adding: after the last product or just
// before it. The position matters because each float addition rounds.
enum class Old { kAfter, kBeforeLast };

// Computes output 2j + odd with a given order of additions. Even outputs use the even taps and odd
// outputs the odd taps: for five taps, output 2j sums h[4]·src[j-2], h[2]·src[j-1], h[0]·src[j],
// and output 2j + 1 sums h[3]·src[j-1], h[1]·src[j]. An odd output needs at least two taps, since
// the list of products must not be empty.
float OrderedSum(const float* src, const std::vector<float>& h, bool odd, ptrdiff_t j, Start start, Old old,
                 const float* oldValue) {
  const int terms = odd ? static_cast<int>(h.size()) / 2 : (static_cast<int>(h.size()) + 1) / 2;
  std::vector<float> products;
  for (int i = terms - 1; i >= 0; --i) products.push_back(h[2 * i + odd] * src[j - i]);
  // Moves the newest input's product from the end to the front and leaves the others oldest first.
  if (start == Start::kNewestFirst) std::rotate(products.begin(), products.end() - 1, products.end());
  float sum = start == Start::kZero ? 0.0f + products[0] : products[0];
  for (size_t r = 1; r < products.size(); ++r) {
    if (oldValue && old == Old::kBeforeLast && r + 1 == products.size()) sum = sum + *oldValue;
    sum = sum + products[r];
  }
  // A lone product has no earlier sum to add to, so the old value follows it under either
  // placement.
  if (oldValue && (old == Old::kAfter || products.size() == 1)) sum = sum + *oldValue;
  return sum;
}

// Follows the kernel's path in stages: single outputs up to a 16-byte boundary, blocks of eight,
// pairs, and a last single one. The argument place is the destination's distance from such a
// boundary in floats. Up to five taps there is no lead-in, and each sum starts from the oldest
// product and takes the old value last.
void ExpectedOutputs(const float* src, const std::vector<float>& h, float* dst, int count, int place, bool add) {
  const int n = static_cast<int>(h.size());
  const bool oddTaps = n % 2, uniform = n <= 5;
  std::vector<float> old(dst, dst + count);
  const auto put = [&](int m, Start start, Old placement) {
    dst[m] = OrderedSum(src, h, m % 2, m / 2, start, placement, add ? &old[m] : nullptr);
  };
  const auto lone = [&](int m) { put(m, uniform ? Start::kOldest : Start::kZero, Old::kAfter); };
  int m = 0;
  if (!uniform) {
    // Place 1 takes one output and then two, place 2 takes two, and place 3 takes one, which
    // brings place + m to 4 if count allows.
    if (place % 2 == 1) lone(m++);
    if ((place + m) % 4 == 2) {
      for (int i = 0; i < 2 && m < count; ++i) lone(m++);
    }
  }
  const auto pair = [&](int at, bool block) {
    const bool shifted = at % 2;
    const Old placement = uniform || block || (shifted && oddTaps) ? Old::kAfter : Old::kBeforeLast;
    Start first = Start::kOldest, second = Start::kOldest;
    // With an odd tap count the odd outputs have one product fewer than the even ones, as 3
    // against 4 for seven taps.
    if (!uniform && !shifted && oddTaps) second = Start::kZero;
    if (!uniform && shifted && !oddTaps) second = Start::kNewestFirst;
    put(at, first, placement);
    put(at + 1, second, placement);
  };
  for (; count - m >= 8; m += 8) {
    for (int p = 0; p < 8; p += 2) pair(m + p, true);
  }
  for (; count - m >= 2; m += 2) pair(m, false);
  if (m < count) lone(m);
}

// Compares floats exactly, so a sum made in another order can fail here even if it is just as
// accurate. Both buffers are 16-byte aligned and start from the same old values. The largest case
// ends at 3 + 40 = 43 of the 48 floats.
TEST(WaveletInv, KernelOrdersByPlace) {
  for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 12, 13}) {
    const std::vector<float> h = Noise<float>(n, n);
    const BroadcastTable table(h);
    // How far back an even output reads: nine taps reach src[-4].
    const int history = (n + 1) / 2 - 1;
    for (int count : {1, 2, 3, 5, 8, 9, 15, 16, 17, 24, 40}) {
      const std::vector<float> x = Noise<float>(history + count, count);
      const float* const src = x.data() + history;
      for (int place = 0; place < 4; ++place) {
        for (bool add : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "n " << n << ", count " << count << ", place " << place << ", add " << add);
          alignas(16) float got[48], want[48];
          const std::vector<float> before = Noise<float>(count, 99);
          std::copy(before.begin(), before.end(), got + place);
          std::copy(before.begin(), before.end(), want + place);
          if (add) {
            wavelet::WtInvInterpolateKernel_32f<true>(src, got + place, count, n, table.groups);
          } else {
            wavelet::WtInvInterpolateKernel_32f<false>(src, got + place, count, n, table.groups);
          }
          ExpectedOutputs(src, h, want + place, count, place, add);
          for (int m = 0; m < count; ++m) ASSERT_EQ(got[place + m], want[place + m]) << "output " << m;
        }
      }
    }
  }
}

// One tap reaches only the even outputs; odd ones are written as zero, or keep their old value
// when adding. The longest run, 80 outputs, uses exactly the 40 inputs.
TEST(WaveletInv, OneTapDriver) {
  const float h0 = 1.0f / 3;
  alignas(16) float src[40];
  const std::vector<float> x = Noise<float>(40, 4);
  std::copy(x.begin(), x.end(), src);
  for (int count : {1, 2, 7, 16, 17, 31, 80}) {
    const float one = h0;
    const wavelet::WtFilterTaps taps{.length = 1, .spare = {}, .taps = &one, .table = &one};
    std::vector<float> written(count, 5.0f), added = Noise<float>(count, 7);
    const std::vector<float> old = added;
    wavelet::WtInvInterpolate_32f<false>(&taps, src, written.data(), count);
    wavelet::WtInvInterpolate_32f<true>(&taps, src, added.data(), count);
    for (int m = 0; m < count; ++m) {
      if (m % 2) {
        // Negative zero compares equal to 0.0f, so the sign is checked separately.
        EXPECT_TRUE(written[m] == 0.0f && !std::signbit(written[m]));
        EXPECT_EQ(added[m], old[m]);
      } else {
        EXPECT_EQ(written[m], h0 * src[m / 2]);
        // The product is added with a single rounding; rounding it before the addition could
        // change the last bit.
        EXPECT_EQ(added[m], std::fma(h0, src[m / 2], old[m])) << m;
      }
    }
  }
}

// With an odd tap count the table's zero group lines up with the input just after an odd output's
// window. That input is infinite here, and zero times infinity is NaN, so the output is finite
// only if this product stays out of the sum.
TEST(WaveletInv, InfinityAfterAnOddWindow) {
  for (int n : {7, 9}) {
    const BroadcastTable table(Noise<float>(n, n));
    const int history = (n + 1) / 2 - 1;
    for (int j = 0; j < 12; ++j) {
      std::vector<float> x = Noise<float>(history + 20, j);
      x[history + j + 1] = INFINITY;
      alignas(16) float out[44];
      wavelet::WtInvInterpolateKernel_32f<false>(x.data() + history, out + 1, 40, n, table.groups);
      EXPECT_TRUE(std::isfinite(out[1 + 2 * j + 1])) << "n " << n << ", Yo(" << j << ")";
    }
  }
}

// An orthogonal filter bank gives the signal back, delayed by one less than its length.
TEST(WaveletInv, OrthogonalBankRebuilds) {
  // The four-tap Daubechies low-pass filter. The high-pass taps are the same ones reversed with
  // alternating signs, h3, -h2, h1, -h0, and synthesis uses both sets reversed in time.
  const double r3 = std::sqrt(3.0), norm = 4 * std::sqrt(2.0);
  const std::vector<double> h = {(1 + r3) / norm, (3 + r3) / norm, (3 - r3) / norm, (1 - r3) / norm};
  BandSpec lowA{{}, 0}, highA{{}, 0}, lowS{{}, 0}, highS{{}, 0};
  for (int k = 0; k < 4; ++k) {
    lowA.taps.push_back(static_cast<float>(h[k]));
    highA.taps.push_back(static_cast<float>((k % 2 ? -1 : 1) * h[3 - k]));
  }
  for (int k = 0; k < 4; ++k) lowS.taps.push_back(lowA.taps[3 - k]), highS.taps.push_back(highA.taps[3 - k]);
  GuardedBytes analysis = BuildRecord(kFwd32f, lowA, highA), synthesis = BuildRecord(kInv32f, lowS, highS);
  const std::vector<float> x = Noise<float>(400, 11);
  std::vector<float> low(200), high(200), y(400);
  // The two calls read 154 and 246 samples through one record, so its delay lines have to join
  // them without a seam.
  ASSERT_EQ(veksWTFwd_32f(x.data(), low.data(), high.data(), 77, SetupOf(kFwd32f, analysis)), vekResultOk);
  ASSERT_EQ(veksWTFwd_32f(x.data() + 154, low.data() + 77, high.data() + 77, 123, SetupOf(kFwd32f, analysis)),
            vekResultOk);
  ASSERT_EQ(veksWTInv_32f(low.data(), high.data(), 200, y.data(), SetupOf(kInv32f, synthesis)), vekResultOk);
  for (int i = 3; i < 400; ++i) EXPECT_NEAR(y[i], x[i - 3], 2e-6) << i;
}

TEST(WaveletInv, OffsetsDelay) {
  // Offset -1 builds the band that offset 1 does.
  const std::vector<float> h = {2, 3, 5};
  for (int offset : {-1, 1}) {
    GuardedBytes block = BuildRecord(kInv32f, {h, offset}, {{7}, offset});
    const float a = 1, b = 10;
    float dst[2];
    ASSERT_EQ(veksWTInv_32f(&a, &b, 1, dst, SetupOf(kInv32f, block)), vekResultOk);
    EXPECT_EQ(dst[0], 0.0f);
    // 2 · 1 + 7 · 10 = 72. The tap h[2] meets the delay line, which is still zero after Init.
    EXPECT_EQ(dst[1], h[0] * a + 7 * b);
  }
}

// The first outputs of a segment are summed in double precision, as forward.
TEST(WaveletInv, StartupSumsInDoublePrecision) {
  GuardedBytes block = BuildRecord(kInv32f, {{1, 1, 1, 1, 1}, 0}, {{0}, 0});
  auto* const state = SetupOf(kInv32f, block);
  // Output 0 is line[0] + line[1] + low, or 2^24 + 1 - 2^24. Summed in float from the oldest
  // value, 2^24 + 1 rounds back to 2^24 and the result is 0; double keeps the 1.
  const float line[2] = {0x1p24f, 1.0f}, none = 0, low = -0x1p24f, high = 0;
  float dst[2];
  ASSERT_EQ(veksWTInvSetDlyLine_32f(state, line, &none), vekResultOk);
  ASSERT_EQ(veksWTInv_32f(&low, &high, 1, dst, state), vekResultOk);
  EXPECT_EQ(dst[0], 1.0f);
}

}  // namespace
}  // namespace vek::test
