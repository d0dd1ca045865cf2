#include <numbers>

#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

constexpr long double kTwoPiL = 2 * std::numbers::pi_v<long double>;

// A wave's error model counts the roundings of its steps, each by half a unit to nearest and by a whole one in a
// directed rounding; the scale of each output is that error.
constexpr Bound kCountedRoundings{.relative = 1, .directed = InDirected::kDoubles};

// A magnitude from anywhere in the positive range, and one time in three one next to a threshold of the waves: the
// largest value and half of it, where a step of a recurrence can overflow, the largest over 4π, where a triangle's
// travel over a period does, the least normal and the least subnormal, and 2^±(emax/2). One time in twenty, infinity.
template <class F>
F Magnitude(Random& random) {
  using Limits = std::numeric_limits<F>;
  const F max = Limits::max(), quarter = std::ldexp(F{1}, Limits::max_exponent / 2);
  const F noted[] = {max,
                     std::nextafter(max, F{0}),
                     max / 2,
                     std::nextafter(max / 2, max),
                     max / F{12.566370614359172},
                     Limits::min(),
                     std::nextafter(Limits::min(), max),
                     Limits::denorm_min(),
                     quarter,
                     1 / quarter};
  if (random() % 20 == 0) return Limits::infinity();
  if (random() % 3 == 0) return noted[random() % std::size(noted)];
  F magn;
  do magn = std::abs(Anywhere<F>(random));
  while (!(magn > 0));
  return magn;
}

// A value in [0, limit): uniform, or one time in three tiny, zero or the last below the limit.
template <class F>
F InRange(Random& random, double limit) {
  switch (random() % 9) {
    case 0:
      return 0;
    case 1:
      return std::nextafter(static_cast<F>(limit), F{0});
    case 2: {
      F tiny;
      do tiny = std::abs(Anywhere<F>(random));
      while (!(tiny < limit));
      return tiny;
    }
    default:
      return static_cast<F>(std::uniform_real_distribution<double>(0, limit)(random));
  }
}

// The largest phase below 2π in F, compared after widening as the generators compare it.
template <class F>
F Phase(Random& random) {
  F phase = InRange<F>(random, 2 * std::numbers::pi);
  while (!(phase < 2 * std::numbers::pi)) phase = std::nextafter(phase, F{0});
  return phase;
}

// A 16-bit magnitude: from 1 up, one time in three 1 or the largest.
int16_t ShortMagnitude(Random& random) {
  switch (random() % 6) {
    case 0:
      return 1;
    case 1:
      return INT16_MAX;
    default:
      return static_cast<int16_t>(1 + random() % INT16_MAX);
  }
}

// An integer sample: the value rounded to an integer as conversion rounds it, and saturated, unless the value's error
// could take it across the point where that rounding changes: then it is not judged.
template <std::integral P, class Round>
Expected IntegerSample(long double value, long double error, const Round& round) {
  constexpr long double kLow = std::numeric_limits<P>::min(), kHigh = std::numeric_limits<P>::max();
  const auto converted = [&](long double x) { return std::clamp(round(x), kLow, kHigh); };
  const long double low = converted(value - error);
  if (converted(value + error) != low) return Unjudged();
  return {low};
}

long double RoundedInMode(const CallerMode& mode, long double x) {
  switch (mode.word & mxcsr::kRounding) {
    case mxcsr::kDownward:
      return std::floor(x);
    case mxcsr::kUpward:
      return std::ceil(x);
    case mxcsr::kTowardZero:
      return std::trunc(x);
    default:
      return std::nearbyint(x);
  }
}

long double Truncated(long double x) { return std::trunc(x); }

template <class F>
struct WaveInputs {
  F magn, rFreq, asym, phase;
};

// Anything may come out, for a real or a complex element.
template <class T>
std::conditional_t<ComplexElement<T>, ExpectedComplex, Expected> Open() {
  if constexpr (ComplexElement<T>) {
    return {Unjudged(), Unjudged()};
  } else {
    return Unjudged();
  }
}

// Under denormals-are-zero a subnormal magnitude is not above 0.
template <class F>
auto RefusedAsZero(VekResult refusal) {
  return [=](const WaveInputs<F>& in, const CallerMode& mode, VekResult result) {
    return result == refusal && mode.ReadsAsZero() && std::fpclassify(in.magn) == FP_SUBNORMAL;
  };
}

// The unit roundoff of F.
template <class F>
constexpr long double kUnit = std::numeric_limits<F>::epsilon() / 2;

