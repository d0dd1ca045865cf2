// Norms of real vectors and of the difference of two. 16-bit data give exact integers, which are then converted or
// scaled; floating-point data are reduced in their own precision, in a lane layout that fixes the last bits.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/checks.h"
#include "simd/memory.h"
#include "simd/nan_order.h"
#include "simd/shuffle.h"
#include "stats/norm_terms.h"
#include "stats/pair_sums.h"
#include "stats/reduction.h"
#include "veks/norm.h"

namespace vek {
namespace {

using simd::Vec;

// ---- Floating-point data ----

// The first count elements of the source, or of the difference of the sources, in the low lanes of V; zeros above.
template <class T>
struct OneSource {
  const T* src;
  VEK_INLINE bool IsNull() const { return src == nullptr; }
  VEK_INLINE const T* Address() const { return src; }
  template <class V>
  VEK_INLINE V Load(ptrdiff_t i, int count) const {
    return simd::LoadPartial<V>(src + i, count, simd::spare::Zero{});
  }
};
template <class T>
struct Difference {
  const T *src1, *src2;
  VEK_INLINE bool IsNull() const { return src1 == nullptr || src2 == nullptr; }
  VEK_INLINE const T* Address() const { return src1; }
  template <class V>
  VEK_INLINE V Load(ptrdiff_t i, int count) const {
    return simd::LoadPartial<V>(src1 + i, count, simd::spare::Zero{}) -
           simd::LoadPartial<V>(src2 + i, count, simd::spare::Zero{});
  }
};

// Partial results A and B of four lanes (single precision) or two (double), each step updating all lanes of one of
// them. A head up to 16-byte alignment and what follows the groups of 2·kLanes go into A; the groups into both.
template <NormKind kKind, class T, class Source>
T NormKernelReal(Source source, ptrdiff_t len) {
  constexpr int kLanes = 16 / sizeof(T);
  using Half = Vec<T, kLanes>;
  using Whole = Vec<T, 2 * kLanes>;
  // The mask of magnitudes, built once and held: g++ 12 built it again from a general register for each piece after
  // the loop, and took 1.2 times as long as clang's build for Norm_L1_32f of 7 elements.
  using Bits = simd::Signed<Whole>;
  [[maybe_unused]] const Bits magnitudes =
      kKind == NormKind::kL2 ? Bits{} : simd::Pin(simd::Splat<Bits>(std::numeric_limits<simd::Lane<Bits>>::max()));
  const auto term = [&]<class V>(V v) VEK_INLINE_LAMBDA {
    if constexpr (kKind == NormKind::kL2) {
      return Term<kKind>(v);
    } else if constexpr (std::is_same_v<V, Whole>) {
      return simd::As<V>(simd::AsSigned(v) & magnitudes);
    } else {
      return simd::As<V>(simd::AsSigned(v) & simd::LowHalf(magnitudes));
    }
  };
  Half a{};
  const auto step = [&](ptrdiff_t i, auto count)
                        VEK_INLINE_LAMBDA { a = NormStep<kKind>(a, term(source.template Load<Half>(i, count))); };
  ptrdiff_t i = 0;
  const ptrdiff_t head = std::min(len, simd::HeadToAlignment(source.Address(), 16));
  if constexpr (kLanes == 4) {
    if (head >= 2) step(i, 2), i += 2;
  }
  if (i < head) step(i, 1), ++i;
  Whole ab = simd::Join(a, Half{});
  const auto group = [&](ptrdiff_t at) VEK_INLINE_LAMBDA {
    const Whole x = term(source.template Load<Whole>(at, 2 * kLanes));
    // Of two NaNs the running sum's comes through, as in the steps before and after the loop.
    ab = kKind == NormKind::kInf ? NormStep<kKind>(ab, x) : simd::nan_order::Add(ab, x);
  };
  // Two groups a turn, still one after the other. With one a turn the loop ran at 0.75 of its speed where it straddled
  // two 64-byte lines of code; with two it runs faster even there than one a turn did within one line.
  // The count left is not negative, so a mask rounds it down, where g++ 12 divided with a sign's correction.
  for (const ptrdiff_t end = i + ((len - i) & -(4 * kLanes)); i < end; i += 4 * kLanes) group(i), group(i + 2 * kLanes);
  if (len - i >= 2 * kLanes) group(i), i += 2 * kLanes;
  a = simd::LowHalf(ab);
  if constexpr (kLanes == 4) {
    if (len - i >= 4) step(i, 4), i += 4;
  }
  if (len - i >= 2) step(i, 2), i += 2;
  if (i < len) step(i, 1);
  const Half s = NormStep<kKind>(a, simd::HighHalf(ab));
  if constexpr (kLanes == 4) {
    return NormStep<kKind>(NormStep<kKind>(s[1], s[3]), NormStep<kKind>(s[0], s[2]));
  } else {
    return NormStep<kKind>(s[0], s[1]);
  }
}

template <NormKind kKind, class T, class Source>
VEK_INLINE T NormOfFloats(Source source, ptrdiff_t len) {
  const T n = NormKernelReal<kKind, T>(source, len);
  return kKind == NormKind::kL2 ? simd::Sqrt(n) : n;
}

// ---- 16-bit data ----

using Bits = __m256i;

// |x| of 16 elements as unsigned 16-bit lanes: -32768 gives 32768.
struct Magnitudes16 {
  const int16_t* src;
  VEK_INLINE bool IsNull() const { return src == nullptr; }
  VEK_INLINE Bits operator()(ptrdiff_t i) const { return _mm256_abs_epi16(simd::Load<__m256i>(src + i)); }
  // One load already.
  VEK_INLINE Bits Pinned(ptrdiff_t i) const { return (*this)(i); }
  // The elements from i to n - 1, fewer than 16, with zeros, as LoadRest16 places them.
  VEK_INLINE Bits Last(ptrdiff_t i, ptrdiff_t n) const { return _mm256_abs_epi16(LoadRest16(src, i, n)); }
};
// |src1 - src2|, 0 to 65535, as unsigned 16-bit lanes.
struct DifferenceMagnitudes16 {
  const int16_t *src1, *src2;
  VEK_INLINE bool IsNull() const { return src1 == nullptr || src2 == nullptr; }
  VEK_INLINE Bits operator()(ptrdiff_t i) const {
    const Bits a = simd::Load<__m256i>(src1 + i), b = simd::Load<__m256i>(src2 + i);
    return Of(a, b);
  }
  // Each source loaded once, where g++ 12 reads one of them again for the minimum and for the maximum. (The sums
  // of magnitudes took a tenth longer for it under g++, so they keep the loads above.)
  VEK_INLINE Bits Pinned(ptrdiff_t i) const {
    return Of(simd::LoadPinned<__m256i>(src1 + i), simd::LoadPinned<__m256i>(src2 + i));
  }
  VEK_INLINE Bits Last(ptrdiff_t i, ptrdiff_t n) const { return Of(LoadRest16(src1, i, n), LoadRest16(src2, i, n)); }
  VEK_INLINE static Bits Of(Bits a, Bits b) { return _mm256_sub_epi16(_mm256_max_epi16(a, b), _mm256_min_epi16(a, b)); }
};

// The eight unsigned 32-bit lanes of u added in neighbouring pairs, as four 64-bit lanes.
VEK_INLINE Bits Widened(Bits u) {
  return _mm256_add_epi64(_mm256_and_si256(u, _mm256_set1_epi64x(0xffffffff)), _mm256_srli_epi64(u, 32));
}
// Adds the eight unsigned 32-bit lanes of u to the four 64-bit lanes of sum.
VEK_INLINE Bits AddWidened(Bits sum, Bits u) { return _mm256_add_epi64(sum, Widened(u)); }
// Exact, so in any order: halves first, which keeps all but the last addition in vectors, where g++ 12 moved each
// neighbour to a general register.
VEK_INLINE uint64_t LaneTotal(Bits sum) { return simd::SumOfHalves(simd::As<Vec<uint64_t>>(sum)); }

// Inline in each export, as clang 16 makes it by itself: behind a call g++ 12 took 1.3 times as long for 7 and 48
// elements on an AMD EPYC of family 26.
template <class Magnitudes>
VEK_INLINE int64_t NormInfKernel16(Magnitudes magnitudes, ptrdiff_t n) {
  // Two maxima, each a step on its own chain, with steps in pairs, and a bound that is a multiple of 32, so that the
  // loop counts by one index alone: clang 16 kept i + 16 <= n as a second index, which took a fifth longer over a long
  // array. Unrolled again by clang, with a loop for the rest, the maxima of 1777 differences took an eighth longer.
  // g++ 12 read a source twice a step and moved each maximum back to its own register on each step, from the one it
  // leaves the loop in. With the sources loaded once and the maxima pinned after the loop it does neither: the maxima
  // of 4096 differences took 0.55 of the time on an AMD EPYC of family 26, as long as clang's.
  Bits best = _mm256_setzero_si256(), other = _mm256_setzero_si256();
  const ptrdiff_t paired = n & -32, whole = n & -16;
#pragma GCC unroll 1
  for (ptrdiff_t i = 0; i < paired; i += 32) {
    best = _mm256_max_epu16(best, magnitudes.Pinned(i));
    other = _mm256_max_epu16(other, magnitudes.Pinned(i + 16));
  }
  best = simd::Pin(best), other = simd::Pin(other);
  if (paired < whole) best = _mm256_max_epu16(best, magnitudes(paired));
  if (whole < n) other = _mm256_max_epu16(other, magnitudes.Last(whole, n));
  best = _mm256_max_epu16(best, other);
  return simd::FoldHalves(simd::As<Vec<uint16_t>>(best),
                          [](auto a, auto b) VEK_INLINE_LAMBDA { return a > b ? a : b; });
}

// Inline in each export, as clang 16 makes it by itself: behind a call g++ 12 took 1.16 times as long for 100.
template <class Magnitudes>
VEK_INLINE int64_t NormL1Kernel16(Magnitudes magnitudes, ptrdiff_t n) {
  // Each 32-bit lane takes two magnitudes below 2^16 a step, so in runs of 2^14 steps, and two more for the odd one
  // and the rest, it stays below 2^32. The steps go in pairs after an odd one, and a pair is summed before it joins the
  // run, so that the run is a chain of one addition for two steps: clang 16 otherwise adds each part to the run in
  // turn, four additions on the chain.
  constexpr ptrdiff_t kRun = 16 << 14;
  const Bits zero = _mm256_setzero_si256();
  const auto pairs = [zero](Bits u) VEK_INLINE_LAMBDA {
    return _mm256_add_epi32(_mm256_blend_epi16(u, zero, 0xaa), _mm256_srli_epi32(u, 16));
  };
  Bits total = zero, run = zero;
  const ptrdiff_t whole = n & -16;
  ptrdiff_t i = n & 16;
  if (i != 0) run = pairs(magnitudes(0));
  const auto steps = [&](ptrdiff_t end) VEK_INLINE_LAMBDA {
    for (; i < end; i += 32)
      run = _mm256_add_epi32(run, simd::Pin(_mm256_add_epi32(pairs(magnitudes(i)), pairs(magnitudes(i + 16)))));
  };
  // Runs before the last are met only past 2^18 elements, where their branches cost nothing.
  while (whole - i > kRun) [[unlikely]] {
    steps(i + kRun);
    total = AddWidened(total, run);
    run = zero;
  }
  steps(whole);
  if (whole < n) run = _mm256_add_epi32(run, pairs(magnitudes.Last(whole, n)));
  return LaneTotal(AddWidened(total, run));
}

int64_t NormL2SqrKernel16(Magnitudes16 magnitudes, ptrdiff_t n) {
  PairSums sums;
  const ptrdiff_t whole = n & -16;
  for (ptrdiff_t i = 0; i < whole; i += 16) {
    const Bits x = simd::Load<__m256i>(magnitudes.src + i);
    sums.Add(_mm256_madd_epi16(x, x));
  }
  // The square of the magnitude 32768, as the lane -32768 that it is, is that of the element.
  if (whole < n) {
    const Bits x = magnitudes.Last(whole, n);
    sums.Add(_mm256_madd_epi16(x, x));
  }
  return sums.Total();
}
int64_t NormL2SqrKernel16(DifferenceMagnitudes16 magnitudes, ptrdiff_t n) {
  // A square of 65535 still fits 32 unsigned bits: its low and high halves come from two multiplications. A step's
  // four parts are summed before they join the total, so that the total is a chain of one addition a step: clang 16
  // otherwise added three of them to it in turn, and took 1.3 times as long as g++ 12 for 4096 differences on an AMD
  // EPYC of family 26, where it now takes 0.8 of the time.
  Bits total = _mm256_setzero_si256();
  const auto add = [&](Bits u) VEK_INLINE_LAMBDA {
    const Bits low = _mm256_mullo_epi16(u, u), high = _mm256_mulhi_epu16(u, u);
    const Bits step =
        _mm256_add_epi64(Widened(_mm256_unpacklo_epi16(low, high)), Widened(_mm256_unpackhi_epi16(low, high)));
    total = _mm256_add_epi64(total, simd::Pin(step));
  };
  const ptrdiff_t whole = n & -16;
  for (ptrdiff_t i = 0; i < whole; i += 16) add(magnitudes(i));
  if (whole < n) add(magnitudes.Last(whole, n));
  return LaneTotal(total);
}

template <NormKind kKind, class Magnitudes>
VEK_INLINE int64_t ExactNorm16(Magnitudes magnitudes, ptrdiff_t n) {
  if constexpr (kKind == NormKind::kInf) return NormInfKernel16(magnitudes, n);
  if constexpr (kKind == NormKind::kL1) return NormL1Kernel16(magnitudes, n);
  if constexpr (kKind == NormKind::kL2) return NormL2SqrKernel16(magnitudes, n);
}

// min(N·2^-scaleFactor, limit), truncated, for N >= 0.
template <class R>
R ScaleNormTruncated(int64_t n, int scaleFactor) {
  constexpr int64_t kLimit = std::numeric_limits<R>::max();
  if (scaleFactor >= 0) return static_cast<R>(std::min(scaleFactor >= 63 ? 0 : n >> scaleFactor, kLimit));
  const int k = scaleFactor < -63 ? 63 : -scaleFactor;
  return static_cast<R>(n > (kLimit >> k) ? kLimit : n << k);
}

// sqrt(S)·2^-scaleFactor, truncated, below 2^31.
int32_t ScaleRootTruncated(int64_t s, int scaleFactor) {
  const double r = std::ldexp(std::sqrt(static_cast<double>(s)), -std::clamp(scaleFactor, -2000, 2000));
  return r > 2147483647.0 ? INT32_MAX : static_cast<int32_t>(r);
}

// The exports: each checks, runs the kernel of its kind and source, and finishes N as its result type asks. A null
// source or result comes before a bad length.
template <class Source, class R, class Finish>
VEK_INLINE VekResult Norm(Source source, int len, R* norm, Finish finish) {
  if (source.IsNull() || norm == nullptr) return vekResultNullPointer;
  if (VekResult error = CheckLength(len)) return error;
  *norm = finish(source, len);
  return vekResultOk;
}

template <NormKind kKind, class Source, class R>
VEK_INLINE VekResult FloatNorm(Source source, int len, R* norm) {
  return Norm(source, len, norm, [](Source s, int n) VEK_INLINE_LAMBDA { return NormOfFloats<kKind, R>(s, n); });
}

// Norms of 16-bit data as single precision: Inf and L1 convert N in the caller's mode, L2 rounds sqrt(S).
template <NormKind kKind, class Magnitudes>
VEK_INLINE VekResult Norm16ToFloat(Magnitudes magnitudes, int len, float* norm) {
  return Norm(magnitudes, len, norm, [](Magnitudes m, int n) VEK_INLINE_LAMBDA {
    const int64_t exact = ExactNorm16<kKind>(m, n);
    if constexpr (kKind == NormKind::kL2) return static_cast<float>(std::sqrt(static_cast<double>(exact)));
    return static_cast<float>(exact);
  });
}

// Scaled norms of 16-bit data, truncated: N itself, or for L2 into 32 bits its square root.
template <NormKind kKind, class Magnitudes, class R>
VEK_INLINE VekResult Norm16Scaled(Magnitudes magnitudes, int len, R* norm, int scaleFactor) {
  return Norm(magnitudes, len, norm, [=](Magnitudes m, int n) VEK_INLINE_LAMBDA {
    const int64_t exact = ExactNorm16<kKind>(m, n);
    if constexpr (kKind == NormKind::kL2 && sizeof(R) == 4) return ScaleRootTruncated(exact, scaleFactor);
    return ScaleNormTruncated<R>(exact, scaleFactor);
  });
}

}  // namespace
}  // namespace vek

