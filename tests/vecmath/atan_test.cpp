/*
 * Checks the arctangent routines of one and two arguments, in both precisions and in the variants
 * Std, Hi and Fast. Sweeps compare them with MPFR, while other tests pin signs, limits, NaNs and
 * exact outputs. The arguments built for the one-argument sweep serve again as the slopes y / x of
 * the two-argument one. Arrays of three routines, bounds or records share the order Std, Hi, Fast,
 * and points are pairs with y first.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "tests/vecmath/accuracy.h"
#include "vecmath/routines.h"

namespace vek::test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kIntervalEdges[] = {0.375, 0.72, 1, 1.75, 2.6875, 0.4375, 0.6875, 1.1875, 2.4375, 7.875};

// Every binade, and the ends of the range that the kernels serve.
template <class T>
Arguments<T> AllMagnitudes(int count) {
  // Binades spreads over bit patterns, so starting at 0 takes in subnormals. For floats they are
  // about 1/255 of the first range but 1/7 of the second, which is why the low end gets a further
  // count / 20 draws.
  constexpr T kSmallest = std::numeric_limits<T>::min(), kLargest = std::numeric_limits<T>::max();
  Arguments<T> args;
  args.Binades(0, kLargest, count).Binades(0, 64 * kSmallest, count / 20).Binades(kLargest / 64, kLargest, count / 20);
  return args.Around(2 * kSmallest).Around(4 * kSmallest).Around(sizeof(T) == 4 ? 0x1p123 : 0x1p993);
}

template <class T>
std::vector<T> AtanArguments() {
  Arguments<T> args = AllMagnitudes<T>(3000);
  args.Between(0, 1, 6000).Between(0, 10, 6000).Binades(0x1p-30, 0x1p60, 3000);
  // Each edge gets its nearest neighbours and twenty random points within two millionths of it, so
  // both sides of a change of interval are tried.
  for (double edge : kIntervalEdges) args.Around(edge).Between(edge * (1 - 2e-6), edge * (1 + 2e-6), 20);
  // Steps through 0.125, 0.375 and so on to 7.875, which are exact in binary: 32 points, each with
  // one neighbour on either side.
  for (double edge = 0.125; edge < 8; edge += 0.25) args.Around(edge, 1);
  // BothSigns must come last: ExpectOddWithLimits relies on the second half being the first half
  // negated, in the same order.
  return args.BothSigns().values;
}

TEST(Atan, KeepsItsBounds) {
  ExpectAccuracy(
      mpfr_atan, AtanArguments<float>(),
      {VARIANT(VecMathAtanStd_32f, VecMathAtanStdBound_32f), VARIANT(VecMathAtanHi_32f, VecMathAtanHiBound_32f),
       VARIANT(VecMathAtanFast_32f, VecMathAtanFastBound_32f)});
  ExpectAccuracy(
      mpfr_atan, AtanArguments<double>(),
      {VARIANT(VecMathAtanStd_64f, VecMathAtanStdBound_64f), VARIANT(VecMathAtanHi_64f, VecMathAtanHiBound_64f),
       VARIANT(VecMathAtanFast_64f, VecMathAtanFastBound_64f)});
}

// Source and destination are the same array, so these tests also cover running in place. The
// caller's vector is untouched, as x is a copy.
template <class T>
std::vector<T> Atan(VecMathUnary<T>* routine, std::vector<T> x) {
  EXPECT_EQ(routine(x.data(), x.data(), x.size()), vekResultOk);
  return x;
}

template <class T>
void ExpectOddWithLimits(std::initializer_list<VecMathUnary<T>*> routines) {
  std::vector<T> args = AtanArguments<T>();
  const size_t half = args.size() / 2;
  for (VecMathUnary<T>* routine : routines) {
    const std::vector<T> got = Atan(routine, args);
    // got[half + i] belongs to the negated args[i]. Comparing bits also tells 0 from -0.0, which
    // == would not.
    for (size_t i = 0; i < half; ++i) ASSERT_TRUE(SameBits(got[half + i], -got[i])) << args[i];
    EXPECT_TRUE(SameValues(Atan<T>(routine, {0, -0.0, INFINITY, -INFINITY, NAN}),
                           std::vector<T>{0, -0.0, T(kPi / 2), T(-kPi / 2), NAN}));
  }
}

TEST(Atan, IsOddAndMeetsItsLimits) {
  ExpectOddWithLimits<float>({VecMathAtanStd_32f, VecMathAtanHi_32f, VecMathAtanFast_32f});
  ExpectOddWithLimits<double>({VecMathAtanStd_64f, VecMathAtanHi_64f, VecMathAtanFast_64f});
}

// Compares with ==, so a change in the last bit fails. For Std, 2^-20 comes back unchanged because
// the cubic term is far below half an ulp. The Fast rows pin what that variant returns, not the
// nearest value: 9.5345996e-07 for 2^-20 is about 2.2e-4 off in relative terms.
TEST(Atan, GivesTheWorkedValues) {
  EXPECT_EQ(Atan<float>(VecMathAtanStd_32f, {1e-40f, 0x1p-20f, 1}), (std::vector{1e-40f, 0x1p-20f, 0.785398185f}));
  EXPECT_EQ(Atan<float>(VecMathAtanFast_32f, {0x1p-20f, 1}), (std::vector{9.5345996e-07f, 0.785315990f}));
  EXPECT_EQ(Atan<double>(VecMathAtanStd_64f, {1e-310, 7.75, 1e300}),
            (std::vector{1e-310, 1.4424730991091019, kPi / 2}));
  EXPECT_EQ(Atan<double>(VecMathAtanFast_64f, {0x1p-30, 1e-310, 1}),
            (std::vector{9.313225723769893e-10, 9.999999975964e-311, 0.785398162193456}));
}

template <class T>
using Atan2Variants = std::array<VecMathBinary<T>*, 3>;
constexpr Atan2Variants<float> kAtan2_32f{VecMathAtan2Std_32f, VecMathAtan2Hi_32f, VecMathAtan2Fast_32f};
constexpr Atan2Variants<double> kAtan2_64f{VecMathAtan2Std_64f, VecMathAtan2Hi_64f, VecMathAtan2Fast_64f};

// The results overwrite the copy of x, so these calls have the destination overlap the second
// source. y is left as it was.
template <class T>
std::vector<T> Atan2(VecMathBinary<T>* routine, const std::vector<T>& y, std::vector<T> x) {
  EXPECT_EQ(routine(y.data(), x.data(), x.data(), x.size()), vekResultOk);
  return x;
}

// Points with |x| from `sizes` and |y / x| from `slopes`, in all four quadrants, and then the given (y, x).
template <class T>
void SweepAtan2(const std::string& name, Atan2Variants<T> routines, const std::vector<T>& sizes,
                const std::vector<T>& slopes, std::array<Bound, 3> bounds, std::vector<std::pair<T, T>> points = {}) {
  std::vector<std::pair<T, T>> all;
  // A fixed seed gives the same points on each run.
  Random random(2);
  for (T slope : slopes) {
    const T size = sizes[random() % sizes.size()];
    // The product may round, overflow or underflow. That does no harm, since the oracle gets this
    // same y and not the slope.
    const T y = slope * size;
    all.push_back({y, random() % 2 ? size : -size});
  }
  all.insert(all.end(), points.begin(), points.end());
  std::vector<T> y, x;
  std::vector<Big> want;
  for (const auto& [b, a] : all) {
    y.push_back(b), x.push_back(a);
    // b is y and a is x. Both become 256-bit numbers exactly, and just the result is cut to the
    // sweep's precision.
    want.push_back(Apply(mpfr_atan2, b, a, kSweepBits));
  }
  for (int i = 0; i < 3; ++i)
    ExpectWithin(name + std::array{"Std", "Hi", "Fast"}[i], Atan2(routines[i], y, x), want, bounds[i], all);
}

// The same, held to the routines' records and taking in their worst points.
template <class T>
void SweepAtan2(const std::string& name, Atan2Variants<T> routines, const std::vector<T>& sizes,
                const std::vector<T>& slopes, std::array<VecMathBound, 3> records) {
  std::array<Bound, 3> bounds;
  std::vector<std::pair<T, T>> points;
  for (int i = 0; i < 3; ++i) {
    bounds[i] = Limit(records[i]);
    // The record's first argument is taken as y and its second as x. All three points go to all
    // three routines.
    points.push_back({WorstOf<T>(records[i], 0), WorstOf<T>(records[i], 1)});
  }
  SweepAtan2(name, routines, sizes, slopes, bounds, points);
}

TEST(Atan2, KeepsItsBounds) {
  // |x| keeps away from both ends of the range here; SweepExtremes covers those under a bound of
  // its own.
  SweepAtan2("Float", kAtan2_32f, Arguments<float>().Binades(0x1p-100f, 0x1p110f, 5000).values, AtanArguments<float>(),
             {VecMathAtan2StdBound_32f, VecMathAtan2HiBound_32f, VecMathAtan2FastBound_32f});
  SweepAtan2("Double", kAtan2_64f, Arguments<double>().Binades(0x1p-960, 0x1p990, 5000).values, AtanArguments<double>(),
             {VecMathAtan2StdBound_64f, VecMathAtan2HiBound_64f, VecMathAtan2FastBound_64f});
}

// Takes |x| from the two ends of the range and holds all three variants to one ulp instead of to
// their records.
template <class T>
void SweepExtremes(const std::string& name, Atan2Variants<T> routines, T huge) {
  Arguments<T> sizes, slopes;
  sizes.Binades(0, 2 * std::numeric_limits<T>::min(), 500).Binades(huge, std::numeric_limits<T>::max(), 500);
  // Seven steps either side of 8 times the smallest subnormal gives its multiples 1 to 15, where x
  // has four significant bits at most.
  sizes.Around(8 * std::numeric_limits<T>::denorm_min(), 7);
  slopes.Binades(0x1p-80, 0x1p110, 5000).Between(0, 3, 3000).BothSigns();
  SweepAtan2(name, routines, sizes.values, slopes.values, std::array{Ulps(1), Ulps(1), Ulps(1)});
}

TEST(Atan2, IsWithinAnUlpAtExtremeSizes) {
  SweepExtremes("Float", kAtan2_32f, 0x1p123f);
  SweepExtremes("Double", kAtan2_64f, 0x1p993);
  for (VecMathBinary<double>* routine : kAtan2_64f) {
    // The second point is a quotient of 3 between subnormals, giving atan 3; the third has equal
    // sizes and a negative x, giving 3/4 pi. The fourth quotient, 1.99 * 2^104, is so large that
    // the result rounds to pi / 2.
    EXPECT_EQ(Atan2<double>(routine, {5e-320, 0x3p-1070, 0x1p1000, 1.99 * 0x1p-970, 1e-320},
                            {7e-321, 0x1p-1070, -0x1p1000, 0x1p-1074, 1}),
              (std::vector{1.4316810024252038, 1.2490457723982544, 2.3561944901923448, kPi / 2, 1e-320}));
  }
}

// MPFR follows the C standard on zeros and infinities.
template <class T>
void ExpectSpecialGrid(Atan2Variants<T> routines) {
  const T values[] = {0, -0.0, 5, -5, INFINITY, -INFINITY, NAN};
  std::vector<T> y, x, want;
  for (T ordinate : values) {
    for (T abscissa : values) {
      // Pairs of two ordinary numbers are left to the sweeps, which allow an error; the 45 that
      // remain must match exactly.
      if (std::abs(ordinate) == 5 && std::abs(abscissa) == 5) continue;
      y.push_back(ordinate), x.push_back(abscissa);
      // Rounding straight from 256 bits to T's own precision avoids a double rounding for float.
      want.push_back(Apply(mpfr_atan2, ordinate, abscissa).Round(std::numeric_limits<T>::digits));
    }
  }
  // A second NaN, one bit pattern above NAN, so that the next check can tell which operand's NaN
  // came back.
  const T marked = std::bit_cast<T>(std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(T{NAN}) + 1);
  for (VecMathBinary<T>* routine : routines) {
    EXPECT_TRUE(SameValues(Atan2(routine, y, x), want));
    // With two NaNs the result is that of y, bit for bit; with one, it is that one. NaNs never
    // compare equal, hence SameBits.
    EXPECT_TRUE(std::ranges::equal(Atan2<T>(routine, {marked, NAN, 0}, {NAN, marked, marked}),
                                   std::vector<T>{marked, NAN, marked}, SameBits<T>));
  }
}

TEST(Atan2, MeetsZerosInfinitiesAndNans) {
  ExpectSpecialGrid(kAtan2_32f);
  ExpectSpecialGrid(kAtan2_64f);
}

TEST(Atan2, GivesTheWorkedValues) {
  EXPECT_EQ(Atan2<double>(VecMathAtan2Std_64f, {1, 1, -3}, {1, -1, -4}),
            (std::vector{0.78539816339744828, 2.3561944901923448, -2.498091544796509}));
  EXPECT_EQ(Atan2<double>(VecMathAtan2Hi_64f, {1, 1}, {1, -1}), (std::vector{0.78539816339744828, 2.3561944901923448}));
}

}  // namespace
}  // namespace vek::test
