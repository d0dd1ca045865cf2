// Wavelet synthesis: two bands, each upsampled by two and filtered, added into one stream.
//
// For a band with taps h, n of them, ne = (n+1)/2 at even places and no = n/2 at odd ones, input j gives the even
// output Ye(j) = Σ h[2i]·x[j-i] over i < ne and then the odd output Yo(j) = Σ h[2i+1]·x[j-i] over i < no. The outputs
// whose windows reach back into the band's ring are formed one input at a time, in double precision; all others by
// the interpolating kernel, in single precision, straight from the caller's array.
#include <algorithm>
#include <concepts>

#include "core/checks.h"
#include "core/convert.h"
#include "simd/memory.h"
#include "transform/other/wavelet_state.h"

namespace vek::wavelet {
namespace {

using V8 = simd::Vec<float, 8>;
using V4 = simd::Vec<float, 4>;

// Sixteen consecutive lanes in two registers: one loop then carries two independent sums.
struct V16 {
  V8 low, high;

  VEK_INLINE friend V16 operator+(V16 a, V16 b) { return {a.low + b.low, a.high + b.high}; }
  VEK_INLINE friend V16 operator*(V16 a, V16 b) { return {a.low * b.low, a.high * b.high}; }
};

// How a sum begins: with its oldest product, with +0 and then the oldest, or with h[0] times the newest sample and
// then the rest oldest first.
enum class Start { kOldest, kZero, kNewestFirst };
// Where the accumulating kernel adds the value already in the destination.
enum class Old { kNone, kAfter, kBeforeLast };

// A tap in every lane, from its group of the broadcast table.
template <class V>
VEK_INLINE V TapOperand(const float* group) {
  if constexpr (std::same_as<V, float>) return *group;
  if constexpr (std::same_as<V, V4>) return _mm_load_ps(group);
  if constexpr (std::same_as<V, V8>) return _mm256_broadcast_ps(reinterpret_cast<const __m128*>(group));
  if constexpr (std::same_as<V, V16>) {
    const V8 tap = TapOperand<V8>(group);
    return {tap, tap};
  }
}

template <class V>
VEK_INLINE V Samples(const float* first) {
  if constexpr (std::same_as<V, V16>) return {simd::Load<V8>(first), simd::Load<V8>(first + 8)};
  if constexpr (!std::same_as<V, V16>) return simd::Load<V>(first);
}

// For a run of consecutive inputs j (one per lane): Σ h[2i + e]·x[j-i] over i < terms, with x[j] at newest and the
// group of h[e] at tap.
template <Start kStart, Old kOld, class V>
VEK_INLINE V TapSum(const float* newest, const float* tap, int terms, V old) {
  const auto product = [&](int i) VEK_INLINE_LAMBDA { return TapOperand<V>(tap - 8 * i) * Samples<V>(newest - i); };
  // The tap of the r-th product in the order of the sum.
  const auto tapAt = [&](int r) VEK_INLINE_LAMBDA {
    if constexpr (kStart == Start::kNewestFirst) return r == 0 ? 0 : terms - r;
    return terms - 1 - r;
  };
  V sum = kStart == Start::kZero ? V{} + product(tapAt(0)) : product(tapAt(0));
  for (int r = 1; r < terms - 1; ++r) sum = sum + product(tapAt(r));
  if (terms > 1) {
    if constexpr (kOld == Old::kBeforeLast) sum = sum + old;
    sum = sum + product(tapAt(terms - 1));
  } else if constexpr (kOld == Old::kBeforeLast) {
    sum = sum + old;
  }
  if constexpr (kOld == Old::kAfter) sum = sum + old;
  return sum;
}

// The destination's values at even and at odd places, and back.
template <class V>
VEK_INLINE void Deinterleave(const float* dst, V& even, V& odd) {
  if constexpr (std::same_as<V, float>) {
    even = dst[0], odd = dst[1];
  } else if constexpr (std::same_as<V, V4>) {
    const __m128 a = simd::Load<V4>(dst), b = simd::Load<V4>(dst + 4);
    even = _mm_shuffle_ps(a, b, 0x88), odd = _mm_shuffle_ps(a, b, 0xdd);
  } else if constexpr (std::same_as<V, V16>) {
    Deinterleave(dst, even.low, odd.low);
    Deinterleave(dst + 16, even.high, odd.high);
  } else {
    const __m256 a = simd::Load<V8>(dst), b = simd::Load<V8>(dst + 8);
    const auto inOrder = [](__m256 v) { return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), 0xd8)); };
    even = inOrder(_mm256_shuffle_ps(a, b, 0x88)), odd = inOrder(_mm256_shuffle_ps(a, b, 0xdd));
  }
}
template <class V>
VEK_INLINE void Interleave(float* dst, V even, V odd) {
  if constexpr (std::same_as<V, float>) {
    dst[0] = even, dst[1] = odd;
  } else if constexpr (std::same_as<V, V4>) {
    simd::Store(dst, V4(_mm_unpacklo_ps(even, odd)));
    simd::Store(dst + 4, V4(_mm_unpackhi_ps(even, odd)));
  } else if constexpr (std::same_as<V, V16>) {
    Interleave(dst, even.low, odd.low);
    Interleave(dst + 16, even.high, odd.high);
  } else {
    const __m256 low = _mm256_unpacklo_ps(even, odd), high = _mm256_unpackhi_ps(even, odd);
    simd::Store(dst, V8(_mm256_permute2f128_ps(low, high, 0x20)));
    simd::Store(dst + 8, V8(_mm256_permute2f128_ps(low, high, 0x31)));
  }
}

