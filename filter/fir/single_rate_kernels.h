// The direct kernels of the single-rate filters.
#pragma once

#include "filter/fir/single_rate.h"
#include "filter/fir/sliding_sums.h"

namespace vek::fir {

// An expanded complex tap is its real part four times, then its imaginary part four times with alternating signs: the
// first is minus in single precision and plus in double.
inline constexpr int kComplexTapParts = 8;

// The length of each of the two copies of shifted double-precision taps: even, with room for the shift.
constexpr ptrdiff_t ShiftedCopyLength(ptrdiff_t tapsLen) { return (tapsLen + 2) / 2 * 2; }

// y[i] = sum of h[m]·x[i + tapsLen - 1 - m] for i < count, for the five pairs of tap and data types. They read
// count + tapsLen - 1 samples, which y must not overlap.
template <class Tap, class T>
void FirSrDirect(const VekFirSrSetup& setup, const T* x, T* y, ptrdiff_t count);

}  // namespace vek::fir
