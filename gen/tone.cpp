// Tones, from two exact samples and the recurrence x[n] = 2cos(L·w)·x[n - L] - x[n - 2L], where w is the phase step.
// The parts of a complex tone each follow their own, so everything here counts parts.
#include "gen/tone.h"

#include "core/checks.h"
#include "core/normal_range.h"
#include "gen/phase.h"
#include "simd/loop.h"
#include "vecmath/dispatch.h"
#include "veks/generate.h"

namespace vek::gen {
namespace {

using simd::MulAdd;
using simd::Vec;

template <class P>
struct ToneTraits;
template <>
struct ToneTraits<int16_t> {
  static constexpr auto kCos = VecMathDispatchCosFast_64f;
  static constexpr auto kSinCos = VecMathDispatchSinCosFast_64f;
  static constexpr ptrdiff_t kBlock = 1024;
};
template <>
struct ToneTraits<float> {
  static constexpr auto kCos = VecMathDispatchCosStd_64f;
  static constexpr auto kSinCos = VecMathDispatchSinCosStd_64f;
  static constexpr ptrdiff_t kBlock = 1024;
};
template <>
struct ToneTraits<double> {
  static constexpr auto kCos = VecMathDispatchCosHi_64f;
  static constexpr auto kSinCos = VecMathDispatchSinCosHi_64f;
  static constexpr ptrdiff_t kBlock = 2048;
};

struct Sinusoid {
  double magnitude, step, phase;
};

template <int kCount>
struct Seeds {
  double parts[kCount];
  double twoCos;  // 2cos w.
};

// The parts from sample `first` on: two samples from their cosines, the others by the recurrence of lag 1. Inlined
// where it is used: the coefficient's lift calls it too, which left it out of line, and Tone_32f of 11 samples with
// vekHintSpeed took 1.1 times as long.
template <class T, int kCount>
VEK_INLINE Seeds<kCount> SeedsAt(Sinusoid tone, double first) {
  const double angles[] = {MulAdd(tone.step, first, tone.phase), MulAdd(tone.step, first + 1, tone.phase), tone.step,
                           0};
  double cosines[4], sines[4];
  if constexpr (ComplexElement<T>) {
    ToneTraits<Part<T>>::kSinCos(angles, sines, cosines, 4);
  } else {
    ToneTraits<T>::kCos(angles, cosines, 4);
  }
  Seeds<kCount> seeds;
  seeds.twoCos = 2 * cosines[2];
  for (int n = 0; n < 2; ++n) {
    seeds.parts[n * kParts<T>] = tone.magnitude * cosines[n];
    if constexpr (ComplexElement<T>) seeds.parts[2 * n + 1] = tone.magnitude * sines[n];
  }
  for (int i = 2 * kParts<T>; i < kCount; ++i)
    seeds.parts[i] = simd::MulSub(seeds.twoCos, seeds.parts[i - kParts<T>], seeds.parts[i - 2 * kParts<T>]);
  return seeds;
}

// 2cos(kLag·w) from c = 2cos w.
template <int kLag>
double Coefficient(double c) {
  if constexpr (kLag == 1) {
    return c;
  } else if constexpr (kLag == 4) {
    return MulAdd(c * c - 4, c * c, 2.0);
  } else {
    const double half = Coefficient<kLag / 2>(c);
    return MulAdd(half, half, -2.0);
  }
}

// One recurrence in double precision over the whole vector, two parts a step.
template <class T>
void PreciseTone(Part<T>* out, ptrdiff_t count, Sinusoid tone) {
  const auto seeds = SeedsAt<T, 4>(tone, 0);
  const Pair coefficient = simd::Splat<Pair>(Coefficient<2 / kParts<T>>(seeds.twoCos));
  Pair now = simd::Load<Pair>(seeds.parts), next = simd::Load<Pair>(seeds.parts + 2);
  ptrdiff_t i = 0;
#pragma GCC unroll 4
  for (; i + 2 <= count; i += 2) {
    StoreParts(out + i, now);
    now = std::exchange(next, simd::MulSub(coefficient, next, now));
  }
  if (i < count) StoreParts(out + i, now[0]);
}

// A recurrence whose lag is a whole register.
template <class F>
struct Recurrence {
  Vec<F> older, newer;
  F coefficient;

