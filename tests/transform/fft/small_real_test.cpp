// The small real kernels against their formulas written out, on inputs whose results are exact: signed zeros, values
// that cancel, and doublings that overflow. The long-double tests cannot see these.
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "tests/support/values.h"
#include "transform/fft/small_kernels.h"

namespace vek::test {
namespace {

template <class T>
using Formula = std::function<std::vector<T>(const std::vector<T>&)>;

template <class T>
std::vector<T> Forward4(const std::vector<T>& x) {
  const T s0 = x[0] + x[2], s1 = x[3] + x[1];
  return {s0 + s1, s0 - s1, x[0] - x[2], x[3] - x[1]};
}

// Perm order: R0, R4, R1, I1, R2, I2, R3, I3.
template <class T>
std::vector<T> Forward8(const std::vector<T>& x) {
  constexpr T c8 = std::numbers::sqrt2_v<T> / 2;
  T s[4], d[4];
  for (int k = 0; k < 4; ++k) s[k] = x[k] + x[k + 4], d[k] = x[k] - x[k + 4];
  const std::vector<T> even = Forward4<T>({s[0], s[1], s[2], s[3]});
  const T u = c8 * (d[1] - d[3]), v = -c8 * (d[1] + d[3]);
  return {even[0], even[1], d[0] + u, v - d[2], even[2], even[3], d[0] - u, d[2] + v};
}

template <class T>
std::vector<T> Forward16(const std::vector<T>& x) {
  constexpr T c8 = std::numbers::sqrt2_v<T> / 2;
  const T c4 = static_cast<T>(std::cos(std::numbers::pi_v<long double> / 8));
  const T c12 = static_cast<T>(std::sin(std::numbers::pi_v<long double> / 8));
  std::vector<T> s(8);
  T d[8];
  for (int k = 0; k < 8; ++k) s[k] = x[k] + x[k + 8], d[k] = x[k] - x[k + 8];
  const std::vector<T> even = Forward8<T>(s);
  const T a = d[0] + c8 * (d[2] - d[6]), a2 = d[0] - c8 * (d[2] - d[6]);
  const T b = -d[4] - c8 * (d[2] + d[6]), b2 = -d[4] + c8 * (d[2] + d[6]);
  const T p = std::fma(c4, d[1], -(c12 * d[5])), q = std::fma(c12, d[3], -(c4 * d[7]));
  const T u = std::fma(-c12, d[1], -(c4 * d[5])), v = std::fma(-c12, d[7], -(c4 * d[3]));
  // R0, R8, then R1, I1 .. R7, I7 with the even bins from the order-3 network on s.
  return {even[0], even[1], a + (p + q),  b + (u + v),  even[2], even[3], a2 - (u - v), (q - p) - b2,
          even[4], even[5], a2 + (u - v), (q - p) + b2, even[6], even[7], a - (p + q),  (u + v) - b};
}

// 2t is fused where it is added and added to itself where it is subtracted.
template <class T>
T PlusTwice(T a, T t) {
  return std::fma(t, T{2}, a);
}
template <class T>
T MinusTwice(T a, T t) {
  return a - (t + t);
}

// From R0, R2, R1, I1.
template <class T>
std::vector<T> Inverse4(const std::vector<T>& x) {
  const T a = x[0] + x[1], b = x[0] - x[1];
  return {PlusTwice(a, x[2]), MinusTwice(b, x[3]), MinusTwice(a, x[2]), PlusTwice(b, x[3])};
}

template <class T>
std::vector<T> Inverse8(const std::vector<T>& x) {
  constexpr T kRootTwo = std::numbers::sqrt2_v<T>;
  const T r0 = x[0], r4 = x[1], r1 = x[2], i1 = x[3], r2 = x[4], i2 = x[5], r3 = x[6], i3 = x[7];
  const T e0 = PlusTwice(r0 + r4, r2), e2 = MinusTwice(r0 + r4, r2);
  const T e1 = MinusTwice(r0 - r4, i2), e3 = PlusTwice(r0 - r4, i2);
  const T t = r1 + r3, u = i1 - i3;
  const T p = ((r1 - r3) - (i1 + i3)) * kRootTwo, q = ((r1 - r3) + (i1 + i3)) * -kRootTwo;
  return {PlusTwice(e0, t), e1 + p, MinusTwice(e2, u), e3 + q, MinusTwice(e0, t), e1 - p, PlusTwice(e2, u), e3 - q};
}

// Zeros with their signs, infinities and NaNs must agree exactly; other values to a few units in the last place.
template <class T>
bool Agree(T got, T want) {
  if (std::isnan(want) || std::isinf(want) || want == 0)
    return SameBits(got, want) || (std::isnan(got) && std::isnan(want));
  return std::abs(got - want) <= 4 * std::numeric_limits<T>::epsilon() * std::abs(want);
}

// Every input made of the given values, or as many random ones where that would be too many.
template <class T>
void ExpectFormula(void (*kernel)(const T*, T*), const Formula<T>& formula, int n, const std::vector<T>& values) {
  std::vector<T> x(n), y(n);
  double cases = std::pow(values.size(), n);
  Random random(n);
  for (double c = 0; c < std::min(cases, 1e5); ++c) {
    for (int j = 0, rest = static_cast<int>(c); j < n; ++j, rest /= values.size())
      x[j] = values[cases <= 1e5 ? rest % values.size() : random() % values.size()];
    kernel(x.data(), y.data());
    const std::vector<T> want = formula(x);
    for (int k = 0; k < n; ++k)
      ASSERT_TRUE(Agree(y[k], want[k])) << "n " << n << ", case " << c << ", output " << k << ": " << y[k] << " where "
                                        << want[k];
  }
}

template <class T>
void ExpectEveryFormula() {
  const T big = std::numeric_limits<T>::max() * T(0.75);
  const std::vector<T> zeros{+0.0, -0.0}, cancelling{+0.0, -0.0, 1, -1}, overflowing{+0.0, -0.0, 1, big, -big};
  ExpectFormula(FftSmallReal<T, kForward, 2>::Unscaled, Formula<T>(Forward4<T>), 4, cancelling);
  ExpectFormula(FftSmallReal<T, kForward, 3>::Unscaled, Formula<T>(Forward8<T>), 8, cancelling);
  ExpectFormula(FftSmallReal<T, kForward, 4>::Unscaled, Formula<T>(Forward16<T>), 16, zeros);
  ExpectFormula(FftSmallReal<T, kForward, 4>::Unscaled, Formula<T>(Forward16<T>), 16, cancelling);
  ExpectFormula(FftSmallReal<T, kInverse, 2>::Unscaled, Formula<T>(Inverse4<T>), 4, overflowing);
  ExpectFormula(FftSmallReal<T, kInverse, 3>::Unscaled, Formula<T>(Inverse8<T>), 8, cancelling);
  ExpectFormula(FftSmallReal<T, kInverse, 3>::Unscaled, Formula<T>(Inverse8<T>), 8, overflowing);

  // A factor scales the first layer, so x3 - x1 becomes (x3 - x1)·f.
  const auto scaled = [](const T* x, T* y) { FftSmallReal<T, kForward, 2>::Scaled(x, y, T(0.5)); };
  ExpectFormula(+scaled, Formula<T>([](const std::vector<T>& x) {
    const T s0 = (x[0] + x[2]) * T(0.5), s1 = (x[3] + x[1]) * T(0.5);
    return std::vector<T>{s0 + s1, s0 - s1, (x[0] - x[2]) * T(0.5), (x[3] - x[1]) * T(0.5)};
  }),
                4, cancelling);
}

// In the directed modes a subtracted product is rounded before it is negated: of a single sample t at 5, the real part
// of bin 1 is -(sin(pi/8)·t) with the product rounded down, where negating the constant would round it up.
TEST(FftSmallReal, NegatesTheRoundedProductInTheDirectedModes) {
  const float sine = static_cast<float>(std::sin(std::numbers::pi_v<long double> / 8)), t = 1 + 0x1p-20f;
  const double exact = double{sine} * t;
  const float roundedDown = DirectedProduct(sine, t, false);
  ASSERT_NE(roundedDown, exact);
  std::vector<float> x(16), y(16);
  x[5] = t;
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kDownward,
                [&] { FftSmallReal<float, kForward, 4>::Unscaled(x.data(), y.data()); });
  EXPECT_TRUE(SameBits(y[2], -roundedDown));
}

TEST(FftSmallReal, FollowTheirFormulasInSinglePrecision) { ExpectEveryFormula<float>(); }
TEST(FftSmallReal, FollowTheirFormulasInDoublePrecision) { ExpectEveryFormula<double>(); }

}  // namespace
}  // namespace vek::test
