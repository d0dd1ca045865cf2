#include <random>

#include <gtest/gtest.h>

#include "filter/iir/state.h"
#include "tests/filter/iir/kinds.h"
#include "tests/filter/iir/reference.h"
#include "tests/support/fp_state.h"

namespace vek::test {
namespace {

constexpr VekIirDesignKind kButterworth = vekIirDesignButterworth, kChebyshev = vekIirDesignChebyshevI;

// The taps in a kind's type, rounded to it. Complex taps are turned first, b[k] and a[k] by e^{0.3ik}: that moves the
// response by 0.3 radians and leaves every pole at its radius.
template <class T>
std::vector<T> TapsFrom(Signal taps) {
  const int order = std::ssize(taps) / 2 - 1;
  for (int k = 0; ComplexElement<T> && k <= order; ++k) {
    taps[k] *= std::polar(1.0L, 0.3L * k);
    taps[order + 1 + k] *= std::polar(1.0L, 0.3L * k);
  }
  return FromSignal<T>(taps);
}

template <class T>
std::vector<T> TapsOf(const Design& design) {
  return TapsFrom<T>(Designed(design));
}

// The taps of one filter after the other: the products of their polynomials.
Signal Cascade(const Design& first, const Design& second) {
  const Signal p = Designed(first), q = Designed(second);
  const int m = first.order, n = second.order;
  Signal taps(2 * (m + n + 1));
  for (int i = 0; i <= m; ++i) {
    for (int j = 0; j <= n; ++j) {
      taps[i + j] += p[i] * q[j];
      taps[m + n + 1 + i + j] += p[m + 1 + i] * q[n + 1 + j];
    }
  }
  return taps;
}

template <class Kind>
constexpr double kAmplitude = std::integral<Part<typename Kind::Data>> ? 1000 : 1;

// A step of the kind's amplitude, or noise.
template <class Kind>
std::vector<typename Kind::Data> Input(bool step, int len) {
  using Data = typename Kind::Data;
  if (!step) return Generate(len, Uniform<Data>(-kAmplitude<Kind>, kAmplitude<Kind>), len);
  return FromSignal<Data>(Signal(len, Number(kAmplitude<Kind>, ComplexElement<Data> ? kAmplitude<Kind> : 0)));
}

long double Norm(const Signal& signal) {
  long double sum = 0;
  for (Number z : signal) sum += std::norm(z);
  return std::sqrt(sum);
}

template <class Kind>
bool TakesSteps(VekIirState* state) {
  return iir::RecordOf<iir::GeneralState<typename Kind::Tap>>(state).stepsAlone;
}

template <class Kind>
void ForceEngine(VekIirState* state) {
  iir::RecordOf<iir::GeneralState<typename Kind::Tap>>(state).stepsAlone = 0;
}

enum class Wave { kNoise, kStep, kTone };
constexpr Wave kWaves[] = {Wave::kNoise, Wave::kStep, Wave::kTone};

const char* NameOf(Wave wave) { return wave == Wave::kNoise ? "noise" : wave == Wave::kStep ? "a step" : "a tone"; }

// Noise in [-1/2, 1/2), a step of 1/2 or a tone of amplitude 1/2 at `angle` radians a sample, times the kind's
// amplitude; complex data have the same in both parts, or the complex tone.
template <class Kind>
std::vector<typename Kind::Data> Drive(Wave wave, int len, double angle) {
  using Data = typename Kind::Data;
  const long double scale = kAmplitude<Kind> / 2;
  if (wave == Wave::kNoise) return Generate(len, Uniform<Data>(-scale, scale), len);
  Signal values;
  for (int n = 0; n < len; ++n) {
    const Number z = wave == Wave::kStep ? Number(1, 1) : std::polar(1.0L, static_cast<long double>(angle) * n);
    values.push_back(scale * (ComplexElement<Data> ? z : Number(z.real())));
  }
  return FromSignal<Data>(values);
}

// The error of a state against the exact recursion on its taps, over the error of the header's recursion in the
// taps' precision and in the caller's mode, with what storing the outputs adds: at most 32 in every mode is the goal.
// `prepare` may change the state after Init.
template <class Kind, class Prepare>
long double WorstRatio(const Kind& api, const std::vector<typename Kind::Tap>& taps, int order, int len, double angle,
                       Prepare prepare, bool* steps = nullptr, std::string* where = nullptr) {
  using T = typename Kind::Tap;
  using Data = typename Kind::Data;
  const Signal given = ToSignal(taps);
  long double worst = 0;
  for (Wave wave : kWaves) {
    const auto input = Drive<Kind>(wave, len, angle);
    const Signal exact = Stage(given.data(), order).Filter(ToSignal(input));
    // An unstable filter has no accuracy to keep.
    if (!std::isfinite(Norm(exact))) return 0;
    const long double stored = std::integral<Part<Data>>         ? 0.5 * std::sqrt(2.0L * len) / Norm(exact)
                               : std::same_as<Part<Data>, float> ? 0x1p-24L
                                                                 : 0;
    for (uint32_t mode : kCallerModes) {
      std::vector<Data> output(len);
      Signal header;
      RunUnderMxcsr(mode, [&] {
        const auto state = api.Build(taps, order);
        if (steps) *steps = TakesSteps<Kind>(state);
        prepare(static_cast<VekIirState*>(state));
        EXPECT_EQ(api.Filter(input.data(), output.data(), len, state), vekResultOk);
        header = RoundedStage<Part<T>>(given.data(), order).Filter(ToSignal(input));
      });
      // Where the header's recursion comes closer than rounding the exact outputs once, that rounding is the bar.
      constexpr long double kUnit = std::numeric_limits<Part<T>>::epsilon() / 2;
      const long double bar = std::max(RelativeError(header, exact), kUnit) + stored;
      const long double ratio = RelativeError(ToSignal(output), exact) / bar;
      if (!(ratio <= worst)) {
        worst = ratio;
        if (where) *where = std::string(NameOf(wave)) + " in mode " + std::to_string(mode);
        if (std::isnan(ratio)) return ratio;
      }
    }
  }
  return worst;
}

// The library's designs where the rounded fused engines lost the most, with one that keeps its engine: a filter of
// every arbitrary-order kind stays within 32 times the error of the header's recursion in the taps' precision, against
// the exact recursion on the same taps.
TEST(IirEngineChoice, DesignsStayAsCloseAsTheHeadersRecursion) {
  ForEachKind([]<class Kind>(const Kind& api) {
    using T = typename Kind::Tap;
    using Data = typename Kind::Data;
    if (api.form != kArbitrary) return;
    std::vector<Design> designs{{kButterworth, 7, 0.05, 0},
                                {kChebyshev, 6, 0.05, 1},
                                {kButterworth, 4, 0.05, 0},
                                {kButterworth, 3, 0.3, 0, true}};
    if constexpr (std::same_as<Part<T>, double>)
      designs.insert(designs.end(),
                     {{kChebyshev, 12, 0.05, 0.5}, {kButterworth, 8, 0.05, 0}, {kChebyshev, 7, 0.05, 0.5}});
    constexpr int kLength = 4000;
    for (const Design& design : designs) {
      const auto taps = TapsOf<T>(design);
      const Signal given = ToSignal(taps);
      for (bool step : {true, false}) {
        SCOPED_TRACE(testing::Message() << "order " << design.order << " at " << design.rFreq
                                        << (step ? ", a step" : ", noise"));
        const auto input = Input<Kind>(step, kLength);
        std::vector<Data> output(kLength);
        const auto state = api.Build(taps, design.order);
        ASSERT_EQ(api.Filter(input.data(), output.data(), kLength, state), vekResultOk);
        const Signal exact = Stage(given.data(), design.order).Filter(ToSignal(input));
        const Signal header = RoundedStage<Part<T>>(given.data(), design.order).Filter(ToSignal(input));
        // Storing the outputs rounds them once more: by half a unit of an integer, or to float.
        const long double stored = std::integral<Part<Data>>         ? 0.5 * std::sqrt(2.0L * kLength) / Norm(exact)
                                   : std::same_as<Part<Data>, float> ? 0x1p-24L
                                                                     : 0;
        const long double bound = 32 * RelativeError(header, exact) + stored;
        EXPECT_LE(RelativeError(ToSignal(output), exact), bound) << (TakesSteps<Kind>(state) ? "steps" : "engine");
      }
    }
  });
}

// A state that takes the steps gives the bits of one call however the stream is cut, and its delay line carries the
// stream over to another state: at an odd and an even order, at the design's highest, and beyond the orders whose line
// a call holds in registers.
TEST(IirEngineChoice, StepsGiveTheBitsOfOneCallHoweverTheStreamIsCut) {
  const std::vector<Signal> filters{Designed({kButterworth, 7, 0.05, 0}), Designed({kChebyshev, 12, 0.05, 0.5}),
                                    Cascade({kButterworth, 9, 0.05, 0}, {kChebyshev, 9, 0.1, 0.5})};
  ForEachKind([&]<class Kind>(const Kind& api) {
    using Data = typename Kind::Data;
    using Line = typename Kind::Line;
    if (api.form != kArbitrary) return;
    for (const Signal& filter : filters) {
      const int order = std::ssize(filter) / 2 - 1;
      SCOPED_TRACE(testing::Message() << "order " << order);
      const auto taps = TapsFrom<typename Kind::Tap>(filter);
      const auto input = Input<Kind>(false, 3000);
      const auto whole = api.Build(taps, order);
      ASSERT_TRUE(TakesSteps<Kind>(whole));
      std::vector<Data> once(input.size());
      api.Filter(input.data(), once.data(), once.size(), whole);

      const auto cut = api.Build(taps, order);
      std::vector<Data> pieces = input;
      int done = 0;
      for (int len : {1, 3, 7, 1000, 1025, 1, 963}) {
        api.Filter(&pieces[done], &pieces[done], len, cut), done += len;
        if (done == 1011) {
          // The rest goes on in a state built from the delay line, and in the old one after the line is set again.
          std::vector<Line> line(order);
          ASSERT_EQ(api.getLine(cut, line.data()), vekResultOk);
          const auto next = api.Build(taps, order, line);
          std::vector<Data> rest(input.size() - done);
          api.Filter(&input[done], rest.data(), rest.size(), next);
          EXPECT_TRUE(SameValues(rest, std::vector<Data>(once.begin() + done, once.end())));
          api.setLine(cut, nullptr);
          api.setLine(cut, line.data());
        }
      }
      ASSERT_EQ(done, std::ssize(input));
      EXPECT_TRUE(SameValues(pieces, once));
    }
  });
}

// The choice depends on the taps alone: not on the caller's MXCSR, nor on the x87 unit's rounding and precision, both
// of which Init gives back as it found them.
TEST(IirEngineChoice, IsTheSameInEveryCallerMode) {
  ForEachKind([]<class Kind>(const Kind& api) {
    using T = typename Kind::Tap;
    if (api.form != kArbitrary) return;
    int steps = 0, designs = 0;
    for (int order = 1; order <= 12; ++order) {
      for (double rFreq : {0.01, 0.05, 0.2, 0.45}) {
        for (VekIirDesignKind kind : {kButterworth, kChebyshev}) {
          const auto taps = TapsOf<T>({kind, order, rFreq, 0.5, order % 2 == 0});
          const bool taken = TakesSteps<Kind>(api.Build(taps, order));
          steps += taken, ++designs;
          for (uint32_t mode : kCallerModes) {
            RunUnderMxcsr(mode, [&] { EXPECT_EQ(TakesSteps<Kind>(api.Build(taps, order)), taken) << mode; });
          }
          const uint32_t x87 = GetX87ControlWord(), downwardInDouble = 0x067f;
          SetX87ControlBits(downwardInDouble, 0xffff);
          EXPECT_EQ(TakesSteps<Kind>(api.Build(taps, order)), taken) << "order " << order << " at " << rFreq;
          EXPECT_EQ(GetX87ControlWord(), downwardInDouble);
          SetX87ControlBits(x87, 0xffff);
        }
      }
    }
    // Both ways are taken.
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, designs);
  });
}

const auto kAsBuilt = [](VekIirState*) {};

// a times the polynomial `factor`, both in powers of z^-1.
void Multiply(Signal& a, const Signal& factor) {
  Signal product(a.size() + factor.size() - 1);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < factor.size(); ++j) product[i + j] += a[i] * factor[j];
  a = product;
}

