// atan(a / b) = atan c + atan((a - c·b) / (b + c·a)) in pairs of doubles, where c has three significant bits.
#include "vecmath/scalar_atan2.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "vecmath/float_format.h"
#include "vecmath/trig_tables.h"
#include "vecmath/two_part.h"

namespace vek::vecmath {
namespace {

using Pair = HiLo<double>;

constexpr Pair kPi{0x1.921fb54442d18p1, 0x1.1a62633145c07p-53}, kRightAngle{kPi.hi / 2, kPi.lo / 2};
constexpr double kQuarterPi = kPi.hi / 4, kThreeQuarterPi = 0x1.2d97c7f3321d2p1;

// (atan r - r) / r³ in r².
constexpr std::array<double, 7> kSeries{-0x1.5555555555555p-2, 0x1.99999999991bbp-3,  -0x1.2492492382a27p-3,
                                        0x1.c71c6f9b157d3p-4,  -0x1.745be69cca475p-4, 0x1.3ab7c1048afd1p-4,
                                        -0x1.029bd34239994p-4};

// A pair with a high part of 26 bits.
Pair Resplit(Pair v) {
  const Pair parts = SplitBy(v.hi);
  return {parts.hi, parts.lo + v.lo};
}

// a + c·b.
Pair AddMultiple(double a, double c, double b) {
  const Pair parts = SplitBy(b);
  const Pair product = OrderedSum(c * parts.hi, c * parts.lo), sum = ExactSum(a, product.hi);
  return Resplit({sum.hi, product.lo + sum.lo});
}

// Both high parts have 26 bits.
Pair Quotient(Pair n, Pair d) {
  const double inverse = SplitBy(1 / d.hi).hi;
  const double miss = (1 - d.hi * inverse) - d.lo * inverse, inverseLo = (miss + 1) * miss * inverse;
  return OrderedSum(inverse * n.hi, MulAdd(n.lo, inverse, MulAdd(inverseLo, n.hi, n.lo * inverseLo)));
}

// The arc tangent of a small ratio, of which `rough` is a rounded value.
Pair SmallAtan(Pair ratio, double rough) {
  const double z = rough * rough;
  const Pair r = Resplit(ratio), p = SplitBy(Horner(z, kSeries) * z);
  const Pair sum = ExactSum(r.hi * p.hi, r.hi);
  return {sum.hi, MulAdd(p.lo, r.hi, MulAdd(p.hi, r.lo, r.lo * p.lo)) + (r.lo + sum.lo)};
}

// atan(a / b), for positive a and b whose exponent fields differ by less than 54.
Pair AtanOfRatio(double a, double b) {
  const double rough = a / b;
  // Brings a near 1, so that no product leaves the range.
  const double scale = PowerOfTwo<double>(-std::clamp<int>(BiasedExponent(a) - kExponentBias<double>, -1022, 1022));
  a *= scale, b *= scale;
  if (rough < kAtanBreakpointStart) return SmallAtan(Quotient(SplitBy(a), SplitBy(b)), rough);

  // c is the middle of the half binade that holds the ratio. Only a subnormal b leads beyond the table.
  constexpr int kHalfBinadeShift = 51;
  const uint64_t half = AsUnsigned(rough) >> kHalfBinadeShift;
  const double c = As<double>((2 * half + 1) << (kHalfBinadeShift - 1));
  const size_t row = half - (AsUnsigned(kAtanBreakpointStart) >> kHalfBinadeShift);
  const auto [baseHi, baseLo] = VecMathAtan2BreakpointTable[std::min(row, VecMathAtan2BreakpointTable.size() - 1)];

  const Pair ratio = Quotient(AddMultiple(a, -c, b), AddMultiple(b, c, a));
  const Pair rest = SmallAtan(ratio, ratio.hi), sum = ExactSum(rest.hi, baseHi);
  return {sum.hi, (rest.lo + sum.lo) + baseLo};
}

// The angle of (x, a), for a >= 0.
double UpperAngle(double a, double x) {
  constexpr int kNegligibleGap = 54, kInvisibleGap = 74;  // In binades.
  const bool left = std::signbit(x);
  if (std::isinf(a)) return !std::isinf(x) ? kRightAngle.hi : left ? kThreeQuarterPi : kQuarterPi;
  if (std::isinf(x) || a == 0) return left ? kPi.hi : 0;

  const int gap = BiasedExponent(a) - BiasedExponent(Abs(x));
  if (x == 0 || gap >= kInvisibleGap) return kRightAngle.hi;
  if (gap >= kNegligibleGap) return (kRightAngle.lo - x / a) + kRightAngle.hi;
  if (gap <= -kNegligibleGap) return left ? kPi.hi : a / x;

  const Pair angle = AtanOfRatio(a, Abs(x));
  if (!left) return angle.lo + angle.hi;
  const Pair difference = ExactSum(-angle.hi, kPi.hi);
  return (kPi.lo + (difference.lo - angle.lo)) + difference.hi;
}

}  // namespace

double ScalarAtan2(double y, double x) {
  if (std::isnan(y)) return y + y;
  if (std::isnan(x)) return x + x;
  return simd::CopySign(UpperAngle(Abs(y), x), y);
}

}  // namespace vek::vecmath
