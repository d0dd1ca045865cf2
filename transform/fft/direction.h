// The direction of a Fourier transform.
#pragma once

namespace vek {

// Forward is X[k] = Σ x[j]·e^(-2πi·jk/n); inverse has the opposite sign. Neither divides by n.
enum class Direction { kForward, kInverse };

inline constexpr Direction kForward = Direction::kForward, kInverse = Direction::kInverse;

constexpr Direction Opposite(Direction direction) { return direction == kForward ? kInverse : kForward; }

}  // namespace vek
