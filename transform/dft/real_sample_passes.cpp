// The real passes that touch the samples, for the primes up to 13: the first of the forward transform and the last of
// the inverse. Each lane holds one butterfly.
#include "transform/dft/batches.h"
#include "transform/dft/passes.h"
#include "transform/dft/real_butterflies.h"

namespace vek::dft {
namespace {

template <int P, class T>
[[gnu::noinline]] void RealFirstPass(const DftPlan<T>& plan, const T* src, T* dst) {
  const ptrdiff_t legStep = FirstPassLegStep(plan);
  ForEachFirstPassBatch<simd::kWidth<T>>(
      plan, 0, plan.stages[plan.lastStage].radix, P, [&](const auto& samples, const auto& spectra) VEK_INLINE_LAMBDA {
        auto x = Collect<P>([&](auto j) VEK_INLINE_LAMBDA { return Gather(src + j * legStep, samples); });
        StoreByCell<1>(dst, spectra, RealButterflyFwd(x));
      });
}

template <int P, Doubling kDoubling, class T>
VEK_INLINE void InverseButterflies(const DftPlan<T>& plan, const T* src, T* dst, ptrdiff_t begin, ptrdiff_t end) {
  const ptrdiff_t legStep = FirstPassLegStep(plan);
  ForEachFirstPassBatch<simd::kWidth<T>>(
      plan, begin, end, P, [&](const auto& samples, const auto& spectra) VEK_INLINE_LAMBDA {
        auto x = RealButterflyInv<kDoubling>(LoadByCell<P, 1>(src, spectra));
        Unroll<P>([&](auto j) VEK_INLINE_LAMBDA { Scatter(dst + j * legStep, samples, x[j]); });
      });
}

// With 11 and 13, as many of a block's butterflies as fill whole registers double their sums, not their inputs.
template <int P, class T>
[[gnu::noinline]] void RealOutputPass(const DftPlan<T>& plan, const T* src, T* dst) {
  const ptrdiff_t perBlock = plan.stages[plan.lastStage].radix;
  ptrdiff_t late = 0;
  if constexpr (P >= 11) {
    late = perBlock - perBlock % simd::kWidth<T>;
    InverseButterflies<P, Doubling::kOfSums>(plan, src, dst, 0, late);
  }
  InverseButterflies<P, Doubling::kOfInputs>(plan, src, dst, late, perBlock);
}

}  // namespace

template <class T, Direction kDir>
void RealSamplePass(const DftPlan<T>& plan, const T* src, T* dst, T* scratch) {
  const auto kernel = [&](auto radix) VEK_INLINE_LAMBDA {
    kDir == kForward ? RealFirstPass<radix>(plan, src, dst) : RealOutputPass<radix>(plan, src, dst);
  };
  if (!simd::WithConstant<3, 5, 7, 11, 13>(simd::kOrNothing, plan.stages[plan.lastStage].subLength, kernel))
    RealGenericSamplePass<T, kDir>(plan, src, dst, scratch);
}

template void RealSamplePass<float, kForward>(const DftPlan<float>&, const float*, float*, float*);
template void RealSamplePass<float, kInverse>(const DftPlan<float>&, const float*, float*, float*);
template void RealSamplePass<double, kForward>(const DftPlan<double>&, const double*, double*, double*);
template void RealSamplePass<double, kInverse>(const DftPlan<double>&, const double*, double*, double*);

}  // namespace vek::dft
