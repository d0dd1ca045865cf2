// The feed-forward sums of a filter that is given by its non-zero taps.
#pragma once

#include <cstdint>

namespace vek {

// srcDst[i] += taps[k]·src[offsets[k] + i] for i < len, tap after tap, with one rounding per term. Counts below 1 do
// nothing.
void SparseFirAccumulate_32f(const float* taps, const int32_t* offsets, const float* src, float* srcDst, int nTaps,
                             int len);

}  // namespace vek
