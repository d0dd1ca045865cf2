// One very long complex transform, as N1 by N2 short ones: the four-step method. T is float or double.
//
// The input is a matrix of N1 rows of N2. Its columns are transformed, element (k, j) is multiplied by
// W(j, k) = exp(-2πi·jk/N), the rows are transformed, and the result is transposed. The twiddles come from a table of
// only N1 + N2 values t(m) = exp(-2πi·m²/4N), because W(j, k) = t(j + k)·conj(t(j - k)).
#pragma once

#include <atomic>
#include <cstdint>

#include "simd/element.h"
#include "transform/multidim/level.h"

namespace vek::multidim {

// The elements in a cache line. So many columns move at a time, and the table begins at t(-kVeryLongBlock).
template <class T>
inline constexpr int kVeryLongBlock = 64 / sizeof(Complex<T>);

template <class T>
struct VeryLongPlan {
  int64_t n1, n2;          // n1 <= n2.
  int64_t pitch1, pitch2;  // Of rows of those lengths: an odd number of cache lines, to spread them over the sets.
  TransformDescriptor *sub1, *sub2;  // The same if the lengths are.
  const Complex<T>* twiddles;
  bool matrixInBuffer;           // The caller's data hold the intermediate, and not the matrix.
  std::atomic<bool> matrixBusy;  // A compute that finds the matrix claimed takes one from its work memory.
  Complex<T>* matrix;            // n1 rows of pitch2.
};

// The smallest r with r² >= n.
int64_t IntSqrtCeil(int64_t n);

// A divisor of n, 2 or more, that does not exceed its square root; 1 for a prime. The choice is greedy, and so not
// always the most balanced.
int64_t FactorNearSqrt(int64_t n);

// Counts or builds the plan of a descriptor of one dimension, and sets its workBytes to all that a kernel call takes.
// BackendRefusedLast for a prime length, with nothing taken. Without memory the descriptor is uncommitted.
template <class T>
DescriptorStatus VeryLongSetup(TransformLevel& level);

// In place the kernel ignores its dst.
template <class T>
LevelKernel VeryLongKernel(Direction direction);

// The workBytes of a level with this plan.
template <class T>
int64_t VeryLongWorkBytes(const VeryLongPlan<T>& plan);

}  // namespace vek::multidim
