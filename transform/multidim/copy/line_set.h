// The moves from which every copy between a strided array and a buffer of contiguous lines is made.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "simd/memory.h"
#include "simd/shuffle.h"

namespace vek::multidim {

enum class Way { kGather, kScatter };

// The columns of the square of elements whose rows fill a register each and lie `step` bytes apart. Loading half rows
// crosses the register's halves at no cost, and leaves only the cheap shuffles to do.
template <class E>
VEK_INLINE auto LoadTransposed(const void* corner, int64_t step) {
  constexpr int kHalf = simd::kWidth<E> / 2;
  using Half = simd::Vec<Part<E>, simd::kWidth<Part<E>> / 2>;
  std::array<simd::Vec<Part<E>>, 2 * kHalf> columns;
  simd::Unroll<2>([&](auto side) VEK_INLINE_LAMBDA {
    const std::byte* const first = static_cast<const std::byte*>(corner) + side * sizeof(Half);
    std::array<simd::Vec<Part<E>>, kHalf> rows;
    simd::Unroll<kHalf>([&](auto r) VEK_INLINE_LAMBDA {
      rows[r] = simd::Join(simd::Load<Half>(first + r * step), simd::Load<Half>(first + (kHalf + r) * step));
    });
    if constexpr (kHalf > 1) rows = simd::TransposeHalves(rows);
    simd::Unroll<kHalf>([&](auto c) VEK_INLINE_LAMBDA { columns[side * kHalf + c] = rows[c]; });
  });
  return columns;
}

struct IndexRange {
  int64_t first, end;
};

// `count` lines of `length` elements. Row i is element i of every line. The steps are in bytes, since a pair of reals
// moves as one element although its rows may be an odd number of reals apart.
template <class E, Way kWay>
struct LineSet {
  static constexpr int64_t kSize = sizeof(E);
  static constexpr int kSide = simd::kWidth<E>;

  int64_t length, count;
  std::byte* buffer;
  int64_t bufferStep;
  std::byte* array;
  int64_t rowStep, lineStep;

  bool LinesAreAdjacent() const { return lineStep == kSize; }
  bool LinesAreRuns() const { return rowStep == kSize; }
  bool IsPackedAndAligned() const {
    return bufferStep == length * kSize && simd::IsAligned(buffer, 16) && simd::IsAligned(array, 16);
  }

  VEK_INLINE std::byte* InBuffer(int64_t i, int64_t j) const { return buffer + (i * kSize + j * bufferStep); }
  VEK_INLINE std::byte* InArray(int64_t i, int64_t j) const { return array + (i * rowStep + j * lineStep); }
  VEK_INLINE std::byte* From(int64_t i, int64_t j) const {
    return kWay == Way::kGather ? InArray(i, j) : InBuffer(i, j);
  }
  VEK_INLINE std::byte* To(int64_t i, int64_t j) const { return kWay == Way::kGather ? InBuffer(i, j) : InArray(i, j); }

  VEK_INLINE void Element(int64_t i, int64_t j) const { std::memcpy(To(i, j), From(i, j), kSize); }

  VEK_INLINE void RowByRow(IndexRange rows, IndexRange lines) const {
    for (int64_t i = rows.first; i < rows.end; ++i)
      for (int64_t j = lines.first; j < lines.end; ++j) Element(i, j);
  }
  VEK_INLINE void RowByRow() const { count == 1 ? LineByLine({0, 1}) : RowByRow({0, length}, {0, count}); }

  VEK_INLINE void LineByLine(IndexRange lines) const {
    for (int64_t j = lines.first; j < lines.end; ++j)
#pragma GCC unroll 4
      for (int64_t i = 0; i < length; ++i) Element(i, j);
  }

  // Element moves, for exactly kLines lines.
  template <int kLines>
  VEK_INLINE void FixedRows() const {
#pragma GCC unroll 4
    for (int64_t i = 0; i < length; ++i) simd::Unroll<kLines>([&](auto j) VEK_INLINE_LAMBDA { Element(i, j); });
  }

  // For lines that are runs of whole registers in the array too.
  VEK_INLINE void Runs() const {
    for (int64_t j = 0; j < count; ++j)
      for (int64_t i = 0; i < length; i += kSide) simd::Store(To(i, j), simd::Load<simd::Vec<float>>(From(i, j)));
  }

  // The rest is for adjacent lines. A block of kRows by kLines, as squares transposed in registers. The squares that
  // share destination lines are stored together, so that each cache line is written in one go.
  template <int kRows, int kLines>
  VEK_INLINE void Block(int64_t i, int64_t j) const {
    constexpr bool kGather = kWay == Way::kGather;
    constexpr int kSquares = (kGather ? kRows : kLines) / kSide, kStrips = (kGather ? kLines : kRows) / kSide;
    const int64_t fromStep = kGather ? rowStep : bufferStep, toStep = kGather ? bufferStep : rowStep;
    const std::byte* const from = From(i, j);
    std::byte* const to = To(i, j);
    simd::Unroll<kStrips>([&](auto strip) VEK_INLINE_LAMBDA {
      std::array<std::array<simd::Vec<Part<E>>, kSide>, kSquares> squares;
      simd::Unroll<kSquares>([&](auto s) VEK_INLINE_LAMBDA {
        squares[s] = LoadTransposed<E>(from + s * kSide * fromStep + strip * simd::kRegisterBytes, fromStep);
      });
      simd::Unroll<kSide * kSquares>([&](auto n) VEK_INLINE_LAMBDA {
        constexpr int kLine = n / kSquares, kSquare = n % kSquares;
        simd::Store(to + (strip * kSide + kLine) * toStep + kSquare * simd::kRegisterBytes, squares[kSquare][kLine]);
      });
    });
  }

  // Covers the ranges with blocks, which must fit them exactly.
  template <int kRows, int kLines>
  VEK_INLINE void Blocks(IndexRange rows, IndexRange lines) const {
    for (int64_t i = rows.first; i < rows.end; i += kRows)
      for (int64_t j = lines.first; j < lines.end; j += kLines) Block<kRows, kLines>(i, j);
  }
  template <int kRows, int kLines>
  VEK_INLINE void Blocks() const {
    Blocks<kRows, kLines>({0, length}, {0, count});
  }

  // Squares as far as they go, and elements along the two edges.
  VEK_INLINE void SquaresAndEdges() const {
    const int64_t rows = length / kSide * kSide, lines = count / kSide * kSide;
    Blocks<kSide, kSide>({0, rows}, {0, lines});
    RowByRow({rows, length}, {0, lines});
    RowByRow({0, length}, {lines, count});
  }
};

}  // namespace vek::multidim
