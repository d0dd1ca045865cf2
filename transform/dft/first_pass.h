// The first passes of the radices that have kernels. Each pair of lanes holds one butterfly.
#pragma once

#include "transform/dft/batches.h"
#include "transform/dft/butterflies.h"
#include "transform/dft/passes.h"

namespace vek::dft {

// The outputs of the butterfly in lane pair i go to dst[at[i]] and on, blocked if the radix is a multiple of a block.
template <class T, size_t kRadix>
VEK_INLINE void StoreSpectra(T* dst, const Offsets<kComplexLanes<T>>& at, const std::array<Vec<T>, kRadix>& y) {
  constexpr int kBlock = kBlockWidth<T>;
  if constexpr (IsBlocked<T>(kRadix)) {
    ForEachRun<kRadix, kBlock>([&]<int kFirst>(Index<kFirst>) VEK_INLINE_LAMBDA {
      // Rows 2i and 2i + 1 have the real and the imaginary parts of two butterflies, one in each half.
      auto rows = TransposeRuns(MakeArray<kBlock>([&](auto k) VEK_INLINE_LAMBDA { return y[kFirst + k]; }));
      Unroll<kBlock / 2>([&](auto i) VEK_INLINE_LAMBDA {
        auto blocks = simd::Interleave<kBlock>(rows[2 * i], rows[2 * i + 1]);
        simd::Store(dst + at[i] + 2 * kFirst, blocks[0]);
        simd::Store(dst + at[kBlock / 2 + i] + 2 * kFirst, blocks[1]);
      });
    });
  } else {
    StoreByCell<2>(dst, at, y);
  }
}

template <class T, Direction kDir, int kRadix, class Source>
[[gnu::noinline]] void RadixFirstPass(const DftPlan<T>& plan, Source src, T* dst) {
  const ptrdiff_t perBlock = plan.stages[plan.lastStage].radix, legStep = FirstPassLegStep(plan);
  const auto run = [&](ptrdiff_t begin, ptrdiff_t end, auto butterfly) VEK_INLINE_LAMBDA {
    ForEachFirstPassBatch<kComplexLanes<T>>(
        plan, begin, end, 2 * kRadix, [&](const auto& samples, const auto& spectra) VEK_INLINE_LAMBDA {
          auto x = MakeArray<kRadix>([&](auto j) VEK_INLINE_LAMBDA { return Gather(src + j * legStep, samples); });
          StoreSpectra(dst, spectra, butterfly(x));
        });
  };

  // Interleaved doubles take the reduced form of 8 and 16, except for a block's odd butterfly.
  ptrdiff_t reduced = 0;
  if constexpr (kRadix % 8 == 0 && std::is_same_v<Source, Interleaved<const double>>) {
    reduced = perBlock - perBlock % 2;
    run(0, reduced, [](const auto& x) VEK_INLINE_LAMBDA { return ReducedButterfly<kDir>(x); });
  }
  run(reduced, perBlock, [](const auto& x) VEK_INLINE_LAMBDA { return Butterfly<kDir>(x); });
}

template <class T, Direction kDir, class Source>
void FirstPass(const DftPlan<T>& plan, Source src, T* dst, T* scratch) {
  const auto kernel = [&](auto radix) VEK_INLINE_LAMBDA { RadixFirstPass<T, kDir, radix>(plan, src, dst); };
  if (!WithRadix<2, 3, 4, 5, 6, 7, 8, 11, 13, 16>(plan.stages[plan.lastStage].subLength, kernel))
    GenericFirstPass<T, kDir>(plan, src, dst, scratch);
}

}  // namespace vek::dft
