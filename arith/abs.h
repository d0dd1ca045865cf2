#pragma once

#include "simd/vec.h"

namespace vek {

// x with its sign bit cleared.
inline double AbsScalar_64f(double x) { return simd::Abs(x); }

}  // namespace vek
