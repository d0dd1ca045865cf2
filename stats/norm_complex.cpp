// Norms of complex vectors and of the difference of two, in fixed blocks from the start: the squared magnitudes of
// a block are formed by squaring whole vectors and adding neighbouring lanes, and the last block is loaded masked.
#include "core/checks.h"
#include "simd/memory.h"
#include "simd/shuffle.h"
#include "stats/norm_terms.h"
#include "stats/reduction.h"
#include "veks/norm.h"

namespace vek {
namespace {

using simd::Vec;

// Two vectors of parts, from element `first` on: full, or the first `count` elements and zeros.
template <class T>
struct ComplexSource {
  const Complex<T>* src;
  VEK_INLINE bool IsNull() const { return src == nullptr; }
  VEK_INLINE std::array<Vec<T>, 2> Load(ptrdiff_t first) const { return LoadParts(2 * first); }
  // The same, from part `firstPart` on, which must be even.
  VEK_INLINE std::array<Vec<T>, 2> LoadParts(ptrdiff_t firstPart) const {
    const T* parts = AsParts(src) + firstPart;
    return {simd::Load<Vec<T>>(parts), simd::Load<Vec<T>>(parts + simd::kWidth<T>)};
  }
  VEK_INLINE std::array<Vec<T>, 2> LoadPadded(ptrdiff_t first, ptrdiff_t count) const {
    const T* parts = AsParts(src + first);
    constexpr ptrdiff_t kWidth = simd::kWidth<T>;
    return {simd::LoadPartial<Vec<T>>(parts, std::min(2 * count, kWidth), simd::spare::Zero{}),
            simd::LoadPartial<Vec<T>>(parts + kWidth, std::max(2 * count - kWidth, ptrdiff_t{0}), simd::spare::Zero{})};
  }
};
template <class T>
struct ComplexDifference {
  ComplexSource<T> src1, src2;
  VEK_INLINE bool IsNull() const { return src1.IsNull() || src2.IsNull(); }
  VEK_INLINE std::array<Vec<T>, 2> Load(ptrdiff_t first) const { return LoadParts(2 * first); }
  VEK_INLINE std::array<Vec<T>, 2> LoadParts(ptrdiff_t firstPart) const {
    const auto a = src1.LoadParts(firstPart), b = src2.LoadParts(firstPart);
    return {a[0] - b[0], a[1] - b[1]};
  }
  VEK_INLINE std::array<Vec<T>, 2> LoadPadded(ptrdiff_t first, ptrdiff_t count) const {
    const auto a = src1.LoadPadded(first, count), b = src2.LoadPadded(first, count);
    return {a[0] - b[0], a[1] - b[1]};
  }
};

// The squared magnitudes of the elements in x, rounded: in single precision those of elements 0, 1, 4, 5, 2, 3, 6,
// 7, in double precision of 0, 2, 1, 3.
VEK_INLINE Vec<float> SquaredMagnitudes(std::array<Vec<float>, 2> x) {
  return _mm256_hadd_ps(x[0] * x[0], x[1] * x[1]);
}
VEK_INLINE Vec<double> SquaredMagnitudes(std::array<Vec<double>, 2> x) {
  return _mm256_hadd_pd(x[0] * x[0], x[1] * x[1]);
}

template <NormKind kKind, class V>
VEK_INLINE V MagnitudeTerm(std::array<V, 2> x) {
  const V q = SquaredMagnitudes(x);
  if constexpr (kKind == NormKind::kL1) return simd::Sqrt(q);
  return q;
}

// Inf and L1: the partial result of each element index modulo 8 (64fc: 4), in the lane order of SquaredMagnitudes.
template <NormKind kKind, class T, class Source>
VEK_INLINE Vec<T> MagnitudeLanes(Source source, ptrdiff_t len) {
  constexpr ptrdiff_t kSmall = simd::kWidth<T>;  // Elements in a small block.
  Vec<T> r{};
  ptrdiff_t i = 0;
  for (; i + 2 * kSmall <= len; i += 2 * kSmall) {
    const Vec<T> first = MagnitudeTerm<kKind>(source.Load(i)), second = MagnitudeTerm<kKind>(source.Load(i + kSmall));
    r = kKind == NormKind::kInf ? NormStep<kKind>(NormStep<kKind>(r, first), second) : r + (first + second);
  }
  if (len - i >= kSmall) r = NormStep<kKind>(r, MagnitudeTerm<kKind>(source.Load(i))), i += kSmall;
  if (i < len) r = NormStep<kKind>(r, MagnitudeTerm<kKind>(source.LoadPadded(i, len - i)));
  return r;
}

template <NormKind kKind, class Source>
VEK_INLINE auto NormKernelComplex(Source source, ptrdiff_t len, float) {
  const Vec<float> r = MagnitudeLanes<kKind, float>(source, len);
  if constexpr (kKind == NormKind::kInf) {
    // Lanes 0 to 3 hold R0, R1, R4, R5 and lanes 4 to 7 R2, R3, R6, R7.
    const Vec<float, 4> u = NormStep<kKind>(simd::LowHalf(r), simd::HighHalf(r));
    const Vec<float, 2> g = NormStep<kKind>(simd::LowHalf(u), simd::HighHalf(u));
    return simd::Sqrt(NormStep<kKind>(g[0], g[1]));
  } else {
    const Vec<double> d = WidenedHalves(r);
    return (d[1] + d[3]) + (d[0] + d[2]);
  }
}
template <NormKind kKind, class Source>
VEK_INLINE auto NormKernelComplex(Source source, ptrdiff_t len, double) {
  const Vec<double> r = MagnitudeLanes<kKind, double>(source, len);  // R0, R2, R1, R3.
  if constexpr (kKind == NormKind::kInf) {
    const Vec<double, 2> u = NormStep<kKind>(simd::LowHalf(r), simd::HighHalf(r));
    return simd::Sqrt(NormStep<kKind>(u[0], u[1]));
  } else {
    return (r[1] + r[3]) + (r[0] + r[2]);
  }
}

// L2: the parts as one real sequence, in two groups of sums A and B.
template <class T, class Source>
VEK_INLINE double NormL2KernelComplex(Source source, ptrdiff_t len) {
  using V = Vec<T>;
  constexpr ptrdiff_t kSmall = simd::kWidth<T>;
  V a{}, b{};
  // A bound that is a multiple of the step, and no further unrolling, so that the loop counts by one index alone, as
  // g++ 12 makes it: clang 16 kept i + 2 * kSmall as a second index, five instructions of control that carried the
  // loop over the end of its 64-byte line. In one line the norm of 4096 single-precision elements took 0.51 of the
  // time on an AMD EPYC of family 26; with every function 16 bytes further on the old loop ran as fast at 4096.
  // The loop counts parts, not elements: an element of doubles is 16 bytes, which no address can scale an index by,
  // and clang kept a pointer beside the count of elements; by parts its double-precision loop counts by one index
  // too, and its norm of 200 to 1000 elements took 0.70 to 0.75 of the time on the same processor.
  const ptrdiff_t pairedParts = 2 * (len & -(2 * kSmall));
#pragma GCC unroll 1
  for (ptrdiff_t p = 0; p < pairedParts; p += 4 * kSmall) {
    const auto x = source.LoadParts(p), y = source.LoadParts(p + 2 * kSmall);
    a = a + simd::MulAdd(x[0], x[0], y[0] * y[0]);
    b = b + simd::MulAdd(x[1], x[1], y[1] * y[1]);
  }
  ptrdiff_t i = pairedParts / 2;
  const auto small = [&](std::array<V, 2> x) VEK_INLINE_LAMBDA {
    a = simd::MulAdd(x[0], x[0], a);
    b = simd::MulAdd(x[1], x[1], b);
  };
  if (len - i >= kSmall) small(source.Load(i)), i += kSmall;
  if (i < len) small(source.LoadPadded(i, len - i));
  const V c = b + a;
  if constexpr (std::same_as<T, float>) {
    const Vec<double> d = WidenedHalves(c);
    return simd::Sqrt((d[1] + d[3]) + (d[0] + d[2]));
  } else {
    return simd::Sqrt((c[1] + c[3]) + (c[0] + c[2]));
  }
}

template <NormKind kKind, class T, class Source, class R>
VEK_INLINE VekResult ComplexNorm(Source source, int len, R* norm) {
  if (source.IsNull() || norm == nullptr) return vekResultNullPointer;
  if (VekResult error = CheckLength(len)) return error;
  if constexpr (kKind == NormKind::kL2) {
    *norm = NormL2KernelComplex<T>(source, len);
  } else {
    *norm = NormKernelComplex<kKind>(source, len, T{});
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

using vek::NormKind::kInf, vek::NormKind::kL1, vek::NormKind::kL2;
template <class T>
using One = vek::ComplexSource<T>;
template <class T>
using Diff = vek::ComplexDifference<T>;

VekResult veksNorm_Inf_32fc32f(const Vek32fc* src, int len, float* pNorm) {
  return vek::ComplexNorm<kInf, float>(One<float>{src}, len, pNorm);
}
VekResult veksNormDiff_Inf_32fc32f(const Vek32fc* src1, const Vek32fc* src2, int len, float* pNorm) {
  return vek::ComplexNorm<kInf, float>(Diff<float>{{src1}, {src2}}, len, pNorm);
}
VekResult veksNorm_Inf_64fc64f(const Vek64fc* src, int len, double* pNorm) {
  return vek::ComplexNorm<kInf, double>(One<double>{src}, len, pNorm);
}
VekResult veksNormDiff_Inf_64fc64f(const Vek64fc* src1, const Vek64fc* src2, int len, double* pNorm) {
  return vek::ComplexNorm<kInf, double>(Diff<double>{{src1}, {src2}}, len, pNorm);
}
VekResult veksNorm_L1_32fc64f(const Vek32fc* src, int len, double* pNorm) {
  return vek::ComplexNorm<kL1, float>(One<float>{src}, len, pNorm);
}
VekResult veksNormDiff_L1_32fc64f(const Vek32fc* src1, const Vek32fc* src2, int len, double* pNorm) {
  return vek::ComplexNorm<kL1, float>(Diff<float>{{src1}, {src2}}, len, pNorm);
}
VekResult veksNorm_L1_64fc64f(const Vek64fc* src, int len, double* pNorm) {
  return vek::ComplexNorm<kL1, double>(One<double>{src}, len, pNorm);
}
VekResult veksNormDiff_L1_64fc64f(const Vek64fc* src1, const Vek64fc* src2, int len, double* pNorm) {
  return vek::ComplexNorm<kL1, double>(Diff<double>{{src1}, {src2}}, len, pNorm);
}
VekResult veksNorm_L2_32fc64f(const Vek32fc* src, int len, double* pNorm) {
  return vek::ComplexNorm<kL2, float>(One<float>{src}, len, pNorm);
}
VekResult veksNormDiff_L2_32fc64f(const Vek32fc* src1, const Vek32fc* src2, int len, double* pNorm) {
  return vek::ComplexNorm<kL2, float>(Diff<float>{{src1}, {src2}}, len, pNorm);
}
VekResult veksNorm_L2_64fc64f(const Vek64fc* src, int len, double* pNorm) {
  return vek::ComplexNorm<kL2, double>(One<double>{src}, len, pNorm);
}
VekResult veksNormDiff_L2_64fc64f(const Vek64fc* src1, const Vek64fc* src2, int len, double* pNorm) {
  return vek::ComplexNorm<kL2, double>(Diff<double>{{src1}, {src2}}, len, pNorm);
}
