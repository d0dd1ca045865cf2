// The counting sort of bytes.
#pragma once

#include <cstring>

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
  int rank = 0;
  // A short run is stored as a whole register, and the runs after it overwrite the excess.
  const auto writeRun = [&](uint8_t*& to) {
    const uint8_t value = kOrder == Order::kAscending ? rank : ~rank;
    const uint32_t count = counters[value].value;
    if (count <= sizeof(FillPattern)) {
      simd::Store(to, PatternOf(value));
    } else {
      Fill(value, to, count);
    }
    to += count;
  };
  for (; rank < kByteValues && end - srcDst >= simd::kRegisterBytes; ++rank) writeRun(srcDst);
  // The runs left fill less than a register, and are written to the room of two on the stack first.
  uint8_t last[2 * simd::kRegisterBytes];
  uint8_t* to = last;
  for (; rank < kByteValues; ++rank) writeRun(to);
  std::memcpy(srcDst, last, to - last);
}

}  // namespace vek::sort
