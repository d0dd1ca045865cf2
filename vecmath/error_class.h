// What can go wrong with one element. A routine writes every element regardless, and returns the last class it met.
#pragma once

#include "veks/types.h"

namespace vek {

using VecMathErrorClass = VekResult;

inline constexpr VecMathErrorClass VecMathErrorNone = vekResultOk;
inline constexpr VecMathErrorClass VecMathErrorOverflow = vekResultOverflow;
inline constexpr VecMathErrorClass VecMathErrorUnderflow = vekResultUnderflow;
inline constexpr VecMathErrorClass VecMathErrorSingularity{18};  // A pole: the result is an infinity.
inline constexpr VecMathErrorClass VecMathErrorDomain{19};       // The result is a NaN.

}  // namespace vek
