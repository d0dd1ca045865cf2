// A refused argument leaves the caller's flags as they were, whichever compiler built the library: a NaN is found by
// its bits, signalling ones too, and no parameter is compared before the checks ahead of it have passed. An ordered
// compare of a signalling NaN raises invalid, one of a subnormal raises denormal, and a compiler that assumes nobody
// reads the flags makes a compare ahead of the branch that guards it.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "veks/generate.h"
#include "veks/goertzel.h"
#include "veks/iir_design.h"
#include "veks/resample.h"
#include "veks/threshold.h"

namespace vek::test {
namespace {

// Each row passes `bits`, as a float or a double, as the one argument that it names; every other argument is valid,
// so that the call is refused for that argument alone.
struct Refusal {
  const char* name;
  // Either 4 or 8, the width of the argument under test. It selects the patterns from NanBits and
  // has to agree with the use of F or D inside call.
  int bytes;
  // Takes the bits as an integer, so that a signalling NaN becomes a floating-point value only
  // inside the call, by a cast of its bits.
  std::function<VekResult(uint64_t bits)> call;
  // The code for the argument named. Another code would mean that some other check refused the
  // call first.
  VekResult code;
};

// Keeps the low 32 bits as they are. Converting a double to float instead would quieten a
// signalling NaN and raise invalid, which is the very flag the tests look for.
float F(uint64_t bits) { return std::bit_cast<float>(static_cast<uint32_t>(bits)); }
double D(uint64_t bits) { return std::bit_cast<double>(bits); }

// The first three patterns of each width are signalling and the last two quiet, told apart by the
// top bit of the fraction: 0x7fbfffff has every fraction bit but that one, and 0x7fc00000 has that
// one alone. Both signs occur, so a test that forgot to mask the sign would be caught.
std::vector<uint64_t> NanBits(int bytes) {
  if (bytes == 4) return {0x7f800001, 0xff812345, 0x7fbfffff, 0x7fc00000, 0xffc00001};
  return {0x7ff0000000000001, 0xfff0123456789abc, 0x7ff7ffffffffffff, 0x7ff8000000000000, 0xfff8000000000001};
}

std::vector<Refusal> NanRefusals() {
  // Static, because the closures returned use these after the function has ended. A static needs
  // no capture, which is why the helpers below have an empty capture list.
  static std::vector<float> f32(64);
  static std::vector<double> f64(128);
  static std::vector<uint8_t> block(1 << 20);
  // The phase comes by value and is passed by address, as the call takes a pointer to it. Each row
  // thus starts from a fresh phase, whatever an earlier call stored.
  const auto toneF = [](float magn, float rFreq, float phase) {
    return veksTone_32f(f32.data(), 8, magn, rFreq, &phase, vekHintDefault);
  };
  const auto toneD = [](double magn, double rFreq, double phase) {
    return veksTone_64f(f64.data(), 8, magn, rFreq, &phase, vekHintDefault);
  };
  const auto triangleF = [](float magn, float rFreq, float asym, float phase) {
    return veksTriangle_32f(f32.data(), 8, magn, rFreq, asym, &phase);
  };
  // The output is complex, so 8 elements fill 16 of the doubles.
  const auto triangleD = [](double magn, double rFreq, double asym, double phase) {
    return veksTriangle_64fc(reinterpret_cast<Vek64fc*>(f64.data()), 8, magn, rFreq, asym, &phase);
  };
  // Uses the Chebyshev design, for which a bad level is refused with a code of its own.
  const auto design = [](double rFreq, double level) {
    return veksIIRGenLowpass_64f(rFreq, level, 2, f64.data(), vekIirDesignChebyshevI, block.data());
  };
  const auto arbitrary = [](float window, float rollf, float alpha) {
    return veksResamplePolyphaseInit_32f(window, 16, rollf, alpha,
                                         reinterpret_cast<VekResamplePolyphaseSetup*>(block.data()), vekHintDefault);
  };
  const auto fixed = [](float rollf, float alpha) {
    return veksResamplePolyphaseFixedInit_32f(
        2, 3, 16, rollf, alpha, reinterpret_cast<VekResamplePolyphaseFixedSetup*>(block.data()), vekHintDefault);
  };
  // The resampler rows all expect vekResultBadArgument, which does not say which argument was
  // refused. The valid values matter most there: a wrong one among them would give the same code
  // and hide a NaN that got through.
  return {
      {"Tone_32f magn", 4, [=](uint64_t b) { return toneF(F(b), 0.1f, 0); }, vekResultBadToneMagnitude},
      {"Tone_32f rFreq", 4, [=](uint64_t b) { return toneF(1, F(b), 0); }, vekResultBadToneFrequency},
      {"Tone_32f phase", 4, [=](uint64_t b) { return toneF(1, 0.1f, F(b)); }, vekResultBadTonePhase},
      {"Tone_16s rFreq", 4,
       [](uint64_t b) {
         // The magnitude of this call is an integer and so cannot be a NaN. The row is for the
         // frequency.
         float phase = 0;
         return veksTone_16s(reinterpret_cast<int16_t*>(f32.data()), 8, 100, F(b), &phase, vekHintDefault);
       },
       vekResultBadToneFrequency},
      {"Tone_64f magn", 8, [=](uint64_t b) { return toneD(D(b), 0.1, 0); }, vekResultBadToneMagnitude},
      {"Tone_64f rFreq", 8, [=](uint64_t b) { return toneD(1, D(b), 0); }, vekResultBadToneFrequency},
      {"Tone_64f phase", 8, [=](uint64_t b) { return toneD(1, 0.1, D(b)); }, vekResultBadTonePhase},
      {"Triangle_32f magn", 4, [=](uint64_t b) { return triangleF(F(b), 0.1f, 0, 0); }, vekResultBadTriangleMagnitude},
      {"Triangle_32f rFreq", 4, [=](uint64_t b) { return triangleF(1, F(b), 0, 0); }, vekResultBadTriangleFrequency},
      {"Triangle_32f asym", 4, [=](uint64_t b) { return triangleF(1, 0.1f, F(b), 0); }, vekResultBadTriangleAsymmetry},
      {"Triangle_32f phase", 4, [=](uint64_t b) { return triangleF(1, 0.1f, 0, F(b)); }, vekResultBadTrianglePhase},
      {"Triangle_64fc magn", 8, [=](uint64_t b) { return triangleD(D(b), 0.1, 0, 0); }, vekResultBadTriangleMagnitude},
      {"Triangle_64fc rFreq", 8, [=](uint64_t b) { return triangleD(1, D(b), 0, 0); }, vekResultBadTriangleFrequency},
      {"Triangle_64fc asym", 8, [=](uint64_t b) { return triangleD(1, 0.1, D(b), 0); }, vekResultBadTriangleAsymmetry},
      {"Triangle_64fc phase", 8, [=](uint64_t b) { return triangleD(1, 0.1, 0, D(b)); }, vekResultBadTrianglePhase},
      {"IIRGenLowpass_64f rFreq", 8, [=](uint64_t b) { return design(D(b), 1); }, vekResultBadCutoffFrequency},
      {"IIRGenLowpass_64f level", 8, [=](uint64_t b) { return design(0.1, D(b)); }, vekResultBadPassbandLevel},
      {"ResamplePolyphaseGetSize_32f window", 4,
       [](uint64_t b) {
         int size = 0;
         return veksResamplePolyphaseGetSize_32f(F(b), 16, &size);
       },
       vekResultBadArgument},
      {"ResamplePolyphaseInit_32f window", 4, [=](uint64_t b) { return arbitrary(F(b), 0.9f, 9); },
       vekResultBadArgument},
      {"ResamplePolyphaseInit_32f rollf", 4, [=](uint64_t b) { return arbitrary(4, F(b), 9); }, vekResultBadArgument},
      {"ResamplePolyphaseInit_32f alpha", 4, [=](uint64_t b) { return arbitrary(4, 0.9f, F(b)); },
       vekResultBadArgument},
      {"ResamplePolyphaseFixedInit_32f rollf", 4, [=](uint64_t b) { return fixed(F(b), 9); }, vekResultBadArgument},
      {"ResamplePolyphaseFixedInit_32f alpha", 4, [=](uint64_t b) { return fixed(0.9f, F(b)); }, vekResultBadArgument},
  };
}

TEST(ArgumentFlags, NanParametersAreRefusedWithNoFlag) {
  for (const Refusal& row : NanRefusals()) {
    for (const uint64_t bits : NanBits(row.bytes)) {
      // The pair checks the code and the flags together, and 0u stands for no flag at all. Turning
      // the bits into a value happens inside the measured call too, but a cast of bits raises
      // nothing.
      EXPECT_EQ(ResultAndFlags([&] { return row.call(bits); }), std::pair(row.code, 0u))
          << row.name << ", bits 0x" << std::hex << bits;
    }
  }
}

// The stream's position of the fixed-rate resampler is a double in memory, refused when NaN.
TEST(ArgumentFlags, NanStreamPositionIsRefusedWithNoFlag) {
  int size = 0, filterLen = 0, height = 0;
  // Assertions here, since the block is sized by this query and the loop below needs a record that
  // was really built.
  ASSERT_EQ(veksResamplePolyphaseFixedGetSize_32f(2, 3, 16, &size, &filterLen, &height), vekResultOk);
  std::vector<uint8_t> block(size);
  auto* spec = reinterpret_cast<VekResamplePolyphaseFixedSetup*>(block.data());
  ASSERT_EQ(veksResamplePolyphaseFixedInit_32f(2, 3, 16, 0.9f, 9, spec, vekHintDefault), vekResultOk);
  // The source pointer is set 64 elements in, with 128 more after the 64 that are passed, so there
  // is room on both sides of the input.
  std::vector<float> src(256), dst(512);
  for (const uint64_t bits : NanBits(8)) {
    double time = D(bits);
    // A value that is no valid count, so that a write by the refused call would show.
    int outLen = -1;
    EXPECT_EQ(ResultAndFlags([&] {
                return veksResamplePolyphaseFixed_32f(src.data() + 64, 64, dst.data(), 1, &time, &outLen, spec);
              }),
              std::pair(vekResultBadArgument, 0u))
        << std::hex << bits;
    // Compared as bits, because a NaN is unequal even to itself. This also catches a signalling
    // NaN that was loaded and stored back quietened.
    EXPECT_EQ(std::bit_cast<uint64_t>(time), bits);
    EXPECT_EQ(outLen, -1);
  }
}

// A call refused for its length, or for an argument checked before it, does not compare a later parameter: a
// subnormal one would raise denormal, and a NaN invalid.
TEST(ArgumentFlags, ParametersAfterARefusalAreNotCompared) {
  std::vector<float> f32(64);
  std::vector<double> f64(64);
  std::vector<uint8_t> block(1 << 16);
  auto* c32 = reinterpret_cast<Vek32fc*>(f32.data());
  auto* c64 = reinterpret_cast<Vek64fc*>(f64.data());
  // Subnormal in both widths: the exponent bits are zero and the fraction is not.
  const float tiny = std::bit_cast<float>(0x000116c2u);
  const double tinyD = std::bit_cast<double>(uint64_t{0x12688b70e62b});
  // Each call is handed a float and a double and uses the one that its parameter takes, so a
  // single loop serves both precisions.
  const struct {
    const char* name;
    std::function<VekResult(float, double)> call;
    VekResult code;
  } rows[] = {
      {"Threshold_GTAbs_32f", [&](float x, double) { return veksThreshold_GTAbs_32f(f32.data(), f32.data(), -1, x); },
       vekResultBadLength},
      {"Threshold_LTAbs_64f", [&](float, double x) { return veksThreshold_LTAbs_64f(f64.data(), f64.data(), 0, x); },
       vekResultBadLength},
      {"Threshold_LTInv_32f", [&](float x, double) { return veksThreshold_LTInv_32f(f32.data(), f32.data(), -1, x); },
       vekResultBadLength},
      {"Threshold_GTVal_32fc", [&](float x, double) { return veksThreshold_GTVal_32fc(c32, c32, -1, x, Vek32fc{}); },
       vekResultBadLength},
      {"Threshold_LTVal_64fc", [&](float, double x) { return veksThreshold_LTVal_64fc(c64, c64, -1, x, Vek64fc{}); },
       vekResultBadLength},
      {"Goertz_16s_Sfs", [&](float x, double) { return veksGoertz_16s_Sfs(nullptr, 0, nullptr, x, 0); },
       vekResultNullPointer},
      {"Goertz_32f", [&](float x, double) { return veksGoertz_32f(f32.data(), -1, c32, x); }, vekResultBadLength},
      {"Goertz_32fc", [&](float x, double) { return veksGoertz_32fc(c32, 0, c32, x); }, vekResultBadLength},
      {"Goertz_64f", [&](float, double x) { return veksGoertz_64f(f64.data(), -1, c64, x); }, vekResultBadLength},
      {"Goertz_64fc", [&](float, double x) { return veksGoertz_64fc(c64, -1, c64, x); }, vekResultBadLength},
      {"Tone_32f",
       [&](float x, double) {
         // The magnitude of -1 is refused before the frequency, x, is looked at.
         float phase = 0;
         return veksTone_32f(f32.data(), 8, -1, x, &phase, vekHintDefault);
       },
       vekResultBadToneMagnitude},
      {"Triangle_64f",
       [&](float, double x) {
         // The frequency of 0.7 is out of range, and the asymmetry, x, comes after it.
         double phase = 0;
         return veksTriangle_64f(f64.data(), 8, 1, 0.7, x, &phase);
       },
       vekResultBadTriangleFrequency},
      {"IIRGenLowpass_64f",
       [&](float, double x) {
         // The order of 0 is refused ahead of the level, x, although the level stands before it in
         // the argument list.
         return veksIIRGenLowpass_64f(0.1, x, 0, f64.data(), vekIirDesignChebyshevI, block.data());
       },
       vekResultBadDesignOrder},
  };
  for (const auto& row : rows) {
    // The subnormal pair shows a stray compare as denormal, and the signalling pair shows it as
    // invalid. The message prints only the float's bits, which are enough to tell the two pairs
    // apart.
    for (const auto& [x32, x64] : {std::pair{tiny, tinyD}, std::pair{F(0x7f800001), D(0x7ff0000000000001)}}) {
      EXPECT_EQ(ResultAndFlags([&] { return row.call(x32, x64); }), std::pair(row.code, 0u))
          << row.name << ", " << std::hex << std::bit_cast<uint32_t>(x32);
    }
  }
}

// A quiet-NaN level or magnitude passes the test for a negative one, an ordered compare, which raises invalid for it.
TEST(ArgumentFlags, QuietNanLevelsPassAnOrderedCompare) {
  std::vector<float> f32(8, 1);
  std::vector<double> f64(8, 1);
  const struct {
    const char* name;
    std::function<VekResult()> call;
  } rows[] = {
      {"Threshold_LTAbs_32f", [&] { return veksThreshold_LTAbs_32f(f32.data(), f32.data(), 8, NAN); }},
      {"Threshold_GTAbs_64f", [&] { return veksThreshold_GTAbs_64f(f64.data(), f64.data(), 8, NAN); }},
      {"Threshold_LTInv_32f", [&] { return veksThreshold_LTInv_32f(f32.data(), f32.data(), 8, NAN); }},
      {"Threshold_LTInv_64f", [&] { return veksThreshold_LTInv_64f(f64.data(), f64.data(), 8, NAN); }},
      {"VectorJaehne_32f", [&] { return veksVectorJaehne_32f(f32.data(), 1, NAN); }},
      {"VectorJaehne_64f", [&] { return veksVectorJaehne_64f(f64.data(), 1, NAN); }},
  };
  for (const auto& row : rows) {
    // The call succeeds and yet leaves invalid set. A quiet NaN goes through arithmetic without
    // raising that flag, so it points to the ordered compare. Replacing that with a test of the
    // bits, or with a quiet compare, would change the flags that a caller sees and fail here.
    EXPECT_EQ(ResultAndFlags(row.call, mxcsr::kInvalidFlag), std::pair(vekResultOk, mxcsr::kInvalidFlag)) << row.name;
  }
}

}  // namespace
}  // namespace vek::test