// What decides the order of a kernel's sums. Up to 5 taps it is the same everywhere. From 6 on it depends on whether
// a pair begins at an odd output, on the parity of the tap count and on whether the pair is part of a block.
struct Shape {
  bool add, uniform, shifted, oddTaps;
};

struct PairOrder {
  Start first, second;
  Old old;
};

constexpr PairOrder OrderOf(Shape shape, bool block) {
  if (shape.uniform) return {Start::kOldest, Start::kOldest, shape.add ? Old::kAfter : Old::kNone};
  const Old old = !shape.add ? Old::kNone : block || (shape.shifted && shape.oddTaps) ? Old::kAfter : Old::kBeforeLast;
  if (!shape.shifted) return {Start::kOldest, shape.oddTaps ? Start::kZero : Start::kOldest, old};
  return {Start::kOldest, shape.oddTaps ? Start::kOldest : Start::kNewestFirst, old};
}

struct Band {
  const float* src;         // The first input of the call; the ne - 1 before it are readable.
  const float *even, *odd;  // The groups of h[0] and h[1] in the broadcast table.
  int ne, no;
};

// The outputs m .. m + 2W - 1, W being V's lanes: (Ye(j), Yo(j)) pairs from an even m = 2j, or (Yo(j), Ye(j+1))
// pairs from an odd m = 2j + 1.
template <Shape kShape, bool kBlock, class V>
VEK_INLINE void MakePairs(const Band& band, float* dst, ptrdiff_t m) {
  constexpr PairOrder kOrder = OrderOf(kShape, kBlock);
  const ptrdiff_t j = m / 2;
  V oldFirst{}, oldSecond{};
  if constexpr (kShape.add) Deinterleave(dst + m, oldFirst, oldSecond);
  V first, second;
  if constexpr (!kShape.shifted) {
    first = TapSum<kOrder.first, kOrder.old>(band.src + j, band.even, band.ne, oldFirst);
    second = TapSum<kOrder.second, kOrder.old>(band.src + j, band.odd, band.no, oldSecond);
  } else {
    first = TapSum<kOrder.first, kOrder.old>(band.src + j, band.odd, band.no, oldFirst);
    second = TapSum<kOrder.second, kOrder.old>(band.src + j + 1, band.even, band.ne, oldSecond);
  }
  Interleave(dst + m, first, second);
}

// Output m alone: Ye(m/2) or Yo(m/2).
template <bool kAdd, bool kUniform>
VEK_INLINE void MakeLone(const Band& band, float* dst, ptrdiff_t m) {
  constexpr Start kStart = kUniform ? Start::kOldest : Start::kZero;
  constexpr Old kOld = kAdd ? Old::kAfter : Old::kNone;
  const bool odd = m % 2;
  dst[m] = TapSum<kStart, kOld>(band.src + m / 2, odd ? band.odd : band.even, odd ? band.no : band.ne, dst[m]);
}

template <Shape kShape>
VEK_INLINE void MakeRest(const Band& band, float* dst, ptrdiff_t m, ptrdiff_t count) {
  for (; count - m >= 32; m += 32) MakePairs<kShape, true, V16>(band, dst, m);
  for (; count - m >= 16; m += 16) MakePairs<kShape, true, V8>(band, dst, m);
  // A wider block would leave the pairs after it to the tail, whose old values come in earlier.
  for (; count - m >= 8; m += 8) MakePairs<kShape, true, V4>(band, dst, m);
  for (; count - m >= 2; m += 2) MakePairs<kShape, false, float>(band, dst, m);
  if (m < count) MakeLone<kShape.add, kShape.uniform>(band, dst, m);
}

