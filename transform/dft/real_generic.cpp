// The real passes of the primes above 13. Unlike their complex relatives they fuse their products.
#include "transform/dft/batches.h"
#include "transform/dft/passes.h"
#include "transform/dft/root_sums.h"

namespace vek::dft {
namespace {

// Bin k > 0 of a Pack array.
template <class T>
VEK_INLINE Single<T> LoadBin(const T* pack, ptrdiff_t k) {
  return simd::Load<Single<T>>(pack + 2 * k - 1);
}
template <class T>
VEK_INLINE void StoreBin(T* pack, ptrdiff_t k, Single<T> bin) {
  simd::Store(pack + 2 * k - 1, bin);
}

// Between the p samples at sampleStep and the bins 0, binStep, 2·binStep, ... of a Pack array.
template <Direction kDir, class T>
void RealColumn(const DftStage<T>& stage, const T* src, T* dst, ptrdiff_t sampleStep, ptrdiff_t binStep, T* scratch) {
  if constexpr (kDir == kForward) {
    GenericRealButterflyFwd<Summation::kFused>(
        stage.radix, stage.rootTable, scratch, [&](ptrdiff_t j) { return simd::Load<T>(src + j * sampleStep); },
        [&](ptrdiff_t, T re) { simd::Store(dst, re); },
        [&](ptrdiff_t k, T re, T im) {
          StoreBin(dst, k * binStep, Single<T>{re, im});
        });
  } else {
    GenericRealButterflyInv<Summation::kFused>(
        stage.radix, stage.rootTable, scratch, simd::Load<T>(src), T{},
        [&](ptrdiff_t k) { return LoadBin(src, k * binStep); },
        [&](ptrdiff_t j, T sample) { simd::Store(dst + j * sampleStep, sample); });
  }
}

// Between bin `column` of the p short spectra and the bins column + u·m of the long one. Those past its middle are kept
// as their conjugate mirrors.
template <Direction kDir, class T>
void ComplexColumn(const DftStage<T>& stage, const T* src, T* dst, ptrdiff_t column, T* scratch) {
  using Z = Single<T>;
  const ptrdiff_t p = stage.radix, m = stage.subLength;
  const auto twiddled = [twiddles = stage.twiddles + 2 * column * p](ptrdiff_t j, Z z) VEK_INLINE_LAMBDA {
    const Half<T> w = RepeatPair<Half<T>>(twiddles + 2 * j);
    if constexpr (std::is_same_v<Z, Half<T>>) {
      return Twiddled<kDir>(z, w);
    } else {
      return simd::LowHalf(Twiddled<kDir>(simd::Join(z, z), w));
    }
  };
  if constexpr (kDir == kForward) {
    const auto in = [&](ptrdiff_t j) VEK_INLINE_LAMBDA { return twiddled(j, LoadBin(src + j * m, column)); };
    GenericButterfly<kDir, Summation::kFused>(
        p, stage.rootTable, scratch, LoadBin(src, column), in, in,
        [&](ptrdiff_t u, Z y) VEK_INLINE_LAMBDA { StoreBin(dst, u * m + column, y); },
        [&](ptrdiff_t u, Z y) VEK_INLINE_LAMBDA { StoreBin(dst, (p - u) * m - column, simd::Conj(y)); });
  } else {
    const auto out = [&](ptrdiff_t j, Z x) VEK_INLINE_LAMBDA { StoreBin(dst + j * m, column, j ? twiddled(j, x) : x); };
    GenericButterfly<kDir, Summation::kFused>(
        p, stage.rootTable, scratch, LoadBin(src, column),
        [&](ptrdiff_t u) VEK_INLINE_LAMBDA { return LoadBin(src, u * m + column); },
        [&](ptrdiff_t u) VEK_INLINE_LAMBDA { return simd::Conj(LoadBin(src, (p - u) * m - column)); }, out, out);
  }
}

}  // namespace

template <class T, Direction kDir>
void RealGenericSamplePass(const DftPlan<T>& plan, const T* src, T* dst, T* scratch) {
  const DftStage<T>& pass = plan.stages[plan.lastStage + 1];
  ForEachFirstPassBatch<1>(plan, 0, plan.stages[plan.lastStage].radix, pass.radix, [&](auto sample, auto spectrum) {
    const ptrdiff_t from = kDir == kForward ? sample[0] : spectrum[0], to = kDir == kForward ? spectrum[0] : sample[0];
    RealColumn<kDir>(pass, src + from, dst + to, FirstPassLegStep(plan), 1, scratch);
  });
}

template <class T, Direction kDir>
void RealGenericTwiddlePass(const DftStage<T>& stage, const T* src, T* dst, T* scratch) {
  const ptrdiff_t m = stage.subLength;
  for (ptrdiff_t b = 0; b < stage.blockCount; ++b, src += BlockLength(stage), dst += BlockLength(stage)) {
    RealColumn<kDir>(stage, src, dst, m, m, scratch);
    for (ptrdiff_t column = 1; column <= m / 2; ++column) ComplexColumn<kDir>(stage, src, dst, column, scratch);
  }
}

template void RealGenericSamplePass<float, kForward>(const DftPlan<float>&, const float*, float*, float*);
template void RealGenericSamplePass<float, kInverse>(const DftPlan<float>&, const float*, float*, float*);
template void RealGenericSamplePass<double, kForward>(const DftPlan<double>&, const double*, double*, double*);
template void RealGenericSamplePass<double, kInverse>(const DftPlan<double>&, const double*, double*, double*);
template void RealGenericTwiddlePass<float, kForward>(const DftStage<float>&, const float*, float*, float*);
template void RealGenericTwiddlePass<float, kInverse>(const DftStage<float>&, const float*, float*, float*);
template void RealGenericTwiddlePass<double, kForward>(const DftStage<double>&, const double*, double*, double*);
template void RealGenericTwiddlePass<double, kInverse>(const DftStage<double>&, const double*, double*, double*);

}  // namespace vek::dft
