// Dot products of integer vectors: exact 64-bit sums of 16-bit products, and double-precision sums of 32-bit ones.
#include <algorithm>
#include <climits>

#include "core/checks.h"
#include "core/convert_scaling.h"
#include "core/fp_env.h"
#include "simd/memory.h"
#include "stats/dot_kernels.h"
#include "stats/integer_sums.h"
#include "stats/pair_sums.h"
#include "stats/reduction.h"
#include "veks/dot.h"

namespace vek {
namespace {

using simd::At;
using simd::Vec;

}  // namespace

// ---- Exact sums of 16-bit products ----

int64_t DotProdKernel_16s64s(const int16_t* src1, const int16_t* src2, ptrdiff_t n) {
  PairSums sums;
  const ptrdiff_t whole = n & -16;
  for (ptrdiff_t i = 0; i < whole; i += 16)
    sums.Add(_mm256_madd_epi16(simd::Load<__m256i>(src1 + i), simd::Load<__m256i>(src2 + i)));
  // Then the rest in one register, padded with zeros, which add no products.
  if (whole < n) sums.Add(_mm256_madd_epi16(LoadRest16(src1, whole, n), LoadRest16(src2, whole, n)));
  return sums.Total();
}

namespace {

// (Σ a·b.re, Σ a·b.im), exact.
Vek64sc DotProdKernel_16s16sc64sc(const int16_t* src1, const Vek16sc* src2, ptrdiff_t n) {
  PairSums sums;  // Lanes alternate between the real and the imaginary sums.
  // a0 a1 a0 a1 a2 a3 a2 a3 | a4 ..., against re0 re1 im0 im1 re2 re3 im2 im3 | re4 ...
  const __m256i twice = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
  const __m256i parted =
      _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15));
  ptrdiff_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i a = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(simd::Load<__m128i>(src1 + i)), twice);
    sums.Add(_mm256_madd_epi16(a, _mm256_shuffle_epi8(simd::Load<__m256i>(src2 + i), parted)));
  }
  const Vek64sc total = sums.Alternating();
  int64_t re = total.re, im = total.im;
  for (; i < n; ++i) {
    const int32_t a = At(src1, i);
    const Vek16sc b = At(src2, i);
    re += a * b.re, im += a * b.im;
  }
  return {re, im};
}

// (Σ a.re·b.re - a.im·b.im, Σ a.re·b.im + a.im·b.re), exact. Inlined, so that g++ hands the export the sums in
// registers and does not read them back whole from two stores.
VEK_INLINE Vek64sc DotProdKernel_16sc64sc(const Vek16sc* src1, const Vek16sc* src2, ptrdiff_t n) {
  // re0 re1 im0 im1 ... of both; the products of the real parts and of the imaginary ones fall in alternate lanes, and
  // against the second with its pairs exchanged, the crossed products.
  const __m256i parted =
      _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15));
  PairSums straight, crossed;
  const auto add = [&](__m256i x, __m256i y) VEK_INLINE_LAMBDA {
    const __m256i a = _mm256_shuffle_epi8(x, parted), b = _mm256_shuffle_epi8(y, parted);
    straight.Add(_mm256_madd_epi16(a, b));
    crossed.Add(_mm256_madd_epi16(a, _mm256_shuffle_epi32(b, 0xb1)));
  };
  ptrdiff_t i = 0;
  for (; i + 8 <= n; i += 8) add(simd::Load<__m256i>(src1 + i), simd::Load<__m256i>(src2 + i));
  // The rest as whole elements among zeros, which add no products wherever they fall.
  if (i < n) add(LoadRest16(AsParts(src1), 2 * i, 2 * n), LoadRest16(AsParts(src2), 2 * i, 2 * n));
  const Vek64sc s = straight.Alternating(), c = crossed.Alternating();
  return {s.re - s.im, c.re + c.im};
}

// ---- Double-precision sums of products, rounded to nearest whatever the caller's mode ----

using Pair = Vec<double, 2>;

VEK_INLINE Pair Products(const int32_t* x, const int32_t* y) {
  return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(x))) *
         _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)));
}
VEK_INLINE Pair Products(const int16_t* x, const int32_t* y) {
  return _mm_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_cvtsi32_si128(simd::Load<int32_t>(x)))) *
         _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)));
}

// s·scale, rounded to the nearest integer and saturated.
VEK_INLINE int32_t ScaledToInt32(double s, double scale) {
  const double v = s * scale;
  if (v > 2147483647.0) return INT32_MAX;
  if (v < -2147483648.0) return INT32_MIN;
  return _mm_cvtsd_si32(_mm_set_sd(v));
}

