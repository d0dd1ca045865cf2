/*
 * Transforms one short block with the order, and so every stride and twiddle offset, fixed at
 * compile time. The first pass gathers src into target through the bitRev table, and the middle
 * passes then work in place there. Nothing is written to dst before the last step, when src is no
 * longer read.
 */
#include "transform/fft/one_block.h"

#include "transform/fft/first_passes.h"
#include "transform/fft/middle_passes.h"

namespace vek::fft {
namespace {

template <Direction kDir, int kOrder, class T>
void OneBlock(Interleaved<const T> src, Runs<T> target, Interleaved<T> dst, const T* twiddles, const uint32_t* bitRev) {
  // Static, so that the lambda below can use it in constant expressions without capturing it.
  static constexpr PassPlan kPlan = kPassPlans<T>[kOrder];
  constexpr int N = PointCount(kOrder);
  constexpr bool kWholeLines = kIsSingle<T> && N >= kPointsPerGatherWidth * kRunLength<T>;
  constexpr int kWidth = kWholeLines ? kRunLength<T> : kButterflies<Interleaved<const T>>;
  GatherPass<kDir, kPlan.firstRadix, kWidth>(src, target, N, bitRev, ScaleFirst<T>{Precision<T>::kKernelRootHalf});

  // In single precision, order 7 is 4 · 4 · 8: one middle pass of span 4, then the last of span
  // 16.
  Unroll<kPlan.count - 1>([&](auto i) VEK_INLINE_LAMBDA {
    constexpr PassPlan::Entry kPass = kPlan.passes[i];
    MiddlePass<kDir, kPass.radix, kPass.span>(target, N, twiddles + kPlan.Section(kPass));
  });

  constexpr PassPlan::Entry kLast = kPlan.Last();
  if constexpr (kLast.radix == 4) {
    // The last span is N / 4, so a single group covers the whole block.
    CombineGroup<kDir, 4>(target, dst, kLast.span, twiddles + kPlan.Section(kLast), kKernelForm<T>);
  } else {
    // Radix 8 has no registers to spare for the shuffles, which are quicker in a sweep of their own.
    MiddlePass<kDir, 8, kLast.span>(target, N, twiddles + kPlan.Section(kLast));
#pragma GCC unroll 4
    for (int at = 0; at < N; at += kRunLength<T>) dst.Store(at, target.Load(at));
  }
}

}  // namespace

// The index is the order less kMinPassOrder: entry 0 is order 6 in single precision and order 7 in
// double.
template <class T, Direction kDir>
constinit const std::array<typename OneBlockKernels<T, kDir>::Kernel*, OneBlockKernels<T, kDir>::kCount>
    OneBlockKernels<T, kDir>::kByOrder =
        Collect<kCount>([](auto i) { return &OneBlock<kDir, kMinPassOrder<T> + i, T>; });

template struct OneBlockKernels<float, kForward>;
template struct OneBlockKernels<float, kInverse>;
template struct OneBlockKernels<double, kForward>;
template struct OneBlockKernels<double, kInverse>;

}  // namespace vek::fft
