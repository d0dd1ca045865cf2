// The phase that a periodic generator hands from one call to the next.
#pragma once

#include <cmath>

#include "core/checks.h"
#include "gen/sample.h"

namespace vek::gen {

// So is a NaN. A phase is tested in its own type, before it is widened, which raises a flag for a signaling NaN, and
// by its bits, which order as the values do from +0 up, with -0 apart: an ordered compare raises a flag for a NaN or a
// subnormal, and clang widened the compares of a phase just computed to compares of whole registers, whose other lane
// held whatever the caller left there. The first F at or above 2π (widened to double) is F's nearest to 2π.
template <std::floating_point F>
constexpr bool IsPhaseOutOfRange(F phase) {
  static_assert(static_cast<F>(kTwoPi) >= kTwoPi && static_cast<F>(kTwoPi) <= kTwoPi * (1 + 0x1p-23));
  const auto bits = std::bit_cast<decltype(MagnitudeBits(phase))>(phase);
  return !(bits < std::bit_cast<decltype(bits)>(static_cast<F>(kTwoPi)) ||
           bits == std::bit_cast<decltype(bits)>(F{-0.0}));
}

// An angle less its whole turns. Rounding can carry that to 2π, so the range is tested last.
template <class F>
F WrapPhase(double angle) {
  const double turns = std::floor(angle * (std::numbers::inv_pi / 2));
  const F phase = static_cast<F>(simd::NegMulAdd(turns, kTwoPi, angle));
  return IsPhaseOutOfRange(phase) ? 0 : phase;
}

}  // namespace vek::gen
