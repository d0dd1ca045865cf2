/*
 * Adapts the shared summing routines to each data layout the callers use. The complex entry points
 * wrap their arrays as interleaved or separate parts, and one transform routine does the rest. The
 * real one passes small callables that load samples and store bins, or the reverse, so that the
 * Perm layout is known here alone and the summation works by bin number.
 */
#include "transform/dft/direct.h"

#include "transform/dft/root_sums.h"

namespace vek {

template <class T, Direction kDir>
void DftDirect(const Complex<T>* src, Complex<T>* dst, int n, const T* table, T* work) {
  dft::GenericTransform<kDir, true>(n, table, work, dft::Interleaved<const T>{AsParts(src)}, 1,
                                    dft::Interleaved<T>{AsParts(dst)});
}

template <class T, Direction kDir>
void DftDirectSplit(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, int n, const T* table, T* work) {
  dft::GenericTransform<kDir, true>(n, table, work, dft::Separate<const T>{srcRe, srcIm}, 1,
                                    dft::Separate<T>{dstRe, dstIm});
}

template <class T, Direction kDir>
void DftDirectReal(const T* src, T* dst, int n, const T* table, T* work) {
  using Bin = dft::Single<T>;
  constexpr auto kSummation = dft::Summation::kAlternating;
  // In Perm order the middle bin of an even length is second, and pushes the others on.
  const int odd = n % 2;
  if constexpr (kDir == kForward) {
    // Bins without an imaginary part come through the two-argument callable: bin 0 goes to element
    // 0, and the middle bin of an even length to element 1, whatever its number.
    dft::GenericRealButterflyFwd<kSummation, true>(
        n, table, work, [&](ptrdiff_t j) { return simd::Load<T>(src + j); },
        [&](ptrdiff_t k, T re) { simd::Store(dst + (k != 0), re); },
        [&](ptrdiff_t k, T re, T im) {
          // Bin 2 of 5 points goes to elements 3 and 4, right behind bin 1; of 6 points it goes to
          // elements 4 and 5, since the middle bin holds element 1.
          simd::Store(dst + 2 * k - odd, Bin{re, im});
        });
  } else {
    // An odd length has no middle bin, so the second load then reads element 0 again rather than a
    // part of bin 1.
    dft::GenericRealButterflyInv<kSummation, true>(
        n, table, work, simd::Load<T>(src), simd::Load<T>(src + 1 - odd),
        [&](ptrdiff_t k) { return simd::Load<Bin>(src + 2 * k - odd); },
        [&](ptrdiff_t j, T sample) { simd::Store(dst + j, sample); });
  }
}

template void DftDirect<float, kForward>(const Vek32fc*, Vek32fc*, int, const float*, float*);
template void DftDirect<float, kInverse>(const Vek32fc*, Vek32fc*, int, const float*, float*);
template void DftDirect<double, kForward>(const Vek64fc*, Vek64fc*, int, const double*, double*);
template void DftDirect<double, kInverse>(const Vek64fc*, Vek64fc*, int, const double*, double*);
template void DftDirectSplit<float, kForward>(const float*, const float*, float*, float*, int, const float*, float*);
template void DftDirectSplit<float, kInverse>(const float*, const float*, float*, float*, int, const float*, float*);
template void DftDirectSplit<double, kForward>(const double*, const double*, double*, double*, int, const double*,
                                               double*);
template void DftDirectSplit<double, kInverse>(const double*, const double*, double*, double*, int, const double*,
                                               double*);
template void DftDirectReal<float, kForward>(const float*, float*, int, const float*, float*);
template void DftDirectReal<float, kInverse>(const float*, float*, int, const float*, float*);
template void DftDirectReal<double, kForward>(const double*, double*, int, const double*, double*);
template void DftDirectReal<double, kInverse>(const double*, double*, int, const double*, double*);

}  // namespace vek
