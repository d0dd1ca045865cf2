/*
 * Brings a large argument to within about π/4 of a multiple of π/2, by one of two methods chosen
 * by size, and takes the sine of the rest from a table and two short series. The rest travels as
 * an unevaluated hi + lo with its quadrant. Compensated sums carry the rounding errors along
 * through both stages.
 */
#include "vecmath/scalar_sincos.h"

#include <array>
#include <utility>

#include "vecmath/float_format.h"
#include "vecmath/trig_tables.h"

namespace vek::vecmath {
namespace {

constexpr double kMediumLimit = 0x1p30;

// A running sum and the rounding errors that it has shed.
struct CompensatedSum {
  double sum, error = 0;

  void Add(double term) {
    const double next = sum + term;
    // Recovers the rounding error of the addition exactly as long as the sum is no smaller than
    // the term.
    error += (sum - next) + term;
    sum = next;
  }
  void Renormalise() {
    // The error must be zero before Add, or it would be counted twice.
    const double shed = std::exchange(error, 0);
    Add(shed);
  }
};

double ClearLowBits(double value, int count) { return As<double>(AsUnsigned(value) >> count << count); }

// Cody and Waite's reduction by an even multiple of π/4, for 2^23 <= a < 2^30.
QuadrantAngle VecMathSinCosReduceMedium_64f(double a) {
  constexpr double kFourOverPi = 0x1.45f306dc9c883p0;
  constexpr std::array<double, 5> kQuarterPi{0x1.921fap-1, 0x1.54443p-21, -0x1.73dcap-44, -0x1.3b39ap-64,
                                             0x1.45c06e0e68948p-87};

  // Gives the nearest even octant: 11.2 truncates to 11, which makes quadrant 6, or 12 octants
  // with -0.8 left.
  const int quadrant = (static_cast<int>(a * kFourOverPi) + 1) / 2;
  const double octants = 2.0 * quadrant;
  // The count and the first four parts of π/4 are short enough for exact products. The last part
  // has full width and goes only into the error.
  CompensatedSum rest{NegMulAdd(kQuarterPi[0], octants, a)};
  rest.Add(-octants * kQuarterPi[1]);
  rest.Add(-octants * kQuarterPi[2]);
  rest.Renormalise();
  rest.Add(-octants * kQuarterPi[3]);
  rest.error = NegMulAdd(octants, kQuarterPi[4], rest.error);
  rest.Renormalise();
  return {rest.sum, rest.error, quadrant};
}

// The angle of octants + last eighths of a turn, in radians.
QuadrantAngle FromOctants(CompensatedSum octants, double last, int quadrant) {
  constexpr double kSplitter = 0x1.8p26, kQuarterPiHi = 0x1.921fb4p-1, kQuarterPiLo = 0x1.4442d18469899p-25;
  const double total = octants.sum + last, raised = total * kSplitter;
  // Adding and subtracting the raised total leaves hi with about 26 bits, so that its product with
  // kQuarterPiHi is exact.
  const double hi = (total + raised) - raised, lo = ((octants.sum - hi) + last) + octants.error;
  CompensatedSum radians{hi * kQuarterPiHi};
  radians.Add(MulAdd(lo, kQuarterPiHi, (lo + hi) * kQuarterPiLo));
  return {radians.sum, radians.error, quadrant};
}

// Payne and Hanek's reduction, for a >= 2^30. Parts of 26 and 27 bits times pieces of 25 make exact products.
QuadrantAngle VecMathSinCosReduceLarge_64f(double a) {
  constexpr int kLowPartBits = 27, kBitsBelowWholeTurns = 37;
  const int binade = BiasedExponent(a) - BiasedExponent(kMediumLimit);
  // The pieces skipped here would add only whole turns. For a = 2^60 the binade is 30, and work
  // starts at piece 1.
  const double* const pieces = &VecMathFourOverPiTable[binade / kFourOverPiPieceBits];
  const double scaled = a / kFourOverPiScale, high = ClearLowBits(scaled, kLowPartBits), low = scaled - high;

  CompensatedSum octants{low * pieces[0]};
  octants.Add(high * pieces[1]);
  octants.sum -= ClearLowBits(octants.sum + octants.error, kBitsBelowWholeTurns - binade % kFourOverPiPieceBits);
  octants.Add(low * pieces[1]);
  octants.Add(high * pieces[2]);

  // Takes away the nearest even number.
  const auto whole = static_cast<int64_t>(high * pieces[3] + (low * pieces[2] + (octants.sum + octants.error)));
  octants.sum -= whole;
  octants.Renormalise();
  // An odd count takes one more: 5.3 octants become -0.7 from 6, with quadrant (5 + 1) / 2 = 3.
  octants.sum -= whole & 1;

  for (int i = 2; i < 5; ++i) {
    octants.Add(low * pieces[i]);
    octants.Add(high * pieces[i + 1]);
  }
  const auto smallTerm = [&](int i) { return MulAdd(low, pieces[i], high * pieces[i + 1]); };
  octants.Add(smallTerm(5));
  octants.Add(smallTerm(6));
  // The highest binade, 993, starts at piece 39 and reads up to piece 47, within the table's 50.
  return FromOctants(octants, smallTerm(7), (whole + 1) / 2 % 4);
}

}  // namespace

QuadrantAngle VecMathSinCosReduce_64f(double x) {
  const double a = Abs(x);
  const QuadrantAngle angle = a < kMediumLimit ? VecMathSinCosReduceMedium_64f(a) : VecMathSinCosReduceLarge_64f(a);
  return x > 0 ? angle : QuadrantAngle{-angle.hi, -angle.lo, -angle.quadrant};
}

// sin(b + r) = sin b·cos r + cos b·sin r, where b is the nearest multiple of π/32.
double ScalarSine(QuadrantAngle angle) {
  constexpr double kStepsPerRadian = 0x1.45f306dc9c883p3;
  constexpr std::array<double, 3> kStep{0x1.921fb544p-4, 0x1.0b4611a6p-38, 0x1.3198a2e037073p-73};
  constexpr std::array<double, 4> kSine{-1.0 / 6, 1.0 / 120, -1.0 / 5040, 1.0 / 362880};
  constexpr std::array<double, 4> kCosine{-1.0 / 2, 1.0 / 24, -1.0 / 720, 1.0 / 40320};

  const double shifted = MulAdd(angle.hi, kStepsPerRadian, kShifter<double>), steps = shifted - kShifter<double>;
  CompensatedSum rest{NegMulAdd(steps, kStep[0], angle.hi)};
  rest.Add(-steps * kStep[1]);
  const double r = rest.sum, z = r * r, rLo = NegMulAdd(steps, kStep[2], rest.error) + angle.lo;

  constexpr size_t kPoints = VecMathSinCosPi32Table.size();
  // A quadrant is 16 rows. A negative one wraps as unsigned, which does no harm as 64 divides
  // 2^64: -1 moves on by 48 rows.
  const auto [derivLo, derivPow2, valueHi, valueLo] =
      VecMathSinCosPi32Table[(AsUnsigned(shifted) + kPoints / 4 * angle.quadrant) % kPoints];
  const double deriv = derivLo + derivPow2;
  CompensatedSum value{valueHi, MulAdd(rLo, NegMulAdd(r, valueHi, deriv), valueLo)};
  value.Add(r * derivPow2);
  value.Add(r * derivLo);
  // The series give cos r - 1 and sin r - r, because the 1 and the r are already in the sum.
  return value.sum + MulAdd(Horner(z, kCosine) * z, valueHi, MulAdd(Horner(z, kSine) * z * r, deriv, value.error));
}

}  // namespace vek::vecmath
