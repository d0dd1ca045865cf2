// Conversions for the rest of the library: the arguments are valid, the counts 64-bit, and a count of 0 does nothing.
#pragma once

#include <cstddef>

#include "veks/types.h"

namespace vek {

// dst = src, rounded to Dst in the caller's rounding mode where it is inexact. What veksConvert_8u32f and its
// siblings compute.
template <class Src, class Dst>
void ConvertToFloat(const Src* src, Dst* dst, ptrdiff_t count);

// dst = src·2^-scaleFactor, rounded by mode and saturated, whatever the caller's environment. What
// veksConvert_32f16s_Sfs and its siblings compute.
template <class Src, class Dst>
void ConvertToInteger(const Src* src, Dst* dst, ptrdiff_t count, VekRoundingMode mode, int scaleFactor);

}  // namespace vek
