// Orders 1 to 8 on data of the taps' type. A register of outputs is one product of a matrix with the inputs up to the
// end of that block and the N outputs before it, so nothing inside a block waits for the recursion.
#pragma once

#include "filter/iir/state.h"

namespace vek::iir {

// Column c of the matrix gives y[n + c]. Its rows belong to x[n - N] to x[n + 7], then to y[n - N] to y[n - 1]. A
// complex matrix is followed by a copy with the parts exchanged.
inline constexpr int kBlockColumns = 8;
inline constexpr int kBlockAlignment = 64;

constexpr int BlockRows(int order) { return 2 * order + kBlockColumns; }

// What the matrix needs of the recTaps area, which begins at a multiple of 16.
template <class T>
constexpr int BlockAreaBytes(int order) {
  return BlockRows(order) * kBlockColumns * kParts<T> * sizeof(T) + kBlockAlignment - 16;
}

// The samples of one block: a register of them.
template <class T>
inline constexpr int kBlockSamples = simd::kWidth<T>;

// Builds the matrix from the state's taps.
template <class T>
void IirBlkMatrices(State<T>& state);

// Filters one chunk; dst may be src. The grid of blocks begins N samples after the start and goes on from call to
// call, so the outputs do not depend on how the signal is cut.
template <class T>
void IirBlkChunk(const T* src, T* dst, int len, GeneralState<T>& state);

// Writes len outputs to y, in blocks from the first. x begins with the N inputs before the first, and yHist holds the N
// outputs before it.
template <class T>
void IirBlkRun(const T* x, const T* yHist, T* y, int len, const State<T>& state);

}  // namespace vek::iir
