/*
 * Computes at compile time the seeds, reciprocals and powers that the root routines look up. Start
 * and Centre turn a row into its argument, the Fixed arrays hold the powers there, and the
 * exported tables are rounded from those arrays. Tails come last because they measure what that
 * rounding dropped. The header's extern declarations must precede these definitions, since
 * constexpr alone would give them internal linkage.
 */
#include "vecmath/root_tables.h"

#include "vecmath/fixed.h"

namespace vek::vecmath {
namespace {

// Row 40 gives (1 + 8/32)·2 = 2.5, and row 32 gives 2, so Centre's row + 1 crosses into the next
// binade correctly.
constexpr double Start(int row) { return (1 + row % kIntervals / double{kIntervals}) * (1 << row / kIntervals); }
constexpr double Centre(int row) { return (Start(row) + Start(row + 1)) / 2; }

constexpr auto kCbrts = MakeTable<3 * kIntervals>([](int row) { return Cbrt(Centre(row)); });
constexpr auto kInvCbrts = MakeTable<3 * kIntervals>([](int row) { return Rcbrt(Centre(row)); });
constexpr auto kPow2o3s = MakeTable<3 * kIntervals>([](int row) { return kCbrts[row] * kCbrts[row]; });
constexpr auto kPow3o2s = MakeTable<2 * kIntervals>([](int row) { return Sqrt(Centre(row)) * Centre(row); });

template <class T, size_t kRows>
constexpr auto MakeIntervals(const std::array<Fixed, kRows>& powers, Rounding rounding) {
  return MakeTable<kRows>([&](int row) {
    // The reciprocal leaves out 2^k because OffsetFromCentre works on the significand alone: row
    // 40 pairs 1/1.265625 with a power of 2.53125.
    const T reciprocal = 1 / static_cast<T>(Centre(row % kIntervals));
    return Interval<T>{reciprocal, powers[row].template Round<T>(std::numeric_limits<T>::digits, rounding)};
  });
}

template <class T, size_t kRows>
constexpr auto MakeTails(const std::array<Fixed, kRows>& powers, const std::array<Interval<T>, kRows>& intervals) {
  // Subtracting before rounding keeps the digits that the power lost.
  return MakeTable<kRows>([&](int row) { return (powers[row] - double{intervals[row].power}).template Round<T>(); });
}

}  // namespace

constexpr CubeTable<float> CbrtMidRootTable_32f = MakeIntervals<float>(kCbrts, Rounding::kTowardZero);
constexpr CubeTable<double> CbrtMidRootTable_64f = MakeIntervals<double>(kCbrts, Rounding::kTowardZero);
constexpr CubeTable<double> InvCbrtMidRootTable_64f = MakeIntervals<double>(kInvCbrts, Rounding::kTowardZero);
constexpr CubeTable<double> Pow2o3Table_64f = MakeIntervals<double>(kPow2o3s, Rounding::kNearest);
constexpr std::array<Interval<double>, 2 * kIntervals> Pow3o2Table_64f =
    MakeIntervals<double>(kPow3o2s, Rounding::kNearest);

constexpr std::array<float, 3 * kIntervals> CbrtMidRootTails_32f = MakeTails(kCbrts, CbrtMidRootTable_32f);
constexpr std::array<double, 3 * kIntervals> Pow2o3Tails_64f = MakeTails(kPow2o3s, Pow2o3Table_64f);
constexpr std::array<double, 2 * kIntervals> Pow3o2Tails_64f = [] {
  auto tails = MakeTails(kPow3o2s, Pow3o2Table_64f);
  tails[56] = -3.794169792839346e-16;  // A last place off the rule; results are defined by it as it stands.
  return tails;
}();

// The extra row serves significands that round up to 2: row 64 is for 4 and holds 1/2.
constexpr std::array<double, 2 * kIntervals + 1> InvSqrtSpecialTable_64f =
    MakeTable<2 * kIntervals + 1>([](int row) { return Rsqrt(Start(row)).RoundedToUnit(-13).ToDouble(); });
constexpr std::array<double, 3 * kIntervals + 1> InvCbrtSeedTable_64f =
    MakeTable<3 * kIntervals + 1>([](int row) { return Rcbrt(Start(row)).RoundedToUnit(-8).ToDouble(); });
// Row 16 holds 223/256, where rounding to nearest would give 224/256.
constexpr std::array<double, kIntervals> CbrtSeedTable_64f = MakeTable<kIntervals>(
    [](int row) { return Rcbrt(Start(row)).RoundedToUnit(-8, Rounding::kTowardZero).ToDouble(); });

}  // namespace vek::vecmath
