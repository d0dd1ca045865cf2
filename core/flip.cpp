/*
 * Exports that reverse the order of a vector's elements, between two arrays or in place, all
 * through one template that checks the arguments before it flips.
 */
#include "core/flip.h"

#include "core/checks.h"
#include "veks/reorder.h"

namespace vek {
namespace {

template <class T>
VekResult CheckedFlip(const T* src, T* dst, int len) {
  // A nonzero code goes straight back to the caller, before dst is written.
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // If the arrays overlapped only in part, stores to dst could overwrite elements of src not yet
  // read.
  Flip(src, dst, len);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksFlip_8u(const uint8_t* src, uint8_t* dst, int len) { return vek::CheckedFlip(src, dst, len); }
VekResult veksFlip_16u(const uint16_t* src, uint16_t* dst, int len) { return vek::CheckedFlip(src, dst, len); }
VekResult veksFlip_32f(const float* src, float* dst, int len) { return vek::CheckedFlip(src, dst, len); }
VekResult veksFlip_64f(const double* src, double* dst, int len) { return vek::CheckedFlip(src, dst, len); }
// A complex element moves whole: its real part stays ahead of its imaginary part.
VekResult veksFlip_32fc(const Vek32fc* src, Vek32fc* dst, int len) { return vek::CheckedFlip(src, dst, len); }
VekResult veksFlip_64fc(const Vek64fc* src, Vek64fc* dst, int len) { return vek::CheckedFlip(src, dst, len); }
// Passing one pointer twice makes Flip swap from both ends inward: of 5 elements, 0 trades with 4,
// 1 with 3, and 2 stays.
VekResult veksFlip_8u_I(uint8_t* srcDst, int len) { return vek::CheckedFlip(srcDst, srcDst, len); }
VekResult veksFlip_16u_I(uint16_t* srcDst, int len) { return vek::CheckedFlip(srcDst, srcDst, len); }
VekResult veksFlip_32f_I(float* srcDst, int len) { return vek::CheckedFlip(srcDst, srcDst, len); }
VekResult veksFlip_64f_I(double* srcDst, int len) { return vek::CheckedFlip(srcDst, srcDst, len); }
VekResult veksFlip_32fc_I(Vek32fc* srcDst, int len) { return vek::CheckedFlip(srcDst, srcDst, len); }
VekResult veksFlip_64fc_I(Vek64fc* srcDst, int len) { return vek::CheckedFlip(srcDst, srcDst, len); }