// For up to 5 taps, kTaps is the count; from 6 on it is 0, and the destination's address decides the orders.
template <bool kAdd, int kTaps>
void InterpolateKernel(const float* src, float* dst, ptrdiff_t count, int n, const float* table) {
  if constexpr (kTaps != 0) n = kTaps;
  // Group g of the table holds h[n-1-g].
  const Band band{src, table + 4 * (n - 1), table + 4 * (n - 2), (n + 1) / 2, n / 2};
  constexpr bool kUniform = kTaps != 0;
  ptrdiff_t m = 0;
  if constexpr (!kUniform) {
    // Lone outputs up to a 16-byte boundary: one at 4 mod 8, then up to two at 8 mod 16.
    if (simd::Misalignment(dst, 8) == 4) MakeLone<kAdd, false>(band, dst, m++);
    if (simd::Misalignment(dst + m, 16) == 8) {
      for (int lone = 0; lone < 2 && m < count; ++lone) MakeLone<kAdd, false>(band, dst, m++);
    }
    if (m >= count) return;
  }
  const bool shifted = m % 2, oddTaps = n % 2;
  if (!shifted && !oddTaps) return MakeRest<Shape{kAdd, kUniform, false, false}>(band, dst, m, count);
  if (!shifted && oddTaps) return MakeRest<Shape{kAdd, kUniform, false, true}>(band, dst, m, count);
  if (shifted && !oddTaps) return MakeRest<Shape{kAdd, kUniform, true, false}>(band, dst, m, count);
  return MakeRest<Shape{kAdd, kUniform, true, true}>(band, dst, m, count);
}

// One tap: h0·x[j] at even outputs. Writing puts +0 at the odd ones; adding fuses and leaves the odd ones alone.
template <bool kAdd>
void InterpolateOneTap(float h0, const float* src, float* dst, ptrdiff_t count) {
  ptrdiff_t j = 0;
  if constexpr (kAdd) {
    const __m256i twice = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    for (; count - 2 * j >= 8; j += 4) {
      const __m256 old = simd::Load<V8>(dst + 2 * j);
      const __m256 x = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(simd::Load<V4>(src + j)), twice);
      simd::Store(dst + 2 * j, V8(_mm256_blend_ps(old, _mm256_fmadd_ps(_mm256_set1_ps(h0), x, old), 0x55)));
    }
    for (; 2 * j < count; ++j) dst[2 * j] = simd::MulAdd(h0, src[j], dst[2 * j]);
  } else {
    for (; count - 2 * j >= 16; j += 8) Interleave(dst + 2 * j, simd::Load<V8>(src + j) * h0, V8{});
    for (; count - 2 * j >= 2; ++j) dst[2 * j] = h0 * src[j], dst[2 * j + 1] = 0.0f;
    if (2 * j < count) dst[2 * j] = h0 * src[j];
  }
}

}  // namespace

// dst[m] = S(m), or dst[m] + S(m), for m < count: the outputs Ye(0), Yo(0), Ye(1), ... of the inputs from src on.
template <bool kAdd>
void WtInvInterpolateKernel_32f(const float* src, float* dst, ptrdiff_t count, int32_t n, const float* table) {
  switch (n) {
    case 2:
      return InterpolateKernel<kAdd, 2>(src, dst, count, n, table);
    case 3:
      return InterpolateKernel<kAdd, 3>(src, dst, count, n, table);
    case 4:
      return InterpolateKernel<kAdd, 4>(src, dst, count, n, table);
    case 5:
      return InterpolateKernel<kAdd, 5>(src, dst, count, n, table);
    default:
      return InterpolateKernel<kAdd, 0>(src, dst, count, n, table);
  }
}

template <bool kAdd>
void WtInvInterpolate_32f(const WtFilterTaps* taps, const float* src, float* dst, ptrdiff_t count) {
  if (taps->length == 1) return InterpolateOneTap<kAdd>(taps->taps[0], src, dst, count);
  WtInvInterpolateKernel_32f<kAdd>(src, dst, count, taps->length, taps->table);
}

template void WtInvInterpolate_32f<false>(const WtFilterTaps*, const float*, float*, ptrdiff_t);
template void WtInvInterpolate_32f<true>(const WtFilterTaps*, const float*, float*, ptrdiff_t);
template void WtInvInterpolateKernel_32f<false>(const float*, float*, ptrdiff_t, int32_t, const float*);
template void WtInvInterpolateKernel_32f<true>(const float*, float*, ptrdiff_t, int32_t, const float*);

