#include "simd/nan_order.h"

#include <optional>

#include <gtest/gtest.h>

#include "simd/complex.h"
#include "tests/support/values.h"

namespace vek::test {
namespace {

using namespace simd;

template <class P>
using Bits = BitsOfType<P>;

// Operand k: in lane i a NaN that says which it is where bit k of (mix + i) % 8 is set, and a number otherwise, so
// that each lane meets every mix of NaNs among three operands.
template <class V>
V Operands(int k, int mix) {
  using P = Lane<V>;
  V v;
  for (int i = 0; i < kLanes<V>; ++i) {
    v[i] = ((mix + i) % 8 >> k) & 1 ? QuietNaN<P>(Bits<P>(k + 1) << 8 | Bits<P>(i)) : P(1.25) + P(i + k) / 8;
  }
  return v;
}

// Each lane is what the plain operation gives, bit for bit, except that where it gives a NaN, that is the first
// NaN of the operands in the order given.
template <class V, class Pinned, class Plain>
void CheckOrder(int operands, Pinned pinned, Plain plain) {
  for (int mix = 0; mix < 8; ++mix) {
    const V a = Operands<V>(0, mix), b = Operands<V>(1, mix), c = Operands<V>(2, mix);
    const V got = pinned(a, b, c), want = plain(a, b, c);
    for (int i = 0; i < kLanes<V>; ++i) {
      const Lane<V> lanes[3] = {a[i], b[i], c[i]};
      std::optional<Lane<V>> first;
      for (int k = operands - 1; k >= 0; --k)
        if (lanes[k] != lanes[k]) first = lanes[k];
      const Lane<V> expected = first ? *first : want[i];
      ASSERT_EQ(BitsOf(got[i]), BitsOf(expected)) << "lane " << i << " of " << kLanes<V> << ", mix " << mix;
    }
  }
}

template <class V>
void CheckAll() {
  CheckOrder<V>(
      2, [](V a, V b, V) { return nan_order::Add(a, b); }, [](V a, V b, V) { return a + b; });
  CheckOrder<V>(
      2, [](V a, V b, V) { return nan_order::Mul(a, b); }, [](V a, V b, V) { return a * b; });
  CheckOrder<V>(
      3, [](V a, V b, V c) { return nan_order::MulAdd(a, b, c); }, [](V a, V b, V c) { return MulAdd(a, b, c); });
  CheckOrder<V>(
      3, [](V a, V b, V c) { return nan_order::MulSubAdd(a, b, c); }, [](V a, V b, V c) { return MulSubAdd(a, b, c); });
}

// How many of the operations take V. An instruction computes every lane of its register, and a scalar's register
// holds whatever lies beside it, so none takes a scalar.
template <class V>
concept Adds = requires(V v) { nan_order::Add(v, v); };
template <class V>
concept Multiplies = requires(V v) { nan_order::Mul(v, v); };
template <class V>
concept Fuses = requires(V v) { nan_order::MulAdd(v, v, v); };
template <class V>
concept FusesAlternately = requires(V v) { nan_order::MulSubAdd(v, v, v); };
template <class V>
concept MultipliesComplex = requires(V v) { nan_order::ComplexProduct(v, v); };
template <class V>
constexpr int kTaking = Adds<V> + Multiplies<V> + Fuses<V> + FusesAlternately<V> + MultipliesComplex<V>;
static_assert(kTaking<Vec<float>> == 5 && kTaking<Vec<double, 2>> == 5);
static_assert(kTaking<float> == 0 && kTaking<double> == 0);

TEST(NanOrder, FirstNanOfTheOperands) {
  CheckAll<Vec<float, 4>>();
  CheckAll<Vec<float, 8>>();
  CheckAll<Vec<double, 2>>();
  CheckAll<Vec<double, 4>>();
}

}  // namespace
}  // namespace vek::test
