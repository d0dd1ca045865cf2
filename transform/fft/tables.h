// Sines, and the twiddles copied from them. A twiddle is e^(-iθ), stored as cos θ and -sin θ; the inverse transforms
// read the same tables and conjugate.
#pragma once

#include <cstddef>

#include "simd/complex.h"
#include "transform/fft/precision.h"

namespace vek::fft {

// sin(2πk/2^order) for k from 0 to a quarter turn.
template <class T>
struct SineTable {
  const T* values;
  int order;

  // e^(-2πi·k/2^lengthOrder) for k below a whole turn and lengthOrder up to the table's, without arithmetic.
  simd::Split<T> Root(ptrdiff_t k, int lengthOrder) const {
    const ptrdiff_t a = k << (order - lengthOrder), q = PointCount(order - 2);
    if (a <= q) return {values[q - a], -values[a]};
    if (a <= 2 * q) return {-values[a - q], -values[2 * q - a]};
    if (a <= 3 * q) return {-values[3 * q - a], values[a - 2 * q]};
    return {values[a - 3 * q], values[4 * q - a]};
  }

  // Writes, for each multiplier m from 1, the run of the roots m·first to m·(first + width - 1). Returns their end.
  T* WriteRecord(ptrdiff_t first, int width, int multipliers, int lengthOrder, T* out) const {
    for (int m = 1; m <= multipliers; ++m, out += 2 * width) {
      for (int i = 0; i < width; ++i) {
        const simd::Split<T> root = Root(m * (first + i), lengthOrder);
        out[i] = root.re, out[width + i] = root.im;
      }
    }
    return out;
  }
};

// The stored table, which serves every order up to its own.
inline constexpr int kStoredSineOrder = 10;
template <class T>
SineTable<T> QuarterSineTable();

// Computes a finer one into 2^order/4 + 1 values at out.
template <class T>
SineTable<T> FftSineTableBuild(int order, T* out);

// The twiddles of an in-cache transform, pass after pass. Returns the end of the 2^order points set aside for them.
template <class T>
T* FftTwiddleBuild(int order, SineTable<T> sines, T* out);

}  // namespace vek::fft
