// The counting sort of bytes.
#pragma once

#include <cstring>

#include "core/fill.h"
#include "sort/arrays.h"

namespace vek::sort {

inline constexpr int kByteValues = 256;

// Adds the count of each byte value v to counters[v]. Four tables take the bytes in turn, the caller's and three on
// the stack that are summed into it, so that a run of one value adds to four counters in turn instead of each
// increment waiting on the store of the one before. The loop's time then hardly depends on where it lies in the
// lines of code: that of a single table went from 0.36 to 0.64 ns a byte where it crossed a line.
inline void CountBytes(const uint8_t* bytes, ptrdiff_t len, Unaligned<uint32_t>* counters) {
  constexpr int kTables = 4, kStep = 8;
  uint32_t more[kTables - 1][kByteValues] = {};
  ptrdiff_t i = 0;
  for (; i <= len - kStep; i += kStep) {
    const uint64_t eight = simd::Load<uint64_t>(bytes + i);
    simd::Unroll<kStep>([&](auto k) VEK_INLINE_LAMBDA {
      const uint8_t byte = eight >> 8 * k;
      if constexpr (k % kTables == 0) {
        ++counters[byte].value;
      } else {
        ++more[k % kTables - 1][byte];
      }
    });
  }
  for (; i < len; ++i) ++counters[bytes[i]].value;
  for (int v = 0; v < kByteValues; ++v) counters[v].value += more[0][v] + more[1][v] + more[2][v];
}

// counters has room for kByteValues.
template <Order kOrder>
void CountingSort(uint8_t* srcDst, ptrdiff_t len, Unaligned<uint32_t>* counters) {
  Zero(counters, kByteValues);
  CountBytes(srcDst, len, counters);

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
