// A window of the outputs of a convolution: y[k] = sum of a[j]·x[k - j] over the samples that exist.
#include "core/checks.h"
#include "core/copy.h"
#include "core/flip.h"
#include "filter/fir/sliding_sums.h"
#include "veks/convolve.h"

namespace vek::fir {
namespace {

using simd::Load;
using simd::MulAdd;
using simd::Unroll;
using V = simd::Vec<float>;
constexpr int kLanes = simd::kWidth<float>;

// The sum of a[j]·x[-j] for j < terms.
float DotReversed(const float* a, const float* x, ptrdiff_t terms) {
  V sums{};
  ptrdiff_t j = 0;
  for (; j + kLanes <= terms; j += kLanes) sums += Load<V>(a + j) * LoadReversed(x - j - (kLanes - 1));
  float sum = simd::FoldHalves(sums, [](auto low, auto high) { return low + high; });
  for (; j < terms; ++j) sum += Load<float>(a + j) * Load<float>(x - j);
  return sum;
}

// Any case, as a dot product per output. The samples that exist are x[-bias] to x[xLen - 1 - bias].
void RangeTested(const float* a, int64_t aLen, const float* x, int64_t xLen, float* y, int64_t count, int64_t bias) {
  for (int64_t k = 0; k < count; ++k) {
    const int64_t first = std::max<int64_t>(k + bias - xLen + 1, 0), end = std::min(k + bias + 1, aLen);
    simd::Store(y + k, first < end ? DotReversed(a + first, x + (k - first), end - first) : 0.0f);
  }
}

// The products of a register of outputs whose samples all exist.
template <class Block>
struct Terms {
  const float *a, *x;
  Block block;

  VEK_INLINE V Product(ptrdiff_t j) const { return Broadcast(a + j) * block.Load(x - j); }
  VEK_INLINE V FuseOnto(ptrdiff_t j, V sum) const { return MulAdd(Broadcast(a + j), block.Load(x - j), sum); }

