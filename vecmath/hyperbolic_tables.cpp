/*
 * Builds the tables at compile time from one fixed-point table of powers of two, so rounding to
 * double comes last.
 */
#include "vecmath/hyperbolic_tables.h"

#include "vecmath/fixed.h"

namespace vek::vecmath {
namespace {

// Each table's row count must divide this, or kSteps / rows would truncate.
constexpr int kSteps = 256;
constexpr auto kPowers = MakeExp2Table<kSteps>([](const Fixed& power) { return power; });

// 2^(j/rows) / 2 and 2^(-j/rows) / 2.
constexpr Fixed Rising(int j, int rows) { return j == rows ? 1 : kPowers[j * (kSteps / rows)] / 2; }
// 2^(-j/rows) is half of 2^((rows - j)/rows); j = 0 takes Rising's 1 and gives 1/2.
constexpr Fixed Falling(int j, int rows) { return Rising(rows - j, rows) / 2; }

template <int kRows>
constexpr auto MakeHalfPowers() {
  return MakeTable<kRows>([](int j) {
    const HiLo<double> rising = Rising(j, kRows).template Split<double>(),
                       falling = Falling(j, kRows).template Split<double>();
    return HalfPowers<double>{rising.hi, rising.lo, falling.hi, falling.lo};
  });
}

}  // namespace

alignas(32) constexpr std::array<HalfPowers<double>, 16> SinhHiExpTable_64f = MakeHalfPowers<16>();
alignas(32) constexpr std::array<HalfPowers<double>, 128> CoshHiExpTable_64f = MakeHalfPowers<128>();

alignas(16) constexpr std::array<HiLo<double>, 128> SinhFastExpTable_64f = MakeTable<128>([](int j) {
  // At small j the two nearly cancel, so they are subtracted before rounding.
  return HiLo<double>{(Rising(j, 128) - Falling(j, 128)).Round<double>(), Falling(j, 128).Round<double>()};
});

// Entry 256 serves row 0: CoshStd reads index 256 - 0 and halves the 1.
constexpr std::array<double, 257> CoshStdExpTable_64f =
    MakeTable<257>([](int j) { return Rising(j, 256).Round<double>(); });

}  // namespace vek::vecmath
