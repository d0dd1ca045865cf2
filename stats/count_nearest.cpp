// Counting the elements in a range, and the nearest entry of an ascending table.
#include <bit>

#include "core/checks.h"
#include "simd/memory.h"
#include "stats/reduction.h"
#include "veks/measure.h"

namespace vek {
namespace {

using simd::At;
using simd::Vec;

int CountInRange(const int32_t* src, ptrdiff_t len, int32_t lower, int32_t upper) {
  using V = Vec<int32_t>;
  const V low = simd::Splat<V>(lower), high = simd::Splat<V>(upper);
  const auto inside = [&](V x) VEK_INLINE_LAMBDA { return (x > low) & (x < high); };
  // Less the count of each lane, in two registers: a comparison that holds is -1. The loops run to bounds taken
  // before them, which clang otherwise keeps recomputing.
  V lanes{}, more{};
  ptrdiff_t i = 0;
  for (const ptrdiff_t pairs = len - len % 16; i < pairs; i += 16)
    lanes += inside(simd::Load<V>(src + i)), more += inside(simd::Load<V>(src + i + 8));
  if (len - i >= 8) lanes += inside(simd::Load<V>(src + i)), i += 8;
  lanes += more;
  int count = 0;
  if (i < len)
    count = std::popcount(simd::MaskBits(inside(simd::LoadPartial<V>(src + i, len - i))) & ((1u << (len - i)) - 1));
  for (int k = 0; k < 8; ++k) count -= lanes[k];
  return count;
}

// The index of the entry of table nearest to x: the lower of two at the same distance, and of equal entries the last
// that is not above x, unless x is at or below the first.
int NearestIndex(uint16_t x, const uint16_t* table, int tableLen) {
  if (tableLen == 1 || x <= At(table, 0)) return 0;
  if (x >= At(table, tableLen - 1)) return tableLen - 1;
  int lo = 0, width = tableLen - 1;  // table[lo] <= x < table[lo + width]
  while (width > 1) {
    const int half = width / 2;
    if (x < At(table, lo + half)) {
      width = half;
    } else {
      lo += half, width -= half;
    }
  }
  return int{x} - At(table, lo) > At(table, lo + 1) - int{x} ? lo + 1 : lo;
}

}  // namespace
}  // namespace vek

VekResult veksCountInRange_32s(const int32_t* src, int len, int* count, int32_t lower, int32_t upper) {
  if (VekResult error = vek::CheckVectors(len, src, count)) return error;
  *count = vek::CountInRange(src, len, lower, upper);
  return vekResultOk;
}

VekResult veksFindNearestOne_16u(uint16_t value, uint16_t* outValue, int* outIndex, const uint16_t* table,
                                 int tableLen) {
  if (VekResult error = vek::CheckVectors(tableLen, outValue, outIndex, table)) return error;
  const int index = vek::NearestIndex(value, table, tableLen);
  vek::simd::Store(outValue, vek::simd::At(table, index));
  vek::simd::Store(outIndex, index);
  return vekResultOk;
}

VekResult veksFindNearest_16u(const uint16_t* values, uint16_t* outValues, int* outIndexes, int len,
                              const uint16_t* table, int tableLen) {
  if (VekResult error = vek::CheckPointers(values, outValues, outIndexes, table)) return error;
  if (VekResult error = vek::CheckLength(std::min(len, tableLen))) return error;
  for (int i = 0; i < len; ++i) {
    const int index = tableLen == 1 ? 0 : vek::NearestIndex(vek::simd::At(values, i), table, tableLen);
    vek::simd::Store(outValues + i, vek::simd::At(table, index));
    vek::simd::Store(outIndexes + i, index);
  }
  return vekResultOk;
}
