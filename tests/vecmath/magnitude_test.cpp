#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "tests/vecmath/accuracy.h"
#include "vecmath/routines.h"

namespace vek::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity(), kLargest = std::numeric_limits<double>::max();
constexpr std::array kVariants{VecMathAbsStd_64fc, VecMathAbsHi_64fc, VecMathAbsFast_64fc};

std::vector<double> Magnitudes(VecMathMagnitude* routine, const std::vector<Vek64fc>& z) {
  std::vector<double> got(z.size());
  EXPECT_EQ(routine(z.data(), got.data(), z.size()), vekResultOk);
  return got;
}

// Each size is the larger part of a number, whose other part is near it or up to 30 binades below; then the given
// numbers.
void Sweep(const std::string& name, const std::vector<double>& sizes, std::array<Bound, 3> bounds,
           const std::vector<Vek64fc>& numbers = {}) {
  std::vector<Vek64fc> z;
  Random random(3);
  for (double size : sizes) {
    const double other =
        std::ldexp(size * Uniform<double>()(random), random() % 2 ? 0 : -static_cast<int>(random() % 30));
    z.push_back(random() % 2 ? Vek64fc{size, other} : Vek64fc{other, size});
  }
  z.insert(z.end(), numbers.begin(), numbers.end());
  std::vector<Big> want;
  for (Vek64fc number : z) want.push_back(Apply(mpfr_hypot, number.re, number.im, kSweepBits));
  for (int i = 0; i < 3; ++i)
    ExpectWithin(name + std::array{"Std", "Hi", "Fast"}[i], Magnitudes(kVariants[i], z), want, bounds[i], z);
}

// The same, held to the routines' records and taking in their worst numbers.
void Sweep(const std::string& name, const std::vector<double>& sizes, std::array<VecMathBound, 3> records) {
  std::array<Bound, 3> bounds;
  std::vector<Vek64fc> numbers;
  for (int i = 0; i < 3; ++i) {
    bounds[i] = Limit(records[i]);
    numbers.push_back({records[i].worst[0], records[i].worst[1]});
  }
  Sweep(name, sizes, bounds, numbers);
}

TEST(Magnitude, KeepsItsBounds) {
  Sweep("Ordinary", Arguments<double>().Binades(0x1p-33, 0x1p32, 20000).BothSigns().values,
        {VecMathAbsStdBound_64fc, VecMathAbsHiBound_64fc, VecMathAbsFastBound_64fc});
  Sweep("Edges", Arguments<double>().Binades(0x1p-35, 0x1p-33, 500).Binades(0x1p32, 0x1p34, 500).values,
        {VecMathAbsStdBound_64fc, VecMathAbsHiEdgeBound_64fc, VecMathAbsFastBound_64fc});
  Arguments<double> extremes;
  extremes.Binades(0, 0x1p-35, 5000)
      .Binades(0, 0x1p-990, 2000)
      .Binades(0x1p34, kLargest, 5000)
      .Binades(0x1p1022, kLargest, 200);
  Sweep("Extreme", extremes.BothSigns().values, std::array{Ulps(1), Ulps(1), Ulps(1)});
}

TEST(Magnitude, MeetsSpecialParts) {
  const std::pair<Vek64fc, double> cases[] = {
      {{0, -0.0}, 0},
      {{-0.0, -0.0}, 0},
      {{kInf, NAN}, kInf},
      {{-kInf, 5}, kInf},
      {{NAN, 5}, NAN},
      {{NAN, NAN}, NAN},
      {{1e200, 1e200}, 1.414213562373095e200},
      {{1e-200, 1e-200}, 1.414213562373095e-200},
      {{5e-324, 0}, 5e-324},
      {{kLargest, kLargest}, kInf},
  };
  for (VecMathMagnitude* routine : kVariants) {
    for (const auto& [z, want] : cases) {
      // Among ordinary neighbours, so that the lane must be singled out by its own test.
      std::vector<Vek64fc> args(19, {3, 4});
      std::vector<double> expected = Magnitudes(routine, args);
      args[2] = z, args[17] = {z.im, z.re};
      expected[2] = expected[17] = want;
      EXPECT_TRUE(SameValues(Magnitudes(routine, args), expected)) << Describe(z);
    }
  }
}

// A magnitude of finite parts beyond the range is an infinity rounded to nearest or upward, and the largest finite
// value rounded downward or toward zero. sqrt(2)·MAX is far beyond; MAX·(1 + 2^-106), from (MAX, 2^998), lies beyond
// MAX plus half a unit; every other magnitude is the one rounded to nearest.
TEST(Magnitude, BeyondTheRangeRoundsAsTheCallerDoes) {
  struct Case {
    Vek64fc z;
    double nearestOrUpward, downwardOrTowardZero;
  };
  const Case cases[] = {
      {{kLargest, kLargest}, kInf, kLargest},
      {{-kLargest, 0x1p998}, kInf, kLargest},
      {{0x1.8p1001, -0x1p1002}, 0x1.4p1002, 0x1.4p1002},
      {{kInf, 1}, kInf, kInf},
  };
  for (uint32_t rounding : {mxcsr::kNearest, mxcsr::kUpward, mxcsr::kDownward, mxcsr::kTowardZero}) {
    const bool towardZero = rounding == mxcsr::kDownward || rounding == mxcsr::kTowardZero;
    for (VecMathMagnitude* routine : kVariants) {
      for (const Case& c : cases) {
        std::vector<Vek64fc> args(19, {3, 4});
        std::vector<double> expected = Magnitudes(routine, args), got;
        args[2] = c.z, args[17] = {c.z.im, c.z.re};
        RunUnderMxcsr(mxcsr::kDefault | rounding, [&] { got = Magnitudes(routine, args); });
        expected[2] = expected[17] = towardZero ? c.downwardOrTowardZero : c.nearestOrUpward;
        EXPECT_TRUE(SameValues(got, expected)) << Describe(c.z) << " rounding " << rounding;
      }
    }
  }
}

}  // namespace
}  // namespace vek::test
