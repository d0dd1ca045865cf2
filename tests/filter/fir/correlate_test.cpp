/*
 * Tests normalized cross- and auto-correlation for four element types against lags computed from
 * the definition. Each type is described by a Kind, and the typed tests take the calls and
 * thresholds from it. AllLags supplies every overlapping lag, and CheckLags scales and slices
 * them, then compares them with what a callback produces; the callback queries the buffer size
 * before it makes the call. Further tests fix the exact summation order, the order of the errors,
 * what has already been written when an error comes back, and the agreement between the size
 * queries and the calls.
 */
#include <climits>

#include "tests/filter/fir/defining_sums.h"
#include "tests/support/fp_state.h"
#include "veks/convolve.h"

namespace vek::test {
namespace {

// Bundles an element type with its code and its two calls. The two numbers are lag counts at which
// the automatic choice changes method, and they hold for the lengths used in
// QueriesSwitchAtTheThresholds.
template <class Element, VekElementType kCode, auto kCrossFunction, auto kAutoFunction, int kCrossLags, int kAutoLags>
struct Kind {
  using T = Element;
  static constexpr VekElementType kType = kCode;
  static constexpr auto kCross = kCrossFunction;
  static constexpr auto kAuto = kAutoFunction;
  static constexpr int kCrossThreshold = kCrossLags, kAutoThreshold = kAutoLags;
};
struct Real32 : Kind<float, vekElementType32f, veksCrossCorrNorm_32f, veksAutoCorrNorm_32f, 384, 1200> {};
struct Real64 : Kind<double, vekElementType64f, veksCrossCorrNorm_64f, veksAutoCorrNorm_64f, 512, 1200> {};
struct Complex32 : Kind<Vek32fc, vekElementType32fc, veksCrossCorrNorm_32fc, veksAutoCorrNorm_32fc, 256, 128> {};
struct Complex64 : Kind<Vek64fc, vekElementType64fc, veksCrossCorrNorm_64fc, veksAutoCorrNorm_64fc, 512, 128> {};

template <class K>
class Correlation : public testing::Test {};
using Kinds = testing::Types<Real32, Real64, Complex32, Complex64>;
TYPED_TEST_SUITE(Correlation, Kinds);

// All the overlapping lags, from 1 - a.size() on.
Signal AllLags(Signal a, const Signal& b) {
  // Reversing and conjugating the first signal turns convolution into correlation, so index n
  // holds lag n - (a.size() - 1). With {1, 2} for both signals the result is 2, 5, 2 for the lags
  // -1, 0 and 1.
  std::reverse(a.begin(), a.end());
  for (Precise& z : a) z = std::conj(z);
  return Convolution(a, b);
}

// Checks correlate(dst, algType, place) against the lags from lowLag on, with every method, scaling and placement.
template <class T>
void CheckLags(const Signal& all, int len1, int len2, int64_t lowLag, int count, auto correlate) {
  const int shorter = std::min(len1, len2);
  // Not reset between scalings, so successive calls keep moving through the placements.
  int turn = 0;
  for (int scaling : {vekCorrScalingNone, vekCorrScalingBiased, vekCorrScalingUnbiased}) {
    Signal scaled = all;
    // Biased scaling divides each lag by the shorter length, unbiased by the number of products in
    // that lag. For lengths 3 and 5 the unbiased divisors are 1, 2, 3, 3, 3, 2, 1.
    for (int f = 0; f < std::ssize(all) && scaling != vekCorrScalingNone; ++f)
      scaled[f] /= scaling == vekCorrScalingBiased ? shorter : std::min({f + 1, shorter, len1 + len2 - 1 - f});
    // lowLag is 64 bits wide because the windows reach INT_MAX, where adding len1 - 1 would
    // overflow an int.
    const Signal want = Slice(scaled, lowLag + len1 - 1, count);
    for (int method : {vekComputeDirect, vekComputeFft, vekComputeDirect, vekComputeAuto}) {
      const Placement place = kPlacements[turn++ % std::size(kPlacements)];
      GuardedArray<T> dst(count, place);
      // The bit 0x10000 lies outside the method and the scaling, and the call has to ignore it.
      ASSERT_EQ(correlate(dst.data(), method | scaling | 0x10000, place), vekResultOk);
      ASSERT_TRUE(Near(dst.Values(), want, Tolerance<T>(all)))
          << len1 << " with " << len2 << " from lag " << lowLag << ", algType " << (method | scaling) << ", "
          << place.Describe();
    }
  }
}

TYPED_TEST(Correlation, CrossMatchesTheDefiningSum) {
  using K = TypeParam;
  using T = K::T;
  std::vector<std::pair<int, int>> lengths{{300, 290}, {30, 400}, {400, 31}};
  for (int len1 : {1, 3, 7, 20, 41, 70})
    for (int len2 : {1, 2, 8, 21, 40}) lengths.emplace_back(len1, len2);
  for (auto [len1, len2] : lengths) {
    const auto a = Noise<T>(len1), b = Noise<T>(len2, 2);
    const Signal all = AllLags(ToSignal(a), ToSignal(b));
    // The overlapping lags run from 1 - len1 to len2 - 1. The first window passes them by three on
    // each side, and those at INT_MIN and INT_MAX touch none.
    const std::pair<int, int> windows[] = {{-len1 - 2, len1 + len2 + 5},
                                           {-len1 / 2, len1 / 3 + 1},
                                           {-3, len2 / 2 + 4},
                                           {len2 / 2, 9},
                                           {INT_MIN, 3},
                                           {INT_MAX, 3}};
    for (const std::pair<int, int>& window : windows) {
      CheckLags<T>(all, len1, len2, window.first, window.second, [&](T* dst, int algType, Placement place) {
        const auto [lowLag, count] = window;
        int size = 0;
        EXPECT_EQ(veksCrossCorrNormGetBufferSize(a.size(), b.size(), count, lowLag, K::kType, algType, &size),
                  vekResultOk);
        GuardedArray<T> src1(a, place), src2(b, place);
        GuardedBytes buffer(size, place);
        // Where the query answers 0 the call gets a null buffer, which proves that it needs none.
        return K::kCross(src1.data(), a.size(), src2.data(), b.size(), dst, count, lowLag, algType,
                         size ? buffer.data() : nullptr);
      });
    }
  }
}

TYPED_TEST(Correlation, AutoMatchesTheDefiningSum) {
  using K = TypeParam;
  using T = K::T;
  for (int len : {1, 2, 7, 16, 31, 130}) {
    const auto x = Noise<T>(len);
    // The second count asks for three lags past the last one that overlaps, len - 1.
    for (int count : {len / 2 + 1, len + 3}) {
      CheckLags<T>(AllLags(ToSignal(x), ToSignal(x)), len, len, 0, count, [&](T* dst, int algType, Placement place) {
        int size = 0;
        EXPECT_EQ(veksAutoCorrNormGetBufferSize(len, count, K::kType, algType, &size), vekResultOk);
        // The temporaries live until the full expression ends, so the source and buffer outlast
        // the call. The buffer pointer is passed whatever the size, since this call refuses null
        // even for the direct method.
        return K::kAuto(GuardedArray<T>(x, place).data(), len, dst, count, algType, GuardedBytes(size, place).data());
      });
    }
  }
}

TYPED_TEST(Correlation, NonFiniteSampleReachesOnlyItsOwnLags) {
  using T = TypeParam::T;
  const auto a = Noise<T>(13);
  auto b = Noise<T>(50);
  // For the complex types only the real part is made NaN, and only the real part of each output is
  // examined.
  AsParts(&b[25])[0] = NAN;
  std::vector<T> dst(62);
  TypeParam::kCross(a.data(), 13, b.data(), 50, dst.data(), 62, -12, vekComputeDirect, nullptr);
  // Output i is lag i - 12 and pairs a[k] with b[k + i - 12]. It meets b[25] when k = 37 - i lies
  // in 0 to 12, so for i from 25 to 37.
  for (int i = 0; i < 62; ++i) EXPECT_EQ(std::isnan(AsParts(&dst[i])[0]), i >= 25 && i < 25 + 13) << i;
}

TYPED_TEST(Correlation, QueriesSwitchAtTheThresholds) {
  using K = TypeParam;
  int size = 0;
  for (int beyond : {-1, 0}) {
    // algType 0 leaves the method to the library. One lag below the threshold the cross query
    // needs no buffer and the auto query asks for 64; at the threshold both answers change.
    ASSERT_EQ(veksCrossCorrNormGetBufferSize(1000, 1000, K::kCrossThreshold + beyond, -999, K::kType, 0, &size),
              vekResultOk);
    EXPECT_EQ(size == 0, beyond < 0);
    ASSERT_EQ(veksAutoCorrNormGetBufferSize(5000, K::kAutoThreshold + beyond, K::kType, 0, &size), vekResultOk);
    EXPECT_EQ(size == 64, beyond < 0);
  }
}

// The lags of full overlap when src1 is the longer, written to an aligned address. Lag j pairs x[count - j + k] with
// h[k].
template <class T>
std::vector<T> BackwardPlateau(auto correlate, const std::vector<T>& x, const std::vector<T>& h) {
  // The lags run from -count to -1; lag 0 also has full overlap but is left out. The grouping of
  // the sums depends on where the output lies, hence the fixed offset of 0.
  const int count = x.size() - h.size();
  GuardedArray<T> dst(count, AtOffset(0));
  correlate(x.data(), x.size(), h.data(), h.size(), dst.data(), count, -count, vekComputeDirect, nullptr);
  return dst.Values();
}

// Four running sums, a block of 16, a block of 8, and running sums again.
TEST(CorrelationOrder, SinglePrecisionPlateauFusesItsBlocks) {
  constexpr int kCount = 33, kTerms = 7;
  const auto x = Noise<float>(kCount + kTerms), h = Noise<float>(kTerms, 2);
  const auto lags = BackwardPlateau(veksCrossCorrNorm_32f, x, h);
  for (int j = 0; j < kCount; ++j) {
    const auto fused = [&](int k, float sum) { return std::fma(h[k], x[kCount - j + k], sum); };
    // Outputs 4 to 19 fuse every term and 20 to 27 only the first four, in the order 3, 1, 2, 0.
    // The other nine round each product before adding it.
    const bool grouped = j >= 4 && j < 28;
    float sum = grouped ? fused(0, fused(2, fused(1, fused(3, 0)))) : 0;
    for (int k = grouped ? 4 : 0; k < kTerms; ++k) sum = grouped && j < 20 ? fused(k, sum) : sum + fused(k, 0);
    EXPECT_EQ(lags[j], sum) << j;
  }
}

// The outputs end off a boundary, so the last is summed alone.
TEST(CorrelationOrder, DoublePrecisionPlateauAddsBlocksOfFour) {
  constexpr int kCount = 21, kTerms = 7;
  const auto x = Noise<double>(kCount + kTerms), h = Noise<double>(kTerms, 2);
  const auto lags = BackwardPlateau(veksCrossCorrNorm_64f, x, h);
  for (int j = 0; j < kCount; ++j) {
    const auto p = [&](int k) { return h[k] * x[kCount - j + k]; };
    // The parentheses are the rule under test, because a different grouping may round differently.
    // Twenty outputs form five blocks of four; output 20 adds its even terms and its odd terms
    // separately.
    const double inBlocks = (p(4) + (p(0) + ((p(1) + p(2)) + p(3)))) + (p(5) + p(6));
    const double alone = (p(0) + p(2) + p(4) + p(6)) + (p(1) + p(3) + p(5));
    EXPECT_EQ(lags[j], j < kCount - 1 ? inBlocks : alone) << j;
  }
}

TEST(CorrelationErrors, ComeInOrderAndSomeAfterWriting) {
  const float x[] = {1, 2};
  std::vector<float> dst(3, 9);
  uint8_t byte = 0;
  // The arguments here are wrong in more than one way: the null pointer is reported before the
  // length, and the length before the method.
  EXPECT_EQ(veksCrossCorrNorm_32f(x, 0, nullptr, 2, dst.data(), 3, 0, 3, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksCrossCorrNorm_32f(x, 2, x, 2, dst.data(), 0, 0, 3, nullptr), vekResultBadLength);
  EXPECT_EQ(veksCrossCorrNorm_32f(x, 2, x, 2, dst.data(), 3, 0, 3, nullptr), vekResultBadMethod);
  EXPECT_EQ(veksAutoCorrNorm_32f(x, 2, dst.data(), 0, vekComputeDirect, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksAutoCorrNorm_32f(x, 2, dst.data(), 3, 3, &byte), vekResultBadMethod);
  EXPECT_EQ(veksAutoCorrNorm_32f(x, INT_MAX, dst.data(), 3, vekComputeFft, &byte), vekResultBadFftOrder);
  // None of the errors so far has touched the output.
  EXPECT_EQ(dst, std::vector<float>({9, 9, 9}));
  // Lag 2 has no overlap and is set to zero before the missing buffer is noticed, so dst changes
  // although the call fails.
  EXPECT_EQ(veksCrossCorrNorm_32f(x, 2, x, 2, dst.data(), 3, 0, vekComputeFft, nullptr), vekResultNullPointer);
  EXPECT_EQ(dst, std::vector<float>({9, 9, 0}));
  // The scaling is checked last: the unscaled lags 2, 5, 2 are already in dst when the call
  // reports it.
  EXPECT_EQ(veksCrossCorrNorm_32f(x, 2, x, 2, dst.data(), 3, -1, 0x300, nullptr), vekResultBadMethod);
  EXPECT_EQ(dst, std::vector<float>({2, 5, 2}));
  EXPECT_EQ(veksAutoCorrNorm_32f(x, 2, dst.data(), 3, 0x300, &byte), vekResultBadMethod);
  EXPECT_EQ(dst, std::vector<float>({5, 2, 0}));
  // Nothing overlaps from lag 2 on, so the bad scaling is never reached.
  EXPECT_EQ(veksCrossCorrNorm_32f(x, 2, x, 2, dst.data(), 3, 2, 0x302, nullptr), vekResultOk);

  int size = -1;
  // A bad method is reported before a bad element type and leaves size alone, whereas the errors
  // below set it to 0.
  EXPECT_EQ(veksCrossCorrNormGetBufferSize(1, 1, 1, 0, vekElementType16s, 3, &size), vekResultBadMethod);
  EXPECT_EQ(veksAutoCorrNormGetBufferSize(1, 1, vekElementType16s, 3, &size), vekResultBadMethod);
  EXPECT_EQ(size, -1);
  EXPECT_EQ(veksAutoCorrNormGetBufferSize(1, 1, vekElementType16s, 0, &size), vekResultBadElementType);
  EXPECT_EQ(veksAutoCorrNormGetBufferSize(1 << 25, 1, vekElementType64fc, vekComputeFft, &size), vekResultSizeOverflow);
  EXPECT_EQ(veksCrossCorrNormGetBufferSize(1 << 25, 1 << 25, 1, 0, vekElementType64fc, vekComputeFft, &size),
            vekResultSizeOverflow);
  EXPECT_EQ(size, 0);
}

// The ratio that picks the method is formed only where the method is left to it, so that a query or a call that names
// its method raises no flag for it: 7·3/5 is inexact in single precision.
TEST(CrossCorrNorm, NamedMethodFormsNoRatio) {
  // Sums of ones are exact, so the direct call raises no inexact flag of its own and any flag seen
  // would come from the ratio.
  const std::vector<float> x(16, 1);
  std::vector<float> dst(8);
  std::vector<uint8_t> buffer(1 << 16);
  for (const int method : {vekComputeDirect, vekComputeFft}) {
    int size = -1;
    EXPECT_EQ(
        ResultAndFlags([&] { return veksCrossCorrNormGetBufferSize(7, 5, 3, 0, vekElementType32f, method, &size); }),
        std::pair(vekResultOk, 0u))
        << method;
    // Only the direct method is run as a call; for the FFT the query alone is checked.
    if (method == vekComputeDirect) {
      EXPECT_EQ(ResultAndFlags([&] {
                  return veksCrossCorrNorm_32f(x.data(), 7, x.data(), 5, dst.data(), 3, 0, method, buffer.data());
                }),
                std::pair(vekResultOk, 0u));
    }
  }
}

// A query checks the scaling where its call does: after the method, the element type and the FFT, and for a
// cross-correlation only where some lag overlaps. Its code is then the call's.
TEST(CorrelationErrors, QueriesCheckInTheOrderOfTheCalls) {
  const float x[] = {1, 2};
  std::vector<float> dst(3, 9);
  std::vector<uint8_t> buffer(1 << 16);
  int size = -1;
  const auto cross = [&](int len1, int len2, int dstLen, int lowLag, VekElementType type, int algType) {
    // Reset on each query, so that a check of size speaks for the latest one.
    size = -1;
    return veksCrossCorrNormGetBufferSize(len1, len2, dstLen, lowLag, type, algType, &size);
  };
  const auto autoCorr = [&](int len, VekElementType type, int algType) {
    size = -1;
    return veksAutoCorrNormGetBufferSize(len, 3, type, algType, &size);
  };
  EXPECT_EQ(cross(2, 2, 3, 0, vekElementType16s, 0x300), vekResultBadElementType);
  EXPECT_EQ(autoCorr(2, vekElementType16s, 0x300), vekResultBadElementType);
  EXPECT_EQ(size, 0);
  // Both the FFT order and the scaling are bad here, and the order is reported. x has just two
  // elements, so the call must refuse before it reads.
  EXPECT_EQ(autoCorr(INT_MAX, vekElementType32f, 0x302), vekResultBadFftOrder);
  EXPECT_EQ(veksAutoCorrNorm_32f(x, INT_MAX, dst.data(), 3, 0x302, buffer.data()), vekResultBadFftOrder);
  EXPECT_EQ(cross(INT_MAX, INT_MAX, 1, 0, vekElementType32f, 0x302), vekResultBadFftOrder);
  EXPECT_EQ(veksCrossCorrNorm_32f(x, INT_MAX, x, INT_MAX, dst.data(), 1, 0, 0x302, buffer.data()),
            vekResultBadFftOrder);

  // No lag overlaps: the call returns vekResultOk whatever the scaling, and needs no buffer.
  EXPECT_EQ(cross(2, 2, 3, 2, vekElementType32f, 0x302), vekResultOk);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(veksCrossCorrNorm_32f(x, 2, x, 2, dst.data(), 3, 2, 0x302, nullptr), vekResultOk);
  // The last overlapping lag is INT_MAX - 1, so even these lengths need no FFT. The call below
  // takes a null buffer and may not read x.
  EXPECT_EQ(cross(INT_MAX, INT_MAX, 3, INT_MAX, vekElementType32f, vekComputeFft), vekResultOk);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(veksCrossCorrNorm_32f(x, INT_MAX, x, INT_MAX, dst.data(), 3, INT_MAX, vekComputeFft, nullptr), vekResultOk);

  // Here the method is valid and only the scaling is wrong. The code is the one for a bad method,
  // but size becomes 0 instead of keeping its -1.
  for (int algType : {0x300, 0x301, 0x302, 0xff00}) {
    EXPECT_EQ(cross(2, 2, 3, -1, vekElementType32f, algType), vekResultBadMethod) << algType;
    EXPECT_EQ(size, 0);
    EXPECT_EQ(veksCrossCorrNorm_32f(x, 2, x, 2, dst.data(), 3, -1, algType, buffer.data()), vekResultBadMethod);
    EXPECT_EQ(autoCorr(2, vekElementType64fc, algType), vekResultBadMethod) << algType;
    EXPECT_EQ(size, 0);
    EXPECT_EQ(veksAutoCorrNorm_32f(x, 2, dst.data(), 3, algType, buffer.data()), vekResultBadMethod);
  }
}

}  // namespace
}  // namespace vek::test
