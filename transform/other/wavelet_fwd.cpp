// Wavelet analysis: two filters, each decimated by two, over a stream.
//
// The outputs whose windows reach back into a band's ring are formed one sample at a time, in double precision; all
// others by the decimating kernel, straight from where the samples lie.
#include <algorithm>
#include <array>
#include <concepts>

#include "core/checks.h"
#include "core/convert.h"
#include "simd/memory.h"
#include "transform/other/wavelet_state.h"

namespace vek::wavelet {
namespace {

using V8 = simd::Vec<float, 8>;
using V4 = simd::Vec<float, 4>;

// The window x[0 .. L-1], oldest first, against the taps h in their given order, from +0.
float SequentialSum(const float* x, const float* h, int L) {
  float sum = 0.0f;
  for (int i = 0; i < L; ++i) sum = sum + x[i] * h[L - 1 - i];
  return sum;
}

// The products at even places and those at odd places summed apart, each oldest first, then added. From 5 taps on
// both sums start from +0, as the vector accumulators do.
float TwoLaneSum(const float* x, const float* pairs, int L) {
  const int groups = (L + 1) / 2;
  const float start = 0.0f;
  float a = L >= 5 ? start + x[0] * pairs[0] : x[0] * pairs[0];
  float b = L >= 5 ? start + x[1] * pairs[1] : x[1] * pairs[1];
  for (int j = 1; j < groups; ++j) {
    a = a + x[2 * j] * pairs[4 * j];
    if (2 * j + 1 < L) b = b + x[2 * j + 1] * pairs[4 * j + 1];
  }
  return a + b;
}

template <class V>
VEK_INLINE V Group(const float* pairs, int j) {
  if constexpr (sizeof(V) == 32) return _mm256_broadcast_ps(reinterpret_cast<const __m128*>(pairs + 4 * j));
  if constexpr (sizeof(V) == 16) return _mm_load_ps(pairs + 4 * j);
}

// Two-lane sums of kLanes/2 outputs per accumulator: lanes (A_k, B_k, A_k+1, B_k+1) for neighbouring outputs, whose
// windows begin at w and w + 2. For odd L the last group's pad is left out, so that no neighbour leaks in.
template <class V, size_t kCount>
VEK_INLINE void TwoLaneBlock(const float* w, const float* pairs, int L, std::array<V, kCount>& acc) {
  constexpr int kStep = simd::kLanes<V>;
  const int groups = (L + 1) / 2, odd = L % 2;
  V g = Group<V>(pairs, 0);
  simd::Unroll<kCount>([&](auto v) VEK_INLINE_LAMBDA {
    const V product = simd::Load<V>(w + kStep * v) * g;
    acc[v] = L >= 5 ? V{} + product : product;
  });
  for (int j = 1; j < groups - odd; ++j) {
    g = Group<V>(pairs, j);
    simd::Unroll<kCount>([&](auto v) VEK_INLINE_LAMBDA { acc[v] = acc[v] + simd::Load<V>(w + kStep * v + 2 * j) * g; });
  }
  if (odd) {
    g = Group<V>(pairs, groups - 1);
    simd::Unroll<kCount>([&](auto v) VEK_INLINE_LAMBDA {
      const V sum = acc[v] + simd::Load<V>(w + kStep * v + 2 * groups - 2) * g;
      if constexpr (sizeof(V) == 32) acc[v] = _mm256_blend_ps(acc[v], sum, 0x55);
      if constexpr (sizeof(V) == 16) acc[v] = _mm_blend_ps(acc[v], sum, 0x5);
    });
  }
}

// 4·kCount outputs, kCount even.
template <int kCount>
VEK_INLINE void Block(const float* w, float* out, const float* pairs, int L) {
  std::array<V8, kCount> acc;
  TwoLaneBlock(w, pairs, L, acc);
  simd::Unroll<kCount / 2>([&](auto v) VEK_INLINE_LAMBDA {
    const __m256 sums = _mm256_hadd_ps(acc[2 * v], acc[2 * v + 1]);
    simd::Store(out + 8 * v, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(sums), 0xd8)));
  });
}

