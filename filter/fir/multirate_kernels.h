// The polyphase kernels of the multirate filters.
//
// Each computes count outputs, a whole number of cycles of 4U, from the start of a cycle, and returns the base of the
// next cycle: output j of that cycle has its window at base + (window start of output j in the tables). Positions
// count samples of src, which needs no alignment; nothing is read outside the windows the tables describe, and nothing
// but the outputs is written. Every product is rounded before it joins a sum, and each output's sum is associated as
// the comments below state, so that results are reproducible to the bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "veks/types.h"

namespace vek::fir {

// The dense form: group g of a cycle serves outputs 4g to 4g + 3 from one window of W rows of four taps, at the
// running position plus table[g]; table[U] (at tableEnd) is added after the last group of a cycle. A lane sums its
// rows from +0, eight at a time as ((q0 + q1) + (q2 + q3)) and then ((q4 + q5) + (q6 + q7)), then four as
// ((q0 + q1) + (q2 + q3)); the last three rows join as (acc + q0) + (q1 + q2) in single precision and as
// acc + ((q0 + q1) + q2) in double.
template <class T>
ptrdiff_t FirMrKernelDense(const T* blocks, const T* src, T* dst, size_t count, const int32_t* table,
                           const int32_t* tableEnd, ptrdiff_t start, int32_t window);

// The index form with U = 1: output m of the call has its window at start + m·step, with the taps t[0, L). With L >= 4
// an output keeps a sum per lane of a 16-byte register (four floats, two doubles), each over the taps of its residue
// in order; leftover taps join lanes 0, 1, 0; the lanes are summed as (l0 + l2) + (l1 + l3), or l0 + l1. With L < 4
// output 4g + r takes block r, as q0, q0 + q1 or (q0 + q1) + q2.
template <class T>
ptrdiff_t FirMrKernelStep(const T* taps, const T* src, T* dst, size_t count, ptrdiff_t start, int32_t delay,
                          int32_t step);

// The index form with U > 1: output j of a cycle has its window at base + table[j] and takes block j of L taps; the
// base grows by table[4U] (at tableEnd) each cycle. With L >= 4 an output keeps four lane sums over the taps of each
// residue mod 4, summed as (l0 + l2) + (l1 + l3); leftover taps join lanes 0, 1, 0 in single precision and lanes
// 0, 2, 0 in double. With L < 4 the sums are those of the step kernel.
template <class T>
ptrdiff_t FirMrKernelTable(const T* blocks, const T* src, T* dst, size_t count, const int32_t* table,
                           const int32_t* tableEnd, ptrdiff_t base, int32_t delay);

// Complex taps: output j of a cycle takes block j of each tap array, whose window lies table[j] bytes after that of
// the previous output (table[4U] is added at the end of a cycle). The real part sums x·(re t, -im t) and the imaginary
// part x·(im t, re t), each in the lanes of a 16-byte register, over the taps in order, and folds them in halves. In
// single precision two taps share a register, and an odd last tap joins lanes 0 and 1 of both sums when U = 1, and
// lanes 2 and 3 of the real one and 0 and 1 of the imaginary one when U > 1. The padding tap is not read.
template <class T>
ptrdiff_t FirMrKernelComplex(const void* taps, const T* src, T* dst, size_t count, const int32_t* table, int32_t up,
                             ptrdiff_t start, int32_t delay, int32_t even);

// Real taps on complex data, in the index form's windows: pairs (t, t) when U = 1, rows of four (t, 0) for the four
// outputs of a group when U > 1.
ptrdiff_t FirMrKernelRealTaps(const Vek32fc* taps, const Vek32fc* src, Vek32fc* dst, size_t count, const int32_t* table,
                              int32_t up, ptrdiff_t start, int32_t delay);

}  // namespace vek::fir
