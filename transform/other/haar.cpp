// The Haar wavelet: pair averages and pair half-differences, and back.
#include <algorithm>
#include <concepts>
#include <cstring>
#include <utility>

#include "core/checks.h"
#include "simd/memory.h"
#include "simd/nan_order.h"
#include "simd/scale.h"
#include "simd/shuffle.h"
#include "veks/wavelet.h"

namespace vek {
namespace {

// A step of pairs in registers: the samples at even places and at odd places, or one band. The 16-bit samples are
// widened to 32 bits, where sums and differences are exact.
template <class T>
struct HaarLanes;

template <std::floating_point T>
struct HaarLanes<T> {
  using V = simd::Vec<T>;
  static constexpr int kPairs = simd::kWidth<T>;

  static std::pair<V, V> LoadPairs(const T* src) { return Split(simd::Load<V>(src), simd::Load<V>(src + kPairs)); }
  // The first count samples, fewer than 2·kPairs, with zeros above.
  static std::pair<V, V> LoadPairs(const T* src, ptrdiff_t count) {
    const auto part = [=](ptrdiff_t at) { return simd::LoadPartial<V>(src + at, count - at, simd::spare::Zero{}); };
    return Split(part(0), count > kPairs ? part(kPairs) : V{});
  }
  static void StorePairs(T* dst, V even, V odd) {
    const auto pairs = simd::Interleave(even, odd);
    simd::Store(dst, pairs[0]);
    simd::Store(dst + kPairs, pairs[1]);
  }
  static V LoadBand(const T* src) { return simd::Load<V>(src); }
  static void StoreBand(T* dst, V v) { simd::Store(dst, v); }
  static void StoreBand(T* dst, V v, ptrdiff_t count) { simd::StorePartial(dst, v, count); }

 private:
  static std::pair<V, V> Split(V low, V high) {
    const auto parts = simd::Deinterleave(low, high);
    return {parts[0], parts[1]};
  }
};

template <>
struct HaarLanes<int16_t> {
  using V = simd::Vec<int32_t>;
  static constexpr int kPairs = 8;

  static std::pair<V, V> LoadPairs(const int16_t* src) { return Split(simd::Load<V>(src)); }
  // The first count samples, fewer than 16. One past an odd count repeats the last, which makes it a pair with itself.
  static std::pair<V, V> LoadPairs(const int16_t* src, ptrdiff_t count) {
    return Split(simd::As<V>(simd::LoadPartial<simd::Vec<int16_t>>(src, count)));
  }
  // The values saturate to 16 bits on the way out.
  static void StorePairs(int16_t* dst, V even, V odd) {
    const auto narrow = [](V v) { return simd::Clamp(v, INT16_MIN, INT16_MAX); };
    simd::Store(dst, V((narrow(even) & 0xffff) | (narrow(odd) << 16)));
  }
  static V LoadBand(const int16_t* src) { return V(_mm256_cvtepi16_epi32(simd::Load<__m128i>(src))); }
  static void StoreBand(int16_t* dst, V v) { simd::Store(dst, Narrow(v)); }
  static void StoreBand(int16_t* dst, V v, ptrdiff_t count) { simd::StorePartial(dst, Narrow(v), count); }

