// The first passes of the radices that have kernels. Each begins a cache line, as the twiddle passes do.
#pragma once

#include <span>

#include "transform/dft/batches.h"
#include "transform/dft/block_butterflies.h"
#include "transform/dft/butterflies.h"
#include "transform/dft/passes.h"

namespace vek::dft {

// The outputs of the butterfly in lane pair i go to dst[at[i]] and on, blocked if the radix is a multiple of a block.
template <class T, size_t kRadix>
VEK_INLINE void StoreSpectra(T* dst, const Offsets<kComplexLanes<T>>& at, const std::array<Vec<T>, kRadix>& y) {
  if constexpr (IsBlocked<T>(kRadix)) {
    static_assert(kBlockWidth<T> == 2);
    Unroll<kRadix / 2>([&](int i) VEK_INLINE_LAMBDA {
      auto blocks =
          simd::Interleave<2>(simd::UnpackLow(y[2 * i], y[2 * i + 1]), simd::UnpackHigh(y[2 * i], y[2 * i + 1]));
      simd::Store(dst + at[0] + 4 * i, blocks[0]);
      simd::Store(dst + at[1] + 4 * i, blocks[1]);
    });
  } else {
    StoreByCell<2>(dst, at, y);
  }
}

// The first `count` butterflies of each block, one to each pair of lanes.
template <int kRadix, class T, class Source, class Kernel>
VEK_INLINE void RunSideBySide(const DftPlan<T>& plan, Source src, T* dst, ptrdiff_t count, Kernel butterfly) {
  const ptrdiff_t legStep = FirstPassLegStep(plan);
  ForEachFirstPassBatch<kComplexLanes<T>>(
      plan, 0, count, 2 * kRadix, [&](const auto& samples, const auto& spectra) VEK_INLINE_LAMBDA {
        auto x = Collect<kRadix>([&](int j) VEK_INLINE_LAMBDA { return Gather(src + j * legStep, samples); });
        StoreSpectra(dst, spectra, butterfly(x));
      });
}

// The first `count` butterflies of each block, for interleaved doubles and an even count: two neighbours share a
// register, and their inputs lie stride apart. The legs from the middle on are addressed from a second pair of
// pointers.
template <int kRadix, class Kernel>
VEK_INLINE void RunInPairs(const DftPlan<double>& plan, Interleaved<const double> src, double* dst, ptrdiff_t count,
                           Kernel butterfly) {
  const DftStage<double>& stage = plan.stages[plan.lastStage];
  const ptrdiff_t stride = stage.stride, legStep = FirstPassLegStep(plan);
  const Offsets<2> spectra{0, 2 * kRadix};
  simd::WithConstant<2, 4>(simd::kOrAsItIs, count, [&](auto pairs) VEK_INLINE_LAMBDA {
    double* block = dst;
    for (const int32_t first : std::span(plan.indexTable, stage.blockCount)) {
      Interleaved<const double> row = src + first;
      for (ptrdiff_t i = 0; i < pairs; i += 2, row = row + 2 * stride) {
        // Pointers that g++ cannot see through: from them it addresses the legs by a few offsets in registers, where
        // it would otherwise keep a pointer to each leg, and spill most of them.
        const Interleaved<const double> low{simd::Pin(row.parts)}, high{simd::Pin((row + stride).parts)};
        const Interleaved<const double> lowLate{simd::Pin((row + kRadix / 2 * legStep).parts)},
            highLate{simd::Pin((row + stride + kRadix / 2 * legStep).parts)};
        const auto in = [&](int j) VEK_INLINE_LAMBDA {
          const ptrdiff_t at = (j % (kRadix / 2)) * legStep;
          return j < kRadix / 2 ? LoadHalves((low + at).parts, (high + at).parts)
                                : LoadHalves((lowLate + at).parts, (highLate + at).parts);
        };
        StoreSpectra(block + 2 * kRadix * i, spectra, butterfly(in));
      }
      block += 2 * kRadix * stage.radix;
    }
  });
}

// 4, 8 or 16. Interleaved doubles take the reduced form of 8 and 16, except for a block's odd butterfly.
template <int kRadix, Direction kDir, class T, class Source>
VEK_INLINE void RunOneByOne(const DftPlan<T>& plan, Source src, Blocked<T> dst) {
  constexpr bool kHasReduced = kRadix > 4 && std::is_same_v<Source, Interleaved<const double>>;
  const DftStage<T>& stage = plan.stages[plan.lastStage];
  const ptrdiff_t stride = stage.stride, legStep = FirstPassLegStep(plan);
  if constexpr (kHasReduced && kRadix == 16)
    RunInPairs<kRadix>(plan, src, dst.parts, stage.radix & ~1,
                       [](auto in) VEK_INLINE_LAMBDA { return ReducedSixteen<kDir>(in); });

  simd::WithConstant<3, 4, 5>(simd::kOrAsItIs, ptrdiff_t{stage.radix}, [&](auto perBlock) VEK_INLINE_LAMBDA {
    const auto reduced = kHasReduced ? perBlock & ~1 : 0;
    for (const int32_t first : std::span(plan.indexTable, stage.blockCount)) {
      const auto run = [&](ptrdiff_t begin, ptrdiff_t end, auto butterfly) VEK_INLINE_LAMBDA {
        Source row = src + first + begin * stride;
        for (ptrdiff_t i = begin; i < end; ++i, row = row + stride) {
          auto y = butterfly([&](int j) VEK_INLINE_LAMBDA { return RepeatAt(row + j * legStep); });
          Unroll<kRadix / kBlockWidth<T>>(
              [&](int b) VEK_INLINE_LAMBDA { StoreAt(dst + (i * kRadix + b * kBlockWidth<T>), y[b]); });
        }
      };
      if constexpr (kHasReduced && kRadix == 8)
        run(0, reduced, [](auto in) VEK_INLINE_LAMBDA { return ReducedBlocks<kDir>(in); });
      run(reduced, perBlock, [](auto in) VEK_INLINE_LAMBDA { return ProductBlocks<kRadix, kDir>(in); });
      dst = dst + perBlock * kRadix;
    }
  });
}

template <class T, Direction kDir, int kRadix, class Source>
[[gnu::noinline, gnu::aligned(64)]] void RadixFirstPass(const DftPlan<T>& plan, Source src, T* dst) {
  if constexpr (kRadix % 4 == 0) {
    RunOneByOne<kRadix, kDir>(plan, src, Blocked<T>{dst});
  } else {
    RunSideBySide<kRadix>(plan, src, dst, plan.stages[plan.lastStage].radix,
                          [](const auto& x) VEK_INLINE_LAMBDA { return Butterfly<kDir>(x); });
  }
}

template <class T, Direction kDir, class Source>
void FirstPass(const DftPlan<T>& plan, Source src, T* dst, T* scratch) {
  const auto kernel = [&](auto radix) VEK_INLINE_LAMBDA { RadixFirstPass<T, kDir, radix>(plan, src, dst); };
  if (!simd::WithConstant<2, 3, 4, 5, 6, 7, 8, 11, 13, 16>(simd::kOrNothing, plan.stages[plan.lastStage].subLength,
                                                           kernel))
    GenericFirstPass<T, kDir>(plan, src, dst, scratch);
}

}  // namespace vek::dft
