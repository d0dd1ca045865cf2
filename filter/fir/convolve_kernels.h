// Direct linear convolution. y has xLen + hLen - 1 elements, and overlaps neither source.
#pragma once

#include <cstddef>

namespace vek::fir {

// Writes the convolution, for xLen >= hLen.
void ConvolveDirect_32f(const float* x, ptrdiff_t xLen, const float* h, ptrdiff_t hLen, float* y);

// Adds the convolution to y, for any lengths.
void ConvolveDirect_64f(const double* x, ptrdiff_t xLen, const double* h, ptrdiff_t hLen, double* y);

}  // namespace vek::fir
