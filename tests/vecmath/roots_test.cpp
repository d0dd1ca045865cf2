/*
 * Checks the inverse, the square and cube roots and related powers in two ways: error against MPFR
 * over wide sweeps, and single results fixed to the bit. Positives and Subnormals build most of
 * the sweeps, and the tests add signs or range ends that suit the function. The references are
 * MPFR functions or small combinations of them in Big. For the fixed values, helper functions
 * append special arguments that several routines share, so the list in a test shows what is
 * particular to its routine.
 */
#include "tests/vecmath/accuracy.h"
#include "tests/vecmath/known_values.h"
#include "vecmath/dispatch.h"

namespace vek::test {
namespace {

constexpr int kCount = 10000;
constexpr double kInfinite = kInf<double>, kNan = kInvalid<double>;

template <class T>
Arguments<T> Subnormals() {
  // Dividing by 1.001 keeps the upper end below the first normal number. The subnormals also serve
  // alone, where the callouts are held to a tighter bound.
  return Arguments<T>().Binades(kTiniest<T>, kMin<T> / 1.001, kCount / 4).Around(20 * kTiniest<T>, 19);
}

// Every binade, the first few densely, and the ends of the kernels' ranges.
template <class T>
Arguments<T> Positives(std::initializer_list<T> edges = {}) {
  Arguments<T> args = Subnormals<T>();
  // The stretch from 1 to 8 covers a whole period of the roots: cbrt(8x) is 2*cbrt(x) and sqrt(4x)
  // is 2*sqrt(x), so other normal arguments differ from these by scaling.
  args.Binades(kMin<T>, kMax<T>, kCount)
      .Binades(1, 8, kCount)
      .Binades(kMax<T> / 8, kMax<T>, kCount / 10)
      .Around(kMin<T>);
  for (T edge : edges) args.Around(edge);
  return args;
}

Big Inverse(const Big& x) { return 1 / x; }
Big ThreeHalves(const Big& x) { return x * Apply(mpfr_sqrt, x); }
Big InverseCbrt(const Big& x) { return 1 / Apply(mpfr_cbrt, x); }
// Squaring first makes the reference positive for a negative x: -8 gives 64 and then 4.
Big TwoThirds(const Big& x) { return Apply(mpfr_cbrt, x * x); }

TEST(Inv, KeepsToItsBounds) {
  // The edges lie where the inverse nears or leaves the normal range: 1/2^-1024 overflows, and
  // 1/2^1022 is 2^-1022, the smallest normal number.
  ExpectAccuracy<double>(
      Inverse, Positives({0x1p-1024, 0x1p-1021, 0x1p1022}).BothSigns().values,
      {VARIANT(VecMathInvStd_64f, VecMathInvStdBound_64f), VARIANT(VecMathInvHi_64f, VecMathInvHiBound_64f),
       VARIANT(VecMathInvFast_64f, VecMathInvFastBound_64f)});
}

TEST(Sqrt, KeepsToItsBounds) {
  ExpectAccuracy<double>(
      mpfr_sqrt, Positives({0x1p1022}).values,
      {VARIANT(VecMathSqrtStd_64f, VecMathSqrtStdBound_64f), VARIANT(VecMathDispatchSqrtHi_64f, VecMathSqrtHiBound_64f),
       VARIANT(VecMathSqrtFast_64f, VecMathSqrtFastBound_64f)});
  ExpectAccuracy<double>(mpfr_rec_sqrt, Positives({0x1p-1020, 0x1p-970, 0x1p1022}).values,
                         {VARIANT(VecMathInvSqrtStd_64f, VecMathInvSqrtStdBound_64f),
                          VARIANT(VecMathInvSqrtHi_64f, VecMathInvSqrtHiBound_64f),
                          VARIANT(VecMathInvSqrtFast_64f, VecMathInvSqrtFastBound_64f)});
}

TEST(Pow3o2, KeepsToItsBounds) {
  // x^1.5 leaves the range long before x does, so Positives would not fit: 2^681 already gives
  // 2^1021.5, and 2^684 would give 2^1026.
  ExpectAccuracy<double>(
      ThreeHalves, Arguments<double>().Binades(0x1p-640, 0x1p681, kCount).Binades(1, 4, kCount).values,
      {VARIANT(VecMathPow3o2Std_64f, VecMathPow3o2StdBound_64f), VARIANT(VecMathPow3o2Hi_64f, VecMathPow3o2HiBound_64f),
       VARIANT(VecMathPow3o2Fast_64f, VecMathPow3o2FastBound_64f)});
  // Near both ends the Hi routine is held to a separate record. The lowest base, 2^-716, has the
  // power 2^-1074, the smallest subnormal.
  Arguments<double> ends;
  ends.Binades(0x1p-716, 0x1p-640, kCount).Binades(0x1p680, 0x1p684, kCount);
  ExpectAccuracy<double>(ThreeHalves, ends.values, {VARIANT(VecMathPow3o2Hi_64f, VecMathPow3o2HiEdgeBound_64f)});
}

TEST(Cbrt, KeepsToItsBounds) {
  ExpectAccuracy<float>(
      mpfr_cbrt, Positives<float>().BothSigns().values,
      {VARIANT(VecMathDispatchCbrtStd_32f, VecMathCbrtStdBound_32f), VARIANT(VecMathCbrtHi_32f, VecMathCbrtHiBound_32f),
       VARIANT(VecMathCbrtFast_32f, VecMathCbrtFastBound_32f)});
  const std::vector<double> args = Positives<double>().BothSigns().values, subnormals = Subnormals<double>().values;
  ExpectAccuracy<double>(mpfr_cbrt, args, {VARIANT(VecMathCbrtFast_64f, VecMathCbrtFastBound_64f)});
  ExpectAccuracy<double>(InverseCbrt, args, {VARIANT(VecMathInvCbrtFast_64f, VecMathInvCbrtFastBound_64f)});
  ExpectAccuracy<double>(TwoThirds, args, {VARIANT(VecMathPow2o3Fast_64f, VecMathPow2o3FastBound_64f)});

  // The callouts are far better than the kernels; the two that work in pairs of doubles all but round correctly.
  ExpectAccuracy<double>(mpfr_cbrt, subnormals, {{"CbrtSpecial", VecMathCbrtFast_64f, Ulps(0.55)}});
  ExpectAccuracy<double>(InverseCbrt, subnormals, {{"InvCbrtSpecial", VecMathInvCbrtFast_64f, Ulps(0.55)}});
  ExpectAccuracy<double>(TwoThirds, subnormals, {{"Pow2o3Special", VecMathPow2o3Fast_64f, Ulps(1)}});
}

// The value at -infinity is left to the caller, because it differs: the inverse and the inverse
// cube root give -0.0, while the inverse square root reports a domain error.
std::vector<Known<double>> WithPoleAtZero(std::vector<Known<double>> cases) {
  cases.insert(cases.end(), {{0, kInfinite, VecMathErrorSingularity},
                             {-0.0, -kInfinite, VecMathErrorSingularity},
                             {kInfinite, 0},
                             {kSignalling<double>, kQuieted<double>}});
  return cases;
}

std::vector<Known<double>> WithoutNegatives(std::vector<Known<double>> cases) {
  // -0.0 must not join these: the square root returns it unchanged, and the inverse square root
  // has a pole there.
  for (double negative : {-1.0, -kTiniest<double>, -kInfinite}) cases.push_back({negative, kNan, VecMathErrorDomain});
  return cases;
}

TEST(Inv, KnownValues) {
  // 2^-1024 is finite but its inverse is not, and that infinity comes without an error class,
  // unlike the one at zero. 2^-1023 is subnormal too, yet its inverse 2^1023 still fits.
  ExpectKnown<double>(
      {VecMathInvStd_64f, VecMathInvHi_64f, VecMathInvFast_64f},
      WithPoleAtZero({{-kInfinite, -0.0}, {0x1p-1024, kInfinite}, {0x1p-1023, 0x1p1023}, {-0x1p1023, -0x1p-1023}}));
}

TEST(Sqrt, KnownValues) {
  ExpectKnown<double>({VecMathSqrtStd_64f, VecMathSqrtHi_64f, VecMathSqrtFast_64f},
                      WithoutNegatives({{0, 0},
                                        {-0.0, -0.0},
                                        {kInfinite, kInfinite},
                                        {kSignalling<double>, kQuieted<double>},
                                        {0x1p-1074, 0x1p-537},
                                        {0x1p1022, 0x1p511},
                                        {kMax<double>, 1.3407807929942596e154}}));
  ExpectKnown<double>({VecMathSqrtHi_64f}, {{4, 2}, {2.25, 1.5}, {0x1p-1022, 0x1p-511}});
  // The largest double is 2^1024*(1 - 2^-53), so its inverse root is about 2^-512*(1 + 2^-54),
  // which rounds to 2^-512.
  ExpectKnown<double>(
      {VecMathInvSqrtStd_64f, VecMathInvSqrtHi_64f, VecMathInvSqrtFast_64f},
      WithoutNegatives(WithPoleAtZero({{0x1p-1074, 0x1p537}, {0x1p1022, 0x1p-511}, {kMax<double>, 0x1p-512}})));
  ExpectKnown<double>({VecMathInvSqrtHi_64f}, {{1e-300, 1e150}});
}

TEST(Pow3o2, KnownValues) {
  // This argument and its neighbour below mark the step from the smallest subnormal to zero.
  constexpr double kFirstNonzero = 2.8951698254848321e-216;
  // Unlike the square root, this power turns -0.0 into +0 and passes a signalling NaN through
  // unquieted. The two arguments near 3.185e205 lie on either side of overflow, which gives
  // infinity without an error class.
  ExpectKnown<double>({VecMathPow3o2Std_64f, VecMathPow3o2Hi_64f, VecMathPow3o2Fast_64f},
                      WithoutNegatives({{-0.0, 0},
                                        {kInfinite, kInfinite},
                                        {kSignalling<double>, kSignalling<double>},
                                        {3.1852513365225147e+205, kMax<double>},
                                        {3.1852513365225151e+205, kInfinite},
                                        {0x1.00001p681, 3.1779070614112132e+307},
                                        {0x1.fffffffffffffp-681, 0x1p-1020 - 0x1p-1072},
                                        {kFirstNonzero, 0x1p-1074},
                                        {std::nextafter(kFirstNonzero, 0), 0},
                                        {0x1p682, 0x1p1023}}));
  ExpectKnown<double>({VecMathPow3o2Hi_64f}, {{4, 8}, {9, 27}, {0x1p-680, 0x1p-1020}});
}

template <class T>
std::vector<Known<T>> WithCbrtSpecials(std::vector<Known<T>> cases) {
  // The cube root is odd and maps zeros and infinities to themselves, sign included.
  for (T x : {T{0}, -T{0}, kInf<T>, -kInf<T>}) cases.push_back({x, x});
  cases.push_back({kSignalling<T>, kQuieted<T>});
  return cases;
}

TEST(Cbrt, KnownValues) {
  ExpectKnown<float>({VecMathCbrtStd_32f, VecMathCbrtHi_32f, VecMathCbrtFast_32f},
                     WithCbrtSpecials<float>(
                         {{-kTiniest<float>, -1.11903471e-15f}, {kMin<float> - kTiniest<float>, 2.27373662e-13f}}));
  // The variants are approximations with their own last digits, so they get separate lists: the
  // root of 27 is 2.99999952 in Std and 3 in Hi. A change in a kernel's arithmetic can show up
  // here even when it stays within the bounds.
  ExpectKnown<float>({VecMathCbrtStd_32f},
                     {{-8, -2}, {1000, 10}, {27, 2.99999952f}, {2, 1.25992095f}, {kMax<float>, 6.98146410e12f}});
  ExpectKnown<float>({VecMathCbrtHi_32f},
                     {{-8, -2}, {1000, 10}, {27, 3}, {2, 1.25992107f}, {kMax<float>, 6.98146357e12f}});
  ExpectKnown<float>({VecMathCbrtFast_32f},
                     {{1, 1.0000267f}, {-27, -3.00002813f}, {2, 1.25995457f}, {kMax<float>, 6.98151128e+12f}});

  constexpr double kLastSubnormal = kMin<double> - kTiniest<double>;
  // 1074 is divisible by 3, so the root of -2^-1074 is exactly -2^-358, and it must come out exact
  // although Fast is inexact even at 1.
  ExpectKnown<double>({VecMathCbrtFast_64f}, WithCbrtSpecials<double>({{1, 1.0000000023437741},
                                                                       {-27, -3.0000000008832344},
                                                                       {2, 1.2599210528478435},
                                                                       {kMax<double>, 5.643803095007713e+102},
                                                                       {-0x1p-1074, -0x1p-358},
                                                                       {kLastSubnormal, 2.8126442852362615e-103}}));
  ExpectKnown<double>({VecMathInvCbrtFast_64f}, WithPoleAtZero({{-8, -0.49999999994574318},
                                                                {2, 0.79370052589797235},
                                                                {kMax<double>, 1.7718548704245085e-103},
                                                                {-kInfinite, -0.0},
                                                                {-0x1p-1074, -0x1p358},
                                                                {kLastSubnormal, 3.5553731598732904e+102}}));
  // Squaring removes the sign, so -0.0 gives 0, -infinity gives infinity and -2^-1074 gives
  // 2^(-1074*2/3) = 2^-716. WithCbrtSpecials would not fit, as it expects signs to be kept.
  ExpectKnown<double>({VecMathPow2o3Fast_64f}, {{-8, 4.000000006589743},
                                                {1000, 100},
                                                {kMax<double>, 3.185251336871556e205},
                                                {-0.0, 0},
                                                {-kInfinite, kInfinite},
                                                {kSignalling<double>, kQuieted<double>},
                                                {-0x1p-1074, 0x1p-716},
                                                {kLastSubnormal, 7.910967875272201e-206}});
}

}  // namespace
}  // namespace vek::test
