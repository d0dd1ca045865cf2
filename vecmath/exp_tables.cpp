#include "vecmath/exp_tables.h"

#include "vecmath/fixed.h"

namespace vek::vecmath {
namespace {

constexpr double Nearest(const Fixed& power) { return power.Round<double>(); }

}  // namespace

constexpr std::array<double, 1024> ExpStdTable_64f = MakeExp2Table<1024>(Nearest);
constexpr std::array<double, 128> ExpFastTable_64f = MakeExp2Table<128>(Nearest);

constexpr std::array<HiLo<double>, 64> ExpSpecialTable_64f = MakeExp2Table<64>([](const Fixed& power) {
  const double hi = Nearest(power);
  return HiLo<double>{hi, Nearest((power - hi) / hi)};
});

// These two each have one entry that is a last place off its rule. Results are defined by the entries as they stand.
constexpr std::array<HiLo<double>, 128> PowxExp2Table_64f = [] {
  auto table = MakeExp2Table<128>([](const Fixed& power) { return power.Split<double>(); });
  table[64].lo = -9.6672933134529122e-17;
  return table;
}();

constexpr std::array<double, 2048> PowxFastExp2Table_64f = [] {
  constexpr double kCentring = 0.99999999283948049;
  auto table = MakeExp2Table<2048>([](const Fixed& power) { return Nearest(power) * kCentring; });
  table[0] = 1;
  table[1242] = 1.5225032440866759;
  return table;
}();

}  // namespace vek::vecmath
