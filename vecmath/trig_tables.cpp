/*
 * Computes the tables at compile time, from the stored bits of 1/2π, Euler's series for the arc
 * tangent and Taylor's for the sine. The right angle comes from the arc tangent of 1, and one
 * quarter wave, unfolded by symmetry and thinned to the number of points, serves the three sine
 * tables.
 */
#include "vecmath/trig_tables.h"

#include "vecmath/fixed.h"

namespace vek::vecmath {
namespace {

// The first 1280 bits after the point of 1/2π.
constexpr std::array<uint64_t, 20> kInvTwoPi{
    0x28be60db9391054a, 0x7f09d5f47d4d3770, 0x36d8a5664f10e410, 0x7f9458eaf7aef158, 0x6dc91b8e909374b8,
    0x01924bba82746487, 0x3f877ac72c4a69cf, 0xba208d7d4baed121, 0x3a671c09ad17df90, 0x4e64758e60d4ce7d,
    0x272117e2ef7e4a0e, 0xc7fe25fff7816603, 0xfbcbc462d6829b47, 0xdb4d9fb3c9f2c26d, 0xd3d18fd9a797fa8b,
    0x5d49eeb1faf97c5e, 0xcf41ce7de294a4ba, 0x9afed7ec47e35742, 0x1580cc11bf1edaea, 0xfc33ef0826bd0d87};

// floor(2^shift / 2π) mod 2^64.
constexpr uint64_t InvTwoPiBits(int shift) {
  if (shift <= 0) return 0;
  const int whole = shift / 64, part = shift % 64;
  const uint64_t upper = whole ? kInvTwoPi[whole - 1] : 0;
  // A zero part is handled apart because a shift by 64 is undefined. A shift of 3 takes the top
  // bits 001, which is 1, the floor of 8/2π = 1.27.
  return part ? upper << part | kInvTwoPi[whole] >> (64 - part) : upper;
}

template <class T>
constexpr auto InvTwoPiWindow(int exponentField) {
  using Word = simd::Unsigned<T>;
  using Limits = std::numeric_limits<T>;
  constexpr int kBits = 8 * sizeof(Word);
  // The exponent of the number's last place. For 1.0f it is 127 - 127 - 23 = -23, and the first
  // word is floor(2^9 / 2π) = 81. The cast to a word drops only whole turns.
  const int lastPlace = exponentField - (Limits::max_exponent - 1) - (Limits::digits - 1);
  return MakeTable<3>([=](int i) { return static_cast<Word>(InvTwoPiBits(lastPlace + (i + 1) * kBits)); });
}

constexpr auto MakeFourOverPiTable() {
  constexpr uint64_t kRadix = 1 << kFourOverPiPieceBits;
  std::array<double, 50> table{};
  double placeValue = 2 * kFourOverPiScale;
  // Entry 0 stays zero for the scalar reduction, which starts there when its argument is below
  // 2^55.
  for (int k = 1; k < 50; ++k) {
    // Piece k ends 25k - 1 bits after the point of 4/π, which is 8/2π.
    placeValue /= kRadix;
    table[k] = InvTwoPiBits(kFourOverPiPieceBits * k + 2) % kRadix * placeValue;
  }
  return table;
}

// Euler's series, for 0 <= x <= 1: each term is less than half the one before.
constexpr Fixed EulerAtan(const Fixed& x) {
  const Fixed inverse = 1 / (1 + x * x), ratio = x * x * inverse;
  Fixed sum, term = x * inverse;
  for (int n = 2; !term.IsZero(); n += 2) {
    sum = sum + term;
    // For x = 1 the terms run 1/2, 1/6, 1/15, until one is too small for the fixed-point format.
    term = n * ratio * term / (n + 1);
  }
  return sum;
}

constexpr Fixed kRightAngle = 2 * EulerAtan(1);

// Above 1 the reciprocal brings the argument back into the range of the series.
constexpr Fixed Atan(const Fixed& x) { return x <= 1 ? EulerAtan(x) : kRightAngle - EulerAtan(1 / x); }

constexpr Fixed Sin(const Fixed& x) {
  const Fixed factor = -x * x;
  Fixed sum, term = x;
  for (int n = 2; !term.IsZero(); n += 2) {
    sum = sum + term;
    term = term * factor / (n * (n + 1));
  }
  return sum.Settled();
}

constexpr int kQuarterTurn = 128;
constexpr auto kQuarterWave = MakeTable<kQuarterTurn + 1>([](int j) { return Sin(j * kRightAngle / kQuarterTurn); });

// A turn has 512 points. Point 300 is minus point 44, and point 200 mirrors to 56. The recursion
// also covers point 639, a quarter turn past the last one.
constexpr Fixed SinOfPoint(int j) {
  if (j >= 2 * kQuarterTurn) return -SinOfPoint(j - 2 * kQuarterTurn);
  return kQuarterWave[j > kQuarterTurn ? 2 * kQuarterTurn - j : j];
}

constexpr double NearestPowerByDistance(const Fixed& value) { return value.Round<double>(1); }

// The square root of 1/2 lies halfway, and goes to 1: the first rounding keeps the product from falling short.
constexpr double NearestPowerByRatio(const Fixed& value) {
  constexpr Fixed kRootTwo = Sqrt(2);
  // A value of 0.72 becomes 1.018 and goes to 1, where the nearest by distance would be 0.5.
  return (value * kRootTwo).RoundedToUnit(-128).Round<double>(1, Rounding::kTowardZero);
}

// The low part of each value has the 24 bits of a float.
template <class T, int kPoints>
constexpr auto MakeTurnTable(double nearestPower(const Fixed&), Rounding lowRounding) {
  return MakeTable<kPoints>([=](int j) {
    const int point = j * (4 * kQuarterTurn / kPoints);
    const Fixed value = SinOfPoint(point), deriv = SinOfPoint(point + kQuarterTurn);
    const double power = nearestPower(deriv), valueHi = value.Round<T>();
    return VecMathTurnPoint<T>{(deriv - power).Round<T>(), static_cast<T>(power), static_cast<T>(valueHi),
                               (value - valueHi).Round<T>(24, lowRounding)};
  });
}

constexpr auto MakePi32Table() {
  auto table = MakeTurnTable<double, 64>(NearestPowerByDistance, Rounding::kNearest);
  // The derivative is zero at rows 16 and 48, a quarter and three quarters of a turn, so this
  // changes only the sign of zeros.
  table[16].derivPow2 = table[48].derivPow2 = table[48].derivLo = -0.0;
  return table;
}

constexpr HiLo<double> AtanOfBreakpoint(int row) {
  // Row 5 has the binade 0.125·4 = 0.5 and, being odd, the middle of its upper half, so it holds
  // atan(0.875).
  const double binade = kAtanBreakpointStart * static_cast<double>(uint64_t{1} << row / 2);
  return Atan(binade * (row % 2 ? 1.75 : 1.25)).Split<double>(26);
}

}  // namespace

alignas(32) constexpr std::array<VecMathTurnPoint<float>, 256> VecMathSinTurnTable_32f =
    MakeTurnTable<float, 256>(NearestPowerByRatio, Rounding::kNearest);
alignas(32) constexpr std::array<VecMathTurnPoint<double>, 512> VecMathSinTurnTable_64f =
    MakeTurnTable<double, 512>(NearestPowerByDistance, Rounding::kTowardZero);
constexpr std::array<VecMathTurnPoint<double>, 64> VecMathSinCosPi32Table = MakePi32Table();

constexpr std::array<std::array<uint32_t, 3>, 256> VecMathInvTwoPiBits_32f = MakeTable<256>(InvTwoPiWindow<float>);
// There is a row for every value of the 11-bit exponent field, so a lookup by that field stays in
// range.
constexpr std::array<std::array<uint64_t, 3>, 2048> VecMathInvTwoPiBits_64f = MakeTable<2048>(InvTwoPiWindow<double>);
constexpr std::array<double, 50> VecMathFourOverPiTable = MakeFourOverPiTable();

constexpr std::array<HiLo<double>, 114> VecMathAtan2BreakpointTable = MakeTable<114>(AtanOfBreakpoint);
constexpr std::array<double, 32> VecMathAtanBreakTable_64f =
    MakeTable<32>([](int j) { return Atan(j / 4.0).Round<double>(); });

}  // namespace vek::vecmath
