/*
 * Puts the engine's complex, split and real drivers behind the one signature of LevelKernel. A
 * kernel takes its plan from the level it is given, runs the engine, and scales the output only if
 * that succeeded. The getters at the end pick the instance for a direction and, for real data, a
 * format.
 */
#include "transform/multidim/level_kernels.h"

#include "transform/dft/drivers.h"

namespace vek::multidim {
namespace {

using enum RealFormat;

template <class T, Direction kDir>
DescriptorStatus LevelComplex(const void* src, void* dst, const TransformLevel* level, uint8_t* work) {
  auto* const out = static_cast<Complex<T>*>(dst);
  const auto* plan = static_cast<const DftPlan<T>*>(level->dftPlan);
  // An error returns before the scaling, so dst then holds nothing usable as a scaled result.
  if (VekResult error = DftComplex<T, kDir>(static_cast<const Complex<T>*>(src), out, plan, work))
    return DescStatusFromEngine(error);
  LevelScale(level->length, ScaleOf<T>(*level, kDir), out);
  return DescOk;
}

// src and dst point to pairs of pointers, not to the data. The two parts are separate real arrays,
// so each is scaled on its own.
template <class T, Direction kDir>
DescriptorStatus LevelSplit(const void* src, void* dst, const TransformLevel* level, uint8_t* work) {
  const SplitArrays<T> in = *static_cast<const SplitArrays<T>*>(src), out = *static_cast<SplitArrays<T>*>(dst);
  const auto* plan = static_cast<const DftPlan<T>*>(level->dftPlan);
  if (VekResult error = DftSplit<T, kDir>(in.re, in.im, out.re, out.im, plan, work)) return DescStatusFromEngine(error);
  LevelScale(level->length, ScaleOf<T>(*level, kDir), out.re);
  LevelScale(level->length, ScaleOf<T>(*level, kDir), out.im);
  return DescOk;
}

// The engine's Pack inverse reorders into dst and goes on as the Perm inverse, so no format's source is changed.
template <class T, Direction kDir, RealFormat kFormat>
DescriptorStatus LevelReal(const void* src, void* dst, const TransformLevel* level, uint8_t* work) {
  constexpr auto kEngine = kDir == kForward ? DftFwdReal<T, kFormat> : DftInvReal<T, kFormat>;
  T* const out = static_cast<T*>(dst);
  const auto* plan = static_cast<const DftPlan<T>*>(level->dftPlanReal);
  // Forward, a CCS line of length 8 has 10 reals, with R(4) at position 8, so the scaling below
  // covers 8 + 1 = 9.
  if (VekResult error = kEngine(static_cast<const T*>(src), out, plan, work)) return DescStatusFromEngine(error);

  // Whatever a CCS spectrum has beyond n + 1 reals is zero.
  LevelScale(level->length + (kDir == kForward && kFormat == kCcs), ScaleOf<T>(*level, kDir), out);
  return DescOk;
}

// RealLevelKernel indexes this with the value of the format, unchecked, so the order here must
// follow the values of RealFormat.
template <class T, Direction kDir>
constexpr LevelKernel kRealKernels[] = {LevelReal<T, kDir, kCcs>, LevelReal<T, kDir, kPack>, LevelReal<T, kDir, kPerm>};

}  // namespace

template <class T>
LevelKernel ComplexLevelKernel(Direction direction) {
  return direction == kForward ? LevelComplex<T, kForward> : LevelComplex<T, kInverse>;
}

template <class T>
LevelKernel SplitLevelKernel(Direction direction) {
  return direction == kForward ? LevelSplit<T, kForward> : LevelSplit<T, kInverse>;
}

template <class T>
LevelKernel RealLevelKernel(Direction direction, RealFormat format) {
  return (direction == kForward ? kRealKernels<T, kForward> : kRealKernels<T, kInverse>)[static_cast<int>(format)];
}

// The header only declares these templates, so other files link to the instances made here.
template LevelKernel ComplexLevelKernel<float>(Direction);
template LevelKernel SplitLevelKernel<float>(Direction);
template LevelKernel RealLevelKernel<float>(Direction, RealFormat);

template LevelKernel ComplexLevelKernel<double>(Direction);
template LevelKernel SplitLevelKernel<double>(Direction);
template LevelKernel RealLevelKernel<double>(Direction, RealFormat);

}  // namespace vek::multidim
