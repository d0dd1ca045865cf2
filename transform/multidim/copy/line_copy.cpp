/*
 * Moves lines between a strided array and a buffer in a way that suits their shape. SetOf turns
 * the pointers and strides of a call into a LineSet that counts in bytes. The strided copies pass
 * it to a MoveLines overload, picked by element type and for Vek32fc by direction too, where the
 * order of the tests matters. Row blocks and columns skip those rules, since their lines are
 * adjacent by contract.
 */
#include "transform/multidim/copy/line_copy.h"

#include "transform/multidim/copy/aligned_pairs.h"
#include "transform/multidim/copy/line_set.h"

namespace vek::multidim {
namespace {

using enum Way;

// Each element type has its rules, of which the first that applies is taken. The set comes by value, so that the
// compiler knows that no store changes it.

template <Way kWay>
void MoveLines(LineSet<float, kWay> set) {
  set.LineByLine({0, set.count});
}

// The longer of the two dimensions is the inner loop.
template <Way kWay>
void MoveLines(LineSet<double, kWay> set) {
  const int64_t n = set.length, w = set.count;
  const bool adjacent = set.LinesAreAdjacent();
  // Four rows form a block only if the lines divide into fours as well. With n = 6 and w = 8, rows
  // 0 to 3 move as two blocks, and rows 4 and 5 by elements.
  if (n <= w) {
    const int64_t rows = adjacent && w % 4 == 0 ? n / 4 * 4 : 0;
    set.template Blocks<4, 4>({0, rows}, {0, w});
    return set.RowByRow({rows, n}, {0, w});
  }
  if (adjacent && n % 8 == 0 && w == 8) return set.template Blocks<8, 8>();
  const int64_t lines = adjacent && n % 4 == 0 ? w / 4 * 4 : 0;
  for (int64_t j = 0; j < lines; j += 4) set.template Blocks<4, 4>({0, n}, {j, j + 4});
  set.LineByLine({lines, w});
}

template <Way kWay>
void MoveLines(LineSet<Vek64fc, kWay> set) {
  const int64_t n = set.length, w = set.count;
  if (set.LinesAreAdjacent()) {
    if (n % 4 == 0 && w % 4 == 0) return set.template Blocks<4, 4>();
    if (n % 2 == 0 && w == 2) return set.template Blocks<2, 2>();
    // MoveAlignedPairs takes four lines at a time without a remainder, and its aligned accesses
    // fault if the buffer is off a 16-byte boundary.
    if ((w == 8 || w == 4) && set.IsPackedAndAligned()) return MoveAlignedPairs(set);
    if (w == 16) return set.template FixedRows<16>();
    if (w == 8) return set.template FixedRows<8>();
    if (w == 4) return set.template FixedRows<4>();
    if (w == 2) return set.template FixedRows<2>();
  }
  // Runs stores whole registers, so an odd length would write past the end of a line: with n = 3,
  // the second store would cover elements 2 and 3.
  set.LinesAreRuns() && n % 2 == 0 ? set.Runs() : set.RowByRow();
}

void MoveLines(LineSet<Vek32fc, kGather> set) {
  const int64_t n = set.length, w = set.count;
  if (set.LinesAreAdjacent() && w == 4) return set.SquaresAndEdges();
  if (set.LinesAreAdjacent() && (w == 16 || w == 8)) {
    // With n = 14, each strip of eight lines moves rows 0 to 7 as one large block, rows 8 to 11 as
    // two small ones, and rows 12 and 13 by elements.
    for (int64_t j = 0; j < w; j += 8) {
      set.Blocks<8, 8>({0, n / 8 * 8}, {j, j + 8});
      set.Blocks<4, 4>({n / 8 * 8, n / 4 * 4}, {j, j + 8});
      set.RowByRow({n / 4 * 4, n}, {j, j + 8});
    }
    return;
  }
  set.LinesAreRuns() && n % 4 == 0 ? set.Runs() : set.RowByRow();
}

void MoveLines(LineSet<Vek32fc, kScatter> set) {
  const int64_t n = set.length, w = set.count;
  if (set.LinesAreAdjacent()) {
    // Unlike in the gather, one method moves the whole length. With n = 12, eight lines fail this
    // test and take 4 by 4 blocks, while sixteen go on to aligned pairs or FixedRows.
    if ((w == 16 || w == 8) && n % 8 == 0) {
      for (int64_t j = 0; j < w; j += 8) set.Blocks<8, 8>({0, n}, {j, j + 8});
      return;
    }
    if ((w == 8 || w == 4) && n % 4 == 0) {
      for (int64_t j = 0; j < w; j += 4) set.Blocks<4, 4>({0, n}, {j, j + 4});
      return;
    }
    if ((w == 16 || w == 8) && set.IsPackedAndAligned()) return MoveAlignedPairs(set);
    if (w == 16) return set.FixedRows<16>();
    if (w == 8) return set.FixedRows<8>();
    if (w == 4) return set.FixedRows<4>();
    if (w == 2) return set.FixedRows<2>();
  }
  set.LinesAreRuns() && n % 4 == 0 ? set.Runs() : set.RowByRow();
}

// The array's strides count its own type. The side that kWay reads is never written.
template <Way kWay, class E, class A>
VEK_INLINE LineSet<E, kWay> SetOf(int64_t length, int64_t count, const E* buffer, int64_t bufferStride, const A* array,
                                  int64_t elementStride, int64_t lineStride) {
  const auto bytes = [](const void* memory) { return static_cast<std::byte*>(const_cast<void*>(memory)); };
  constexpr int64_t kBufferUnit = sizeof(E), kArrayUnit = sizeof(A);
  // Both become 0, because a negative length would not stop every loop: aligned::Path tests its
  // low bits, which are set in -1 too.
  if (length < 1 || count < 1) length = count = 0;
  // The units differ when a complex E comes with an array of reals: for Vek32fc, an elementStride
  // of 3 gives a rowStep of 12 bytes, and a lineStride of 2 gives 8 bytes, one whole element.
  return {length,
          count,
          bytes(buffer),
          bufferStride * kBufferUnit,
          bytes(array),
          elementStride * kArrayUnit,
          lineStride * kArrayUnit};
}

}  // namespace

template <class E>
void StridedGather(int64_t length, int64_t count, E* buffer, int64_t bufferStride, const E* array,
                   int64_t elementStride, int64_t lineStride) {
  MoveLines(SetOf<kGather>(length, count, buffer, bufferStride, array, elementStride, lineStride));
}

template <class E>
void StridedScatter(int64_t length, int64_t count, const E* buffer, int64_t bufferStride, E* array,
                    int64_t elementStride, int64_t lineStride) {
  MoveLines(SetOf<kScatter>(length, count, buffer, bufferStride, array, elementStride, lineStride));
}

template <class E>
void RowBlockGather(int64_t length, int64_t count, E* buffer, int64_t bufferStride, const Part<E>* array,
                    int64_t elementStride) {
  SetOf<kGather>(length, count, buffer, bufferStride, array, elementStride, kParts<E>).SquaresAndEdges();
}

template <class E>
void RowBlockScatter(int64_t length, int64_t count, const E* buffer, int64_t bufferStride, Part<E>* array,
                     int64_t elementStride) {
  SetOf<kScatter>(length, count, buffer, bufferStride, array, elementStride, kParts<E>).SquaresAndEdges();
}

template <class E>
void ColumnGather(int64_t length, int64_t count, E* buffer, int64_t bufferStride, const E* array,
                  int64_t elementStride) {
  constexpr int kLinesPerCacheLine = 64 / sizeof(E);
  LineSet<E, kGather> set = SetOf<kGather>(length, count, buffer, bufferStride, array, elementStride, 1);
  // The threshold is 8 lines of Vek32fc or 4 of Vek64fc. Since count is a power of two, reaching
  // it also ensures the multiple of four that MoveAlignedPairs needs.
  count >= kLinesPerCacheLine&& simd::IsAligned(array, aligned::kWordBytes) ? MoveAlignedPairs(set) : set.RowByRow();
}

// The header only declares these templates, so other sources can link just the combinations listed
// here.
template void StridedGather(int64_t, int64_t, float*, int64_t, const float*, int64_t, int64_t);
template void StridedScatter(int64_t, int64_t, const float*, int64_t, float*, int64_t, int64_t);
template void RowBlockGather(int64_t, int64_t, float*, int64_t, const float*, int64_t);
template void RowBlockScatter(int64_t, int64_t, const float*, int64_t, float*, int64_t);

template void StridedGather(int64_t, int64_t, double*, int64_t, const double*, int64_t, int64_t);
template void StridedScatter(int64_t, int64_t, const double*, int64_t, double*, int64_t, int64_t);
template void RowBlockGather(int64_t, int64_t, double*, int64_t, const double*, int64_t);
template void RowBlockScatter(int64_t, int64_t, const double*, int64_t, double*, int64_t);

template void StridedGather(int64_t, int64_t, Vek32fc*, int64_t, const Vek32fc*, int64_t, int64_t);
template void StridedScatter(int64_t, int64_t, const Vek32fc*, int64_t, Vek32fc*, int64_t, int64_t);
template void RowBlockGather(int64_t, int64_t, Vek32fc*, int64_t, const float*, int64_t);
template void RowBlockScatter(int64_t, int64_t, const Vek32fc*, int64_t, float*, int64_t);
template void ColumnGather(int64_t, int64_t, Vek32fc*, int64_t, const Vek32fc*, int64_t);

template void StridedGather(int64_t, int64_t, Vek64fc*, int64_t, const Vek64fc*, int64_t, int64_t);
template void StridedScatter(int64_t, int64_t, const Vek64fc*, int64_t, Vek64fc*, int64_t, int64_t);
template void RowBlockGather(int64_t, int64_t, Vek64fc*, int64_t, const double*, int64_t);
template void RowBlockScatter(int64_t, int64_t, const Vek64fc*, int64_t, double*, int64_t);
template void ColumnGather(int64_t, int64_t, Vek64fc*, int64_t, const Vek64fc*, int64_t);

}  // namespace vek::multidim
