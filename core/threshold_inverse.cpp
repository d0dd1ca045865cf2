// Reciprocals of elements whose magnitude has been raised to a level. Single precision refines the processor's
// estimates by a Newton step; double precision shares one division among several elements.
//
// kClamped is false for a level of 0. Each kernel returns whether it then inverted a zero.
#include <bit>
#include <cmath>

#include "core/double_magnitudes.h"
#include "core/fp_env.h"
#include "core/normal_range.h"
#include "core/threshold_abs.h"
#include "core/threshold_frame.h"
#include "simd/nan_order.h"
#include "veks/threshold.h"

namespace vek {
namespace {

using namespace simd;
using Floats = Vec<float>;
using Doubles = Vec<double>;

VEK_INLINE Doubles SwapHalves(Doubles v) { return ExchangeLanes<2>(v); }

// 1/a = b·(1/ab), for a and b in the same lane of the two halves.
VEK_INLINE Doubles SharedPairs(Doubles v, Doubles one = Splat<Doubles>(1)) {
  // The division goes through AfterChecks, since clang otherwise divides ahead of the test that leads here.
  return SwapHalves(v) * (one / AfterChecks(v * SwapHalves(v)));
}

// The same for four: 1/a = b·(cd·(1/abcd)). v[0] holds a and c in its halves, and v[1] holds b and d.
VEK_INLINE std::array<Doubles, 2> SharedFours(std::array<Doubles, 2> v) {
  const Doubles pairs = v[0] * v[1], w = SwapHalves(pairs) * (1 / AfterChecks(pairs * SwapHalves(pairs)));
  return {v[1] * w, v[0] * w};
}

// Whether a directed rounding may have held one of these products at the greatest finite magnitude, which it gives
// for one beyond it: rare enough that the exact test waits for it.
VEK_INLINE bool AnyAtLargest(Doubles a, Doubles b) {
  constexpr uint64_t kLargest = MagnitudeBits(std::numeric_limits<double>::max());
  return Any((MagnitudeBitsOf(a) == kLargest) | (MagnitudeBitsOf(b) == kLargest));
}

// Pairs whose values may take a step of the shared division out of the normal range. They share it where the product
// is normal and a directed rounding did not hold it at the greatest finite magnitude; divide(v) serves the others.
template <class Divide>
VEK_INLINE Doubles RarePairs(Doubles v, Divide divide) {
  const Doubles product = v * SwapHalves(v);
  auto sound = IsNormal(product);
  if (AnyAtLargest(product, product)) [[unlikely]]
    sound &= ~HeldAtLargest(v, SwapHalves(v), product);
  return sound ? SwapHalves(v) * (1 / AfterChecks(sound ? product : 1)) : divide(v);
}

// The same for four, whose pairs must be so too.
template <class Divide>
VEK_INLINE std::array<Doubles, 2> RareFours(std::array<Doubles, 2> v, Divide divide) {
  const Doubles pairs = v[0] * v[1], otherPairs = SwapHalves(pairs), product = pairs * otherPairs;
  auto soundPair = IsNormal(pairs), sound = IsNormal(product);
  if (AnyAtLargest(pairs, product)) [[unlikely]]
    soundPair &= ~HeldAtLargest(v[0], v[1], pairs), sound &= ~HeldAtLargest(pairs, otherPairs, product);
  sound &= soundPair & ExchangeLanes<2>(soundPair);
  const Doubles w = otherPairs * (1 / AfterChecks(sound ? product : 1));
  return {sound ? v[1] * w : divide(v[0]), sound ? v[0] * w : divide(v[1])};
}

// Under either flush, a step of a shared division below the normal range is a zero, and so is the reciprocal of a
// square from 2^1022 up, which leaves the inverse of a normal value zero in every part, as no other mode leaves it:
// there the numerator is divided by the value. kParts is 2 for complex elements, whose square is the value. A real
// value may be subnormal too, with a level of 0 or a subnormal one, and its inverse, from 2^1022 up or infinite, is no
// zero either.
template <int kParts>
VEK_INLINE Doubles RedividedWhereFlushed(Doubles numerator, Doubles value, Doubles inverse) {
  auto zero = AsSigned(Abs(inverse)) == 0;
  if constexpr (kParts == 2) zero &= SwapParts(zero);
  constexpr uint64_t kSmallest = kParts == 1 ? 1 : MagnitudeBits(std::numeric_limits<double>::min());
  constexpr uint64_t kBeyondLargest = MagnitudeBits(std::numeric_limits<double>::max()) + 1;
  return DividedWhereLost(numerator, value, inverse,
                          zero & MagnitudeBitsIn<kSmallest, kBeyondLargest>(MagnitudeBitsOf(value)));
}

// The reciprocals of real values, by pairs or fours. Values in [2^-511, 2^511), or [2^-255, 2^255) for four, keep
// every step normal in every mode; the others take the rare path.
template <class Divide>
VEK_INLINE Doubles InvertPairs(Doubles v, Divide divide) {
  if (AllInProductRange<2>(v)) [[likely]]
    return SharedPairs(v);
  return RedividedWhereFlushed<1>(Splat<Doubles>(1), v, RarePairs(v, divide));
}
template <class Divide>
VEK_INLINE std::array<Doubles, 2> InvertFours(std::array<Doubles, 2> v, Divide divide) {
  if (AllInProductRange<4>(v[0], v[1])) [[likely]]
    return SharedFours(v);
  const auto r = RareFours(v, divide);
  return {RedividedWhereFlushed<1>(Splat<Doubles>(1), v[0], r[0]),
          RedividedWhereFlushed<1>(Splat<Doubles>(1), v[1], r[1])};
}

// 1/level for a subnormal level, from its bits: 1/bits, which is normal, scaled by two powers of two, of which only the
// second can round, and then only beyond the greatest finite value, as the division does.
template <std::floating_point T>
[[gnu::cold, gnu::noinline]] T InverseOfTiny(T level) {
  using Limits = std::numeric_limits<T>;
  constexpr int kScale = Limits::digits - Limits::min_exponent, kHalf = kScale / 2;
  const T reciprocal = 1 / static_cast<T>(As<Unsigned<T>>(level));
  return reciprocal * NormalPowerOfTwo<T>(kHalf) * NormalPowerOfTwo<T>(kScale - kHalf);
}

// Under denormals-are-zero a subnormal level, and a subnormal element, read as 0, so that an element raised to such
// a level is a zero w of the element's sign, which no other level gives: it takes the level's reciprocal with that
// sign. It lies on the rare path, where the estimate or the shared division has already failed, and the loops for
// other levels leave it out, since it cost Threshold_LTInv_64f 4 % from 333 elements on.
template <Floating V>
VEK_INLINE V WithTinyLevel(V w, V inverse, Lane<V> level) {
  const auto tiny = AsSigned(Abs(w)) == 0;
  if (!Any(tiny)) [[likely]]
    return inverse;
  return tiny ? CopySign(Splat<V>(InverseOfTiny(level)), w) : inverse;
}

template <bool kClamped, bool kTinyLevel = false>
bool InvertKernel(const float* src, float* dst, ptrdiff_t len, float level) {
  return RunGuarded<Restore::kWholeWord>(mxcsr::kMasks, mxcsr::kMasks, [=] {
    bool zeroMet = false;
    ForEachGroup<kLanes<Floats>>(
        len, HeadToAlignment<Unaligned::kRoundDown>(dst, 16), [&](auto group) VEK_INLINE_LAMBDA {
          const Floats w = kClamped ? RaiseMagnitude(group.Load(src), Splat<Floats>(level)) : group.Load(src);
          const Floats r = ReciprocalEstimate(w), t = w * r, refined = r * (2 - t);
          // t is a NaN if w is zero, infinite or a NaN, and it is infinite if w is subnormal.
          const auto sound = t < 2;
          if (All(sound)) [[likely]]
            return group.Store(dst, refined);
          // Only the plain path warns. A subnormal level compares equal to 0 under denormals-are-zero.
          if (!kClamped) zeroMet |= Any(w == 0);
          const bool divideAll = Any(t != t) && (!kClamped || group.count == kLanes<Floats>);
          const Floats inverse = divideAll ? 1 / w : sound ? refined : 1 / w;
          group.Store(dst, kTinyLevel ? WithTinyLevel(w, inverse, level) : inverse);
        });
    return zeroMet;
  });
}

template <bool kClamped, bool kTinyLevel = false>
bool InvertKernel(const double* src, double* dst, ptrdiff_t len, double level) {
  constexpr uint32_t kMasked = mxcsr::kMasks & ~mxcsr::kPrecisionMask;
  return RunGuarded<Restore::kPrecisionIfAlone>(kMasked, kMasked, [=] {
    bool zeroMet = false;
    const auto divide = [&](Doubles v) VEK_INLINE_LAMBDA {
      if constexpr (kTinyLevel)
        return WithTinyLevel(v, 1 / v, level);
      else
        return zeroMet |= !kClamped && Any(v == 0), 1 / v;
    };
    ForEachGroup<8>(len, HeadToAlignment<Unaligned::kRoundDown>(dst, 16), [&](auto group) VEK_INLINE_LAMBDA {
      auto v = group.Load(src);
      if constexpr (kClamped)
        v = {RaiseMagnitude(v[0], Splat<Doubles>(level)), RaiseMagnitude(v[1], Splat<Doubles>(level))};
      if (group.count == 8) {
        auto inverses = InvertFours(Interleave<2>(v[0], v[1]), divide);
        group.Store(dst, Interleave<2>(inverses[0], inverses[1]));
      } else {
        group.Store(dst, group.count == 4 ? InvertPairs(v[0], divide) : divide(v[0]));
      }
    });
    return zeroMet;
  });
}

// (re, 0 - im): a zero imaginary part of either sign gives +0.
template <Floating V>
VEK_INLINE V Reflect(V z) {
  return MergeParts(z, 0 - z);
}

// Gives the elements that are zero the real part `magnitude`, with their own sign.
template <Floating V>
VEK_INLINE V SetRealOfZeros(V z, Signed<V> zero, Lane<V> magnitude, V signs) {
  return zero ? MergeParts(CopySign(Splat<V>(magnitude), signs), z) : z;
}

// The lanes' elements with the imaginary part of a zero of its sign. An element whose squares underflowed counts as
// zero, and where a zero's inverse overflows, under a level of 0 or one up to 2^-128, it takes a zero's imaginary part
// too: its own over the level would stand beside an infinite real part, or the largest that a directed rounding gives.
template <Floating V>
VEK_INLINE V WithZeroImaginaryParts(V z, Signed<V> lanes) {
  return lanes ? MergeParts(z, SignBit(z)) : z;
}

// For operands that the estimates cannot take.
[[gnu::cold]] Vek32fc InvertInDouble(Vek32fc z, float level) {
  const double m = WideSquaredMagnitude(z), square = double{level} * level;
  const double s = square > m ? 1 / Sqrt(m * square) : 1 / m;
  return {static_cast<float>(z.re * s), static_cast<float>((0 - z.im) * s)};
}

// x/level for a subnormal level, which denormals-are-zero makes 0 in every operation that takes it: divided in double,
// by the level built from its bits, and rounded once more, which gives what the division in single precision does
// without that mode.
[[gnu::cold]] Vek32fc DivideByTiny(Vek32fc x, float level) {
  const double wide = std::bit_cast<uint32_t>(level) * 0x1p-149;
  return {static_cast<float>(x.re / wide), static_cast<float>(x.im / wide)};
}

// 1/conj(z) from the estimates, with the root of p where below. With kSomeUnrooted, the lanes that are not `rooted`
// take the root of 0 as 0.
template <bool kClamped, bool kSomeUnrooted = false>
VEK_INLINE Floats InvertByEstimates(Floats z, Floats m, Floats r, Floats p, Signed<Floats> below, bool anyBelow,
                                    Signed<Floats> rooted = Signed<Floats>{}) {
  Floats s = (2 - m * r) * r;
  if (anyBelow) {
    Floats y = RsqrtEstimate(p);
    if constexpr (kSomeUnrooted) p = rooted ? p : Floats{}, y = rooted ? y : Floats{};
    s = below ? (0.5f * y) * (3 - (p * y) * y) : s;
  }
  // Each part passes on its own NaN first, in the order that the plain path's product has kept by itself.
  if constexpr (kClamped) return nan_order::Mul(Reflect(z), s);
  return Reflect(z) * s;
}

// The estimates of a block whose zero elements have their squares m set: the reciprocal of m, and, where the level
// clamps an element, the square that is rooted; `sound` where the estimates can take an element.
template <bool kClamped>
struct Estimates {
  Floats r, p;
  Signed<Floats> below, sound;
  bool anyBelow;

