/*
 * Makes one pass over all of srcDst per tap, each pass fusing its products onto the sums that the
 * one before it stored.
 */
#include "filter/fir/sparse_accumulate.h"

#include "simd/loop.h"

namespace vek {

void SparseFirAccumulate_32f(const float* taps, const int32_t* offsets, const float* src, float* srcDst, int nTaps,
                             int len) {
  const auto addTerm = [](auto tap, auto x, auto sum) VEK_INLINE_LAMBDA { return simd::MulAdd(tap, x, sum); };
  for (int k = 0; k < nTaps; ++k) simd::MapEach(srcDst, len, addTerm, taps[k], src + offsets[k], srcDst);
}

}  // namespace vek
