// The tables of the hyperbolic sine and cosine: e^u / 2 and e^-u / 2 at u = ln 2·j / rows.
#pragma once

#include <array>

#include "vecmath/lanes.h"

namespace vek::vecmath {

template <class V>
struct HalfPowers {
  V risingHi, risingLo, fallingHi, fallingLo;
};
extern const std::array<HalfPowers<double>, 16> SinhHiExpTable_64f;
extern const std::array<HalfPowers<double>, 128> CoshHiExpTable_64f;

// sinh u and e^-u / 2. Their sum is e^u / 2, so they are held as its two parts.
extern const std::array<HiLo<double>, 128> SinhFastExpTable_64f;

// e^u / 2 in 256 steps, and 1. Read from the end, it gives e^-u.
extern const std::array<double, 257> CoshStdExpTable_64f;

}  // namespace vek::vecmath
