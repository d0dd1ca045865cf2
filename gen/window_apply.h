// The step that all windows share: multiplying samples, and their mirror images, by weights. A window is then only a
// source of weights.
#pragma once

#include "core/checks.h"
#include "gen/sample.h"
#include "simd/nan_order.h"

namespace vek::gen {

inline constexpr int kMinWindowLength = 3;

constexpr int SampleOfPart(int part) { return part / 2; }

[[nodiscard]] constexpr VekResult CheckWindow(const void* src, const void* dst, int len) {
  return CheckVectors<kMinWindowLength>(len, src, dst);
}

// A signal on its way from src to dst, which may be the same array. Pair k is sample k and sample len - 1 - k.
// Weights are a Real<T> or a vector of them; lane j serves pair k + j. kLoud says that a weight may pass 2^16 in
// magnitude, so that a 16-bit product may pass the range of int32.
template <class T, bool kLoud = false>
struct Windowed {
  const T* src;
  T* dst;
  ptrdiff_t len;

  ptrdiff_t PairCount() const { return len / 2; }
  bool InPlace() const { return src == dst; }

  template <class W>
  VEK_INLINE void Front(ptrdiff_t k, W weights) const {
    simd::Store(dst + k, Product(src + k, weights));
  }

  template <class W>
  VEK_INLINE void Back(ptrdiff_t k, W weights) const {
    const ptrdiff_t first = len - k - simd::kLanes<W>;
    simd::Store(dst + first, Product(src + first, Mirrored(weights)));
  }

  // Blocks that fit a register may overlap: both are loaded before either is stored, and the back one is stored last.
  template <class W>
  VEK_INLINE void Pairs(ptrdiff_t k, W weights) const {
    if constexpr (sizeof(W) * kParts<T> > simd::kRegisterBytes) {
      Pairs(k, simd::LowHalf(weights));
      Pairs(k + simd::kLanes<W> / 2, simd::HighHalf(weights));
    } else if constexpr (std::same_as<T, Vek32fc> && !simd::Vector<W>) {
      // The two samples share a register and one product: alone, each would fill half of one, whose other half
      // clang multiplies too, as the zeros that its load leaves there, and an infinite weight times those zeros
      // raises invalid. Where the weight and a sample are both NaNs, the weight's comes through.
      using Two = simd::Vec<float, 2>;
      const ptrdiff_t first = len - k - 1;
      const auto both = simd::nan_order::Mul(simd::Splat<simd::Vec<float, 4>>(weights),
                                             simd::Join(simd::Load<Two>(src + k), simd::Load<Two>(src + first)));
      simd::Store(dst + k, simd::LowHalf(both));
      simd::Store(dst + first, simd::HighHalf(both));
    } else {
      const ptrdiff_t first = len - k - simd::kLanes<W>;
      auto front = Product(src + k, weights), back = Product(src + first, Mirrored(weights));
      simd::Store(dst + k, front);
      simd::Store(dst + first, back);
    }
  }

  // The pairs from k to the centre, which are fewer than the lanes. One test a pair: as a loop, g++ vectorised these
  // few pairs behind a chain of tests for overlap, and its WinKaiser_64f took 1.5 times as long as clang's at 7
  // elements on an AMD EPYC of family 26; so, g++'s runs 1.2 times as fast.
  template <simd::Vector W>
  VEK_INLINE void LastPairs(ptrdiff_t k, W weights) const {
    simd::Unroll<simd::kLanes<W> - 1>([&](int j) VEK_INLINE_LAMBDA {
      if (k + j < PairCount()) Pairs(k + j, Real<T>{weights[j]});
    });
  }

  VEK_INLINE void CopyCentre() const {
    if (len % 2 && !InPlace()) std::memcpy(dst + len / 2, src + len / 2, sizeof(T));
  }

  VEK_INLINE void ZeroEnds() const {
    simd::Store(dst, T{});
    simd::Store(dst + len - 1, T{});
  }

  // Replaces each part x of pair k by scale(x).
  template <class Scale>
  VEK_INLINE void ScaleParts(ptrdiff_t k, Scale scale) const {
    for (ptrdiff_t n : {k, len - 1 - k})
      for (int i = 0; i < kParts<T>; ++i)
        simd::Store<Part<T>>(AsParts(dst + n) + i, scale(simd::Load<Part<T>>(AsParts(src + n) + i)));
  }

 private:
  template <class W>
  VEK_INLINE static W Mirrored(W weights) {
    if constexpr (simd::Vector<W>) weights = simd::Reverse(weights);
    return weights;
  }

  template <class W>
  VEK_INLINE static auto WeightPerPart(W weights) {
    if constexpr (!ComplexElement<T>) {
      return weights;
    } else if constexpr (!simd::Vector<W>) {
      return simd::Splat<simd::Vec<W, 2>>(weights);
    } else {
      return simd::Shuffle<2 * simd::kLanes<W>, SampleOfPart>(weights, weights);
    }
  }

  template <class W>
  VEK_INLINE static auto Product(const T* samples, W weights) {
    static_assert(std::same_as<simd::Lane<W>, Real<T>>);
    using V = decltype(WeightPerPart(weights));
    if constexpr (std::floating_point<Part<T>>) {
      return simd::Load<V>(samples) * WeightPerPart(weights);
    } else if constexpr (simd::Vector<W>) {
      return RoundToInt16<kLoud>(simd::Convert<float>(simd::Load<simd::WithLanes<int16_t, V>>(samples)) *
                                 WeightPerPart(weights));
    } else {
      const auto parts = simd::Repeat<simd::Vec<int16_t, 4>>(simd::Load<T>(samples));
      const auto product = RoundToInt16<kLoud>(simd::Convert<float>(parts) * weights);
      return simd::Load<T>(&product);
    }
  }
};

}  // namespace vek::gen
