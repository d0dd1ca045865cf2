// Making, comparing and printing elements.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "simd/element.h"

namespace vek::test {

using Random = std::mt19937_64;

template <class T>
using Generator = std::function<T(Random&)>;

// Parts spread evenly from low to high.
template <class T>
Generator<T> Uniform(double low = -1, double high = 1) {
  return [=](Random& random) {
    const auto part = [&] {
      if constexpr (std::integral<Part<T>>) {
        return static_cast<Part<T>>(std::uniform_int_distribution<int64_t>(low, high)(random));
      } else {
        return static_cast<Part<T>>(std::uniform_real_distribution(low, high)(random));
      }
    };
    if constexpr (ComplexElement<T>) {
      return T{part(), part()};
    } else {
      return part();
    }
  };
}

// Numbers of every magnitude, and one time in four an awkward one: a bound, a zero, an infinity, a NaN.
template <class T>
T Mixed(Random& random) {
  using Limits = std::numeric_limits<T>;
  if constexpr (ComplexElement<T>) {
    return {Mixed<Part<T>>(random), Mixed<Part<T>>(random)};
  } else if constexpr (std::integral<T>) {
    const T awkward[] = {Limits::min(), Limits::min() + 1, static_cast<T>(-1), 0, 1, Limits::max() - 1, Limits::max()};
    if (random() % 4 == 0) return awkward[random() % std::size(awkward)];
    const T bits = static_cast<T>(random());
    return random() % 2 ? bits : static_cast<T>(bits >> random() % (8 * sizeof(T)));
  } else {
    const T awkward[] = {
        0, 1, Limits::denorm_min(), Limits::min(), Limits::max(), Limits::infinity(), Limits::quiet_NaN()};
    const T sign = random() % 2 ? 1 : -1;
    if (random() % 4 == 0) return std::copysign(awkward[random() % std::size(awkward)], sign);
    const int reach = random() % 4 ? 16 : Limits::max_exponent - 1;
    return sign * std::ldexp(std::uniform_real_distribution<T>(1, 2)(random),
                             std::uniform_int_distribution(-reach, reach)(random));
  }
}

// The unsigned integer of a float's or a double's size.
template <std::floating_point T>
using BitsOfType = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;

// Subnormals of both signs, half of them from a few that repeat; with zeros, one in four is a zero of either sign, and
// with NaNs one in eight is a NaN of either sign.
template <std::floating_point T>
Generator<T> Subnormals(bool zeros, bool nans) {
  return [=](Random& random) {
    using Limits = std::numeric_limits<T>;
    const T sign = random() % 2 ? 1 : -1;
    if (zeros && random() % 4 == 0) return std::copysign(T{0}, sign);
    if (nans && random() % 8 == 0) return std::copysign(Limits::quiet_NaN(), sign);
    using Bits = BitsOfType<T>;
    const Bits fraction = (Bits{1} << (Limits::digits - 1)) - 1;
    const Bits bits = random() % 2 ? 1 + random() % 4 : 1 + random() % fraction;
    return std::copysign(std::bit_cast<T>(bits), sign);
  };
}

// The same values on every run, unless the seed differs.
template <class T>
std::vector<T> Generate(size_t count, const Generator<T>& generator, uint64_t seed = 1) {
  Random random(seed);
  std::vector<T> values(count);
  std::generate(values.begin(), values.end(), [&] { return generator(random); });
  return values;
}

template <class T>
std::vector<T> Noise(size_t count, uint64_t seed = 1) {
  return Generate(count, Uniform<T>(), seed);
}

// Whether a real element, or both parts of a complex one, are finite.
template <class T>
bool IsFinite(T x) {
  if constexpr (ComplexElement<T>) {
    return std::isfinite(x.re) && std::isfinite(x.im);
  } else {
    return std::isfinite(x);
  }
}

// The bits of a float or a double.
template <std::floating_point T>
BitsOfType<T> BitsOf(T value) {
  return std::bit_cast<BitsOfType<T>>(value);
}

// The positive quiet NaN with this payload, which must fit below the quiet bit.
template <std::floating_point T>
T QuietNaN(BitsOfType<T> payload) {
  return std::bit_cast<T>(BitsOf(std::numeric_limits<T>::quiet_NaN()) | payload);
}

template <class T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// a·b rounded up or down, from the part that the product rounded to nearest leaves out. Run in the default mode.
template <std::floating_point T>
T DirectedProduct(T a, T b, bool up) {
  const T nearest = a * b, rest = std::fma(a, b, -nearest);
  return (up ? rest > 0 : rest < 0) ? std::nextafter(nearest, up ? INFINITY : -INFINITY) : nearest;
}

// The same bits, except that any NaN is as good as another.
template <class T>
bool SameValue(T a, T b) {
  if constexpr (ComplexElement<T>) return SameValue(a.re, b.re) && SameValue(a.im, b.im);
  if constexpr (std::floating_point<T>)
    if (std::isnan(a) && std::isnan(b)) return true;
  return SameBits(a, b);
}

template <class T>
std::string Describe(T value) {
  std::ostringstream text;
  if constexpr (ComplexElement<T>) {
    text << '(' << Describe(value.re) << ", " << Describe(value.im) << ')';
  } else if constexpr (std::is_arithmetic_v<T>) {
    text << std::setprecision(std::numeric_limits<T>::max_digits10) << +value;
  } else {
    text << testing::PrintToString(value);
  }
  return text.str();
}

// Whether two arrays agree element by element by `same`; if not, the first place where they differ.
template <class Got, class Want, class Same>
testing::AssertionResult FirstDifference(const Got& got, const Want& want, Same same) {
  if (got.size() != want.size()) return testing::AssertionFailure() << got.size() << " elements, not " << want.size();
  for (size_t i = 0; i < want.size(); ++i)
    if (!same(got[i], want[i]))
      return testing::AssertionFailure() << "element " << i << " is " << Describe(got[i]) << ", not "
                                         << Describe(want[i]);
  return testing::AssertionSuccess();
}

// Whether two arrays hold the same values; if not, the first place where they differ.
template <class Got, class Want>
testing::AssertionResult SameValues(const Got& got, const Want& want) {
  return FirstDifference(got, want, [](auto a, auto b) { return SameValue(a, b); });
}

// Whether two arrays hold the same bits, the sign of a zero and the payload of a NaN included.
template <class Got, class Want>
testing::AssertionResult IdenticalBits(const Got& got, const Want& want) {
  if (testing::AssertionResult same = FirstDifference(got, want, [](auto a, auto b) { return SameBits(a, b); }); !same)
    return same << " in their bits";
  return testing::AssertionSuccess();
}

}  // namespace vek::test
