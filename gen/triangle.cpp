// Triangle waves: from the magnitude M at phase 0 down to -M at phase A = π + asym, and up again over B = π - asym.
#include "core/checks.h"
#include "core/normal_range.h"
#include "gen/phase.h"
#include "veks/generate.h"

namespace vek::gen {
namespace {

using simd::MulAdd;
using simd::Pin;

// From this frequency on, the double-precision types carry the phase rather than the value.
template <class T>
constexpr double kPhaseCarryingFrequency = ComplexElement<T> ? 0.11 : 0.14;

struct Wave {
  double magnitude, frequency, fallLength, riseLength;

  // With asym = -π there is no falling edge, and nothing may be divided by its length.
  bool IsSawtooth() const { return fallLength == 0; }
  // What a quantity of the falling edge is divided by: its length, or 1 where there is none. Compilers compute a
  // division before they know whether it is needed, and clang would divide by both arms of the choice, so the choice
  // is pinned before the division sees it.
  double FallDivisor() const { return simd::Pin(IsSawtooth() ? 1.0 : fallLength); }

  double ImaginaryPhase(double phase) const { return MulAdd(kTwoPi + fallLength, 0.5, phase); }
};

// One edge of the wave, for a value that is carried along it.
struct Edge {
  double slope;           // Per sample.
  double period;          // What the value would travel in a whole period, unsigned.
  double factor, offset;  // Reflect a value that has run off this edge onto the other.
};

// One part of the samples: the value moves by a constant slope, and is reflected at the peak and the trough.
class CarriedValue {
 public:
  VEK_INLINE CarriedValue(Wave wave, double phase) : peak_(wave.magnitude) {
    const double m = wave.magnitude, a = wave.fallLength, b = wave.riseLength, span = m * (2 * kTwoPi);
    rise_ = {span * wave.frequency / b, span / b, 0, -INFINITY};
    if (!wave.IsSawtooth()) {
      rise_.factor = -b / a, rise_.offset = simd::NegMulAdd(m, rise_.factor, m);
      // Products are rounded before they are negated, here and below: clang would otherwise negate a factor, which
      // rounds the other way in the directed modes.
      fall_ = {-simd::Pin(span * wave.frequency) / a, span / a, -a / b, simd::MulSub(m, -a / b, m)};
    }
    value_ = Within(phase < a ? m * (1 - (phase + phase) / wave.FallDivisor()) : m * ((phase - a) * 2 / b - 1));
    rising_ = !(phase < a) && rise_.slope > 0;
    slope_ = phase < a ? fall_.slope : rise_.slope;
  }

  // The start, a turn's result, or a step that stayed within [-M, M].
  VEK_INLINE double Value() const { return value_; }

  VEK_INLINE void Step() {
    value_ += slope_;
    if (rising_ ? value_ > peak_ : value_ < -peak_) Turn();
  }

  // The value, and then a step.
  VEK_INLINE double Next() {
    const double now = value_;
    Step();
    return now;
  }

 private:
  // A step that passes the whole of the other edge too lands on this one again, a period on.
  VEK_INLINE void Turn() {
    const double reflected =
        rising_ ? MulAdd(rise_.factor, value_, rise_.offset) : MulAdd(fall_.factor, value_, fall_.offset);
    if (rising_ ? reflected < -peak_ : reflected > peak_) {
      value_ = Within(value_ + (rising_ ? -rise_.period : fall_.period));
    } else {
      value_ = reflected;
      // The test above holds it on one side. A branch, taken only where the reflection rounds past the end, holds the
      // other: a clamp would lie on the way from one value to the next, and cost the double forms 6 % of their time.
      if (rising_ ? reflected > peak_ : reflected < -peak_) [[unlikely]]
        value_ = Pin(rising_ ? peak_ : -peak_);
      rising_ = !rising_;
      slope_ = rising_ ? rise_.slope : fall_.slope;
    }
  }

