// Products of floating-point vectors, in the caller's environment.
#include "arith/mul_float.h"

#include "core/checks.h"
#include "core/copy.h"
#include "core/fill.h"
#include "simd/complex.h"
#include "simd/loop.h"
#include "simd/nan_order.h"
#include "veks/mul.h"

namespace vek {
namespace {

// The order of the operands matters only to the last bit of a complex product.
template <class T, class Pivot, class Other>
VEK_INLINE void MulByPivot(Pivot pivot, Other other, T* dst, ptrdiff_t len) {
  // A product of two arrays passes on the same NaN on every path of the walk: of real ones, the other array's.
  constexpr bool kArrays = std::is_pointer_v<Pivot> && std::is_pointer_v<Other>;
  // Both arrays' vectors are pinned, each then loaded once: g++ otherwise read the pivot's again for each of its two
  // shuffles, which left its Mul_64fc 1.45 times as slow as clang's at 48 elements on an AMD EPYC of family 26.
  const auto product = [](auto p, auto q) VEK_INLINE_LAMBDA {
    if constexpr (!ComplexElement<T> && kArrays) return simd::nan_order::Mul(q, p);
    if constexpr (!ComplexElement<T> && !kArrays) return p * q;
    if constexpr (ComplexElement<T> && kArrays) return simd::nan_order::ComplexProduct(simd::Pin(p), simd::Pin(q));
    if constexpr (ComplexElement<T> && !kArrays) return simd::ComplexProduct(p, simd::Pin(q));
  };
  // A complex product by a constant fixes no order of its operands, so the compiler's choice, and with it the NaN of
  // two, could differ between MapEach's paths: it keeps Map's walk.
  if constexpr (ComplexElement<T> && !kArrays) {
    simd::Map(dst, len, product, pivot, other);
  } else {
    simd::MapEach(dst, len, product, pivot, other);
  }
}

}  // namespace

template <class T>
void Mul(const T* src1, const T* src2, T* dst, ptrdiff_t len) {
  MulByPivot(src2, src1, dst, len);
}

template <class T>
void MulInPlace(const T* src, T* srcDst, ptrdiff_t len) {
  if constexpr (ComplexElement<T>) {
    // srcDst is the pivot in the whole groups from its first 32-byte boundary on, and src is elsewhere.
    constexpr int kGroup = 8;
    const ptrdiff_t head = simd::HeadToAlignment<simd::Unaligned::kAllHead>(srcDst);
    simd::ForHeadGroupsTail(
        len, head, kGroup, [=](ptrdiff_t at, ptrdiff_t count) { Mul(srcDst + at, src + at, srcDst + at, count); },
        [=](ptrdiff_t at, ptrdiff_t count) { Mul(src + at, srcDst + at, srcDst + at, count); });
  } else {
    Mul(src, srcDst, srcDst, len);
  }
}

namespace {

// MulC's body, inline in the exports, as g++ 12 makes it by itself. Behind a call, clang 16's MulC_32f took 1.6 times
// as long as g++'s for 7 elements on an AMD EPYC of family 26; inline, it takes 0.75 of that time.
template <class T>
VEK_INLINE void MulConstant(const T* src, T val, T* dst, ptrdiff_t len) {
  if constexpr (!ComplexElement<T>) {
    if (val == 1) return src == dst ? void() : Copy(src, dst, len);
    if (val == 0) return Zero(dst, len);
  }
  if constexpr (std::same_as<T, Vek32fc>) {
    // Held as a double, the constant stays in the register it came in and is splatted from there: as a pair of floats
    // g++ may pass it through memory, in a frame that it realigns on every call.
    val = simd::As<Vek32fc>(simd::Pin(simd::As<double>(val)));
  }
  if constexpr (std::same_as<T, Vek64fc>) {
    MulByPivot(src, val, dst, len);
  } else {
    MulByPivot(val, src, dst, len);
  }
}

}  // namespace

template <class T>
void MulC(const T* src, std::type_identity_t<T> val, T* dst, ptrdiff_t len) {
  MulConstant(src, val, dst, len);
}

template void Mul(const float*, const float*, float*, ptrdiff_t);
template void Mul(const double*, const double*, double*, ptrdiff_t);
template void Mul(const Vek32fc*, const Vek32fc*, Vek32fc*, ptrdiff_t);
template void Mul(const Vek64fc*, const Vek64fc*, Vek64fc*, ptrdiff_t);
template void MulInPlace(const float*, float*, ptrdiff_t);
template void MulInPlace(const double*, double*, ptrdiff_t);
template void MulInPlace(const Vek32fc*, Vek32fc*, ptrdiff_t);
template void MulInPlace(const Vek64fc*, Vek64fc*, ptrdiff_t);
template void MulC(const float*, float, float*, ptrdiff_t);
template void MulC(const double*, double, double*, ptrdiff_t);
template void MulC(const Vek32fc*, Vek32fc, Vek32fc*, ptrdiff_t);
template void MulC(const Vek64fc*, Vek64fc, Vek64fc*, ptrdiff_t);

namespace {

template <class T, class Operand>
VekResult CheckedMul(const T* src, Operand factor, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, factor, dst)) return error;
  if constexpr (std::is_pointer_v<Operand>) {
    // Mul's own loop, here rather than behind a call, which a short array would feel.
    MulByPivot(factor, src, dst, len);
  } else {
    MulConstant(src, factor, dst, len);
  }
  return vekResultOk;
}

