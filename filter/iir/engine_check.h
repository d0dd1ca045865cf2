// Whether a state of arbitrary order may filter with its fused engine, or must take the one-sample steps alone.
#pragma once

#include "filter/iir/state.h"

namespace vek::iir {

// The highest order that Init judges. Above it, every state takes the steps.
inline constexpr int kMostJudgedOrder = 511;

// Decides from the taps as Init takes them (b0..bN, a0..aN), the same way in every caller mode, by bounds on the
// errors of both ways. It uses the work buffer, which it leaves to be cleared, and reads nothing else of the state but
// its order.
template <class T>
bool FusedEngineHolds(const T* taps, GeneralState<T>& state, Kind kind);

}  // namespace vek::iir