VEK_INLINE void PairBlock(const float* w, float* out, const float* pairs, int L) {
  std::array<V4, 1> acc;
  TwoLaneBlock(w, pairs, L, acc);
  const V4 sums = _mm_hadd_ps(acc[0], acc[0]);
  simd::Store(out, simd::Vec<float, 2>{sums[0], sums[1]});
}

}  // namespace

// out[k] = Σ x[w_k + i]·h[L-1-i] with w_k = p - (L-1) + 2k, for L >= 2. The order of each sum depends on the output's
// place: a head up to a 16-byte boundary and the last output of an odd L go in sequence, the body in two lanes.
void WtFwdDecimateKernel_32f(const float* p, float* out, int32_t count, const float* taps, int32_t L,
                             const float* pairTable) {
  const float* const w = p - (L - 1);
  // The vector steps read one sample past the window of an odd L, which only a later output may own.
  const ptrdiff_t body = count - L % 2;
  const ptrdiff_t head = std::min(body, simd::HeadToAlignment<simd::Unaligned::kAllHead>(out, 16));
  ptrdiff_t k = 0;
  for (; k < head; ++k) out[k] = SequentialSum(w + 2 * k, taps, L);
  for (; body - k >= 16; k += 16) Block<4>(w + 2 * k, out + k, pairTable, L);
  for (; body - k >= 8; k += 8) Block<2>(w + 2 * k, out + k, pairTable, L);
  for (; body - k >= 2; k += 2) PairBlock(w + 2 * k, out + k, pairTable, L);
  if (k < body) {
    const bool twoLane = L == 2 || L == 4 || L % 2;
    out[k] = twoLane ? TwoLaneSum(w + 2 * k, pairTable, L) : SequentialSum(w + 2 * k, taps, L);
  }
  if (L % 2) out[count - 1] = SequentialSum(w + 2 * (count - 1), taps, L);
}

// count outputs of the band whose newest sample for output 0 is p.
void WtFwdDecimate_32f(const WtFilterTaps* taps, const float* p, float* out, int32_t count) {
  if (taps->length > 1) return WtFwdDecimateKernel_32f(p, out, count, taps->taps, taps->length, taps->table);
  const float h0 = taps->taps[0];
  ptrdiff_t k = 0;
  // A block reads the sample after its last one, which the next output owns.
  for (; count - k > 8; k += 8) {
    const __m256 a = simd::Load<V8>(p + 2 * k), b = simd::Load<V8>(p + 2 * k + 8);
    const __m256 even = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(a, b, 0x88)), 0xd8));
    simd::Store(out + k, V8(even) * h0);
  }
  for (; k < count; ++k) out[k] = h0 * p[2 * k];
}

