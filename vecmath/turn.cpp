// Payne and Hanek's reduction in vectors. The significand is multiplied by just that window of the bits of 1/2π which
// gives the fraction of a turn, so whole turns are never formed. One text serves both precisions: a word is as wide as
// a lane, and a limb is half a word.
#include "vecmath/turn.h"

#include <limits>

#include "vecmath/float_format.h"

namespace vek::vecmath {
namespace {

using namespace simd;

template <class T>
constexpr int kWordBits = 8 * sizeof(T);

template <class T>
constexpr std::array<T, 2> kTwoPi{0x1.921fb54442d18p2, 0x1.1a62633145c07p-52};
template <>
constexpr std::array<float, 2> kTwoPi<float>{0x1.921fb6p2f, -0x1.777a5cp-23f};

// Up to here an angle is its own remainder, whose low bits the fraction of a turn would lose.
constexpr float kTinyAngle = 0x1p-20f;

template <class U>
VEK_INLINE U LowBits(U word, int count) {
  return word & ((Lane<U>{1} << count) - 1);
}
template <class U>
VEK_INLINE U LowLimb(U word) {
  return LowBits(word, kWordBits<Lane<U>> / 2);
}
template <class U>
VEK_INLINE U HighLimb(U word) {
  return word >> kWordBits<Lane<U>> / 2;
}

VEK_INLINE Vec<uint32_t> LimbProduct(Vec<uint32_t> a, Vec<uint32_t> b) { return a * b; }
VEK_INLINE Vec<uint64_t> LimbProduct(Vec<uint64_t> a, Vec<uint64_t> b) {
  return As<Vec<uint64_t>>(_mm256_mul_epu32(Raw(a), Raw(b)));
}

// The fraction of |x| / 2π in two words, the high one first.
template <class V>
VEK_INLINE std::array<Unsigned<V>, 2> TurnFraction(V x) {
  using T = Lane<V>;
  using U = Unsigned<V>;
  const U exponent = BiasedExponent(Abs(x));
  const U significand = LowBits(AsUnsigned(x), kFractionBits<T>) + (Lane<U>{1} << kFractionBits<T>);
  const U high = HighLimb(significand), low = LowLimb(significand);

  std::array<U, 6> window;  // Its limbs, from the lowest.
  Unroll<3>([&](auto i) VEK_INLINE_LAMBDA {
    const U word = MakeVec<U>([&](int lane) VEK_INLINE_LAMBDA { return kInvTwoPiBits<T>[exponent[lane]][2 - i]; });
    window[2 * i] = LowLimb(word), window[2 * i + 1] = HighLimb(word);
  });

  // Column k has the weight of limb k + 2. Of the columns below only one carry is kept. No sum leaves its word.
  std::array<U, 4> columns;
  U carry = HighLimb(LimbProduct(high, window[0]));
  Unroll<4>([&](auto k) VEK_INLINE_LAMBDA {
    columns[k] = carry + LimbProduct(high, window[k + 1]) + HighLimb(LimbProduct(low, window[k + 1])) +
                 LowLimb(LimbProduct(low, window[k + 2]));
    carry = HighLimb(columns[k]);
  });
  constexpr int kLimbBits = kWordBits<T> / 2;
  return {(columns[3] << kLimbBits) + LowLimb(columns[2]), (columns[1] << kLimbBits) + LowLimb(columns[0])};
}

template <class V>
VEK_INLINE TurnAngle<V> Reduce(V x) {
  using T = Lane<V>;
  constexpr int kFraction = kFractionBits<T>, kSpare = kWordBits<T> - kFraction;
  constexpr T kUlp = std::numeric_limits<T>::epsilon();

  // The two words as three exact numbers with the sign of x. The first keeps its leading 1, which is a whole turn.
  auto [high, low] = TurnFraction(x);
  const V one = Or(SignBit(x), Splat<V>(1));
  const auto below = [](V unit, Unsigned<V> bits) VEK_INLINE_LAMBDA { return Or(unit, As<V>(bits)) - unit; };
  const V first = Or(one, As<V>(high >> kSpare));
  const V second = below(one * kUlp, LowBits(high, kSpare) << (kFraction - kSpare) | low >> 2 * kSpare);
  const V third = below(one * (kUlp * kUlp), LowBits(low, 2 * kSpare) << (kFraction - 2 * kSpare));

  constexpr T kPointShifter = kShifter<T> / kTurnPoints<T>;
  const V shifted = first + kPointShifter, rest = first - (shifted - kPointShifter);
  const V turns = rest + second, turnsLo = third + (second + (rest - turns));

  const V twoPiHi = Splat<V>(kTwoPi<T>[0]), twoPiLo = Splat<V>(kTwoPi<T>[1]);
  const V hi = turns * twoPiHi;
  const V lo = MulAdd(turnsLo, twoPiHi, MulAdd(turns, twoPiLo, MulSub(turns, twoPiHi, hi)));
  const auto tiny = Abs(x) <= T{kTinyAngle};
  return {AsUnsigned(shifted), tiny ? x : hi, tiny ? V{} : lo};
}

}  // namespace

TurnAngle<Vec<float>> VecMathTurnReduce(Vec<float> x) { return Reduce(x); }
TurnAngle<Vec<double>> VecMathTurnReduce(Vec<double> x) { return Reduce(x); }

}  // namespace vek::vecmath