  VEK_INLINE Vec<F> Next() {
    older = std::exchange(newer, coefficient * newer - older);
    return newer;
  }
};

// Continues the two registers of values that lie before out.
template <class F>
void ToneRecurrence(F* out, ptrdiff_t count, F coefficient) {
  constexpr int kLag = simd::kWidth<F>;
  ptrdiff_t i = 0;
  for (const ptrdiff_t head = std::min(count, simd::HeadToAlignment(out)); i < head; ++i)
    simd::Store(out + i, coefficient * simd::Load<F>(out + i - kLag) - simd::Load<F>(out + i - 2 * kLag));

  Recurrence<F> tone = {simd::Load<Vec<F>>(out + i - 2 * kLag), simd::Load<Vec<F>>(out + i - kLag), coefficient};
  if (simd::IsAligned(out + i, simd::kRegisterBytes)) {
    for (; i + kLag <= count; i += kLag) simd::Stream(out + i, tone.Next());
    simd::StoreFence();
  }
  simd::Map(out + i, count - i, [&] { return tone.Next(); });
}

// The stored seeds are truncated, so the recurrence starts from the doubles.
void ToneRecurrence_16s(const double* seeds, int16_t* out, ptrdiff_t count, float coefficient) {
  constexpr int kLag = simd::kWidth<float>;
  Recurrence<float> tone = {simd::MakeVec<Vec<float>>([=](int i) { return seeds[i]; }),
                            simd::MakeVec<Vec<float>>([=](int i) { return seeds[kLag + i]; }), coefficient};
  simd::Map<kLag>(out, count, [&] { return RoundToInt16(tone.Next()); });
}

// Blocks that each start from exact cosines, which keeps the error of the wide recurrence from travelling.
template <class T>
void FastTone(T* dst, ptrdiff_t len, Sinusoid tone) {
  constexpr int kSeeds = 2 * simd::kWidth<Real<T>>;
  constexpr ptrdiff_t kBlock = ToneTraits<Part<T>>::kBlock;
  for (ptrdiff_t first = 0; first < len; first += kBlock) {
    Part<T>* const out = AsParts(dst + first);
    const ptrdiff_t count = std::min(kBlock, len - first) * kParts<T>;
    const auto seeds = SeedsAt<T, kSeeds>(tone, first);
    if constexpr (std::integral<Part<T>>) {
      // Integer seeds go out four at a time: one at a time, g++ 12 clamped each with compares and branches, which
      // left its Tone_16sc of 7 samples 1.48 times as slow as clang's on an AMD EPYC of family 26, and this way takes
      // 0.85 of that time. Floating-point ones, which need no clamp, stay scalar: stored as vectors, g++'s Tone_32fc of
      // 48 took 1.2 times as long.
      using Quad = simd::Vec<double, 4>;
      for (int i = 0; i < kSeeds && i < count; i += 4)
        StoreParts(out + i, simd::Load<Quad>(seeds.parts + i), count - i);
    } else {
      for (int i = 0; i < kSeeds && i < count; ++i) StoreParts(out + i, seeds.parts[i]);
    }
    if (count <= kSeeds) return;

    const Real<T> coefficient = Coefficient<kSeeds / 2 / kParts<T>>(seeds.twoCos);
    if constexpr (std::integral<Part<T>>) {
      ToneRecurrence_16s(seeds.parts, out + kSeeds, count - kSeeds, coefficient);
    } else {
      ToneRecurrence(out + kSeeds, count - kSeeds, coefficient);
    }
  }
}

// Where a step of the recurrence would leave the normal range, the tone is made at a power of two of its magnitude and
// brought back. A recurrence keeps a sample within the magnitude only up to its rounding, so from half the largest
// value the product of a step (or a sample itself) can overflow. Below kTiny a step can lie below the normal range:
// a flush in the caller's mode would make it a zero and spoil every sample after it, and in any mode it would raise
// underflow for samples that are all normal. That matters only where the steps are taken in the precision of the
// samples. Either scale is exact for every step, so the samples keep their bits wherever the steps stay normal.
template <class F>
struct ToneScales;
template <>
struct ToneScales<float> {
  static constexpr float kHuge = 0x1p126f, kShrink = 0x1p-8f, kTiny = 0x1p-60f, kLift = 0x1p100f;
};
template <>
struct ToneScales<double> {
  static constexpr double kHuge = 0x1p1022, kShrink = 0x1p-8, kTiny = 0x1p-900, kLift = 0x1p600;
};

// The factor by which a tone is made, 1 where it needs none.
template <class F>
double ToneScale(F magn, bool stepsInPartPrecision) {
  using Scales = ToneScales<F>;
  if (magn >= Scales::kHuge && magn <= std::numeric_limits<F>::max()) return Scales::kShrink;
  if (magn < Scales::kTiny && stepsInPartPrecision) return Scales::kLift;
  return 1;
}

// A coefficient near 0, where L·w lies near a zero of the cosine, makes its products far smaller than the samples: in
// a tone of 0x1.739fa2p-44 at rFreq 0.15625, c8 = 2^-49.2 times a sample of 2^-94 lay below the normal range of single
// precision and raised underflow, though every sample was normal. So where the steps are taken in single precision, a
// magnitude whose product with the coefficient lies below kTiny is lifted too: by kLift, or from 1 up to [kLift,
// 2·kLift), below kHuge. A coefficient that is not 0 is 2^-106 at the least, formed from products of doubles near
// sqrt 2, each a multiple of 2^-53, so such a magnitude lies below 2^46.
//
// The coefficient 2cos(L·w) = 2sin(π·d/2), where d is the distance of 4L·rFreq from the nearest odd number, is 2d at
// the least, and the one computed lies within 2^-45 of it there: its error is that of c times 8/sin w, and w lies
// beyond π/16 of 0 and π wherever L·w lies near a zero. So only a magnitude below 2^-60/d, or a d below 2^-38, needs
// the coefficient itself, which the block's seeds give as the kernel takes it. Every step of d is exact.
template <class T>
bool MayNeedCoefficientLift(double magnitude, float rFreq) {
  constexpr int kLag = 2 * simd::kWidth<float> / 2 / kParts<T>;
  const double x = 4 * kLag * static_cast<double>(rFreq), distance = std::abs(x - (2 * std::floor(x / 2) + 1));
  return distance < 0x1p-38 || ExponentOf(magnitude) + ExponentOf(distance) < -60;
}

template <class T>
[[gnu::noinline, gnu::cold]] double CoefficientLift(Sinusoid tone);

// The scale, or the coefficient's lift where the scale is 1 and the tone needs it.
template <class T>
VEK_INLINE double LiftedScale(Sinusoid tone, float rFreq, double scale) {
  if (scale != 1 || !MayNeedCoefficientLift<T>(tone.magnitude, rFreq)) [[likely]]
    return scale;
  return CoefficientLift<T>(tone);
}

template <class T>
double CoefficientLift(Sinusoid tone) {
  using Scales = ToneScales<float>;
  constexpr int kSeeds = 2 * simd::kWidth<float>;
  const float coefficient = static_cast<float>(Coefficient<kSeeds / 2 / kParts<T>>(SeedsAt<T, kSeeds>(tone, 0).twoCos));
  if (coefficient == 0 || !(tone.magnitude * std::abs(coefficient) < Scales::kTiny)) return 1;
  static_assert(Scales::kLift == 0x1p100f);
  return NormalPowerOfTwo<double>(100 - std::max(0, ExponentOf(tone.magnitude)));
}

template <class T>
void MakeTone(T* dst, ptrdiff_t len, Sinusoid tone, VekHint hint) {
  if (hint == vekHintSpeed) {
    FastTone(dst, len, tone);
  } else {
    PreciseTone<T>(AsParts(dst), len * kParts<T>, tone);
  }
}

template <class T>
VekResult Tone(T* dst, int len, Part<T> magn, Real<T> rFreq, Real<T>* phase, VekHint hint) {
  if (VekResult error = CheckPointers(phase)) return error;
  const Real<T> start = simd::Load<Real<T>>(phase);
  // Each test fails for a NaN. Nothing is computed before them, so that a refusal raises no flag.
  if (Refused(magn, [](auto m) { return m > 0; })) return vekResultBadToneMagnitude;
  if (Refused(rFreq, [](auto f) { return f >= 0 && f < (ComplexElement<T> ? 1 : 0.5); }))
    return vekResultBadToneFrequency;
  if (IsPhaseOutOfRange(start)) return vekResultBadTonePhase;
  if (VekResult error = CheckVectors(len, dst)) return error;
  Sinusoid tone = {static_cast<double>(magn), kTwoPi * rFreq, start};

  simd::Store(phase, WrapPhase<Real<T>>(MulAdd(tone.step, static_cast<double>(len), tone.phase)));
  // The default path of a single-precision tone steps in double. One call of the tone for both paths, which the
  // compiler then inlines.
  double scale = 1;
  if constexpr (std::floating_point<Part<T>>)
    scale = ToneScale(magn, hint == vekHintSpeed || std::same_as<Part<T>, double>);
  // The speed kernel of a single-precision tone multiplies by its coefficient past the first block's seeds.
  if constexpr (std::same_as<Part<T>, float>)
    if (hint == vekHintSpeed && len * kParts<T> > 2 * simd::kWidth<float>) scale = LiftedScale<T>(tone, rFreq, scale);
  if (scale != 1) [[unlikely]]
    tone.magnitude *= scale;
  MakeTone(dst, len, tone, hint);
  BringBack(dst, len, scale);
  return vekResultOk;
}

}  // namespace

void PreciseTone_64f(double* dst, ptrdiff_t count, double magnitude, double rFreq, double phase) {
  PreciseTone<double>(dst, count, {magnitude, kTwoPi * rFreq, phase});
}

}  // namespace vek::gen

VekResult veksTone_16s(int16_t* dst, int len, int16_t magn, float rFreq, float* phase, VekHint hint) {
  return vek::gen::Tone(dst, len, magn, rFreq, phase, hint);
}
VekResult veksTone_16sc(Vek16sc* dst, int len, int16_t magn, float rFreq, float* phase, VekHint hint) {
  return vek::gen::Tone(dst, len, magn, rFreq, phase, hint);
}
VekResult veksTone_32f(float* dst, int len, float magn, float rFreq, float* phase, VekHint hint) {
  return vek::gen::Tone(dst, len, magn, rFreq, phase, hint);
}
VekResult veksTone_32fc(Vek32fc* dst, int len, float magn, float rFreq, float* phase, VekHint hint) {
  return vek::gen::Tone(dst, len, magn, rFreq, phase, hint);
}
VekResult veksTone_64f(double* dst, int len, double magn, double rFreq, double* phase, VekHint hint) {
  return vek::gen::Tone(dst, len, magn, rFreq, phase, hint);
}
VekResult veksTone_64fc(Vek64fc* dst, int len, double magn, double rFreq, double* phase, VekHint hint) {
  return vek::gen::Tone(dst, len, magn, rFreq, phase, hint);
}
