// The tables of roots of unity that a DFT plan is built from. T is float or double.
//
// The builders take their table from a layout and return it. Over a layout that only counts, they write nothing and
// return null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/record_layout.h"
#include "simd/element.h"

namespace vek {

// e^(-2πi·k/n) for k < n. Entry n - k is the conjugate of entry k to the bit.
template <class T>
const Complex<T>* DftRootsBuild(int n, RecordLayout& layout);

// The direct table of a divisor n of rootsLength: its n roots, then the index list 0, 2, ..., 2(n - 1) twice over, as
// int32_t. If root e begins at table[v], then root e + k begins at table[list[v/2 + k]], so nothing divides by n.
template <class T>
const T* DftRootsSubsample(int n, const Complex<T>* roots, int rootsLength, RecordLayout& layout);

template <class T>
const int32_t* DftIndexList(const T* directTable, ptrdiff_t n) {
  return reinterpret_cast<const int32_t*>(directTable + 2 * n);
}

template <class T>
constexpr int64_t DftRootsSize(int64_t n) {
  return RoundUp(n * sizeof(Complex<T>), kRecordAlignment);
}

template <class T>
constexpr int64_t DftDirectTableSize(int64_t n) {
  return RoundUp(n * (sizeof(Complex<T>) + 2 * sizeof(int32_t)), kRecordAlignment);
}

}  // namespace vek