using vek::NormKind::kInf, vek::NormKind::kL1, vek::NormKind::kL2;
using Magnitudes = vek::Magnitudes16;
using DiffMagnitudes = vek::DifferenceMagnitudes16;
template <class T>
using One = vek::OneSource<T>;
template <class T>
using Diff = vek::Difference<T>;

VekResult veksNorm_Inf_16s32f(const int16_t* src, int len, float* pNorm) {
  return vek::Norm16ToFloat<kInf>(Magnitudes{src}, len, pNorm);
}

VekResult veksNormDiff_Inf_16s32f(const int16_t* src1, const int16_t* src2, int len, float* pNorm) {
  return vek::Norm16ToFloat<kInf>(DiffMagnitudes{src1, src2}, len, pNorm);
}

VekResult veksNorm_Inf_16s32s_Sfs(const int16_t* src, int len, int32_t* pNorm, int scaleFactor) {
  return vek::Norm16Scaled<kInf>(Magnitudes{src}, len, pNorm, scaleFactor);
}

VekResult veksNormDiff_Inf_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int len, int32_t* pNorm,
                                      int scaleFactor) {
  return vek::Norm16Scaled<kInf>(DiffMagnitudes{src1, src2}, len, pNorm, scaleFactor);
}

VekResult veksNorm_Inf_32f(const float* src, int len, float* pNorm) {
  return vek::FloatNorm<kInf>(One<float>{src}, len, pNorm);
}

