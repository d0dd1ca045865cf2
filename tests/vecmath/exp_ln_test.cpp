/*
 * Checks the exponential and natural logarithm routines in both precisions. Each function has a
 * builder of arguments for a sweep against MPFR, and a table of special cases that is joined with
 * exact results and error codes. The sweeps reach the Std variants, and the double Hi logarithm,
 * through the VecMathDispatch functions, whereas the known values are asked of the routines
 * directly.
 */
#include "tests/vecmath/accuracy.h"
#include "tests/vecmath/known_values.h"
#include "vecmath/dispatch.h"

namespace vek::test {
namespace {

constexpr int kCount = 20000;

// The range is split at plus and minus kernelLimit: most arguments fall between, and a tenth of
// kCount goes to each tail, out to lowest and highest.
template <class T>
std::vector<T> ExpArguments(T lowest, T kernelLimit, T highest) {
  Arguments<T> args;
  // BothSigns comes before the signed ranges, so it doubles just these 2000 + 5000 + 9 values. The
  // whole sweep has 38018 arguments.
  args.Binades(kTiniest<T>, kernelLimit, kCount / 10).Between(0, 2, kCount / 4).Around(kernelLimit).BothSigns();
  args.Between(-kernelLimit, kernelLimit, kCount).Between(lowest, -kernelLimit, kCount / 10);
  return args.Between(kernelLimit, highest, kCount / 10).values;
}

TEST(Exp, KeepsToItsBounds) {
  // The outer limits lie past the last finite and last nonzero results, near 88.72 and -103.97, so
  // the sweep also demands infinities and tiny or zero results.
  ExpectAccuracy<float>(
      mpfr_exp, ExpArguments<float>(-105, 87.3365402f, 89),
      {VARIANT(VecMathDispatchExpStd_32f, VecMathExpStdBound_32f), VARIANT(VecMathExpHi_32f, VecMathExpHiBound_32f),
       VARIANT(VecMathExpFast_32f, VecMathExpFastBound_32f)});
  ExpectAccuracy<double>(
      mpfr_exp, ExpArguments<double>(-746, 708.39599609375, 710),
      {VARIANT(VecMathDispatchExpStd_64f, VecMathExpStdBound_64f), VARIANT(VecMathExpHi_64f, VecMathExpHiBound_64f),
       VARIANT(VecMathExpFast_64f, VecMathExpFastBound_64f)});
}

// firstInfinite is the smallest argument whose result overflows, and lastNonzero the lowest that
// still gives the smallest subnormal. One step below it the result is 0, again with an underflow.
// Infinite arguments give their limits with no error listed.
template <class T>
std::vector<Known<T>> ExpSpecials(T firstInfinite, T lastNonzero) {
  return {{0, 1},
          {-0.0, 1},
          {kTiniest<T>, 1},
          {kInf<T>, kInf<T>},
          {-kInf<T>, 0},
          {kSignalling<T>, kQuieted<T>},
          {firstInfinite, kInf<T>, VecMathErrorOverflow},
          {lastNonzero, kTiniest<T>, VecMathErrorUnderflow},
          {std::nextafter(lastNonzero, -kInf<T>), 0, VecMathErrorUnderflow}};
}

TEST(Exp, KnownValues) {
  ExpectKnown<float>({VecMathExpStd_32f, VecMathExpHi_32f, VecMathExpFast_32f}, ExpSpecials(88.7228394f, -103.972076f));
  // Neighbouring floats straddle the smallest normal result: -87.3365402 stays just above it,
  // while -87.3365479 falls below and reports an underflow. At -100 the true value is about 26.55
  // times the smallest subnormal, hence 27.
  ExpectKnown<float>({VecMathExpStd_32f}, {{1, 2.71828198f},
                                           {10, 22026.4688f},
                                           {87.3365402f, 8.50702064e+37f},
                                           {-87.3365402f, 1.17549968e-38f},
                                           {88.7228317f, 3.40279892e+38f},
                                           {-87.3365479f, 1.17549085e-38f, VecMathErrorUnderflow},
                                           {-100, 27 * kTiniest<float>, VecMathErrorUnderflow}});
  // Hi differs from Std in the last digits at these arguments, so it has its own rows.
  ExpectKnown<float>({VecMathExpHi_32f}, {{88.7228317f, 3.40279852e+38f},
                                          {-87.3365402f, 1.17549968e-38f},
                                          {-87.3365479f, 1.17549071e-38f, VecMathErrorUnderflow}});

  std::vector<Known<double>> cases = ExpSpecials(709.78271289338409, -745.1332191019411);
  // 709.782712893384 is the double just below the first that overflows. The other two are
  // neighbours on either side of the underflow limit.
  cases.insert(cases.end(), {{709.782712893384, 1.7976931348622732e+308},
                             {-708.3964185322641, 2.2250738585072626e-308},
                             {-708.39641853226419, 2.2250738585070097e-308, VecMathErrorUnderflow}});
  ExpectKnown<double>({VecMathExpStd_64f, VecMathExpHi_64f, VecMathExpFast_64f}, cases);
}

template <class T>
std::vector<T> LnArguments() {
  Arguments<T> args;
  // The first range covers normal numbers and the second subnormals, with the neighbours of kMin
  // joining the two.
  args.Binades(kMin<T>, kMax<T>, kCount / 2).Binades(kTiniest<T>, kMin<T>, kCount / 10).Around(kMin<T>);
  // Near 1 the logarithm passes through zero, so a small absolute error is a large relative one;
  // half of kCount goes within a hundredth of it.
  return args.Between(0.5, 2, kCount).Between(0.99, 1.01, kCount / 2).Around(1).Around(2.0 / 3).Around(4.0 / 3).values;
}

TEST(Ln, KeepsToItsBounds) {
  ExpectAccuracy<float>(
      mpfr_log, LnArguments<float>(),
      {VARIANT(VecMathDispatchLnStd_32f, VecMathLnStdBound_32f), VARIANT(VecMathLnHi_32f, VecMathLnHiBound_32f),
       VARIANT(VecMathLnFast_32f, VecMathLnFastBound_32f)});
  ExpectAccuracy<double>(
      mpfr_log, LnArguments<double>(),
      {VARIANT(VecMathDispatchLnStd_64f, VecMathLnStdBound_64f), VARIANT(VecMathDispatchLnHi_64f, VecMathLnHiBound_64f),
       VARIANT(VecMathLnFast_64f, VecMathLnFastBound_64f)});
}

template <class T>
std::vector<Known<T>> WithLnSpecials(std::vector<Known<T>> cases) {
  cases.insert(cases.end(), {{1, 0}, {kInf<T>, kInf<T>}, {kSignalling<T>, kQuieted<T>}});
  // Both zeros are a singularity, the sign of -0.0 notwithstanding, while the smallest negative
  // number below is already a domain error.
  for (T zero : {0.0, -0.0}) cases.push_back({zero, -kInf<T>, VecMathErrorSingularity});
  for (T negative : {T{-1}, -kTiniest<T>, -kInf<T>}) cases.push_back({negative, kInvalid<T>, VecMathErrorDomain});
  return cases;
}

TEST(Ln, KnownValues) {
  ExpectKnown<float>({VecMathLnStd_32f, VecMathLnHi_32f, VecMathLnFast_32f},
                     WithLnSpecials<float>({{2, 0.693147182f},
                                            {kMin<float>, -87.3365479f},
                                            {kMax<float>, 88.7228394f},
                                            {kTiniest<float>, -103.278931f}}));
  ExpectKnown<float>({VecMathLnStd_32f, VecMathLnHi_32f}, {{10, 2.30258512f}});
  // Fast is about 2.2e-5 below the other two at 10, so it can't share their row.
  ExpectKnown<float>({VecMathLnFast_32f}, {{10, 2.30256319f}});
  // The neighbours of 1 test cancellation: ln(1 + 2^-52) is about 2^-52 - 2^-105, which is the
  // double just below 2^-52 and not 2^-52 itself.
  ExpectKnown<double>({VecMathLnStd_64f, VecMathLnHi_64f, VecMathLnFast_64f},
                      WithLnSpecials<double>({{0.5, -0.69314718055994529},
                                              {1 - 0x1p-53, -1.1102230246251565e-16},
                                              {1 + 0x1p-52, 2.2204460492503128e-16},
                                              {kMin<double>, -708.39641853226408},
                                              {kMax<double>, 709.78271289338397},
                                              {kTiniest<double>, -744.44007192138122}}));
}

}  // namespace
}  // namespace vek::test
