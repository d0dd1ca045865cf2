// Hamming distances between every pattern of one array and every pattern of another.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "core/checks.h"
#include "simd/memory.h"
#include "veks/measure.h"

namespace vek {
namespace {

// The number of bits in which the size bytes at a and at b differ.
uint64_t HammingDistance(const uint8_t* a, const uint8_t* b, ptrdiff_t size) {
  uint64_t distance = 0;
  ptrdiff_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    distance += std::popcount(x ^ y);
  }
  uint64_t x = 0, y = 0;
  std::memcpy(&x, a + i, size - i);
  std::memcpy(&y, b + i, size - i);
  return distance + std::popcount(x ^ y);
}

VekResult CheckPatterns(int srcCount, int patternCount, int patternSize, VekHint hint) {
  if (std::min(srcCount, patternCount) < 1 || patternSize < 1 || patternSize >= 65536) return vekResultBadLength;
  if (hint < 0 || hint > 2) return vekResultBadArgument;
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksPatternMatch_8u16u(const uint8_t* src, int srcStep, int srcCount, const uint8_t* pattern, int patternStep,
                                 int patternCount, int patternSize, uint16_t* dst, VekHint hint, uint8_t* buffer) {
  if (VekResult error = vek::CheckPointers(pattern, src, dst, buffer)) return error;
  if (patternStep < 1 || srcStep < 1) return vekResultBadStep;
  if (VekResult error = vek::CheckPatterns(srcCount, patternCount, patternSize, hint)) return error;
  for (ptrdiff_t i = 0; i < patternCount; ++i)
    for (ptrdiff_t j = 0; j < srcCount; ++j) {
      // A distance beyond 16 bits, from patterns of more than 8191 bytes, saturates.
      const uint64_t distance = vek::HammingDistance(pattern + i * patternStep, src + j * srcStep, patternSize);
      vek::simd::Store(dst + i * srcCount + j, static_cast<uint16_t>(std::min<uint64_t>(distance, 65535)));
    }
  return vekResultOk;
}

VekResult veksPatternMatchGetBufferSize(int srcCount, int patternCount, int patternSize, VekHint hint,
                                        int* bufferSize) {
  if (VekResult error = vek::CheckPointers(bufferSize)) return error;
  if (VekResult error = vek::CheckPatterns(srcCount, patternCount, patternSize, hint)) return error;
  *bufferSize = 4;
  return vekResultOk;
}
