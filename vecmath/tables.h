// The tables that several functions share.
#pragma once

#include <array>

#include "vecmath/lanes.h"

namespace vek::vecmath {

// 2^(j/64) = hi + lo.
extern const std::array<HiLo<double>, 64> ExpHiTable_64f;

// Entry 256·p + j is 1/sqrt((1 + j/256)·2^p), rounded to a multiple of 2^-11.
extern const std::array<double, 512> SqrtSeedTable_64f;

}  // namespace vek::vecmath