// b = {A(1), 0, ...}, a unit gain at 0, over A with poles of one radius at `angle` and beyond: a pair for every two
// of the order, and a real one at the radius where it is odd.
Signal FromPoles(int order, long double radius, long double angle) {
  Signal a{1};
  for (int pair = 0; pair < order / 2; ++pair)
    Multiply(a, {1, -2 * radius * std::cos(angle * (1 + 0.5L * pair)), radius * radius});
  if (order % 2) Multiply(a, {1, -radius});
  Number gain = 0;
  for (Number value : a) gain += value;
  Signal taps(order + 1);
  taps[0] = gain;
  taps.insert(taps.end(), a.begin(), a.end());
  return taps;
}

// Random stable poles of radii in [0.3, 0.95), a random numerator.
Signal RandomPoles(int order, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<long double> radius(0.3, 0.95), angle(0, 3.14159265358979L);
  Signal a{1};
  for (int pair = 0; pair < order / 2; ++pair) {
    const long double r = radius(random);
    Multiply(a, {1, -2 * r * std::cos(angle(random)), r * r});
  }
  if (order % 2) Multiply(a, {1, -radius(random)});
  Signal taps = ToSignal(Noise<double>(order + 1, seed));
  taps.insert(taps.end(), a.begin(), a.end());
  // The numerator is scaled to a 1-norm of 1 for the impulse response, so that no output leaves an integer's range.
  Signal impulse(4096);
  impulse[0] = 1;
  long double norm = 0;
  for (Number value : Stage(taps.data(), order).Filter(impulse)) norm += std::abs(value);
  for (int k = 0; k <= order; ++k) taps[k] /= norm;
  return taps;
}

