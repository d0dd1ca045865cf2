// The least-mean-squares step over a run of samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vek::fir {

// Sample n has the tapsLen inputs from window[n] on, oldest first, and the taps are in that order too. Each output is
// followed by taps += gain·(ref - output)·inputs.
void FirLmsKernel(float* taps, ptrdiff_t tapsLen, const float* window, const float* ref, float* dst, ptrdiff_t count,
                  float gain);

// The same with nothing fused, and outputs rounded in the current mode and saturated.
void FirLmsKernel(float* taps, ptrdiff_t tapsLen, const float* window, const int16_t* ref, int16_t* dst,
                  ptrdiff_t count, float gain);

}  // namespace vek::fir