VekResult veksNormDiff_Inf_32f(const float* src1, const float* src2, int len, float* pNorm) {
  return vek::FloatNorm<kInf>(Diff<float>{src1, src2}, len, pNorm);
}

VekResult veksNorm_Inf_64f(const double* src, int len, double* pNorm) {
  return vek::FloatNorm<kInf>(One<double>{src}, len, pNorm);
}

VekResult veksNormDiff_Inf_64f(const double* src1, const double* src2, int len, double* pNorm) {
  return vek::FloatNorm<kInf>(Diff<double>{src1, src2}, len, pNorm);
}

VekResult veksNorm_L1_16s32f(const int16_t* src, int len, float* pNorm) {
  return vek::Norm16ToFloat<kL1>(Magnitudes{src}, len, pNorm);
}

VekResult veksNormDiff_L1_16s32f(const int16_t* src1, const int16_t* src2, int len, float* pNorm) {
  return vek::Norm16ToFloat<kL1>(DiffMagnitudes{src1, src2}, len, pNorm);
}

VekResult veksNorm_L1_16s32s_Sfs(const int16_t* src, int len, int32_t* pNorm, int scaleFactor) {
  return vek::Norm16Scaled<kL1>(Magnitudes{src}, len, pNorm, scaleFactor);
}

