// The record that describes one DFT of a fixed length, and the choice of its factors.
#pragma once

#include <cstdint>

#include "simd/element.h"
#include "veks/types.h"

namespace vek {

template <class T>
struct FftPlan;

// The longest transform that is one straight-line kernel.
inline constexpr int kMaxSmallDftLength = 16;

// Where a plan's first table begins.
inline constexpr int kDftPlanHeaderBytes = 832;

inline constexpr int kMaxDftStages = 20;

// Stage j of a mixed-radix plan combines `radix` transforms of subLength points into one.
template <class T>
struct DftStage {
  int32_t radix;
  int32_t subLength;   // The product of the later radices.
  int32_t stride;      // The product of the earlier ones: the step between this stage's inputs.
  int32_t blockCount;  // The blocks of radix·subLength points that one breadth-first run covers.
  const T* rootTable;  // The direct table of the radix, if it has no kernel of its own.
  const T* twiddles;
};

// All zero but for what the chosen method needs. T is float or double.
template <class T>
struct DftPlan {
  uint32_t identifier;
  int32_t length;
  uint32_t fwdScaled, invScaled;
  T scale;
  VekHint hint;
  int32_t workBytes;
  uint32_t isPowerOfTwo;
  uint32_t keepOrder;  // Always 0: the passes rely on the builder's order of stages.
  uint32_t oddReal;    // The stages serve the real passes. To be set before the tables are built.
  int32_t chirpLength;
  const T* directTable;
  const T* recombFwd;
  const T* recombInv;
  const Complex<T>* chirp;
  const Complex<T>* filter;
  const FftPlan<T>* fftPlan;
  const DftPlan* nestedPlan;
  uint32_t isMixedRadix;
  int32_t lastStage;  // The last stage with twiddles. The entry after it has the first pass's radix and root table.
  const int32_t* indexTable;
  DftStage<T> stages[kMaxDftStages];
};

static_assert(sizeof(DftPlan<double>) <= kDftPlanHeaderBytes);

// Writes the factors of n > 16, not a power of two, to the radices of plan.stages and sets lastStage and isMixedRadix.
// If n is prime or has too large a factor, it returns false and leaves the plan as it was.
template <class T>
[[nodiscard]] bool DftChooseFactors(DftPlan<T>& plan, int n);

}  // namespace vek
