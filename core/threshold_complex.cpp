// Thresholds of complex magnitudes. No magnitude is formed: m = re² + im² is compared with the level's square.
#include <bit>
#include <cfloat>
#include <cmath>

#include "core/copy.h"
#include "core/fill.h"
#include "core/normal_range.h"
#include "core/threshold_frame.h"
#include "veks/threshold.h"

namespace vek {
namespace {

using namespace simd;

// The level's square, as the lanes of SquaredMagnitudes hold it.
template <class T>
auto Square(T level) {
  if constexpr (std::integral<T>) return static_cast<uint32_t>(level * level);
  if constexpr (!std::integral<T>) return level * level;
}

// The elements to clamp. A NaN counts as below the level.
template <VekRelation kRelation, Vector V, class Square>
VEK_INLINE auto Beyond(V m, Square square) {
  return kRelation == vekRelationGreater ? square < m : ~(square <= m);
}

// Rounds toward zero after lowering and away from it after raising, so that the result is on the kept side of the
// level. The biases forgive a product that misses an integer only by its own rounding error. Inlined: most elements
// of a low level take this, and g++ 12 made it a call for each.
template <VekRelation kRelation>
VEK_INLINE Vek16sc Rescale(Vek16sc z, int16_t level) {
  constexpr double kBias = kRelation == vekRelationGreater ? 1.25e-11 : 1 - 23527 * 0x1p-49;
  const uint32_t m = Square(z.re) + Square(z.im);
  if (m == 0) return {level, 0};
  const double factor = Sqrt(static_cast<double>(Square(level)) / m);
  const auto rescale = [=](int part) -> int16_t {
    const int magnitude = std::min(static_cast<int>(std::abs(part) * factor + kBias), INT16_MAX);
    return part < 0 ? -magnitude : magnitude;
  };
  return {rescale(z.re), rescale(z.im)};
}

// The selected elements of a block rescaled, one at a time, out of the loop of a floor, which expects few: inlined,
// it had g++ 12 store every block to the stack for the elements' sake, and Threshold_LT_16sc took 1.6 times as long
// over 3000 elements. A ceiling, which rescales most elements of a low level, took a twentieth longer with the call.
// clang 16 keeps the block in a register either way, and with the call apart its Threshold_LT_16sc took 1.1 to 1.15
// times as long at 13 and 96 elements.
template <VekRelation kRelation, Vector Mask>
[[gnu::noinline]] Vec<int16_t> RescaleSelected(Vec<int16_t> z, Mask selected, int16_t level) {
  return ReplaceElements<Vek16sc>(z, selected, z, [=](Vek16sc x) { return Rescale<kRelation>(x, level); });
}

template <VekRelation kRelation>
[[gnu::noinline]] void ClampKernel(const Vek16sc* src, Vek16sc* dst, ptrdiff_t len, int16_t level) {
  MapSparingly(src, dst, len, [=](Vec<int16_t> z) VEK_INLINE_LAMBDA {
    const auto selected = Beyond<kRelation>(SquaredMagnitudes(z), Square(level));
    // As for doubles below: without the hint clang 16 laid the rescaling in the way of the blocks that a floor leaves
    // as they are, which took Threshold_16sc a fifth longer from 64 elements on.
    if constexpr (kRelation == vekRelationLess) {
      if (!Any(selected)) [[likely]]
        return z;
    }
    return kRelation == vekRelationLess && !kBuiltByClang
               ? RescaleSelected<kRelation>(z, selected, level)
               : ReplaceElements<Vek16sc>(z, selected, z, [=](Vek16sc x) { return Rescale<kRelation>(x, level); });
  });
}

// A floor of one block or more, which expects to raise few elements: blocks are copied while none lies below the
// level, and the kernel, with its call, takes over near the first that does, called last. With the call in its loop,
// g++'s build realigned the stack and saved six registers on every call, and Threshold_LT_16sc took 1.4 times as
// long as clang's at 48 elements; in place, clang's took 1.5 times as long as this over 333.
[[gnu::noinline]] void RaiseToFloor(const Vek16sc* src, Vek16sc* dst, ptrdiff_t len, int16_t level) {
  constexpr int kBlock = kWidth<Vek16sc>, kGroup = kThresholdUnroll * kBlock;
  // Where the kernel takes over: the first of the unrolled group that holds a block to raise, or that block after
  // the loop, or len. The kernel computes the blocks copied before it again, to the same bits.
  const auto resume = [&](auto copies) VEK_INLINE_LAMBDA -> ptrdiff_t {
    const auto clear = [&](ptrdiff_t first) VEK_INLINE_LAMBDA {
      const Block<kBlock, false> block(first);
      const Vec<int16_t> z = block.Load(src);
      if (Any(Beyond<vekRelationLess>(SquaredMagnitudes(z), Square(level)))) return false;
      if constexpr (copies) block.Store(dst, z);
      return true;
    };
    ptrdiff_t first = 0;
    for (; first <= len - kGroup; first += kGroup) {
      bool stopped = false;
      Unroll<kThresholdUnroll>([&](auto k) VEK_INLINE_LAMBDA { stopped = stopped || !clear(first + k * kBlock); });
      if (stopped) return first;
    }
    for (; first <= len - kBlock; first += kBlock)
      if (!clear(first)) return first;
    if (first == len) return len;
    return clear(len - kBlock) ? len : len - kBlock;
  };
  const ptrdiff_t from = src != dst ? resume(std::true_type{}) : resume(std::false_type{});
  if (from == len) return;
  return ClampKernel<vekRelationLess>(src + from, dst + from, len - from, level);
}

// The bound on the squared magnitudes m of the elements that a direction selects, for which m and square/m are both
// normal numbers below the largest double, where an overflow rounded down stops, so that sqrt(square/m) is the
// factor to the level: a ceiling takes m from square up to just below the bound, a floor from the bound up to square.
// The square is a normal number. No bound is a subnormal, which denormals-are-zero would read as 0.
template <VekRelation kRelation>
double FactorBound(double square) {
  // square/m lies between 2^(e - f - 1) and 2^(e - f + 1), for the exponents e of the square and f of m.
  const int exponent = ExponentOf(square);
  if constexpr (kRelation == vekRelationGreater)
    return exponent <= 1 ? NormalPowerOfTwo<double>(exponent + 1022) : DBL_MAX;
  return NormalPowerOfTwo<double>(std::max(exponent - 1022, -1022));
}

// Where the level's square leaves the normal range, the compare of m with it misses elements, which the loop selects
// all the same.
enum class RareSquare : uint8_t {
  kNone,
  // Below the normal range, where denormals-are-zero reads it as 0 and m may lie on the wrong side of it.
  kTiny,
  // Infinite, of a finite ceiling, which every element with an infinite part lies above, or of an infinite floor,
  // which every finite element lies below: m is infinite for those too, where it overflows.
  kInfinite,
};

// The selected elements whose m lies beyond the bound.
template <VekRelation kRelation, Vector V>
VEK_INLINE auto OutOfRange(V m, Signed<V> selected, V bounds) {
  return selected & (kRelation == vekRelationGreater ? m >= bounds : m < bounds);
}

// The elements that the compare with an infinite square misses, all with an infinite m, which no NaN has. They are
// set apart without being selected, so that the block's arithmetic leaves them as they are.
template <VekRelation kRelation, Vector V>
VEK_INLINE auto MissedByInfiniteSquare(V z, V m) {
  if constexpr (kRelation == vekRelationLess) return (m == INFINITY) & HasFiniteParts(z);
  if constexpr (kRelation != vekRelationLess) return (m == INFINITY) & ~HasFiniteParts(z);
}

// An element with an infinite part lies beyond every finite level, in the direction of its infinite parts: each of
// those counts as ±1 and each finite part as a zero of its sign, and that direction is brought to the level's
// magnitude. The Part of the element is the precision of its result, which is formed in double.
template <class Z>
[[gnu::cold]] Z ClampInfinite(Z z, double level) {
  const auto direction = [](double part) {
    return std::isinf(part) ? std::copysign(1.0, part) : std::copysign(0.0, part);
  };
  // The level is multiplied first: a subnormal factor would be read as 0 under denormals-are-zero.
  const double re = direction(z.re), im = direction(z.im), norm = Sqrt(re * re + im * im);
  return {static_cast<Part<Z>>(re * level / norm), static_cast<Part<Z>>(im * level / norm)};
}

// A finite nonzero z raised to an infinite level: each part that is not zero becomes an infinity of its sign, and a
// zero part stays as it is, where z·∞/|z| would make it a NaN.
template <class Z>
[[gnu::cold]] Z RaiseToInfinity(Z z) {
  const auto raise = [](Part<Z> part) { return part == 0 ? part : std::copysign(Part<Z>{INFINITY}, part); };
  return {raise(z.re), raise(z.im)};
}

// z·level/|z| for a finite nonzero z whose squares or quotient leave the normal range, where |z| lies beyond the
// level: z is scaled to a largest part from 1 to 2 first, or from 2^-51 for a subnormal one, whose exponent is taken as
// -1023, and compared at that scale, where its squares cannot underflow. A part that the scaling would take below the
// normal range is multiplied by the factor before it.
template <VekRelation kRelation>
[[gnu::cold, gnu::noinline]] Vek64fc ClampScaledFinite(Vek64fc z, double level) {
  const int exponent = ExponentOf(std::max(std::abs(z.re), std::abs(z.im)));
  const double down = NormalPowerOfTwo<double>(-exponent / 2),
               downToo = NormalPowerOfTwo<double>(exponent / 2 - exponent);
  const auto scale = [=](double part) { return part * down * downToo; };
  // A part below 2^-511 of the largest adds less than its last place to the square, and its own square might
  // underflow: it is multiplied by 0 instead, since clang formed the square it then discarded, and raised underflow.
  const auto square = [=](double part) { return part * (std::abs(part) < 0x1p-511 ? 0 : part); };
  const double re = scale(z.re), im = scale(z.im), m = square(re) + square(im);
  // m lies from 2^-102 to 8; a level that the scaling would take beyond 2^±300 is as far from it as any, and is told
  // by its exponent, which keeps a subnormal out of the compare.
  const int levelExponent = ExponentOf(level) - exponent;
  bool beyond = (levelExponent > 0) == (kRelation == vekRelationLess);
  if (std::abs(levelExponent) <= 300) {
    const double scaledLevel = scale(level), levelSquare = scaledLevel * scaledLevel;
    beyond = kRelation == vekRelationGreater ? levelSquare < m : !(levelSquare <= m);
  }
  if (!beyond) return z;
  // The factor of a normal level below 2^-900 is taken 2^200 larger, and each part smaller again after it: below the
  // normal range, a flush would lose it. That of a subnormal level is rounded once, as before. A subnormal element,
  // which the scaling takes to a largest part from 2^-51 up, has a factor up to 2^51 times the level: from a level of
  // 2^900 up it is taken 2^200 smaller, and each part larger again after it, since it overflows from 2^972 up.
  const bool low = level < 0x1p-900 && level >= DBL_MIN, high = level >= 0x1p900 && exponent < -1022;
  const double up = low ? 0x1p200 : high ? 0x1p-200 : 1, back = low ? 0x1p-200 : high ? 0x1p200 : 1;
  const double factor = level * up / Sqrt(m);
  const double smallest = exponent > 0 ? NormalPowerOfTwo<double>(exponent - 1022) : 0;
  const auto clamp = [=](double part, double scaled) {
    return (std::abs(part) < smallest ? scale(part * factor) : scaled * factor) * back;
  };
  return {clamp(z.re, re), clamp(z.im, im)};
}

// Every finite element lies below an infinite floor, and every infinite one above a finite ceiling, whatever their
// squares. The finite work is a call apart: clang computed it ahead of these tests, and its products of the level's
// infinity by a zero part raised invalid.
template <VekRelation kRelation>
[[gnu::cold]] Vek64fc ClampScaled(Vek64fc z, double level) {
  if constexpr (kRelation == vekRelationLess) {
    if (level == INFINITY) return RaiseToInfinity(z);
  } else if (!std::isfinite(z.re) || !std::isfinite(z.im)) {
    return ClampInfinite(z, level);
  }
  return ClampScaledFinite<kRelation>(z, level);
}

// sqrt(square/m)·z, or level along the real axis, in the scaled lanes. Only those take the factor: an infinite one, of
// a level whose square overflows, would meet a zero part in a lane that is not scaled and raise invalid there. Where
// the square is infinite and the lanes that it misses have an infinite m, the divisor is pinned too: clang divided by
// m in every lane ahead of the select, and ∞/∞ raised invalid in a lane that is not scaled. Elsewhere the divisor is
// left to the compiler, whose choice of operands fixes the NaN that a NaN part gives.
template <RareSquare kRare, Vector V>
VEK_INLINE V ClampBlock(V z, V m, Signed<V> selected, Signed<V> scaled, V level, V square) {
  V divisor = scaled ? m : Splat<V>(1);
  if constexpr (kRare == RareSquare::kInfinite) divisor = simd::Pin(divisor);
  const V factor = simd::Pin(scaled ? Sqrt(square / divisor) : Splat<V>(1));
  return scaled ? z * factor : selected ? MergeParts(level, z) : z;
}

// Holds in both lanes of each element with a part that is not 0.
template <Vector V>
VEK_INLINE auto IsNonzero(V z) {
  const auto nonzero = z != 0;
  return nonzero | SwapParts(nonzero);
}

// With a tiny square, the elements whose m is below the normal range too are selected all the same, and compared by
// their magnitude apart, but for zeros under a ceiling. A
// floor's ~(square <= m) is the one compare that is true where square <= m is false, NaNs included, and signals as that
// does; g++ built the complement as a blend of constants.
template <VekRelation kRelation, RareSquare kRare, Vector V>
VEK_INLINE auto Selected(V z, V m, V square) {
  Signed<V> beyond;
  if constexpr (kRelation == vekRelationLess) beyond = As<Signed<V>>(_mm256_cmp_pd(square, m, _CMP_NLE_US));
  if constexpr (kRelation != vekRelationLess) beyond = square < m;
  if constexpr (kRare != RareSquare::kTiny) return beyond;
  const auto tiny = m < DBL_MIN;
  if constexpr (kRelation == vekRelationLess) return beyond | tiny;
  if constexpr (kRelation != vekRelationLess) return beyond | (tiny & IsNonzero(z));
}

// Of the elements out of range, those that the loop sets apart for ClampApart: above a ceiling all of them, finite or
// with an infinite part (a NaN is never out of range), and below a floor, where all are finite, those that are not
// zero, where an element whose squares underflowed to 0 is among them.
template <VekRelation kRelation, Vector V>
VEK_INLINE auto SetApart(V z, Signed<V> outOfRange) {
  if constexpr (kRelation == vekRelationLess) return outOfRange & HasFiniteParts(z) & IsNonzero(z);
  if constexpr (kRelation != vekRelationLess) return outOfRange;
}

// The bound for a level that is not ordinary: FactorBound for a normal square of a level below 2^512 (from 2^512
// up the square has overflowed, to infinity or, rounded down, to the largest double); for a finite level beyond
// those, and for an infinite floor, every scaled element is taken apart.
template <VekRelation kRelation>
double ApartBound(double level, double square) {
  constexpr bool kGreater = kRelation == vekRelationGreater;
  if (std::isnormal(square) && level < 0x1p512) return FactorBound<kRelation>(square);
  if (!std::isfinite(level)) return kGreater || level == INFINITY ? INFINITY : -INFINITY;
  return kGreater ? 0 : INFINITY;
}

// The elements that the loop left as they were, since they are finite and nonzero and the factor of a finite level
// is out of range for them or their squares underflowed, decided again as the loop decided, each in both halves of a
// vector. The square and the bound are worked out again, as they were for the loop, which then keeps only the level
// for this.
template <VekRelation kRelation, RareSquare kRare>
[[gnu::cold, gnu::noinline]] void ClampApart(const Vek64fc* src, Vek64fc* dst, ptrdiff_t len, double level) {
  using V = Vec<double>;
  const double square = Square(level);
  const V squares = Splat<V>(square), bounds = Splat<V>(ApartBound<kRelation>(level, square));
  for (ptrdiff_t n = 0; n < len; ++n) {
    const V z = SplatComplex<V>(src[n].re, src[n].im), m = SquaredMagnitudes(z);
    const auto selected = Selected<kRelation, kRare>(z, m, squares);
    auto apart = SetApart<kRelation>(z, OutOfRange<kRelation>(m, selected, bounds));
    if constexpr (kRare == RareSquare::kInfinite) apart |= MissedByInfiniteSquare<kRelation>(z, m);
    if (MaskBits(apart) & 1) dst[n] = ClampScaled<kRelation>(src[n], level);
  }
}

template <VekRelation kRelation, RareSquare kRare>
void ClampDoubles(const Vek64fc* src, Vek64fc* dst, ptrdiff_t len, double level, double square, double bound) {
  using V = Vec<double>;
  // The lanes set apart, gathered in a vector register: a flag in a general one took a register from the loop's
  // counters, and g++ saved and restored one more for each call.
  Signed<V> apartLanes{};
  // Broadcast once: from the scalars, clang stored them on the stack and broadcast them again in each block.
  const V squares = Splat<V>(square), bounds = Splat<V>(bound), levels = Splat<V>(level);
  MapSparingly(src, dst, len, [=, &apartLanes](V z) VEK_INLINE_LAMBDA {
    const V m = SquaredMagnitudes(z);
    // Above a square, m is not 0, as any compare reads it; the elements that a rare square adds are all set apart.
    const auto selected = Selected<kRelation, kRare>(z, m, squares);
    if constexpr (kRare == RareSquare::kInfinite) apartLanes |= MissedByInfiniteSquare<kRelation>(z, m);
    const auto scaled = kRelation == vekRelationGreater ? selected : selected & (m != 0);
    // A floor is met by few elements in most uses, and the blocks that it leaves as they are go straight to the
    // store: the scaling, out of their way, gave Threshold_LT_64fc a fifth less time at 23 to 100 elements in clang's
    // build. A ceiling below most magnitudes scales nearly every block, and with the hint g++'s build took 3 % longer.
    if constexpr (kRelation == vekRelationLess) {
      if (!Any(selected)) [[likely]]
        return z;
    } else if (!Any(selected)) {
      return z;
    }
    // Those apart are clamped after the loop, which keeps the call to that out of the loop's way.
    if (const auto outside = OutOfRange<kRelation>(m, selected, bounds); Any(outside)) [[unlikely]] {
      const auto apart = SetApart<kRelation>(z, outside);
      apartLanes |= apart;
      return ClampBlock<kRare>(z, m, selected & ~apart, scaled & ~apart, levels, squares);
    }
    return ClampBlock<kRare>(z, m, selected, scaled, levels, squares);
  });
  if (Any(apartLanes)) [[unlikely]]
    ClampApart<kRelation, kRare>(src, dst, len, level);
}

// The square of a level below 2^-511 lies below the normal range, and that of one from 2^512 up may be infinite.
template <VekRelation kRelation>
[[gnu::cold, gnu::noinline]] void ClampRareLevel(const Vek64fc* src, Vek64fc* dst, ptrdiff_t len, double level) {
  const double square = Square(level), bound = ApartBound<kRelation>(level, square);
  if (std::isfinite(level) && !(square >= DBL_MIN))
    return ClampDoubles<kRelation, RareSquare::kTiny>(src, dst, len, level, square, bound);
  const bool missesInfinities = kRelation == vekRelationGreater ? std::isfinite(level) : level == INFINITY;
  if (square == INFINITY && missesInfinities)
    return ClampDoubles<kRelation, RareSquare::kInfinite>(src, dst, len, level, square, bound);
  ClampDoubles<kRelation, RareSquare::kNone>(src, dst, len, level, square, bound);
}

// Levels from 2^-511 to 2^511, whose squares are normal in every rounding: one compare of the bits, which -0,
// infinities and NaNs fail, leaves FactorBound's few integer operations on the square as the whole decision.
template <VekRelation kRelation>
void ClampKernel(const Vek64fc* src, Vek64fc* dst, ptrdiff_t len, double level) {
  if (ValueIn(level, 0x1p-511, 0x1p511)) [[likely]] {
    const double square = Square(level);
    return ClampDoubles<kRelation, RareSquare::kNone>(src, dst, len, level, square, FactorBound<kRelation>(square));
  }
  ClampRareLevel<kRelation>(src, dst, len, level);
}

// For squares that a float cannot hold. Only a zero, as the mode reads its parts, takes the zero rule: an element
// whose squares underflow in float is compared by its magnitude, which double holds.
template <VekRelation kRelation>
[[gnu::cold]] Vek32fc ClampInDouble(Vek32fc z, float level) {
  if (z.re == 0 && z.im == 0) return kRelation == vekRelationLess ? Vek32fc{z.re + level, z.im} : z;
  const double m = WideSquaredMagnitude(z), square = Square<double>(level);
  if (kRelation == vekRelationGreater ? !OrderedLess(square, m) : OrderedLessEqual(square, m)) return z;
  // Beyond the compare, an infinite m is an infinite part above a finite ceiling, and an infinite level a floor
  // below a finite nonzero element.
  if (kRelation == vekRelationGreater && std::isinf(m)) return ClampInfinite(z, level);
  if (kRelation == vekRelationLess && level == INFINITY && !std::isnan(m)) return RaiseToInfinity(z);
  const double factor = level / Sqrt(m);
  return {static_cast<float>(z.re * factor), static_cast<float>(z.im * factor)};
}

// level/sqrt(square), the square's reciprocal root refined by one step.
template <Vector V>
VEK_INLINE V FactorTo(V square, float level) {
  const V r = RsqrtEstimate(square);
  return (r * (level * 0.5f)) * (3 - (square * r) * r);
}

// A group with a square out of the normal range, or `flushed`, whose factor was too small for the caller's
// flush-to-zero or denormals-are-zero. Its elements are clamped in double, and scaled by 1 meanwhile: an overflowed
// or subnormal square would meet its estimate as ∞·0 and raise invalid. A floor leaves a NaN, which it alone selects,
// to the factor, which makes it (NaN, NaN); an element with an infinite part, which a ceiling alone selects, goes to
// double with the finite ones.
template <VekRelation kRelation, Vector V>
[[gnu::cold, gnu::noinline]] V ScaleGroupInDouble(V z, V squares, float level, Signed<V> flushed = Signed<V>{}) {
  auto inDouble = ~IsNormalBelowLargest(squares) | flushed;
  if constexpr (kRelation == vekRelationLess) inDouble &= HasFiniteParts(z);
  return ReplaceElements<Vek32fc>(z * FactorTo(inDouble ? Splat<V>(1) : squares, level), inDouble, z,
                                  [=](Vek32fc x) { return ClampInDouble<kRelation>(x, level); });
}

// Lowering a magnitude below 2^63 to a level below 2^-60 can take the factor below 2^-126, where flushing it, or
// reading it as 0, loses the element; the factor cannot be 0 otherwise. For such a level, whose square is normal, the
// refined estimate of level/sqrt(operand) stays above 2^-125 below 2^119: the operands from there up are checked
// apart, with those out of range. The level is told by its bits, which no NaN passes, and by no arithmetic, which
// clang would compute ahead of the test.
template <VekRelation kRelation>
float OperandCeiling(float level) {
  const bool tiny = std::bit_cast<uint32_t>(level) < std::bit_cast<uint32_t>(0x1p-60f);
  return kRelation == vekRelationGreater && tiny ? 0x1p119f : FLT_MAX;
}

// A group with an operand at or above its ceiling or below the normal range. Under a tiny level the factors of the
// operands in range are tested for a flush, whether or not another operand of the group is out of range.
template <VekRelation kRelation, Vector V>
[[gnu::cold, gnu::noinline]] V ScaleGroupApart(V z, V operand, float level) {
  const auto inRange = IsNormalBelowLargest(operand);
  if (kRelation == vekRelationGreater && level < 0x1p-60f) {
    const V factor = FactorTo(inRange ? operand : Splat<V>(1), level);
    if (Any(factor == 0)) return ScaleGroupInDouble<kRelation>(z, operand, level, factor == 0);
    if (All(inRange)) return z * factor;
  }
  if (!All(inRange)) return ScaleGroupInDouble<kRelation>(z, operand, level);
  return z * FactorTo(operand, level);
}

// A floor's group with an element whose squares underflowed, which is no zero: it stays selected, and its operand of
// 0 sends it to double, where it is compared by its magnitude. A zero takes the level for its real part and the other
// elements +0, as in ScaleGroup, but such an element keeps its parts, which the sum would flush under flush-to-zero.
// The sum is pinned, since clang otherwise adds -0 to the parts kept.
template <Vector V>
[[gnu::cold, gnu::noinline]] V ScaleGroupOfTinySquares(V z, V m, Signed<V> selected, float level) {
  if (const auto zero = ~IsNonzero(z); Any(zero)) {
    z = MergeParts((m == 0) & ~zero ? z : simd::Pin(z + (zero ? Splat<V>(level) : V{})), z);
    if (!std::isnan(level)) selected &= ~zero;
  }
  return ScaleGroupApart<vekRelationLess>(z, selected ? m : Square(level), level);
}

// Scales a group that holds a selected element. The others are scaled too, by level/sqrt(level²).
template <VekRelation kRelation, Vector V>
VEK_INLINE V ScaleGroupParts(V z, V m, Signed<V> selected, float level, float ceiling) {
  if constexpr (kRelation == vekRelationLess) {
    if (const auto zero = m == 0; Any(zero)) {
      const V raised = MergeParts(z + (zero ? Splat<V>(level) : V{}), z);
      // A part that is not 0 in a lane with m = 0 tells an element whose squares underflowed.
      if (Any(zero & IsNonzero(z))) [[unlikely]]
        return ScaleGroupOfTinySquares(z, m, selected, level);
      z = raised;
      if (!std::isnan(level)) selected &= ~zero;
    }
  }
  const V operand = selected ? m : Square(level);
  if (!All(IsNormalBelow(operand, ceiling))) [[unlikely]]
    return ScaleGroupApart<kRelation>(z, operand, level);
  return z * FactorTo(operand, level);
}

// The group scaled, where the parts that the clamp keeps, of the elements that it keeps and the imaginary part of a
// zero that a floor raises, keep their bits: a subnormal part, which the caller's denormals-are-zero reads as 0, would
// come out of its product as a zero. In every other mode only a zero reads as 0, and its product is that zero. A group
// without a part that reads as 0 is tested by one compare: the whole test on every group took a third more time in
// g++'s Threshold_GT_32fc from 48 elements up.
template <VekRelation kRelation, Vector V>
VEK_INLINE V ScaleGroup(V z, V m, Signed<V> selected, float level, float ceiling) {
  const V scaled = ScaleGroupParts<kRelation>(z, m, selected, level, ceiling);
  const auto readAsZero = z == 0;
  if (!Any(readAsZero)) [[likely]]
    return scaled;
  auto keptParts = ~selected;
  if constexpr (kRelation == vekRelationLess) {
    // A NaN level makes a zero (NaN, NaN).
    if (!std::isnan(level)) keptParts |= MergeParts(Signed<V>{}, ~IsNonzero(z));
  }
  return readAsZero & ((As<Signed<V>>(z) << 1) != 0) & keptParts ? z : scaled;
}

// Whether a level outside [2^-63, 2^64) takes every element in double: one whose square is not normal, and one from
// 2^64 up, whose square has overflowed, to infinity or, rounded down or toward zero, to the largest float, which bounds
// nothing. A NaN level takes the loop, and raises invalid there as here.
inline bool TakesAllInDouble(float level) {
  const float square = Square(level);
  return (level >= 0x1p64f || !std::isnormal(square)) && !std::isnan(square);
}

// Levels from 2^-63 up to 2^64, whose squares are normal in every rounding, take the groups by one compare of the bits,
// which infinities and NaNs fail. Rounded upward, the square of the largest float below 2^64 is the largest float,
// which a group meets as out of range and takes in double.
template <VekRelation kRelation>
void ClampKernel(const Vek32fc* src, Vek32fc* dst, ptrdiff_t len, float level) {
  if (!ValueIn(level, 0x1p-63f, 0x1p64f) && TakesAllInDouble(level)) [[unlikely]] {
    for (ptrdiff_t n = 0; n < len; ++n) Store(dst + n, ClampInDouble<kRelation>(Load<Vek32fc>(src + n), level));
    return;
  }
  const float square = Square(level);
  const float ceiling = OperandCeiling<kRelation>(level);
  // A ceiling's square is broadcast once: from the scalar, clang kept it beside dst in a stack record and read both
  // back by one 16-byte load that the two narrower stores could not forward, which took Threshold_GT_32fc twice as
  // long as g++'s at 7 elements and 1.5 times at 48 on an AMD EPYC of family 26. A floor keeps the scalar, which
  // clang reads without that wait: given the vector, its loop moved and ran its 1000 elements 1.4 times as long.
  const auto squares = [=] {
    if constexpr (kRelation == vekRelationGreater) return Splat<Vec<float>>(square);
    if constexpr (kRelation != vekRelationGreater) return square;
  }();
  ForEachGroup<kWidth<Vek32fc>>(len, HeadToAlignment<Unaligned::kRoundDown>(src, 16),
                                [=](auto group) VEK_INLINE_LAMBDA {
                                  const Vec<float> z = group.Load(src), m = SquaredMagnitudes(z);
                                  if (const auto selected = Beyond<kRelation>(m, squares); Any(selected)) {
                                    group.Store(dst, ScaleGroup<kRelation>(z, m, selected, level, ceiling));
                                  } else if (src != dst) {
                                    group.Store(dst, z);
                                  }
                                });
}

template <class T>
VekResult ClampMagnitude(const T* src, T* dst, int len, Part<T> level, VekRelation relation) {
  if (VekResult error = CheckMagnitudeLevel(src, dst, len, level, relation)) return error;
  if (relation == vekRelationGreater) {
    level == 0 ? Zero(dst, len) : ClampKernel<vekRelationGreater>(src, dst, len, level);
  } else if (level != 0) {
    // clang 16's copying loop in RaiseToFloor took a quarter longer over 4096 elements than its kernel's.
    if constexpr (std::is_same_v<T, Vek16sc>) {
      if (len >= kWidth<Vek16sc> && (!kBuiltByClang || src == dst)) {
        RaiseToFloor(src, dst, len, level);
        return vekResultOk;
      }
    }
    ClampKernel<vekRelationLess>(src, dst, len, level);
  } else if (src != dst) {
    Copy(src, dst, len);
  }
  return vekResultOk;
}

// Here a NaN counts as above the level.
template <VekRelation kRelation, class T>
VekResult ReplaceByMagnitude(const T* src, T* dst, int len, Part<T> level, T value) {
  if (VekResult error = CheckMagnitudeLevel(src, dst, len, level)) return error;
  using V = Vec<Part<T>>;
  const auto square = Square(level);
  // Built once, in registers: repeated from the copy that the closure holds, the parts were stored apart and read
  // back as one.
  const V replacement = RepeatConstant<V>(value);
  MapSparingly(src, dst, len, [=](V z) VEK_INLINE_LAMBDA {
    const auto m = SquaredMagnitudes(z);
    if constexpr (std::integral<Part<T>>) {
      // The sums are unsigned. Compared as such, g++ biases both sides, and builds the bias again in each straight run
      // of blocks after MapEach's loop; a minimum or a maximum that leaves m as it is needs no bias.
      const auto squares = Splat<Vec<uint32_t>>(square);
      const auto bound = kRelation == vekRelationLess ? Max(m, squares) : Min(m, squares);
      return As<Signed<V>>(bound == m) < 0 ? z : replacement;
    } else {
      const auto selected = kRelation == vekRelationLess ? m < square : ~(m <= square);
      return As<Signed<V>>(selected) < 0 ? replacement : z;
    }
  });
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksThreshold_16sc(const Vek16sc* src, Vek16sc* dst, int len, int16_t level, VekRelation relation) {
  return vek::ClampMagnitude(src, dst, len, level, relation);
}
VekResult veksThreshold_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level, VekRelation relation) {
  return vek::ClampMagnitude(src, dst, len, level, relation);
}
VekResult veksThreshold_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level, VekRelation relation) {
  return vek::ClampMagnitude(src, dst, len, level, relation);
}
VekResult veksThreshold_16sc_I(Vek16sc* srcDst, int len, int16_t level, VekRelation relation) {
  return vek::ClampMagnitude(srcDst, srcDst, len, level, relation);
}
VekResult veksThreshold_32fc_I(Vek32fc* srcDst, int len, float level, VekRelation relation) {
  return vek::ClampMagnitude(srcDst, srcDst, len, level, relation);
}
VekResult veksThreshold_64fc_I(Vek64fc* srcDst, int len, double level, VekRelation relation) {
  return vek::ClampMagnitude(srcDst, srcDst, len, level, relation);
}
VekResult veksThreshold_LT_16sc(const Vek16sc* src, Vek16sc* dst, int len, int16_t level) {
  return vek::ClampMagnitude(src, dst, len, level, vekRelationLess);
}
VekResult veksThreshold_LT_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level) {
  return vek::ClampMagnitude(src, dst, len, level, vekRelationLess);
}
VekResult veksThreshold_LT_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level) {
  return vek::ClampMagnitude(src, dst, len, level, vekRelationLess);
}
VekResult veksThreshold_LT_16sc_I(Vek16sc* srcDst, int len, int16_t level) {
  return vek::ClampMagnitude(srcDst, srcDst, len, level, vekRelationLess);
}
VekResult veksThreshold_LT_32fc_I(Vek32fc* srcDst, int len, float level) {
  return vek::ClampMagnitude(srcDst, srcDst, len, level, vekRelationLess);
}
VekResult veksThreshold_LT_64fc_I(Vek64fc* srcDst, int len, double level) {
  return vek::ClampMagnitude(srcDst, srcDst, len, level, vekRelationLess);
}
VekResult veksThreshold_GT_16sc(const Vek16sc* src, Vek16sc* dst, int len, int16_t level) {
  return vek::ClampMagnitude(src, dst, len, level, vekRelationGreater);
}
VekResult veksThreshold_GT_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level) {
  return vek::ClampMagnitude(src, dst, len, level, vekRelationGreater);
}
VekResult veksThreshold_GT_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level) {
  return vek::ClampMagnitude(src, dst, len, level, vekRelationGreater);
}
VekResult veksThreshold_GT_16sc_I(Vek16sc* srcDst, int len, int16_t level) {
  return vek::ClampMagnitude(srcDst, srcDst, len, level, vekRelationGreater);
}
VekResult veksThreshold_GT_32fc_I(Vek32fc* srcDst, int len, float level) {
  return vek::ClampMagnitude(srcDst, srcDst, len, level, vekRelationGreater);
}
VekResult veksThreshold_GT_64fc_I(Vek64fc* srcDst, int len, double level) {
  return vek::ClampMagnitude(srcDst, srcDst, len, level, vekRelationGreater);
}