// How a tone is made, which sets its error: a few seeds from two cosines and the recurrence of lag 1 in double, then
// the recurrence of a longer lag in its own precision, started afresh at every block.
struct ToneMethod {
  int seeds;         // Samples from the recurrence of lag 1.
  int lag;           // In samples, of the recurrence past the seeds.
  long double unit;  // Of that recurrence's steps.
  int rounding;      // Roundings of a step: 1 where it is fused, 3 where its product is rounded first.
  int block;         // 0 for one recurrence over the whole vector.
  long double cosine;
};

// What m steps of x[k] = 2cos(θ)·x[k - L] - x[k - 2L] make of the roundings of their steps, each at most `rounding`
// units of the magnitude, and of the error `start` of their first two values, over the magnitude. An error e at one
// step reaches k steps on as e·sin((k + 1)θ)/sin θ, so at most min(k + 1, 1/|sin θ|) times.
long double RecurrenceError(long double start, long double rounding, long double theta, int m) {
  return (start + rounding * m) * std::min<long double>(m, 1 / std::abs(std::sin(theta)));
}

// The error of sample n of a tone whose steps stay normal, over its magnitude. Its phase is off by the rounding of
// 2π·rFreq, n times over, and by the error of c = 2cos w, which moves the recurrence's frequency by that error over
// 2|sin w| (a coefficient of a longer lag L, derived from c, moves L·w as much), and by the rounding of that
// coefficient over 2|sin Lw|. Its value is off by the roundings of the steps, and the sample is rounded to its type.
long double ToneError(const ToneMethod& method, long double unitOut, long double rFreq, int n) {
  const long double w = kTwoPiL * rFreq, theta = method.lag * w, unit = kUnit<double>;
  const int k = method.block ? n % method.block : n;
  const long double drift = (method.cosine + unit) / std::abs(std::sin(w)) * k +
                            method.unit / std::abs(std::sin(theta)) * (k / method.lag + 1);
  const long double phase = 0x1p-51L * (w * n + kTwoPiL) + std::min<long double>(drift, 2);
  const long double seeds = RecurrenceError(2 * method.cosine, unit, w, std::min(k, method.seeds) + 1);
  const long double steps = k < method.seeds ? seeds
                                             : RecurrenceError(seeds, method.rounding * method.unit, theta,
                                                               (k - method.seeds) / method.lag + 1);
  return unitOut + phase + steps;
}

// The 16-bit forms take their frequency and phase in single precision, and run the single-precision kernels.
template <class P>
using WaveReal = std::conditional_t<std::same_as<P, double>, double, float>;

template <class T>
void JudgeTone(const char* name, VekResult (*tone)(T*, int, Part<T>, WaveReal<Part<T>>, WaveReal<Part<T>>*, VekHint),
               VekHint hint) {
  using P = Part<T>;
  using F = WaveReal<P>;
  const bool speed = hint == vekHintSpeed, single = std::same_as<F, float>, shorts = std::integral<P>;
  // The speed kernels have lag 8 (single) or 4 (double) in values, so half that in complex samples, past 16 or 8
  // values of seeds; the default path of the real types runs two recurrences of lag 2 from sample 4, and that of the
  // complex ones one of lag 1 from sample 2.
  const int seeds = speed ? (single ? 16 : 8) / kParts<T> : 4 / kParts<T>;
  const int lag = speed ? (single ? 8 : 4) / kParts<T> : 2 / kParts<T>;
  const ToneMethod method = {seeds, lag, speed && single ? kUnit<float> : kUnit<double>, speed ? 3 : 1,
                             speed ? (single ? 1024 : 2048) : 0,
                             // The 16-bit forms take the fast cosine, within 7.6e-9 of the value.
                             shorts ? 7.6e-9L : (single ? 4 : 1) * 0x1p-52L};
  Family<T, WaveInputs<F>> family;
  family.draw = [](Random& random, int) {
    const F magn = shorts ? ShortMagnitude(random) : Magnitude<F>(random);
    return WaveInputs<F>{magn, InRange<F>(random, ComplexElement<T> ? 1 : 0.5), 0, Phase<F>(random)};
  };
  family.run = [=](const WaveInputs<F>& in, T* dst, int len) {
    F phase = in.phase;
    return tone(dst, len, static_cast<P>(in.magn), in.rFreq, &phase, hint);
  };
  family.formula = [=](const Reading& read, const WaveInputs<F>& in, int n, int, const CallerMode& mode) {
    // The header leaves the samples of an infinite magnitude open.
    if (std::isinf(in.magn)) return Open<T>();
    const long double magn = read(in.magn), angle = kTwoPiL * in.rFreq * n + in.phase;
    const auto part = [&](long double x) {
      if constexpr (std::integral<P>) {
        // Samples from the double recurrence are truncated, those of the speed kernel past a block's seeds are rounded
        // in the caller's mode, and the steps of either carry their error into the integer.
        const long double error = (mode.Directed() ? 2 : 1) * magn * ToneError(method, 0, in.rFreq, n);
        if (speed && n % method.block >= method.seeds)
          return IntegerSample<P>(magn * x, error, [&](long double y) { return RoundedInMode(mode, y); });
        return IntegerSample<P>(magn * x, error, Truncated);
      } else {
        return Expected{read.Step<P>(magn * x), magn * ToneError(method, kUnit<P>, in.rFreq, n)};
      }
    };
    if constexpr (ComplexElement<T>) {
      return ExpectedComplex{part(std::cos(angle)), part(std::sin(angle))};
    } else {
      return part(std::cos(angle));
    }
  };
  family.describe = [](const WaveInputs<F>& in, int n) {
    return Inputs("magn", in.magn, "rFreq", in.rFreq, "phase", in.phase) + ", sample " + std::to_string(n);
  };
  family.refusable = RefusedAsZero<F>(vekResultBadToneMagnitude);
  family.lengths.insert(family.lengths.end(), {1100, 2100});
  JudgeExport(std::string(name) + (speed ? " with vekHintSpeed" : ""), kCountedRoundings, family);
}

