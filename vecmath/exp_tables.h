// The tables of powers of two behind e^x and x^c. Both parts of a pair are rounded to nearest.
#pragma once

#include <array>

#include "vecmath/lanes.h"

namespace vek::vecmath {

// (e^r - 1 - r)/r² on |r| <= (ln 2)/128, in degree 4: the series of the callouts that go by a table of 64 rows.
inline constexpr std::array<double, 5> kExpBy64RowsSeries = {0x1p-1, 0x1.55555555548f8p-3, 0x1.5555555558fccp-5,
                                                             0x1.111123aaf20d3p-7, 0x1.6c16a1c2a3ffdp-10};

// 2^(j/N), for N entries.
extern const std::array<double, 1024> ExpStdTable_64f;
extern const std::array<double, 128> ExpFastTable_64f;

// 2^(j/64) = hi·(1 + lo).
extern const std::array<HiLo<double>, 64> ExpSpecialTable_64f;

// 2^(j/128) = hi + lo.
extern const std::array<HiLo<double>, 128> PowxExp2Table_64f;

// 2^(j/2048), lowered by half the error of a straight line to the next entry. Entry 0 stays exact.
extern const std::array<double, 2048> PowxFastExp2Table_64f;

}  // namespace vek::vecmath
