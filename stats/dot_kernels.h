// Dot products for the rest of the library, with the last bits of the exports of the same names. Nothing is checked,
// n may be 0, and the arrays may lie at any address; the single-precision sum takes its order from src2's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vek {

// Σ src1[i]·src2[i]: exact; in single precision; and of exact products in double precision.
int64_t DotProdKernel_16s64s(const int16_t* src1, const int16_t* src2, ptrdiff_t n);
float DotProdKernel_32f(const float* src1, const float* src2, ptrdiff_t n);
double DotProdKernel_32f64f(const float* src1, const float* src2, ptrdiff_t n);

}  // namespace vek
