// The work buffer of a single-rate filter, which is used at the caller's address.
#pragma once

#include "core/record_layout.h"

namespace vek::fir {

// The offsets of its areas, in bytes. The window of the direct path comes first.
template <class T>
struct SingleRateBuffer {
  static constexpr int kBlockBytes = 32768;

  explicit SingleRateBuffer(int64_t tapsLen)
      : historyLines(RoundUp(2 * sizeof(T) * tapsLen, kRecordAlignment)),
        block(historyLines + RoundUp(2 * sizeof(T) * (tapsLen - 1), kRecordAlignment)),
        fft(block + kBlockBytes) {}

  int64_t historyLines;  // Two of tapsLen - 1 samples.
  int64_t block;         // The samples of one block of an in-place or a 16-bit call.
  int64_t fft;           // One FFT block, then the transforms' work buffer.
};

}  // namespace vek::fir