// Filters that fooled a choice made by running a trial signal, each on every arbitrary-order kind of its taps'
// precision, in the seven modes.
struct Case {
  const char* name;
  Signal taps;
  bool doubleTaps;
  double angle;  // Of the tone.
};

std::vector<Case> IssueCases() {
  return {{"order 2, poles of radius 0.99999 at 0.05",
           {0x1.0cb1dp-20L, 0, 0, 1, -0x1.ff5ae2p+0L, 0x1.fffd6p-1L},
           false,
           0.05},
          {"order 129, random poles", RandomPoles(129, 129), true, 0.3},
          {"order 130, random poles", RandomPoles(130, 130), true, 0.3}};
}

template <bool kLarge>
void CheckIssueCases() {
  for (const Case& filter : IssueCases()) {
    SCOPED_TRACE(filter.name);
    const int order = std::ssize(filter.taps) / 2 - 1;
    // The exact recursion of the high orders is slow.
    const int len = kLarge ? (order > 8 ? 1 << 17 : 1 << 20) : (order > 8 ? 1 << 12 : 1 << 16);
    ForEachKind([&]<class Kind>(const Kind& api) {
      using T = typename Kind::Tap;
      if (api.form != kArbitrary || std::same_as<Part<T>, double> != filter.doubleTaps) return;
      if (!kLarge && order > 8 && !std::same_as<T, double>) return;
      std::string where;
      bool steps = false;
      const long double worst =
          WorstRatio(api, TapsFrom<T>(filter.taps), order, len, filter.angle, kAsBuilt, &steps, &where);
      EXPECT_LE(worst, 32) << where;
      std::cout << filter.name << ", " << api.name << (steps ? " (steps)" : " (engine)") << ": at most "
                << double(worst) << " times, " << where << "\n";
    });
  }
}

