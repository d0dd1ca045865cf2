#include "tests/vecmath/accuracy.h"

#include <gtest/gtest.h>

namespace vek::test {
namespace {

template <class T>
double Error(T got, const Big& want, Bound::Unit unit) {
  using Limits = std::numeric_limits<T>;
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  const T nearest = sizeof(T) == 4 ? mpfr_get_flt(want.get(), MPFR_RNDN) : mpfr_get_d(want.get(), MPFR_RNDN);
  if (!std::isfinite(nearest) || !std::isfinite(got)) return SameValue(got, nearest) ? 0 : kUnbounded;

  const long double distance = std::abs(mpfr_get_ld((want - got).get(), MPFR_RNDN));
  const long double size = std::abs(mpfr_get_ld(want.get(), MPFR_RNDZ));
  const long double ulp = std::ldexp(1.0L, std::ilogb(std::max<long double>(size, Limits::min())) + 1 - Limits::digits);
  if (unit == Bound::kAbsolute) return distance;
  if (unit == Bound::kUlp) return distance / ulp;
  const long double excess = size < Limits::min() ? distance - ulp : distance;
  return excess > 0 ? excess / size : 0;
}

}  // namespace

double Big::Round(int bits, mpfr_rnd_t rounding) const {
  Big rounded(0, bits);
  mpfr_set(rounded.value_, value_, rounding);
  return mpfr_get_d(rounded.value_, MPFR_RNDN);
}

Big Apply(MpfrUnary* function, const Big& x, int bits) {
  Big result(0, bits);
  function(result.get(), x.get(), MPFR_RNDN);
  return result;
}

Big Apply(MpfrBinary* function, const Big& a, const Big& b, int bits) {
  Big result(0, bits);
  function(result.get(), a.get(), b.get(), MPFR_RNDN);
  return result;
}

template <class T>
void ExpectWithin(const std::string& name, const std::vector<T>& got, const std::vector<Big>& want, Bound bound,
                  const std::vector<T>& args) {
  ASSERT_FALSE(want.empty());
  std::vector<double> errors;
  for (size_t i = 0; i < want.size(); ++i) errors.push_back(Error(got[i], want[i], bound.unit));
  const size_t worst = std::max_element(errors.begin(), errors.end()) - errors.begin();
  testing::Test::RecordProperty(name, Describe(errors[worst]));
  EXPECT_LE(errors[worst], bound.limit) << name << " of " << Describe(args[worst]) << " is " << Describe(got[worst])
                                        << ", not " << Describe(want[worst].Round());
}

template <class T>
void ExpectAccuracy(const std::function<Big(const Big&)>& oracle, const std::vector<T>& args,
                    const std::vector<Variant<T>>& variants) {
  std::vector<Big> want;
  want.reserve(args.size());
  for (T x : args) want.push_back(oracle(Big(x, 53)));
  for (const Variant<T>& variant : variants) {
    std::vector<T> got(args.size());
    EXPECT_GE(variant.routine(args.data(), got.data(), args.size()), 0) << variant.name;
    ExpectWithin(variant.name, got, want, variant.bound, args);
  }
}

template void ExpectWithin(const std::string&, const std::vector<float>&, const std::vector<Big>&, Bound,
                           const std::vector<float>&);
template void ExpectWithin(const std::string&, const std::vector<double>&, const std::vector<Big>&, Bound,
                           const std::vector<double>&);
template void ExpectAccuracy(const std::function<Big(const Big&)>&, const std::vector<float>&,
                             const std::vector<Variant<float>>&);
template void ExpectAccuracy(const std::function<Big(const Big&)>&, const std::vector<double>&,
                             const std::vector<Variant<double>>&);

}  // namespace vek::test
