// Whether a state of arbitrary order may filter with its fused engine, or must take the one-sample steps alone.
#pragma once

#include "filter/iir/state.h"

namespace vek::iir {

// The highest order that Init probes. Above it, every state keeps its fused engine.
inline constexpr int kMostProbedOrder = 128;

// Decides from the taps as Init takes them, the same way in every caller mode: it builds the state from them in the
// default mode and tries it. The tables are then still to be built in the caller's mode, and the delay line is zero.
template <class T>
bool FusedEngineHolds(const T* taps, GeneralState<T>& state, Kind kind);

}  // namespace vek::iir
