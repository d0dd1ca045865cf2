/*
 * Runs a transform as a first pass that brings the points into runs, middle passes with twiddles
 * over that array, and a last pass that writes the destination's layout. The array is the
 * destination's own memory where layout, alignment and aliasing allow it, and the work area
 * otherwise. Interleaved transforms of at most one block, other than the rows of large ones, go to
 * OneBlockKernels instead.
 */
#include "transform/fft/kernels.h"

#include <algorithm>

#include "transform/fft/first_passes.h"
#include "transform/fft/middle_passes.h"
#include "transform/fft/one_block.h"
#include "transform/fft/pass_plan.h"

namespace vek::fft {
namespace {

// Every pass after the first, from target into dst. fillBlock(first, count) is called before a block is read.
template <Direction kDir, int kLastRadix = 4, class T, class Dst, class FillBlock>
VEK_INLINE void TwiddlePasses(Runs<T> target, Dst dst, ptrdiff_t n, const T* twiddles, FillBlock fillBlock) {
  const int order = OrderOf(n);
  const PassPlan& plan = kPassPlans<T>[order];
  const ptrdiff_t block = std::min(n, kBlockPoints<T>);
  // The first inBlock passes stay within a block, so they finish one while it is in the cache.
  // With n = 4·block, first takes the values 0, block, 2·block and 3·block.
  for (ptrdiff_t first = 0; first < n; first += block) {
    fillBlock(first, block);
    MiddlePasses<kDir>(order, 0, plan.inBlock, target + first, block, twiddles);
  }
  // These passes reach across blocks, so all blocks must be done by now.
  MiddlePasses<kDir>(order, plan.inBlock, plan.count - 1, target, n, twiddles);
  // The span and twiddles come from the plan but the radix from the template, so kLastRadix must
  // equal plan.Last().radix.
  CombineGroup<kDir, kLastRadix>(target, dst, plan.Last().span, twiddles + plan.Section(plan.Last()), kKernelForm<T>);
}

// The first pass reads whole cache lines of both arrays if the transform is long enough.
template <class T>
VEK_INLINE void SplitFirstPass(SplitArrays<const T> src, Runs<T> target, ptrdiff_t n, const uint32_t* bitRev) {
  constexpr int kLanes = kButterflies<SplitArrays<const T>>, kLine = kCacheLineBytes / sizeof(T);
  if constexpr (kIsSingle<T>) {
    // The halves of a register read n/32 points apart. Four split points in each need n/32 >= 4,
    // so n >= 128; at n = 64 the distance is 2, just enough for two interleaved points.
    if (n < kPointsPerGatherWidth * kLanes) {
      // Too short for four butterflies in each half of a register; interleaved, there are two.
      T pairs[2 * PointCount(kMinPassOrder<T>)];
      for (int at = 0; at < n; at += kRunLength<T>) Interleaved<T>{pairs}.Store(at, src.Load(at));
      return GatherPass<kForward, 4, 2>(Interleaved<const T>{pairs}, target, n, bitRev, kKernelForm<T>);
    }
    // By the same rule, reading a line at a time takes n/32 >= kLine, or 512 points if a line
    // holds 16 floats.
    if (n < kPointsPerGatherWidth * kLine)
      return GatherPass<kForward, 4, kLanes>(src, target, n, bitRev, kKernelForm<T>);
  } else if (kPassPlans<T>[OrderOf(n)].firstRadix == 8) {
    return GatherPass<kForward, 8, kLanes>(src, target, n, bitRev, kKernelForm<T>);
  }
  GatherPass<kForward, 4, kLine>(src, target, n, bitRev, kKernelForm<T>);
}

constexpr auto kFilledAlready = [](ptrdiff_t, ptrdiff_t) {};

// The gather fills several stretches of the target by turns, not block by block, so it runs to its
// end first.
template <Direction kDir, class T>
[[gnu::noinline]] void ManyBlocks(Interleaved<const T> src, Runs<T> target, Interleaved<T> dst, const T* twiddles,
                                  const uint32_t* bitRev, ptrdiff_t n) {
  GatherPass<kDir, 4, kRunLength<T>>(src, target, n, bitRev, kKernelForm<T>);
  TwiddlePasses<kDir>(target, dst, n, twiddles, kFilledAlready);
}

// In bit-reversed order, a block of the target depends on the same block of src alone, so its
// first pass can wait until the block is due.
template <Direction kDir, class Src, class T, class Dst>
void SubTransform(Src src, Runs<T> target, Dst dst, ptrdiff_t n, const T* twiddles) {
  TwiddlePasses<kDir>(target, dst, n, twiddles, [=](ptrdiff_t first, ptrdiff_t count) {
    AdjacentPass<kDir>(src + first, target + first, count);
  });
}

}  // namespace

template <class T, Direction kDir>
void FftInCache(const Complex<T>* src, Complex<T>* dst, ptrdiff_t n, const T* twiddles, const uint32_t* bitRev,
                T* work) {
  // The gather would overwrite points it has not read yet if the target were the source.
  const Runs<T> target{src != dst && simd::IsAligned(dst, simd::kRegisterBytes) ? AsParts(dst) : work};
  if (n > kBlockPoints<T>) return ManyBlocks<kDir, T>({AsParts(src)}, target, {AsParts(dst)}, twiddles, bitRev, n);
  // Entry 0 belongs to kMinPassOrder<T>, so n must not be shorter. If that is 64 points, 256
  // points use entry 2.
  OneBlockKernels<T, kDir>::kByOrder[OrderOf(n) - kMinPassOrder<T>]({AsParts(src)}, target, {AsParts(dst)}, twiddles,
                                                                    bitRev);
}

template <class T>
void FftInCacheSplit(SplitArrays<const T> src, SplitArrays<T> dst, ptrdiff_t n, const T* twiddles,
                     const uint32_t* bitRev, T* work) {
  // The target takes 2n values in one piece, more than either destination array holds. Nothing is
  // written to dst until the sources have been read in full, which is why they may overlap.
  const Runs<T> target{work};
  SplitFirstPass(src, target, n, bitRev);
  if (kPassPlans<T>[OrderOf(n)].Last().radix == 4) {
    TwiddlePasses<kForward, 4>(target, dst, n, twiddles, kFilledAlready);
  } else {
    TwiddlePasses<kForward, 8>(target, dst, n, twiddles, kFilledAlready);
  }
}

template <class T, Direction kDir>
void FftLargeSub(Complex<T>* data, ptrdiff_t n, const T* twiddles, T* work, ResultLayout layout) {
  T* const parts = AsParts(data);
  const Interleaved<const T> src{parts};
  // Here the target may be the source, because AdjacentPass loads a whole step before it stores to
  // the same place.
  const Runs<T> target{simd::IsAligned(data, simd::kRegisterBytes) ? parts : work};
  if (layout == ResultLayout::kInterleaved) {
    SubTransform<kDir>(src, target, Interleaved<T>{parts}, n, twiddles);
  } else {
    SubTransform<kDir>(src, target, Runs<T>{parts}, n, twiddles);
  }
}

template <class T>
void FftLargeSubSplit(SplitArrays<T> data, ptrdiff_t n, const T* twiddles, T* work) {
  // The last pass writes data only after the first has copied all of it into work.
  SubTransform<kForward>(SplitArrays<const T>{data.re, data.im}, Runs<T>{work}, data, n, twiddles);
}

template void FftInCache<float, kForward>(const Vek32fc*, Vek32fc*, ptrdiff_t, const float*, const uint32_t*, float*);
template void FftInCache<float, kInverse>(const Vek32fc*, Vek32fc*, ptrdiff_t, const float*, const uint32_t*, float*);
template void FftInCache<double, kForward>(const Vek64fc*, Vek64fc*, ptrdiff_t, const double*, const uint32_t*,
                                           double*);
template void FftInCache<double, kInverse>(const Vek64fc*, Vek64fc*, ptrdiff_t, const double*, const uint32_t*,
                                           double*);
template void FftInCacheSplit(SplitArrays<const float>, SplitArrays<float>, ptrdiff_t, const float*, const uint32_t*,
                              float*);
template void FftInCacheSplit(SplitArrays<const double>, SplitArrays<double>, ptrdiff_t, const double*, const uint32_t*,
                              double*);
template void FftLargeSub<float, kForward>(Vek32fc*, ptrdiff_t, const float*, float*, ResultLayout);
template void FftLargeSub<float, kInverse>(Vek32fc*, ptrdiff_t, const float*, float*, ResultLayout);
template void FftLargeSub<double, kForward>(Vek64fc*, ptrdiff_t, const double*, double*, ResultLayout);
template void FftLargeSub<double, kInverse>(Vek64fc*, ptrdiff_t, const double*, double*, ResultLayout);
template void FftLargeSubSplit(SplitArrays<float>, ptrdiff_t, const float*, float*);
template void FftLargeSubSplit(SplitArrays<double>, ptrdiff_t, const double*, double*);

}  // namespace vek::fft
