// The tables of the sine, the cosine and the arc tangent.
#pragma once

#include <array>
#include <numbers>

#include "vecmath/lanes.h"

namespace vek::vecmath {

template <class T>
inline constexpr T kHalfPi = std::numbers::pi_v<T> / 2;

// The sine and its derivative at one point. derivPow2 is a power of two, so that a product by it is exact.
template <class V>
struct VecMathTurnPoint {
  V derivLo, derivPow2, valueHi, valueLo;
};

// Points spread evenly over a turn. The cosine reads a table a quarter turn further on.
extern const std::array<VecMathTurnPoint<float>, 256> VecMathSinTurnTable_32f;
extern const std::array<VecMathTurnPoint<double>, 512> VecMathSinTurnTable_64f;
extern const std::array<VecMathTurnPoint<double>, 64> VecMathSinCosPi32Table;

// For each exponent field, the fraction of a turn that a number's last place makes, in three words from the highest.
extern const std::array<std::array<uint32_t, 3>, 256> VecMathInvTwoPiBits_32f;
extern const std::array<std::array<uint64_t, 3>, 2048> VecMathInvTwoPiBits_64f;

// Zero, then 4/π in pieces, each at its place value times a scale that keeps the last one normal.
inline constexpr int kFourOverPiPieceBits = 25;
inline constexpr double kFourOverPiScale = 0x1p200;
extern const std::array<double, 50> VecMathFourOverPiTable;

// The arc tangent of the middle of each half binade from kAtanBreakpointStart up. The high parts have 26 bits.
inline constexpr double kAtanBreakpointStart = 0.125;
extern const std::array<HiLo<double>, 114> VecMathAtan2BreakpointTable;

// atan(j/4).
extern const std::array<double, 32> VecMathAtanBreakTable_64f;

// The first or the second, as T is float or double.
template <class T>
constexpr const auto& ByPrecision(const auto& forFloat, const auto& forDouble) {
  if constexpr (std::same_as<T, float>) {
    return forFloat;
  } else {
    return forDouble;
  }
}

template <class T>
inline constexpr const auto& kSinTurnTable = ByPrecision<T>(VecMathSinTurnTable_32f, VecMathSinTurnTable_64f);
template <class T>
inline constexpr int kTurnPoints = kSinTurnTable<T>.size();
template <class T>
inline constexpr const auto& kInvTwoPiBits = ByPrecision<T>(VecMathInvTwoPiBits_32f, VecMathInvTwoPiBits_64f);

}  // namespace vek::vecmath