TEST(RangeGenerator, Tone) {
  for (const VekHint hint : {vekHintDefault, vekHintSpeed}) {
    JudgeTone<int16_t>("veksTone_16s", veksTone_16s, hint);
    JudgeTone<Vek16sc>("veksTone_16sc", veksTone_16sc, hint);
    JudgeTone<float>("veksTone_32f", veksTone_32f, hint);
    JudgeTone<Vek32fc>("veksTone_32fc", veksTone_32fc, hint);
    JudgeTone<double>("veksTone_64f", veksTone_64f, hint);
    JudgeTone<Vek64fc>("veksTone_64fc", veksTone_64fc, hint);
  }
}

// A triangle wave at phase θ in [0, 2π): down from M at 0 to -M at A = π + asym, and up again to M at 2π.
long double Wave(long double magn, long double asym, long double theta) {
  const long double fall = std::numbers::pi_v<long double> + asym;
  theta = std::fmod(theta, kTwoPiL);
  return theta < fall ? magn * (1 - 2 * theta / fall) : magn * (2 * (theta - fall) / (kTwoPiL - fall) - 1);
}

// The error of sample n, over the magnitude. The values are carried by adding a slope n times, each addition rounded
// by a unit of the magnitude and the slope by its own, and a reflection at a turn scales what came before by the ratio
// of the edges and back at the next; or the phases are carried, and a value is read off a line of slope 2M over the
// shorter edge. Either way the phase itself is off by the rounding of 2π·rFreq, n times over.
long double TriangleError(long double unitOut, long double rFreq, long double asym, int n) {
  const long double fall = std::numbers::pi_v<long double> + asym, rise = kTwoPiL - fall;
  const long double steepest = 2 / std::min(fall, rise), ratio = std::max(fall, rise) / std::min(fall, rise);
  const long double carried = 4 * kUnit<double> * (n + 2) * ratio;
  const long double phase = 4 * kUnit<double> * (kTwoPiL * rFreq * (n + 2) + kTwoPiL) * steepest;
  return unitOut + carried + phase;
}