TEST(IirEngineChoice, FiltersThatFooledATrialSignalStayWithinTheirBound) { CheckIssueCases<false>(); }
TEST(LongIirEngineChoice, FiltersThatFooledATrialSignalStayWithinTheirBoundOverAMillionSamples) {
  CheckIssueCases<true>();
}

// Poles of one radius near the unit circle, orders 2 to 8, in IIR_32f and IIR_64f: every state that keeps its engine
// stays within its bound. Forced onto the engine, some do not, which the judge must see.
template <bool kLarge>
void CheckNearCirclePoles() {
  ForEachKind([&]<class Kind>(const Kind& api) {
    using T = typename Kind::Tap;
    if (api.form != kArbitrary || !std::same_as<T, typename Kind::Data> || ComplexElement<T>) return;
    const std::vector<long double> radii = std::same_as<T, float>
                                               ? std::vector<long double>{0.99, 0.999, 0.9999, 0.99999, 0.999995}
                                               : std::vector<long double>{0.99, 0.9999, 0.999999, 0.9999999};
    int kept = 0, failedForced = 0, filters = 0;
    for (int order = 2; order <= 8; ++order) {
      for (long double radius : radii) {
        for (double angle : {0.05, 0.4, 2.0}) {
          SCOPED_TRACE(testing::Message() << "order " << order << ", radius " << double(radius) << " at " << angle);
          const auto taps = FromSignal<T>(FromPoles(order, radius, angle));
          bool steps = false;
          std::string where;
          const int len = kLarge ? 1 << 20 : 1 << 14;
          if (!kLarge) {
            failedForced += WorstRatio(api, taps, order, len, angle, ForceEngine<Kind>, &steps) > 32;
          } else {
            steps = TakesSteps<Kind>(api.Build(taps, order));
          }
          ++filters;
          if (steps) continue;
          ++kept;
          EXPECT_LE(WorstRatio(api, taps, order, len, angle, kAsBuilt, nullptr, &where), 32) << where;
        }
      }
    }
    std::cout << api.name << ": " << kept << " of " << filters << " keep the engine; " << failedForced
              << " fail forced onto it\n";
    if (!kLarge) {
      EXPECT_GT(failedForced, 0);
    }
  });
}

