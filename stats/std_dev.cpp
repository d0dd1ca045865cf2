// The sample standard deviation, sqrt((S2·n - S1²) / (n·(n - 1))), from the sum S1 and the sum of squares S2 of one
// pass.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "core/normal_range.h"
#include "simd/convert.h"
#include "simd/nan_order.h"
#include "stats/integer_sums.h"
#include "veks/stats.h"

namespace vek {
namespace {

using namespace simd;
using Pair = Vec<double, 2>;
using Doubles = Vec<double>;
using Floats = Vec<float>;

struct Moments {
  double s1, s2;
};

// A negative numerator, which only rounding makes, means constant data and gives 0. A NaN stays a NaN: it is not
// the mark of constant data.
VEK_INLINE double Numerator(Moments m, double n) {
  const double num = m.s2 * n - m.s1 * m.s1;
  return num < 0 ? 0 : num;
}

// The sums of 16-bit and of single-precision elements lie far below 2^991 (S2 < 2^31·2^256); only those of doubles
// can be large.
VEK_INLINE double Deviation(Moments m, double n) { return Sqrt(Numerator(m, n) / (n * (n - 1))); }

struct ExactMoments16 {
  int64_t s1, s2;
};

// Exact 64-bit sums: the elements gathered in 32-bit lanes a run at a time, and the squares in pairs,
// each pair (at most 2^31) taken unsigned into 64-bit lanes.
ExactMoments16 ExactMoments(const int16_t* src, ptrdiff_t len) {
  using Words = Vec<int32_t>;
  using Wide = Vec<int64_t>;
  struct Sums {
    Words s1;
    Wide s2;
  };
  const auto step = [](Sums s, Vec<int16_t> x) VEK_INLINE_LAMBDA {
    const __m256i squares = _mm256_madd_epi16(Raw(x), Raw(x)), zero = _mm256_setzero_si256();
    const Wide pairs = As<Wide>(_mm256_unpacklo_epi32(squares, zero)) + As<Wide>(_mm256_unpackhi_epi32(squares, zero));
    return Sums{s.s1 + PairSums16(x), s.s2 + pairs};
  };
  const auto merge = [](Sums a, Sums b) VEK_INLINE_LAMBDA { return Sums{a.s1 + b.s1, a.s2 + b.s2}; };
  int64_t s1 = 0, s2 = 0;
  for (ptrdiff_t start = 0; start < len; start += kPairSumRun) {
    const Sums run = Reduce<spare::Zero>(std::min(kPairSumRun, len - start), Sums{}, step, merge, src + start);
    s1 += FoldHalves(Convert<int64_t>(LowHalf(run.s1)) + Convert<int64_t>(HighHalf(run.s1)), std::plus<>());
    s2 += FoldHalves(run.s2, std::plus<>());
  }
  return {s1, s2};
}

// The numerator of exact sums, n·S2 - S1·S1 >= 0, below 2^92, rounded once in the caller's mode: its high part is
// exact in double, and adding the low part rounds.
[[gnu::cold]] [[gnu::noinline]] double DeviationOfExactNumerator(ExactMoments16 e, int64_t n) {
  const __int128 num = __int128{e.s2} * n - __int128{e.s1} * e.s1;
  constexpr int kLowBits = 40;
  const double high = static_cast<double>(static_cast<int64_t>(num >> kLowBits)) * 0x1p40,
               low = static_cast<double>(static_cast<int64_t>(num & ((__int128{1} << kLowBits) - 1)));
  const double d = static_cast<double>(n);
  return Sqrt((high + low) / (d * (d - 1)));
}

// The deviation of 16-bit elements. Where S2·n lies below 2^53, so does S1·S1 (it is at most S2·n), and the numerator
// in double is exact. From there up the products round, and their difference, which cancels where the mean is large
// against the deviation, would carry their rounding: 2897 elements of 32766 and one of 32767 gave 1218 at a
// scaleFactor of -16, where the deviation is 1217.40, and 8548255 elements of 32463 a deviation of 31, and 2^31 - 1
// at a scaleFactor of -2000, where it is 0. There the numerator is taken of the exact sums.
VEK_INLINE bool NumeratorRounds(Moments m, double n) { return m.s2 * n >= 0x1p53; }
VEK_INLINE double Deviation16(ExactMoments16 e, int64_t n) {
  const Moments m{static_cast<double>(e.s1), static_cast<double>(e.s2)};
  if (NumeratorRounds(m, static_cast<double>(n))) [[unlikely]]
    return DeviationOfExactNumerator(e, n);
  return Deviation(m, static_cast<double>(n));
}

// Two-double lanes: A and B take sums, C and D squares. An element at an odd multiple of 8 bytes goes alone into
// lane 0 first; then groups of 8, A and B taking pairs in turn and C and D the sums of two pairs of squares; then 4,
// 2 and 1 more. A watch, where one is given, sees every partial sum of the elements, in both lanes; the plain pass has
// not even its calls, with which g++ had swapped the operands of the sums, and so the NaN that a sum keeps.
struct Unwatched {};
template <class Watch = Unwatched>
Moments Moments64(const double* src, ptrdiff_t len, Watch watch = {}) {
  Pair a{}, b{}, c{}, d{};
  const auto see = [&](Pair s) VEK_INLINE_LAMBDA {
    if constexpr (!std::same_as<Watch, Unwatched>) watch(s);
  };
  const auto single = [&](ptrdiff_t i) {
    const double x = Load<double>(src + i);
    a[0] += x, c[0] += x * x;
    see(a);
  };
  const auto pair = [&](ptrdiff_t i) { return Load<Pair>(src + i); };
  ptrdiff_t i = 0;
  if (reinterpret_cast<uintptr_t>(src) / 8 % 2) single(i++);
  for (; i + 8 <= len; i += 8) {
    const Pair x0 = pair(i), x1 = pair(i + 2), x2 = pair(i + 4), x3 = pair(i + 6);
    a += x0, b += x1;
    see(a), see(b);
    a += x2, b += x3;
    see(a), see(b);
    c += x0 * x0 + x1 * x1, d += x2 * x2 + x3 * x3;
  }
  if (len - i >= 4) {
    const Pair x0 = pair(i), x1 = pair(i + 2);
    a += x0, b += x1, c += x0 * x0, d += x1 * x1, i += 4;
    see(a), see(b);
  }
  if (len - i >= 2) {
    const Pair x0 = pair(i);
    a += x0, c += x0 * x0, i += 2;
    see(a);
  }
  if (i < len) single(i);
  const Pair s1 = a + b, s2 = c + d;
  see(s1);
  return {s1[0] + s1[1], s2[0] + s2[1]};
}

// Whether a partial sum of the elements in the lanes of Moments64 reached the end of the range: an infinity, a NaN
// of infinities of both signs, or in a directed rounding the largest double, which later elements may take down
// again. The sum is then not that of the elements.
[[gnu::cold]] [[gnu::noinline]] bool PartialSumOverflowed(const double* src, ptrdiff_t len, double s1) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  bool reached = !(std::abs(s1) < kLargest);
  Moments64(src, len,
            [&](Pair s) VEK_INLINE_LAMBDA { reached |= !(std::abs(s[0]) < kLargest && std::abs(s[1]) < kLargest); });
  return reached;
}

// The sums of the elements as they are taken where the sum of squares has reached the largest double: those from
// 2^33 up times 2^-544, the others as 0, in four-double lanes. Then n·S2 and S1·S1 lie below 2^1024 (|x| < 2^1024,
// n < 2^31) and every square is normal, and what the small elements would add lies far below the rounding of sums near
// 2^1024·2^-1088. Each element is chosen before it is scaled, and pinned, so that no compiler scales the small ones
// too, which would underflow.
Moments ScaledMoments64(const double* src, ptrdiff_t len) {
  struct Sums {
    Doubles s1, s2;
  };
  const auto step = [](Sums s, Doubles x) VEK_INLINE_LAMBDA {
    const Doubles y = Pin(MagnitudesIn(x, 0.0, 0x1p33) ? Doubles{} : x) * 0x1p-544;
    return Sums{s.s1 + y, s.s2 + y * y};
  };
  const auto merge = [](Sums a, Sums b) VEK_INLINE_LAMBDA { return Sums{a.s1 + b.s1, a.s2 + b.s2}; };
  const Sums sums = Reduce<spare::Zero>(len, Sums{}, step, merge, src);
  return {SumOfNeighbours(sums.s1), SumOfNeighbours(sums.s2)};
}

// S2·n or S1·S1 can overflow only from S2 = 2^991 up (n < 2^31, and S1·S1 <= S2·n). There the products are first
// formed of the sums times 2^-1024 (by two normal factors) and 2^-512, where they round alike and cannot overflow, and
// only where the products would overflow is the numerator taken of those scaled sums, and the root times 2^512.
// S2·2^-1024 > 2^-34 is normal, and the deviation lies below 2^512. A sum of squares that reached the largest double
// (an infinity, or that value in a directed rounding) overflowed on the way, and so may the sum have: the sums are
// taken again of the elements scaled down, and the deviation of those scaled back, which overflows only where the
// deviation does. Where that finds an infinite element, or the sums are NaN, the formula is taken as it is.
// It writes the deviation itself, so that the exports reach it by a jump and keep no register for it on the way of
// every call; and the sums come apart, which g++ passed through memory when they were one record.
//
// With mean, which holds S1/n, it writes the mean again first where that is not the elements'. A sum that overflowed on
// the way is not the elements' (0.25·DBL_MAX or an infinity for {DBL_MAX, DBL_MAX, DBL_MAX/2, 0}, whose mean is
// 0.625·DBL_MAX): where a partial sum reached the end of the range, and the elements are finite, the mean is that of
// the scaled sum, scaled back. The elements below 2^33 that it leaves out add less than n·2^33, far below the rounding
// of a partial sum near 2^1024.
[[gnu::cold]] [[gnu::noinline]] VekResult WriteLargeDeviation(const double* src, ptrdiff_t len, double s1, double s2,
                                                              double* stdDev, double* mean = nullptr) {
  const double n = static_cast<double>(len);
  if (std::isinf(s2) || s2 == std::numeric_limits<double>::max()) {
    const Moments scaled = ScaledMoments64(src, len);
    if (std::isfinite(scaled.s2)) {
      if (mean && PartialSumOverflowed(src, len, s1)) *mean = scaled.s1 / n * 0x1p544;
      *stdDev = Deviation(scaled, n) * 0x1p544;
      return vekResultOk;
    }
  }
  const Moments m{s1, s2}, scaled{s1 * 0x1p-512, s2 * 0x1p-512 * 0x1p-512};
  const bool fits = !std::isfinite(m.s1) || !std::isfinite(m.s2) || (scaled.s2 * n < 1 && scaled.s1 * scaled.s1 < 1);
  if (fits) {
    *stdDev = Sqrt(Numerator(m, n) / (n * (n - 1)));
  } else {
    *stdDev = Sqrt(Numerator(scaled, n) / (n * (n - 1))) * 0x1p512;
  }
  return vekResultOk;
}

// Compared as bits, which cost clang less than a comparison of doubles (a NaN counts as large, and takes the formula).
VEK_INLINE bool Large(Moments m) { return !ValueIn(m.s2, 0.0, 0x1p991); }

// The same lanes for floats widened to double: an element at an odd multiple of 4 bytes alone, then groups of 4,
// then A = A + B and C = C + D take a last pair and a last element.
Moments Moments32(const float* src, ptrdiff_t len) {
  Pair a{}, b{}, c{}, d{};
  const auto pair = [&](ptrdiff_t i) { return LoadWidenedPair(src + i); };
  const auto single = [&](ptrdiff_t i) {
    const double x = Load<float>(src + i);
    a[0] += x, c[0] += x * x;
  };
  ptrdiff_t i = 0;
  if (reinterpret_cast<uintptr_t>(src) / 4 % 2) single(i++);
  for (; i + 4 <= len; i += 4) {
    const Pair x0 = pair(i), x1 = pair(i + 2);
    a += x0, b += x1, c += x0 * x0, d += x1 * x1;
  }
  a += b, c += d;
  if (len - i >= 2) {
    const Pair x0 = pair(i);
    a += x0, c += x0 * x0, i += 2;
  }
  if (i < len) single(i);
  return {a[0] + a[1], c[0] + c[1]};
}

// Four-double lanes with fused squares: a head up to a multiple of 16 bytes into lane 0, groups of 8 into A, C and B,
// D, then B = B + A and D = D + C take 4, 2 and 1 more.
Moments Moments32Fused(const float* src, ptrdiff_t len) {
  Doubles a{}, b{}, c{}, d{};
  const ptrdiff_t q = reinterpret_cast<uintptr_t>(src) / 4 % 4;
  ptrdiff_t i = 0;
  for (const ptrdiff_t head = q ? std::min<ptrdiff_t>(4 - q, len) : 0; i < head; ++i) {
    const double x = Load<float>(src + i);
    a[0] += x, c[0] = MulAdd(x, x, double{c[0]});
  }
  for (; i + 8 <= len; i += 8) {
    const Doubles x0 = LoadWidened(src + i), x1 = LoadWidened(src + i + 4);
    a += x0, c = MulAdd(x0, x0, c), b += x1, d = MulAdd(x1, x1, d);
  }
  b += a, d = nan_order::Add(d, c);
  for (const int count : {4, 2, 1}) {
    if (len - i < count) continue;
    const Doubles x = _mm256_cvtps_pd(LoadPartial<Vec<float, 4>>(src + i, count, spare::Zero{}));
    b += x, d = MulAdd(x, x, d), i += count;
  }
  return {SumOfNeighbours(b), SumOfNeighbours(d)};
}

// Single-precision 8-lane sums within blocks of 8192, after a head in double up to a multiple of 32 bytes.
Moments Moments32Blocked(const float* src, ptrdiff_t len) {
  constexpr ptrdiff_t kBlock = 8192;
  Doubles a{}, c{};
  const ptrdiff_t q = reinterpret_cast<uintptr_t>(src) / 4 % 8;
  ptrdiff_t i = 0;
  for (const ptrdiff_t head = q ? std::min<ptrdiff_t>(8 - q, len) : 0; i < head; ++i) {
    const double x = Load<float>(src + i);
    a[0] += x, c[0] = MulAdd(x, x, double{c[0]});
  }
  struct Block {
    Floats a, b, sa, sb;
  };
  const auto groups = [&](ptrdiff_t end) {
    Block s{};
    for (; i + 16 <= end; i += 16) {
      const Floats x0 = Load<Floats>(src + i), x1 = Load<Floats>(src + i + 8);
      s.a += x0, s.sa = MulAdd(x0, x0, s.sa), s.b += x1, s.sb = MulAdd(x1, x1, s.sb);
    }
    return s;
  };
  const auto gather = [&](Floats f1, Floats f2) {
    a = (a + _mm256_cvtps_pd(LowHalf(f1))) + _mm256_cvtps_pd(HighHalf(f1));
    c = (c + _mm256_cvtps_pd(LowHalf(f2))) + _mm256_cvtps_pd(HighHalf(f2));
  };
  while (len - i >= kBlock) {
    const Block s = groups(i + kBlock);
    gather(s.a + s.b, s.sa + s.sb);
  }
  if (i < len) {
    const Block s = groups(len);
    Floats f1 = s.b + s.a, f2 = s.sb + s.sa;
    for (const int count : {8, 4, 2, 1}) {
      if (len - i < count) continue;
      const Floats x = LoadPartial<Floats>(src + i, count, spare::Zero{});
      f1 += x, f2 = MulAdd(x, x, f2), i += count;
    }
    gather(f1, f2);
  }
  return {SumOfNeighbours(a), SumOfNeighbours(c)};
}

// A numerator above the range of single precision rounds to an infinity, or in a directed mode from 2^128 to the
// largest float, and a quotient below the normal range to a subnormal or a flushed zero, far from their values where
// the deviation fits: there the quotient and its root are taken in double and rounded once. From 2^64 to 2^128,
// num·2^-64 rounds to single precision as num does in the caller's mode; limited to that range first, it can neither
// overflow nor, for the small numerators that come this way too, underflow.
[[gnu::cold]] [[gnu::noinline]] float OutsideSingle(double difference, double d) {
  const double num = difference < 0 ? 0 : difference;
  if (num > 0 && num < std::numeric_limits<float>::min() * d) return static_cast<float>(Sqrt(num / d));
  if (static_cast<float>(std::clamp(num, 0x1p64, 0x1p128) * 0x1p-64) >= 0x1p64f)
    return static_cast<float>(Sqrt(num / d));
  return Sqrt(static_cast<float>(num) / static_cast<float>(d));
}

// The numerator and n·(n - 1) are rounded to single precision, and so are the quotient and its root. From 2^-64 to the
// largest float, the numerator is above FLT_MIN·d (d < 2^62), so the quotient is normal; a numerator of zero or below,
// a NaN, and the others go the longer way. The range is tested on the bits in one comparison: two of the double took
// g++ 1.08 times as long for StdDev_32f of 64 elements.
float Deviation32(Moments m, double n) {
  const double difference = m.s2 * n - m.s1 * m.s1, d = n * (n - 1);
  constexpr double kAboveSingle = std::bit_cast<double>(std::bit_cast<uint64_t>(double{FLT_MAX}) + 1);
  if (ValueIn(difference, 0x1p-64, kAboveSingle)) [[likely]]
    return Sqrt(static_cast<float>(difference) / static_cast<float>(d));
  return OutsideSingle(difference, d);
}

// The mean S1/n of exact sums, scaled as Sum_16s32s scales: w = (S1/n)·2^-scaleFactor. The quotient rounds in double
// before the scaling, and from 2^21 elements up it can round onto a half of a 32-bit result, which would then go to
// even on whichever side the mean lies: 5242879 elements of 32767, one of them 32727, gave 2147418112 at a scaleFactor
// of -16, where the scaled mean is 2147418111.4999999... There, rounding to nearest, the sign of q·n - S1, exact in one
// fused step, tells the side. A directed rounding rounds the quotient and the scaled mean the same way, and needs no
// more.
VEK_INLINE double ScaledMean(double s1, double n, int scaleFactor) {
  const double q = s1 / n;
  return q == 0 ? 0 : q * ScaleFactorPower(scaleFactor);
}
VEK_INLINE bool OnAHalf(double w) { return w - std::floor(w) == 0.5; }

struct ScaledMoments {
  int32_t mean, stdDev;
};

// The mean and the deviation where either needs more than the formula in double. Both come back in one register, so
// that the exports keep no value across a call on the way of every other.
[[gnu::cold]] [[gnu::noinline]] ScaledMoments ExactMeanAndDeviation(ExactMoments16 e, int64_t n, int scaleFactor) {
  const double s1 = static_cast<double>(e.s1), d = static_cast<double>(n), w = ScaledMean(s1, d, scaleFactor);
  double nearest = w;
  if (OnAHalf(w) && !CallerRoundsDirected()) {
    const double residual = MulAdd(s1 / d, d, -s1);
    nearest = residual > 0 ? w - 0.5 : residual < 0 ? w + 0.5 : w;
  }
  return {LimitAndRound(nearest, INT32_MIN, INT32_MAX), ScaleToInt32(Deviation16(e, n), scaleFactor, 0, INT32_MAX)};
}

VEK_INLINE ScaledMoments MeanAndDeviation16(const int16_t* src, int len, int scaleFactor) {
  const ExactMoments16 e = ExactMoments(src, len);
  const Moments m{static_cast<double>(e.s1), static_cast<double>(e.s2)};
  const double w = ScaledMean(m.s1, len, scaleFactor);
  if (OnAHalf(w) || NumeratorRounds(m, len)) [[unlikely]]
    return ExactMeanAndDeviation(e, len, scaleFactor);
  return {LimitAndRound(w, INT32_MIN, INT32_MAX), ScaleToInt32(Deviation(m, len), scaleFactor, 0, INT32_MAX)};
}

}  // namespace
}  // namespace vek

