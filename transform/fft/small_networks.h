// The straight-line complex transforms of up to 64 points, over any way of holding points in registers.
#pragma once

#include <bit>
#include <cstdint>

#include "simd/memory.h"
#include "transform/fft/butterflies.h"
#include "transform/fft/precision.h"

namespace vek::fft {

// cos(2πk/64) for k from 0 to 16. Those of 13 and 14 are one unit below the nearest doubles.
inline constexpr uint64_t kCosineBits[] = {0x3FF0000000000000,
                                           0x3FEFD88DA3D12526,
                                           0x3FEF6297CFF75CB0,
                                           0x3FEE9F4156C62DDA,
                                           0x3FED906BCF328D46,
                                           0x3FEC38B2F180BDB1,
                                           0x3FEA9B66290EA1A3,
                                           0x3FE8BC806B151741,
                                           0x3FE6A09E667F3BCD,
                                           0x3FE44CF325091DD6,
                                           0x3FE1C73B39AE68C8,
                                           0x3FDE2B5D3806F63B,
                                           0x3FD87DE2A6AEA963,
                                           0x3FD294062ED59F05,
                                           0x3FC8F8B83C69A60A,
                                           0x3FB917A6BC29B42C,
                                           0};

// e^(∓2πi·k/n) for an n that divides 64.
template <class T>
constexpr Split<T> SmallRoot(Direction direction, int k, int n) {
  const auto cosine = [](int a) {
    a = a % 64 > 32 ? 64 - a % 64 : a % 64;
    return static_cast<T>(a > 16 ? -std::bit_cast<double>(kCosineBits[32 - a]) : std::bit_cast<double>(kCosineBits[a]));
  };
  const int angle = k * (64 / n);
  return {cosine(angle), cosine(angle + (direction == kForward ? 16 : 48))};
}

// The number in lane i of z times root kStep·(kFirst + i) of kLength. The products by the sines are rounded and those
// by the cosines fused.
template <Direction kDir, int kLength, int kStep, int kFirst, simd::Vector V>
VEK_INLINE V TimesRoots(V z) {
  constexpr auto kRoot = [](int lane) { return SmallRoot<simd::Lane<V>>(kDir, kStep * (kFirst + lane / 2), kLength); };
  constexpr V kCos = simd::MakeVec<V>([=](int i) { return kRoot(i).re; });
  constexpr V kSin = simd::MakeVec<V>([=](int i) { return i % 2 ? kRoot(i).im : -kRoot(i).im; });
  return simd::MulAdd(z, kCos, simd::SwapParts(z) * kSin);
}
template <Direction kDir, int kLength, int kStep, int kFirst, class V>
VEK_INLINE Split<V> TimesRoots(Split<V> z) {
  constexpr auto kRoot = [](int lane) { return SmallRoot<simd::Lane<V>>(kDir, kStep * (kFirst + lane), kLength); };
  if constexpr (simd::Vector<V>) {
    // Of vectors, g++ has always negated the constant sine of the real part, as written here; of a single point it
    // rounds the product and then negates it, and so clang must be kept from negating the sine.
    constexpr V kCos = simd::MakeVec<V>([=](int i) { return kRoot(i).re; });
    constexpr V kSin = simd::MakeVec<V>([=](int i) { return kRoot(i).im; });
    constexpr V kMinusSin = simd::MakeVec<V>([=](int i) { return -kRoot(i).im; });
    return {simd::MulAdd(kCos, z.re, kMinusSin * z.im), simd::MulAdd(kCos, z.im, kSin * z.re)};
  } else {
    constexpr Split<V> kOnly = kRoot(0);
    return {simd::MulSub(kOnly.re, z.re, simd::Pin(kOnly.im * z.im)), simd::MulAdd(kOnly.re, z.im, kOnly.im * z.re)};
  }
}

// Where a scaled kernel's factor enters.
enum class Factor {
  kNone,
  kOnInputs,         // Fused into the first layer of sums and differences.
  kAfterFirstLayer,  // On the results of that layer.
  kOnLastStage,      // Fused into the first layer of the second stage.
  kOnOutputs,
};

// The first layer of a stage, with the factor if this is its place.
template <class T, bool kFused, bool kAfter>
struct ScaledLayer {
  T factor;

