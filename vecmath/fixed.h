// Fixed-point numbers of 64 + 192 bits, from which the tables are computed at compile time.
//
// Sums are exact and products are cut toward zero. The quotient and the functions are good to 2^-168 for values near
// 1, and exact wherever the true result is a multiple of 2^-168.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

#include "vecmath/lanes.h"

namespace vek::vecmath {

enum class Rounding { kNearest, kTowardZero };

class Fixed {
 public:
  static constexpr int kFractionBits = 192;

  constexpr Fixed() = default;
  template <std::integral T>
  constexpr Fixed(T value) : limbs_{0, 0, 0, static_cast<uint64_t>(value)} {}
  constexpr Fixed(double value) {
    double rest = value < 0 ? -value : value;
    for (int i = kLimbs - 1; i >= 0; --i) {
      limbs_[i] = static_cast<uint64_t>(rest);
      rest = (rest - static_cast<double>(limbs_[i])) * 0x1p64;
    }
    if (value < 0) *this = -*this;
  }

  constexpr bool IsNegative() const { return limbs_[kLimbs - 1] >> 63; }
  constexpr bool IsZero() const { return !(limbs_[0] | limbs_[1] | limbs_[2] | limbs_[3]); }
  constexpr Fixed Magnitude() const { return IsNegative() ? -*this : *this; }

  friend constexpr bool operator==(const Fixed&, const Fixed&) = default;
  friend constexpr std::strong_ordering operator<=>(const Fixed& a, const Fixed& b) {
    const Fixed difference = a - b;
    return (difference.IsNegative() ? -1 : !difference.IsZero()) <=> 0;
  }

  friend constexpr Fixed operator+(const Fixed& a, const Fixed& b) { return Sum(a, b, 0); }
  friend constexpr Fixed operator-(const Fixed& a, const Fixed& b) { return Sum(a, b, ~uint64_t{0}); }
  constexpr Fixed operator-() const { return Fixed() - *this; }

  friend constexpr Fixed operator*(const Fixed& a, const Fixed& b) {
    if (a.IsNegative()) return -(-a * b);
    if (b.IsNegative()) return -(a * -b);
    uint64_t product[2 * kLimbs] = {};
    for (int i = 0; i < kLimbs; ++i) {
      if (!a.limbs_[i]) continue;
      Wide carry = 0;
      for (int j = 0; j < kLimbs; ++j, carry >>= 64)
        product[i + j] = carry += Wide{a.limbs_[i]} * b.limbs_[j] + product[i + j];
      product[i + kLimbs] = carry;
    }
    return Fixed(product[3], product[4], product[5], product[6]);
  }

  // Division by a positive integer is cut toward zero, and far quicker than that by a Fixed.
  template <std::integral T>
  friend constexpr Fixed operator/(Fixed a, T divisor) {
    if (a.IsNegative()) return -(-a / divisor);
    Wide rest = 0;
    for (int i = kLimbs - 1; i >= 0; --i, rest %= divisor) a.limbs_[i] = (rest = rest << 64 | a.limbs_[i]) / divisor;
    return a;
  }
  friend constexpr Fixed operator/(const Fixed& a, const Fixed& b) {
    Fixed inverse = 1 / b.ToDouble();
    for (int step = 0; step < 2; ++step) inverse = inverse * (2 - b * inverse);
    return (a * inverse).Settled();
  }

  // The value times 2^exponent.
  constexpr Fixed Scaled(int exponent) const { return Unit(exponent) * *this; }

  // Rounded to a multiple of 2^exponent; a tie goes to the even one.
  constexpr Fixed RoundedToUnit(int exponent, Rounding rounding = Rounding::kNearest) const {
    if (IsNegative()) return -(-*this).RoundedToUnit(exponent, rounding);
    const int bit = exponent + kFractionBits;
    if (bit <= 0) return *this;
    Fixed value = *this;
    if (rounding == Rounding::kNearest) {
      const bool odd = limbs_[bit / 64] >> bit % 64 & 1;
      value = value + Unit(exponent - 1) - Fixed(!odd, 0, 0, 0);
    }
    for (int i = 0; i < bit / 64; ++i) value.limbs_[i] = 0;
    value.limbs_[bit / 64] &= ~uint64_t{0} << bit % 64;
    return value;
  }

  // Rounded once to T, or to fewer significant bits than T has.
  template <std::floating_point T>
  constexpr T Round(int bits = std::numeric_limits<T>::digits, Rounding rounding = Rounding::kNearest) const {
    return static_cast<T>(RoundedToUnit(Magnitude().BitWidth() - kFractionBits - bits, rounding).ToDouble());
  }