 private:
  static std::pair<V, V> Split(V pairs) { return {(pairs << 16) >> 16, pairs >> 16}; }
  static simd::Vec<int16_t, 8> Narrow(V v) {
    const __m256i packed = _mm256_packs_epi32(simd::Raw(v), simd::Raw(v));
    return simd::As<simd::Vec<int16_t, 8>>(_mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
  }
};

// The pairs of a signal of len samples into the two bands: (low, high) = op(even, odd). The pairs after the last whole
// step go through the same step, loaded and stored in part. An odd last sample is copied to the low band, or in 16
// bits made a pair with itself, which scales it as the rule for a pair does.
template <class T, class Op>
void ForwardPairs(const T* src, ptrdiff_t len, T* low, T* high, Op op) {
  using Lanes = HaarLanes<T>;
  constexpr int kPairs = Lanes::kPairs;
  const auto step = [&](const T* pairs, T* toLow, T* toHigh) VEK_INLINE_LAMBDA {
    const auto [even, odd] = Lanes::LoadPairs(pairs);
    const auto [l, h] = op(even, odd);
    Lanes::StoreBand(toLow, l);
    Lanes::StoreBand(toHigh, h);
  };
  const ptrdiff_t pairs = len / 2;
  ptrdiff_t k = 0;
  for (; pairs - k >= kPairs; k += kPairs) step(src + 2 * k, low + k, high + k);
  // Copied through a buffer, the rest was read back whole over the narrower stores that filled it, and the load waited
  // for them; clang 16 also made the copies calls of memset and memcpy. On an AMD EPYC of family 26 the 16-bit
  // transform of 7 samples took 18 ns under g++ and 32 under clang that way, 11 under both this way.
  const ptrdiff_t rest = pairs - k, alone = len % 2 && std::integral<T>;
  if (rest + alone > 0) {
    const auto [even, odd] = Lanes::LoadPairs(src + 2 * k, 2 * rest + alone);
    const auto [l, h] = op(even, odd);
    Lanes::StoreBand(low + k, l, rest + alone);
    Lanes::StoreBand(high + k, h, rest);
  }
  if (len % 2 && !std::integral<T>) std::memcpy(low + pairs, src + len - 1, sizeof(T));
}

// The bands into a signal of len samples: (even, odd) = op(low, high). An odd last value of the low band is copied,
// or in 16 bits made a pair with a high value of 0.
template <class T, class Op>
void InversePairs(const T* low, const T* high, T* dst, ptrdiff_t len, Op op) {
  using Lanes = HaarLanes<T>;
  constexpr int kPairs = Lanes::kPairs;
  const auto step = [&](const T* fromLow, const T* fromHigh, T* to) VEK_INLINE_LAMBDA {
    const auto [even, odd] = op(Lanes::LoadBand(fromLow), Lanes::LoadBand(fromHigh));
    Lanes::StorePairs(to, even, odd);
  };
  // The loop counts to an end known before it, which keeps it to one 64-byte line. The rest is taken as the remainder,
  // so that the compiler knows it to be below a step and copies it inline: counted from the loop's end, it could not
  // tell, and the three copies became calls of memcpy.
  const size_t pairs = size_t(len) / 2, rest = pairs % kPairs, whole = pairs - rest;
  for (size_t k = 0; k < whole; k += kPairs) step(low + k, high + k, dst + 2 * k);
  const size_t alone = len % 2 && std::integral<T>;
  if (rest + alone > 0) {
    T fromLow[kPairs] = {}, fromHigh[kPairs] = {}, out[2 * kPairs];
    std::memcpy(fromLow, low + whole, (rest + alone) * sizeof(T));
    std::memcpy(fromHigh, high + whole, rest * sizeof(T));
    step(fromLow, fromHigh, out);
    std::memcpy(dst + 2 * whole, out, (2 * rest + alone) * sizeof(T));
  }
  if (len % 2 && !std::integral<T>) std::memcpy(dst + len - 1, low + pairs, sizeof(T));
}

template <std::floating_point T>
VekResult HaarFwd(const T* src, int len, T* dstLow, T* dstHigh) {
  if (VekResult error = CheckVectors(len, src, dstLow, dstHigh)) return error;
  ForwardPairs(src, len, dstLow, dstHigh, [](auto even, auto odd) VEK_INLINE_LAMBDA {
    // Of two NaNs the half-difference's comes through, in the last pairs as in the others: g++ 12 had put the sum's
    // operands in other places in the two.
    const auto high = (odd - even) * T{0.5};
    return std::pair(simd::nan_order::Add(high, even), high);
  });
  return vekResultOk;
}

template <std::floating_point T>
VekResult HaarInv(const T* srcLow, const T* srcHigh, T* dst, int len) {
  if (VekResult error = CheckVectors(len, srcLow, srcHigh, dst)) return error;
  InversePairs(srcLow, srcHigh, dst, len,
               [](auto low, auto high) VEK_INLINE_LAMBDA { return std::pair(low - high, low + high); });
  return vekResultOk;
}

// No sum or difference of two 16-bit values reaches 2^16 in magnitude.
constexpr int kExactBits = 16;

VekResult HaarFwd16s(const int16_t* src, int len, int16_t* dstLow, int16_t* dstHigh, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dstLow, dstHigh)) return error;
  // The halving joins the scaling. Beyond these bounds every factor gives the same results.
  const int shift = std::clamp(scaleFactor, -2 * kExactBits, 2 * kExactBits) + 1;
  simd::WithScale<int16_t, kExactBits>(shift, [&](auto scale) {
    ForwardPairs(src, len, dstLow, dstHigh, [scale](auto even, auto odd) VEK_INLINE_LAMBDA {
      return std::pair(scale(even + odd), scale(odd - even));
    });
  });
  return vekResultOk;
}

VekResult HaarInv16s(const int16_t* srcLow, const int16_t* srcHigh, int16_t* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, srcLow, srcHigh, dst)) return error;
  simd::WithScale<int16_t, kExactBits>(scaleFactor, [&](auto scale) {
    InversePairs(srcLow, srcHigh, dst, len, [scale](auto low, auto high) VEK_INLINE_LAMBDA {
      return std::pair(scale(low - high), scale(low + high));
    });
  });
  return vekResultOk;
}

}  // namespace
}  // namespace vek

// clang-format off
VekResult veksWTHaarFwd_32f(const float* src, int len, float* dstLow, float* dstHigh) { return vek::HaarFwd(src, len, dstLow, dstHigh); }
VekResult veksWTHaarFwd_64f(const double* src, int len, double* dstLow, double* dstHigh) { return vek::HaarFwd(src, len, dstLow, dstHigh); }
VekResult veksWTHaarFwd_16s_Sfs(const int16_t* src, int len, int16_t* dstLow, int16_t* dstHigh, int scaleFactor) { return vek::HaarFwd16s(src, len, dstLow, dstHigh, scaleFactor); }
VekResult veksWTHaarInv_32f(const float* srcLow, const float* srcHigh, float* dst, int len) { return vek::HaarInv(srcLow, srcHigh, dst, len); }
VekResult veksWTHaarInv_64f(const double* srcLow, const double* srcHigh, double* dst, int len) { return vek::HaarInv(srcLow, srcHigh, dst, len); }
VekResult veksWTHaarInv_16s_Sfs(const int16_t* srcLow, const int16_t* srcHigh, int16_t* dst, int len, int scaleFactor) { return vek::HaarInv16s(srcLow, srcHigh, dst, len, scaleFactor); }
// clang-format on