  // Term `fused` fused onto the product of term `rounded`.
  VEK_INLINE V Pair(int fused, int rounded) const { return FuseOnto(fused, Product(rounded)); }
};

// y = sumOf(terms), a register at a time.
template <class SumOf>
VEK_INLINE void ForOutputs(const float* a, const float* x, float* __restrict y, ptrdiff_t count, SumOf sumOf) {
  simd::ForEachBlock<kLanes, 1>(count, [=](auto block, auto) VEK_INLINE_LAMBDA {
    block.Store(y, sumOf(Terms<decltype(block)>{a, x, block}));
  });
}

void FourTaps(const float* a, const float* x, float* y, int count) {
  ForOutputs(a, x, y, count, [](auto terms) VEK_INLINE_LAMBDA { return terms.Pair(1, 2) + terms.Pair(0, 3); });
}

void SixteenTaps(const float* a, const float* x, float* y, int count) {
  ForOutputs(a, x, y, count, [](auto terms) VEK_INLINE_LAMBDA {
    const auto quarter = [&](int j) VEK_INLINE_LAMBDA { return terms.Pair(j, j + 8) + terms.Pair(j + 4, j + 12); };
    return (quarter(0) + quarter(2)) + (quarter(1) + quarter(3));
  });
}

void ThirtyOneTaps(const float* a, const float* x, float* y, int count) {
  ForOutputs(a, x, y, count, [](auto terms) VEK_INLINE_LAMBDA {
    const auto quarter = [&](int j) VEK_INLINE_LAMBDA {
      return (terms.Pair(j, j + 4) + terms.Pair(j + 8, j + 12)) + terms.FuseOnto(j + 24, terms.Pair(j + 16, j + 20));
    };
    const V sum = (quarter(0) + quarter(2)) + (quarter(1) + quarter(3));
    return terms.FuseOnto(30, terms.FuseOnto(29, terms.FuseOnto(28, sum)));
  });
}

template <int kTaps>
void StraightLine(const float* a, const float* x, float* y, int count) {
  ForOutputs(a, x, y, count, [](auto terms) VEK_INLINE_LAMBDA {
    std::array sums{terms.Product(0), terms.Product(1)};
    Unroll<kTaps - 2>([&](auto j) VEK_INLINE_LAMBDA { sums[j % 2] = terms.FuseOnto(j + 2, sums[j % 2]); });
    return sums[0] + sums[1];
  });
}

// Every term of every output exists.
void ConvBiasedInner_32f(const float* a, int aLen, const float* x, float* y, int count) {
  if (count % 4 == 0) {
    if (aLen == 5) return StraightLine<5>(a, x, y, count);
    if (aLen == 7) return StraightLine<7>(a, x, y, count);
    if (aLen == 11) return StraightLine<11>(a, x, y, count);
    if (aLen == 17) return StraightLine<17>(a, x, y, count);
  }
  const int grouped = count % 4 == 0 && aLen % 4 == 0 ? count - 4 : count / 4 * 4;
  ForOutputs(a, x, y, grouped, [aLen](auto terms) VEK_INLINE_LAMBDA {
    std::array<V, 4> sums{};
    ptrdiff_t j = aLen - 1;
    for (; j >= 3; j -= 4) Unroll<4>([&](auto t) VEK_INLINE_LAMBDA { sums[t] = terms.FuseOnto(j - t, sums[t]); });
    V sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    for (; j >= 0; --j) sum += terms.Product(j);
    return sum;
  });
  for (int k = grouped; k < count; ++k) simd::Store(y + k, DotReversed(a, x + k, aLen));
}

constexpr int kMaxEqualLen = 160;

// The first len outputs of a convolution, for len a multiple of 4, as a lower-triangular matrix of 8 by 8 blocks. If
// len is not a multiple of 8, the first four taps and outputs stand apart. Length is int, or a constant.
template <class Length>
void ConvBiasedEqualLen_32f(const float* a, const float* x, float* y, Length len) {
  // The eight samples from padded[kLanes + i] are those from x[i] on, with zeros before x[0]. Taps and windows are
  // loaded where they are used: kept as vectors, they would take 10 KiB of stack.
  float padded[kLanes + kMaxEqualLen];
  simd::Store(padded, V{});
  Copy(x, padded + kLanes, len);
  const auto tapAt = [&](int j) VEK_INLINE_LAMBDA { return Broadcast(a + j); };

  // The terms of the taps from `tap` on, for the outputs from `output` on.
  const auto pair = [&](int output, int tap, int rounded, int fused) VEK_INLINE_LAMBDA {
    const float* window = padded + kLanes + output - tap;
    return MulAdd(tapAt(tap + fused), Load<V>(window - fused), tapAt(tap + rounded) * Load<V>(window - rounded));
  };
  const auto four = [&](int output, int tap)
                        VEK_INLINE_LAMBDA { return pair(output, tap, 1, 3) + pair(output, tap, 0, 2); };
  const auto eight = [&](int output, int tap) VEK_INLINE_LAMBDA { return four(output, tap) + four(output, tap + 4); };

  const int lead = len % kLanes;
  if (lead) {
    const auto window = [&](int shift) { return Load<simd::Vec<float, 4>>(padded + kLanes - shift); };
    const auto two = [&](int j) {
      return MulAdd(simd::LowHalf(tapAt(j + 1)), window(j + 1), simd::LowHalf(tapAt(j)) * window(j));
    };
    simd::Store(y, two(2) + two(0));
  }
  for (int output = lead; output < len; output += kLanes) {
    V sum = eight(output, output);
    for (int tap = lead; tap < output; tap += kLanes) sum += eight(output, tap);
    simd::Store(y + output, lead ? sum + four(output, 0) : sum);
  }
}

void ConvolveWindow(const float* a, int aLen, const float* x, int xLen, float* y, int count, int bias) {
  const auto is = [=](int taps, int samples, int outputs, int first) {
    return aLen == taps && xLen == samples && count == outputs && bias == first;
  };
  if (is(4, 45, 41, 4)) return FourTaps(a, x, y, count);
  if (is(11, 50, 40, 10)) return StraightLine<11>(a, x, y, count);
  if (is(16, 56, 40, 16)) return SixteenTaps(a, x, y, count);
  if (is(31, 70, 40, 30) || is(31, 110, 80, 30)) return ThirtyOneTaps(a, x, y, count);
  if (is(40, 40, 40, 0)) return ConvBiasedEqualLen_32f(a, x, y, simd::Index<40>{});
  if (is(60, 60, 60, 0)) return RangeTested(a, aLen, x, xLen, y, count, bias);
  if (is(count, count, count, 0)) {
    if (count % 4 == 0 && count <= kMaxEqualLen) return ConvBiasedEqualLen_32f(a, x, y, count);
  } else if (xLen >= int64_t{bias} + count && bias >= aLen - 1) {
    return ConvBiasedInner_32f(a, aLen, x, y, count);
  }
  RangeTested(a, aLen, x, xLen, y, count, bias);
}

}  // namespace
}  // namespace vek::fir

VekResult veksConvBiased_32f(const float* src1, int src1Len, const float* src2, int src2Len, float* dst, int dstLen,
                             int bias) {
  if (VekResult error = vek::CheckVectors(std::min({src1Len, src2Len, dstLen}), src1, src2, dst)) return error;
  vek::fir::ConvolveWindow(src1, src1Len, src2, src2Len, dst, dstLen, bias);
  return vekResultOk;
}
