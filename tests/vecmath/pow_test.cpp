/*
 * Checks raising an array to one fixed power against MPFR, against exact results, and against the
 * routines that serve special exponents. ToThe binds an exponent to one of the three variants, and
 * all tests but the last build on it. Bases picks arguments from the wanted size of the result,
 * and ExpectPowers holds the variants to their records. ExpectSame compares a power with another
 * routine or with plain multiplication. The last test runs under a changed MXCSR.
 */
#include "tests/support/fp_state.h"
#include "tests/vecmath/accuracy.h"
#include "tests/vecmath/known_values.h"
#include "vecmath/dispatch.h"

namespace vek::test {
namespace {

using Routine = std::function<VekResult(const double*, double*, int)>;

constexpr double kInfinite = kInf<double>, kNan = kInvalid<double>;
// Indexed by VecMathAccuracy, so the order has to follow that enumeration.
constexpr std::array kVariants = {VecMathPowxStd_64f, VecMathDispatchPowxHi_64f, VecMathPowxFast_64f};

Routine ToThe(double c, VecMathAccuracy accuracy) {
  return [=](const double* src, double* dst, int len) { return kVariants[accuracy](src, dst, len, c); };
}

// The bases whose powers run from 2^low to 2^high, as far as there are any.
std::vector<double> Bases(double c, double low, double high, int count = 1500) {
  // x^c = 2^log gives x = 2^(log/c). For c = 0.3 and log = -1000 that is about 2^-3333, far below
  // the smallest positive double, so the clamp keeps the base positive and finite. With a negative
  // c the end for low is the larger base.
  const auto base = [=](double log) { return std::clamp(std::exp2(log / c), kTiniest<double>, kMax<double>); };
  return Arguments<double>().Binades(base(low), base(high), count).values;
}

// Holds the three routines to their records, for a large power to the records of large powers. A record's worst base
// joins the sweep of its own power.
void ExpectPowers(double c, const std::vector<double>& bases, bool large) {
  const std::string power = "_" + Describe(c);
  std::vector<Variant<double>> variants;
  const std::array records = {large ? VecMathPowxStdLargeBound_64f : VecMathPowxStdBound_64f,
                              large ? VecMathPowxHiLargeBound_64f : VecMathPowxHiBound_64f, VecMathPowxFastBound_64f};
  for (VecMathAccuracy accuracy : {kVecMathStd, kVecMathHi, kVecMathFast}) {
    const VecMathBound& record = records[accuracy];
    variants.push_back({std::array{"Std", "Hi", "Fast"}[accuracy] + power, ToThe(c, accuracy), Limit(record, c)});
    if (record.worst[1] == c) variants.back().worst = {record.worst[0]};
  }
  ExpectAccuracy<double>([=](const Big& x) { return Apply(mpfr_pow, x, c, kSweepBits); }, bases, variants);
}

TEST(Powx, KeepsToItsBounds) {
  for (double c : {1e-9, 0.3, -0.9, 2.5, -7.0, 31.4159}) {
    ExpectPowers(c, Bases(c, -1000, 1023), false);
    // Whatever the sign of c, these ends put the bases between 1/2 and 2, around the zero of the
    // logarithm: for c = 2.5, 2^(-2.5/2.5) is 0.5.
    ExpectPowers(c, Bases(c, -std::abs(c), std::abs(c)), false);
  }
  // The sweep runs past both ends of the double range, since 2^-1090 rounds to zero and 2^1030 to
  // infinity.
  for (double c : {1021.9, -3000.5, 123456.789, -1.1e6, 3.3e9, 7e15}) ExpectPowers(c, Bases(c, -1090, 1030), true);
}

TEST(Powx, CalloutKeepsToItsBound) {
  const auto expect = [](double c, const std::vector<double>& bases) {
    ExpectAccuracy<double>([=](const Big& x) { return Apply(mpfr_pow, x, c, kSweepBits); }, bases,
                           {{"Special_" + Describe(c), ToThe(c, kVecMathFast), Ulps(0.51)}});
  };
  expect(0.37, Arguments<double>().Binades(kTiniest<double>, 0x1p-1023, 3000).values);
  // One exponent is odd and one even, as the sign of a negative base's power depends on that.
  for (double c : {11.0, -12.0})
    expect(c, Arguments<double>().Binades(-0x1p-80, -0x1p80, 3000).Between(-1.05, -0.95, 3000).values);
  // The results are subnormal or zero in the first sweep and cross the overflow threshold near
  // 2^1024 in the second.
  for (double c : {2.5, -33.3}) expect(c, Bases(c, -1090, -1022.01, 5000)), expect(c, Bases(c, 1022, 1025));
}

TEST(Powx, KnownValues) {
  struct Case {
    double x, c, want;
    VecMathErrorClass error = VecMathErrorNone;
  };
  // The same signalling NaN gives 1 to the power 0, passes unchanged to the power 1 and comes back
  // quiet to the power 2.5, so these three exponents need different handling.
  const double signalling = kSignalling<double>, quieted = kQuieted<double>;
  // clang-format off
  const Case cases[] = {
      {signalling, 0, 1}, {kInfinite, -0.0, 1}, {signalling, 1, signalling}, {-3, 2, 9}, {1e200, 2, kInfinite},
      {1, signalling, 1}, {1, 1e307, 1}, {1, 2.5, 1}, {signalling, 2.5, quieted}, {2.5, signalling, quieted},
      {4, 2.5, 32}, {-2, 11, -2048}, {-2, 10, 1024}, {3, 1e-300, 1}, {0x1p-1074, 0.25, 1.4908919308538355e-81},
      {2, 1022, 0x1p1022}, {2, 1024, kInfinite}, {-2, 1025, -kInfinite}, {2, -1074.5, 0x1p-1074}, {2, -1075, 0},
      {-2, -1075, 0}, {-2, -1101, -0.0}, {1 + 0x1p-52, 1e307, kInfinite}, {1 - 0x1p-53, 1e307, 0},
      {0, -2.5, kInfinite, VecMathErrorDomain}, {-0.0, -5, -kInfinite, VecMathErrorDomain}, {-0.0, 11, -0.0},
      {-0.0, -kInfinite, kInfinite, VecMathErrorDomain}, {-0.0, -1, -kInfinite, VecMathErrorSingularity},
      {-1, kInfinite, 1}, {-1, 0x1p53 - 1, -1}, {-1, 1e300, 1}, {-1, 2.5, kNan, VecMathErrorDomain},
      {-2, 0x1p51 + 0.5, kNan, VecMathErrorDomain}, {-2, 0.25, kNan, VecMathErrorDomain},
      {0.5, kInfinite, 0}, {-0.5, -kInfinite, kInfinite}, {2, -kInfinite, 0}, {-2, kInfinite, kInfinite},
      {kInfinite, -2.5, 0}, {-kInfinite, 11, -kInfinite}, {-kInfinite, -11, -0.0}, {-kInfinite, 2.5, kInfinite},
  };
  // clang-format on
  for (const auto& [x, c, want, error] : cases) {
    SCOPED_TRACE("to the " + Describe(c));
    ExpectKnown<double>({ToThe(c, kVecMathStd), ToThe(c, kVecMathHi), ToThe(c, kVecMathFast)}, {{x, want, error}});
  }
  ExpectKnown<double>({ToThe(0.3, kVecMathStd), ToThe(0.3, kVecMathHi)}, {{10, 1.9952623149688795}});
  ExpectKnown<double>({ToThe(1021.9, kVecMathStd)}, {{2, 4.1932675087143536e+307}});
  ExpectKnown<double>({ToThe(1021.9, kVecMathHi)}, {{2, 4.193267508714354e+307}});
  ExpectKnown<double>({ToThe(0.25, kVecMathFast)}, {{2, 1.1892071064873804}});
  // The pole at zero is a Domain error for -3 but a Singularity for -1, which matches the inverse
  // routine.
  ExpectKnown<double>({ToThe(-3, kVecMathHi)}, {{-0.0, -kInfinite, VecMathErrorDomain}});
}

void ExpectSame(const Routine& got, const Routine& want) {
  const std::vector<double> src = Generate<double>(500, Mixed<double>);
  std::vector<double> a(src.size()), b(src.size());
  EXPECT_EQ(got(src.data(), a.data(), src.size()), want(src.data(), b.data(), src.size()));
  EXPECT_TRUE(SameValues(a, b));
  // These checks concern got alone, because a want written as a lambda has no argument checks.
  EXPECT_EQ(got(nullptr, a.data(), 0), vekResultBadLength);
  EXPECT_EQ(got(nullptr, a.data(), 1), vekResultNullPointer);
}

TEST(Powx, HandsRootsToTheirRoutines) {
  const std::pair<double, std::array<VecMathUnary<double>*, 3>> rows[] = {
      {-1, {VecMathInvStd_64f, VecMathInvHi_64f, VecMathInvFast_64f}},
      {0.5, {VecMathSqrtStd_64f, VecMathSqrtHi_64f, VecMathSqrtFast_64f}},
      {-0.5, {VecMathInvSqrtStd_64f, VecMathInvSqrtHi_64f, VecMathInvSqrtFast_64f}},
      {1.5, {VecMathPow3o2Std_64f, VecMathPow3o2Hi_64f, VecMathPow3o2Fast_64f}}};
  for (const auto& [c, routines] : rows)
    for (VecMathAccuracy accuracy : {kVecMathStd, kVecMathHi, kVecMathFast})
      ExpectSame(ToThe(c, accuracy), routines[accuracy]);
  // A third has no exact double, so the exponents are the nearest ones, and here Fast alone has to
  // match the cube root routines.
  ExpectSame(ToThe(1.0 / 3, kVecMathFast), VecMathCbrtFast_64f);
  ExpectSame(ToThe(-1.0 / 3, kVecMathFast), VecMathInvCbrtFast_64f);
  ExpectSame(ToThe(2.0 / 3, kVecMathFast), VecMathPow2o3Fast_64f);
}

TEST(Powx, MultipliesOutSmallIntegerPowers) {
  for (VecMathAccuracy accuracy : {kVecMathStd, kVecMathFast}) {
    for (int n = -4; n <= 9; ++n) {
      SCOPED_TRACE(n);
      ExpectSame(ToThe(n, accuracy), [=](const double* src, double* dst, int len) {
        std::fill_n(dst, len, 1);
        // The order of the multiplications matters, as each one rounds: n = 3 is x*(x*(x*1)).
        for (int factor = 0; factor < std::abs(n); ++factor)
          std::transform(src, src + len, dst, dst, std::multiplies());
        // For a negative n the product is inverted, not the base: n = -2 gives 1/(x*x), and the
        // inverse's status is the one expected.
        return n >= 0 ? vekResultOk : (accuracy == kVecMathStd ? VecMathInvStd_64f : VecMathInvFast_64f)(dst, dst, len);
      });
    }
  }
}

TEST(Powx, LooksAtTheExponentWithoutTheCallersMode) {
  double x = 0;
  // With subnormals read as zero the exponent would look like 0 and the result would be 1 instead
  // of 0.
  RunUnderMxcsr(mxcsr::kDenormalsAreZero, [&] { VecMathPowxStd_64f(&x, &x, 1, kTiniest<double>); });
  EXPECT_EQ(x, 0);
}

}  // namespace
}  // namespace vek::test
