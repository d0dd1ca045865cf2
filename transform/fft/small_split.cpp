/*
 * Transforms 1 to 64 complex points whose real and imaginary parts lie in separate arrays, by
 * running SmallNetwork over pairs of registers or, for eight single-precision points, over
 * interleaved ones. Only the forward direction has a kernel, RunSplitForward; the inverse calls
 * the forward member of the same order with the arrays exchanged. SplitPlace decides where a
 * scaled transform takes its factor.
 */
#include "transform/fft/small_kernels.h"
#include "transform/fft/small_networks.h"

namespace vek {
namespace fft {
namespace {

// Orders 0, 1 and 3 scale their outputs in both precisions. Order 4 scales after the first layer
// in double but on the outputs in single, and orders 5 and 6 use the last stage in single only.
// kOnLastStage needs a second stage: up to order 2 the network is one butterfly and would drop the
// factor without an error.
template <class T>
constexpr Factor SplitPlace(int order) {
  if (order == 2 || (order == 4 && !kIsSingle<T>)) return Factor::kAfterFirstLayer;
  return order >= 5 && kIsSingle<T> ? Factor::kOnLastStage : Factor::kOnOutputs;
}

template <int kOrder, Factor kPlace, class T>
VEK_INLINE void RunSplitForward(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, T factor) {
  constexpr int kWidth = kOrder < 3 ? 1 : kOrder == 3 ? 2 : 4;
  if constexpr (kIsSingle<T> && kWidth == 2) {
    // Two real parts and two imaginary parts share a register.
    using V = simd::Vec<T, 4>;
    // Loads two neighbouring reals as if they were one complex number. Unpacking the copies of r0
    // r1 and i0 i1 then gives r0 i0 r1 i1, two interleaved points.
    const auto twice = [](const T* pair) VEK_INLINE_LAMBDA { return simd::Repeat<V>(simd::Load<Complex<T>>(pair)); };
    // Undoes that order: r0 i0 r1 i1 separates into r0 r1 and i0 i1, each in the low half of its
    // register.
    const auto store = [=](int at, V z) VEK_INLINE_LAMBDA {
      auto parts = simd::Deinterleave(z, z);
      simd::Store(dstRe + at, simd::LowHalf(parts[0])), simd::Store(dstIm + at, simd::LowHalf(parts[1]));
    };
    SmallNetwork<kForward, kOrder, kWidth, kPlace>(
        [=](int at) VEK_INLINE_LAMBDA { return simd::UnpackLow(twice(srcRe + at), twice(srcIm + at)); }, store, factor);
  } else {
    using V = std::conditional_t<kWidth == 1, T, simd::Vec<T, kWidth>>;
    SmallNetwork<kForward, kOrder, kWidth, kPlace>(
        [=](int at) VEK_INLINE_LAMBDA {
          return Split<V>{simd::LoadPinned<V>(srcRe + at), simd::LoadPinned<V>(srcIm + at)};
        },
        [=](int at, Split<V> z) VEK_INLINE_LAMBDA { simd::Store(dstRe + at, z.re), simd::Store(dstIm + at, z.im); },
        factor);
  }
}

}  // namespace
}  // namespace fft

// The inverse is the forward transform with the parts exchanged on both sides.

template <class T, Direction kDir, int kOrder>
void FftSmallSplit<T, kDir, kOrder>::Unscaled(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm) {
  if constexpr (kDir == kInverse) {
    // Take four points that are 0 but for x[1] = 1. Exchanged, x[1] is i, the forward bin 1 is
    // i·(-i) = 1, and exchanging again gives i, as the inverse should. The destinations must be
    // exchanged along with the sources.
    FftSmallSplit<T, kForward, kOrder>::Unscaled(srcIm, srcRe, dstIm, dstRe);
  } else {
    fft::RunSplitForward<kOrder, fft::Factor::kNone>(srcRe, srcIm, dstRe, dstIm, T{1});
  }
}

template <class T, Direction kDir, int kOrder>
void FftSmallSplit<T, kDir, kOrder>::Scaled(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, T factor) {
  if constexpr (kDir == kInverse) {
    // The factor is real and scales both parts alike, so it passes through the exchange unchanged.
    FftSmallSplit<T, kForward, kOrder>::Scaled(srcIm, srcRe, dstIm, dstRe, factor);
  } else {
    fft::RunSplitForward<kOrder, fft::SplitPlace<T>(kOrder)>(srcRe, srcIm, dstRe, dstIm, factor);
  }
}

template struct FftSmallSplit<float, kForward, 0>;
template struct FftSmallSplit<float, kForward, 1>;
template struct FftSmallSplit<float, kForward, 2>;
template struct FftSmallSplit<float, kForward, 3>;
template struct FftSmallSplit<float, kForward, 4>;
template struct FftSmallSplit<float, kForward, 5>;
template struct FftSmallSplit<float, kForward, 6>;
template struct FftSmallSplit<float, kInverse, 0>;
template struct FftSmallSplit<float, kInverse, 1>;
template struct FftSmallSplit<float, kInverse, 2>;
template struct FftSmallSplit<float, kInverse, 3>;
template struct FftSmallSplit<float, kInverse, 4>;
template struct FftSmallSplit<float, kInverse, 5>;
template struct FftSmallSplit<float, kInverse, 6>;
template struct FftSmallSplit<double, kForward, 0>;
template struct FftSmallSplit<double, kForward, 1>;
template struct FftSmallSplit<double, kForward, 2>;
template struct FftSmallSplit<double, kForward, 3>;
template struct FftSmallSplit<double, kForward, 4>;
template struct FftSmallSplit<double, kForward, 5>;
template struct FftSmallSplit<double, kForward, 6>;
template struct FftSmallSplit<double, kInverse, 0>;
template struct FftSmallSplit<double, kInverse, 1>;
template struct FftSmallSplit<double, kInverse, 2>;
template struct FftSmallSplit<double, kInverse, 3>;
template struct FftSmallSplit<double, kInverse, 4>;
template struct FftSmallSplit<double, kInverse, 5>;
template struct FftSmallSplit<double, kInverse, 6>;

}  // namespace vek
