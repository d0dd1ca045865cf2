/*
 * Transforms 1 to 64 complex points whose real and imaginary parts lie side by side, by running
 * SmallNetwork over registers that hold whole points. Unscaled and Scaled both go through
 * RunInterleaved, which picks the register width from the order and supplies the load and the
 * store. They differ only in the place where the factor enters, and nothing is kept between calls.
 */
#include "transform/fft/small_kernels.h"
#include "transform/fft/small_networks.h"

namespace vek {
namespace fft {
namespace {

// Single precision scales the outputs up to order 4 and double up to order 2; order 3 thus gives
// kOnOutputs for float but kOnInputs for double. Order 0 has no sums to fuse a factor into, so it
// has to stay on the outputs.
template <class T>
constexpr Factor InterleavedPlace(int order) {
  return order <= (kIsSingle<T> ? 4 : 2) ? Factor::kOnOutputs : Factor::kOnInputs;
}

template <Direction kDir, int kOrder, Factor kPlace, class T>
VEK_INLINE void RunInterleaved(const Complex<T>* src, Complex<T>* dst, T factor) {
  // Points per register. The network cuts its matrix into squares of this side, so 8 points, laid
  // out as 4 × 2, allow no more than 2.
  constexpr int kWidth = kOrder < 3 ? 1 : kOrder == 3 ? 2 : simd::kWidth<Complex<T>>;
  if constexpr (kIsSingle<T> && kWidth == 1) {
    // One point fills only half of the narrowest register, so it is held twice.
    using V = simd::Vec<T, 4>;
    SmallNetwork<kDir, kOrder, 1, kPlace>(
        [=](int at) VEK_INLINE_LAMBDA { return simd::Repeat<V>(simd::Load<Complex<T>>(src + at)); },
        [=](int at, V z) VEK_INLINE_LAMBDA { simd::Store(dst + at, simd::LowHalf(z)); }, factor);
  } else {
    using V = simd::Vec<T, 2 * kWidth>;
    SmallNetwork<kDir, kOrder, kWidth, kPlace>([=](int at) VEK_INLINE_LAMBDA { return simd::LoadPinned<V>(src + at); },
                                               [=](int at, V z) VEK_INLINE_LAMBDA { simd::Store(dst + at, z); },
                                               factor);
  }
}

}  // namespace
}  // namespace fft

template <class T, Direction kDir, int kOrder>
void FftSmall<T, kDir, kOrder>::Unscaled(const Complex<T>* src, Complex<T>* dst) {
  // With kNone the network multiplies nothing by the factor, so the 1 just fills the parameter.
  fft::RunInterleaved<kDir, kOrder, fft::Factor::kNone>(src, dst, T{1});
}

template <class T, Direction kDir, int kOrder>
void FftSmall<T, kDir, kOrder>::Scaled(const Complex<T>* src, Complex<T>* dst, T factor) {
  fft::RunInterleaved<kDir, kOrder, fft::InterleavedPlace<T>(kOrder)>(src, dst, factor);
}

template struct FftSmall<float, kForward, 0>;
template struct FftSmall<float, kForward, 1>;
template struct FftSmall<float, kForward, 2>;
template struct FftSmall<float, kForward, 3>;
template struct FftSmall<float, kForward, 4>;
template struct FftSmall<float, kForward, 5>;
template struct FftSmall<float, kForward, 6>;
template struct FftSmall<float, kInverse, 0>;
template struct FftSmall<float, kInverse, 1>;
template struct FftSmall<float, kInverse, 2>;
template struct FftSmall<float, kInverse, 3>;
template struct FftSmall<float, kInverse, 4>;
template struct FftSmall<float, kInverse, 5>;
template struct FftSmall<float, kInverse, 6>;
template struct FftSmall<double, kForward, 0>;
template struct FftSmall<double, kForward, 1>;
template struct FftSmall<double, kForward, 2>;
template struct FftSmall<double, kForward, 3>;
template struct FftSmall<double, kForward, 4>;
template struct FftSmall<double, kForward, 5>;
template struct FftSmall<double, kForward, 6>;
template struct FftSmall<double, kInverse, 0>;
template struct FftSmall<double, kInverse, 1>;
template struct FftSmall<double, kInverse, 2>;
template struct FftSmall<double, kInverse, 3>;
template struct FftSmall<double, kInverse, 4>;
template struct FftSmall<double, kInverse, 5>;
template struct FftSmall<double, kInverse, 6>;

}  // namespace vek