using vek::ScaleToInt32;

VekResult veksStdDev_16s32s_Sfs(const int16_t* src, int len, int32_t* stdDev, int scaleFactor) {
  if (VekResult error = vek::CheckVectors<2>(len, src, stdDev)) return error;
  *stdDev = ScaleToInt32(vek::Deviation16(vek::ExactMoments(src, len), len), scaleFactor, 0, INT32_MAX);
  return vekResultOk;
}
VekResult veksStdDev_16s_Sfs(const int16_t* src, int len, int16_t* stdDev, int scaleFactor) {
  int32_t wide;
  if (VekResult error = vek::CheckVectors<2>(len, src, stdDev)) return error;
  if (VekResult error = veksStdDev_16s32s_Sfs(src, len, &wide, scaleFactor)) return error;
  *stdDev = static_cast<int16_t>(std::min(wide, 32767));
  return vekResultOk;
}
VekResult veksStdDev_32f(const float* src, int len, float* stdDev, VekHint hint) {
  if (VekResult error = vek::CheckVectors<2>(len, src, stdDev)) return error;
  const vek::Moments m = hint == vekHintSpeed ? vek::Moments32Blocked(src, len) : vek::Moments32Fused(src, len);
  *stdDev = vek::Deviation32(m, len);
  return vekResultOk;
}
VekResult veksStdDev_64f(const double* src, int len, double* stdDev) {
  if (VekResult error = vek::CheckVectors<2>(len, src, stdDev)) return error;
  const vek::Moments m = vek::Moments64(src, len);
  if (vek::Large(m)) [[unlikely]]
    return vek::WriteLargeDeviation(src, len, m.s1, m.s2, stdDev);
  *stdDev = vek::Deviation(m, len);
  return vekResultOk;
}

