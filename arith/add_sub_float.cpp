// Sums and differences of floating-point vectors: one IEEE operation per part, in the caller's environment.
#include <climits>

#include "arith/scaled_sum.h"
#include "core/checks.h"
#include "core/copy.h"
#include "simd/loop.h"
#include "simd/nan_order.h"
#include "veks/add.h"

namespace vek {
namespace {

// a + b with the NaN of b first, where both are NaNs: that of src1 in Add, and of the constant in AddC.
struct PlusNanOfSecond {
  template <class V>
  VEK_INLINE V operator()(V a, V b) const {
    // The sum itself is the same in either order, so the swap decides only which NaN is returned:
    // with a and b both NaN, b is the first operand and its NaN comes out.
    return simd::nan_order::Add(b, a);
  }
};
// Picks the operation that a loop runs: Plus is replaced by the form that ranks NaNs, while any
// other operation, here Minus, goes through unchanged.
template <class Op>
using NanOrdered = std::conditional_t<std::same_as<Op, Plus>, PlusNanOfSecond, Op>;

// dst = left Op right.
template <class Op, class T>
VekResult AddSub(const T* left, const T* right, T* dst, int len) {
  // A complex sum or difference works on real and imaginary parts independently, so the call
  // repeats itself once on twice as many reals, and that second instantiation takes the branch
  // below.
  if constexpr (ComplexElement<T>) {
    // These are the real forms on 2·len parts, and that count too must be a valid length.
    if (VekResult error = CheckLength(len)) return error;
    // Doubling 1073741824 or more would overflow int, so such a len goes on as 0, which the real
    // form's CheckVectors receives in place of the product; 1073741823 still passes as 2147483646.
    return AddSub<Op>(AsParts(left), AsParts(right), AsParts(dst), len <= INT_MAX / 2 ? 2 * len : 0);
  } else {
    if (VekResult error = CheckVectors(len, left, right, dst)) return error;
    // left and right must keep their places: Minus depends on them for its sign and
    // PlusNanOfSecond for its choice of NaN.
    simd::MapEach(dst, len, NanOrdered<Op>{}, left, right);
    return vekResultOk;
  }
}

// dst = src Op val.
template <class Op, class T>
VekResult AddSubC(const T* src, T val, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // Complex constants go straight to the loop, even when both parts are zero.
  if constexpr (!ComplexElement<T>) {
    // Both +0 and -0 pass this test, and a NaN fails it. The elements are then copied, not
    // computed, so a -0 in src stays -0, where adding +0 would give +0 in round-to-nearest.
    if (val == 0) {
      // In place, the vector already holds the result and nothing is written.
      if (src != dst) Copy(src, dst, len);
      return vekResultOk;
    }
  }
  // val stands where AddSub has its right operand, so Minus gives src - val, and for Plus a NaN in
  // val takes precedence over one in src.
  simd::MapEach(dst, len, NanOrdered<Op>{}, src, val);
  return vekResultOk;
}

// dst = val - src. A zero val gets no shortcut: 0 - x is still a subtraction for every element,
// and in round-to-nearest 0 - (+0) is +0, which a flipped sign would not give.
template <class T>
VekResult SubCRev(const T* src, T val, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // The constant is the first operand here: val 1 and an element 3 give -2.
  simd::MapEach(dst, len, Minus{}, val, src);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

// src2 goes in as left and src1 as right in each out-of-place form, which makes src1 the b of
// PlusNanOfSecond.
VekResult veksAdd_32f(const float* src1, const float* src2, float* dst, int len) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len);
}
VekResult veksAdd_64f(const double* src1, const double* src2, double* dst, int len) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len);
}
VekResult veksAdd_32fc(const Vek32fc* src1, const Vek32fc* src2, Vek32fc* dst, int len) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len);
}
VekResult veksAdd_64fc(const Vek64fc* src1, const Vek64fc* src2, Vek64fc* dst, int len) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len);
}
VekResult veksAdd_32f_I(const float* src, float* srcDst, int len) {
  return vek::AddSub<vek::Plus>(srcDst, src, srcDst, len);
}
VekResult veksAdd_64f_I(const double* src, double* srcDst, int len) {
  return vek::AddSub<vek::Plus>(srcDst, src, srcDst, len);
}
VekResult veksAdd_32fc_I(const Vek32fc* src, Vek32fc* srcDst, int len) {
  return vek::AddSub<vek::Plus>(srcDst, src, srcDst, len);
}
VekResult veksAdd_64fc_I(const Vek64fc* src, Vek64fc* srcDst, int len) {
  return vek::AddSub<vek::Plus>(srcDst, src, srcDst, len);
}

