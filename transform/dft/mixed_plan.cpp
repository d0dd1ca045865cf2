// The stages and the tables of a mixed-radix plan.
#include <algorithm>
#include <utility>

#include "transform/dft/mixed.h"
#include "transform/dft/roots.h"
#include "transform/dft/stage_layout.h"

namespace vek {
namespace dft {
namespace {

// Room to align the work buffer, and the scratch of the generic passes within it.
constexpr int kWorkSlack = 2 * kRecordAlignment;

// Gives the first pass the even radix, as large as 16. Every later pass then has an even subLength.
template <class T>
void OrderStages(DftPlan<T>& plan) {
  DftStage<T>* const stages = plan.stages;
  if (stages[1].radix == 4) {
    stages[0].radix *= 4;
    for (int j = 1; j <= plan.lastStage; ++j) stages[j].radix = stages[j + 1].radix;
    --plan.lastStage;
  }
  if (stages[0].radix % 2 == 0) std::swap(stages[0].radix, stages[plan.lastStage + 1].radix);
}

template <class T>
void CountStages(DftPlan<T>& plan, int n) {
  int stride = 1, blockCount = 1;
  for (int j = 0; j <= plan.lastStage; ++j) {
    DftStage<T>& stage = plan.stages[j];
    stage.subLength = n / stride / stage.radix;
    stage.stride = stride;
    stage.blockCount = blockCount;
    stride *= stage.radix;
    blockCount = IsDepthFirst(stage) ? 1 : blockCount * stage.radix;
  }
}

// The complex elements of scratch that the generic passes need.
template <class T>
int ScratchLength(const DftPlan<T>& plan, int n) {
  int largest = 0;
  for (int j = 0; j <= plan.lastStage + 1; ++j)
    if (IsGenericRadix(plan.stages[j].radix)) largest = std::max(largest, plan.stages[j].radix);
  return IsBlocked<T>(n) ? largest * kBlockWidth<T> : largest;
}

// The layouts are described in stage_layout.h. Every twiddle is a copy of roots[leg·column·step].
template <class T>
void FillTwiddles(T* table, const DftStage<T>& stage, bool real, const Complex<T>* roots, ptrdiff_t step) {
  const ptrdiff_t m = stage.subLength, legs = TwiddledLegs(stage.radix);
  const bool blocked = IsBlocked<T>(m);
  const bool paired = sizeof(T) == sizeof(float) && !real && !IsGenericRadix(stage.radix);
  const ptrdiff_t width = blocked ? kBlockWidth<T> : paired ? 2 : 1;
  const ptrdiff_t columnStep = blocked ? 1 : 2, imagOffset = blocked ? width : 1;

  for (ptrdiff_t first = m % width; first < m; first += width) {
    T* entry = table + 2 * first * legs;
    for (ptrdiff_t leg = stage.radix - legs; leg < stage.radix; ++leg, entry += 2 * width) {
      for (ptrdiff_t i = 0; i < width; ++i) {
        const Complex<T> root = roots[leg * (first + i) * step];
        entry[i * columnStep] = root.re;
        entry[i * columnStep + imagOffset] = root.im;
      }
    }
  }
}

// Entry b is where the inputs of the last stage's block b begin: b with its digits reversed, over the stages of one
// breadth-first run, times the radices above that run.
template <class T>
void FillIndexTable(int32_t* table, const DftPlan<T>& plan) {
  const int count = plan.stages[plan.lastStage].blockCount;
  table[0] = 0;
  for (int j = plan.lastStage - 1, filled = 1; filled < count; filled *= plan.stages[j--].radix) {
    const DftStage<T>& stage = plan.stages[j];
    for (int b = filled; b < filled * stage.radix; ++b) table[b] = table[b - filled] + stage.stride;
  }
}

}  // namespace
}  // namespace dft

template <class T>
void DftMixedPlanBuild(DftPlan<T>& plan, int n, const Complex<T>* roots, int rootsLength, RecordLayout& layout) {
  dft::OrderStages(plan);
  dft::CountStages(plan, n);
  plan.workBytes = sizeof(Complex<T>) * (n + dft::ScratchLength(plan, n)) + dft::kWorkSlack;

  // A root table is shared only with the one built just before it.
  const DftStage<T>* previous = nullptr;
  const auto buildRootTable = [&](DftStage<T>& stage) {
    if (!dft::IsGenericRadix(stage.radix)) return;
    const bool shared = previous && previous->radix == stage.radix;
    stage.rootTable = shared ? previous->rootTable : DftRootsSubsample<T>(stage.radix, roots, rootsLength, layout);
    previous = &stage;
  };

  for (int j = 0; j <= plan.lastStage; ++j) {
    DftStage<T>& stage = plan.stages[j];
    buildRootTable(stage);
    if (j == plan.lastStage) buildRootTable(plan.stages[j + 1]);
    T* const twiddles = layout.Take<T>(2 * dft::BlockLength(stage));
    if (twiddles) dft::FillTwiddles(twiddles, stage, plan.oddReal, roots, stage.stride * (rootsLength / n));
    stage.twiddles = twiddles;
  }

  int32_t* const indexTable = layout.Take<int32_t>(plan.stages[plan.lastStage].blockCount);
  if (indexTable) dft::FillIndexTable(indexTable, plan);
  plan.indexTable = indexTable;
}

template <class T>
int64_t DftMixedPlanSize(DftPlan<T>& header, int n) {
  RecordLayout counter;
  DftMixedPlanBuild<T>(header, n, nullptr, n, counter);
  return RoundUp(counter.Used(), kRecordAlignment);
}

template void DftMixedPlanBuild(DftPlan<float>&, int, const Vek32fc*, int, RecordLayout&);
template void DftMixedPlanBuild(DftPlan<double>&, int, const Vek64fc*, int, RecordLayout&);
template int64_t DftMixedPlanSize(DftPlan<float>&, int);
template int64_t DftMixedPlanSize(DftPlan<double>&, int);

}  // namespace vek
