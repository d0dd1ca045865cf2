#include "filter/fir/single_rate_kernels.h"

#include "simd/complex.h"

namespace vek::fir {
namespace {

using simd::Load;
using simd::MulAdd;
using simd::Unroll;
using simd::Vec;

// Short real filters, and all complex ones: passes of up to four taps, which stay in registers while the samples and
// the outputs stream by.

constexpr int kPassTaps = 4;

// A pass covers this much of the output, so that the next finds it in the first-level cache.
constexpr int kStripBytes = 8192;

// The imaginary parts of a tap as a factor of a product that is rounded alone. Those of 32fc are negated as they are
// loaded, so they are held in a register: clang would otherwise negate the rounded product, which rounds the other way
// in the directed modes. A fused product is the same either way.
template <class V>
VEK_INLINE V ImaginaryFactor(V im) {
  if constexpr (std::same_as<simd::Lane<V>, float>) return simd::Pin(im);
  return im;
}

// h·z = re·z + swapped(im·z), where im holds (Im h, -Im h).
template <class V>
struct ComplexTap {
  V re, im;

  VEK_INLINE V operator*(V z) const { return MulAdd(z, re, simd::SwapParts(z * ImaginaryFactor(im))); }
};

// Like SpacedTaps, this begins with the tap of the oldest sample.
template <class T>
struct ComplexTaps {
  const Part<T>* first;