  VEK_INLINE Estimates(Floats m, Signed<Floats> zero, float square)
      : r(ReciprocalEstimate(m)),
        p(m),
        below(kClamped ? ~(square <= m) | zero : Signed<Floats>{}),
        sound(IsNormal(r)),
        anyBelow(Any(below)) {
    if (anyBelow) {
      p = (below ? m : 1) * square;
      sound = below ? IsNormalBelowLargest(p) & IsNormalBelowLargest(m) & IsNormalBelowLargest(Splat<Floats>(square))
                    : sound;
    }
  }
};

// A block with a finite element that the estimates cannot take, under a finite level: such an element goes to double,
// or, if it is zero, takes its part over the level. Meanwhile its estimates are those of 1, and the root of a lane that
// takes none is that of 0: an overflowed or subnormal square, or a square of the level that is 0 or infinite, would
// meet its estimate as ∞·0 and raise invalid.
template <bool kClamped>
[[gnu::cold, gnu::noinline]] Floats InvertBlockInDouble(Floats z, Floats m, Signed<Floats> zero, float level) {
  const Estimates<kClamped> e(m, zero, level * level);
  const auto replaced = ~e.sound & HasFiniteParts(z), rooted = e.below & ~replaced;
  Floats inverse =
      InvertByEstimates<kClamped, true>(z, replaced ? 1 : m, replaced ? 1 : e.r, e.p, e.below, e.anyBelow, rooted);
  inverse = ReplaceElements<Vek32fc>(inverse, ~e.sound & ~zero & HasFiniteParts(z), z,
                                     [=](Vek32fc x) { return InvertInDouble(x, level); });
  // The other lanes are divided as 1, whose quotient raises what that of a real part of ±1 does. The dividend comes
  // through AfterChecks, since clang otherwise drops the 1s and divides every lane's own parts.
  const auto ofLevel = ~e.sound & zero;
  if (kClamped && Any(ofLevel)) {
    if (MagnitudeBits(level) <= MagnitudeBits(0x1p-128f)) z = WithZeroImaginaryParts(z, ofLevel);
    if (level != 0) [[likely]]
      inverse = ofLevel ? AfterChecks(ofLevel ? Reflect(z) : Splat<Floats>(1)) / level : inverse;
    else
      inverse =
          ReplaceElements<Vek32fc>(inverse, ofLevel, Reflect(z), [=](Vek32fc x) { return DivideByTiny(x, level); });
  }
  return inverse;
}

template <bool kClamped>
bool InvertKernel(const Vek32fc* src, Vek32fc* dst, ptrdiff_t len, float level) {
  const float square = level * level;
  bool zeroMet = false;
  const auto invert = [&](Floats z) VEK_INLINE_LAMBDA {
    Floats m = SquaredMagnitudes(z);
    const auto zero = m == 0;
    const bool anyZero = Any(zero);
    if (anyZero) {
      z = SetRealOfZeros(z, zero, 1, z), m = zero ? Splat<Floats>(kClamped ? 1 : 2) : m;
      if (!kClamped) z = WithZeroImaginaryParts(z, zero);
    }

    const Estimates<kClamped> e(m, zero, square);
    Floats inverse;
    if (!All(e.sound) && std::isfinite(level)) [[unlikely]]
      inverse = InvertBlockInDouble<kClamped>(z, m, zero, level);
    else
      inverse = InvertByEstimates<kClamped>(z, m, e.r, e.p, e.below, e.anyBelow);
    if (kClamped || !anyZero) return inverse;
    zeroMet = true;
    return SetRealOfZeros(inverse, zero, INFINITY, z);
  };
  // Under a finite level above 0, a block with an element that the estimates cannot take divides every element by the
  // level, so the flags that a call raises depend on which elements share a block.
  Map<0, 1>(dst, len, invert, src);
  return zeroMet;
}

constexpr auto kDivideUnlessZero = [](Doubles m) VEK_INLINE_LAMBDA { return 1 / AfterChecks(m == 0 ? 1 : m); };

// conj(z)·r for the reciprocals r of the squares m, or conj(z)/m where a flush lost r. A part's own NaN comes through
// before that of its square, as in the common path's product.
VEK_INLINE Doubles RareInverse(Doubles z, Doubles m, Doubles r) {
  return RedividedWhereFlushed<2>(Reflect(z), m, nan_order::Mul(Reflect(z), r));
}

// The inverses of a vector of four elements, or fewer at the end, whose squares leave [2^-255, 2^255), where a step of
// the shared division may leave the normal range. Apart, so that the common path keeps its constants in registers.
[[gnu::cold, gnu::noinline]] std::array<Doubles, 2> RareInverses(std::array<Doubles, 2> z, std::array<Doubles, 2> m,
                                                                 bool four, bool& zeroMet) {
  const auto divide = [&](Doubles m) VEK_INLINE_LAMBDA { return zeroMet |= Any(m == 0), kDivideUnlessZero(m); };
  const auto r = four ? RareFours(m, divide) : std::array{divide(m[0]), divide(m[1])};
  return {RareInverse(z[0], m[0], r[0]), RareInverse(z[1], m[1], r[1])};
}

// The same for a pair, or one element at the end, whose squares leave [2^-511, 2^511).
[[gnu::cold, gnu::noinline]] Doubles RareInverses(Doubles z, Doubles m, bool pair) {
  const Doubles r = pair ? RarePairs(m, kDivideUnlessZero) : kDivideUnlessZero(m);
  return RareInverse(z, m, r);
}

// Where the caller flushes, the raised inverses of the lanes whose factor a flush took, or reads, as 0: the factor is
// taken 2^64 larger there, and the product as much smaller after it.
[[gnu::cold, gnu::noinline]] Doubles RaisedPastAFlush(Doubles raised, Doubles inverse, Doubles m, Doubles factor,
                                                      Signed<Doubles> below, Doubles inverseLevels) {
  constexpr uint64_t kSmallest = MagnitudeBits(std::numeric_limits<double>::min());
  const auto flushed = below & MagnitudeBitsIn<0, kSmallest>(MagnitudeBitsOf(factor));
  if (!Any(flushed)) return raised;
  return flushed ? AfterChecks(inverse * ((Sqrt(m) * 0x1p64) * inverseLevels)) * 0x1p-64 : raised;
}

bool InvertPlain(const Vek64fc* src, Vek64fc* dst, ptrdiff_t len) {
  bool zeroMet = false;
  ForEachGroup<4>(len, 0, [&](auto group) VEK_INLINE_LAMBDA {
    auto z = group.Load(src);
    std::array m = {SquaredMagnitudes(z[0]), SquaredMagnitudes(z[1])};
    if (AllInProductRange<4>(m[0], m[1])) [[likely]] {
      const auto r = group.count == 4 ? SharedFours(m) : std::array{1 / AfterChecks(m[0]), 1 / AfterChecks(m[1])};
      return group.Store(dst, std::array{Reflect(z[0]) * r[0], Reflect(z[1]) * r[1]});
    }
    auto inverse = RareInverses(z, m, group.count == 4, zeroMet);
    if (zeroMet)
      for (int i = 0; i < 2; ++i) inverse[i] = SetRealOfZeros(inverse[i], m[i] == 0, INFINITY, z[i]);
    group.Store(dst, inverse);
  });
  return zeroMet;
}

// With kFactorMayFlush, the caller flushes and the level lies above 2^511, where the factor √m/level of an element
// near 2^-511 below it lies below the normal range: such levels take a loop of their own.
template <bool kClamped, bool kFactorMayFlush = false>
bool InvertKernel(const Vek64fc* src, Vek64fc* dst, ptrdiff_t len, double level) {
  if constexpr (!kClamped) return InvertPlain(src, dst, len);
  if constexpr (!kFactorMayFlush) {
    if (level > 0x1p511 && CallerFlushes()) [[unlikely]]
      return InvertKernel<true, true>(src, dst, len, level);
  }
  const double square = level * level, inverseLevel = 1 / level;
  // The dividend 1 of the pairs' reciprocals, held in a register: clang otherwise loaded it again in each turn of the
  // loop, as part of the tested division, and Threshold_LTInv_64fc took 4 % longer from 64 elements on.
  const Doubles one = simd::Pin(Splat<Doubles>(1));
  // So are 1/level and the inverse of a zero: g++ otherwise formed them again in each turn that met a clamped element.
  const Doubles inverseLevels = simd::Pin(Splat<Doubles>(inverseLevel)),
                ofZero = simd::Pin(SplatComplex<Doubles>(inverseLevel, 0));
  ForEachGroup<2>(len, 0, [=](auto group) VEK_INLINE_LAMBDA {
    const Doubles z = group.Load(src), m = SquaredMagnitudes(z);
    const Doubles inverse = AllInProductRange<2>(m)
                                ? Reflect(z) * (group.count == 2 ? SharedPairs(m, one) : one / AfterChecks(m))
                                : RareInverses(z, m, group.count == 2);
    const auto zero = m == 0, below = ~(square <= m);
    if (!Any(below | zero)) return group.Store(dst, inverse);
    // The factor is chosen before the product, so that a lane that is not below, such as an infinite square against
    // the infinite square of a level near the largest double, never forms 0·∞ for a result that it discards. The
    // product stays behind the selection: folded into it, it would give a subnormal `inverse` times 1, which is 0
    // under denormals-are-zero.
    const Doubles factor = below ? Sqrt(m) * inverseLevels : Splat<Doubles>(1);
    Doubles raised = below ? AfterChecks(inverse * factor) : inverse;
    if constexpr (kFactorMayFlush) raised = RaisedPastAFlush(raised, inverse, m, factor, below, inverseLevels);
    group.Store(dst, zero ? ofZero : raised);
  });
  return false;
}

template <class T>
VekResult Invert(const T* src, T* dst, int len, Part<T> level) {
  if (VekResult error = CheckMagnitudeLevel(src, dst, len, level)) return error;
  // A NaN level makes every single-precision result a NaN. In double precision it counts as 0. The bits decide the
  // rest: under denormals-are-zero a subnormal level compares equal to 0, but a positive one is still a level, and a
  // negative one has passed the test of the sign as -0 does.
  using Bits = Signed<Part<T>>;
  const Bits bits = As<Bits>(level);
  const bool isNan = (bits & std::numeric_limits<Bits>::max()) > As<Bits>(std::numeric_limits<Part<T>>::infinity());
  const bool clamped = isNan ? std::same_as<Part<T>, float> : bits > 0;
  // A positive subnormal level has a real kernel of its own, which the loops for the other levels need not test for.
  if constexpr (std::floating_point<T>) {
    if (bits > 0 && bits < As<Bits>(std::numeric_limits<T>::min())) [[unlikely]]
      return InvertKernel<true, true>(src, dst, len, level), vekResultOk;
  }
  const bool zeroMet = clamped ? InvertKernel<true>(src, dst, len, level) : InvertKernel<false>(src, dst, len, level);
  return zeroMet ? vekResultZeroInverted : vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksThreshold_LTInv_32f(const float* src, float* dst, int len, float level) {
  return vek::Invert(src, dst, len, level);
}
VekResult veksThreshold_LTInv_64f(const double* src, double* dst, int len, double level) {
  return vek::Invert(src, dst, len, level);
}
VekResult veksThreshold_LTInv_32f_I(float* srcDst, int len, float level) {
  return vek::Invert(srcDst, srcDst, len, level);
}
VekResult veksThreshold_LTInv_64f_I(double* srcDst, int len, double level) {
  return vek::Invert(srcDst, srcDst, len, level);
}

VekResult veksThreshold_LTInv_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level) {
  return vek::Invert(src, dst, len, level);
}
VekResult veksThreshold_LTInv_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level) {
  return vek::Invert(src, dst, len, level);
}
VekResult veksThreshold_LTInv_32fc_I(Vek32fc* srcDst, int len, float level) {
  return vek::Invert(srcDst, srcDst, len, level);
}
VekResult veksThreshold_LTInv_64fc_I(Vek64fc* srcDst, int len, double level) {
  return vek::Invert(srcDst, srcDst, len, level);
}
