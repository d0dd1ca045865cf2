// The oracle of the vector math core: MPFR, and a sweep that holds routines to their error bounds.
#pragma once

#include <cstdint>
// Comes after <cstdint>, which it looks for.
#include <mpfr.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/values.h"
#include "vecmath/accuracy.h"
#include "vecmath/error_class.h"

namespace vek::test {

// A number of 256 bits, or fewer where speed matters.
class Big {
 public:
  Big(double value = 0, int bits = 256) {
    mpfr_init2(value_, bits);
    mpfr_set_d(value_, value, MPFR_RNDN);
  }
  Big(const Big& other) : Big(0, mpfr_get_prec(other.value_)) { mpfr_set(value_, other.value_, MPFR_RNDN); }
  Big& operator=(Big other) {
    mpfr_swap(value_, other.value_);
    return *this;
  }
  ~Big() { mpfr_clear(value_); }

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

  // Rounded once to so many significant bits.
  double Round(int bits = 53, mpfr_rnd_t rounding = MPFR_RNDN) const;

 private:
  mpfr_t value_;
};

using MpfrUnary = int(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrBinary = int(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// Apply(mpfr_exp, x), Apply(mpfr_atan2, y, x).
Big Apply(MpfrUnary* function, const Big& x, int bits = 256);
Big Apply(MpfrBinary* function, const Big& a, const Big& b, int bits = 256);

inline Big operator+(const Big& a, const Big& b) { return Apply(mpfr_add, a, b); }
inline Big operator-(const Big& a, const Big& b) { return Apply(mpfr_sub, a, b); }
inline Big operator*(const Big& a, const Big& b) { return Apply(mpfr_mul, a, b); }
inline Big operator/(const Big& a, const Big& b) { return Apply(mpfr_div, a, b); }

// Enough for the true values of a sweep.
inline constexpr int kSweepBits = 96;

// Below the smallest normal number a relative bound allows one ulp more. A true value that rounds to an infinity, or
// is a NaN, must be met.
struct Bound {
  enum Unit { kUlp, kRelative, kAbsolute } unit;
  double limit;
};
constexpr Bound Ulps(double limit) { return {Bound::kUlp, limit}; }
constexpr Bound Relative(double limit) { return {Bound::kRelative, limit}; }
constexpr Bound Absolute(double limit) { return {Bound::kAbsolute, limit}; }

// A routine's bound as its record states it, for a power of the given magnitude.
constexpr Bound Limit(const VecMathBound& record, double power = 0) {
  const double limit = record.limit + record.perUnitOfPower * (power < 0 ? -power : power);
  return {record.unit == VecMathBound::kUlp ? Bound::kUlp : Bound::kRelative, limit};
}

// The record's worst argument, or the first of its two, as a T.
template <class T>
T WorstOf(const VecMathBound& record, int which = 0) {
  return static_cast<T>(record.worst[which]);
}

// An argument as the records write it: in hexadecimal, or as such a pair.
std::string Hex(double x);
inline std::string Hex(float x) { return Hex(double{x}) + 'f'; }
inline std::string Hex(Vek64fc z) { return '{' + Hex(z.re) + ", " + Hex(z.im) + '}'; }
template <class T>
std::string Hex(const std::pair<T, T>& p) {
  return '{' + Hex(p.first) + ", " + Hex(p.second) + '}';
}

// Expects each got[i] within the bound of want[i]. The worst is printed with args[i], and recorded as a property.
template <class T, class A>
void ExpectWithin(const std::string& name, const std::vector<T>& got, const std::vector<Big>& want, Bound bound,
                  const std::vector<A>& args);

template <class T>
struct Variant {
  std::string name;
  std::function<VekResult(const T* src, T* dst, int len)> routine;
  Bound bound;
  std::vector<T> worst;  // Arguments that the sweep takes in as well.

  Variant(std::string name, std::function<VekResult(const T*, T*, int)> routine, Bound bound)
      : name(std::move(name)), routine(std::move(routine)), bound(bound) {}
  Variant(std::string name, std::function<VekResult(const T*, T*, int)> routine, const VecMathBound& record,
          double power = 0)
      : name(std::move(name)), routine(std::move(routine)), bound(Limit(record, power)), worst{WorstOf<T>(record)} {}
};
#define VARIANT(routine, record) \
  { #routine, routine, record }

// Runs every variant over args and its worst arguments, and holds it to its bound.
template <class T>
void ExpectAccuracy(const std::function<Big(const Big&)>& oracle, std::vector<T> args,
                    const std::vector<Variant<T>>& variants);
template <class T>
void ExpectAccuracy(MpfrUnary* oracle, const std::vector<T>& args, const std::vector<Variant<T>>& variants) {
  ExpectAccuracy<T>([=](const Big& x) { return Apply(oracle, x, kSweepBits); }, args, variants);
}

// The arguments of a sweep: Arguments<float>().Between(-1, 1, 1000).Around(0.5).values.
template <class T>
struct Arguments {
  std::vector<T> values;
  Random random{1};

  // Spread evenly.
  Arguments& Between(double low, double high, int count) {
    const Generator<T> uniform = Uniform<T>(low, high);
    while (count--) values.push_back(uniform(random));
    return *this;
  }
  // Spread evenly over the bit patterns from low to high, which have one sign: the same number in each binade.
  Arguments& Binades(T low, T high, int count) {
    using Bits = BitsOfType<T>;
    const Bits a = std::bit_cast<Bits>(low), b = std::bit_cast<Bits>(high);
    std::uniform_int_distribution<Bits> bits(std::min(a, b), std::max(a, b));
    while (count--) values.push_back(std::bit_cast<T>(bits(random)));
    return *this;
  }
  // A point, and its nearest neighbours on each side.
  Arguments& Around(T point, int neighbours = 4) {
    constexpr T kInfinity = std::numeric_limits<T>::infinity();
    for (int i = 0; i < neighbours; ++i) point = std::nextafter(point, -kInfinity);
    for (int i = 0; i <= 2 * neighbours; ++i, point = std::nextafter(point, kInfinity)) values.push_back(point);
    return *this;
  }
  // Everything so far, negated too.
  Arguments& BothSigns() {
    for (size_t i = 0, count = values.size(); i < count; ++i) values.push_back(-values[i]);
    return *this;
  }
};

}  // namespace vek::test
