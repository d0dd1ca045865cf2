/*
 * Sizes and fills the tables of transforms too long for the in-cache kernels. Sizing and building
 * walk the same recursion over Level, and the builder checks no bounds, so the two must change
 * together. In memory the bit-reversal table comes first, then the twiddles of the innermost rows,
 * then the column twiddles from the innermost level outwards.
 */
#include "transform/fft/large_plan.h"

#include "core/record_layout.h"
#include "transform/fft/bit_reverse.h"

namespace vek::fft {
namespace {

template <class T>
constexpr int64_t kPointBytes = 2 * sizeof(T);

// The values set aside for a level's column twiddles: a point for every two of the level.
constexpr ptrdiff_t ColumnTableLength(int order) { return PointCount(order); }

template <class T>
TableSizes FftLargeGetSizeStep(Level<T> level) {
  const int64_t rowBytes = kPointBytes<T> * level.RowLength();
  TableSizes sizes = level.Recurses() ? FftLargeGetSizeStep(Level<T>{level.RowOrder()})
                                      : TableSizes{RoundUp(rowBytes + kPointBytes<T>, kRecordAlignment), rowBytes};
  sizes.planBytes += sizeof(T) * ColumnTableLength(level.order);
  // The steps share one work buffer, so the largest need counts and not the sum. Single-precision
  // order 27 has rows of 2^19 points, which split into rows of 2^15; their 256 KB outweigh the
  // column blocks' 8 KB and 128 KB.
  sizes.workBytes = std::max(sizes.workBytes, kPointBytes<T> * level.Rows() * kBlockColumns<T>);
  return sizes;
}

// The records of one pass over the block at `column`, for the first `rows` rows of a leg.
template <class T>
T* WriteColumnSection(Level<T> level, SineTable<T> sines, ptrdiff_t column, int rows, int multipliers, int lengthOrder,
                      T* out) {
  for (int row = 0; row < rows; ++row)
    for (int offset = 0; offset < kBlockColumns<T>; offset += kRunLength<T>)
      out = sines.WriteRecord(row * level.RowLength() + column + offset, kRunLength<T>, multipliers, lengthOrder, out);
  return out;
}

// The rows' tables, then this level's. The last column pass stores only w and w², for the first half of a leg.
template <class T>
T* FftLargeTwiddleBuild(FftPlan<T>& plan, Level<T> level, SineTable<T> sines, int depth, T* out) {
  if (level.Recurses()) {
    out = FftLargeTwiddleBuild(plan, Level<T>{level.RowOrder()}, sines, depth + 1, out);
  } else {
    plan.twiddleTable = out;
    out = FftTwiddleBuild(level.RowOrder(), sines, out);
  }
  // Depth 0 is the outermost level, though its table lies last.
  plan.columnTwiddles[depth] = out;

  const int radix = level.EarlyRadix(), lastLeg = level.Rows() / 4;
  T* record = out;
  // Blocks form the outer loop, so the records for all passes over one block lie together.
  for (ptrdiff_t column = 0; column < level.RowLength(); column += kBlockColumns<T>) {
    for (int leg = 1; leg < lastLeg; leg *= radix)
      record =
          WriteColumnSection(level, sines, column, leg, radix - 1, level.RowOrder() + OrderOf(leg * radix), record);
    record = WriteColumnSection(level, sines, column, lastLeg / 2, 2, level.order, record);
  }
  // This is the reserved end, to agree with the sizes, and not `record`: 16 rows use 3 + 2 · 2 = 7
  // points per column of the 8 set aside, 256 rows use 7 + 56 + 64 = 127 of 128.
  return out + ColumnTableLength(level.order);
}

}  // namespace

template <class T>
TableSizes FftLargeGetSize(int order) {
  constexpr int kTileOrder = 2 * Precision<T>::kTileBits;
  constexpr int64_t kSwapListBytes = RoundUp(sizeof(uint32_t) * (PointCount(kTileOrder - 2) + 1), kRecordAlignment);
  TableSizes sizes = FftLargeGetSizeStep(Level<T>{order});
  // The first term needs no rounding: at single-precision order 19 it is 4 · 2^7 = 512 bytes, and
  // it doubles with each order.
  sizes.planBytes += sizeof(uint32_t) * PointCount(order - kTileOrder) + kSwapListBytes;
  sizes.workBytes = std::max(sizes.workBytes, 2 * kPointBytes<T> * PointCount(kTileOrder));
  return sizes;
}

template <class T>
T* FftLargeInit(FftPlan<T>& plan, int order, SineTable<T> sines, uint32_t* tableStart) {
  T* const twiddles = reinterpret_cast<T*>(FftBitRevTwoLevelBuild(order, Precision<T>::kTileBits, tableStart));
  plan.workBytes = FftLargeGetSize<T>(order).workBytes;
  return FftLargeTwiddleBuild(plan, Level<T>{order}, sines, 0, twiddles);
}

template TableSizes FftLargeGetSize<float>(int);
template TableSizes FftLargeGetSize<double>(int);
template float* FftLargeInit(FftPlan<float>&, int, SineTable<float>, uint32_t*);
template double* FftLargeInit(FftPlan<double>&, int, SineTable<double>, uint32_t*);

}  // namespace vek::fft