namespace {

template <bool kAdd>
VEK_INLINE void Put(float* out, float y) {
  *out = kAdd ? *out + y : y;
}

float EvenOutput(const WtInvFilter& filter) {
  return StartupDot(filter.evenTaps, filter.ring->Window(), filter.evenLength);
}
float OddOutput(const WtInvFilter& filter) {
  return StartupDot(filter.oddTaps, filter.ring->Window() + filter.evenLength - filter.oddLength, filter.oddLength);
}

// Consumes the filter input x and forms the band's next two outputs.
template <bool kAdd>
void WtInvStep_32f(WtInvFilter& filter, float* out, float x) {
  if (filter.phase) {
    Put<kAdd>(out, OddOutput(filter));
    filter.ring->Push(x);
    Put<kAdd>(out + 1, EvenOutput(filter));
  } else {
    filter.ring->Push(x);
    Put<kAdd>(out, EvenOutput(filter));
    Put<kAdd>(out + 1, OddOutput(filter));
  }
}

// The band's next count outputs, one input at a time. Returns the inputs consumed.
template <bool kAdd>
ptrdiff_t WtInvStartup_32f(WtInvFilter& filter, const float* in, float* out, ptrdiff_t count) {
  for (ptrdiff_t p = 0; 2 * p < count - 1; ++p) WtInvStep_32f<kAdd>(filter, out + 2 * p, in[p]);
  if (count % 2) {
    Put<kAdd>(out + count - 1, OddOutput(filter));
    filter.phase = 0;
  }
  return count / 2;
}

// The band's next count outputs (count even) from its filter inputs v, which the band consumes.
template <bool kAdd>
void Segment(WtInvFilter& filter, const float* v, ptrdiff_t count, float* out) {
  const int L = filter.length;
  // Those outputs whose windows reach back before v.
  const ptrdiff_t startup = std::min<ptrdiff_t>(L - (L + filter.phase) % 2, count);
  const ptrdiff_t consumed = WtInvStartup_32f<kAdd>(filter, v, out, startup);
  if (count > startup) {
    WtInvInterpolate_32f<kAdd>(filter.taps, v + consumed, out + startup, count - startup);
    filter.ring->Load(v, count / 2);
    if ((count - startup) % 2) filter.phase = 1;
  }
}

// count inputs of one band, first those its offset holds back, into 2·count outputs.
template <bool kAdd>
void RunBand(WtBandState<WtInvFilter>& band, const float* src, ptrdiff_t count, float* out) {
  WtInvFilter& filter = *band.filter;
  WtDelayRing* const held = band.offsetRing;
  if (!held) return Segment<kAdd>(filter, src, 2 * count, out);
  const ptrdiff_t delay = held->length, pending = std::min(delay, count);
  Segment<kAdd>(filter, held->Window(), 2 * pending, out);
  if (count > pending) Segment<kAdd>(filter, src, 2 * (count - pending), out + 2 * pending);
  if (count >= delay) {
    held->Load(src, count);
  } else {
    for (ptrdiff_t i = 0; i < count; ++i) held->Push(src[i]);
  }
}

template <class Dst>
VekResult Inverse(const float* srcLow, const float* srcHigh, int srcLen, Dst* dst, VekWtInvSetup* state, uint32_t id) {
  if (VekResult error = CheckPointers(state, srcLow, srcHigh, dst)) return error;
  if (!WtStateCheck<WtInvFilter>(state, id)) return vekResultRecordMismatch;
  if (VekResult error = CheckLength(srcLen)) return error;
  const WtHeader<WtInvFilter> header = HeaderOf<WtInvFilter>(state);
  const auto bothBands = [&](ptrdiff_t done, ptrdiff_t count, float* out) {
    RunBand<false>(*header.lowBand, srcLow + done, count, out);
    RunBand<true>(*header.highBand, srcHigh + done, count, out);
  };
  if constexpr (std::same_as<Dst, float>) {
    bothBands(0, srcLen, dst);
  } else {
    for (ptrdiff_t done = 0; done < srcLen; done += kConvBlock / 2) {
      const int count = static_cast<int>(std::min<ptrdiff_t>(srcLen - done, kConvBlock / 2));
      bothBands(done, count, header.convArea);
      ConvertToInteger(header.convArea, dst + 2 * done, 2 * count, vekRoundingNearestEven, 0);
    }
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek::wavelet

namespace wt = vek::wavelet;

// clang-format off
VekResult veksWTInv_32f(const float* srcLow, const float* srcHigh, int srcLen, float* dst, VekWtInvSetup* state) { return wt::Inverse(srcLow, srcHigh, srcLen, dst, state, wt::kInvId32f); }
VekResult veksWTInv_32f8u(const float* srcLow, const float* srcHigh, int srcLen, uint8_t* dst, VekWtInvSetup* state) { return wt::Inverse(srcLow, srcHigh, srcLen, dst, state, wt::kInvId8u); }
VekResult veksWTInv_32f16u(const float* srcLow, const float* srcHigh, int srcLen, uint16_t* dst, VekWtInvSetup* state) { return wt::Inverse(srcLow, srcHigh, srcLen, dst, state, wt::kInvId16u); }
VekResult veksWTInv_32f16s(const float* srcLow, const float* srcHigh, int srcLen, int16_t* dst, VekWtInvSetup* state) { return wt::Inverse(srcLow, srcHigh, srcLen, dst, state, wt::kInvId16s); }
// clang-format on