// The mean is written first, so that the deviation remains when both point to one place.
VekResult veksMeanStdDev_16s32s_Sfs(const int16_t* src, int len, int32_t* mean, int32_t* stdDev, int scaleFactor) {
  if (VekResult error = vek::CheckVectors<2>(len, src, mean, stdDev)) return error;
  const vek::ScaledMoments scaled = vek::MeanAndDeviation16(src, len, scaleFactor);
  *mean = scaled.mean;
  *stdDev = scaled.stdDev;
  return vekResultOk;
}
VekResult veksMeanStdDev_16s_Sfs(const int16_t* src, int len, int16_t* mean, int16_t* stdDev, int scaleFactor) {
  if (VekResult error = vek::CheckVectors<2>(len, src, mean, stdDev)) return error;
  const vek::ScaledMoments wide = vek::MeanAndDeviation16(src, len, scaleFactor);
  *mean = vek::simd::Saturate<int16_t>(wide.mean);
  *stdDev = vek::simd::Saturate<int16_t>(wide.stdDev);
  return vekResultOk;
}
VekResult veksMeanStdDev_32f(const float* src, int len, float* mean, float* stdDev) {
  if (VekResult error = vek::CheckVectors<2>(len, src, mean, stdDev)) return error;
  const vek::Moments m = vek::Moments32(src, len);
  *mean = static_cast<float>(m.s1 / len);
  *stdDev = static_cast<float>(vek::Deviation(m, len));
  return vekResultOk;
}
VekResult veksMeanStdDev_64f(const double* src, int len, double* mean, double* stdDev) {
  if (VekResult error = vek::CheckVectors<2>(len, src, mean, stdDev)) return error;
  const vek::Moments m = vek::Moments64(src, len);
  *mean = m.s1 / len;
  if (vek::Large(m)) [[unlikely]]
    return vek::WriteLargeDeviation(src, len, m.s1, m.s2, stdDev, mean);
  *stdDev = vek::Deviation(m, len);
  return vekResultOk;
}
