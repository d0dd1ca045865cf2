// x^c of any two doubles: the callout of all three variants.
#pragma once

#include "vecmath/error_class.h"

namespace vek::vecmath {

// Added to a number, this rounds it to a multiple of 1/128 and leaves their count in the low bits.
inline constexpr double kPowxShifter = 0x1.8p45;

// Within about 0.51 ulp, and 0.87 for a huge c. Zero to a negative power, and a negative number to a fraction, are
// domain errors. Overflow and underflow are silent.
VecMathErrorClass PowxSpecial(double x, double c, double& result);

}  // namespace vek::vecmath
