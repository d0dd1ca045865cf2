#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "gen/sample.h"
#include "tests/gen/parts.h"
#include "tests/support/fp_state.h"
#include "veks/generate.h"

namespace vek::test {
namespace {

// The arguments of a function, for their types.
template <class R, class... A>
std::tuple<A...> ArgumentsOf(R (*)(A...));

// generate(dst, len, &phase), chained over calls of these lengths, against wave(angle, part).
template <class T, class F, class Generate, class Wave>
void CheckChain(F rFreq, Generate generate, Wave wave, double tolerance) {
  F phase = 1;
  for (int len : {1, 2, 3, 4, 5, 8, 9, 16, 17, 18, 31, 1024, 1025, 2049, 2500}) {
    for (Placement placement : {kAtPageEnd, AtOffset(1), AtOffset(8)}) {
      const long double start = phase, step = 2 * kPi * rFreq;
      const Numbers got = Filled<T>(len, placement, [&](T* dst) { return generate(dst, len, &phase); });
      const auto want = [&](int i) { return wave(start + step * (i / kParts<T>), i % kParts<T>); };
      ASSERT_TRUE(Follows(got, want, tolerance)) << sizeof(T) << "-byte elements at frequency " << rFreq;
      ASSERT_NEAR(std::remainder(phase - start - step * len, 2 * kPi), 0, sizeof(F) == 4 ? 3e-7 : 1e-11);
    }
  }
}

template <class T, class P, class F>
void CheckTone(VekResult (*tone)(T*, int, P, F, F*, VekHint)) {
  const P magn = ByPart<T>(32767, 3, 3);
  const auto wave = [=](long double angle, int part) { return magn * (part ? std::sin(angle) : std::cos(angle)); };
  for (VekHint hint : {vekHintDefault, vekHintSpeed}) {
    const double tolerance = ByPart<T>(30, magn * (hint == vekHintSpeed ? 3e-4 : 3e-6), magn * 1e-9);
    for (F rFreq : {0.01, 0.1563, ComplexElement<T> ? 0.79 : 0.41}) {
      const auto generate = [=](T* dst, int len, F* phase) { return tone(dst, len, magn, rFreq, phase, hint); };
      CheckChain<T>(rFreq, generate, wave, tolerance);
    }
  }

  F good = 1, bad = 6.2831855;
  T dst[1];
  EXPECT_EQ(tone(nullptr, 0, 0, -1, nullptr, vekHintDefault), vekResultNullPointer);
  for (double magn : {0.0, std::integral<P> ? 0.0 : NAN})
    EXPECT_EQ(tone(nullptr, 0, magn, -1, &bad, vekHintDefault), vekResultBadToneMagnitude);
  for (F rFreq : {-0.1, ComplexElement<T> ? 1.0 : 0.5, double{NAN}})
    EXPECT_EQ(tone(nullptr, 0, 1, rFreq, &bad, vekHintDefault), vekResultBadToneFrequency);
  for (F phase : {bad, F{NAN}}) EXPECT_EQ(tone(nullptr, 0, 1, 0, &phase, vekHintDefault), vekResultBadTonePhase);
  // A NaN is refused without raising a flag.
  F nan = NAN;
  if constexpr (!std::integral<P>) {
    EXPECT_EQ(ResultAndFlags([&] { return tone(dst, 1, nan, 0.1, &good, vekHintDefault); }),
              std::pair(vekResultBadToneMagnitude, 0u));
  }
  EXPECT_EQ(ResultAndFlags([&] { return tone(dst, 1, 1, nan, &good, vekHintDefault); }),
            std::pair(vekResultBadToneFrequency, 0u));
  EXPECT_EQ(ResultAndFlags([&] { return tone(dst, 1, 1, 0.1, &nan, vekHintDefault); }),
            std::pair(vekResultBadTonePhase, 0u));
  EXPECT_EQ(tone(nullptr, 0, 1, 0, &good, vekHintDefault), vekResultNullPointer);
  EXPECT_EQ(tone(dst, -1, 1, 0.1, &good, vekHintDefault), vekResultBadLength);
  EXPECT_EQ(good, 1);
}

TEST(Tone, FollowsItsFormula) {
  CheckTone(veksTone_16s);
  CheckTone(veksTone_16sc);
  CheckTone(veksTone_32f);
  CheckTone(veksTone_32fc);
  CheckTone(veksTone_64f);
  CheckTone(veksTone_64fc);
}

TEST(Tone, SeedsTruncateAndTheKernelRounds) {
  for (VekHint hint : {vekHintPrecision, vekHintSpeed}) {
    float phase = 0.3f;  // 10·cos 0.3 = 9.55
    const Numbers got =
        Filled<int16_t>(30, kAtPageEnd, [&](auto dst) { return veksTone_16s(dst, 30, 10, 0, &phase, hint); });
    EXPECT_TRUE(Follows(
        got, [=](int n) { return hint == vekHintSpeed && n >= 16 ? 10 : 9; }, 0));
  }
}

// Whether a full-scale tone drifts past the range depends on the last bits of its cosines, so try the store itself.
TEST(Tone, DriftSaturatesRatherThanWraps) {
  std::vector<int16_t> x(4);
  gen::StoreParts(&x[0], gen::Pair{32768.5, -32770});
  gen::StoreParts(&x[2], 40000.0);
  gen::StoreParts(&x[3], -32767.9);
  EXPECT_EQ(x, (std::vector<int16_t>{32767, -32768, 32767, -32767}));
}

// A call at an edge of the range in a caller's mode: every part within `tolerance` of the magnitude of want(angle,
// part), or a zero under a flush where the part lies below the normal range, and, where the formula has no infinity
// or NaN, neither overflow nor invalid raised.
template <class T, class Generate, class Wave>
void CheckAtEdge(uint32_t mode, int len, double magn, double rFreq, double phase, Generate generate, Wave wave,
                 double tolerance) {
  std::vector<T> dst(len);
  const uint32_t raised = MxcsrAfter(mode, [&] { EXPECT_EQ(generate(dst.data()), vekResultOk); });
  EXPECT_EQ(raised & (mxcsr::kOverflowFlag | mxcsr::kInvalidFlag), 0u)
      << "in mode " << std::hex << mode << ", magnitude " << std::hexfloat << magn << ", rFreq " << rFreq << ", len "
      << std::dec << len;
  const bool flushes = mode & (mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero);
  const Numbers got = PartsOf(dst);
  for (size_t i = 0; i < got.size(); ++i) {
    const long double want = magn * wave(2 * kPi * rFreq * (i / kParts<T>)+phase, i % kParts<T>);
    const bool flushed = flushes && got[i] == 0 && std::abs(want) < std::numeric_limits<Part<T>>::min();
    ASSERT_TRUE(std::abs(got[i] - want) <= magn * tolerance || flushed)
        << "part " << i << " is " << Describe(got[i]) << ", not " << Describe(want) << ", in mode " << std::hex << mode
        << ", magnitude " << std::hexfloat << magn;
  }
}

template <class T, class P, class F>
void CheckToneAtEdge(VekResult (*tone)(T*, int, P, F, F*, VekHint), VekHint hint, uint32_t mode, int len, P magn,
                     F rFreq, F phase, double tolerance) {
  const auto generate = [=](T* dst) {
    F start = phase;
    return tone(dst, len, magn, rFreq, &start, hint);
  };
  const auto wave = [](long double angle, int part) { return part ? std::sin(angle) : std::cos(angle); };
  CheckAtEdge<T>(mode, len, magn, rFreq, phase, generate, wave, tolerance);
}

// From half the largest value up a step of the recurrence overflows, and a flushed step below the normal range spoils
// every sample after it; the tone is made at a power of two of its magnitude there.
TEST(Tone, MagnitudesAtTheEdgesOfTheRange) {
  constexpr double kMax = std::numeric_limits<double>::max();
  for (const uint32_t mode : kCallerModes) {
    CheckToneAtEdge(veksTone_32f, vekHintSpeed, mode, 48, 0x1.8p+127f, 0x1p-2f, 0.0f, 1e-5);
    CheckToneAtEdge(veksTone_32fc, vekHintSpeed, mode, 48, 0x1.8p+127f, 0x1p-2f, 0.0f, 1e-5);
    CheckToneAtEdge(veksTone_64f, vekHintSpeed, mode, 48, 0x1.8p+1023, 0x1p-2, 0.0, 1e-12);
    CheckToneAtEdge(veksTone_64fc, vekHintSpeed, mode, 48, 0x1.8p+1023, 0x1p-2, 0.0, 1e-12);
    CheckToneAtEdge(veksTone_64f, vekHintDefault, mode, 40, kMax, 0x1.999999999999ap-4, 0.0, 1e-12);
    CheckToneAtEdge(veksTone_64fc, vekHintDefault, mode, 40, kMax, 0x1.999999999999ap-4, 0.0, 1e-12);
    for (const VekHint hint : {vekHintDefault, vekHintSpeed})
      CheckToneAtEdge(veksTone_64f, hint, mode, 8, 0x1.fb4157aec8883p-1022, 0x1.999999999999ap-4, 0x1.921fb54442d17p+2,
                      1e-14);
  }
}

// Runs generate(dst, &phase) into len elements of T in a caller's mode: whether every part and the phase written back
// are normal, and whether the call raised underflow.
template <class T, class F, class Generate>
std::pair<bool, bool> NormalAndUnderflow(uint32_t mode, int len, F phase, const Generate& generate) {
  std::vector<T> dst(len);
  constexpr uint32_t kUnderflowFlag = 0x0010;
  const uint32_t raised = MxcsrAfter(mode, [&] { EXPECT_EQ(generate(dst.data(), &phase), vekResultOk); });
  const Numbers parts = PartsOf(dst);
  const bool normal = std::isnormal(phase) && std::all_of(parts.begin(), parts.end(), [](long double x) {
                        return std::isnormal(static_cast<Part<T>>(x));
                      });
  return {normal, (raised & kUnderflowFlag) != 0};
}

// Where every sample and the phase written back are normal, no step underflowed, in the modes that flush nothing.
// Steps below the normal range had raised underflow: a tone's steps in single precision below 2^-126; a small
// coefficient's products with small samples, c8 = 2^-49.2 at rFreq 0.15625 (for 32fc c4 at 0.3125); a triangle's slopes
// at a tiny frequency, its values or lines at a tiny phase, and a tiny angle's count of turns.
TEST(Periodic, NormalSamplesRaiseNoUnderflow) {
  using Run = std::function<std::pair<bool, bool>(uint32_t mode)>;
  const auto tone = [](auto generate, int len, auto magn, auto rFreq, auto phase, VekHint hint) -> Run {
    return [=](uint32_t mode) {
      using T = std::remove_pointer_t<std::tuple_element_t<0, decltype(ArgumentsOf(generate))>>;
      return NormalAndUnderflow<T>(mode, len, phase, [&](T* dst, decltype(phase)* start) {
        return generate(dst, len, magn, rFreq, start, hint);
      });
    };
  };
  const auto triangle = [](auto generate, double magn, double rFreq, double phase) -> Run {
    return [=](uint32_t mode) {
      using T = std::remove_pointer_t<std::tuple_element_t<0, decltype(ArgumentsOf(generate))>>;
      return NormalAndUnderflow<T>(mode, 57, phase,
                                   [&](T* dst, double* start) { return generate(dst, 57, magn, rFreq, 0.3, start); });
    };
  };
  const std::pair<const char*, Run> cases[] = {
      {"Tone_32f, steps below 2^-126",
       tone(veksTone_32f, 240, 0x1.5020c4p-115f, 0x1.e527e6p-2f, 0x1.5507c8p+1f, vekHintSpeed)},
      {"Tone_32f, a small coefficient", tone(veksTone_32f, 55, 0x1.739fa2p-44f, 0.15625f, 0x1p-51f, vekHintSpeed)},
      {"Tone_32fc, a small coefficient", tone(veksTone_32fc, 55, 0x1.739fa2p-44f, 0.3125f, 0x1p-51f, vekHintSpeed)},
      {"Triangle_64f, a tiny frequency", triangle(veksTriangle_64f, 951, 0x1p-1074, 1)},
      {"Triangle_64fc, a tiny frequency", triangle(veksTriangle_64fc, 951, 0x1p-1060, 1)},
      {"Triangle_64f, a tiny phase", triangle(veksTriangle_64f, 951, 0, 0x1p-1022)},
      {"Triangle_64fc, a tiny phase", triangle(veksTriangle_64fc, 1, 0x1p-1000, 0x1p-1070)},
      {"Triangle_64f, a tiny phase on lines", triangle(veksTriangle_64f, 951, 0.25, 0x1p-1030)},
  };
  for (const auto& [what, run] : cases)
    for (const uint32_t mode : {kCallerModes[0], kCallerModes[4], kCallerModes[5], kCallerModes[6]}) {
      const auto [normal, underflow] = run(mode);
      EXPECT_TRUE(normal && !underflow) << what << ", in mode " << std::hex << mode << ": "
                                        << (normal ? "underflow raised" : "not every output normal");
    }
}

// A sample lies within [-magn, magn]. An edge a few units of 2π long, where asym is the last value before π or after
// -π, had read its line or started its value at 4.3 times the magnitude from a phase a unit below 2π rounded downward
// or toward zero, and a reflection onto it or a jump by a period at 1.45 and 1.3 times (at a tiny rFreq, where the
// values are carried); lines of edges 0.5 long and more had passed the peak by 26 units of the magnitude.
template <class T, class F>
void CheckWithinMagnitude(VekResult (*triangle)(T*, int, Part<T>, F, F, F*), Part<T> magn) {
  const F pi = std::numbers::pi_v<F>, justBelow2Pi = std::nextafter(2 * pi, F{0});
  struct Wave {
    F asym, rFreq, phase;
  };
  std::vector<Wave> waves;
  for (const F asym : {std::nextafter(pi, F{0}), std::nextafter(-pi, F{0})})
    for (const F rFreq : {F(0.25), F(0.1), F(0.0123), F(0x1p-120), std::is_same_v<F, double> ? F(0x1p-560) : F(0)})
      for (const F phase : {F{0}, F{1}, std::nextafter(pi + asym, F{0}), justBelow2Pi})
        waves.push_back({asym, rFreq, phase});
  if constexpr (std::is_same_v<F, double>) {
    waves.push_back({0x1.4e5701d591c92p+1, 0x1.b3d10a89ae3ebp-3, justBelow2Pi});
    waves.push_back({0x1.ef92148e38b78p+0, 0x1.d2351f5e38beep-2, justBelow2Pi});
  }
  for (const uint32_t mode : kCallerModes)
    for (const Wave& wave : waves) {
      std::vector<T> dst(57);
      F start = wave.phase;
      MxcsrAfter(mode, [&] { EXPECT_EQ(triangle(dst.data(), 57, magn, wave.rFreq, wave.asym, &start), vekResultOk); });
      const Numbers parts = PartsOf(dst);
      for (size_t i = 0; i < parts.size(); ++i)
        ASSERT_LE(std::abs(parts[i]), magn)
            << "part " << i << " of magnitude " << std::hexfloat << +magn << ", rFreq " << wave.rFreq << ", asym "
            << wave.asym << ", phase " << wave.phase << ", in mode " << mode;
    }
}

TEST(Triangle, SamplesLieWithinTheirMagnitude) {
  for (const double magn : {951.0, 689.0, 0x1.f787f9c97ec26p-7, 0x1.273edc151748ap+495, 0x1.0a73ddfc74c07p+1023}) {
    CheckWithinMagnitude(veksTriangle_64f, magn);
    CheckWithinMagnitude(veksTriangle_64fc, magn);
  }
  for (const float magn : {951.0f, 0x1.273edcp+95f}) {
    CheckWithinMagnitude(veksTriangle_32f, magn);
    CheckWithinMagnitude(veksTriangle_32fc, magn);
  }
  CheckWithinMagnitude(veksTriangle_16s, int16_t{951});
  CheckWithinMagnitude(veksTriangle_16sc, int16_t{32767});
}

// The wave of magnitude 1 that falls over the first `fall` radians of each turn.
long double UnitTriangle(long double angle, long double fall) {
  angle = std::fmod(angle, 2 * kPi);
  return angle < fall ? 1 - 2 * angle / fall : 2 * (angle - fall) / (2 * kPi - fall) - 1;
}

template <class T, class P, class F>
void CheckTriangle(VekResult (*triangle)(T*, int, P, F, F, F*)) {
  const P magn = ByPart<T>(32767, 3, 3);
  std::vector<F> asymmetries = {0, 1.3, -3.1, 3.1};  // At the last two, a step can pass a whole edge.
  if (sizeof(F) == 8) asymmetries.push_back(-std::numbers::pi);
  for (F asym : asymmetries) {
    const auto wave = [=](long double angle, int part) {
      return magn * UnitTriangle(angle + part * (3 * kPi + asym) / 2, kPi + asym);
    };
    for (F rFreq : {0.0, 0.0123, 0.1099, 0.11, 0.1399, 0.14, 0.4871}) {
      const auto generate = [=](T* dst, int len, F* phase) { return triangle(dst, len, magn, rFreq, asym, phase); };
      CheckChain<T>(rFreq, generate, wave, ByPart<T>(1.001, magn * 3e-6, magn * 1e-9));
    }
  }

  F good = 1, bad = -0.1;
  T dst[1];
  EXPECT_EQ(triangle(nullptr, 0, 0, 0.5, 4, nullptr), vekResultNullPointer);
  for (double magn : {0.0, std::integral<P> ? 0.0 : NAN})
    EXPECT_EQ(triangle(nullptr, 0, magn, 0.5, 4, &bad), vekResultBadTriangleMagnitude);
  for (F rFreq : {0.5, double{NAN}}) EXPECT_EQ(triangle(nullptr, 0, 1, rFreq, 4, &bad), vekResultBadTriangleFrequency);
  for (F asym : {std::numbers::pi, -3.1416, double{NAN}})
    EXPECT_EQ(triangle(nullptr, 0, 1, 0.1, asym, &bad), vekResultBadTriangleAsymmetry);
  for (F phase : {bad, F{NAN}}) EXPECT_EQ(triangle(nullptr, 0, 1, 0.1, 0, &phase), vekResultBadTrianglePhase);
  // A NaN is refused without raising a flag.
  F nan = NAN;
  if constexpr (!std::integral<P>) {
    EXPECT_EQ(ResultAndFlags([&] { return triangle(dst, 1, nan, 0.1, 0, &good); }),
              std::pair(vekResultBadTriangleMagnitude, 0u));
  }
  EXPECT_EQ(ResultAndFlags([&] { return triangle(dst, 1, 1, nan, 0, &good); }),
            std::pair(vekResultBadTriangleFrequency, 0u));
  EXPECT_EQ(ResultAndFlags([&] { return triangle(dst, 1, 1, 0.1, nan, &good); }),
            std::pair(vekResultBadTriangleAsymmetry, 0u));
  EXPECT_EQ(ResultAndFlags([&] { return triangle(dst, 1, 1, 0.1, 0, &nan); }),
            std::pair(vekResultBadTrianglePhase, 0u));
  EXPECT_EQ(triangle(nullptr, 0, 1, 0.1, 0, &good), vekResultNullPointer);
  EXPECT_EQ(triangle(dst, 0, 1, 0.1, 0, &good), vekResultBadLength);
  EXPECT_EQ(good, 1);
}

TEST(Triangle, FollowsItsFormula) {
  CheckTriangle(veksTriangle_16s);
  CheckTriangle(veksTriangle_16sc);
  CheckTriangle(veksTriangle_32f);
  CheckTriangle(veksTriangle_32fc);
  CheckTriangle(veksTriangle_64f);
  CheckTriangle(veksTriangle_64fc);
}

template <class T>
void CheckTriangleAtEdge(VekResult (*triangle)(T*, int, double, double, double, double*), uint32_t mode, int len,
                         double magn, double rFreq, double asym, double phase, double tolerance) {
  const auto generate = [=](T* dst) {
    double start = phase;
    return triangle(dst, len, magn, rFreq, asym, &start);
  };
  const auto wave = [=](long double angle, int part) {
    return UnitTriangle(angle + part * (3 * kPi + asym) / 2, kPi + asym);
  };
  CheckAtEdge<T>(mode, len, magn, rFreq, phase, generate, wave, tolerance);
}

// 4π·magn overflows from the largest double over 4π, and the slopes of a subnormal magnitude keep few of their bits;
// the wave is made at a power of two of its magnitude there.
TEST(Triangle, MagnitudesAtTheEdgesOfTheRange) {
  for (const uint32_t mode : kCallerModes) {
    for (const double rFreq : {0x1.999999999999ap-4, 0.3}) {
      CheckTriangleAtEdge(veksTriangle_64f, mode, 10, 0x1.48p+1020, rFreq, 0, 0, 1e-14);
      CheckTriangleAtEdge(veksTriangle_64fc, mode, 10, 0x1.48p+1020, rFreq, 0, 0, 1e-14);
      // Within a unit of the least subnormal, which is 1/16 of this magnitude, where DAZ does not read it as zero.
      if (!(mode & mxcsr::kDenormalsAreZero)) {
        CheckTriangleAtEdge(veksTriangle_64f, mode, 10, 0x1p-1070, rFreq, 0.5, 1, 1.0 / 16);
        CheckTriangleAtEdge(veksTriangle_64fc, mode, 10, 0x1p-1070, rFreq, 0.5, 1, 1.0 / 16);
      }
    }
  }
}

// With asym = -π the falling edge has no length, and clang divided by it all the same, on the branch not taken.
TEST(Triangle, ASawtoothDividesNothingByZero) {
  std::vector<double> dst(2 * 67);
  for (const double rFreq : {0x1.883126e978d5p-2, 0.1}) {
    double phase = 0x1.5113c744a5d1bp+2;
    EXPECT_EQ(ResultAndFlags([&] {
                return veksTriangle_64f(dst.data(), 67, 0x1.cap+9, rFreq, -std::numbers::pi, &phase);
              }).second &
                  mxcsr::kZeroDivideFlag,
              0u);
    EXPECT_EQ(ResultAndFlags([&] {
                return veksTriangle_64fc(AsComplex(dst.data()), 67, 0x1.cap+9, rFreq, -std::numbers::pi, &phase);
              }).second &
                  mxcsr::kZeroDivideFlag,
              0u);
  }
}

// The flags that call() raises with the vector registers that carry no argument full of NaNs, as a caller may leave
// the lanes that it does not use.
template <class Call>
uint32_t FlagsAmongNanLanes(const Call& call) {
  return MxcsrAfter(mxcsr::kDefault, [&] {
    asm volatile(
        "vpcmpeqd %%ymm4, %%ymm4, %%ymm4\n vmovdqa %%ymm4, %%ymm5\n vmovdqa %%ymm4, %%ymm6\n vmovdqa %%ymm4, %%ymm7\n"
        "vmovdqa %%ymm4, %%ymm8\n vmovdqa %%ymm4, %%ymm9\n vmovdqa %%ymm4, %%ymm10\n vmovdqa %%ymm4, %%ymm11" ::
            : "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11");
    call();
  });
}

// clang tested the phase written back in whole registers, whose other lanes held what the caller had left there.
TEST(Periodic, OtherLanesOfTheCallersRegistersRaiseNothing) {
  double dst[8], phase = 1;
  float single[8], singlePhase = 1;
  const uint32_t raised[] = {
      FlagsAmongNanLanes([&] { veksTriangle_64f(dst, 8, 1, 0.1, 0, &phase); }),
      FlagsAmongNanLanes([&] { veksTriangle_32f(single, 8, 1, 0.1f, 0, &singlePhase); }),
      FlagsAmongNanLanes([&] { veksTone_64f(dst, 8, 1, 0.1, &phase, vekHintDefault); }),
      FlagsAmongNanLanes([&] { veksTone_32f(single, 8, 1, 0.1f, &singlePhase, vekHintSpeed); }),
  };
  for (const uint32_t flags : raised) EXPECT_EQ(flags & mxcsr::kInvalidFlag, 0u);
}

TEST(Triangle, IntegersTruncate) {
  float phase = 0;
  EXPECT_EQ(Filled<int16_t>(9, kAtPageEnd, [&](auto dst) { return veksTriangle_16s(dst, 9, 3, 0.125f, 0, &phase); }),
            (Numbers{3, 1, 0, -1, -3, -1, 0, 1, 3}));
}

TEST(Triangle, SawtoothStartsAtItsTrough) {
  for (double rFreq : {0.1, 0.2}) {
    double phase = 0;
    const auto fill = [&](double* dst) { return veksTriangle_64f(dst, 4, 1, rFreq, -std::numbers::pi, &phase); };
    EXPECT_TRUE(Follows(
        Filled<double>(4, kAtPageEnd, fill), [=](int n) { return 2 * rFreq * n - 1; }, 1e-15));
  }
}

TEST(Periodic, APhaseThatRoundsToAWholeTurnIsZero) {
  float x, tonePhase = 6.283185f, trianglePhase = tonePhase;
  ASSERT_EQ(veksTone_32f(&x, 1, 1, 4.2e-8f, &tonePhase, vekHintDefault), vekResultOk);
  ASSERT_EQ(veksTriangle_32f(&x, 1, 1, 4.2e-8f, 0, &trianglePhase), vekResultOk);
  EXPECT_EQ(tonePhase, 0);
  EXPECT_EQ(trianglePhase, 0);
}

}  // namespace
}  // namespace vek::test
