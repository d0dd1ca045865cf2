// Quotients of complex floating-point vectors: a/b = a·conj(b)·(1/|b|²), with no scaling of the squares.
#include "arith/zero_divisors.h"
#include "core/checks.h"
#include "core/double_magnitudes.h"
#include "simd/complex.h"
#include "simd/loop.h"
#include "veks/div.h"

namespace vek {
namespace {

using namespace simd;
using Floats = Vec<float>;
using Doubles = Vec<double>;

template <class T>
constexpr T kInfinity = std::numeric_limits<T>::infinity();
template <Vector V>
constexpr V kQuietNan = Splat<V>(std::numeric_limits<Lane<V>>::quiet_NaN());

// |b|² in both lanes of each element.
template <Vector V>
VEK_INLINE V SquaredMagnitude(V b) {
  const V squares = b * b;
  return squares + SwapParts(squares);
}

// a·conj(b) = (b.re·a.re + b.im·a.im, b.re·a.im - b.im·a.re), with every product rounded. The imaginary part is a
// true subtraction, so that a NaN comes out with its own sign. Each lane forms its own part alone: a sum and a
// difference in every lane would meet two infinite products in the lane that drops one of them, and raise invalid
// there. With the parts exchanged, SubAdd subtracts in the lanes of the imaginary part.
template <Vector V>
VEK_INLINE V Numerator(V a, V b) {
  return SwapParts(SubAdd(RealTwice(b) * SwapParts(a), ImagTwice(b) * a));
}

// numerator·reciprocal(m). Where m is zero the result is a NaN: the numerator's own, if it is one.
template <Vector V, class Reciprocal>
VEK_INLINE V Quotient(V numerator, V m, Reciprocal reciprocal, ZeroDivisors& zeros) {
  const auto zero = zeros.Note(m == 0);
  const V q = numerator * reciprocal(zero ? Splat<V>(1) : m);
  return (zero & (numerator == numerator)) ? kQuietNan<V> : q;
}

VekResult Div(const Vek32fc* divisors, const Vek32fc* dividends, Vek32fc* dst, int len) {
  if (VekResult error = CheckVectors(len, divisors, dividends, dst)) return error;
  ZeroDivisors zeros;
  const auto newtonStep = [](Floats m) VEK_INLINE_LAMBDA {
    const Floats r = ReciprocalEstimate(m);
    return (2 - m * r) * r;
  };
  const auto op = [&](Floats b, Floats a)
                      VEK_INLINE_LAMBDA { return Quotient(Numerator(a, b), SquaredMagnitude(b), newtonStep, zeros); };
  MapEach<0, 2>(dst, len, op, divisors, dividends);
  return WarnIf(zeros.Met());
}

// numerator·(1/m) of lone elements. A square above 2^1022 has a reciprocal below the normal range, which a flush takes
// to zero, so its parts are divided by it; an infinite one gives the same zeros or NaNs either way.
VEK_INLINE Doubles LoneQuotient(Doubles numerator, Doubles m, ZeroDivisors& zeros) {
  // The divisor comes through AfterChecks: clang otherwise divides by a zero that Quotient has replaced by 1.
  const auto reciprocal = [](Doubles m) VEK_INLINE_LAMBDA { return 1 / AfterChecks(m); };
  const Doubles q = Quotient(numerator, m, reciprocal, zeros);
  constexpr uint64_t kAboveHalfRange = MagnitudeBits(0x1p1022) + 1,
                     kBeyondInfinity = MagnitudeBits(kInfinity<double>) + 1;
  return DividedWhereLost(numerator, m, q, MagnitudeBitsIn<kAboveHalfRange, kBeyondInfinity>(MagnitudeBitsOf(m)));
}

// A pair whose squares lie outside [2^-511, 2^511). It shares the division where the product of its squares is normal,
// and a directed rounding did not hold it at the greatest finite magnitude. Where a flush took a shared reciprocal to
// zero, or it lies below the normal range, that element's parts are divided by its square.
VEK_INLINE Doubles RarePairQuotient(Doubles numerator, Doubles m, Doubles other, ZeroDivisors& zeros) {
  const Doubles product = m * other;
  if (!All(IsNormal(product)) || Any(HeldAtLargest(m, other, product))) return LoneQuotient(numerator, m, zeros);
  const Doubles y = other * (1 / AfterChecks(product));
  constexpr uint64_t kSmallest = MagnitudeBits(std::numeric_limits<double>::min());
  constexpr uint64_t kBeyondLargest = MagnitudeBits(std::numeric_limits<double>::max()) + 1;
  const auto lost = (AsSigned(MagnitudeBitsOf(y)) < static_cast<int64_t>(kSmallest)) &
                    MagnitudeBitsIn<kSmallest, kBeyondLargest>(MagnitudeBitsOf(m));
  return DividedWhereLost(numerator, m, numerator * y, lost);
}

VekResult Div(const Vek64fc* divisors, const Vek64fc* dividends, Vek64fc* dst, int len) {
  if (VekResult error = CheckVectors(len, divisors, dividends, dst)) return error;
  ZeroDivisors zeros;
  // The two elements of a vector share one division; squares in [2^-511, 2^511) make a normal product.
  const auto pair = [&](Doubles b, Doubles a) VEK_INLINE_LAMBDA {
    const Doubles m = SquaredMagnitude(b), other = ExchangeLanes<2>(m);
    if (!AllInProductRange<2>(m)) [[unlikely]]
      return RarePairQuotient(Numerator(a, b), m, other, zeros);
    return Numerator(a, b) * (other * (1 / AfterChecks(m * other)));
  };
  const auto alone = [&](Doubles b, Doubles a) VEK_INLINE_LAMBDA {
    const Doubles m = SquaredMagnitude(b), q = LoneQuotient(Numerator(a, b), m, zeros);
    return ((m == 0) | (m != m)) ? kQuietNan<Doubles> : q;
  };
  const ptrdiff_t paired = len - len % 2;
  Map<0, 2>(dst, paired, pair, divisors, dividends);
  MapEach<0, 1>(dst + paired, len - paired, alone, divisors + paired, dividends + paired);
  return WarnIf(zeros.Met());
}

}  // namespace
}  // namespace vek

VekResult veksDiv_32fc(const Vek32fc* src1, const Vek32fc* src2, Vek32fc* dst, int len) {
  return vek::Div(src1, src2, dst, len);
}
VekResult veksDiv_64fc(const Vek64fc* src1, const Vek64fc* src2, Vek64fc* dst, int len) {
  return vek::Div(src1, src2, dst, len);
}
VekResult veksDiv_32fc_I(const Vek32fc* src, Vek32fc* srcDst, int len) { return vek::Div(src, srcDst, srcDst, len); }
VekResult veksDiv_64fc_I(const Vek64fc* src, Vek64fc* srcDst, int len) { return vek::Div(src, srcDst, srcDst, len); }