  template <class Z>
  VEK_INLINE std::array<Z, 2> operator()(Z a, Z b) const {
    if constexpr (kFused) return {TimesPlus(a, factor, Times(b, factor)), TimesPlus(a, factor, -Times(b, factor))};
    if constexpr (kAfter) return {Times(a + b, factor), Times(a - b, factor)};
    return {a + b, a - b};
  }
};

template <class T>
inline constexpr std::conditional_t<kIsSingle<T>, TurnThenFuse<T>, TurnLast<T>> kSmallForm{kRootHalf<T>};

template <simd::Vector V, size_t kCount>
VEK_INLINE std::array<V, kCount> TransposePoints(std::array<V, kCount> rows) {
  return simd::Transpose(rows);
}
template <simd::Vector V, size_t kCount>
VEK_INLINE std::array<Split<V>, kCount> TransposePoints(std::array<Split<V>, kCount> rows) {
  auto re = simd::Transpose(Collect<kCount>([&](auto i) VEK_INLINE_LAMBDA { return rows[i].re; }));
  auto im = simd::Transpose(Collect<kCount>([&](auto i) VEK_INLINE_LAMBDA { return rows[i].im; }));
  return Collect<kCount>([&](auto i) VEK_INLINE_LAMBDA { return Split<V>{re[i], im[i]}; });
}

// The transform of 2^kOrder points. load(i) and store(i, z) move kWidth points from i on; every load comes before the
// first store.
//
// Up to 4 points it is one butterfly, and kWidth is 1. Beyond, the points form a matrix of 4 × 2, 4 × 4, 4 × 8 or 8 ×
// 8: its columns are transformed, each result is multiplied by its root, and the rows are transformed.
template <Direction kDir, int kOrder, int kWidth, Factor kPlace, class T, class Load, class Store>
VEK_INLINE void SmallNetwork(Load load, Store store, T factor) {
  constexpr int N = 1 << kOrder, kRows = N <= 4 ? N : N == 64 ? 8 : 4, kColumns = N / kRows;
  const ScaledLayer<T, kPlace == Factor::kOnInputs, kPlace == Factor::kAfterFirstLayer> firstLayer{factor};
  const auto output = [&](int at, auto z)
                          VEK_INLINE_LAMBDA { store(at, kPlace == Factor::kOnOutputs ? Times(z, factor) : z); };

  if constexpr (kColumns == 1) {
    auto y = Butterfly<kDir, N>(load, kSmallForm<T>, firstLayer);
    Unroll<N>([&](auto k) VEK_INLINE_LAMBDA { output(k, y[k]); });
  } else {
    // tiles[c][r] is the square at column c·kWidth and row r·kWidth, transposed.
    auto tiles = Collect<kColumns / kWidth>([&](auto c) VEK_INLINE_LAMBDA {
      constexpr int kFirst = c * kWidth;
      auto y = Butterfly<kDir, kRows>([&](int row) VEK_INLINE_LAMBDA { return load(row * kColumns + kFirst); },
                                      kSmallForm<T>, firstLayer);
      return Collect<kRows / kWidth>([&](auto r) VEK_INLINE_LAMBDA {
        return TransposePoints(Collect<kWidth>([&](auto i) VEK_INLINE_LAMBDA {
          constexpr int kRow = decltype(r)::value * kWidth + i;
          if constexpr (kRow == 0) return y[0];
          if constexpr (kRow != 0) return TimesRoots<kDir, N, kRow, kFirst>(y[kRow]);
        }));
      });
    });
    Unroll<kRows / kWidth>([&](auto r) VEK_INLINE_LAMBDA {
      auto y = Butterfly<kDir, kColumns>([&](auto column)
                                             VEK_INLINE_LAMBDA { return tiles[column / kWidth][r][column % kWidth]; },
                                         kSmallForm<T>, ScaledLayer<T, kPlace == Factor::kOnLastStage, false>{factor});
      Unroll<kColumns>([&](auto k) VEK_INLINE_LAMBDA { output(k * kRows + r * kWidth, y[k]); });
    });
  }
}

}  // namespace vek::fft
