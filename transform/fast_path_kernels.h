// The two passes of a transform of N = N1·N2 points, for the lengths of the fast path. Nothing need be aligned.
#pragma once

#include <cstdint>

#include "simd/vec.h"
#include "veks/types.h"

namespace vek {

// The factors of four adjacent columns in one row, as the product takes them.
struct FastPathTwiddleBlock {
  float cos[8];  // c0 c0 c1 c1 ...
  float sin[8];  // s0 -s0 s1 -s1 ...
};

// Takes src as N1 rows of N2 and transforms its columns. Column k2 becomes row k2 of matrix, which lies apart.
using FastPathRows = void (*)(const Vek32fc* src, Vek32fc* matrix);

// Multiplies matrix[k2][m1] by e^(∓2πi·k2·m1/N) and transforms the columns again, which leaves dst in natural order.
// Each group of four columns has a block for each row but the first.
using FastPathCols = void (*)(const Vek32fc* matrix, Vek32fc* dst, const FastPathTwiddleBlock* twiddles);

struct FastPathKernels {
  FastPathRows firstForward, firstInverse;
  FastPathCols secondForward, secondInverse;
};

struct FastPathSize {
  int32_t firstFactor, secondFactor;
  FastPathKernels kernels;
};

inline constexpr int kFastPathMaxLength = 2048;

// Null unless the length is 128, 256, 512, 1024 or 2048.
const FastPathSize* FindFastPathSize(int64_t length);

}  // namespace vek