namespace {

float StartupOutput(const WtFwdFilter& filter) {
  return StartupDot(filter.reversedTaps, filter.ring->Window(), filter.length);
}

// Pushes two samples and forms the one output they complete.
float WtFwdStartupPair_32f(WtFwdFilter* filter, const float* pair) {
  WtDelayRing& ring = *filter->ring;
  ring.Push(pair[0]);
  float y = 0;
  if (filter->phase == 0) y = StartupOutput(*filter);
  ring.Push(pair[1]);
  if (filter->phase == 1) y = StartupOutput(*filter);
  return y;
}

// Pushes the n samples of run one at a time, and writes the outputs they complete.
int32_t WtFwdStartupRun_32f(WtFwdFilter* filter, const float* run, int32_t n, float* out) {
  int32_t outputs = 0, i = 0;
  for (; n - i >= 2; i += 2) out[outputs++] = WtFwdStartupPair_32f(filter, run + i);
  if (i < n) {
    filter->ring->Push(run[i]);
    if (filter->phase == 0) out[outputs++] = StartupOutput(*filter);
    filter->phase ^= 1;
  }
  return outputs;
}

// n samples z that enter a band's filter, contiguous. Returns the outputs written to out.
ptrdiff_t Run(WtFwdFilter& filter, const float* z, ptrdiff_t n, float* out) {
  const int L = filter.length;
  const uint32_t phase = filter.phase;
  // The first output sample whose whole window lies in the run.
  const ptrdiff_t startup = std::min<ptrdiff_t>(n, L - ((L % 2) ^ phase));
  const ptrdiff_t outputs = (n - phase + 1) / 2;
  const ptrdiff_t first = WtFwdStartupRun_32f(&filter, z, startup, out);
  if (n > startup) {
    WtFwdDecimate_32f(filter.taps, z + startup, out + first, outputs - first);
    filter.ring->Load(z, n);
    filter.phase ^= (n - startup) % 2;
  }
  return outputs;
}

// An even number of samples through one band: first those its offset holds back, then the block's own.
void RunBlock(WtBandState<WtFwdFilter>& band, const float* x, ptrdiff_t count, float* out) {
  WtFwdFilter& filter = *band.filter;
  WtDelayRing* const held = band.offsetRing;
  if (!held) {
    Run(filter, x, count, out);
    return;
  }
  const ptrdiff_t delay = held->length, pending = std::min(delay, count);
  out += Run(filter, held->Window(), pending, out);
  if (count > pending) Run(filter, x, count - pending, out);
  if (count >= delay) {
    held->Load(x, count);
  } else {
    for (ptrdiff_t i = 0; i < count; ++i) held->Push(x[i]);
  }
}

template <class Src>
VekResult Forward(const Src* src, float* dstLow, float* dstHigh, int dstLen, VekWtFwdSetup* state, uint32_t id) {
  if (VekResult error = CheckPointers(state, src, dstLow, dstHigh)) return error;
  if (!WtStateCheck<WtFwdFilter>(state, id)) return vekResultRecordMismatch;
  if (VekResult error = CheckLength(dstLen)) return error;
  const WtHeader<WtFwdFilter> header = HeaderOf<WtFwdFilter>(state);
  const auto bothBands = [&](const float* x, ptrdiff_t outputs, ptrdiff_t done) {
    RunBlock(*header.lowBand, x, 2 * outputs, dstLow + done);
    RunBlock(*header.highBand, x, 2 * outputs, dstHigh + done);
  };
  if constexpr (std::same_as<Src, float>) {
    bothBands(src, dstLen, 0);
  } else {
    for (ptrdiff_t done = 0; done < dstLen; done += kConvBlock / 2) {
      const int outputs = static_cast<int>(std::min<ptrdiff_t>(dstLen - done, kConvBlock / 2));
      ConvertToFloat(src + 2 * done, header.convArea, 2 * outputs);
      bothBands(header.convArea, outputs, done);
    }
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek::wavelet

namespace wt = vek::wavelet;

// clang-format off
VekResult veksWTFwd_32f(const float* src, float* dstLow, float* dstHigh, int dstLen, VekWtFwdSetup* state) { return wt::Forward(src, dstLow, dstHigh, dstLen, state, wt::kFwdId32f); }
VekResult veksWTFwd_8u32f(const uint8_t* src, float* dstLow, float* dstHigh, int dstLen, VekWtFwdSetup* state) { return wt::Forward(src, dstLow, dstHigh, dstLen, state, wt::kFwdId8u); }
VekResult veksWTFwd_16u32f(const uint16_t* src, float* dstLow, float* dstHigh, int dstLen, VekWtFwdSetup* state) { return wt::Forward(src, dstLow, dstHigh, dstLen, state, wt::kFwdId16u); }
VekResult veksWTFwd_16s32f(const int16_t* src, float* dstLow, float* dstHigh, int dstLen, VekWtFwdSetup* state) { return wt::Forward(src, dstLow, dstHigh, dstLen, state, wt::kFwdId16s); }
// clang-format on
