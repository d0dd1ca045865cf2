// The phase that a periodic generator hands from one call to the next.
#pragma once

#include <cmath>

#include "core/checks.h"
#include "gen/sample.h"

namespace vek::gen {

// So is a NaN. A phase is tested in its own type, before it is widened: widening a signaling NaN raises a flag.
template <std::floating_point F>
constexpr bool IsPhaseOutOfRange(F phase) {
  return Refused(phase, [](F p) { return p >= 0 && p < kTwoPi; });
}

// An angle less its whole turns. Rounding can carry that to 2π, so the range is tested last.
template <class F>
F WrapPhase(double angle) {
  const double turns = std::floor(angle * (std::numbers::inv_pi / 2));
  const F phase = static_cast<F>(simd::NegMulAdd(turns, kTwoPi, angle));
  return IsPhaseOutOfRange(phase) ? 0 : phase;
}

}  // namespace vek::gen
