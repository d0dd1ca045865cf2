// How a transform beyond the caches is taken apart, and the tables that it needs.
//
// After the bit reversal the array is 16 or 256 rows. Each row is transformed by itself, by a kernel or by another such
// level, and then the rows are combined, one block of adjacent columns at a time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "transform/fft/plan.h"
#include "transform/fft/tables.h"

namespace vek::fft {

// The columns in a block: 512 bytes of each row.
template <class T>
inline constexpr int kBlockColumns = 512 / (2 * sizeof(T));

// One level of the decomposition of 2^order points.
template <class T>
struct Level {
  int order;

  constexpr int ColumnOrder() const { return order - 4 <= Precision<T>::kMaxInCacheOrder ? 4 : 8; }
  constexpr int RowOrder() const { return order - ColumnOrder(); }
  constexpr int Rows() const { return 1 << ColumnOrder(); }
  constexpr ptrdiff_t RowLength() const { return PointCount(RowOrder()); }
  constexpr bool Recurses() const { return RowOrder() > Precision<T>::kMaxInCacheOrder; }

  // The column passes are of radix 4, 4 or of radix 8, 8, 4. The last is the one that leaves a single group.
  constexpr int EarlyRadix() const { return ColumnOrder() == 4 ? 4 : 8; }
};

struct TableSizes {
  int64_t planBytes, workBytes;
};

template <class T>
TableSizes FftLargeGetSize(int order);

// Builds the two-level bit-reversal table at tableStart and the twiddles after it, enters them and the work size in the
// plan, and returns their end.
template <class T>
T* FftLargeInit(FftPlan<T>& plan, int order, SineTable<T> sines, uint32_t* tableStart);

}  // namespace vek::fft
