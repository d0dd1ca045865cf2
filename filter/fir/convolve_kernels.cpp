#include "filter/fir/convolve_kernels.h"

#include "filter/fir/grouped_sums.h"

namespace vek::fir {
namespace {

using simd::Load;
using simd::Unroll;
using simd::Vec;

constexpr int kLanes = simd::kWidth<float>;
constexpr int kGroupTaps = 4;

// `count` outputs from y[first] on, at an end of the convolution, where only x[0] to x[len - 1] exist. Term t of output
// i is h[-kStep·t]·x[i + kStep·t]. The first terms exist in every lane, and the others form a triangle.
template <int kStep, int kVectors>
void EdgeBlock(const float* x, const float* h, ptrdiff_t len, float* y, ptrdiff_t first, int count) {
  const ptrdiff_t terms = kStep < 0 ? first + count : len - first;
  const ptrdiff_t common = count < kVectors * kLanes ? 0 : terms - count + 1;
  std::array<std::array<Vec<float>, kGroupTaps>, kVectors> sums{};
  ptrdiff_t t = 0;
  for (; t + kGroupTaps <= common; t += kGroupTaps) {
    Unroll<kGroupTaps>([&](auto g) VEK_INLINE_LAMBDA {
      const ptrdiff_t shift = kStep * (t + g);
      Unroll<kVectors>([&](auto v) VEK_INLINE_LAMBDA {
        sums[v][g] = simd::MulAdd(Broadcast(h - shift), Load<Vec<float>>(x + first + v * kLanes + shift), sums[v][g]);
      });
    });
  }
  for (; t < terms; ++t) {
    Unroll<kVectors>([&](auto v) VEK_INLINE_LAMBDA {
      const ptrdiff_t start = first + v * kLanes + kStep * t;
      // A negative index wraps to a large one.
      const auto exists = simd::Iota<Vec<uint32_t>>() + static_cast<uint32_t>(start) < static_cast<uint32_t>(len);
      const Vec<float> tap = exists ? Broadcast(h - kStep * t) : Vec<float>{};
      sums[v][0] = simd::MulAdd(tap, _mm256_maskload_ps(x + start, simd::Raw(exists)), sums[v][0]);
    });
  }
  Unroll<kVectors>([&](auto v) VEK_INLINE_LAMBDA {
    const Vec<float> sum = (sums[v][0] + sums[v][1]) + (sums[v][2] + sums[v][3]);
    float* out = y + first + v * kLanes;
    count < kLanes ? simd::StorePartial(out, sum, count) : simd::Store(out, sum);
  });
}

// Blocks begin at the outputs with the most terms, so that the short block is the cheapest.
template <int kStep>
void Edge(const float* x, const float* h, float* y, ptrdiff_t len) {
  ptrdiff_t left = len;
  const auto take = [&](int count) {
    left -= count;
    return kStep < 0 ? left : len - left - count;
  };
  while (left >= 2 * kLanes) EdgeBlock<kStep, 2>(x, h, len, y, take(2 * kLanes), 2 * kLanes);
  while (left > 0) {
    const int count = std::min<ptrdiff_t>(left, kLanes);
    EdgeBlock<kStep, 1>(x, h, len, y, take(count), count);
  }
}

// y[k] = sum of h[m]·x[k - m] for m = 0 to k.
void ConvolveHead_32f(const float* x, const float* h, float* y, ptrdiff_t count) { Edge<-1>(x, h, y, count); }

// y[i] = sum of h[m]·x[count + i - m] for m = i + 1 to count.
void ConvolveTail_32f(const float* x, const float* h, float* y, ptrdiff_t count) { Edge<1>(x, h + count, y, count); }

// Adds the terms of kTaps taps to the outputs first to end - 1, where some of the samples do not exist.
template <int kTaps>
void SweepEdge(const double* x, ptrdiff_t xLen, const double* h, double* y, ptrdiff_t first, ptrdiff_t end) {
  for (ptrdiff_t p = first; p < end; ++p) {
    double sum = Load<double>(y + p);
    for (int t = 0; t < kTaps; ++t)
      if (p - t >= 0 && p - t < xLen) sum += Load<double>(h + t) * Load<double>(x + p - t);
    simd::Store(y + p, sum);
  }
}

// Adds the convolution of x with kTaps taps, which stay in registers.
template <int kTaps>
void Sweep(const double* x, ptrdiff_t xLen, const double* h, double* y) {
  constexpr int kEdge = kTaps - 1;
  std::array<Vec<double>, kTaps> taps;
  Unroll<kTaps>([&](auto t) VEK_INLINE_LAMBDA { taps[t] = Broadcast(h + t); });
  SweepEdge<kTaps>(x, xLen, h, y, 0, kEdge);
  simd::ForEachBlock<simd::kWidth<double>>(xLen - kEdge, [&](auto block, auto) VEK_INLINE_LAMBDA {
    const auto term = [&](int t) VEK_INLINE_LAMBDA { return taps[t] * block.Load(x + kEdge - t); };
    Vec<double> sum = block.Load(y + kEdge);
    if constexpr (kTaps == 4) sum = ((term(3) + term(2)) + sum) + (term(0) + term(1));
    if constexpr (kTaps == 3) sum = (term(2) + term(1)) + (term(0) + sum);
    if constexpr (kTaps == 2) sum = (term(1) + term(0)) + sum;
    if constexpr (kTaps == 1) sum = term(0) + sum;
    block.Store(y + kEdge, sum);
  });
  SweepEdge<kTaps>(x, xLen, h, y, xLen, xLen + kEdge);
}

}  // namespace

// The last one to four outputs of full overlap are running sums.
void ConvolveDirect_32f(const float* x, ptrdiff_t xLen, const float* h, ptrdiff_t hLen, float* y) {
  const ptrdiff_t edge = hLen - 1, body = xLen - edge;
  const BlockCounts blocks(body - 1, 4);
  ConvolveHead_32f(x, h, y, edge);
  FullOverlap({h + edge, -1}, hLen, x, y + edge)
      .Fused(blocks.fused)
      .Unfused(blocks.unfused)
      .Running(body - blocks.fused - blocks.unfused);
  ConvolveTail_32f(x + body, h, y + xLen, edge);
}

void ConvolveDirect_64f(const double* x, ptrdiff_t xLen, const double* h, ptrdiff_t hLen, double* y) {
  constexpr int kMinGroupedLen = 8;
  ptrdiff_t t = 0;
  if (xLen >= kMinGroupedLen && simd::IsAligned(y, sizeof(double))) {
    for (; t + kGroupTaps <= hLen; t += kGroupTaps) Sweep<kGroupTaps>(x, xLen, h + t, y + t);
    if (hLen - t == 3) return Sweep<3>(x, xLen, h + t, y + t);
    if (hLen - t == 2) return Sweep<2>(x, xLen, h + t, y + t);
  }
  for (; t < hLen; ++t) Sweep<1>(x, xLen, h + t, y + t);
}

}  // namespace vek::fir
