// Straight-line transforms of 2^kOrder points. They need no plan and no alignment, and may run in place. A scaled one
// multiplies by its factor somewhere on the way, so it rounds differently from a product taken afterwards.
#pragma once

#include "simd/element.h"
#include "transform/fft/direction.h"

namespace vek {

inline constexpr int kFftMaxSmallOrder = 6;
inline constexpr int kFftMaxSmallRealOrder = 4;

// Interleaved complex data, orders 0 to 6.
template <class T, Direction kDir, int kOrder>
struct FftSmall {
  static void Unscaled(const Complex<T>* src, Complex<T>* dst);
  static void Scaled(const Complex<T>* src, Complex<T>* dst, T factor);
};

// Split complex data, orders 0 to 6.
template <class T, Direction kDir, int kOrder>
struct FftSmallSplit {
  static void Unscaled(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm);
  static void Scaled(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, T factor);
};

// Real samples to their Perm spectrum, or back: orders 0 to 4, and in single precision also 5.
template <class T, Direction kDir, int kOrder>
struct FftSmallReal {
  static void Unscaled(const T* src, T* dst);
  static void Scaled(const T* src, T* dst, T factor);
};

}  // namespace vek
