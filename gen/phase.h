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

// The same for a phase just computed, which is never a NaN, by its bits: they order as the values do from +0 up, with
// -0 apart. clang widened the compares of such a phase to compares of whole registers, whose other lane held whatever
// the caller had left there, and raised invalid for it. The first F at or above 2π (widened to double) is F's nearest
// to 2π.
template <std::floating_point F>
constexpr bool IsComputedPhaseOutOfRange(F phase) {
  static_assert(static_cast<F>(kTwoPi) >= kTwoPi && static_cast<F>(kTwoPi) <= kTwoPi * (1 + 0x1p-23));
  const auto bits = std::bit_cast<decltype(MagnitudeBits(phase))>(phase);
  return !(bits < std::bit_cast<decltype(bits)>(static_cast<F>(kTwoPi)) ||
           bits == std::bit_cast<decltype(bits)>(F{-0.0}));
}

// An angle less its whole turns. Rounding can carry that to 2π, so the range is tested last. Where the angle may lie
// below 2^-1019, as a double triangle wave's of a tiny frequency and phase, kTiny counts its turns from 1: an angle
// below 1 has none, and the product of one that small lies below the normal range, which raised underflow for a phase
// that was normal, or exact. The count keeps the angle's sign, which the sum of a zero needs.
template <class F, bool kTiny = false>
F WrapPhase(double angle) {
  constexpr double kInverse = std::numbers::inv_pi / 2;
  const double turns =
      kTiny ? std::copysign(std::floor(std::max(angle, 1.0) * kInverse), angle) : std::floor(angle * kInverse);
  const F phase = static_cast<F>(simd::NegMulAdd(turns, kTwoPi, angle));
  return IsComputedPhaseOutOfRange(phase) ? 0 : phase;
}

}  // namespace vek::gen