template <class T>
VEK_INLINE Pair AddInOrder(Pair a, const T* src1, const int32_t* src2, ptrdiff_t first, ptrdiff_t last) {
  // In a scalar of its own: g++ otherwise merges every sum back into the register, a step more on the chain.
  double s = a[0];
  for (ptrdiff_t i = first; i < last; ++i) s += static_cast<double>(At(src1, i)) * static_cast<double>(At(src2, i));
  a[0] = s;
  return a;
}

int32_t DotProdKernel_32s_Sfs(const int32_t* src1, const int32_t* src2, ptrdiff_t n, const double* scale) {
  Pair a{}, b{};
  ptrdiff_t grouped = n < 12 ? 0 : 6 * ((n - 12) / 6 + 1);
  for (ptrdiff_t i = 0; i < grouped; i += 6) {
    a += Products(src1 + i, src2 + i);
    b += Products(src1 + i + 2, src2 + i + 2);
    a += Products(src1 + i + 4, src2 + i + 4);
  }
  a = AddInOrder(a, src1, src2, grouped, n);
  return ScaledToInt32((a[0] + b[0]) + (a[1] + b[1]), *scale);
}

int32_t DotProdKernel_16s32s32s_Sfs(const int16_t* src1, const int32_t* src2, ptrdiff_t n, const double* scale) {
  const ptrdiff_t head = std::min(n, simd::HeadToAlignment<simd::Unaligned::kAllHead>(src1, 16));
  Pair a = AddInOrder(Pair{}, src1, src2, 0, head), b{};
  const ptrdiff_t end = head + (n - head) / 8 * 8;
  for (ptrdiff_t i = head; i < end; i += 8) {
    a += Products(src1 + i, src2 + i);
    b += Products(src1 + i + 2, src2 + i + 2);
    a += Products(src1 + i + 4, src2 + i + 4);
    b += Products(src1 + i + 6, src2 + i + 6);
  }
  a = AddInOrder(a, src1, src2, end, n);
  return ScaledToInt32((a[0] + b[0]) + (a[1] + b[1]), *scale);
}

template <class Kernel, class T>
VekResult DotProdScaledInDouble(Kernel kernel, const T* src1, const int32_t* src2, int len, int32_t* dst,
                                int scaleFactor) {
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  // Factors beyond -31 and 93 act as those.
  const double scale = NormalPowerOfTwo<double>(-std::clamp(scaleFactor, -31, 93));
  *dst = RunGuarded<Restore::kWholeWordIfChanged>(mxcsr::kNearest, mxcsr::kRounding,
                                                  [=] { return kernel(src1, src2, len, &scale); });
  return vekResultOk;
}

template <class T, class U, class R, class Finish>
VEK_INLINE VekResult DotProdExact(const T* src1, const U* src2, int len, R* dst, Finish finish) {
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  *dst = finish(len);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

using vek::DotProdExact;

VekResult veksDotProd_16s64s(const int16_t* src1, const int16_t* src2, int len, int64_t* dst) {
  return DotProdExact(src1, src2, len, dst, [=](int n) { return vek::DotProdKernel_16s64s(src1, src2, n); });
}
VekResult veksDotProd_16s32f(const int16_t* src1, const int16_t* src2, int len, float* dst) {
  // The conversion rounds in the caller's mode.
  return DotProdExact(src1, src2, len, dst,
                      [=](int n) { return static_cast<float>(vek::DotProdKernel_16s64s(src1, src2, n)); });
}
VekResult veksDotProd_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int len, int32_t* dst, int scaleFactor) {
  return DotProdExact(src1, src2, len, dst, [=](int n) {
    // Every factor beyond 31 on either side acts as 31.
    return vek::ShiftedToInt32<31>(vek::DotProdKernel_16s64s(src1, src2, n), scaleFactor);
  });
}
VekResult veksDotProd_16s16sc64sc(const int16_t* src1, const Vek16sc* src2, int len, Vek64sc* dst) {
  return DotProdExact(src1, src2, len, dst, [=](int n) { return vek::DotProdKernel_16s16sc64sc(src1, src2, n); });
}
VekResult veksDotProd_16sc64sc(const Vek16sc* src1, const Vek16sc* src2, int len, Vek64sc* dst) {
  return DotProdExact(src1, src2, len, dst, [=](int n) { return vek::DotProdKernel_16sc64sc(src1, src2, n); });
}
VekResult veksDotProd_32s_Sfs(const int32_t* src1, const int32_t* src2, int len, int32_t* dst, int scaleFactor) {
  return vek::DotProdScaledInDouble(vek::DotProdKernel_32s_Sfs, src1, src2, len, dst, scaleFactor);
}
VekResult veksDotProd_16s32s32s_Sfs(const int16_t* src1, const int32_t* src2, int len, int32_t* dst, int scaleFactor) {
  return vek::DotProdScaledInDouble(vek::DotProdKernel_16s32s32s_Sfs, src1, src2, len, dst, scaleFactor);
}
