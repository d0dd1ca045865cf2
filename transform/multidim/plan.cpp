/*
 * Prepares a chain of levels for computing. MultiDimPlan walks from the top through nextLevel and
 * gives each level its kernels and, unless a very long setup succeeds, an engine plan. The same
 * path serves two modes: in SizePass, PlanEngine only takes sizes from the arenas, and otherwise
 * it builds plans in the space taken. An error ends the walk and uncommits through the top.
 */
#include "transform/multidim/plan.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <type_traits>

#include "transform/dft/setup.h"
#include "transform/multidim/entries.h"
#include "transform/multidim/level_kernels.h"
#include "transform/multidim/unrolled/tables.h"
#include "transform/multidim/very_long.h"

namespace vek::multidim {
namespace {

// A transform is very long beyond 1 GiB if its length is a power of two, and beyond 256 MiB if not. On request, it is
// so from 2^16 points.
constexpr int64_t kMaxPowerOfTwoBytes = int64_t{1} << 30, kMaxOtherBytes = int64_t{1} << 28;
constexpr int kMinVeryLongLog2 = 16;

bool HasPowerOfTwoLength(const TransformLevel& level) {
  return std::has_single_bit(static_cast<uint64_t>(level.length));
}

// With double an element has 16 bytes, so the limits are 2^30 / 16 = 2^26 points for a power of
// two and 2^28 / 16 = 2^24 for other lengths. A length of exactly 2^26 is still ordinary, unless
// the option asks for the split.
template <class T>
bool IsVeryLong(const TransformLevel& level) {
  if (level.workingRank != 1 || !HasUnitStrides(level) || level.length < int64_t{1} << kMinVeryLongLog2) return false;
  const int64_t limit = (HasPowerOfTwoLength(level) ? kMaxPowerOfTwoBytes : kMaxOtherBytes) / sizeof(Complex<T>);
  return level.length > limit || level.options.longSplitMode == LongSplitInBuffers;
}

// Counts or builds an unscaled engine plan of the level's length.
template <class T>
DescriptorStatus PlanEngine(FftKind kind, TransformLevel& level) {
  // The engine takes the length as an int, so this check must come before the narrowing.
  if (level.length < 1 || level.length > INT_MAX) return DescInternal;
  const int length = static_cast<int>(level.length);
  PlanSizes sizes;
  if (VekResult error = DftGetSize<T>(kind, length, vekFftScaleNone, &sizes)) return DescStatusFromEngine(error);

  const DescriptorArenas& arenas = *level.arenas;
  auto* const plan = AlignUp<DftPlan<T>>(arenas.spec->Take(sizes.plan));
  uint8_t* const initBuf = arenas.init->Take(sizes.init);
  level.dftPlanFlag = 1;
  if (arenas.mode == SizePass) {
    arenas.work->Take(sizes.work);
    level.workBytes = std::max(level.workBytes, sizes.work);
    return DescOk;
  }

  if (!plan) return DescNoMemory;
  (kind == FftKind::kReal ? level.dftPlanReal : level.dftPlan) = plan;
  int workBytes = 0;
  // A failed init skips the size query, which leaves workBytes at 0 and the maximum below
  // unchanged.
  VekResult error = DftInit(kind, length, vekFftScaleNone, level.hint, plan, initBuf);
  if (!error) error = DftGetWorkSize(kind, plan, &workBytes);

  // A further level of a real transform has two plans.
  level.workBytes = std::max<int64_t>(level.workBytes, workBytes);
  return DescStatusFromEngine(error);
}

template <class T>
void InstallKernels(TransformLevel& level, LevelKernel (*kernelOf)(Direction)) {
  for (Direction direction : {kForward, kInverse}) ComplexKernelOf<T>(level, direction) = kernelOf(direction);
}

template <class T>
DescriptorStatus PlanComplexLevel(TransformLevel& level) {
  if (IsSplit(level)) {
    InstallKernels<T>(level, SplitLevelKernel<T>);
    return PlanEngine<T>(FftKind::kSplit, level);
  }
  // A failed setup is not reported: the level falls through to the ordinary kernels and plan.
  if (IsVeryLong<T>(level) && VeryLongSetup<T>(level) == DescOk) {
    InstallKernels<T>(level, VeryLongKernel<T>);
    return DescOk;
  }

  InstallKernels<T>(level, ComplexLevelKernel<T>);
  using Unrolled = UnrolledDftTables;
  // For double, the unrolled kernels replace those just installed, with kMinLength at entry 0 of
  // each table. Powers of two keep the engine's kernels, and the engine plan is made in either
  // case.
  const int64_t n = level.length;
  if (std::is_same_v<T, double> && n >= Unrolled::kMinLength && n <= Unrolled::kMaxLength &&
      !HasPowerOfTwoLength(level)) {
    level.fwdKernel64 = Unrolled::kForward[n - Unrolled::kMinLength];
    level.invKernel64 = Unrolled::kInverse[n - Unrolled::kMinLength];
  }
  return PlanEngine<T>(FftKind::kComplex, level);
}

// Along a further dimension some lines are real and the others complex.
template <class T>
DescriptorStatus PlanRealLevel(TransformLevel& level) {
  // PlanEngine keeps the complex plan in dftPlan and the real one in dftPlanReal, so a level can
  // hold both.
  if (level.parentLevel) {
    InstallKernels<T>(level, ComplexLevelKernel<T>);
    if (DescriptorStatus status = PlanEngine<T>(FftKind::kComplex, level)) return status;
  }

  // An unpacked spectrum is planned as CCS whatever the packed format code says; only a packed one
  // can fail here.
  const auto format = PlannedFormat(level);
  if (!format) return DescBadFormat;
  level.realFwdKernel = RealLevelKernel<T>(kForward, *format);
  level.realInvKernel = RealLevelKernel<T>(kInverse, *format);
  return PlanEngine<T>(FftKind::kReal, level);
}

}  // namespace

template <class T, TransformDomain kDomain>
DescriptorStatus MultiDimPlan(TransformLevel& top) {
  constexpr auto kPlanLevel = kDomain == DomainReal ? PlanRealLevel<T> : PlanComplexLevel<T>;
  SetDimensionFlags(&top);
  // With a workingRank of 0 no level is planned, yet the top is still sized and committed.
  for (TransformLevel* level = top.workingRank > 0 ? &top : nullptr; level; level = level->nextLevel) {
    if (DescriptorStatus status = kPlanLevel(*level)) {
      top.uncommitEntry(&top);
      return status;
    }
    level->state = StateCommitted;
    top.maxWorkBytes = std::max(top.maxWorkBytes, level->workBytes);
  }

  top.workArenaBytes = WorkArenaBytes<T>(top);
  if (top.arenas->mode == SizePass) {
    top.arenas->work->Take(top.workArenaBytes);
  } else {
    top.fwdCompute = ComputeEntryOf<T>(kDomain, kForward);
    top.invCompute = ComputeEntryOf<T>(kDomain, kInverse);
    // Split complex data needs two pointers a side, so 2 in place and 4 out of place, against 1
    // and 2 otherwise. For real transforms the storage option has no effect on the count.
    top.dataPointerCount = (IsInPlace(top) ? 1 : 2) * (kDomain == DomainComplex && IsSplit(top) ? 2 : 1);
  }
  top.state = StateCommitted;
  return DescOk;
}

template DescriptorStatus MultiDimPlan<float, DomainComplex>(TransformLevel&);
template DescriptorStatus MultiDimPlan<float, DomainReal>(TransformLevel&);
template DescriptorStatus MultiDimPlan<double, DomainComplex>(TransformLevel&);
template DescriptorStatus MultiDimPlan<double, DomainReal>(TransformLevel&);

}  // namespace vek::multidim
