// The two paths of each half-precision conversion. Each rounds to nearest if `nearest`, and otherwise toward zero.
#pragma once

#include <cstddef>

#include "veks/types.h"

namespace vek {

// The lowest scale factor that the paths to integers take: up to here no product leaves 32 bits.
inline constexpr int kLowestHalfScale = -14;

// With the processor's F16C instructions.
void ConvertF16c(const Vek16f* src, float* dst, ptrdiff_t len);
void ConvertF16c(const float* src, Vek16f* dst, ptrdiff_t len, bool nearest);
void ConvertF16c(const int16_t* src, Vek16f* dst, ptrdiff_t len, bool nearest);
void ConvertF16c(const Vek16f* src, int16_t* dst, ptrdiff_t len, bool nearest, int scaleFactor);

// Without them. The results are the same, but for the payload of a NaN rounded to nearest, and for subnormal halves
// that are widened under denormals-are-zero.
void ConvertSoft(const Vek16f* src, float* dst, ptrdiff_t len);
void ConvertSoft(const float* src, Vek16f* dst, ptrdiff_t len, bool nearest);
void ConvertSoft(const int16_t* src, Vek16f* dst, ptrdiff_t len, bool nearest);
void ConvertSoft(const Vek16f* src, int16_t* dst, ptrdiff_t len, bool nearest, int scaleFactor);

}  // namespace vek