VekResult veksThreshold_LTVal_16sc(const Vek16sc* src, Vek16sc* dst, int len, int16_t level, Vek16sc value) {
  return vek::ReplaceByMagnitude<vekRelationLess>(src, dst, len, level, value);
}
VekResult veksThreshold_LTVal_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level, Vek32fc value) {
  return vek::ReplaceByMagnitude<vekRelationLess>(src, dst, len, level, value);
}
VekResult veksThreshold_LTVal_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level, Vek64fc value) {
  return vek::ReplaceByMagnitude<vekRelationLess>(src, dst, len, level, value);
}
VekResult veksThreshold_LTVal_16sc_I(Vek16sc* srcDst, int len, int16_t level, Vek16sc value) {
  return vek::ReplaceByMagnitude<vekRelationLess>(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_LTVal_32fc_I(Vek32fc* srcDst, int len, float level, Vek32fc value) {
  return vek::ReplaceByMagnitude<vekRelationLess>(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_LTVal_64fc_I(Vek64fc* srcDst, int len, double level, Vek64fc value) {
  return vek::ReplaceByMagnitude<vekRelationLess>(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_GTVal_16sc(const Vek16sc* src, Vek16sc* dst, int len, int16_t level, Vek16sc value) {
  return vek::ReplaceByMagnitude<vekRelationGreater>(src, dst, len, level, value);
}
VekResult veksThreshold_GTVal_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level, Vek32fc value) {
  return vek::ReplaceByMagnitude<vekRelationGreater>(src, dst, len, level, value);
}
VekResult veksThreshold_GTVal_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level, Vek64fc value) {
  return vek::ReplaceByMagnitude<vekRelationGreater>(src, dst, len, level, value);
}
VekResult veksThreshold_GTVal_16sc_I(Vek16sc* srcDst, int len, int16_t level, Vek16sc value) {
  return vek::ReplaceByMagnitude<vekRelationGreater>(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_GTVal_32fc_I(Vek32fc* srcDst, int len, float level, Vek32fc value) {
  return vek::ReplaceByMagnitude<vekRelationGreater>(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_GTVal_64fc_I(Vek64fc* srcDst, int len, double level, Vek64fc value) {
  return vek::ReplaceByMagnitude<vekRelationGreater>(srcDst, srcDst, len, level, value);
}