  VEK_INLINE ComplexTap<Register<T>> operator[](ptrdiff_t k) const {
    using Four = Vec<Part<T>, 4>;
    const Part<T>* tap = first - k * kComplexTapParts;
    const Four re = Load<Four>(tap), im = Load<Four>(tap + 4);
    if constexpr (std::same_as<T, Vek32fc>) {
      return {simd::Join(re, re), -simd::Join(im, im)};
    } else {
      return {re, im};
    }
  }
};

template <simd::Vector V, size_t kTaps>
VEK_INLINE V SumOfProducts(std::array<V, kTaps> h, std::array<V, kTaps> x) {
  V sum = h[0] * x[0];
  Unroll<kTaps - 1>([&](auto k) VEK_INLINE_LAMBDA { sum = MulAdd(h[k + 1], x[k + 1], sum); });
  return sum;
}

// One swap serves all the taps.
template <class V, size_t kTaps>
VEK_INLINE V SumOfProducts(std::array<ComplexTap<V>, kTaps> h, std::array<V, kTaps> x) {
  V sum = ImaginaryFactor(h[0].im) * x[0];
  Unroll<kTaps - 1>([&](auto k) VEK_INLINE_LAMBDA { sum = MulAdd(h[k + 1].im, x[k + 1], sum); });
  sum = simd::SwapParts(sum);
  Unroll<kTaps>([&](auto k) VEK_INLINE_LAMBDA { sum = MulAdd(h[k].re, x[k], sum); });
  return sum;
}

// Stores, or adds to y, the terms of the kTaps taps from firstTap on.
template <int kTaps, bool kAdd, class Taps, class T>
void Pass(Taps taps, ptrdiff_t firstTap, const T* x, T* y, ptrdiff_t count) {
  std::array<decltype(taps[0]), kTaps> h;
  Unroll<kTaps>([&](auto k) VEK_INLINE_LAMBDA { h[k] = taps[firstTap + k]; });
  x += firstTap;
  simd::ForEachBlock<simd::kWidth<T>>(count, [&](auto block, auto) VEK_INLINE_LAMBDA {
    std::array<Register<T>, kTaps> samples;
    Unroll<kTaps>([&](auto k) VEK_INLINE_LAMBDA { samples[k] = simd::Pin(block.Load(x + k)); });
    const Register<T> sum = SumOfProducts(h, samples);
    block.Store(y, kAdd ? block.Load(y) + sum : sum);
  });
}

template <bool kAdd, class Taps, class T>
void PassFrom(Taps taps, ptrdiff_t tapsLen, ptrdiff_t firstTap, const T* x, T* y, ptrdiff_t count) {
  const ptrdiff_t left = tapsLen - firstTap;
  if (left == 1) return Pass<1, kAdd>(taps, firstTap, x, y, count);
  if (left == 2) return Pass<2, kAdd>(taps, firstTap, x, y, count);
  if (left == 3) return Pass<3, kAdd>(taps, firstTap, x, y, count);
  Pass<kPassTaps, kAdd>(taps, firstTap, x, y, count);
}

// The sum of one pass of kTaps taps from firstTap on, for one block of outputs.
template <int kTaps, class Taps, class T, class Block>
VEK_INLINE Register<T> PassSum(Taps taps, ptrdiff_t firstTap, const T* x, Block block) {
  std::array<decltype(taps[0]), kTaps> h;
  std::array<Register<T>, kTaps> samples;
  Unroll<kTaps>([&](auto k) VEK_INLINE_LAMBDA {
    h[k] = taps[firstTap + k];
    samples[k] = simd::Pin(block.Load(x + firstTap + k));
  });
  return SumOfProducts(h, samples);
}

// Up to this many outputs, a block goes through all the passes before the next block, its sum in a register; the
// pass loops would cost more to set up. The sums are those of the passes, to the bit.
constexpr ptrdiff_t kFewOutputs = 64;

template <class Taps, class T>
void AllPassesInTurn(Taps taps, ptrdiff_t tapsLen, const T* x, T* y, ptrdiff_t count) {
  const ptrdiff_t whole = tapsLen / kPassTaps * kPassTaps, rest = tapsLen - whole;
  simd::ForEachBlock<simd::kWidth<T>, 1>(count, [&](auto block, auto) VEK_INLINE_LAMBDA {
    const auto pass = [&](ptrdiff_t k) VEK_INLINE_LAMBDA { return PassSum<kPassTaps>(taps, k, x, block); };
    Register<T> sum = whole ? pass(0) : Register<T>{};
    ptrdiff_t k = kPassTaps;
    for (; k + 2 * kPassTaps <= whole; k += 2 * kPassTaps) sum = (sum + pass(k)) + pass(k + kPassTaps);
    if (k < whole) sum = sum + pass(k);
    const auto last = [&](auto count) VEK_INLINE_LAMBDA {
      const Register<T> pass = PassSum<count>(taps, whole, x, block);
      // The pass that is added is held in a register: clang would otherwise add the last pass to -0 where it is all
      // the sum, which in the downward mode turns a +0 into -0.
      sum = whole == 0 ? pass : sum + simd::Pin(pass);
    };
    simd::WithConstant<1, 2, 3>(simd::kOrNothing, rest, last);
    block.Store(y, sum);
  });
}

// Outputs are running sums until y is aligned to two registers (64fc) or one, and throughout if the arrays are not
// aligned to their elements.
template <class Taps, class T>
void FilterInPasses(Taps taps, ptrdiff_t tapsLen, const T* x, T* y, ptrdiff_t count) {
  constexpr bool kWide = std::same_as<T, Vek64fc>;
  constexpr ptrdiff_t kStrip = kStripBytes / sizeof(T);
  const bool aligned = simd::IsAligned(y, sizeof(T)) && (kWide || simd::IsAligned(x, sizeof(T)));
  const ptrdiff_t head = aligned ? std::min(count, simd::HeadToAlignment(y, kWide ? 64 : 32)) : count;
  RunningSums(taps, tapsLen, x, y, head);
  if (count - head <= kFewOutputs) return AllPassesInTurn(taps, tapsLen, x + head, y + head, count - head);
  for (ptrdiff_t i = head; i < count; i += kStrip) {
    const ptrdiff_t strip = std::min(kStrip, count - i);
    PassFrom<false>(taps, tapsLen, 0, x + i, y + i, strip);
    for (ptrdiff_t k = kPassTaps; k < tapsLen; k += kPassTaps) PassFrom<true>(taps, tapsLen, k, x + i, y + i, strip);
  }
}

// Long single-precision filters. Lane j of row k is the tap that output i + j applies to x[i + k], so a row times one
// broadcast sample advances a group of eight outputs.

constexpr int kGroup = simd::kWidth<float>;

// kGroups groups, each as kSums partial sums that take the rows in turn.
template <int kGroups, int kSums>
VEK_INLINE void RowGroups(const float* rows, ptrdiff_t tapsLen, const float* x, float* y) {
  std::array<std::array<Vec<float>, kGroups>, kSums> sums{};
  const auto addRow = [&](ptrdiff_t k, int s) VEK_INLINE_LAMBDA {
    const auto row = simd::LoadPinned<Vec<float>>(rows + k * kGroup);
    Unroll<kGroups>([&](auto g)
                        VEK_INLINE_LAMBDA { sums[s][g] = MulAdd(row, Broadcast(x + g * kGroup + k), sums[s][g]); });
  };
  const ptrdiff_t rowCount = tapsLen + kGroup - 1;
  ptrdiff_t k = 0;
  for (; k + kSums <= rowCount; k += kSums) Unroll<kSums>([&](auto s) VEK_INLINE_LAMBDA { addRow(k + s, s); });
  if (k < rowCount) addRow(k, 0);
  Unroll<kGroups>([&](auto g) VEK_INLINE_LAMBDA {
    simd::Store(y + g * kGroup, kSums == 1 ? sums[0][g] : sums[0][g] + sums[kSums - 1][g]);
  });
}

// count is a multiple of kGroup.
template <int kSums>
void RowSums(const float* rows, ptrdiff_t tapsLen, const float* x, float* y, ptrdiff_t count) {
  constexpr int kGroups = 4;
  ptrdiff_t i = 0;
  for (; i + kGroups * kGroup <= count; i += kGroups * kGroup) RowGroups<kGroups, kSums>(rows, tapsLen, x + i, y + i);
  for (; i < count; i += kGroup) RowGroups<1, kSums>(rows, tapsLen, x + i, y + i);
}

// After a head that aligns y come blocks of 16 outputs with an even and an odd sum each, then groups with one sum.
void FirSrDirectLong(const float* rows, ptrdiff_t tapsLen, const float* x, float* y, ptrdiff_t count) {
  constexpr int kBlock = 2 * kGroup, kMinTail = 4;
  ptrdiff_t head = 0, blocks = 0, groups = count / kGroup * kGroup;
  if (simd::IsAligned(x, sizeof(float))) {
    if (!simd::IsAligned(y, 32)) head = std::min<ptrdiff_t>(count, kBlock - simd::Misalignment(y, 32) / sizeof(float));
    const ptrdiff_t body = std::max<ptrdiff_t>(count - head - kMinTail, 0);
    blocks = body / kBlock * kBlock;
    groups = blocks ? (body - blocks) / kGroup * kGroup : 0;
  }
  const SpacedTaps<float> firstLane{rows, kGroup};
  const ptrdiff_t tail = head + blocks + groups;
  RunningSums(firstLane, tapsLen, x, y, head);
  RowSums<2>(rows, tapsLen, x + head, y + head, blocks);
  RowSums<1>(rows, tapsLen, x + head + blocks, y + head + blocks, groups);
  RunningSums(firstLane, tapsLen, x + tail, y + tail, count - tail);
}

// Long double-precision filters. The first copy of the taps serves the even outputs and the second, one place later,
// the odd outputs from the same sample vectors. Two lanes hold each output: its even and its odd terms.

constexpr int kChunkPairs = 32, kChunkBlock = 8;

// Stores, or adds to y, the terms of kPairs pairs of each copy. count is a multiple of kChunkBlock.
template <int kPairs>
void Chunk(const double* even, const double* odd, const double* x, double* y, ptrdiff_t count, bool add) {
  using V = Vec<double>;
  for (; count > 0; count -= kChunkBlock, x += kChunkBlock, y += kChunkBlock) {
    V sums[2][4] = {};
#pragma GCC unroll 32
    for (int j = 0; j < kPairs; ++j) {
      const V a = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(even + 2 * j));
      const V b = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(odd + 2 * j));
      const V low = simd::LoadPinned<V>(x + 2 * j), high = simd::LoadPinned<V>(x + 2 * j + 4);
      V* sum = sums[j % 2];
      sum[0] = MulAdd(a, low, sum[0]), sum[1] = MulAdd(b, low, sum[1]);
      sum[2] = MulAdd(a, high, sum[2]), sum[3] = MulAdd(b, high, sum[3]);
    }
    const V low = _mm256_hadd_pd(sums[0][0] + sums[1][0], sums[0][1] + sums[1][1]);
    const V high = _mm256_hadd_pd(sums[0][2] + sums[1][2], sums[0][3] + sums[1][3]);
    simd::Store(y, add ? Load<V>(y) + low : low);
    simd::Store(y + 4, add ? Load<V>(y + 4) + high : high);
  }
}

