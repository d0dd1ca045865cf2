// The counting sort of bytes.
#pragma once

#include "core/fill.h"
#include "sort/arrays.h"

namespace vek::sort {

inline constexpr int kByteValues = 256;

// counters has room for kByteValues.
template <Order kOrder>
void CountingSort(uint8_t* srcDst, ptrdiff_t len, Unaligned<uint32_t>* counters) {
  Zero(counters, kByteValues);
  for (ptrdiff_t i = 0; i < len; ++i) ++counters[srcDst[i]].value;

  const uint8_t* const end = srcDst + len;
  for (int rank = 0; rank < kByteValues; ++rank) {
    const uint8_t value = kOrder == Order::kAscending ? rank : ~rank;
    const uint32_t count = counters[value].value;
    // A short run is stored as a whole register, and the runs after it overwrite the excess.
    if (count <= sizeof(FillPattern) && end - srcDst >= simd::kRegisterBytes) {
      simd::Store(srcDst, PatternOf(value));
    } else {
      Fill(value, srcDst, count);
    }
    srcDst += count;
  }
}

}  // namespace vek::sort
