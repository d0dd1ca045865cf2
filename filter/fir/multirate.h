// The setup of a multirate FIR filter: its plan, its record, and its polyphase tables.
//
// Input k sits at position kU + P of the up-sampled stream, and output j keeps position jD + Q of the filtered one:
//   y[j] = sum of h[jD + Q - P - kU]·x[k] over the k for which that index lies in [0, T).
// The work signal is the L history samples and then the inputs, so input k is at position L + k. The phase pattern
// repeats every U outputs; a cycle of 4U outputs consumes 4D inputs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/fir/single_rate.h"

namespace vek::fir {

// How the polyphase taps are laid out.
enum class MrForm : int32_t {
  kDense,     // Real: one window per group of four outputs, four taps to a row, zeros where a lane takes nothing.
  kIndex,     // Real: one window and one block of L taps per output.
  kComplex,   // Complex taps: per output, two arrays of pairs (re t, -im t) and (im t, re t).
  kRealTaps,  // Real taps on complex data.
};

// Which real kernel reads the tables.
enum MrSelector : int32_t { kSelectorNone = 0, kSelectorDense = 1, kSelectorStep = 2, kSelectorTable = 3 };

struct PolyphaseFirObject {
  uint32_t tag;  // Four characters that name the form. Written, never read.
  void* reversedTaps;
  void* historyArea;
  int32_t tapsLen;
  int32_t up;
  int32_t bufferedInputs;  // The inputs that the buffered part of a call takes: n.
  int32_t down;
  int32_t bufferedOutputs;  // The outputs of the buffered part: c, a multiple of 4U.
  const int32_t* offsetTable;
  const void* tapBlocks;
  int32_t kernelTapCount;  // W for the dense form, S for complex taps, else L.
  int32_t kernelSelector;
  int32_t delayLength;
  void* scratch;  // In-place calls stage their outputs here: at least 4096 samples, and at least U.
  int32_t upPhase;
  int32_t downPhase;
};

// The first bytes of a setup. With U = D = 1 the same memory is a VekFirSrSetup, with singleRate set.
struct VekFirMrSetup {
  int32_t tapsLen;
  void* tapsCopy;
  PolyphaseFirObject* object;
  uint32_t singleRate;
};
static_assert(offsetof(VekFirMrSetup, tapsLen) == 0 && offsetof(VekFirMrSetup, singleRate) == kSingleRateOffset);
static_assert(sizeof(VekFirMrSetup) <= kFirSetupHeaderBytes);

inline constexpr int kObjectFixedBytes = 160;
static_assert(sizeof(PolyphaseFirObject) <= kObjectFixedBytes);

// The staging areas of in-place and 16-bit calls hold this many samples.
inline constexpr int kStagedSamples = 4096;

}  // namespace vek::fir
