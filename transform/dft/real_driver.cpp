// The order in which the real passes run. The inverse is the forward network run backwards.
//
// No pass runs in place, so a breadth-first run alternates between two buffers. A step at any level takes one block of
// its stage from the front of `work` and hands the rest on.
#include <utility>

#include "transform/dft/mixed.h"
#include "transform/dft/passes.h"

namespace vek {
namespace dft {
namespace {

// `inner` and `outer` take turns, starting with the spectra of the first pass. The pass of stage `level` writes dst.
template <class T>
void BreadthFwd(const DftPlan<T>& plan, int level, const T* src, T* dst, T* inner, T* outer, T* scratch) {
  RealSamplePass<T, kForward>(plan, src, inner, scratch);
  for (int j = plan.lastStage; j >= level; --j, std::swap(inner, outer))
    RealTwiddlePass<T, kForward>(plan.stages[j], inner, j == level ? dst : outer, scratch);
}

// The same backwards: the pass of stage `level` reads src and writes `next`.
template <class T>
void BreadthInv(const DftPlan<T>& plan, int level, const T* src, T* dst, T* next, T* other, T* scratch) {
  for (int j = level; j <= plan.lastStage; ++j, src = next, std::swap(next, other))
    RealTwiddlePass<T, kInverse>(plan.stages[j], src, next, scratch);
  RealSamplePass<T, kInverse>(plan, src, dst, scratch);
}

template <class T>
bool Recurses(const DftPlan<T>& plan, int level) {
  return level < plan.lastStage && IsDepthFirst(plan.stages[level]);
}

// Sub-transform of stage `level`, from samples at the stage's stride to a spectrum.
template <class T>
void StepFwd(const DftPlan<T>& plan, int level, const T* src, T* dst, T* work) {
  const DftStage<T>& stage = plan.stages[level];
  T* const rest = work + BlockLength(stage);
  if (Recurses(plan, level)) {
    for (ptrdiff_t i = 0; i < stage.radix; ++i)
      StepFwd(plan, level + 1, src + i * stage.stride, work + i * stage.subLength, rest);
    RealTwiddlePass<T, kForward>(stage, work, dst, rest);
  } else if ((plan.lastStage - level) % 2 == 0) {
    BreadthFwd(plan, level, src, dst, work, dst, rest);
  } else if (src != dst) {
    BreadthFwd(plan, level, src, dst, dst, work, rest);
  } else {
    BreadthFwd(plan, level, src, dst, rest, work, rest + BlockLength(stage));
  }
}

// The reverse. `spare` is a block that the step may overwrite once its first pass has read src.
template <class T>
void StepInv(const DftPlan<T>& plan, int level, const T* src, T* dst, T* spare, T* work) {
  const DftStage<T>& stage = plan.stages[level];
  T* const rest = work + BlockLength(stage);
  if (Recurses(plan, level)) {
    RealTwiddlePass<T, kInverse>(stage, src, work, rest);
    for (ptrdiff_t i = 0; i < stage.radix; ++i) {
      T* const spectrum = work + i * stage.subLength;
      StepInv(plan, level + 1, spectrum, dst + i * stage.stride, spectrum, rest);
    }
  } else if (spare != dst || (plan.lastStage - level) % 2 == 0) {
    BreadthInv(plan, level, src, dst, work, spare, rest);
  } else if (src != dst) {
    BreadthInv(plan, level, src, dst, dst, work, rest);
  } else {
    BreadthInv(plan, level, src, dst, rest, work, rest + BlockLength(stage));
  }
}

}  // namespace
}  // namespace dft

template <class T, Direction kDir>
void DftRealMixed(const DftPlan<T>& plan, const T* src, T* dst, uint8_t* work) {
  if constexpr (kDir == kForward) {
    dft::StepFwd(plan, 0, src, dst, reinterpret_cast<T*>(work));
  } else {
    dft::StepInv(plan, 0, src, dst, dst, reinterpret_cast<T*>(work));
  }
}

template void DftRealMixed<float, kForward>(const DftPlan<float>&, const float*, float*, uint8_t*);
template void DftRealMixed<float, kInverse>(const DftPlan<float>&, const float*, float*, uint8_t*);
template void DftRealMixed<double, kForward>(const DftPlan<double>&, const double*, double*, uint8_t*);
template void DftRealMixed<double, kInverse>(const DftPlan<double>&, const double*, double*, uint8_t*);

}  // namespace vek