// By the number of pairs, less one.
constexpr std::array<decltype(&Chunk<1>), kChunkPairs> kChunks =
    []<int... kIndex>(std::integer_sequence<int, kIndex...>) {
      return std::array{&Chunk<kIndex + 1>...};
    }(std::make_integer_sequence<int, kChunkPairs>{});

// A head aligns x. The blocks read past their own windows, so a tail of at least one block is left to running sums.
void FirSrDirectLong(const double* copies, ptrdiff_t tapsLen, const double* x, double* y, ptrdiff_t count) {
  const ptrdiff_t toAlign = (kChunkBlock - simd::Misalignment(x, 32) / sizeof(double)) % kChunkBlock;
  const ptrdiff_t head = simd::IsAligned(x, 4) ? std::min(count, toAlign) : count;
  const ptrdiff_t blocks = std::max<ptrdiff_t>(count - head - kChunkBlock, 0) / kChunkBlock * kChunkBlock;
  const ptrdiff_t tail = head + blocks, copyLen = ShiftedCopyLength(tapsLen);
  const SpacedTaps<double> firstCopy{copies, 1};
  RunningSums(firstCopy, tapsLen, x, y, head);
  for (ptrdiff_t k = 0; blocks > 0 && k < copyLen; k += 2 * kChunkPairs) {
    const ptrdiff_t pairs = std::min<ptrdiff_t>(kChunkPairs, (copyLen - k) / 2);
    kChunks[pairs - 1](copies + k, copies + copyLen + k, x + head + k, y + head, blocks, k > 0);
  }
  RunningSums(firstCopy, tapsLen, x + tail, y + tail, count - tail);
}

}  // namespace

