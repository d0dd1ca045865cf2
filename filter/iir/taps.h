// From the caller's taps to those of a state and its tables. The state is laid out already, and the caller's taps
// need no alignment. The result is vekResultZeroDivisor or vekResultOk.
#pragma once

#include "filter/iir/state.h"

namespace vek::iir {

// taps is b0..bN, a0..aN.
template <class T>
VekResult IirArbTaps(const T* taps, State<T>& state, Kind kind);

// taps is b0, b1, b2, a0, a1, a2 for each section.
template <class T>
VekResult IirBqTaps(const T* taps, State<T>& state);
VekResult IirBqDf1Taps_32f(const float* taps, State<float>& state);

}  // namespace vek::iir
