// Floating-point products, for the rest of the library. Nothing is checked, and dst may be a source.
#pragma once

#include <cstddef>
#include <type_traits>

#include "veks/types.h"

namespace vek {

// For float, double, Vek32fc and Vek64fc, with the last bits of veksMul and veksMulC. A len of 0 does nothing.
template <class T>
void Mul(const T* src1, const T* src2, T* dst, ptrdiff_t len);
template <class T>
void MulInPlace(const T* src, T* srcDst, ptrdiff_t len);
template <class T>
void MulC(const T* src, std::type_identity_t<T> val, T* dst, ptrdiff_t len);

template <class T>
void MulCInPlace(std::type_identity_t<T> val, T* srcDst, ptrdiff_t len) {
  MulC(srcDst, val, srcDst, len);
}

// Products of the packed spectra of len real samples, 1 or more, for float and double.
template <class T>
void MulPack(const T* src1, const T* src2, T* dst, ptrdiff_t len);
template <class T>
void MulPerm(const T* src1, const T* src2, T* dst, ptrdiff_t len);

// dst = src1·conj(src2), in the Pack layout.
template <class T>
void MulPackConjOut(const T* src1, const T* src2, T* dst, ptrdiff_t len);

}  // namespace vek
