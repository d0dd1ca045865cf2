// The twiddle passes of the radices that have kernels.
//
// A stage's block is a matrix with a row for each leg and a column for each butterfly. Each pass begins a cache line,
// so that the speed of its loops does not move with the code that the linker places before it.
#pragma once

#include "transform/dft/batches.h"
#include "transform/dft/butterflies.h"
#include "transform/dft/passes.h"

namespace vek::dft {

template <int kRadix, Direction kDir, class In, class Out>
VEK_INLINE void StreamButterfly(In in, Out out) {
  if constexpr (kIsOddPrime<kRadix>) {
    PrimeButterfly<kRadix, kDir>(in, out);
  } else {
    auto y = Butterfly<kDir>(Collect<kRadix>(in));
    Unroll<kRadix>([&](auto k) VEK_INLINE_LAMBDA { out(k, y[k]); });
  }
}

// The same with in(j) multiplied by twiddle(j - 1) for every leg but 0. Radix 2 alone does not fuse that product.
template <int kRadix, Direction kDir, class In, class Twiddle, class Out>
VEK_INLINE void TwiddledButterfly(In in, Twiddle twiddle, Out out) {
  const auto leg = [&]<int j>(Index<j>) VEK_INLINE_LAMBDA {
    if constexpr (j == 0) {
      return in(j);
    } else if constexpr (kRadix == 2) {
      return TwiddledUnfused<kDir>(in(j), twiddle(j - 1));
    } else {
      return Twiddled<kDir>(in(j), twiddle(j - 1));
    }
  };
  StreamButterfly<kRadix, kDir>(leg, out);
}

// One butterfly of blocked data: leg j of the inputs at from + j·m, the outputs to to + k·m.
template <int kRadix, Direction kDir, class T, class Sink, class Twiddle>
VEK_INLINE void BlockStep(Blocked<const T> from, Sink to, ptrdiff_t m, Twiddle twiddle) {
  TwiddledButterfly<kRadix, kDir>([&](int j) VEK_INLINE_LAMBDA { return LoadAt(from + j * m); }, twiddle,
                                  [&](int k, auto y) VEK_INLINE_LAMBDA { StoreAt(to + k * m, y); });
}

// Calls step(at, twiddles) for the groups of columns of one block in place, two at a time and then the one that may be
// left, where the twiddles of a group lie kGroupLength elements after those of the group before.
template <int kColumns, ptrdiff_t kGroupLength, class T, class Step>
VEK_INLINE void AcrossOneBlock(Blocked<T> dst, ptrdiff_t m, const T* twiddles, Step step) {
  const T* const end = dst.parts + 2 * m;
  Blocked<T> at = dst;
  for (; at.parts + 4 * kColumns <= end; at = at + 2 * kColumns, twiddles += 2 * kGroupLength) {
    step(at, twiddles);
    step(at + kColumns, twiddles + kGroupLength);
  }
  if (at.parts < end) step(at, twiddles);
}

// A register takes one Block of columns. A blocked sink is the source itself, and the two share their addresses.
template <class T, Direction kDir, int kRadix, class Sink>
[[gnu::noinline, gnu::aligned(64)]] void BlockedPass(const DftStage<T>& stage, Blocked<const T> src, Sink dst) {
  constexpr int kColumns = kBlockWidth<T>, kLegs = kRadix - 1;
  const ptrdiff_t m = stage.subLength, blockLength = kRadix * m;
  const Blocked<const T> table{stage.twiddles};
  const auto step = [&](Blocked<const T> from, auto to, auto twiddle)
                        VEK_INLINE_LAMBDA { BlockStep<kRadix, kDir>(from, to, m, twiddle); };
  const auto twiddlesAt = [&](Blocked<const T> first) VEK_INLINE_LAMBDA {
    return [=](int i) VEK_INLINE_LAMBDA { return LoadTwiddle(first + i * kColumns); };
  };

  if constexpr (std::is_same_v<Sink, Blocked<T>>) {
    if (stage.blockCount == 1)
      return AcrossOneBlock<kColumns, 2 * kColumns * kLegs>(
          dst, m, stage.twiddles, [&](Sink at, const T* twiddles) VEK_INLINE_LAMBDA {
            step(Blocked<const T>{at.parts}, at, twiddlesAt(Blocked<const T>{twiddles}));
          });
    // The blocks share their twiddles, which stay in registers.
    const T* const columnsEnd = dst.parts + 2 * m;
    const T* const end = dst.parts + 2 * stage.blockCount * blockLength;
    Blocked<const T> twiddles = table;
    for (Sink column = dst; column.parts < columnsEnd;
         column = column + kColumns, twiddles = twiddles + kColumns * kLegs) {
      auto w = Collect<kLegs>(twiddlesAt(twiddles));
      Sink at = column;
      do step(Blocked<const T>{at.parts}, at, [&](int i) VEK_INLINE_LAMBDA { return w[i]; });
      while ((at = at + blockLength).parts < end);
    }
  } else {
    Sink to = dst;
    Blocked<const T> twiddles = table;
    for (Blocked<const T> from = src; from.parts < src.parts + 2 * m;
         from = from + kColumns, to = to + kColumns, twiddles = twiddles + kColumns * kLegs)
      step(from, to, twiddlesAt(twiddles));
  }
}

template <class T, Direction kDir>
void FillSignedTwiddles(const DftStage<T>& stage, T* copy) {
  const Blocked<const T> table{stage.twiddles};
  const ptrdiff_t count = ptrdiff_t{stage.radix - 1} * stage.subLength;
  for (ptrdiff_t i = 0; i < count; i += kBlockWidth<T>, copy += 2 * simd::kWidth<T>) {
    const SignedTwiddle<Vec<T>> w = Signed<kDir>(LoadTwiddle(table + i));
    simd::Store(copy, w.re);
    simd::Store(copy + simd::kWidth<T>, w.im);
  }
}

template <class T, Direction kDir, int kRadix>
[[gnu::noinline, gnu::aligned(64)]] void SignedBlockedPass(const DftStage<T>& stage, Blocked<T> data, const T* copy) {
  constexpr int kWidth = simd::kWidth<T>, kLegs = kRadix - 1;
  const ptrdiff_t m = stage.subLength;
  AcrossOneBlock<kBlockWidth<T>, 2 * kWidth * kLegs>(
      data, m, copy, [&](Blocked<T> at, const T* twiddles) VEK_INLINE_LAMBDA {
        BlockStep<kRadix, kDir>(Blocked<const T>{at.parts}, at, m, [&](int i) VEK_INLINE_LAMBDA {
          const T* const w = twiddles + 2 * kWidth * i;
          return SignedTwiddle<Vec<T>>{simd::Load<Vec<T>>(w), simd::Load<Vec<T>>(w + kWidth)};
        });
      });
}

// Half a register of interleaved data is a unit: one column of doubles or two of floats, as in the twiddle table.
template <class T>
inline constexpr int kUnit = kComplexLanes<T> / 2;

// Where a register's second unit lies: right after the first, or a number of elements on.
template <class T>
using Adjacent = std::integral_constant<ptrdiff_t, kUnit<T>>;

template <class T, class Gap>
VEK_INLINE Vec<T> LoadUnits(Interleaved<const T> src, Gap gap) {
  if constexpr (std::is_same_v<Gap, Adjacent<T>>) {
    return simd::LoadPinned<Vec<T>>(src.parts);
  } else {
    return LoadHalves(src.parts, (src + gap).parts);
  }
}

template <class T, class Gap>
VEK_INLINE void StoreUnits(Interleaved<T> dst, Gap gap, Vec<T> z) {
  if constexpr (std::is_same_v<Gap, Adjacent<T>>) {
    simd::Store(dst.parts, z);
  } else {
    StoreHalves(dst.parts, (dst + gap).parts, z);
  }
}

template <class T, class Gap>
VEK_INLINE void StoreUnits(Separate<T> dst, Gap gap, Vec<T> z) {
  auto parts = simd::Deinterleave(simd::LowHalf(z), simd::HighHalf(z));
  const auto store = [&](T* array, Half<T> values) VEK_INLINE_LAMBDA {
    if constexpr (std::is_same_v<Gap, Adjacent<T>>) {
      simd::Store(array, values);
    } else {
      simd::Store(array, simd::LowHalf(values));
      simd::Store(array + gap, simd::HighHalf(values));
    }
  };
  store(dst.re, parts[0]);
  store(dst.im, parts[1]);
}

// A register takes two neighbouring units, or the units left over at the ends of two blocks.
template <class T, Direction kDir, int kRadix, class Sink>
[[gnu::noinline, gnu::aligned(64)]] void InterleavedPass(const DftStage<T>& stage, Interleaved<const T> src, Sink dst) {
  constexpr int kLegs = kRadix - 1;
  const ptrdiff_t m = stage.subLength, blockCount = stage.blockCount, blockLength = kRadix * m;
  const Interleaved<const T> table{stage.twiddles};
  const auto step = [&](ptrdiff_t block, ptrdiff_t column, auto gap, ptrdiff_t twiddleGap) VEK_INLINE_LAMBDA {
    const ptrdiff_t at = block + column;
    TwiddledButterfly<kRadix, kDir>(
        [&](int j) VEK_INLINE_LAMBDA { return LoadUnits(src + (at + j * m), gap); },
        [&](int i) VEK_INLINE_LAMBDA { return LoadUnits(table + (column * kLegs + i * kUnit<T>), twiddleGap); },
        [&](int k, Vec<T> y) VEK_INLINE_LAMBDA { StoreUnits(dst + (at + k * m), gap, y); });
  };

  // With m odd, column 0 stands alone and is not multiplied.
  const ptrdiff_t first = m % 2, leftOver = m - (m - first) % kComplexLanes<T>;
  if (first) {
    ForEachBatch<kComplexLanes<T>>(blockCount, blockLength, [&](const auto& at) VEK_INLINE_LAMBDA {
      StreamButterfly<kRadix, kDir>([&](int j) VEK_INLINE_LAMBDA { return Gather(src + j * m, at); },
                                    [&](int k, Vec<T> y) VEK_INLINE_LAMBDA { Scatter(dst + k * m, at, y); });
    });
  }
  for (ptrdiff_t block = 0; block < blockCount * blockLength; block += blockLength)
    for (ptrdiff_t column = first; column < leftOver; column += kComplexLanes<T>)
      step(block, column, Adjacent<T>{}, kUnit<T> * kLegs);
  if (leftOver < m)
    ForEachBatch<2>(blockCount, blockLength,
                    [&](const auto& at) VEK_INLINE_LAMBDA { step(at[0], leftOver, at[1] - at[0], 0); });
}

// Runs the stage if its radix has a kernel. blockedDst takes the results of blocked data, and dst those of the rest.
// Radices 2 and 4 meet only blocked data.
template <class T, Direction kDir, class BlockedSink, class Sink>
VEK_INLINE bool TryRadixPass(const DftStage<T>& stage, const T* src, BlockedSink blockedDst, Sink dst) {
  if (IsBlocked<T>(stage.subLength)) {
    return simd::WithConstant<2, 3, 4, 5, 7, 11, 13>(simd::kOrNothing, stage.radix, [&](auto radix) VEK_INLINE_LAMBDA {
      BlockedPass<T, kDir, radix>(stage, Blocked<const T>{src}, blockedDst);
    });
  }
  return simd::WithConstant<3, 5, 7, 11, 13>(simd::kOrNothing, stage.radix, [&](auto radix) VEK_INLINE_LAMBDA {
    InterleavedPass<T, kDir, radix>(stage, Interleaved<const T>{src}, dst);
  });
}

// The generic radices, kept out of the passes above so that choosing one of those costs no more than a jump.
template <class T, Direction kDir>
[[gnu::noinline]] void GenericInnerPass(const DftStage<T>& stage, T* data, T* scratch) {
  for (ptrdiff_t b = 0; b < stage.blockCount; ++b) {
    const Interleaved<T> block = Interleaved<T>{data} + b * BlockLength(stage);
    GenericPass<T, kDir>(stage, block.parts, block, scratch);
  }
}

// Turns n blocked elements into interleaved ones.
template <class T>
void DftMixedUnblock(T* data, ptrdiff_t n) {
  for (ptrdiff_t i = 0; i < n; i += kBlockWidth<T>)
    StoreAt(Interleaved<T>{data} + i, LoadAt(Blocked<const T>{data} + i));
}

template <class T, Direction kDir, class Sink>
[[gnu::noinline]] void GenericLastPass(const DftStage<T>& stage, const T* src, Sink dst, T* scratch) {
  GenericPass<T, kDir>(stage, src, dst, scratch);
  if constexpr (std::is_same_v<Sink, Interleaved<T>>)
    if (IsBlocked<T>(stage.subLength)) DftMixedUnblock(dst.parts, BlockLength(stage));
}

template <class T, Direction kDir>
void SignedInnerPass(const DftStage<T>& stage, T* data, const T* copy) {
  simd::WithConstant<3, 4, 5, 7, 11, 13>(simd::kOrNothing, stage.radix, [&](auto radix) VEK_INLINE_LAMBDA {
    SignedBlockedPass<T, kDir, radix>(stage, Blocked<T>{data}, copy);
  });
}

template <class T, Direction kDir>
void InnerPass(const DftStage<T>& stage, T* data, T* scratch) {
  if (!TryRadixPass<T, kDir>(stage, data, Blocked<T>{data}, Interleaved<T>{data}))
    GenericInnerPass<T, kDir>(stage, data, scratch);
}

template <class T, Direction kDir, class Sink>
void LastPass(const DftStage<T>& stage, const T* src, Sink dst, T* scratch) {
  if (!TryRadixPass<T, kDir>(stage, src, dst, dst)) GenericLastPass<T, kDir>(stage, src, dst, scratch);
}

}  // namespace vek::dft
