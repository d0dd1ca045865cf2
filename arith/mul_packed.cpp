// Products of the packed spectra of real signals: one or two real bins, and a run of complex ones.
#include "arith/mul_float.h"
#include "core/checks.h"
#include "simd/complex.h"
#include "simd/loop.h"
#include "veks/mul.h"

namespace vek {
namespace {

enum class Layout { kPack, kPerm };

template <Layout kLayout, class T, class PairProduct>
VEK_INLINE void MulSpectra(const T* a, const T* b, T* dst, ptrdiff_t len, PairProduct product) {
  const auto realBin = [=](ptrdiff_t i) { simd::Store(dst + i, simd::Load<T>(a + i) * simd::Load<T>(b + i)); };
  const bool hasMiddleBin = len % 2 == 0;
  realBin(0);
  if (hasMiddleBin) realBin(kLayout == Layout::kPerm ? 1 : len - 1);
  const ptrdiff_t first = kLayout == Layout::kPerm && hasMiddleBin ? 2 : 1;
  simd::MapEach(AsComplex(dst + first), (len - 1) / 2, product, AsComplex(a + first), AsComplex(b + first));
}

}  // namespace

template <class T>
void MulPack(const T* src1, const T* src2, T* dst, ptrdiff_t len) {
  // In place, the pivot is the spectrum that is only read.
  if (dst == src1) std::swap(src1, src2);
  // Both sources' vectors are pinned, each then loaded once: g++ otherwise read the pivot's again for each of its two
  // shuffles, which took it 1.2 to 1.5 times as long as clang from 200 elements on, on an AMD EPYC of family 26.
  MulSpectra<Layout::kPack>(src1, src2, dst, len, [](auto a, auto b) VEK_INLINE_LAMBDA {
    return simd::nan_order::ComplexProduct(simd::Pin(a), simd::Pin(b));
  });
}

template <class T>
void MulPackConjOut(const T* src1, const T* src2, T* dst, ptrdiff_t len) {
  MulSpectra<Layout::kPack>(src1, src2, dst, len, [](auto a, auto b) VEK_INLINE_LAMBDA {
    return simd::nan_order::ComplexProduct(simd::Conj(b), simd::Pin(a));
  });
}

// Unlike the others, this rounds all four products. Of several NaNs in a lane, the first product's comes through,
// src1's part before src2's, then the second product's: the same at every length.
template <class T>
void MulPerm(const T* src1, const T* src2, T* dst, ptrdiff_t len) {
  MulSpectra<Layout::kPerm>(src1, src2, dst, len, [](auto a, auto b) VEK_INLINE_LAMBDA {
    // Pinned as in MulPack, which gains g++ as much here. The products in fixed places multiply the whole vectors
    // that the driver loaded, whose spare lanes repeat a real pair. Plain products let clang narrow a single pair's
    // shuffles to half a vector and multiply the zeros above them, which raised invalid by an infinity in src2; it also
    // put src2's NaN first there.
    a = simd::Pin(a), b = simd::Pin(b);
    return simd::SubAdd(simd::nan_order::Mul(simd::RealTwice(a), b),
                        simd::nan_order::Mul(simd::ImagTwice(a), simd::SwapParts(b)));
  });
}

template void MulPack(const float*, const float*, float*, ptrdiff_t);
template void MulPack(const double*, const double*, double*, ptrdiff_t);
template void MulPackConjOut(const float*, const float*, float*, ptrdiff_t);
template void MulPackConjOut(const double*, const double*, double*, ptrdiff_t);
template void MulPerm(const float*, const float*, float*, ptrdiff_t);
template void MulPerm(const double*, const double*, double*, ptrdiff_t);

namespace {

template <class T>
VekResult Checked(void (*product)(const T*, const T*, T*, ptrdiff_t), const T* src1, const T* src2, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  product(src1, src2, dst, len);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksMulPack_32f(const float* src1, const float* src2, float* dst, int len) {
  return vek::Checked(vek::MulPack, src1, src2, dst, len);
}
VekResult veksMulPack_64f(const double* src1, const double* src2, double* dst, int len) {
  return vek::Checked(vek::MulPack, src1, src2, dst, len);
}
VekResult veksMulPack_32f_I(const float* src, float* srcDst, int len) {
  return vek::Checked(vek::MulPack, src, srcDst, srcDst, len);
}
VekResult veksMulPack_64f_I(const double* src, double* srcDst, int len) {
  return vek::Checked(vek::MulPack, src, srcDst, srcDst, len);
}

VekResult veksMulPackConj_32f_I(const float* src, float* srcDst, int len) {
  return vek::Checked(vek::MulPackConjOut, src, srcDst, srcDst, len);
}
VekResult veksMulPackConj_64f_I(const double* src, double* srcDst, int len) {
  return vek::Checked(vek::MulPackConjOut, src, srcDst, srcDst, len);
}

VekResult veksMulPerm_32f(const float* src1, const float* src2, float* dst, int len) {
  return vek::Checked(vek::MulPerm, src1, src2, dst, len);
}
VekResult veksMulPerm_64f(const double* src1, const double* src2, double* dst, int len) {
  return vek::Checked(vek::MulPerm, src1, src2, dst, len);
}
VekResult veksMulPerm_32f_I(const float* src, float* srcDst, int len) {
  return vek::Checked(vek::MulPerm, src, srcDst, srcDst, len);
}
VekResult veksMulPerm_64f_I(const double* src, double* srcDst, int len) {
  return vek::Checked(vek::MulPerm, src, srcDst, srcDst, len);
}
