/*
 * Measures how far computed results lie from MPFR's true values and fails a test when the largest
 * error passes its bound. ExpectAccuracy adds the worst arguments of all variants to the sweep,
 * asks the oracle once for each argument, then runs the variants in turn over the same input.
 * ExpectWithin turns each result into an error in the bound's unit and judges the largest.
 */
#include "tests/vecmath/accuracy.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

template <class T>
double Error(T got, const Big& want, Bound::Unit unit) {
  using Limits = std::numeric_limits<T>;
  // Exceeds any finite limit, so a wrong infinity or NaN fails whatever the unit.
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  const T nearest = sizeof(T) == 4 ? mpfr_get_flt(want.get(), MPFR_RNDN) : mpfr_get_d(want.get(), MPFR_RNDN);
  if (!std::isfinite(nearest) || !std::isfinite(got)) return SameValue(got, nearest) ? 0 : kUnbounded;

  // The difference is taken in MPFR before the conversion, so cancellation between two close
  // values costs no accuracy.
  const long double distance = std::abs(mpfr_get_ld((want - got).get(), MPFR_RNDN));
  // Rounding toward zero keeps a value just below a power of two in its own binade; rounding up
  // would double the ulp.
  const long double size = std::abs(mpfr_get_ld(want.get(), MPFR_RNDZ));
  // For a float of size 1 this is 2^(0 + 1 - 24) = 2^-23. The clamp to the smallest normal number
  // gives subnormals their fixed spacing, 2^-149.
  const long double ulp = std::ldexp(1.0L, std::ilogb(std::max<long double>(size, Limits::min())) + 1 - Limits::digits);
  if (unit == Bound::kAbsolute) return distance;
  if (unit == Bound::kUlp) return distance / ulp;
  const long double excess = size < Limits::min() ? distance - ulp : distance;
  // Testing the excess first also avoids 0 / 0 where the true value is zero.
  return excess > 0 ? excess / size : 0;
}

}  // namespace

std::string Hex(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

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

template <class T, class A>
void ExpectWithin(const std::string& name, const std::vector<T>& got, const std::vector<Big>& want, Bound bound,
                  const std::vector<A>& args) {
  // With no errors, errors[worst] below would read past the end.
  ASSERT_FALSE(want.empty());
  std::vector<double> errors;
  for (size_t i = 0; i < want.size(); ++i) errors.push_back(Error(got[i], want[i], bound.unit));
  const size_t worst = std::max_element(errors.begin(), errors.end()) - errors.begin();
  testing::Test::RecordProperty(name, Describe(errors[worst]));
  std::printf("%s: %.3g%s at %s\n", name.c_str(), errors[worst], bound.unit == Bound::kUlp ? " ulp" : "",
              Hex(args[worst]).c_str());
  EXPECT_LE(errors[worst], bound.limit) << name << " of " << Hex(args[worst]) << " is " << Describe(got[worst])
                                        << ", not " << Describe(want[worst].Round());
}

template <class T>
void ExpectAccuracy(const std::function<Big(const Big&)>& oracle, std::vector<T> args,
                    const std::vector<Variant<T>>& variants) {
  // Must precede the oracle's loop, since want and args are matched by index.
  for (const Variant<T>& variant : variants) args.insert(args.end(), variant.worst.begin(), variant.worst.end());
  std::vector<Big> want;
  want.reserve(args.size());
  for (T x : args) want.push_back(oracle(Big(x, 53)));
  for (const Variant<T>& variant : variants) {
    std::vector<T> got(args.size());
    // A sweep may reach arguments that overflow or underflow, so a positive status passes.
    EXPECT_GE(variant.routine(args.data(), got.data(), args.size()), 0) << variant.name;
    ExpectWithin(variant.name, got, want, variant.bound, args);
  }
}

// The templates are defined in this source, so a new pair of result and argument types needs its
// own line here to link.
template void ExpectWithin(const std::string&, const std::vector<float>&, const std::vector<Big>&, Bound,
                           const std::vector<float>&);
template void ExpectWithin(const std::string&, const std::vector<double>&, const std::vector<Big>&, Bound,
                           const std::vector<double>&);
template void ExpectWithin(const std::string&, const std::vector<float>&, const std::vector<Big>&, Bound,
                           const std::vector<std::pair<float, float>>&);
template void ExpectWithin(const std::string&, const std::vector<double>&, const std::vector<Big>&, Bound,
                           const std::vector<std::pair<double, double>>&);
template void ExpectWithin(const std::string&, const std::vector<double>&, const std::vector<Big>&, Bound,
                           const std::vector<Vek64fc>&);
template void ExpectAccuracy(const std::function<Big(const Big&)>&, std::vector<float>,
                             const std::vector<Variant<float>>&);
template void ExpectAccuracy(const std::function<Big(const Big&)>&, std::vector<double>,
                             const std::vector<Variant<double>>&);

}  // namespace vek::test
