/*
 * Computes both tables at compile time in fixed point, so that nothing is set up at run time.
 */
#include "vecmath/tables.h"

#include "vecmath/fixed.h"

namespace vek::vecmath {

constexpr std::array<HiLo<double>, 64> ExpHiTable_64f =
    MakeExp2Table<64>([](const Fixed& power) { return power.Split<double>(); });

// The integer division makes the second factor 1 or 2.
constexpr std::array<double, 512> SqrtSeedTable_64f =
    MakeTable<512>([](int i) { return Rsqrt((1 + i % 256 / 256.0) * (1 + i / 256)).RoundedToUnit(-11).ToDouble(); });

}  // namespace vek::vecmath