template <class T>
VekResult CheckedMulInPlace(const T* src, T* srcDst, int len) {
  if (VekResult error = CheckVectors(len, src, srcDst)) return error;
  MulInPlace(src, srcDst, len);
  return vekResultOk;
}

VekResult MulRealByComplex(const float* reals, const Vek32fc* src, Vek32fc* dst, int len) {
  if (VekResult error = CheckVectors(len, reals, src, dst)) return error;
  const auto product = [](simd::Vec<float> x, auto z) VEK_INLINE_LAMBDA {
    // Pinned, the reals are loaded once: g++ 12 otherwise loads them again for each half, as an operand of the shuffle.
    x = simd::Pin(x);
    const auto twice = simd::Interleave(x, x);
    return std::array{simd::nan_order::Mul(twice[0], z[0]), simd::nan_order::Mul(twice[1], z[1])};
  };
  simd::MapEach<simd::kWidth<float>, 2>(dst, len, product, reals, src);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksMul_32f(const float* src1, const float* src2, float* dst, int len) {
  return vek::CheckedMul(src1, src2, dst, len);
}
VekResult veksMul_64f(const double* src1, const double* src2, double* dst, int len) {
  return vek::CheckedMul(src1, src2, dst, len);
}
VekResult veksMul_32fc(const Vek32fc* src1, const Vek32fc* src2, Vek32fc* dst, int len) {
  return vek::CheckedMul(src1, src2, dst, len);
}
VekResult veksMul_64fc(const Vek64fc* src1, const Vek64fc* src2, Vek64fc* dst, int len) {
  return vek::CheckedMul(src1, src2, dst, len);
}
VekResult veksMul_32f_I(const float* src, float* srcDst, int len) { return vek::CheckedMulInPlace(src, srcDst, len); }
VekResult veksMul_64f_I(const double* src, double* srcDst, int len) { return vek::CheckedMulInPlace(src, srcDst, len); }
VekResult veksMul_32fc_I(const Vek32fc* src, Vek32fc* srcDst, int len) {
  return vek::CheckedMulInPlace(src, srcDst, len);
}
VekResult veksMul_64fc_I(const Vek64fc* src, Vek64fc* srcDst, int len) {
  return vek::CheckedMulInPlace(src, srcDst, len);
}

VekResult veksMulC_32f(const float* src, float val, float* dst, int len) { return vek::CheckedMul(src, val, dst, len); }
VekResult veksMulC_64f(const double* src, double val, double* dst, int len) {
  return vek::CheckedMul(src, val, dst, len);
}
VekResult veksMulC_32fc(const Vek32fc* src, Vek32fc val, Vek32fc* dst, int len) {
  return vek::CheckedMul(src, val, dst, len);
}
VekResult veksMulC_64fc(const Vek64fc* src, Vek64fc val, Vek64fc* dst, int len) {
  return vek::CheckedMul(src, val, dst, len);
}
VekResult veksMulC_32f_I(float val, float* srcDst, int len) { return vek::CheckedMul(srcDst, val, srcDst, len); }
VekResult veksMulC_64f_I(double val, double* srcDst, int len) { return vek::CheckedMul(srcDst, val, srcDst, len); }
VekResult veksMulC_32fc_I(Vek32fc val, Vek32fc* srcDst, int len) { return vek::CheckedMul(srcDst, val, srcDst, len); }
VekResult veksMulC_64fc_I(Vek64fc val, Vek64fc* srcDst, int len) { return vek::CheckedMul(srcDst, val, srcDst, len); }

VekResult veksMul_32f32fc(const float* src1, const Vek32fc* src2, Vek32fc* dst, int len) {
  return vek::MulRealByComplex(src1, src2, dst, len);
}
VekResult veksMul_32f32fc_I(const float* src, Vek32fc* srcDst, int len) {
  return vek::MulRealByComplex(src, srcDst, srcDst, len);
}