template <class Tap, class T>
void FirSrDirect(const VekFirSrSetup& setup, const T* x, T* y, ptrdiff_t count) {
  const auto* taps = static_cast<const Part<Tap>*>(setup.taps);
  const ptrdiff_t tapsLen = setup.tapsLen, last = tapsLen - 1;
  if constexpr (ComplexElement<Tap>) {
    FilterInPasses(ComplexTaps<T>{taps + last * kComplexTapParts}, tapsLen, x, y, count);
  } else if constexpr (ComplexElement<T>) {
    FilterInPasses(SpacedTaps<Tap>{taps, 1}, tapsLen, x, y, count);
  } else if (setup.tapLayout == TapLayout::kReplicated) {
    FilterInPasses(SpacedTaps<Tap>{taps + last * simd::kWidth<T>, -simd::kWidth<T>}, tapsLen, x, y, count);
  } else {
    FirSrDirectLong(taps, tapsLen, x, y, count);
  }
}

template void FirSrDirect<float>(const VekFirSrSetup&, const float*, float*, ptrdiff_t);
template void FirSrDirect<float>(const VekFirSrSetup&, const Vek32fc*, Vek32fc*, ptrdiff_t);
template void FirSrDirect<double>(const VekFirSrSetup&, const double*, double*, ptrdiff_t);
template void FirSrDirect<Vek32fc>(const VekFirSrSetup&, const Vek32fc*, Vek32fc*, ptrdiff_t);
template void FirSrDirect<Vek64fc>(const VekFirSrSetup&, const Vek64fc*, Vek64fc*, ptrdiff_t);

}  // namespace vek::fir
