// Conversions to and from packed 24-bit samples. Word, int32_t or uint32_t, is what holds a sample in a lane.
#include "core/checks.h"
#include "core/convert_scaling.h"
#include "core/fill.h"
#include "simd/loop.h"
#include "simd/scale.h"
#include "veks/convert.h"

namespace vek {
namespace {

using namespace simd;
using Bytes = Vec<uint8_t>;
using Floats = Vec<float>;

constexpr int kSampleBytes = 3;
constexpr int kStep = kWidth<int32_t>;

// -8388608 for int32_t and 0 for uint32_t; the highest are 8388607 and 16777215. A float holds all
// four exactly.
template <class Word>
constexpr Word kLowestSample = kLowest<Word> >> 8;
template <class Word>
constexpr Word kHighestSample = kHighest<Word> >> 8;

// Bytes move cheaply only within a half of a register, so each half takes four samples: three of its four words.
constexpr int WordsToHalves(int i) { return i / 4 * 3 + i % 4; }
// Picks words 0, 1, 2, 4, 5, 6. The last two indices would be 8 and 9 and are held at 7, a word
// that StoreSamples never writes out.
constexpr int WordsFromHalves(int i) { return std::min(i / 3 * 4 + i % 3, 7); }
// Gives 0, 0, 1, 2 for the first lane and 3, 3, 4, 5 for the second: the sample fills the upper
// three bytes, and the lowest is a filler that the shift in LoadSamples drops.
constexpr int SampleToTopOfLane(int i) { return i / 16 * 16 + i % 16 / 4 * 3 + std::max(i % 4 - 1, 0); }
// Gives 0, 1, 2, 4, 5, 6 and so on, leaving out the top byte of each lane. The last four bytes of
// each half are filler.
constexpr int SampleFromLane(int i) { return i / 16 * 16 + std::min(i % 16 / 3 * 4 + i % 16 % 3, 15); }

template <class Word>
VEK_INLINE Vec<Word> LoadSamples(const uint8_t* src, ptrdiff_t count) {
  // Eight samples are 24 bytes, read as 16 and 8 so that nothing beyond the array is touched.
  const auto words = count < kStep
                         ? As<Vec<int32_t>>(LoadPartial<Bytes>(src, kSampleBytes * count))
                         : As<Vec<int32_t>>(Join(Load<Vec<int64_t, 2>>(src), Vec<int64_t, 2>{Load<int64_t>(src + 16)}));
  const Bytes halves = As<Bytes>(Shuffle<kStep, WordsToHalves>(words, words));
  // The shift is arithmetic for int32_t and logical for uint32_t, so Word decides how a sample is
  // extended: the bytes ff ff ff give -1 or 16777215.
  return As<Vec<Word>>(Shuffle<kLanes<Bytes>, SampleToTopOfLane>(halves, halves)) >> 8;
}

VEK_INLINE void StoreSamples(uint8_t* dst, Bytes lanes, ptrdiff_t count) {
  const auto halves = As<Vec<int32_t>>(Shuffle<kLanes<Bytes>, SampleFromLane>(lanes, lanes));
  const Bytes packed = As<Bytes>(Shuffle<kStep, WordsFromHalves>(halves, halves));
  if (count < kStep) return StorePartial(dst, packed, kSampleBytes * count);
  Store(dst, LowHalf(packed));
  Store(dst + 16, As<Vec<int64_t>>(packed)[2]);
}

// dst = op(src), where op gives lanes that fit a sample.
template <class Src, class Op>
VEK_INLINE void MapToSamples(const Src* src, uint8_t* dst, ptrdiff_t len, Op op) {
  ForEachBlock<kStep, 2>(len, [=](auto block, auto) VEK_INLINE_LAMBDA {
    StoreSamples(dst + kSampleBytes * block.offset, As<Bytes>(op(block.Load(src))), block.count);
  });
}

template <class Word, class Dst>
VekResult Unpack24(const uint8_t* src, Dst* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  ForEachBlock<kStep, 2>(len, [=](auto block, auto) VEK_INLINE_LAMBDA {
    // An unsigned sample is below 2^24, so it keeps its value in a signed lane, and a float holds
    // it exactly in any rounding mode.
    block.Store(dst, Convert<Dst>(AsSigned(LoadSamples<Word>(src + kSampleBytes * block.offset, block.count))));
  });
  return vekResultOk;
}

template <class Word>
VekResult PackIntegers(const Word* src, uint8_t* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  using V = Vec<Word>;
  const auto saturate = [](V x) VEK_INLINE_LAMBDA { return Clamp(x, kLowestSample<Word>, kHighestSample<Word>); };
  if (scaleFactor >= kLaneBits<V>) {
    // Multiplied in 64 bits, since three times a len above 715827882 does not fit an int.
    Zero(dst, ptrdiff_t{kSampleBytes} * len);
  } else if (scaleFactor > 0) {
    // Rounding can carry past the top, so saturation comes second: 0x7fffffff at scale factor 8
    // rounds to 8388608 and is brought back to 8388607.
    MapToSamples(src, dst, len, [=](V x) VEK_INLINE_LAMBDA { return saturate(ShiftRightRounded(x, scaleFactor)); });
  } else if (scaleFactor == 0) {
    MapToSamples(src, dst, len, saturate);
  } else {
    // By the width of a sample all but zero saturates. So does one step beyond what fits, which cannot leave the lane.
    const int count = -std::max(scaleFactor, -8 * kSampleBytes);
    // At scale factor -4 the bounds are -524289 and 524288. Shifted by 4 they give -8388624 and
    // 8388608, just outside the range, so the outer clamp saturates them. An unsigned low stays 0,
    // as 0 - 1 would wrap.
    const Word low = std::is_signed_v<Word> ? (kLowestSample<Word> >> count) - 1 : 0;
    const Word high = (kHighestSample<Word> >> count) + 1;
    MapToSamples(src, dst, len, [=](V x) VEK_INLINE_LAMBDA { return saturate(ShiftLeft(Clamp(x, low, high), count)); });
  }
  return vekResultOk;
}

// A short array is rounded to nearest. A long one is rounded in the caller's mode, but for a remainder at its end. The
// three differ in what a NaN gives.
template <class Word, class Scale>
void PackScaledFloats(const float* src, uint8_t* dst, ptrdiff_t len, Scale scale) {
  constexpr int kLongFrom = 128;
  constexpr float kLow = kLowestSample<Word>, kHigh = kHighestSample<Word>;
  if (len < kLongFrom) {
    return RunGuarded<Restore::kWholeWordIfChanged>(mxcsr::kNearest, mxcsr::kRounding, [=] {
      MapToSamples(src, dst, len,
                   [=](Floats x) VEK_INLINE_LAMBDA { return RoundToInt32(Clamp(scale(x), kLow, kHigh)); });
    });
  }
  // From 8 to 15 elements, so that the blocks before it are whole: a len of 130 gives 10 and 120.
  const ptrdiff_t remainder = kStep + len % kStep, blocks = len - remainder;
  MapToSamples(src, dst, blocks, [=](Floats x) VEK_INLINE_LAMBDA {
    // For a NaN, Min returns its second operand, so the result is the highest sample.
    return RoundToInt32(Max(Min(scale(x), Splat<Floats>(kHigh)), Splat<Floats>(kLow)));
  });
  MapToSamples(src + blocks, dst + kSampleBytes * blocks, remainder, [=](Floats x) VEK_INLINE_LAMBDA {
    // Here a NaN counts as 0.
    const Floats y = Clamp(x == x ? scale(x) : Floats{}, kLow, kHigh);
    // The instruction itself names the rounding, so the control register needs no change. The
    // truncation then meets whole numbers only.
    return TruncateToInt32(Floats(_mm256_round_ps(y, _MM_FROUND_TO_NEAREST_INT)));
  });
}

template <class Word>
VekResult PackFloats(const float* src, uint8_t* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  constexpr int kReach = 127;
  // Held at -127 before the sign turns, so that INT_MIN cannot overflow. 2^127 is the largest
  // power of two that a float holds.
  const float factor = scaleFactor >= kReach ? 0 : NormalPowerOfTwo<float>(-std::max(scaleFactor, -kReach));
  WithFactor(factor, [=](auto scale) { PackScaledFloats<Word>(src, dst, len, scale); });
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksConvert_24s32s(const uint8_t* src, int32_t* dst, int len) {
  return vek::Unpack24<int32_t>(src, dst, len);
}
VekResult veksConvert_24s32f(const uint8_t* src, float* dst, int len) { return vek::Unpack24<int32_t>(src, dst, len); }
VekResult veksConvert_24u32u(const uint8_t* src, uint32_t* dst, int len) {
  return vek::Unpack24<uint32_t>(src, dst, len);
}
VekResult veksConvert_24u32f(const uint8_t* src, float* dst, int len) { return vek::Unpack24<uint32_t>(src, dst, len); }

VekResult veksConvert_32s24s_Sfs(const int32_t* src, uint8_t* dst, int len, int scaleFactor) {
  return vek::PackIntegers(src, dst, len, scaleFactor);
}
VekResult veksConvert_32u24u_Sfs(const uint32_t* src, uint8_t* dst, int len, int scaleFactor) {
  return vek::PackIntegers(src, dst, len, scaleFactor);
}

// A float source does not tell whether the samples are signed, so Word is named here. The integer
// forms deduce it from src.
VekResult veksConvert_32f24s_Sfs(const float* src, uint8_t* dst, int len, int scaleFactor) {
  return vek::PackFloats<int32_t>(src, dst, len, scaleFactor);
}
VekResult veksConvert_32f24u_Sfs(const float* src, uint8_t* dst, int len, int scaleFactor) {
  return vek::PackFloats<uint32_t>(src, dst, len, scaleFactor);
}
