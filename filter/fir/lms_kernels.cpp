/*
 * Filters a run of samples with taps that adapt as they go. For each output a dot product of the
 * taps and the window gives the value, and its error against the reference then moves the taps
 * before the window slides by one sample. Output n + 1 depends on the taps that output n left
 * behind, so the outputs must run in order. The float kernel pairs FusedDot with fused updates,
 * and the 16-bit one pairs RoundedDot with updates that round twice.
 */
#include "filter/fir/lms_kernels.h"

#include "simd/convert.h"
#include "simd/memory.h"

namespace vek::fir {
namespace {

using simd::Load;
using simd::MulAdd;
using Eight = simd::Vec<float, 8>;
using Four = simd::Vec<float, 4>;

// V is a vector or a float.
template <class V>
VEK_INLINE V Products(const float* t, const float* w, ptrdiff_t j) {
  return Load<V>(t + j) * Load<V>(w + j);
}
template <class V>
VEK_INLINE V FuseOnto(const float* t, const float* w, ptrdiff_t j, V sum) {
  return MulAdd(Load<V>(t + j), Load<V>(w + j), sum);
}

VEK_INLINE float FusedDot(const float* t, const float* w, ptrdiff_t len) {
  std::array<Eight, 4> sums{};
  ptrdiff_t j = 0;
  for (; j + 32 <= len; j += 32)
    simd::Unroll<4>([&](auto k) VEK_INLINE_LAMBDA { sums[k] = FuseOnto(t, w, j + 8 * k, sums[k]); });
  // sums[1] stays out of this addition because a leftover run of 16 still fuses its second half
  // into it. The low bits of len name what the loop left: 61 taps take 32 in the loop, then 16, 8
  // and 4, and the last one alone.
  Eight eight = sums[3] + (sums[2] + sums[0]);
  if (len & 16) eight = FuseOnto(t, w, j, eight), sums[1] = FuseOnto(t, w, j + 8, sums[1]), j += 16;
  eight += sums[1];
  if (len & 8) eight += Products<Eight>(t, w, j), j += 8;
  Four four = simd::LowHalf(eight) + simd::HighHalf(eight);
  if (len & 4) four = FuseOnto(t, w, j, four), j += 4;
  float sum = (four[0] + four[1]) + (four[2] + four[3]);
  for (; j < len; ++j) sum += Products<float>(t, w, j);
  return sum;
}

VEK_INLINE float RoundedDot(const float* t, const float* w, ptrdiff_t len) {
  ptrdiff_t j = 0;
  if (len < 8) {
    float sum = 0;
    for (; j < len; ++j) sum += Products<float>(t, w, j);
    return sum;
  }
  // Lane r gathers products r and r + 4 of each block of eight.
  Four sums{};
  for (; j + 8 <= len; j += 8) {
    const Eight products = Products<Eight>(t, w, j);
    sums += simd::HighHalf(products) + simd::LowHalf(products);
  }
  // A window one sample past a boundary keeps the sums of its blocks in the lanes of their addresses.
  if (simd::Misalignment(w, sizeof(Four)) == sizeof(float)) sums = Four{sums[3], sums[0], sums[1], sums[2]};
  // The leftovers start at lane 0 even after the rotation, so they join other partial sums there,
  // and the last bits of an output can depend on the address of its window.
  if (len & 4) sums += Products<Four>(t, w, j), j += 4;
  if (len & 2) sums[0] += Products<float>(t, w, j), sums[1] += Products<float>(t, w, j + 1), j += 2;
  if (len & 1) sums[0] += Products<float>(t, w, j);
  return (sums[0] + sums[2]) + (sums[1] + sums[3]);
}

// t += step·w, in the widths in which the next dot product loads the taps.
template <bool kFused>
VEK_INLINE void Adapt(float* t, const float* w, ptrdiff_t len, float step) {
  ptrdiff_t j = 0;
  const auto update = [&]<class V>(V steps) VEK_INLINE_LAMBDA {
    const V tap = Load<V>(t + j), sample = Load<V>(w + j);
    simd::Store(t + j, kFused ? MulAdd(steps, sample, tap) : tap + steps * sample);
    j += simd::kLanes<V>;
  };
#pragma GCC unroll 4
  while (j + 8 <= len) update(simd::Splat<Eight>(step));
  if (len & 4) update(simd::Splat<Four>(step));
  while (j < len) update(step);
}

}  // namespace

void FirLmsKernel(float* taps, ptrdiff_t tapsLen, const float* window, const float* ref, float* dst, ptrdiff_t count,
                  float gain) {
  for (ptrdiff_t n = 0; n < count; ++n) {
    const float y = FusedDot(taps, window + n, tapsLen);
    simd::Store(dst + n, y);
    Adapt<true>(taps, window + n, tapsLen, gain * (Load<float>(ref + n) - y));
  }
}

void FirLmsKernel(float* taps, ptrdiff_t tapsLen, const float* window, const int16_t* ref, int16_t* dst,
                  ptrdiff_t count, float gain) {
  for (ptrdiff_t n = 0; n < count; ++n) {
    const float y = RoundedDot(taps, window + n, tapsLen);
    // The clamp comes before the conversion to an integer, and the error below still uses the
    // unclamped, unrounded y: 40000 is stored as 32767, but the taps move by ref - 40000.
    const float saturated = simd::Clamp(y, INT16_MIN, INT16_MAX);
    simd::Store<int16_t>(dst + n, simd::RoundToInt32(simd::Splat<Four>(saturated))[0]);
    Adapt<false>(taps, window + n, tapsLen, gain * (Load<int16_t>(ref + n) - y));
  }
}

}  // namespace vek::fir