VekResult veksNormDiff_L1_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int len, int32_t* pNorm,
                                     int scaleFactor) {
  return vek::Norm16Scaled<kL1>(DiffMagnitudes{src1, src2}, len, pNorm, scaleFactor);
}

VekResult veksNorm_L1_16s64s_Sfs(const int16_t* src, int len, int64_t* pNorm, int scaleFactor) {
  return vek::Norm16Scaled<kL1>(Magnitudes{src}, len, pNorm, scaleFactor);
}

VekResult veksNormDiff_L1_16s64s_Sfs(const int16_t* src1, const int16_t* src2, int len, int64_t* pNorm,
                                     int scaleFactor) {
  return vek::Norm16Scaled<kL1>(DiffMagnitudes{src1, src2}, len, pNorm, scaleFactor);
}

VekResult veksNorm_L1_32f(const float* src, int len, float* pNorm) {
  return vek::FloatNorm<kL1>(One<float>{src}, len, pNorm);
}

VekResult veksNormDiff_L1_32f(const float* src1, const float* src2, int len, float* pNorm) {
  return vek::FloatNorm<kL1>(Diff<float>{src1, src2}, len, pNorm);
}

VekResult veksNorm_L1_64f(const double* src, int len, double* pNorm) {
  return vek::FloatNorm<kL1>(One<double>{src}, len, pNorm);
}

