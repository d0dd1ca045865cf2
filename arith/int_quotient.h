// What the integer divisions share. They work on 8 elements at a time in 32-bit lanes, and a step is a function that
// takes dividends n and nonzero divisors d to quotients that need only be saturated.
#pragma once

#include "arith/zero_divisors.h"
#include "core/convert_scaling.h"
#include "simd/loop.h"
#include "simd/memory.h"
#include "simd/scale.h"

namespace vek::quotient {

using Ints = simd::Vec<int32_t>;
using Floats = simd::Vec<float>;
using Doubles = simd::Vec<double>;

inline constexpr int kBlock = simd::kLanes<Ints>;

// Below the range every quotient but zero saturates, and above it every quotient rounds to zero.
struct ScaleRange {
  int min, max;

  constexpr bool Contains(int scaleFactor) const { return min <= scaleFactor && scaleFactor <= max; }
};

template <class T>
inline constexpr ScaleRange kScaleRange =
    std::is_signed_v<T> ? ScaleRange{2 - 2 * simd::kLaneBits<T>, simd::kLaneBits<T> - 1}
                        : ScaleRange{1 - 2 * simd::kLaneBits<T>, simd::kLaneBits<T>};

// Where single precision is enough to round a quotient of 16-bit integers correctly.
inline constexpr ScaleRange kSinglePrecisionRange16{-4, 15};

// Zero for a zero n, and otherwise the bound with the sign of n/d. A zero d counts as positive.
template <simd::Vector V>
VEK_INLINE V SaturatedBySign(V n, V d = V{}) {
  V bound = simd::Splat<V>(simd::kHighest<simd::Lane<V>>);
  if constexpr (std::is_signed_v<simd::Lane<V>>) bound ^= (n ^ d) < 0;
  return n == 0 ? V{} : bound;
}

// Narrow lanes widened to 32 bits, and pinned there: clang 16 would otherwise test the narrow lanes and widen each
// mask again, three moves across lanes more, which cost it a quarter of the time of 16-bit quotients.
template <class V>
VEK_INLINE Ints Widened(V v) {
  if constexpr (sizeof(simd::Lane<V>) < sizeof(int32_t)) return simd::Pin(simd::Convert<int32_t>(v));
  if constexpr (sizeof(simd::Lane<V>) == sizeof(int32_t)) return simd::Convert<int32_t>(v);
}

// dst = step(dividends, divisors), saturated; a zero divisor gives the bound with its dividend's sign. Returns whether
// there was one. dividends may be a constant.
template <class Divisor, class Dividends, class Dst, class Step>
bool MapQuotients(const Divisor* divisors, Dividends dividends, Dst* dst, ptrdiff_t len, Step step) {
  ZeroDivisors zeros;
  const auto op = [&](auto divisor, auto dividend) VEK_INLINE_LAMBDA {
    const Ints d = Widened(divisor), n = Widened(dividend), zero = zeros.Note(d == 0);
    const Ints rounded = step(n, d - zero), q = zero ? SaturatedBySign(n) : rounded;
    if constexpr (sizeof(Dst) < sizeof(int32_t)) return simd::Narrow<Dst>(q);
    if constexpr (sizeof(Dst) == sizeof(int32_t)) return q;
  };
  simd::MapEach<kBlock, 1>(dst, len, op, divisors, dividends);
  return zeros.Met();
}

// The same with one step for the whole groups that follow a head, and another for the elements around them.
template <class Divisor, class Dividends, class Dst, class Single, class Grouped>
bool MapQuotients(const Divisor* divisors, Dividends dividends, Dst* dst, ptrdiff_t len, ptrdiff_t head, int groupSize,
                  Single single, Grouped grouped) {
  bool met = false;
  const auto piece = [&](auto step) {
    return [=, &met](ptrdiff_t at, ptrdiff_t count) {
      met |= MapQuotients(divisors + at, simd::Advance(dividends, at), dst + at, count, step);
    };
  };
  simd::ForHeadGroupsTail(len, head, groupSize, piece(single), piece(grouped));
  return met;
}

// The quotients at a scale factor outside the range.
template <class Divisor, class Dividend, class Dst>
bool MapOutOfRange(const Divisor* divisors, const Dividend* dividends, Dst* dst, ptrdiff_t len, int scaleFactor) {
  if (scaleFactor > 0)
    return MapQuotients(divisors, dividends, dst, len, [](Ints, Ints) VEK_INLINE_LAMBDA { return Ints{}; });
  return MapQuotients(divisors, dividends, dst, len,
                      [](Ints n, Ints d) VEK_INLINE_LAMBDA { return SaturatedBySign(n, d); });
}

// Takes a quotient to an integer within the bounds of Dst, in the current rounding mode.
template <class Dst>
struct InCurrentMode {
  template <simd::Floating V>
  VEK_INLINE auto operator()(V q) const {
    return simd::RoundToInt32(simd::Clamp(q, simd::kLowest<Dst>, simd::kHighest<Dst>));
  }
};

// The step round(divide(n, d)) on floats. A shift of one operand carries the scale factor, exactly.
template <class Divide, class Round>
struct SingleStep {
  int scaleFactor;

  VEK_INLINE Ints operator()(Ints n, Ints d) const {
    return Round{}(Divide{}(simd::Convert<float>(n << std::max(-scaleFactor, 0)),
                            simd::Convert<float>(d << std::max(scaleFactor, 0))));
  }
};

// The step round(divide(n, d, 2^-scaleFactor)) on doubles, four at a time.
template <class Divide, class Round>
struct DoubleStep {
  int scaleFactor;

  VEK_INLINE Ints operator()(Ints n, Ints d) const {
    const auto half = [scale = NormalPowerOfTwo<double>(-scaleFactor)](auto x, auto y) VEK_INLINE_LAMBDA {
      return Round{}(Divide{}(simd::Convert<double>(x), simd::Convert<double>(y), scale));
    };
    return simd::Join(half(simd::LowHalf(n), simd::LowHalf(d)), half(simd::HighHalf(n), simd::HighHalf(d)));
  }
};

struct TrueDivision {
  VEK_INLINE Floats operator()(Floats n, Floats d) const { return n / d; }
  VEK_INLINE Doubles operator()(Doubles n, Doubles d, double scale) const { return n * scale / d; }
};

// Moves a quotient from one unit in the last place below, or two above, onto a multiple of four units. Every tie is
// such a multiple.
VEK_INLINE Floats Snapped(Floats q) { return simd::As<Floats>((simd::AsUnsigned(q) + 1) & ~3u); }

// veksDiv_16u_Sfs without its checks. Under rounding to nearest it is exact. Returns whether a divisor was zero.
bool DivKernel(const uint16_t* divisors, const uint16_t* dividends, uint16_t* dst, ptrdiff_t len, int scaleFactor);

}  // namespace vek::quotient
