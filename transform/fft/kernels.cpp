#include "transform/fft/kernels.h"

#include <algorithm>

#include "transform/fft/first_passes.h"
#include "transform/fft/pass_plan.h"
#include "transform/fft/passes.h"

namespace vek::fft {
namespace {

// Where a walk along the pass plan stands.
template <class T>
struct Cursor {
  int pass;
  ptrdiff_t span;
  const T* twiddles;

  void Advance(int radix) {
    twiddles += SectionLength(radix, span);
    span *= radix;
    ++pass;
  }
};

// Runs the passes from `at` to before `end` over count points.
template <Direction kDir, class T>
Cursor<T> MiddlePasses(Runs<T> data, ptrdiff_t count, const PassPlan& plan, Cursor<T> at, int end) {
  if constexpr (kIsSingle<T>) {
    if (at.pass == 0) Span4Pass<kDir>(data, count, at.twiddles), at.Advance(4);
  }
  for (; at.pass < end; at.Advance(plan.radix[at.pass])) {
    if (plan.radix[at.pass] == 4) {
      Pass<kDir, 4>(data, count, at.span, at.twiddles, kKernelForm<T>);
    } else {
      Pass<kDir, 8>(data, count, at.span, at.twiddles, kKernelForm<T>);
    }
  }
  return at;
}

// Every pass after the first, from target into dst. fillBlock(first, count) is called before a block is read.
template <Direction kDir, class T, class Dst, class FillBlock>
VEK_INLINE void TwiddlePasses(Runs<T> target, Dst dst, ptrdiff_t n, const T* twiddles, FillBlock fillBlock) {
  const PassPlan& plan = kPassPlans<T>[OrderOf(n)];
  const ptrdiff_t block = std::min(n, kBlockPoints<T>);
  const Cursor<T> start{0, plan.firstRadix, twiddles};
  Cursor<T> at = start;
  for (ptrdiff_t first = 0; first < n; first += block) {
    fillBlock(first, block);
    at = MiddlePasses<kDir>(target + first, block, plan, start, plan.inBlock);
  }
  if (at.pass < plan.count - 1) at = MiddlePasses<kDir>(target, n, plan, at, plan.count - 1);
  if (plan.radix[at.pass] == 4) {
    CombineGroup<kDir, 4>(target, dst, at.span, at.twiddles, kKernelForm<T>);
  } else {
    CombineGroup<kDir, 8>(target, dst, at.span, at.twiddles, kKernelForm<T>);
  }
}

// The gathering pass reads whole cache lines if the transform is long enough.
template <Direction kDir, class Src, class T, class Form>
VEK_INLINE void FirstPass(Src src, Runs<T> target, ptrdiff_t n, const uint32_t* bitRev, Form form) {
  constexpr int kNarrow = kButterflies<Src>, kWide = kNarrow * kRunLength<T> / 2;
  if constexpr (kIsSingle<T>) {
    if (n < 32 * kWide) return GatherPass<kDir, 4, kNarrow>(src, target, n, bitRev, form);
  } else {
    if (kPassPlans<T>[OrderOf(n)].firstRadix == 8) return GatherPass<kDir, 8, kNarrow>(src, target, n, bitRev, form);
  }
  GatherPass<kDir, 4, kWide>(src, target, n, bitRev, form);
}

constexpr auto kFilledAlready = [](ptrdiff_t, ptrdiff_t) {};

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
  const Runs<T> target{src != dst && simd::IsAligned(dst, simd::kRegisterBytes) ? AsParts(dst) : work};
  FirstPass<kDir>(Interleaved<const T>{AsParts(src)}, target, n, bitRev, ScaleFirst<T>{Precision<T>::kKernelRootHalf});
  TwiddlePasses<kDir>(target, Interleaved<T>{AsParts(dst)}, n, twiddles, kFilledAlready);
}

template <class T>
void FftInCacheSplit(SplitArrays<const T> src, SplitArrays<T> dst, ptrdiff_t n, const T* twiddles,
                     const uint32_t* bitRev, T* work) {
  constexpr int kTooShort = 64;  // For four butterflies in each half of a register.
  if (kIsSingle<T> && n == kTooShort) {
    T pairs[2 * kTooShort];
    for (int at = 0; at < kTooShort; at += kRunLength<T>) Interleaved<T>{pairs}.Store(at, src.Load(at));
    GatherPass<kForward, 4, 2>(Interleaved<const T>{pairs}, Runs<T>{work}, n, bitRev, kKernelForm<T>);
  } else {
    FirstPass<kForward>(src, Runs<T>{work}, n, bitRev, kKernelForm<T>);
  }
  TwiddlePasses<kForward>(Runs<T>{work}, dst, n, twiddles, kFilledAlready);
}

template <class T, Direction kDir>
void FftLargeSub(Complex<T>* data, ptrdiff_t n, const T* twiddles, T* work, ResultLayout layout) {
  T* const parts = AsParts(data);
  const Interleaved<const T> src{parts};
  const Runs<T> target{simd::IsAligned(data, simd::kRegisterBytes) ? parts : work};
  if (layout == ResultLayout::kInterleaved) {
    SubTransform<kDir>(src, target, Interleaved<T>{parts}, n, twiddles);
  } else {
    SubTransform<kDir>(src, target, Runs<T>{parts}, n, twiddles);
  }
}

template <class T>
void FftLargeSubSplit(SplitArrays<T> data, ptrdiff_t n, const T* twiddles, T* work) {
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
