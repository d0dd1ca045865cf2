// The first passes: butterflies without twiddles, from the caller's layout into runs.
//
// They work in quads, four consecutive results of one butterfly. In double precision a quad is a run. In single
// precision a run holds two, quad q of one group of 16 points and quad q of the next, which is how Span4Pass needs
// them.
#pragma once

#include <cstdint>

#include "transform/fft/passes.h"

namespace vek::fft {

// How many butterflies a vector of Layout holds; in single precision, a half of it.
template <class Layout>
inline constexpr int kButterflies = 4;
template <class T>
inline constexpr int kButterflies<Interleaved<T>> = 2;

// The values at `at`. In single precision they fill the low half, and those `gap` further on the high half.
VEK_INLINE simd::Vec<double> LoadLanes(const double* at, ptrdiff_t) { return simd::LoadPinned<simd::Vec<double>>(at); }
VEK_INLINE simd::Vec<float> LoadLanes(const float* at, ptrdiff_t gap) {
  using Half = simd::Vec<float, 4>;
  return simd::Join(simd::Load<Half>(at), simd::Load<Half>(at + gap));
}
template <class T>
VEK_INLINE auto LoadLanes(Interleaved<const T> src, ptrdiff_t gap) {
  return LoadLanes(src.parts, 2 * gap);
}
template <class T>
VEK_INLINE Run<T> LoadLanes(SplitArrays<const T> src, ptrdiff_t gap) {
  return {LoadLanes(src.re, gap), LoadLanes(src.im, gap)};
}

template <simd::Vector V>
VEK_INLINE std::array<V, 4> TransposeFours(std::array<V, 4> rows) {
  if constexpr (kIsSingle<simd::Lane<V>>) return simd::TransposeHalves(rows);
  if constexpr (!kIsSingle<simd::Lane<V>>) return simd::Transpose(rows);
}

// From four outputs of several butterflies to the quad of each.
template <simd::Vector V>
VEK_INLINE std::array<Split<V>, 2> ToQuads(V y0, V y1, V y2, V y3) {
  auto parts = TransposeFours(std::array{y0, y1, y2, y3});
  return {{{parts[0], parts[1]}, {parts[2], parts[3]}}};
}
template <simd::Vector V>
VEK_INLINE std::array<Split<V>, 4> ToQuads(Split<V> y0, Split<V> y1, Split<V> y2, Split<V> y3) {
  auto re = TransposeFours(std::array{y0.re, y1.re, y2.re, y3.re});
  auto im = TransposeFours(std::array{y0.im, y1.im, y2.im, y3.im});
  return Collect<4>([&](auto i) VEK_INLINE_LAMBDA { return Split<V>{re[i], im[i]}; });
}

// In single precision the two halves of a register lie n/32 points apart, and what they read must not overlap.
inline constexpr int kPointsPerGatherWidth = 32;

// Reads the source in bit-reversed order, kWidth consecutive points at a time, and fills kWidth stretches of the target
// from front to back. Single precision needs kPointsPerGatherWidth·kWidth points or more.
template <Direction kDir, int kRadix, int kWidth, class Src, class T, class Form>
VEK_INLINE void GatherPass(Src src, Runs<T> target, ptrdiff_t n, const uint32_t* bitRev, Form form) {
  constexpr int kLanes = kButterflies<Src>, kRunsPerStep = kRadix / 4;
  const size_t stretch = static_cast<size_t>(n) / kWidth, leg = static_cast<size_t>(n) / kRadix, gap = leg / 8;
  for (size_t run = 0; run < stretch / kRunLength<T>; run += kRunsPerStep) {
    const size_t quad = kIsSingle<T> ? run + (run & ~size_t{3}) : run;
    const Src from = src + bitRev[quad] / 2;
    const Runs<T> to = target + run * kRunLength<T>;
    Unroll<kWidth / kLanes>([&](auto vector) VEK_INLINE_LAMBDA {
      auto y = Butterfly<kDir, kRadix>(
          [&](int j) VEK_INLINE_LAMBDA { return LoadLanes(from + j * leg + vector * kLanes, gap); }, form);
      Unroll<kRunsPerStep>([&](auto r) VEK_INLINE_LAMBDA {
        auto quads = ToQuads(y[4 * r], y[4 * r + 1], y[4 * r + 2], y[4 * r + 3]);
        Unroll<kLanes>([&](auto lane) VEK_INLINE_LAMBDA {
          constexpr int kStretch = Reversed(decltype(vector)::value * kLanes + lane, kWidth);
          to.Store(kStretch * stretch + r * kRunLength<T>, quads[lane]);
        });
      });
    });
  }
}

inline constexpr int kGroupOfQuads = 16;

// The four points of the quads that begin at src, one quad in each lane.
template <class T>
VEK_INLINE auto AdjacentLegs(SplitArrays<const T> src) {
  const auto quad = [&](int q) VEK_INLINE_LAMBDA { return LoadLanes(src + 4 * q, kGroupOfQuads); };
  return ToQuads(quad(0), quad(1), quad(2), quad(3));
}
VEK_INLINE auto AdjacentLegs(Interleaved<const double> src) {
  using Point = simd::Vec<double, 2>;
  return Collect<4>([&](int t) VEK_INLINE_LAMBDA {
    return simd::Join(simd::Load<Point>((src + t).parts), simd::Load<Point>((src + t + 4).parts));
  });
}
VEK_INLINE auto AdjacentLegs(Interleaved<const float> src) {
  const auto pair = [&](int t) VEK_INLINE_LAMBDA {
    return simd::TransposeHalves(std::array{LoadLanes(src + t, kGroupOfQuads), LoadLanes(src + t + 4, kGroupOfQuads)});
  };
  auto front = pair(0), back = pair(2);
  return std::array{front[0], front[1], back[0], back[1]};
}

// Asks for the source of a later step. The last ones ask for what lies past the array, which cannot fault.
template <class T>
VEK_INLINE void PrefetchAhead(const T* parts, int count) {
  constexpr int kDistanceBytes = 512;
  for (size_t offset = 0; offset < count * sizeof(T); offset += kCacheLineBytes)
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(parts) + kDistanceBytes + offset));
}

// The radix-4 pass on points that are in bit-reversed order already. An interleaved source may be the target.
template <Direction kDir, class Src, class T>
VEK_INLINE void AdjacentPass(Src src, Runs<T> target, ptrdiff_t count) {
  constexpr int kLanes = kButterflies<Src>, kStep = 4 * kRunLength<T>;
  for (ptrdiff_t at = 0; at < count; at += kStep) {
    const Src from = src + at;
    if constexpr (requires { from.parts; }) {
      PrefetchAhead(from.parts, 2 * kStep);
    } else if constexpr (kIsSingle<T>) {
      PrefetchAhead(from.re, kStep), PrefetchAhead(from.im, kStep);
    }
    auto quads = Collect<4 / kLanes>([&](int vector) VEK_INLINE_LAMBDA {
      auto legs = AdjacentLegs(from + 4 * kLanes * vector);
      auto y =
          Butterfly<kDir, 4>([&](auto j) VEK_INLINE_LAMBDA { return std::get<Reversed(j, 4)>(legs); }, kKernelForm<T>);
      return ToQuads(y[0], y[1], y[2], y[3]);
    });
    Unroll<4>([&](auto q) VEK_INLINE_LAMBDA { target.Store(at + q * kRunLength<T>, quads[q / kLanes][q % kLanes]); });
  }
}

}  // namespace vek::fft
