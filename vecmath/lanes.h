// The vocabulary of the kernels: bit patterns, polynomials and table look-ups, for vectors and scalars alike.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "simd/convert.h"
#include "simd/memory.h"
#include "simd/vec.h"

namespace vek::vecmath {

using simd::Abs, simd::As, simd::AsSigned, simd::AsUnsigned, simd::Lane, simd::Splat, simd::Vec;
using simd::MulAdd, simd::MulSub, simd::NegMulAdd;

using Floats = Vec<float>;
using Doubles = Vec<double>;

constexpr float FloatOf(uint32_t bits) { return As<float>(bits); }
constexpr double DoubleOf(uint64_t bits) { return As<double>(bits); }

template <class T>
inline constexpr T kInfinity = std::numeric_limits<T>::infinity();

// The NaN of a domain error: the processor's own, which has its sign bit set.
template <class T>
inline constexpr T kDomainNan = -std::numeric_limits<T>::quiet_NaN();

// A number too long for one T.
template <class T>
struct HiLo {
  T hi, lo;
};

// ln 2 rounded to T, and split so that n·hi is exact for |n| < 2^9 in single precision and below 2^17 in double.
template <class T>
inline constexpr T kLn2 = sizeof(T) == 4 ? 0x1.62e43p-1f : 0x1.62e42fefa39efp-1;
inline constexpr HiLo<float> kLn2Split_32f = {0x1.62e4p-1f, 0x1.7f7d1cp-20f};
inline constexpr HiLo<double> kLn2Split_64f = {0x1.62e42fefap-1, 0x1.cf79abc9e3b3ap-40};

// c(0) + x·(c(1) + x·(c(2) + ...)) over kCount coefficients c(i), each step fused.
template <int kCount, class V, class Coefficient>
VEK_INLINE V HornerOf(V x, Coefficient c) {
  V sum = Splat<V>(c(kCount - 1));
  simd::Unroll<kCount - 1>([&](auto i) VEK_INLINE_LAMBDA { sum = MulAdd(sum, x, Splat<V>(c(kCount - 2 - i))); });
  return sum;
}
template <class V, size_t kCount>
VEK_INLINE V Horner(V x, const std::array<Lane<V>, kCount>& c) {
  return HornerOf<kCount>(x, [&](int i) VEK_INLINE_LAMBDA { return c[i]; });
}

// The lanes of an index vector as scalars. Through memory they cost one store and no shuffle; left to itself, the
// compiler extracts them one by one.
template <simd::Vector I>
class SpilledIndices {
 public:
  VEK_INLINE explicit SpilledIndices(I index) { asm("vmovdqa %1, %0" : "=m"(lanes_) : "x"(index)); }
  VEK_INLINE size_t operator[](int lane) const { return lanes_[lane]; }

 private:
  alignas(I) Lane<simd::Unsigned<I>> lanes_[simd::kLanes<I>];
};

// a[0], b[1], c[2], d[3].
VEK_INLINE Doubles Diagonal(Doubles a, Doubles b, Doubles c, Doubles d) {
  return _mm256_blend_pd(_mm256_blend_pd(a, b, 0x2), _mm256_blend_pd(c, d, 0x8), 0xc);
}

// table[index] in each lane. Separate loads are no slower than the gather instruction, and often much faster.
// The result is deduced because clang 16 would form Vec<T> of a row before it looks at the constraint.
template <std::floating_point T, simd::Vector I>
VEK_INLINE auto LookUp(const T* table, I index) {
  const SpilledIndices at(index);
  const auto splat = [&](int lane) VEK_INLINE_LAMBDA { return Splat<Vec<T>>(table[at[lane]]); };
  if constexpr (std::same_as<T, double>) {
    return Diagonal(splat(0), splat(1), splat(2), splat(3));
  } else {
    const auto pair = [&](int lane) VEK_INLINE_LAMBDA { return _mm256_blend_ps(splat(lane), splat(lane + 1), 0xaa); };
    return _mm256_blend_ps(_mm256_blend_ps(pair(0), pair(2), 0xcc), _mm256_blend_ps(pair(4), pair(6), 0xcc), 0xf0);
  }
}

// The same for rows of two numbers, such as HiLo, with one load for each lane.
template <template <class> class Row, class T, simd::Vector I>
  requires(sizeof(Row<T>) == 2 * sizeof(T))
VEK_INLINE Row<Vec<T>> LookUp(const Row<T>* table, I index) {
  const SpilledIndices at(index);
  if constexpr (std::same_as<T, double>) {
    const auto row = [&](int lane) VEK_INLINE_LAMBDA { return simd::Load<Vec<double, 2>>(table + at[lane]); };
    const Doubles even = simd::Join(row(0), row(2)), odd = simd::Join(row(1), row(3));
    return {simd::UnpackLow(even, odd), simd::UnpackHigh(even, odd)};
  } else {
    const auto row = [&](int lane) VEK_INLINE_LAMBDA { return Splat<Doubles>(simd::Load<double>(table + at[lane])); };
    const auto rows = [&](int i) VEK_INLINE_LAMBDA {
      return As<Floats>(Diagonal(row(i), row(i + 1), row(i + 4), row(i + 5)));
    };
    const Floats low = rows(0), high = rows(2);
    return {_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)),
            _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))};
  }
}

// Rows of four numbers, as a row of four vectors: whole loads and a transpose.
template <template <class> class Row, class T, simd::Vector I>
  requires(sizeof(Row<T>) == 4 * sizeof(T))
VEK_INLINE Row<Vec<T>> LookUpRows(const Row<T>* table, I index) {
  constexpr int kHalf = simd::kWidth<T> / 2;
  const SpilledIndices at(index);
  const auto rows = [&](int lane, int field) VEK_INLINE_LAMBDA {
    const auto part = [&](int i) VEK_INLINE_LAMBDA {
      return simd::Load<Vec<T, kHalf>>(reinterpret_cast<const T*>(table + at[i]) + field);
    };
    return simd::Join(part(lane), part(lane + kHalf));
  };
  if constexpr (std::same_as<T, float>) {
    const auto fields = simd::TransposeHalves(std::array{rows(0, 0), rows(1, 0), rows(2, 0), rows(3, 0)});
    return {fields[0], fields[1], fields[2], fields[3]};
  } else {
    const auto front = simd::TransposeHalves(std::array{rows(0, 0), rows(1, 0)});
    const auto back = simd::TransposeHalves(std::array{rows(0, 2), rows(1, 2)});
    return {front[0], front[1], back[0], back[1]};
  }
}

}  // namespace vek::vecmath