template <class T>
void JudgeTriangle(const char* name,
                   VekResult (*triangle)(T*, int, Part<T>, WaveReal<Part<T>>, WaveReal<Part<T>>, WaveReal<Part<T>>*)) {
  using P = Part<T>;
  using F = WaveReal<P>;
  Family<T, WaveInputs<F>> family;
  family.draw = [](Random& random, int) {
    // An asymmetry inside (-π, π), now and then at the last values before either end; -π itself makes a sawtooth,
    // whose value at the wrap the header leaves open.
    const F pi = std::numbers::pi_v<F>;
    F asym = static_cast<F>(std::uniform_real_distribution<double>(-std::numbers::pi, std::numbers::pi)(random));
    if (random() % 8 == 0) asym = random() % 2 ? std::nextafter(-pi, F{0}) : std::nextafter(pi, F{0});
    while (!(asym > -std::numbers::pi)) asym = std::nextafter(asym, F{0});
    while (!(asym < std::numbers::pi)) asym = std::nextafter(asym, F{0});
    const F magn = std::integral<P> ? ShortMagnitude(random) : Magnitude<F>(random);
    return WaveInputs<F>{magn, InRange<F>(random, 0.5), asym, Phase<F>(random)};
  };
  family.run = [=](const WaveInputs<F>& in, T* dst, int len) {
    F phase = in.phase;
    return triangle(dst, len, static_cast<P>(in.magn), in.rFreq, in.asym, &phase);
  };
  family.formula = [](const Reading& read, const WaveInputs<F>& in, int n, int, const CallerMode& mode) {
    if (std::isinf(in.magn)) return Open<T>();
    const long double magn = read(in.magn), theta = kTwoPiL * in.rFreq * n + in.phase;
    const auto part = [&](long double angle) {
      const long double value = Wave(magn, in.asym, angle);
      if constexpr (std::integral<P>) {
        // Carried in double, and truncated.
        const long double error = (mode.Directed() ? 2 : 1) * magn * TriangleError(0, in.rFreq, in.asym, n);
        return IntegerSample<P>(value, error, Truncated);
      } else {
        // Near asym = ±π the tolerance reaches 2^52 times the magnitude, but a sample lies in [-magn, magn] as the
        // header says, whatever its error.
        return Expected{
            .value = read.Step<P>(value), .scale = magn * TriangleError(kUnit<P>, in.rFreq, in.asym, n), .reach = magn};
      }
    };
    if constexpr (ComplexElement<T>) {
      return ExpectedComplex{part(theta), part(theta + (3 * std::numbers::pi_v<long double> + in.asym) / 2)};
    } else {
      return part(theta);
    }
  };
  family.describe = [](const WaveInputs<F>& in, int n) {
    return Inputs("magn", in.magn, "rFreq", in.rFreq, "asym", in.asym, "phase", in.phase) + ", sample " +
           std::to_string(n);
  };
  family.refusable = RefusedAsZero<F>(vekResultBadTriangleMagnitude);
  JudgeExport(name, kCountedRoundings, family);
}

TEST(RangeGenerator, Triangle) {
  JudgeTriangle<int16_t>("veksTriangle_16s", veksTriangle_16s);
  JudgeTriangle<Vek16sc>("veksTriangle_16sc", veksTriangle_16sc);
  JudgeTriangle<float>("veksTriangle_32f", veksTriangle_32f);
  JudgeTriangle<Vek32fc>("veksTriangle_32fc", veksTriangle_32fc);
  JudgeTriangle<double>("veksTriangle_64f", veksTriangle_64f);
  JudgeTriangle<Vek64fc>("veksTriangle_64fc", veksTriangle_64fc);
}

// The chirp magn·sin(k·n²), k = π/(2·len), whose angle is rounded as the header says: in single precision for 32f, in
// double for 64f, in the caller's rounding, and whose sine is within an ulp.
template <class T>
void JudgeJaehne(const char* name, VekResult (*jaehne)(T*, int, T)) {
  Family<T, T> family;
  family.draw = [](Random& random, int) {
    const T magn = Magnitude<T>(random);
    switch (random() % 8) {
      case 0:
        return T{0};
      case 1:
        return -magn;
      default:
        return magn;
    }
  };
  family.run = [=](const T& magn, T* dst, int len) { return jaehne(dst, len, magn); };
  family.formula = [](const Reading& read, const T& magn, int n, int len, const CallerMode&) {
    if (len == 1) return Expected{0};
    // k is formed in double from the double nearest π, and rounded to T.
    const long double k = read.Rounded<T>(read.Rounded<double>(static_cast<long double>(std::numbers::pi) / 2 / len));
    const long double angle = read.Rounded<T>(read.Rounded<T>(k * n) * n);
    const long double m = read(magn), value = m * std::sin(angle);
    // The sine is within an ulp of its value, and the product rounds once more.
    return Expected{read.Step<T>(value), std::abs(value)};
  };
  family.describe = [](const T& magn, int n) { return Inputs("magn", magn) + ", sample " + std::to_string(n); };
  // A negative magn is refused, but under denormals-are-zero a subnormal one, which is read as -0.
  family.refusable = [](const T& magn, const CallerMode& mode, VekResult result) {
    const bool readAsZero = mode.ReadsAsZero() && std::fpclassify(magn) == FP_SUBNORMAL;
    return result == vekResultNegativeMagnitude && magn < 0 && !readAsZero;
  };
  JudgeExport(name, Bound{.ulps = 2}, family);
}