// The first source is the one taken away: src1 = 2 and src2 = 5 give 3.
VekResult veksSub_32f(const float* src1, const float* src2, float* dst, int len) {
  return vek::AddSub<vek::Minus>(src2, src1, dst, len);
}
VekResult veksSub_64f(const double* src1, const double* src2, double* dst, int len) {
  return vek::AddSub<vek::Minus>(src2, src1, dst, len);
}
VekResult veksSub_32fc(const Vek32fc* src1, const Vek32fc* src2, Vek32fc* dst, int len) {
  return vek::AddSub<vek::Minus>(src2, src1, dst, len);
}
VekResult veksSub_64fc(const Vek64fc* src1, const Vek64fc* src2, Vek64fc* dst, int len) {
  return vek::AddSub<vek::Minus>(src2, src1, dst, len);
}
// srcDst - src, so the vector being overwritten is the one subtracted from.
VekResult veksSub_32f_I(const float* src, float* srcDst, int len) {
  return vek::AddSub<vek::Minus>(srcDst, src, srcDst, len);
}
VekResult veksSub_64f_I(const double* src, double* srcDst, int len) {
  return vek::AddSub<vek::Minus>(srcDst, src, srcDst, len);
}
VekResult veksSub_32fc_I(const Vek32fc* src, Vek32fc* srcDst, int len) {
  return vek::AddSub<vek::Minus>(srcDst, src, srcDst, len);
}
VekResult veksSub_64fc_I(const Vek64fc* src, Vek64fc* srcDst, int len) {
  return vek::AddSub<vek::Minus>(srcDst, src, srcDst, len);
}

VekResult veksAddC_32f(const float* src, float val, float* dst, int len) {
  return vek::AddSubC<vek::Plus>(src, val, dst, len);
}
VekResult veksAddC_64f(const double* src, double val, double* dst, int len) {
  return vek::AddSubC<vek::Plus>(src, val, dst, len);
}
VekResult veksAddC_32fc(const Vek32fc* src, Vek32fc val, Vek32fc* dst, int len) {
  return vek::AddSubC<vek::Plus>(src, val, dst, len);
}
VekResult veksAddC_64fc(const Vek64fc* src, Vek64fc val, Vek64fc* dst, int len) {
  return vek::AddSubC<vek::Plus>(src, val, dst, len);
}
// The constant comes first in the in-place signatures and second in the call.
VekResult veksAddC_32f_I(float val, float* srcDst, int len) {
  return vek::AddSubC<vek::Plus>(srcDst, val, srcDst, len);
}
VekResult veksAddC_64f_I(double val, double* srcDst, int len) {
  return vek::AddSubC<vek::Plus>(srcDst, val, srcDst, len);
}
VekResult veksAddC_32fc_I(Vek32fc val, Vek32fc* srcDst, int len) {
  return vek::AddSubC<vek::Plus>(srcDst, val, srcDst, len);
}
VekResult veksAddC_64fc_I(Vek64fc val, Vek64fc* srcDst, int len) {
  return vek::AddSubC<vek::Plus>(srcDst, val, srcDst, len);
}

VekResult veksSubC_32f(const float* src, float val, float* dst, int len) {
  return vek::AddSubC<vek::Minus>(src, val, dst, len);
}
VekResult veksSubC_64f(const double* src, double val, double* dst, int len) {
  return vek::AddSubC<vek::Minus>(src, val, dst, len);
}
VekResult veksSubC_32fc(const Vek32fc* src, Vek32fc val, Vek32fc* dst, int len) {
  return vek::AddSubC<vek::Minus>(src, val, dst, len);
}
VekResult veksSubC_64fc(const Vek64fc* src, Vek64fc val, Vek64fc* dst, int len) {
  return vek::AddSubC<vek::Minus>(src, val, dst, len);
}
VekResult veksSubC_32f_I(float val, float* srcDst, int len) {
  return vek::AddSubC<vek::Minus>(srcDst, val, srcDst, len);
}
VekResult veksSubC_64f_I(double val, double* srcDst, int len) {
  return vek::AddSubC<vek::Minus>(srcDst, val, srcDst, len);
}
VekResult veksSubC_32fc_I(Vek32fc val, Vek32fc* srcDst, int len) {
  return vek::AddSubC<vek::Minus>(srcDst, val, srcDst, len);
}
VekResult veksSubC_64fc_I(Vek64fc val, Vek64fc* srcDst, int len) {
  return vek::AddSubC<vek::Minus>(srcDst, val, srcDst, len);
}

VekResult veksSubCRev_32f(const float* src, float val, float* dst, int len) { return vek::SubCRev(src, val, dst, len); }
VekResult veksSubCRev_64f(const double* src, double val, double* dst, int len) {
  return vek::SubCRev(src, val, dst, len);
}
VekResult veksSubCRev_32fc(const Vek32fc* src, Vek32fc val, Vek32fc* dst, int len) {
  return vek::SubCRev(src, val, dst, len);
}
VekResult veksSubCRev_64fc(const Vek64fc* src, Vek64fc val, Vek64fc* dst, int len) {
  return vek::SubCRev(src, val, dst, len);
}
VekResult veksSubCRev_32f_I(float val, float* srcDst, int len) { return vek::SubCRev(srcDst, val, srcDst, len); }
VekResult veksSubCRev_64f_I(double val, double* srcDst, int len) { return vek::SubCRev(srcDst, val, srcDst, len); }
VekResult veksSubCRev_32fc_I(Vek32fc val, Vek32fc* srcDst, int len) { return vek::SubCRev(srcDst, val, srcDst, len); }
VekResult veksSubCRev_64fc_I(Vek64fc val, Vek64fc* srcDst, int len) { return vek::SubCRev(srcDst, val, srcDst, len); }
