// Two sections of a single-precision cascade at once.
#pragma once

#include "filter/iir/state.h"

namespace vek::iir {

// Runs a chunk of 6 samples or more through sections `first` and `first + 1`; dst may be src. The results are those
// of the two vector passes over one section after the other, bit for bit.
void IirBqPair_32f(const float* src, float* dst, int len, State<float>& state, ptrdiff_t first);

}  // namespace vek::iir
