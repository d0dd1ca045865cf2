// Elements from anywhere, one to each lane or pair of lanes, and back. The processor's own gathers are slower.
#pragma once

#include <algorithm>
#include <array>

#include "transform/dft/arrays.h"

namespace vek::dft {

// Moves single lanes or complex pairs between registers and separate places in memory, with one
// offset for each lane or pair. Offsets on plain pointers count parts of type T, while those on
// Interleaved and Separate count complex elements. StoreByCell and LoadByCell move whole sets of
// registers: they go by runs of 16 contiguous bytes and transpose in registers, and turn to
// Scatter and Gather where the registers are too few to fill a run.
template <size_t N>
using Offsets = std::array<ptrdiff_t, N>;

template <class T>
VEK_INLINE Vec<T> Gather(const T* src, const Offsets<simd::kWidth<T>>& at) {
  return simd::MakeVec<Vec<T>>([&](int lane) VEK_INLINE_LAMBDA { return simd::Load<T>(src + at[lane]); });
}
template <class T>
VEK_INLINE void Scatter(T* dst, const Offsets<simd::kWidth<T>>& at, Vec<T> v) {
  Unroll<simd::kWidth<T>>([&](auto lane) VEK_INLINE_LAMBDA { simd::Store<T>(dst + at[lane], v[int{lane}]); });
}

// The pairs of parts that begin at src[at[lane]].
template <class T>
VEK_INLINE Vec<T> GatherPairs(const T* src, const Offsets<kComplexLanes<T>>& at) {
  if constexpr (std::is_same_v<T, double>) {
    return LoadHalves(src + at[0], src + at[1]);
  } else {
    // A broadcast is a plain load, which an insert is not.
    const auto everywhere = [&](int lane)
                                VEK_INLINE_LAMBDA { return _mm256_set1_pd(simd::Load<double>(src + at[lane])); };
    // Each double here only carries the 8 bytes of one float pair. The unpacked registers hold
    // pairs 0 1 0 1 and 2 3 2 3, and the blend takes the upper two from the second, which gives 0
    // 1 2 3.
    const auto low = _mm256_unpacklo_pd(everywhere(0), everywhere(1));
    const auto high = _mm256_unpacklo_pd(everywhere(2), everywhere(3));
    return simd::As<Vec<T>>(_mm256_blend_pd(low, high, 0b1100));
  }
}
template <class T>
VEK_INLINE void ScatterPairs(T* dst, const Offsets<kComplexLanes<T>>& at, Vec<T> z) {
  if constexpr (std::is_same_v<T, double>) {
    StoreHalves(dst + at[0], dst + at[1], z);
  } else {
    const auto pairs = simd::As<Vec<double>>(z);
    Unroll<4>([&](auto lane) VEK_INLINE_LAMBDA { simd::Store<double>(dst + at[lane], pairs[int{lane}]); });
  }
}

template <size_t N>
VEK_INLINE Offsets<N> InParts(const Offsets<N>& elements) {
  // An interleaved element is two parts, so element 5 begins at part 10.
  return Collect<N>([&](auto i) VEK_INLINE_LAMBDA { return 2 * elements[i]; });
}

template <class T>
VEK_INLINE Vec<T> Gather(Interleaved<const T> src, const Offsets<kComplexLanes<T>>& at) {
  return GatherPairs(src.parts, InParts(at));
}
template <class T>
VEK_INLINE Vec<T> Gather(Separate<const T> src, const Offsets<kComplexLanes<T>>& at) {
  // Even lanes are real parts and odd lanes imaginary: lane 5 is im[at[2]].
  return simd::MakeVec<Vec<T>>(
      [&](int lane) VEK_INLINE_LAMBDA { return simd::Load<T>((lane % 2 ? src.im : src.re) + at[lane / 2]); });
}
template <class T>
VEK_INLINE void Scatter(Interleaved<T> dst, const Offsets<kComplexLanes<T>>& at, Vec<T> z) {
  ScatterPairs(dst.parts, InParts(at), z);
}
template <class T>
VEK_INLINE void Scatter(Separate<T> dst, const Offsets<kComplexLanes<T>>& at, Vec<T> z) {
  Unroll<kComplexLanes<T>>([&](auto i) VEK_INLINE_LAMBDA { StoreAt(dst + at[i], Single<T>{z[2 * i], z[2 * i + 1]}); });
}

// Runs: kRows registers, each taken as 2·kRows cells, against 16 contiguous bytes at place(cell) for every cell.

template <class V, size_t kRows>
VEK_INLINE std::array<V, kRows> TransposeRuns(const std::array<V, kRows>& rows) {
  // With one row a cell fills the whole 16 bytes, as a complex double does, and there is nothing
  // to transpose.
  if constexpr (kRows == 1) {
    return rows;
  } else {
    return simd::TransposeHalves(rows);
  }
}
template <int kRows, class Place>
VEK_INLINE auto LoadRuns(Place place) {
  // Register i starts with cell i of kRows rows in its low half and cell kRows + i in its high
  // half. Transposing within the halves leaves each register with the cells of one row in order.
  return TransposeRuns(
      Collect<kRows>([&](auto i) VEK_INLINE_LAMBDA { return LoadHalves(place(i), place(kRows + i)); }));
}
template <class V, size_t kRows, class Place>
VEK_INLINE void StoreRuns(const std::array<V, kRows>& rows, Place place) {
  // The transposition is its own inverse, so the same step that ends a load begins a store.
  auto runs = TransposeRuns(rows);
  Unroll<kRows>([&](auto i) VEK_INLINE_LAMBDA { StoreHalves(place(i), place(kRows + i), runs[i]); });
}

// Calls body(Index<first>{}) for runs of kRows that cover N rows. The last may overlap the one before.
template <int N, int kRows, class Body>
VEK_INLINE void ForEachRun(Body body) {
  // For N = 5 and kRows = 4 the runs begin at 0 and 1. Rows 1 to 3 are handled twice with the same
  // values, and nothing past row 4 is touched. N must be at least kRows, or the first index would
  // be negative.
  Unroll<(N + kRows - 1) / kRows>([&](auto i) VEK_INLINE_LAMBDA { body(Index<std::min(i * kRows, N - kRows)>{}); });
}

// Stores cell c of all N registers in order from dst[at[c]]. A cell is kCellParts lanes.
template <int kCellParts, class T, class V, size_t N, size_t kCells>
VEK_INLINE void StoreByCell(T* dst, const Offsets<kCells>& at, const std::array<V, N>& rows) {
  constexpr int kRows = kCells / 2;
  // Too few rows for one run, so each register goes lane by lane. The step of one part from row to
  // row fits cells of a single lane.
  if constexpr (N < kRows) {
    Unroll<N>([&](auto i) VEK_INLINE_LAMBDA { Scatter(dst + i, at, rows[i]); });
  } else {
    ForEachRun<N, kRows>([&]<int kFirst>(Index<kFirst>) VEK_INLINE_LAMBDA {
      StoreRuns(Collect<kRows>([&](auto i) VEK_INLINE_LAMBDA { return rows[kFirst + i]; }),
                [&](int cell) VEK_INLINE_LAMBDA { return dst + at[cell] + kFirst * kCellParts; });
    });
  }
}

// The reverse.
template <int N, int kCellParts, class T, size_t kCells>
VEK_INLINE std::array<Vec<T>, N> LoadByCell(const T* src, const Offsets<kCells>& at) {
  constexpr int kRows = kCells / 2;
  std::array<Vec<T>, N> rows;
  if constexpr (N < kRows) {
    Unroll<N>([&](auto i) VEK_INLINE_LAMBDA { rows[i] = Gather(src + i, at); });
  } else {
    ForEachRun<N, kRows>([&]<int kFirst>(Index<kFirst>) VEK_INLINE_LAMBDA {
      // Row kFirst lies kFirst cells into each place, hence the factor kCellParts.
      auto run = LoadRuns<kRows>([&](int cell) VEK_INLINE_LAMBDA { return src + at[cell] + kFirst * kCellParts; });
      Unroll<kRows>([&](auto i) VEK_INLINE_LAMBDA { rows[kFirst + i] = run[i]; });
    });
  }
  return rows;
}

}  // namespace vek::dft
