#include "vecmath/ln_tables.h"

#include <bit>

#include "vecmath/fixed.h"

namespace vek::vecmath {
namespace {

// ln(n(0)/n(j)) for each j, summed over neighbours, whose ratios have short series.
template <int kRows, class IntegerAt>
constexpr std::array<Fixed, kRows> LogsFromFirst(IntegerAt n) {
  Fixed sum;
  return MakeTable<kRows>([&](int j) { return sum = j ? sum + LnOfRatio(n(j - 1), n(j)) : sum; });
}

// Entry c - 512 is ln(512/c).
constexpr auto kLnOfFactors = LogsFromFirst<kLnFactors>([](int j) { return kLnFirstFactor + j; });
constexpr Fixed LnOfUnfolded(int j) { return kLnOfFactors[j] - kLnOfFactors.back(); }

// The factors of x^c are multiples of 2^-23.
constexpr int64_t InUnits(double factor) { return static_cast<int64_t>(factor * 0x1p23); }

constexpr Fixed kLog2E = 1 / kFixedLn2;
constexpr Fixed ToLog2(const Fixed& ln, bool lessOne) { return (lessOne ? ln - kFixedLn2 : ln).Settled() * kLog2E; }

// The step that takes `from` to `to`.
constexpr LogStep StepOfStage(double from, double to, int factorBits, bool lessOne = false) {
  const double factor = (Fixed(to) / from).Round<double>(factorBits);
  const Fixed log = ToLog2(LnOfRatio(InUnits(to), InUnits(factor)), lessOne);
  const Fixed hi = log.RoundedToUnit(-42, Rounding::kTowardZero);
  return {factor, {hi.ToDouble(), (log - hi).Round<double>()}};
}

}  // namespace

constexpr std::array<double, kLnFactors> LnTable_64f = MakeTable<kLnFactors>(
    [](int j) { return (kLnFirstFactor + j <= kLnFoldFactor ? kLnOfFactors[j] : LnOfUnfolded(j)).Round<double>(); });

constexpr std::array<HiLo<double>, kLnFactors> LnTableHi_64f = MakeTable<kLnFactors>([](int j) -> HiLo<double> {
  // Just below 1 both parts must cancel exactly, so there ln 2 is the one that the kernel uses.
  if (j == 0) return {-1022 * kLnHiLn2.hi, -1022 * kLnHiLn2.lo};
  const Fixed log = LnOfUnfolded(j), hi = log.RoundedToUnit(-40);
  return {hi.ToDouble() - 1023 * kLnHiLn2.hi, (log - hi - 1023 * kLnHiLn2.lo).Round<double>()};
});

constexpr std::array<LogStep, 65> LnSpecialTable = MakeTable<65>([](int j) -> LogStep {
  const double factor = (Fixed(64) / (64 + j)).Round<double>(11);
  const Fixed log = LnOfRatio(InUnits(1), InUnits(factor));
  // A logarithm from 2^e up is rounded to a multiple of 2^(-43 - e).
  const int e = static_cast<int>(std::bit_width(static_cast<unsigned>(64 * log.ToDouble()))) - 7;
  const Fixed hi = log.RoundedToUnit(-43 - e);
  return {factor, {hi.ToDouble(), (log - hi).Round<double>()}};
});

constexpr std::array<double, 1025> PowxRcpTable_64f =
    MakeTable<1025>([](int j) { return (Fixed(1024 * kPowxPivot) / (1024 + j)).Round<double>(23); });

constexpr std::array<HiLo<double>, 1025> PowxLog2Table_64f = [] {
  const auto logs = LogsFromFirst<1025>([](int j) { return InUnits(PowxRcpTable_64f[j]); });
  return MakeTable<1025>([&](int j) { return ToLog2(logs[j], j >= 512).Split<double>(21, Rounding::kTowardZero); });
}();

constexpr PowxLog2Stages PowxSpecialLog2Table = {
    MakeTable<33>([](int i) { return StepOfStage(1 + i / 32.0, 1, 15, i >= 16); }),
    MakeTable<33>([](int i) { return StepOfStage(i <= 14 ? 1 + i / 512.0 : 1 - (32 - i) / 1024.0, 1, 15); }),
    MakeTable<129>(
        [](int i) { return StepOfStage(i <= 60 ? 1 + i * 0x1p-15 : 1 - (128 - i) * 0x1p-16, kPowxPivot, 23); }),
};

}  // namespace vek::vecmath