TEST(IirEngineChoice, NearCirclePolesKeepTheEngineOnlyWhereItHolds) { CheckNearCirclePoles<false>(); }
TEST(LongIirEngineChoice, NearCirclePolesKeepTheEngineOnlyWhereItHoldsOverAMillionSamples) {
  CheckNearCirclePoles<true>();
}

// The library's own lowpass designs, Butterworth and Chebyshev of 0.5 dB, orders 1 to 12, cut-offs 0.01 to 0.45:
// every state that keeps its engine stays within its bound, in every arbitrary-order kind. It prints how many do.
// Over 2^20 samples, only the forms whose data are of the taps' type, one type of taps a test, to keep the run short.
template <bool kLarge, class OnlyTap = void>
void CheckDesigns() {
  ForEachKind([]<class Kind>(const Kind& api) {
    using T = typename Kind::Tap;
    if (api.form != kArbitrary || (kLarge && !(std::same_as<T, typename Kind::Data> && std::same_as<T, OnlyTap>)))
      return;
    int kept = 0, designs = 0;
    for (VekIirDesignKind kind : {kButterworth, kChebyshev}) {
      for (int order = 1; order <= 12; ++order) {
        for (double rFreq : {0.01, 0.02, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45}) {
          SCOPED_TRACE(testing::Message() << (kind == kButterworth ? "Butterworth" : "Chebyshev") << " order " << order
                                          << " at " << rFreq);
          const auto taps = TapsOf<T>({kind, order, rFreq, 0.5});
          ++designs;
          if (TakesSteps<Kind>(api.Build(taps, order))) continue;
          ++kept;
          std::string where;
          const int len = kLarge ? 1 << 20 : 4096;
          EXPECT_LE(WorstRatio(api, taps, order, len, 3.14159265358979 * rFreq, kAsBuilt, nullptr, &where), 32)
              << where;
        }
      }
    }
    std::cout << api.name << ": " << kept << " of " << designs << " designs keep the engine\n";
  });
}