  // The value rounded to hiBits, and what remains rounded to T.
  template <std::floating_point T>
  constexpr HiLo<T> Split(int hiBits = std::numeric_limits<T>::digits, Rounding rounding = Rounding::kNearest) const {
    const T hi = Round<T>(hiBits, rounding);
    return {hi, (*this - double{hi}).template Round<T>()};
  }

  // Without the last bits, where the errors of a series or an iteration gather.
  constexpr Fixed Settled() const { return RoundedToUnit(-168); }

  // Exact if the value has at most 53 significant bits, and close otherwise.
  constexpr double ToDouble() const {
    if (IsNegative()) return -(-*this).ToDouble();
    double sum = 0;
    for (uint64_t limb : limbs_) sum = sum * 0x1p-64 + static_cast<double>(limb);
    return sum;
  }

 private:
  using Wide = unsigned __int128;
  static constexpr int kLimbs = 4;

  constexpr Fixed(uint64_t a, uint64_t b, uint64_t c, uint64_t d) : limbs_{a, b, c, d} {}

  static constexpr Fixed Unit(int exponent) {
    Fixed unit;
    unit.limbs_[(exponent + kFractionBits) / 64] = uint64_t{1} << (exponent + kFractionBits) % 64;
    return unit;
  }

  // a + b, or a - b if flip is all ones.
  static constexpr Fixed Sum(Fixed a, const Fixed& b, uint64_t flip) {
    Wide carry = flip & 1;
    for (int i = 0; i < kLimbs; ++i, carry >>= 64) a.limbs_[i] = carry += Wide{a.limbs_[i]} + (b.limbs_[i] ^ flip);
    return a;
  }

  constexpr int BitWidth() const {
    int top = kLimbs - 1;
    while (top > 0 && !limbs_[top]) --top;
    return 64 * top + static_cast<int>(std::bit_width(limbs_[top]));
  }

  uint64_t limbs_[kLimbs] = {};  // Two's complement, the least significant first; the last is the integer part.
};

// e^x by its series, for |x| up to about 20.
constexpr Fixed Exp(const Fixed& x) {
  Fixed sum = 1, term = 1;
  for (int n = 1; !term.IsZero(); ++n) sum = sum + (term = term * x / n);
  return sum.Settled();
}

// ln(p/q) = 2·atanh((p - q)/(p + q)), for positive integers below 2^31. The nearer the two, the shorter the series.
constexpr Fixed LnOfRatio(int64_t p, int64_t q) {
  if (p < q) return -LnOfRatio(q, p);
  const Fixed numerator = (p - q) * (p - q);
  Fixed sum, power = Fixed(2 * (p - q)) / (p + q);
  for (int n = 1; !power.IsZero(); n += 2, power = numerator * power / ((p + q) * (p + q))) sum = sum + power / n;
  return sum;
}

inline constexpr Fixed kFixedLn2 = LnOfRatio(2, 1);

// x^(-1/kDegree) for a positive x, by Newton's iteration: in doubles from below, then twice in full.
template <int kDegree>
constexpr Fixed InverseRoot(const Fixed& x) {
  const auto step = []<class T>(const T& x, const T& y) {
    T power = x;
    for (int i = 0; i < kDegree; ++i) power = power * y;
    return y + y * (1 - power) / kDegree;
  };
  const double rough = x.ToDouble();
  double seed = rough > 1 ? 1 / rough : 1;
  for (double next = step(rough, seed); next > seed; next = step(rough, seed)) seed = next;
  return step(x, step(x, Fixed(seed)));
}

constexpr Fixed Rsqrt(const Fixed& x) { return InverseRoot<2>(x).Settled(); }
constexpr Fixed Sqrt(const Fixed& x) { return x.IsZero() ? x : (x * InverseRoot<2>(x)).Settled(); }
constexpr Fixed Rcbrt(const Fixed& x) { return InverseRoot<3>(x).Settled(); }
constexpr Fixed Cbrt(const Fixed& x) {
  const Fixed inverse = InverseRoot<3>(x);
  return (x * inverse * inverse).Settled();
}

// The table whose row i is rowAt(i), made in order.
template <int kRows, class RowAt>
constexpr auto MakeTable(RowAt rowAt) {
  std::array<decltype(rowAt(0)), kRows> table{};
  for (int i = 0; i < kRows; ++i) table[i] = rowAt(i);
  return table;
}

// The table whose row j is rowOf(2^(j/kRows)).
template <int kRows, class RowOf>
constexpr auto MakeExp2Table(RowOf rowOf) {
  const Fixed step = Exp(kFixedLn2 / kRows);
  Fixed power = 1;
  return MakeTable<kRows>([&](int) { return rowOf(std::exchange(power, power * step)); });
}

}  // namespace vek::vecmath