// The integer chirps: magn·sin(k·n²), lifted by magn for the unsigned types, rounded half to even whatever the
// caller's mode, and saturated. The angle is rounded as for the floating types, in double for 32s and in single
// precision for the rest; the sine is within 3.63 ulps, and the product or the lift rounds once more.
template <std::integral T>
void JudgeIntegerJaehne(const char* name, VekResult (*jaehne)(T*, int, T)) {
  using W = std::conditional_t<sizeof(T) == 4, double, float>;
  Family<T, T> family;
  family.draw = [](Random& random, int) { return Anywhere<T>(random); };
  family.run = [=](const T& magn, T* dst, int len) { return jaehne(dst, len, magn); };
  family.formula = [=](const Reading& read, const T& magn, int n, int len, const CallerMode& mode) {
    if (len == 1) return Expected{0};
    const long double k = read.Rounded<W>(read.Rounded<double>(static_cast<long double>(std::numbers::pi) / 2 / len));
    const long double angle = read.Rounded<W>(read.Rounded<W>(k * n) * n), sine = std::sin(angle);
    const long double value = std::is_signed_v<T> ? magn * sine : magn * (1 + sine);
    constexpr long double kEpsilon = std::numeric_limits<W>::epsilon();
    const long double error = (mode.Directed() ? 2 : 1) * (4 * kEpsilon * std::abs(magn * sine) + kEpsilon * value);
    return IntegerSample<T>(value, std::abs(error), [](long double x) { return std::nearbyint(x); });
  };
  family.describe = [](const T& magn, int n) { return Inputs("magn", magn) + ", sample " + std::to_string(n); };
  family.refusable = [](const T& magn, const CallerMode&, VekResult result) {
    return result == vekResultNegativeMagnitude && magn < 0;
  };
  JudgeExport(name, kExact, family);
}

TEST(RangeGenerator, Jaehne) {
  JudgeJaehne<float>("veksVectorJaehne_32f", veksVectorJaehne_32f);
  JudgeJaehne<double>("veksVectorJaehne_64f", veksVectorJaehne_64f);
  JudgeIntegerJaehne<uint8_t>("veksVectorJaehne_8u", veksVectorJaehne_8u);
  JudgeIntegerJaehne<uint16_t>("veksVectorJaehne_16u", veksVectorJaehne_16u);
  JudgeIntegerJaehne<int16_t>("veksVectorJaehne_16s", veksVectorJaehne_16s);
  JudgeIntegerJaehne<int32_t>("veksVectorJaehne_32s", veksVectorJaehne_32s);
}

// Every value of a uniform generator lies between its bounds, whatever they are, in every mode: a bound below the
// normal range may be read as zero, and a value there written as one.
template <class T>
void JudgeUniformRange(const char* name, VekResult (*getSize)(int*),
                       VekResult (*init)(VekRandUniformGenerator*, T, T, uint32_t),
                       VekResult (*generate)(T*, int, VekRandUniformGenerator*)) {
  int size = 0;
  ASSERT_EQ(getSize(&size), vekResultOk);
  std::vector<std::byte> record(size);
  auto* const state = reinterpret_cast<VekRandUniformGenerator*>(record.data());
  Random random(SeedOf(name));
  const auto bound = [&] {
    if constexpr (std::floating_point<T>) {
      const T magn = Magnitude<T>(random);
      return std::isinf(magn) ? T{0} : random() % 2 ? magn : -magn;
    } else {
      return Anywhere<T>(random);
    }
  };
  long outside = 0;
  std::string shown;
  for (const CallerMode& mode : kModes)
    for (int round = 0; round < 200; ++round) {
      const T low = bound(), high = random() % 8 ? bound() : low;
      std::vector<T> dst(1 + random() % 300);
      RunUnderMxcsr(mode.word, [&] {
        ASSERT_EQ(init(state, low, high, static_cast<uint32_t>(random())), vekResultOk);
        ASSERT_EQ(generate(dst.data(), static_cast<int>(dst.size()), state), vekResultOk);
      });
      const T least = std::min(low, high), most = std::max(low, high);
      for (const T x : dst) {
        bool within = least <= x && x <= most;
        if constexpr (std::floating_point<T>)
          within |= mode.Flushes() && x == 0 && least < std::numeric_limits<T>::min() &&
                    most > -std::numeric_limits<T>::min();
        if (!within && ++outside <= 4)
          shown += "\n  " + std::string(mode.name) + " mode: " + Inputs("low", low, "high", high) + " gives " + Hex(x);
      }
    }
  EXPECT_EQ(outside, 0) << name << shown;
}