  // The start, a reflection and a jump by a period lie beyond the peak or the trough by their rounding, which is a
  // part of M times the ratio of the edges, or of a period's travel 4π·M over an edge: with an edge a few units of 2π
  // long, a reflection rounded downward onto it gave -1001 for a magnitude of 689, and a start on it 4.3 times the
  // magnitude. They are held within [-M, M], where the wave lies; it costs a turn, not a sample.
  VEK_INLINE double Within(double value) const { return simd::Clamp(value, -peak_, peak_); }

  double peak_, value_, slope_;
  bool rising_;
  Edge rise_, fall_ = {};
};

// A sample is stored before the step that follows it, so that the value keeps one register: g++ had kept the sample
// and the stepped value apart and copied one into the other at every sample by a merging move (vmovsd), a cycle more
// on the way from one value to the next, which left its waves 1.3 to 1.8 times as slow as clang's from 48 samples on.
// clang keeps one register either way, and its float and 16-bit waves ran 5 to 12 % slower with the store first; so
// its real forms keep the step first.
constexpr bool kStoreBeforeStep = !simd::kBuiltByClang;

template <class T>
void CarryValue(T* dst, ptrdiff_t len, Wave wave, double phase) {
  CarriedValue real(wave, phase);
  if constexpr (ComplexElement<T>) {
    const double ahead = wave.ImaginaryPhase(phase);
    CarriedValue imaginary(wave, ahead >= kTwoPi ? ahead - kTwoPi : ahead);
    for (ptrdiff_t n = 0; n < len; ++n) {
      StoreParts(AsParts(dst + n), Pair{real.Value(), imaginary.Value()});
      real.Step(), imaginary.Step();
    }
  } else if constexpr (kStoreBeforeStep) {
    for (ptrdiff_t n = 0; n < len; ++n) {
      StoreParts(dst + n, real.Value());
      real.Step();
    }
  } else {
    for (ptrdiff_t n = 0; n < len; ++n) StoreParts(dst + n, real.Next());
  }
}

// The lines that two lanes lie on. Bit i of the index says that lane i is on the rising edge.
struct TriangleTable {
  Pair slopes[4], intercepts[4];