VekResult veksNormDiff_L1_64f(const double* src1, const double* src2, int len, double* pNorm) {
  return vek::FloatNorm<kL1>(Diff<double>{src1, src2}, len, pNorm);
}

VekResult veksNorm_L2_16s32f(const int16_t* src, int len, float* pNorm) {
  return vek::Norm16ToFloat<kL2>(Magnitudes{src}, len, pNorm);
}

VekResult veksNormDiff_L2_16s32f(const int16_t* src1, const int16_t* src2, int len, float* pNorm) {
  return vek::Norm16ToFloat<kL2>(DiffMagnitudes{src1, src2}, len, pNorm);
}

VekResult veksNorm_L2_16s32s_Sfs(const int16_t* src, int len, int32_t* pNorm, int scaleFactor) {
  return vek::Norm16Scaled<kL2>(Magnitudes{src}, len, pNorm, scaleFactor);
}

VekResult veksNormDiff_L2_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int len, int32_t* pNorm,
                                     int scaleFactor) {
  return vek::Norm16Scaled<kL2>(DiffMagnitudes{src1, src2}, len, pNorm, scaleFactor);
}

VekResult veksNorm_L2_32f(const float* src, int len, float* pNorm) {
  return vek::FloatNorm<kL2>(One<float>{src}, len, pNorm);
}

VekResult veksNormDiff_L2_32f(const float* src1, const float* src2, int len, float* pNorm) {
  return vek::FloatNorm<kL2>(Diff<float>{src1, src2}, len, pNorm);
}

VekResult veksNorm_L2_64f(const double* src, int len, double* pNorm) {
  return vek::FloatNorm<kL2>(One<double>{src}, len, pNorm);
}

VekResult veksNormDiff_L2_64f(const double* src1, const double* src2, int len, double* pNorm) {
  return vek::FloatNorm<kL2>(Diff<double>{src1, src2}, len, pNorm);
}

VekResult veksNorm_L2Sqr_16s64s_Sfs(const int16_t* src, int len, int64_t* pNorm, int scaleFactor) {
  return vek::Norm16Scaled<kL2>(Magnitudes{src}, len, pNorm, scaleFactor);
}

VekResult veksNormDiff_L2Sqr_16s64s_Sfs(const int16_t* src1, const int16_t* src2, int len, int64_t* pNorm,
                                        int scaleFactor) {
  return vek::Norm16Scaled<kL2>(DiffMagnitudes{src1, src2}, len, pNorm, scaleFactor);
}
