// The sum of the logarithms of a vector, by one logarithm a block: each positive element is a power of two times a
// mantissa, the mantissas of a block are multiplied together and the exponents added, and ln(product) + exponent·ln 2
// is the block's part. Zeros, negative elements, infinities and NaNs are found by tests made once a block.
#include <array>
#include <cmath>

#include "core/normal_range.h"
#include "math/ln_table.h"
#include "simd/convert.h"
#include "stats/reduction.h"
#include "veks/stats.h"

namespace vek {
namespace {

using namespace simd;
using Doubles = Vec<double>;
using Floats = Vec<float>;
using Words = Vec<int32_t>;

constexpr ptrdiff_t kBlock = 512;

// What a block met. The first block that meets anything ends the sum.
enum BlockStatus { kLogDelivered = 0, kMetZero = 2, kMetNegative = 4, kMetInfinityOrNaN = 8 };

// ln(p) + k·ln 2 for a positive normal p, good to about 1e-16·(1 + |e + k|) with 2^e the power of two of p. The
// significand m of p is reduced by a short reciprocal c from the table, whose rows are chosen here by the integer
// nearest to 1024·(m - 0.990234375), a sixteenth of it; m·c - 1 is formed exactly from the upper 32 bits of m.
double LogWithExponent(double p, int64_t k) {
  constexpr double kC3 = 0.333333333333333, kC4 = -0.25, kC5 = 0.199999999499556, kC6 = -0.166680014614922,
                   kC7 = 0.142870907231137;
  constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1, kLowBits = (uint64_t{1} << 21) - 1;
  constexpr LnKernel64Row kLn2 = LnKernel64Table.back();
  const uint64_t bits = std::bit_cast<uint64_t>(p);
  const double m = std::bit_cast<double>((bits & kFraction) | std::bit_cast<uint64_t>(1.0));
  const int row = static_cast<int>(std::floor(1024 * m - 1014 + 0.5)) >> 4;
  const LnKernel64Row& c = LnKernel64Table[row];
  const double mHi = std::bit_cast<double>(std::bit_cast<uint64_t>(m) & ~kLowBits), mLo = m - mHi;
  const double rHi = mHi * c.reciprocal - 1, rLo = mLo * c.reciprocal, r = rHi + rLo;
  const double tail = r * r * (-0.5 + r * (kC3 + r * (kC4 + r * (kC5 + r * (kC6 + r * kC7)))));
  const double e = static_cast<double>(ExponentOf(p) + k);
  return (e * kLn2.hi + c.hi) + (rHi + (rLo + (tail + (e * kLn2.lo + c.lo))));
}

// A block's logarithm, or what it met instead.
struct BlockLog {
  BlockStatus status;
  double log = 0;
};

// Elements of single precision as 2^(f - 126)·m with m in [0.5, 1), f the exponent field. When kNormalise, a
// subnormal t·2^(1 - bias - fraction bits) is made the normal number t·2^-(fraction bits) = (1 + t·2^-(fraction bits))
// - 1 on its integer bits, exactly and in every mode (the caller's denormals-are-zero would read it as a zero), and its
// exponent lowered to match.
template <bool kNormalise, class V>
VEK_INLINE std::pair<V, Signed<V>> SplitHalf(V x) {
  using I = Signed<V>;
  using L = Lane<V>;
  constexpr int kFractionBits = std::numeric_limits<L>::digits - 1;
  constexpr Lane<I> kField = std::numeric_limits<L>::max_exponent * 2 - 1;
  constexpr Lane<I> kFraction = (Lane<I>{1} << kFractionBits) - 1, kHalfField = std::bit_cast<Lane<I>>(L{0.5});
  constexpr Lane<I> kBias = (kHalfField >> kFractionBits);
  I shift{};
  if constexpr (kNormalise) {
    constexpr Lane<I> kOne = std::bit_cast<Lane<I>>(L{1});
    const auto subnormal = (AsSigned(x) & ~kFraction & std::numeric_limits<Lane<I>>::max()) == 0;
    x = subnormal ? As<V>((AsSigned(x) & kFraction) | kOne) - L{1} : x;
    shift = subnormal ? Splat<I>(1 - std::numeric_limits<L>::min_exponent) : I{};
  }
  // The field is shifted down as unsigned, which serves both widths: AVX2 has no arithmetic shift of 64-bit lanes,
  // and g++ built one from four instructions.
  const I bits = AsSigned(x), field = AsSigned(AsUnsigned(x) >> kFractionBits) & kField;
  return {As<V>((bits & kFraction) | kHalfField), field - kBias - shift};
}

// The tests of a block of single-precision elements, from running minima and maxima of their bits per lane.
VEK_INLINE BlockStatus TestBits(Words min, Words max) {
  if (Any(min == 0)) return kMetZero;
  if (Any(max > 0x7f7fffff)) return kMetInfinityOrNaN;
  if (Any(min < 0)) return kMetNegative;
  return kLogDelivered;
}

// A positive subnormal in a lane without a sign bit set: its minimum lies between the zero and the smallest normal.
VEK_INLINE bool HasSubnormal(Words min) { return Any((min > 0) & (min < 0x00800000)); }

// Groups of 16, the last filled with 1.0. kWide: the four mantissa products of a lane are made in double, exactly;
// otherwise elements 8 apart are multiplied in single precision and two such products go into each double lane.
template <bool kWide, bool kNormalise>
BlockLog SumLnBlock32(const float* src, ptrdiff_t len) {
  Doubles product = Splat<Doubles>(1);
  Words exponents{}, min = Splat<Words>(0x7f7fffff), max = min;
  for (ptrdiff_t k = 0; k < len; k += 16) {
    const ptrdiff_t count = std::min<ptrdiff_t>(16, len - k);
    const Floats low = count >= 8 ? Load<Floats>(src + k) : LoadPartial<Floats>(src + k, count, spare::Fill{1.0f});
    const Floats high = count == 16 ? Load<Floats>(src + k + 8)
                        : count > 8 ? LoadPartial<Floats>(src + k + 8, count - 8, spare::Fill{1.0f})
                                    : Splat<Floats>(1.0f);
    min = Min(Min(min, AsSigned(low)), AsSigned(high));
    max = Max(Max(max, AsSigned(low)), AsSigned(high));
    const auto [mLow, eLow] = SplitHalf<kNormalise>(low);
    const auto [mHigh, eHigh] = SplitHalf<kNormalise>(high);
    exponents += eLow + eHigh;
    if constexpr (kWide) {
      product = (product * (_mm256_cvtps_pd(LowHalf(mLow)) * _mm256_cvtps_pd(HighHalf(mLow)))) *
                (_mm256_cvtps_pd(LowHalf(mHigh)) * _mm256_cvtps_pd(HighHalf(mHigh)));
    } else {
      const Floats pairs = mLow * mHigh;
      product = (product * _mm256_cvtps_pd(LowHalf(pairs))) * _mm256_cvtps_pd(HighHalf(pairs));
    }
  }
  if (const BlockStatus status = TestBits(min, max)) return {status};
  if (!kNormalise && HasSubnormal(min)) return SumLnBlock32<kWide, true>(src, len);
  const int64_t e = FoldHalves(exponents, std::plus<>());
  return {kLogDelivered, LogWithExponent((product[0] * product[2]) * (product[1] * product[3]), e)};
}

// Double elements as 2^(f - 1023)·m with m in [1, 2).
template <bool kNormalise>
VEK_INLINE std::pair<Doubles, Vec<int64_t>> SplitOne(Doubles x) {
  auto [m, e] = SplitHalf<kNormalise>(x);
  return {m + m, e - 1};
}

// Whether a < b for the doubles of bits a and b, as the processor compares them without denormals-are-zero.
constexpr bool ExactlyLess(int64_t a, int64_t b) {
  constexpr auto kInfinity = static_cast<int64_t>(MagnitudeBits(std::numeric_limits<double>::infinity()));
  const int64_t aMagnitude = a & INT64_MAX, bMagnitude = b & INT64_MAX;
  if (aMagnitude > kInfinity || bMagnitude > kInfinity) return false;
  return (a < 0 ? -aMagnitude : aMagnitude) < (b < 0 ? -bMagnitude : bMagnitude);
}

// The running minima (min < x) ? min : x of four lanes over len elements, of their bits and on exact values. The
// caller's denormals-are-zero reads a subnormal as a zero of its sign in the vector minimum, which then holds that zero
// or passes over a zero that came before it.
Vec<int64_t> ExactMinima(const double* src, ptrdiff_t len) {
  std::array<int64_t, 4> min;
  min.fill(std::bit_cast<int64_t>(1.0));
  for (ptrdiff_t i = 0; i < len; ++i)
    if (const int64_t x = std::bit_cast<int64_t>(Load<double>(src + i)); !ExactlyLess(min[i % 4], x)) min[i % 4] = x;
  return std::bit_cast<Vec<int64_t>>(min);
}

// Groups of 16 into two products of four lanes, 8 more into the first, then the last few one by one, tested as they
// come. The fields are shifted down as unsigned, where g++ built each arithmetic shift of 64-bit lanes from four
// instructions and spilled the products for the registers they took: 1.3 times as long as clang's on an AMD EPYC of
// family 26. A running minimum per lane, taken so that a NaN replaces it and the next element replaces the NaN, and the
// largest sign-and-exponent field find the rest.
template <bool kNormalise>
BlockLog SumLnBlock64(const double* src, ptrdiff_t len) {
  using Wide = Vec<int64_t>;
  Doubles a = Splat<Doubles>(1), b = a, min = a;
  Wide exponents{}, fields = Splat<Wide>(2046);
  ptrdiff_t t = len % 16, k = 0;
  const auto take = [&](Doubles& p, ptrdiff_t at) VEK_INLINE_LAMBDA {
    const Doubles x0 = Load<Doubles>(src + at), x1 = Load<Doubles>(src + at + 4);
    min = Min(Min(min, x0), x1);
    fields = Max(Max(fields, AsSigned(AsUnsigned(x0) >> 52)), AsSigned(AsUnsigned(x1) >> 52));
    const auto [m0, e0] = SplitOne<kNormalise>(x0);
    const auto [m1, e1] = SplitOne<kNormalise>(x1);
    exponents += e0 + e1;
    p = p * (m0 * m1);
  };
  for (; k + 16 <= len; k += 16) take(a, k), take(b, k + 8);
  if (t > 8) take(a, k), k += 8, t -= 8;
  const Doubles q = a * b;
  double p = (q[0] * q[2]) * (q[1] * q[3]);
  int64_t e = FoldHalves(exponents, std::plus<>());
  bool subnormal = false;
  for (; k < len; ++k) {
    const double x = Load<double>(src + k);
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    if (bits >> 63) return {kMetNegative};
    if (bits == 0) return {kMetZero};
    if (!IsFiniteArgument(x)) return {kMetInfinityOrNaN};
    subnormal |= BiasedExponent(x) == 0;
    const auto [m, f] = SplitOne<kNormalise>(Splat<Doubles>(x));
    p *= m[0], e += f[0];
  }
  // A lane whose minimum lies below the least normal, as bits, held a zero, a negative element or a subnormal.
  constexpr int64_t kLeastNormal = std::bit_cast<int64_t>(std::numeric_limits<double>::min());
  Wide minBits = AsSigned(min);
  if (Any(minBits < kLeastNormal)) minBits = ExactMinima(src, len - t);
  if (Any(minBits == 0)) return {kMetZero};
  if (Any(minBits < 0)) return {kMetNegative};
  if (Any(fields > 2046)) return {kMetInfinityOrNaN};
  if (!kNormalise && (subnormal || Any(minBits < kLeastNormal))) return SumLnBlock64<true>(src, len);
  return {kLogDelivered, LogWithExponent(p, e)};
}

// Products of two 16-bit elements, exact in 32 bits, of the even and of the odd elements of x and y lane by lane.
VEK_INLINE std::pair<Words, Words> EvenOddProducts(Vec<int16_t> x, Vec<int16_t> y) {
  const Words xw = As<Words>(x), yw = As<Words>(y);
  return {((xw << 16) >> 16) * ((yw << 16) >> 16), (xw >> 16) * (yw >> 16)};
}
VEK_INLINE std::pair<Vec<int32_t, 4>, Vec<int32_t, 4>> EvenOddProducts(Vec<int16_t, 8> x, Vec<int16_t, 8> y) {
  using W = Vec<int32_t, 4>;
  const W xw = As<W>(x), yw = As<W>(y);
  return {((xw << 16) >> 16) * ((yw << 16) >> 16), (xw >> 16) * (yw >> 16)};
}

// single(a)·single(b), each rounded to single precision.
template <class W>
VEK_INLINE auto Product4(std::pair<W, W> evenOdd) {
  return Convert<float>(evenOdd.second) * Convert<float>(evenOdd.first);
}

// The logarithm of a block of 128 to 512 16-bit elements: groups of 32 make products of four elements, y(2i+1)·y(2i+17)
// times y(2i)·y(2i+16), into eight single-precision lanes; a last half group of 16 has its own products, and the last
// few are taken one by one.
BlockLog SumLnBlock16(const int16_t* src, ptrdiff_t len) {
  using Shorts = Vec<int16_t>;
  Floats f = Splat<Floats>(1);
  Words exponents{};
  Shorts min = Splat<Shorts>(1);
  ptrdiff_t k = 0, r = len % 32;
  for (; k + 32 <= len; k += 32) {
    const Shorts y0 = Load<Shorts>(src + k), y1 = Load<Shorts>(src + k + 16);
    min = Min(Min(min, y0), y1);
    const auto [m, e] = SplitHalf<false>(Product4(EvenOddProducts(y0, y1)));
    f *= m, exponents += e;
  }
  double p = ((double{f[1]} * f[5]) * (double{f[3]} * f[7])) * ((double{f[0]} * f[4]) * (double{f[2]} * f[6]));
  int64_t e = FoldHalves(exponents, std::plus<>());
  if (r > 16) {
    using Eight = Vec<int16_t, 8>;
    const Eight z0 = Load<Eight>(src + k), z1 = Load<Eight>(src + k + 8), least = Min(Min(Splat<Eight>(1), z0), z1);
    if (Any(least == 0)) return {kMetZero};
    if (Any(least < 0)) return {kMetNegative};
    const auto [m, g] = SplitHalf<false>(Product4(EvenOddProducts(z0, z1)));
    p *= (double{m[3]} * m[1]) * (double{m[2]} * m[0]);
    e += FoldHalves(g, std::plus<>());
    k += 16;
  }
  for (; k < len; ++k) {
    const int16_t x = Load<int16_t>(src + k);
    if (x < 0) return {kMetNegative};
    if (x == 0) return {kMetZero};
    const auto [m, g] = SplitHalf<false>(Splat<Vec<float, 4>>(x));
    p *= m[0], e += g[0];
  }
  if (Any(min == 0)) return {kMetZero};
  if (Any(min < 0)) return {kMetNegative};
  return {kLogDelivered, LogWithExponent(p, e)};
}

// The last block of fewer than 128 16-bit elements, in four lanes: single elements go into lane 0, which then turns
// to the back; groups of 16 make four products of four. Here the first element that is not positive decides.
BlockLog SumLnShort16(const int16_t* src, ptrdiff_t len) {
  using Four = Vec<float, 4>;
  using Eight = Vec<int16_t, 8>;
  Four f = Splat<Four>(1);
  int64_t e = 0;
  ptrdiff_t k = 0;
  const auto notPositive = [](int16_t x) VEK_INLINE_LAMBDA { return x == 0 ? kMetZero : kMetNegative; };
  const auto single = [&](ptrdiff_t i) VEK_INLINE_LAMBDA {
    const int16_t x = Load<int16_t>(src + i);
    if (x <= 0) return notPositive(x);
    const auto [m, g] = SplitHalf<false>(Splat<Four>(x));
    f[0] *= m[0], e += g[0];
    f = Four{f[1], f[2], f[3], f[0]};
    return kLogDelivered;
  };
  if (len >= 16)
    for (const ptrdiff_t head = HeadToAlignment(src, 16); k < head; ++k)
      if (const BlockStatus status = single(k)) return {status};
  for (; k + 16 <= len; k += 16) {
    const Eight z0 = Load<Eight>(src + k), z1 = Load<Eight>(src + k + 8);
    // The products before the element found are of no use then, and would leave their inexact flag.
    if (Any(Min(z0, z1) <= 0)) {
      for (ptrdiff_t i = k;; ++i)
        if (const int16_t x = Load<int16_t>(src + i); x <= 0) return {notPositive(x)};
    }
    const auto [m, g] = SplitHalf<false>(Product4(EvenOddProducts(z0, z1)));
    f *= m, e += FoldHalves(g, std::plus<>());
  }
  for (; k < len; ++k)
    if (const BlockStatus status = single(k)) return {status};
  return {kLogDelivered, LogWithExponent((double{f[0]} * f[2]) * (double{f[1]} * f[3]), e)};
}

template <class Result>
VekResult Finish(BlockStatus status, double total, Result* sum) {
  using Limits = std::numeric_limits<Result>;
  switch (status) {
    case kMetZero:
      *sum = -Limits::infinity();
      return vekResultLogOfZero;
    case kMetNegative:
      *sum = -Limits::quiet_NaN();
      return vekResultLogOfNegative;
    case kMetInfinityOrNaN:
      *sum = Limits::quiet_NaN();
      return vekResultOk;
    case kLogDelivered:
      break;
  }
  *sum = static_cast<Result>(total);
  return vekResultOk;
}

// Blocks of 512 from the start; the first that meets a special value ends the walk.
template <class T, class Result, class Kernel>
VekResult SumLn(const T* src, int len, Result* sum, Kernel kernel) {
  if (VekResult error = CheckVectors(len, src, sum)) return error;
  double total = 0;
  for (ptrdiff_t start = 0; start < len;) {
    const ptrdiff_t count = kernel.Count(len - start);
    const BlockLog block = kernel(src + start, count);
    if (block.status) return Finish(block.status, total, sum);
    total += block.log;
    start += count;
  }
  return Finish(kLogDelivered, total, sum);
}

template <BlockLog (*kBlock)(const float*, ptrdiff_t)>
struct FloatBlocks {
  static ptrdiff_t Count(ptrdiff_t remaining) { return std::min(remaining, vek::kBlock); }
  BlockLog operator()(const float* src, ptrdiff_t count) const { return kBlock(src, count); }
};

struct DoubleBlocks {
  static ptrdiff_t Count(ptrdiff_t remaining) { return std::min(remaining, vek::kBlock); }
  BlockLog operator()(const double* src, ptrdiff_t count) const { return SumLnBlock64<false>(src, count); }
};

// Fewer than 128 left make one last short block.
struct ShortBlocks {
  static constexpr ptrdiff_t kShort = 128;
  static ptrdiff_t Count(ptrdiff_t remaining) {
    return remaining < kShort ? remaining : std::min(remaining, vek::kBlock);
  }
  BlockLog operator()(const int16_t* src, ptrdiff_t count) const {
    return count < kShort ? SumLnShort16(src, count) : SumLnBlock16(src, count);
  }
};

}  // namespace
}  // namespace vek

VekResult veksSumLn_32f(const float* src, int len, float* sum) {
  return vek::SumLn(src, len, sum, vek::FloatBlocks<vek::SumLnBlock32<false, false>>{});
}
VekResult veksSumLn_32f64f(const float* src, int len, double* sum) {
  return vek::SumLn(src, len, sum, vek::FloatBlocks<vek::SumLnBlock32<true, false>>{});
}
VekResult veksSumLn_64f(const double* src, int len, double* sum) {
  return vek::SumLn(src, len, sum, vek::DoubleBlocks{});
}
VekResult veksSumLn_16s32f(const int16_t* src, int len, float* sum) {
  return vek::SumLn(src, len, sum, vek::ShortBlocks{});
}
