// atan(a / b) = atan c + atan((a - c·b) / (b + c·a)) in pairs of doubles, where c has three significant bits.
#include "vecmath/scalar_atan2.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "simd/vec.h"
#include "vecmath/double_double.h"
#include "vecmath/lanes.h"
#include "vecmath/trig_tables.h"

namespace vek::vecmath {
namespace {

using namespace simd;

constexpr DoubleDouble kPi{0x1.921fb54442d18p1, 0x1.1a62633145c07p-53}, kRightAngle{kPi.hi / 2, kPi.lo / 2};
constexpr double kQuarterPi = kPi.hi / 4, kThreeQuarterPi = 0x1.2d97c7f3321d2p1;

// (atan r - r) / r³ in r².
constexpr std::array<double, 7> kSeries{-0x1.5555555555555p-2, 0x1.99999999991bbp-3,  -0x1.2492492382a27p-3,
                                        0x1.c71c6f9b157d3p-4,  -0x1.745be69cca475p-4, 0x1.3ab7c1048afd1p-4,
                                        -0x1.029bd34239994p-4};

// A pair with a high part of 26 bits.
DoubleDouble Resplit(DoubleDouble v) {
  const DoubleDouble parts = Split(v.hi);
  return {parts.hi, parts.lo + v.lo};
}

// a + c·b.
DoubleDouble AddMultiple(double a, double c, double b) {
  const DoubleDouble parts = Split(b);
  const DoubleDouble product = OrderedTwoSum(c * parts.hi, c * parts.lo), sum = TwoSum(a, product.hi);
  return Resplit({sum.hi, product.lo + sum.lo});
}

// Both high parts have 26 bits.
DoubleDouble Quotient(DoubleDouble n, DoubleDouble d) {
  const double inverse = Split(1 / d.hi).hi;
  const double miss = (1 - d.hi * inverse) - d.lo * inverse, inverseLo = (miss + 1) * miss * inverse;
  return OrderedTwoSum(inverse * n.hi, MulAdd(n.lo, inverse, MulAdd(inverseLo, n.hi, n.lo * inverseLo)));
}

// The arc tangent of a small ratio, of which `rough` is a rounded value.
DoubleDouble SmallAtan(DoubleDouble ratio, double rough) {
  const double z = rough * rough;
  const DoubleDouble r = Resplit(ratio), p = Split(Horner(z, kSeries) * z);
  const DoubleDouble sum = TwoSum(r.hi * p.hi, r.hi);
  return {sum.hi, MulAdd(p.lo, r.hi, MulAdd(p.hi, r.lo, r.lo * p.lo)) + (r.lo + sum.lo)};
}

// atan(a / b), for positive a and b whose exponent fields differ by less than 54.
DoubleDouble AtanOfRatio(double a, double b) {
  const double rough = a / b;
  // Brings a near 1, so that no product leaves the range.
  const double scale = PowerOfTwo(-std::clamp(ExponentField(a) - kExponentBias, -1022, 1022));
  a *= scale, b *= scale;
  if (rough < kAtanBreakpointStart) return SmallAtan(Quotient(Split(a), Split(b)), rough);

  // c is the middle of the half binade that holds the ratio. Only a subnormal b leads beyond the table.
  constexpr int kHalfBinadeShift = 51;
  const uint64_t half = AsUnsigned(rough) >> kHalfBinadeShift;
  const double c = As<double>((2 * half + 1) << (kHalfBinadeShift - 1));
  const size_t row = half - (AsUnsigned(kAtanBreakpointStart) >> kHalfBinadeShift);
  const auto [baseHi, baseLo] = VecMathAtan2BreakpointTable[std::min(row, VecMathAtan2BreakpointTable.size() - 1)];

  const DoubleDouble ratio = Quotient(AddMultiple(a, -c, b), AddMultiple(b, c, a));
  const DoubleDouble rest = SmallAtan(ratio, ratio.hi), sum = TwoSum(rest.hi, baseHi);
  return {sum.hi, (rest.lo + sum.lo) + baseLo};
}

// The angle of (x, a), for a >= 0.
double UpperAngle(double a, double x) {
  constexpr int kNegligibleGap = 54, kInvisibleGap = 74;  // In binades.
  const bool left = std::signbit(x);
  if (std::isinf(a)) return !std::isinf(x) ? kRightAngle.hi : left ? kThreeQuarterPi : kQuarterPi;
  if (std::isinf(x) || a == 0) return left ? kPi.hi : 0;

  const int gap = ExponentField(a) - ExponentField(x);
  if (x == 0 || gap >= kInvisibleGap) return kRightAngle.hi;
  if (gap >= kNegligibleGap) return (kRightAngle.lo - x / a) + kRightAngle.hi;
  if (gap <= -kNegligibleGap) return left ? kPi.hi : a / x;

  const DoubleDouble angle = AtanOfRatio(a, Abs(x));
  if (!left) return angle.lo + angle.hi;
  const DoubleDouble difference = TwoSum(-angle.hi, kPi.hi);
  return (kPi.lo + (difference.lo - angle.lo)) + difference.hi;
}

}  // namespace

double ScalarAtan2(double y, double x) {
  if (std::isnan(y)) return y + y;
  if (std::isnan(x)) return x + x;
  return CopySign(UpperAngle(Abs(y), x), y);
}

}  // namespace vek::vecmath