TEST(RangeGenerator, UniformValuesLieBetweenTheirBounds) {
  JudgeUniformRange<uint8_t>("veksRandUniform_8u", veksRandUniformGetSize_8u, veksRandUniformInit_8u,
                             veksRandUniform_8u);
  JudgeUniformRange<int16_t>("veksRandUniform_16s", veksRandUniformGetSize_16s, veksRandUniformInit_16s,
                             veksRandUniform_16s);
  JudgeUniformRange<float>("veksRandUniform_32f", veksRandUniformGetSize_32f, veksRandUniformInit_32f,
                           veksRandUniform_32f);
  JudgeUniformRange<double>("veksRandUniform_64f", veksRandUniformGetSize_64f, veksRandUniformInit_64f,
                            veksRandUniform_64f);
}

// Every value of a gaussian generator lies within 9.3 standard deviations of its mean, as the header says, and is
// rounded to the element type from there, and saturated; and a sequence split into calls of any lengths gives the
// values of one call, but for the rounding of a pair's distance from the mean where a call split the pair. Over
// parameters from the whole range, in every mode.
template <class T>
void JudgeGauss(const char* name, VekResult (*getSize)(int*), VekResult (*init)(VekRandGaussGenerator*, T, T, uint32_t),
                VekResult (*generate)(T*, int, VekRandGaussGenerator*)) {
  int size = 0;
  ASSERT_EQ(getSize(&size), vekResultOk);
  std::vector<std::byte> whole(size), split(size);
  auto* const one = reinterpret_cast<VekRandGaussGenerator*>(whole.data());
  auto* const parts = reinterpret_cast<VekRandGaussGenerator*>(split.data());
  Random random(SeedOf(name));
  const auto parameter = [&] {
    if constexpr (std::floating_point<T>) {
      const T magn = Magnitude<T>(random);
      return std::isinf(magn) ? T{1} : random() % 2 ? magn : -magn;
    } else {
      return Anywhere<T>(random);
    }
  };
  long outside = 0, apart = 0;
  std::string shown;
  for (const CallerMode& mode : kModes)
    for (int round = 0; round < 200; ++round) {
      const T mean = parameter(), deviation = random() % 8 ? parameter() : T{0};
      const uint32_t seed = static_cast<uint32_t>(random());
      const int len = 1 + static_cast<int>(random() % 300);
      std::vector<T> values(len), pieces(len);
      RunUnderMxcsr(mode.word, [&] {
        ASSERT_EQ(init(one, mean, deviation, seed), vekResultOk);
        ASSERT_EQ(generate(values.data(), len, one), vekResultOk);
        ASSERT_EQ(init(parts, mean, deviation, seed), vekResultOk);
        // Calls of random lengths, each continuing from a copy of the generator's bytes.
        for (int first = 0; first < len;) {
          const int count = std::min(len - first, 1 + static_cast<int>(random() % 5));
          std::vector<std::byte> copy(split);
          ASSERT_EQ(generate(pieces.data() + first, count, reinterpret_cast<VekRandGaussGenerator*>(copy.data())),
                    vekResultOk);
          split = copy;
          first += count;
        }
      });
      const Reading read{.asZero = mode.ReadsAsZero()};
      const long double centre = read(mean), reach = 9.3L * std::abs(read(deviation));
      long double least = centre - reach, most = centre + reach;
      if constexpr (std::floating_point<T>) {
        // A rounding to T, or a flush of a result below the normal range.
        const long double slack = std::max(std::abs(least), std::abs(most)) * std::numeric_limits<T>::epsilon() +
                                  std::numeric_limits<T>::min();
        least -= slack, most += slack;
      } else {
        least =
            std::clamp<long double>(std::floor(least), std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
        most = std::clamp<long double>(std::ceil(most), std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
      }
      for (int n = 0; n < len; ++n) {
        const T x = values[n];
        // Beyond the largest finite value, the value may overflow.
        const bool overflows = std::is_floating_point_v<T> && std::isinf(static_cast<long double>(x)) &&
                               (x > 0 ? most : -least) > std::numeric_limits<T>::max();
        if (!(least <= x && x <= most) && !overflows && ++outside <= 4)
          shown += "\n  " + std::string(mode.name) + " mode: " + Inputs("mean", mean, "stdDev", deviation) +
                   ", value " + std::to_string(n) + " " + Hex(x);
        // The two associations round the product of the deviation differently, by up to a unit of its double; below
        // the normal range by a least subnormal, or the least normal where the mode flushes, times the factor, which
        // is below 2^35 since s is at least 2^-62. The value is rounded to T once more.
        bool same = SameBits(pieces[n], x);
        if constexpr (std::floating_point<T>) {
          const auto least = [&]<class F>(F) {
            return mode.Flushes() ? std::numeric_limits<F>::min() : std::numeric_limits<F>::denorm_min();
          };
          const long double moved = 2 * reach * std::numeric_limits<double>::epsilon() + 0x1p35L * least(0.0) +
                                    std::abs(x) * std::numeric_limits<T>::epsilon() + least(T{0});
          same |= std::abs(static_cast<long double>(pieces[n]) - x) <= moved;
        } else {
          same |= std::abs(static_cast<long double>(pieces[n]) - x) <= 1;
        }
        if (!same && ++apart <= 4)
          shown += "\n  " + std::string(mode.name) + " mode: " + Inputs("mean", mean, "stdDev", deviation) +
                   ", value " + std::to_string(n) + " " + Hex(pieces[n]) + " in pieces, " + Hex(x) + " in one call";
      }
    }
  EXPECT_EQ(outside + apart, 0) << name << ": " << outside << " outside, " << apart << " apart" << shown;
}

TEST(RangeGenerator, GaussValuesLieNearTheirMeanAndContinueAcrossCalls) {
  JudgeGauss<uint8_t>("veksRandGauss_8u", veksRandGaussGetSize_8u, veksRandGaussInit_8u, veksRandGauss_8u);
  JudgeGauss<int16_t>("veksRandGauss_16s", veksRandGaussGetSize_16s, veksRandGaussInit_16s, veksRandGauss_16s);
  JudgeGauss<float>("veksRandGauss_32f", veksRandGaussGetSize_32f, veksRandGaussInit_32f, veksRandGauss_32f);
  JudgeGauss<double>("veksRandGauss_64f", veksRandGaussGetSize_64f, veksRandGaussInit_64f, veksRandGauss_64f);
}

template <class W>
struct RampInputs {
  W offset, slope;
};

// A ramp's ends from anywhere in the range, and one time in four a slope so steep that its multiples leave the range
// while the ramp comes back into it, or a zero slope with an offset next to a half.
template <class W>
RampInputs<W> DrawRamp(Random& random, int len) {
  using Limits = std::numeric_limits<W>;
  RampInputs<W> in{Scalar<W>(random), Scalar<W>(random)};
  switch (random() % 8) {
    case 0:
      in.offset = random() % 2 ? -Limits::max() : Limits::max();
      in.slope = -std::copysign(Limits::max(), in.offset) / static_cast<W>(1 + random() % (len + 1));
      break;
    case 1:
      in.offset = std::nextafter(W{0.5}, W{0}) * (random() % 2 ? 1 : -1) + static_cast<W>(random() % 7);
      in.slope = 0;
      break;
    default:
      break;
  }
  return in;
}

template <class W>
std::string DescribeRamp(const RampInputs<W>& in, int n) {
  return Inputs("offset", in.offset, "slope", in.slope) + ", element " + std::to_string(n);
}

// The roundings that make element n: the lane's start, the offset's sum, the head's and tail's steps and one step a
// round of `round` elements, each within a unit of the largest value that element's lane carries, which starts at
// its own multiple of the slope: the first element is the offset itself.
template <class W>
long double RampError(const Reading& read, W offset, W slope, long double bias, int n, int round) {
  const long double carried = std::abs(read(offset)) + bias + std::abs(read(slope)) * n;
  const long double steps = 24 + n / round;
  const long double flushed = read.flushesSteps ? steps * std::numeric_limits<W>::min() : 0;
  return steps * std::numeric_limits<W>::epsilon() * carried + flushed;
}

// The precision of a ramp's offset and slope: double for the 32-bit integers and for double itself.
template <class T>
using Real = std::conditional_t<std::same_as<T, double> || (std::integral<T> && sizeof(T) == 4), double, float>;

template <class T>
using RampOf = VekResult (*)(T*, int, Real<T>, Real<T>);

// Floating ramps: offset + slope·n, within the accumulated roundings.
template <std::floating_point T>
void JudgeRamp(const char* name, RampOf<T> ramp) {
  Family<T, RampInputs<T>> family;
  family.draw = DrawRamp<T>;
  family.run = [=](const RampInputs<T>& in, T* dst, int len) { return ramp(dst, len, in.offset, in.slope); };
  family.formula = [](const Reading& read, const RampInputs<T>& in, int n, int, const CallerMode&) {
    const long double value = read(in.offset) + read(in.slope) * n;
    const int round = std::same_as<T, float> ? 16 : 8;
    return Expected{read.Step<T>(value), RampError(read, in.offset, in.slope, 0, n, round)};
  };
  family.describe = DescribeRamp<T>;
  JudgeExport(name, Bound{.relative = 1}, family);
}

// Integer ramps: offset + slope·n rounded in the caller's mode and saturated, unjudged where the accumulated roundings
// could take it across the point where the rounding changes; a zero slope rounds halves away from zero. Where the
// ramp crosses a bound, the header estimates the index in single precision, so an element within that estimate's
// error of the crossing may hold the bound, as the alternative reading takes it.
template <std::integral T>
void JudgeRamp(const char* name, RampOf<T> ramp) {
  using W = Real<T>;
  constexpr long double kLow = std::numeric_limits<T>::min(), kHigh = std::numeric_limits<T>::max();
  // The wider unsigned types run half their range lower.
  constexpr long double kBias = std::is_unsigned_v<T> && sizeof(T) > 1 ? (kHigh + 1) / 2 : 0;
  Family<T, RampInputs<W>> family;
  family.draw = [=](Random& random, int len) {
    RampInputs<W> in = DrawRamp<W>(random, len);
    // Ramps that cross the type's range within the call, now and then.
    if (random() % 4 == 0) {
      in.offset = static_cast<W>(std::uniform_real_distribution<double>(kLow - 2 * kHigh, 2 * kHigh)(random));
      in.slope = static_cast<W>((random() % 2 ? 1 : -1) * (kHigh - kLow) / (1 + random() % (2 * len)));
    }
    return in;
  };
  family.run = [=](const RampInputs<W>& in, T* dst, int len) { return ramp(dst, len, in.offset, in.slope); };
  family.formula = [=](const Reading& read, const RampInputs<W>& in, int n, int, const CallerMode& mode) {
    const long double offset = read(in.offset), slope = read(in.slope);
    if (slope == 0) {
      const long double away = std::abs(offset) < 0.5L ? 0 : std::trunc(offset + std::copysign(0.5L, offset));
      return Expected{std::clamp(away, kLow, kHigh)};
    }
    if (read.alternative) {
      // The head holds its bound up to the crossing, and the tail, which never takes the first element, its own from
      // the crossing on; where both could hold an element, the head has it.
      const long double head = slope > 0 ? kLow : kHigh, tail = slope > 0 ? kHigh : kLow;
      const auto crossing = [&](long double bound) { return (bound - offset) / slope; };
      const auto slack = [&](long double bound) { return 0x1p-20L * (std::abs(crossing(bound)) + 1); };
      if (n <= crossing(head) + slack(head)) return Expected{head};
      if (n >= 1 && n >= crossing(tail) - slack(tail)) return Expected{tail};
    }
    const long double value = offset + slope * n;
    const int round = std::same_as<W, float> ? 16 : 8;
    const long double error =
        (mode.Directed() ? 2 : 1) * RampError(read, in.offset, in.slope, kBias, n, round) + std::abs(value) * 0x1p-60L;
    return IntegerSample<T>(value, error, [&](long double x) { return RoundedInMode(mode, x); });
  };
  family.describe = DescribeRamp<W>;
  JudgeExport(name, kExact, family);
}

TEST(RangeGenerator, Ramps) {
  JudgeRamp<float>("veksVectorSlope_32f", veksVectorSlope_32f);
  JudgeRamp<double>("veksVectorSlope_64f", veksVectorSlope_64f);
  JudgeRamp<uint8_t>("veksVectorSlope_8u", veksVectorSlope_8u);
  JudgeRamp<uint16_t>("veksVectorSlope_16u", veksVectorSlope_16u);
  JudgeRamp<int16_t>("veksVectorSlope_16s", veksVectorSlope_16s);
  JudgeRamp<int32_t>("veksVectorSlope_32s", veksVectorSlope_32s);
  JudgeRamp<uint32_t>("veksVectorSlope_32u", veksVectorSlope_32u);
}

}  // namespace
}  // namespace vek::test
