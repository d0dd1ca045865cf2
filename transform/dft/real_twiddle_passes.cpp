// The real twiddle passes of the primes up to 13, between P short spectra of m points and a long one of P·m.
//
// Column k is a complex butterfly from bin k of the short spectra to the bins k + u·m of the long one. Those past its
// middle are kept as their conjugate mirrors, which run down from the multiples of m. Column 0 is real.
#include "transform/dft/batches.h"
#include "transform/dft/passes.h"
#include "transform/dft/real_butterflies.h"

namespace vek::dft {
namespace {

// A register of neighbouring columns. A mirrored bin's neighbours lie below it.
template <class T>
struct AlongColumns {
  static constexpr int kBelow = simd::kWidth<T> - 2;

  VEK_INLINE Vec<T> Load(const T* bin) const { return simd::LoadPinned<Vec<T>>(bin); }
  VEK_INLINE void Store(T* bin, Vec<T> z) const { simd::Store(bin, z); }
  VEK_INLINE Vec<T> LoadMirrored(const T* bin) const { return simd::Reverse<2>(Load(bin - kBelow)); }
  VEK_INLINE void StoreMirrored(T* bin, Vec<T> z) const { Store(bin - kBelow, simd::Reverse<2>(z)); }
};

// A register of the same column in several blocks.
template <class T>
struct AcrossBlocks {
  Offsets<kComplexLanes<T>> at;

  VEK_INLINE Vec<T> Load(const T* bin) const { return GatherPairs(bin, at); }
  VEK_INLINE void Store(T* bin, Vec<T> z) const { ScatterPairs(bin, at, z); }
  VEK_INLINE Vec<T> LoadMirrored(const T* bin) const { return Load(bin); }
  VEK_INLINE void StoreMirrored(T* bin, Vec<T> z) const { Store(bin, z); }
};

template <int P, Direction kDir, class T, class Lanes>
VEK_INLINE void ComplexColumns(const T* src, T* dst, ptrdiff_t m, ptrdiff_t column, Lanes lanes,
                               const std::array<Vec<T>, P - 1>& twiddles) {
  const auto twiddled = [&]<int j>(Index<j>, Vec<T> z) VEK_INLINE_LAMBDA {
    if constexpr (j > 0) z = Twiddled<kDir>(z, twiddles[j - 1]);
    return z;
  };
  const ptrdiff_t up = 2 * column - 1, down = -2 * column - 1;
  if constexpr (kDir == kForward) {
    PrimeButterfly<P, kDir, RealOrder<kDir>>(
        [&](auto j) VEK_INLINE_LAMBDA { return twiddled(j, lanes.Load(src + (j * m + up))); },
        [&](auto u, Vec<T> y) VEK_INLINE_LAMBDA {
          if constexpr (u <= P / 2) lanes.Store(dst + (2 * u * m + up), y);
          if constexpr (u > P / 2) lanes.StoreMirrored(dst + (2 * (P - u) * m + down), simd::Conj(y));
        });
  } else {
    PrimeButterfly<P, kDir, RealOrder<kDir>>(
        [&](auto u) VEK_INLINE_LAMBDA {
          if constexpr (u <= P / 2) return lanes.Load(src + (2 * u * m + up));
          if constexpr (u > P / 2) return simd::Conj(lanes.LoadMirrored(src + (2 * (P - u) * m + down)));
        },
        [&](auto j, Vec<T> x) VEK_INLINE_LAMBDA { lanes.Store(dst + (j * m + up), twiddled(j, x)); });
  }
}

template <int P, Direction kDir, class T>
VEK_INLINE void RealColumn(const T* src, T* dst, ptrdiff_t m) {
  // Where element i of the butterfly's own Pack array lies in the long one.
  const auto place = [m](int i) VEK_INLINE_LAMBDA { return (i + 1) / 2 * 2 * m - i % 2; };
  if constexpr (kDir == kForward) {
    auto y = RealButterflyFwd(Collect<P>([&](auto j) VEK_INLINE_LAMBDA { return simd::Load<T>(src + j * m); }));
    Unroll<P>([&](auto i) VEK_INLINE_LAMBDA { simd::Store(dst + place(i), y[i]); });
  } else {
    auto x = RealButterflyInv(Collect<P>([&](auto i) VEK_INLINE_LAMBDA { return simd::Load<T>(src + place(i)); }));
    Unroll<P>([&](auto j) VEK_INLINE_LAMBDA { simd::Store(dst + j * m, x[j]); });
  }
}

template <int P, Direction kDir, class T>
[[gnu::noinline]] void RealRadixPass(const DftStage<T>& stage, const T* src, T* dst) {
  constexpr int kLanes = kComplexLanes<T>, kColumnParts = 2 * (P - 1);
  const ptrdiff_t m = stage.subLength, columns = m / 2, blockLength = P * m, blockCount = stage.blockCount;
  const ptrdiff_t length = blockCount * blockLength;
  const T* const table = stage.twiddles;

  for (ptrdiff_t block = 0; block < length; block += blockLength) RealColumn<P, kDir>(src + block, dst + block, m);

  // The columns that fill no register run again with some of their neighbours, unless crossing the blocks is cheaper.
  const ptrdiff_t spare = columns % kLanes;
  const ptrdiff_t along = columns < kLanes || (spare == 1 && blockCount > 1) ? columns - spare : columns;
  for (ptrdiff_t done = 0; done < along; done += kLanes) {
    const ptrdiff_t column = std::min(done, along - kLanes) + 1;
    const auto twiddles =
        LoadByCell<P - 1, 2>(table + column * kColumnParts,
                             Collect<kLanes>([](auto i) VEK_INLINE_LAMBDA { return ptrdiff_t{i * kColumnParts}; }));
    for (ptrdiff_t block = 0; block < length; block += blockLength)
      ComplexColumns<P, kDir>(src + block, dst + block, m, column, AlongColumns<T>{}, twiddles);
  }
  for (ptrdiff_t column = along + 1; column <= columns; ++column) {
    auto twiddles = Collect<P - 1>(
        [&](auto i) VEK_INLINE_LAMBDA { return RepeatPair<Vec<T>>(table + column * kColumnParts + 2 * i); });
    ForEachBatch<kLanes>(blockCount, blockLength, [&](const auto& at) VEK_INLINE_LAMBDA {
      ComplexColumns<P, kDir>(src, dst, m, column, AcrossBlocks<T>{at}, twiddles);
    });
  }
}

}  // namespace

template <class T, Direction kDir>
void RealTwiddlePass(const DftStage<T>& stage, const T* src, T* dst, T* scratch) {
  const auto kernel = [&](auto radix) VEK_INLINE_LAMBDA { RealRadixPass<radix, kDir>(stage, src, dst); };
  if (!simd::WithConstant<3, 5, 7, 11, 13>(simd::kOrNothing, stage.radix, kernel))
    RealGenericTwiddlePass<T, kDir>(stage, src, dst, scratch);
}

template void RealTwiddlePass<float, kForward>(const DftStage<float>&, const float*, float*, float*);
template void RealTwiddlePass<float, kInverse>(const DftStage<float>&, const float*, float*, float*);
template void RealTwiddlePass<double, kForward>(const DftStage<double>&, const double*, double*, double*);
template void RealTwiddlePass<double, kInverse>(const DftStage<double>&, const double*, double*, double*);

}  // namespace vek::dft
