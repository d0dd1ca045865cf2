// The vector logarithm of positive normal doubles, which the fast x^c shares.
//
// With x = 2^e·m and an integer c near 1024/m, r = m·c/1024 - 1 is exact and at most 0.00135, and
// ln x = e·ln 2 + ln(1024/c) + ln(1 + r). c comes from the processor's estimate, so last bits may differ between makes.
#pragma once

#include "vecmath/float_format.h"
#include "vecmath/ln_tables.h"

namespace vek::vecmath {

struct LnReduced {
  Doubles c, r;
  Vec<int32_t, 4> index;
};

VEK_INLINE LnReduced ReduceForLn(Doubles x) {
  const Doubles m = Significand(x, 1.0 / kLnLastFactor);
  const Vec<int32_t, 4> whole = simd::RoundToInt32(simd::ReciprocalEstimate(simd::Convert<float>(m)));
  const Doubles c = simd::Convert<double>(whole);
  return {c, MulSub(m, c, Splat<Doubles>(1)), whole - kLnFirstFactor};
}

// (ln(1 + r) - r)/r² on |r| <= 0.00135, to the first degree, and the two terms that take it to the third.
inline constexpr struct {
  std::array<double, 2> firstDegree = {-0x1.ffffffffff81fp-2, 0x1.55555555543c5p-2};
  std::array<double, 2> thirdDegree = {-0x1.0000148058ee1p-2, 0x1.9999cacdb4d0ap-3};
} kLnSeries_64f;

VEK_INLINE Doubles LnShortSeries(Doubles r) { return Horner(r, kLnSeries_64f.firstDegree); }
VEK_INLINE Doubles LnSeries(Doubles r) { return MulAdd(Horner(r, kLnSeries_64f.thirdDegree), r * r, LnShortSeries(r)); }

// A significand over √2 counts as half itself, so that nothing cancels for an x just below 1.
template <Doubles kSeries(Doubles)>
VEK_INLINE Doubles FoldedLn(Doubles x) {
  const auto [c, r, index] = ReduceForLn(x);
  const Unsigned<Doubles> minusOneUnlessFolded = AsUnsigned(c > kLnFoldFactor);
  const Doubles e = ToDoubles(BiasedExponent(x) + minusOneUnlessFolded, kExponentBias<double> - 1);
  return MulAdd(e, Splat<Doubles>(kLn2<double>), LookUp(LnTable_64f.data(), index) + MulAdd(r * r, kSeries(r), r));
}

}  // namespace vek::vecmath
