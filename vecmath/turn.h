// The sine as a table point plus a small remainder: sin(b + r) = sin b·cos r + cos b·sin r, with b = 2π·j /
// kTurnPoints. This is how the sines and cosines of large arguments are found, and all those of the most accurate
// doubles.
#pragma once

#include "simd/vec.h"
#include "vecmath/lanes.h"
#include "vecmath/trig_tables.h"

namespace vek::vecmath {

// The angle 2π·point / kTurnPoints + hi + lo. |hi| is at most half a step; point counts modulo kTurnPoints.
template <class V>
struct TurnAngle {
  simd::Unsigned<V> point;
  V hi, lo;
};

template <class V>
VEK_INLINE TurnAngle<V> QuarterTurnOn(TurnAngle<V> angle) {
  return {angle.point + kTurnPoints<simd::Lane<V>> / 4, angle.hi, angle.lo};
}

// Reduces any finite x modulo 2π, by way of the fraction of x / 2π. Other lanes give values without meaning.
TurnAngle<simd::Vec<float>> VecMathTurnReduce(simd::Vec<float> x);
TurnAngle<simd::Vec<double>> VecMathTurnReduce(simd::Vec<double> x);

template <class T>
struct TurnSeries;
template <>
struct TurnSeries<float> {
  static constexpr std::array<float, 2> kSine{-0x1.555556p-3f, 0x1.1110b8p-7f};
  static constexpr std::array<float, 2> kCosine{-0x1p-1f, 0x1.5554f8p-5f};
};
template <>
struct TurnSeries<double> {
  static constexpr std::array<double, 2> kSine{-0x1.5555555554448p-3, 0x1.1110fabb3551cp-7};
  static constexpr std::array<double, 3> kCosine{-0x1p-1, 0x1.5555555554ccfp-5, -0x1.6c16ab163b2d7p-10};
};

// The routines of one result and those of two add the small terms in different orders, which shows in the last bit.
enum class Summation { kSingle, kPaired };

// The sine of the angle.
template <Summation kOrder, class V>
VEK_INLINE V VecMathTurnEval(TurnAngle<V> angle) {
  using namespace simd;
  using T = Lane<V>;
  auto [derivLo, derivPow2, valueHi, valueLo] = LookUpRows(kSinTurnTable<T>.data(), angle.point & (kTurnPoints<T> - 1));
  const V r = angle.hi, z = r * r;
  const V sineTail = r * (z * Horner(z, TurnSeries<T>::kSine));  // sin r - r
  const V cosineTail = z * Horner(z, TurnSeries<T>::kCosine);    // cos r - 1

  // value + deriv·r, and the rounding errors of its two steps.
  const V rough = MulAdd(r, derivPow2, valueHi), head = MulAdd(r, derivLo, rough);
  const V roughError = MulAdd(r, derivPow2, valueHi - rough), headError = MulAdd(r, derivLo, rough - head);

  const V deriv = derivLo + derivPow2, derivAtR = NegMulAdd(r, valueHi, deriv);
  const V low = MulAdd(angle.lo, derivAtR, valueLo);
  if constexpr (std::same_as<T, float>) {
    const V error = roughError + headError, even = MulAdd(cosineTail, valueHi, low);
    if constexpr (kOrder == Summation::kSingle) return head + (even + MulAdd(sineTail, derivAtR, error));
    return head + (error + MulAdd(sineTail, derivAtR, even));
  } else if constexpr (kOrder == Summation::kSingle) {
    return head + (MulAdd(cosineTail, valueHi, MulAdd(sineTail, deriv, roughError + headError)) + low);
  } else {
    return head + (roughError + MulAdd(cosineTail, valueHi, MulAdd(sineTail, deriv, low) + headError));
  }
}

}  // namespace vek::vecmath