  explicit TriangleTable(Wave wave) {
    const double m = wave.magnitude, a = wave.fallLength, b = wave.riseLength;
    const double riseSlope = (m + m) / b, riseIntercept = -simd::Pin(m * (kTwoPi + a)) / b;
    const double slope[] = {wave.IsSawtooth() ? riseSlope : -(m + m) / wave.FallDivisor(), riseSlope};
    const double intercept[] = {wave.IsSawtooth() ? riseIntercept : m, riseIntercept};
    for (int i = 0; i < 4; ++i) {
      slopes[i] = Pair{slope[i % 2], slope[i / 2]};
      intercepts[i] = Pair{intercept[i % 2], intercept[i / 2]};
    }
  }
};

VEK_INLINE Pair WithinTurn(Pair phases) { return phases > kTwoPi ? phases - kTwoPi : phases; }

// A phase a unit below 2π lies past 2π on the wave's axis wherever A and B are rounded down, and a rising edge as short
// as a few units of 2π reads its line there far beyond the peak: with asym the largest double below π, at 4.3 times
// the magnitude. A line's value is off by the rounding of its products, some units of 4π·M over the shorter edge: with
// edges of 0.5 and more, 26 units of M beyond the peak. So the values are held within [-M, M], where the wave lies.
void TriangleKernel_64f(double* out, ptrdiff_t count, const TriangleTable& table, double step, double edge, Pair phases,
                        double peak) {
  const auto next = [&]() VEK_INLINE_LAMBDA {
    // The next phases are taken of both phases, and the one chosen after, which leaves one add on the way from one
    // pair to the next: g++ had added after the choice, and spent the time of the clamp.
    const auto past = phases > kTwoPi;
    const Pair back = phases - kTwoPi, now = past ? back : phases;
    const uint32_t index = simd::MaskBits(now > edge);
    phases = past ? back + step : phases + step;
    return simd::Clamp(now * table.slopes[index] + table.intercepts[index], -peak, peak);
  };
  ptrdiff_t i = 0;
  for (; i + 2 <= count; i += 2) simd::Store(out + i, next());
  if (i < count) simd::Store(out + i, next()[0]);
}

// The lanes are the two parts of a complex sample, or an even and an odd real one.
template <class T>
void CarryPhase(T* dst, ptrdiff_t len, Wave wave, double phase) {
  const double second = ComplexElement<T> ? wave.ImaginaryPhase(phase) : MulAdd(wave.frequency, kTwoPi, phase);
  const double step = wave.frequency * kTwoPi * (2 / kParts<T>);
  TriangleKernel_64f(AsParts(dst), len * kParts<T>, TriangleTable(wave), step, wave.fallLength,
                     WithinTurn(Pair{phase, second}), wave.magnitude);
}

// A positive phase below 2^-300 only moves a value by its sign, in any mode: its quotient by an edge is below 2^-246,
// and so is its product with a slope over the magnitude, while a step of the phase is 0.8 at the least. But that
// quotient or product can lie below the normal range, and raised underflow for samples that are all normal; such a
// phase is taken as 2^-300, which gives every sample the same bits. Under denormals-are-zero a subnormal phase
// compares as the zero that it is read as, and is kept. The float forms carry a phase of 2^-149 at the least.
inline double AwayFromTheBottom(double phase) {
  constexpr double kLeast = 0x1p-300;
  return phase > 0 && phase < kLeast ? kLeast : phase;
}

// Where a quantity of the wave would leave the normal range, the wave is made at a power of two of its magnitude and
// brought back, which keeps every bit wherever each step stays normal. The largest quantities are a whole period's
// travel on an edge, 4π·M over the edge's length, and a reflection's factor times a value, which is less than that;
// so they stay below 2^1022 while M < 2^1018·min(1, shorter edge). Below 2^-900 a slope or a value near a turn can
// lie below the normal range, where it would lose its bits, and with them the samples after it; and so can the
// slopes, at least 2·M·rFreq, of a frequency so low that M·rFreq < 2^-1000, which also raised underflow for samples
// that are all normal: that wave is made at a magnitude of 2^64, so that its slopes, 2^-1010 at the least, stay
// normal. Only the double forms reach any of these: the others carry a float's magnitude and frequency in double.
[[gnu::noinline, gnu::cold]] double TriangleScaleAtEdges(Wave wave) {
  const double magn = wave.magnitude;
  // The exponents of M and rFreq, in the bits: a subnormal rFreq's from its highest bit.
  const int magnitudeExponent = ExponentOf(magn);
  const uint64_t frequencyBits = MagnitudeBits(wave.frequency);
  const int frequencyExponent =
      BiasedExponent(wave.frequency) ? ExponentOf(wave.frequency) : std::bit_width(frequencyBits) - 1075;
  if (frequencyBits != 0 && magnitudeExponent + frequencyExponent < -1001)
    return NormalPowerOfTwo<double>(std::min(64 - magnitudeExponent, 1022));
  if (magn < 0x1p-900) return 0x1p600;
  const double shorter = wave.IsSawtooth() ? wave.riseLength : std::min(wave.fallLength, wave.riseLength);
  if (magn >= 0x1p1018 * std::min(1.0, shorter) && magn <= std::numeric_limits<double>::max()) return 0x1p-64;
  return 1;
}

// The scale of a wave, and the phase that it starts from.
struct Start {
  double scale, phase;
};
[[gnu::noinline, gnu::cold]] Start StartAtEdges(Wave wave, double phase) {
  return {TriangleScaleAtEdges(wave), AwayFromTheBottom(phase)};
}

// The shorter edge is 2^-53 at the least, so a magnitude in [2^-900, 2^965) needs no more than one test of its bits;
// with a frequency of 0 or from 2^-100 on, M·rFreq is 2^-1000 at the least. A phase of 0 or from 2^-300 on is kept.
VEK_INLINE Start TriangleStart(Wave wave, double phase) {
  constexpr uint64_t kLow = std::bit_cast<uint64_t>(0x1p-900), kHigh = std::bit_cast<uint64_t>(0x1p965);
  constexpr uint64_t kLowFrequency = std::bit_cast<uint64_t>(0x1p-100), kLowPhase = std::bit_cast<uint64_t>(0x1p-300);
  const bool ordinary = std::bit_cast<uint64_t>(wave.magnitude) - kLow < kHigh - kLow,
             notTiny = std::bit_cast<uint64_t>(wave.frequency) - 1 >= kLowFrequency - 1,
             phaseNotTiny = std::bit_cast<uint64_t>(phase) - 1 >= kLowPhase - 1;
  if (ordinary & notTiny & phaseNotTiny) [[likely]]
    return {1, phase};
  return StartAtEdges(wave, phase);
}

template <class T>
void MakeTriangle(T* dst, ptrdiff_t len, const Wave& wave, double start) {
  if constexpr (std::same_as<Part<T>, double>) {
    if (wave.frequency >= kPhaseCarryingFrequency<T>) return CarryPhase(dst, len, wave, start);
  }
  CarryValue(dst, len, wave, start);
}

template <class T>
VekResult Triangle(T* dst, int len, Part<T> magn, Real<T> frequency, Real<T> asymmetry, Real<T>* phase) {
  if (VekResult error = CheckPointers(phase)) return error;
  const Real<T> given = simd::Load<Real<T>>(phase);
  // Each test fails for a NaN. The arguments are widened after them, since widening a signaling NaN or a subnormal
  // raises a flag.
  if (Refused(magn, [](auto m) { return m > 0; })) return vekResultBadTriangleMagnitude;
  if (Refused(frequency, [](auto f) { return f >= 0 && f < 0.5; })) return vekResultBadTriangleFrequency;
  if (Refused(asymmetry, [](auto a) { return a >= -kPi && a < kPi; })) return vekResultBadTriangleAsymmetry;
  if (IsPhaseOutOfRange(given)) return vekResultBadTrianglePhase;
  if (VekResult error = CheckVectors(len, dst)) return error;
  const double rFreq = frequency, asym = asymmetry, start = given;

  simd::Store(phase, WrapPhase<Real<T>, std::same_as<Part<T>, double>>(MulAdd(rFreq, kTwoPi * len, start)));
  Wave wave = {static_cast<double>(magn), rFreq, asym + kPi, kPi - asym};
  // One call of the wave for both paths, which the compiler then inlines.
  Start from = {1, start};
  if constexpr (std::same_as<Part<T>, double>) from = TriangleStart(wave, start);
  if (from.scale != 1) [[unlikely]]
    wave.magnitude *= from.scale;
  // Pinned, so that clang does not copy the wave into the outcomes of the test that chose its start.
  MakeTriangle(dst, len, wave, simd::Pin(from.phase));
  BringBack(dst, len, from.scale);
  return vekResultOk;
}

}  // namespace
}  // namespace vek::gen

VekResult veksTriangle_16s(int16_t* dst, int len, int16_t magn, float rFreq, float asym, float* phase) {
  return vek::gen::Triangle(dst, len, magn, rFreq, asym, phase);
}
VekResult veksTriangle_16sc(Vek16sc* dst, int len, int16_t magn, float rFreq, float asym, float* phase) {
  return vek::gen::Triangle(dst, len, magn, rFreq, asym, phase);
}
VekResult veksTriangle_32f(float* dst, int len, float magn, float rFreq, float asym, float* phase) {
  return vek::gen::Triangle(dst, len, magn, rFreq, asym, phase);
}
VekResult veksTriangle_32fc(Vek32fc* dst, int len, float magn, float rFreq, float asym, float* phase) {
  return vek::gen::Triangle(dst, len, magn, rFreq, asym, phase);
}
VekResult veksTriangle_64f(double* dst, int len, double magn, double rFreq, double asym, double* phase) {
  return vek::gen::Triangle(dst, len, magn, rFreq, asym, phase);
}
VekResult veksTriangle_64fc(Vek64fc* dst, int len, double magn, double rFreq, double asym, double* phase) {
  return vek::gen::Triangle(dst, len, magn, rFreq, asym, phase);
}
