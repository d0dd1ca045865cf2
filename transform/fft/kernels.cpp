#include "transform/fft/kernels.h"

#include <algorithm>

#include "transform/fft/first_passes.h"
#include "transform/fft/pass_plan.h"
#include "transform/fft/passes.h"

namespace vek::fft {
namespace {

template <Direction kDir, class T, class Dst>
VEK_INLINE void LastPass(Runs<T> target, Dst dst, const PassPlan& plan, const T* twiddles) {
  const PassPlan::Entry pass = plan.Last();
  const T* const section = twiddles + plan.Section(pass);
  if (pass.radix == 4) {
    CombineGroup<kDir, 4>(target, dst, pass.span, section, kKernelForm<T>);
  } else if constexpr (std::same_as<Dst, Interleaved<T>>) {
    // Radix 8 has no registers to spare for the shuffles, which are quicker in a sweep of their own.
    CombineGroup<kDir, 8>(target, target, pass.span, section, kKernelForm<T>);
#pragma GCC unroll 4
    for (int at = 0; at < 8 * pass.span; at += kRunLength<T>) dst.Store(at, target.Load(at));
  } else {
    CombineGroup<kDir, 8>(target, dst, pass.span, section, kKernelForm<T>);
  }
}

// A pass between the first and the last, over count points. With the span a constant, one pointer reaches every leg.
template <Direction kDir, int kRadix, int kSpan, class T>
VEK_INLINE void MiddlePass(Runs<T> data, ptrdiff_t count, const T* section) {
  if constexpr (kSpan < kRunLength<T>) {
    Span4Pass<kDir>(data, count, section);
  } else {
    Pass<kDir, kRadix>(data, count, kSpan, section, kKernelForm<T>);
  }
}

template <Direction kDir, int kRadix, int kSpan, class T>
[[gnu::noinline]] void SharedMiddlePass(Runs<T> data, ptrdiff_t count, const T* section) {
  MiddlePass<kDir, kRadix, kSpan>(data, count, section);
}

// By order and pass. The orders have most of them in common.
template <class T, Direction kDir>
constexpr auto kMiddlePasses = [] {
  std::array<std::array<void (*)(Runs<T>, ptrdiff_t, const T*), PassPlan::kMaxPasses>, kPassPlans<T>.size()> table{};
  Unroll<table.size()>([&](auto order) {
    Unroll<std::max(kPassPlans<T>[order].count - 1, 0)>([&](auto i) {
      constexpr PassPlan::Entry kPass = kPassPlans<T>[decltype(order)::value].passes[i];
      table[order][i] = SharedMiddlePass<kDir, kPass.radix, kPass.span, T>;
    });
  });
  return table;
}();

// Every pass after the first, from target into dst. fillBlock(first, count) is called before a block is read.
template <Direction kDir, class T, class Dst, class FillBlock>
VEK_INLINE void TwiddlePasses(Runs<T> target, Dst dst, ptrdiff_t n, const T* twiddles, FillBlock fillBlock) {
  const PassPlan& plan = kPassPlans<T>[OrderOf(n)];
  const auto run = [&](int pass, Runs<T> data, ptrdiff_t count) VEK_INLINE_LAMBDA {
    kMiddlePasses<T, kDir>[OrderOf(n)][pass](data, count, twiddles + plan.Section(plan.passes[pass]));
  };
  const ptrdiff_t block = std::min(n, kBlockPoints<T>);
  for (ptrdiff_t first = 0; first < n; first += block) {
    fillBlock(first, block);
    for (int pass = 0; pass < plan.inBlock; ++pass) run(pass, target + first, block);
  }
  for (int pass = plan.inBlock; pass < plan.count - 1; ++pass) run(pass, target, n);
  LastPass<kDir>(target, dst, plan, twiddles);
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

template <class T>
constexpr ScaleFirst<T> kInterleavedFirstForm{Precision<T>::kKernelRootHalf};

// A transform of one block or less is so short that working out its strides would take up to a quarter of its
// time. So each of these orders has a routine of its own, in which they are constants.
template <Direction kDir, int kOrder, class T>
void OneBlock(Interleaved<const T> src, Runs<T> target, Interleaved<T> dst, const T* twiddles, const uint32_t* bitRev) {
  static constexpr PassPlan kPlan = kPassPlans<T>[kOrder];
  FirstPass<kDir>(src, target, PointCount(kOrder), bitRev, kInterleavedFirstForm<T>);
  Unroll<kPlan.count - 1>([&](auto i) VEK_INLINE_LAMBDA {
    constexpr PassPlan::Entry kPass = kPlan.passes[i];
    MiddlePass<kDir, kPass.radix, kPass.span>(target, PointCount(kOrder), twiddles + kPlan.Section(kPass));
  });
  LastPass<kDir>(target, dst, kPlan, twiddles);
}

template <class T, Direction kDir>
constexpr auto kOneBlock = Collect<OrderOf(kBlockPoints<T>) - kMinPassOrder<T> + 1>(
    [](auto i) { return &OneBlock<kDir, kMinPassOrder<T> + i, T>; });

constexpr auto kFilledAlready = [](ptrdiff_t, ptrdiff_t) {};

template <Direction kDir, class T>
[[gnu::noinline]] void ManyBlocks(Interleaved<const T> src, Runs<T> target, Interleaved<T> dst, const T* twiddles,
                                  const uint32_t* bitRev, ptrdiff_t n) {
  GatherPass<kDir, 4, kRunLength<T>>(src, target, n, bitRev, kKernelForm<T>);
  TwiddlePasses<kDir>(target, dst, n, twiddles, kFilledAlready);
}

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
  if (n > kBlockPoints<T>) return ManyBlocks<kDir, T>({AsParts(src)}, target, {AsParts(dst)}, twiddles, bitRev, n);
  kOneBlock<T, kDir>[OrderOf(n) - kMinPassOrder<T>]({AsParts(src)}, target, {AsParts(dst)}, twiddles, bitRev);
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
