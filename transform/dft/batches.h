// Filling the lanes of a register with butterflies that lie apart. Spare lanes repeat the last butterfly, and so store
// its results again.
#pragma once

#include <algorithm>

#include "transform/dft/gather.h"
#include "transform/dft/plan.h"

namespace vek::dft {

// Calls body(offsets) for the offsets 0, step, ..., (count - 1)·step, kLanes at a time.
template <int kLanes, class Body>
VEK_INLINE void ForEachBatch(ptrdiff_t count, ptrdiff_t step, Body body) {
  const ptrdiff_t last = (count - 1) * step;
  for (ptrdiff_t first = 0; first <= last; first += kLanes * step)
    body(Collect<kLanes>([&](auto lane) VEK_INLINE_LAMBDA { return std::min(first + lane * step, last); }));
}

// The butterflies of a first pass, of which each block of the last stage has as many as its radix. For those from
// `begin` to `end` in every block, calls body(samples, spectra): where their first inputs lie among the samples, and
// spectrumStep times their places in the order of all the butterflies.
template <int kLanes, class T, class Body>
VEK_INLINE void ForEachFirstPassBatch(const DftPlan<T>& plan, ptrdiff_t begin, ptrdiff_t end, ptrdiff_t spectrumStep,
                                      Body body) {
  const DftStage<T>& stage = plan.stages[plan.lastStage];
  const ptrdiff_t stride = stage.stride, perBlock = end - begin, skipped = (stage.radix - perBlock) * spectrumStep;
  const int32_t* index = plan.indexTable;
  ptrdiff_t sample = begin * stride, spectrum = begin * spectrumStep, leftInBlock = perBlock;

  for (ptrdiff_t left = stage.blockCount * perBlock; left > 0; left -= kLanes) {
    Offsets<kLanes> samples, spectra;
    Unroll<kLanes>([&](auto lane) VEK_INLINE_LAMBDA {
      samples[lane] = sample;
      spectra[lane] = spectrum;
      if (left <= lane + 1) return;
      sample += stride;
      spectrum += spectrumStep;
      if (--leftInBlock > 0) return;
      leftInBlock = perBlock;
      sample = *++index + begin * stride;
      spectrum += skipped;
    });
    body(samples, spectra);
  }
}

// The step between the inputs of one first-pass butterfly.
template <class T>
ptrdiff_t FirstPassLegStep(const DftPlan<T>& plan) {
  return ptrdiff_t{plan.stages[plan.lastStage].radix} * plan.stages[plan.lastStage].stride;
}

}  // namespace vek::dft
