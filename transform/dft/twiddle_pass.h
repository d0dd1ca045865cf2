// The twiddle passes of the radices that have kernels.
//
// A block is a matrix with a row for each leg and a column for each butterfly. Half a register holds a unit of columns:
// 16 bytes of interleaved data, or the real or the imaginary parts of a blocked group. A step works on two units:
// neighbours in one block, or the units left over at the ends of two blocks.
#pragma once

#include "transform/dft/batches.h"
#include "transform/dft/butterflies.h"
#include "transform/dft/passes.h"

namespace vek::dft {

// Where a step's second unit lies: right after the first, or a number of elements on.
struct Adjacent {};

template <class Gap>
VEK_INLINE ptrdiff_t Distance(Gap gap, ptrdiff_t unit) {
  if constexpr (std::is_same_v<Gap, Adjacent>) {
    return unit;
  } else {
    return gap;
  }
}

template <class T, class Gap>
VEK_INLINE Vec<T> LoadUnits(Interleaved<const T> src, Gap gap) {
  if constexpr (std::is_same_v<Gap, Adjacent>) {
    return simd::LoadPinned<Vec<T>>(src.parts);
  } else {
    return LoadHalves(src.parts, (src + gap).parts);
  }
}

template <class T, class Gap>
VEK_INLINE Split<Vec<T>> LoadUnits(Blocked<const T> src, Gap gap) {
  const T *const low = src.parts, *const high = (src + Distance(gap, kBlockWidth<T>)).parts;
  return {LoadHalves(low, high), LoadHalves(low + kBlockWidth<T>, high + kBlockWidth<T>)};
}

template <class T, class Gap>
VEK_INLINE void StoreUnits(Interleaved<T> dst, Gap gap, Vec<T> z) {
  if constexpr (std::is_same_v<Gap, Adjacent>) {
    simd::Store(dst.parts, z);
  } else {
    StoreHalves(dst.parts, (dst + gap).parts, z);
  }
}

template <class T, class Gap>
VEK_INLINE void StoreUnits(Separate<T> dst, Gap gap, Vec<T> z) {
  // Each half becomes its real parts, then its imaginary parts, 8 bytes of either.
  Vec<T> apart = z;
  if constexpr (std::is_same_v<T, float>) apart = _mm256_permute_ps(z, _MM_SHUFFLE(3, 1, 2, 0));
  const auto parts = simd::As<Vec<double>>(apart);
  const Separate<T> high = dst + Distance(gap, kBlockWidth<T> / 2);
  simd::Store<double>(dst.re, parts[0]);
  simd::Store<double>(dst.im, parts[1]);
  simd::Store<double>(high.re, parts[2]);
  simd::Store<double>(high.im, parts[3]);
}

template <class T, class Gap>
VEK_INLINE void StoreUnits(Blocked<T> dst, Gap gap, Split<Vec<T>> z) {
  T *const low = dst.parts, *const high = (dst + Distance(gap, kBlockWidth<T>)).parts;
  StoreHalves(low, high, z.re);
  StoreHalves(low + kBlockWidth<T>, high + kBlockWidth<T>, z.im);
}

template <class T, class Gap>
VEK_INLINE void StoreUnits(Interleaved<T> dst, Gap gap, Split<Vec<T>> z) {
  StoreUnits(Blocked<T>{dst.parts}, gap, {simd::UnpackLow(z.re, z.im), simd::UnpackHigh(z.re, z.im)});
}

template <class T, class Gap>
VEK_INLINE void StoreUnits(Separate<T> dst, Gap gap, Split<Vec<T>> z) {
  if constexpr (std::is_same_v<Gap, Adjacent>) {
    simd::Store(dst.re, z.re);
    simd::Store(dst.im, z.im);
  } else {
    StoreHalves(dst.re, dst.re + gap, z.re);
    StoreHalves(dst.im, dst.im + gap, z.im);
  }
}

template <int kRadix, Direction kDir, class In, class Out>
VEK_INLINE void StreamButterfly(In in, Out out) {
  if constexpr (kIsOddPrime<kRadix>) {
    PrimeButterfly<kRadix, kDir>(in, out);
  } else {
    const auto y = Butterfly<kDir>(MakeArray<kRadix>(in));
    Unroll<kRadix>([&](auto k) VEK_INLINE_LAMBDA { out(k, y[k]); });
  }
}

// One step. Its twiddles are in the layout of its data, kUnit entries to a leg, with the second unit's twiddleGap on.
template <int kRadix, Direction kDir, int kUnit, class Source, class Sink, class Gap>
VEK_INLINE void TwiddleStep(Source src, Sink dst, ptrdiff_t m, Gap gap, Source twiddles, ptrdiff_t twiddleGap) {
  const auto leg = [&]<int j>(Index<j>) VEK_INLINE_LAMBDA {
    const auto x = LoadUnits(src + j * m, gap);
    if constexpr (j == 0) {
      return x;
    } else {
      const auto w = LoadUnits(twiddles + (j - 1) * kUnit, twiddleGap);
      return kRadix == 2 ? TwiddledUnfused<kDir>(x, w) : Twiddled<kDir>(x, w);
    }
  };
  StreamButterfly<kRadix, kDir>(leg, [&](auto k, auto y) VEK_INLINE_LAMBDA { StoreUnits(dst + k * m, gap, y); });
}

template <class T, Direction kDir, int kRadix, class Source, class Sink>
[[gnu::noinline]] void RadixPass(const DftStage<T>& stage, Source src, Sink dst) {
  constexpr bool kBlocked = std::is_same_v<Source, Blocked<const T>>;
  constexpr int kUnit = kBlocked ? kBlockWidth<T> : kBlockWidth<T> / 2, kLegs = kRadix - 1;
  const ptrdiff_t m = stage.subLength, blockLength = kRadix * m, length = stage.blockCount * blockLength;
  const Source twiddles{stage.twiddles};

  // With m odd, column 0 stands alone and is not multiplied.
  const ptrdiff_t first = kBlocked ? 0 : m % 2;
  if constexpr (!kBlocked) {
    if (first) {
      ForEachBatch<kComplexLanes<T>>(stage.blockCount, blockLength, [&](const auto& at) VEK_INLINE_LAMBDA {
        StreamButterfly<kRadix, kDir>([&](auto j) VEK_INLINE_LAMBDA { return Gather(src + j * m, at); },
                                      [&](auto k, auto y) VEK_INLINE_LAMBDA { Scatter(dst + k * m, at, y); });
      });
    }
  }

  const ptrdiff_t leftOver = m - (m - first) % (2 * kUnit);
  if (leftOver > first) {
    for (ptrdiff_t block = 0; block < length; block += blockLength)
      for (ptrdiff_t column = first; column < leftOver; column += 2 * kUnit)
        TwiddleStep<kRadix, kDir, kUnit>(src + (block + column), dst + (block + column), m, Adjacent{},
                                         twiddles + column * kLegs, kUnit * kLegs);
  }
  if (leftOver < m) {
    ForEachBatch<2>(stage.blockCount, blockLength, [&](const auto& at) VEK_INLINE_LAMBDA {
      TwiddleStep<kRadix, kDir, kUnit>(src + (at[0] + leftOver), dst + (at[0] + leftOver), m, at[1] - at[0],
                                       twiddles + leftOver * kLegs, 0);
    });
  }
}

// Runs the stage if its radix has a kernel. blockedDst takes the results of blocked data, and dst those of the rest.
// Radices 2 and 4 meet only blocked data.
template <class T, Direction kDir, class BlockedSink, class Sink>
VEK_INLINE bool TryRadixPass(const DftStage<T>& stage, const T* src, BlockedSink blockedDst, Sink dst) {
  if (IsBlocked<T>(stage.subLength)) {
    return WithRadix<2, 3, 4, 5, 7, 11, 13>(stage.radix, [&](auto radix) VEK_INLINE_LAMBDA {
      RadixPass<T, kDir, radix>(stage, Blocked<const T>{src}, blockedDst);
    });
  }
  return WithRadix<3, 5, 7, 11, 13>(stage.radix, [&](auto radix) VEK_INLINE_LAMBDA {
    RadixPass<T, kDir, radix>(stage, Interleaved<const T>{src}, dst);
  });
}

template <class T, Direction kDir>
void InnerPass(const DftStage<T>& stage, T* data, T* scratch) {
  if (TryRadixPass<T, kDir>(stage, data, Blocked<T>{data}, Interleaved<T>{data})) return;
  for (ptrdiff_t b = 0; b < stage.blockCount; ++b) {
    const Interleaved<T> block = Interleaved<T>{data} + b * BlockLength(stage);
    GenericPass<T, kDir>(stage, block.parts, block, scratch);
  }
}

// Turns n blocked elements into interleaved ones.
template <class T>
void DftMixedUnblock(T* data, ptrdiff_t n) {
  for (ptrdiff_t i = 0; i < n; i += kBlockWidth<T>) {
    const auto pairs = simd::ToInterleaved(LoadAt(Blocked<const T>{data} + i));
    StoreAt(Blocked<T>{data} + i, {pairs[0], pairs[1]});
  }
}

template <class T, Direction kDir, class Sink>
void LastPass(const DftStage<T>& stage, const T* src, Sink dst, T* scratch) {
  if (TryRadixPass<T, kDir>(stage, src, dst, dst)) return;
  GenericPass<T, kDir>(stage, src, dst, scratch);
  if constexpr (std::is_same_v<Sink, Interleaved<T>>)
    if (IsBlocked<T>(stage.subLength)) DftMixedUnblock(dst.parts, BlockLength(stage));
}

}  // namespace vek::dft