TEST(IirEngineChoice, DesignsThatKeepTheEngineStayWithinTheirBound) { CheckDesigns<false>(); }
template <class Tap>
class LongIirEngineChoiceDesigns : public testing::Test {};
using TapTypes = testing::Types<float, double, Vek32fc, Vek64fc>;
TYPED_TEST_SUITE(LongIirEngineChoiceDesigns, TapTypes);
TYPED_TEST(LongIirEngineChoiceDesigns, ThatKeepTheEngineStayWithinTheirBoundOverAMillionSamples) {
  CheckDesigns<true, TypeParam>();
}

// The zero-phase forms: a filter with a pole near 1, on which the engine and a steady state summed plainly missed
// their bound on noise (the sums of the steady state cancel to 2^-9 of their terms), in the seven modes, on noise and
// on a constant, which the header's recursion holds at its fixed point.
template <class T, class Data>
struct ZeroPhase {
  VekResult (*getSize)(int, int*);
  VekResult (*init)(VekIirIirState**, const T*, int, const T*, uint8_t*);
  VekResult (*filter)(const Data*, Data*, int, VekIirIirState*);
};

template <class T, class Data>
long double ZeroPhaseRatio(const ZeroPhase<T, Data>& api, const Signal& filter, const std::vector<Data>& input,
                           uint32_t mode) {
  const int order = std::ssize(filter) / 2 - 1, len = std::ssize(input);
  const auto taps = FromSignal<T>(filter);
  const Signal given = ToSignal(taps), steady = SteadyLine(given, order), x = ToSignal(input);
  std::vector<Data> output(len);
  Signal header;
  RunUnderMxcsr(mode, [&] {
    const Built<VekIirIirState> state(api.getSize, api.init, taps, order);
    EXPECT_EQ(api.filter(input.data(), output.data(), len, state), vekResultOk);
    header = BothWays<RoundedStage<T>>(given, order, steady, x);
  });
  const Signal exact = BothWays(given, order, steady, x);
  constexpr long double kUnit = std::numeric_limits<T>::epsilon() / 2;
  const long double stored = std::same_as<Data, float> ? 0x1p-24L : 0;
  return RelativeError(ToSignal(output), exact) / (std::max(RelativeError(header, exact), kUnit) + stored);
}

const Signal kZeroPhaseNoiseFilter{
    0x1.c3b6a36f8e86dp-10L, -0x1.cd65f09ab5f42p-21L, 0x1.4f93f1121a76bp-10L, -0x1.794f7ad3221b9p-12L, 1,
    0x1.356131500180cp-3L,  -0x1.f4eaf2f7911ccp-3L,  -0x1.cec3311194b27p-1L};

TEST(IirEngineChoice, ZeroPhaseFormsStayWithinTheirBound) {
  const ZeroPhase<double, double> iir64f{veksIIRIIRGetStateSize_64f, veksIIRIIRInit_64f, veksIIRIIR_64f};
  const ZeroPhase<double, float> iir64f32f{veksIIRIIRGetStateSize64f_32f, veksIIRIIRInit64f_32f, veksIIRIIR64f_32f};
  for (int len : {700, 4000}) {
    const auto noise = Generate(len, Uniform<double>(-0.5, 0.5), 7);
    for (uint32_t mode : kCallerModes) {
      SCOPED_TRACE(testing::Message() << "length " << len << ", mode " << mode);
      EXPECT_LE(ZeroPhaseRatio(iir64f, kZeroPhaseNoiseFilter, noise, mode), 32);
      EXPECT_LE(ZeroPhaseRatio(iir64f, kZeroPhaseNoiseFilter, std::vector<double>(len, 0.75), mode), 32);
      EXPECT_LE(ZeroPhaseRatio(iir64f32f, kZeroPhaseNoiseFilter, std::vector<float>(len, 0.75f), mode), 32);
    }
  }
}

}  // namespace
}  // namespace vek::test
