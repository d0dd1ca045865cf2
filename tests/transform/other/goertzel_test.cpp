#include "veks/goertzel.h"

#include <cfloat>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fourier.h"
#include "tests/support/fp_state.h"
#include "tests/support/small_stack.h"
#include "tests/support/values.h"

namespace vek::test {
namespace {

constexpr float kImag = 1.0e-7f;

// Σ x[k]·e^(-iwk), w = 2π·rFreq, with the imaginary part kImag given to the samples from `firstImag` on, and
// turned by e^(iwN) if asked.
template <class T>
Precise Defined(const std::vector<T>& x, long double rFreq, size_t firstImag, bool turned) {
  const long double w = 2 * std::acos(-1.0L) * rFreq;
  Precise sum = 0;
  for (size_t k = 0; k < x.size(); ++k) {
    Precise z;
    if constexpr (ComplexElement<T>) {
      z = {static_cast<long double>(x[k].re), static_cast<long double>(x[k].im)};
    } else {
      z = {static_cast<long double>(x[k]), k >= firstImag ? static_cast<long double>(kImag) : 0.0L};
    }
    sum += z * std::polar(1.0L, -w * k);
  }
  return turned ? sum * std::polar(1.0L, w * x.size()) : sum;
}

template <class T>
long double Magnitude(const std::vector<T>& x) {
  long double total = 0;
  for (const Precise& z : ToSignal(x)) total += std::abs(z);
  return total;
}

const float kFrequencies[] = {0.0f, 0.1f, 0.25f, 0.37f, 0.5f, 0.9f};
std::vector<int> Lengths() { return {1, 2, 3, 4, 5, 6, 7, 8, 1000}; }

TEST(Goertzel, SinglePrecisionFollowsTheSum) {
  for (int len : Lengths()) {
    for (float rFreq : kFrequencies) {
      SCOPED_TRACE(testing::Message() << "N = " << len << ", rFreq " << rFreq);
      const auto real = Noise<float>(len, len);
      const auto complex = Noise<Vek32fc>(len, len);
      Vek32fc got;
      // The samples of the blocks and the pair before them, but not x[0] of an odd length.
      ASSERT_EQ(veksGoertz_32f(real.data(), len, &got, rFreq), vekResultOk);
      const long double bound = 4 * len * 6e-8L * Magnitude(real) + 1e-12L;
      EXPECT_LE(std::abs(Precise(got.re, got.im) - Defined(real, rFreq, len % 2, false)), bound);
      ASSERT_EQ(veksGoertz_32fc(complex.data(), len, &got, rFreq), vekResultOk);
      EXPECT_LE(std::abs(Precise(got.re, got.im) - Defined(complex, rFreq, 0, false)),
                4 * len * 6e-8L * Magnitude(complex));
    }
  }
}

TEST(Goertzel, DoublePrecisionFollowsTheTurnedSum) {
  for (int len : Lengths()) {
    for (double rFreq : {0.0, 0.1, 0.25, 0.37, 0.5, 0.9, 1.0 / 3}) {
      SCOPED_TRACE(testing::Message() << "N = " << len << ", rFreq " << rFreq);
      const auto real = Noise<double>(len, len);
      const auto complex = Noise<Vek64fc>(len, len);
      // The recurrence loses up to N²·eps where cos w is near ±1.
      const long double eps = 2.2e-16L * len * len;
      Vek64fc got;
      ASSERT_EQ(veksGoertz_64f(real.data(), len, &got, rFreq), vekResultOk);
      EXPECT_LE(std::abs(Precise(got.re, got.im) - Defined(real, rFreq, len, true)), 4 * eps * Magnitude(real));
      ASSERT_EQ(veksGoertz_64fc(complex.data(), len, &got, rFreq), vekResultOk);
      EXPECT_LE(std::abs(Precise(got.re, got.im) - Defined(complex, rFreq, 0, true)), 4 * eps * Magnitude(complex));
    }
  }
}

TEST(Goertzel, SixteenBitsFollowTheSum) {
  for (int len : Lengths()) {
    for (float rFreq : kFrequencies) {
      SCOPED_TRACE(testing::Message() << "N = " << len << ", rFreq " << rFreq);
      const auto real = Generate(len, Uniform<int16_t>(-3000, 3000), len);
      const auto complex = Generate(len, Uniform<Vek16sc>(-3000, 3000), len);
      const int scaleFactor = len > 100 ? 4 : 0;
      const long double bound = 4 * len * 6e-8L * Magnitude(real) / (1 << scaleFactor) + 0.5L;
      Vek16sc got;
      ASSERT_EQ(veksGoertz_16s_Sfs(real.data(), len, &got, rFreq, scaleFactor), vekResultOk);
      const Precise want = Defined(real, rFreq, len % 4, false) / static_cast<long double>(1 << scaleFactor);
      EXPECT_LE(std::abs(got.re - want.real()), bound);
      EXPECT_LE(std::abs(got.im - want.imag()), bound);
      ASSERT_EQ(veksGoertz_16sc_Sfs(complex.data(), len, &got, rFreq, scaleFactor), vekResultOk);
      const Precise wantC = Defined(complex, rFreq, 0, false) / static_cast<long double>(1 << scaleFactor);
      EXPECT_LE(std::abs(got.re - wantC.real()), bound);
      EXPECT_LE(std::abs(got.im - wantC.imag()), bound);
    }
  }
}

TEST(Goertzel, OneSample) {
  const float x = 1.75f;
  const Vek32fc z = {-0.5f, 2.25f};
  Vek32fc got;
  ASSERT_EQ(veksGoertz_32f(&x, 1, &got, 0.3f), vekResultOk);
  EXPECT_TRUE(SameValue(got, Vek32fc{x, 0}));
  ASSERT_EQ(veksGoertz_32fc(&z, 1, &got, 0.3f), vekResultOk);
  EXPECT_TRUE(SameValue(got, z));
  const double y = 3;
  Vek64fc turned;
  ASSERT_EQ(veksGoertz_64f(&y, 1, &turned, 0.125), vekResultOk);
  EXPECT_NEAR(turned.re, 3 * std::cos(std::acos(-1.0) / 4), 1e-15);
  EXPECT_NEAR(turned.im, 3 * std::sin(std::acos(-1.0) / 4), 1e-15);
}

TEST(Goertzel, RealZerosGiveTheAddedImaginaryParts) {
  const std::vector<float> zeros(5, 0.0f), ones(5, 1.0f);
  Vek32fc got;
  ASSERT_EQ(veksGoertz_32f(zeros.data(), 5, &got, 0.1f), vekResultOk);
  EXPECT_NEAR(got.re, 3.08e-7, 1e-9);
  EXPECT_NEAR(got.im, 0, 1e-9);
  ASSERT_EQ(veksGoertz_32f(ones.data(), 5, &got, 0.0f), vekResultOk);
  EXPECT_NEAR(got.re, 5, 1e-6);
  EXPECT_NEAR(got.im, 4e-7, 1e-12);
  // An even length: the pair before the blocks has them in single precision, and not in 16 bits.
  const std::vector<float> six(6, 0.0f);
  ASSERT_EQ(veksGoertz_32f(six.data(), 6, &got, 0.0f), vekResultOk);
  EXPECT_NEAR(got.im, 6e-7, 1e-12);
  const int16_t sixteen[6] = {};
  Vek16sc scaledUp;
  ASSERT_EQ(veksGoertz_16s_Sfs(sixteen, 6, &scaledUp, 0.0f, -29), vekResultOk);
  EXPECT_EQ(scaledUp.im, 215);
  const std::vector<Vek32fc> complexZeros(7, Vek32fc{0, 0});
  ASSERT_EQ(veksGoertz_32fc(complexZeros.data(), 7, &got, 0.1f), vekResultOk);
  EXPECT_TRUE(SameValue(got, Vek32fc{0, 0}));

  // Scaled far up, the 16-bit form shows them too.
  const int16_t four[4] = {};
  Vek16sc scaled;
  ASSERT_EQ(veksGoertz_16s_Sfs(four, 4, &scaled, 0.1f, -30), vekResultOk);
  EXPECT_EQ(scaled.re, 267);
  EXPECT_EQ(scaled.im, 194);
}

// Two samples of the largest float in the class of k = 0 make its sum infinite, and that class is not turned: the
// result is infinite with no invalid, whatever the frequency turns the others by.
TEST(Goertzel, InfiniteSumOfTheUnturnedClassRaisesNoInvalid) {
  std::vector<float> real(8, 0.0f);
  std::vector<Vek32fc> complex(8, Vek32fc{0, 0});
  real[0] = real[4] = FLT_MAX;
  complex[0] = complex[4] = {FLT_MAX, 1};
  for (const float rFreq : {0.0f, 0.25f, 0.75f}) {
    const auto check = [rFreq](const char* form, auto call) {
      Vek32fc got{};
      const auto [result, flags] = ResultAndFlags([&] { return call(&got); }, mxcsr::kInvalidFlag);
      EXPECT_EQ(result, vekResultOk);
      EXPECT_EQ(flags, 0u) << form << ", rFreq " << rFreq;
      EXPECT_EQ(got.re, INFINITY) << form << ", rFreq " << rFreq;
      EXPECT_TRUE(std::isfinite(got.im)) << form << ", rFreq " << rFreq;
    };
    check("real", [&](Vek32fc* got) { return veksGoertz_32f(real.data(), 8, got, rFreq); });
    check("complex", [&](Vek32fc* got) { return veksGoertz_32fc(complex.data(), 8, got, rFreq); });
  }
}

TEST(Goertzel, SixteenBitsRoundHalfToEvenInAnyModeAndSaturate) {
  struct Case {
    int16_t x;
    int16_t want;
  };
  for (uint32_t mode : {mxcsr::kNearest, mxcsr::kUpward, mxcsr::kTowardZero, mxcsr::kDownward}) {
    RunUnderMxcsr(mxcsr::kMasks | mode, [&] {
      for (Case c : {Case{5, 2}, Case{7, 4}, Case{-5, -2}, Case{3, 2}, Case{-3, -2}}) {
        Vek16sc got{-1, -1};
        EXPECT_EQ(veksGoertz_16s_Sfs(&c.x, 1, &got, 0.0f, 1), vekResultOk);
        EXPECT_EQ(got.re, c.want) << c.x << " in mode " << mode;
        EXPECT_EQ(got.im, 0);
      }
    });
  }
  for (int16_t value : {int16_t{32767}, int16_t{-32768}}) {
    const std::vector<int16_t> x(50, value);
    Vek16sc got;
    ASSERT_EQ(veksGoertz_16s_Sfs(x.data(), 50, &got, 0.0f, 0), vekResultOk);
    EXPECT_EQ(got.re, value);
    EXPECT_EQ(got.im, 0);
  }
}

TEST(Goertzel, ChecksArgumentsInOrder) {
  const float x[2] = {1, 2};
  Vek32fc got{7, 7};
  EXPECT_EQ(veksGoertz_32f(nullptr, 0, &got, 2.0f), vekResultNullPointer);
  EXPECT_EQ(veksGoertz_32f(x, 2, nullptr, 0.5f), vekResultNullPointer);
  EXPECT_EQ(veksGoertz_32f(x, 0, &got, 2.0f), vekResultBadLength);
  EXPECT_EQ(veksGoertz_32f(x, 2, &got, 1.0f), vekResultBadBinFrequency);
  EXPECT_EQ(veksGoertz_32f(x, 2, &got, -1e-30f), vekResultBadBinFrequency);
  EXPECT_TRUE(SameValue(got, Vek32fc{7, 7}));
  EXPECT_EQ(veksGoertz_32f(x, 2, &got, -0.0f), vekResultOk);
  EXPECT_EQ(veksGoertz_32f(x, 2, &got, 0.99999994f), vekResultOk);
  const double y[2] = {1, 2};
  Vek64fc wide;
  EXPECT_EQ(veksGoertz_64f(y, 2, &wide, 1.0), vekResultBadBinFrequency);

  // A NaN frequency passes, and gives NaN, or the top of the range.
  EXPECT_EQ(veksGoertz_32f(x, 2, &got, NAN), vekResultOk);
  EXPECT_TRUE(std::isnan(got.re) && std::isnan(got.im));
  EXPECT_EQ(veksGoertz_64f(y, 2, &wide, NAN), vekResultOk);
  EXPECT_TRUE(std::isnan(wide.re) && std::isnan(wide.im));
  const int16_t samples[2] = {1, 2};
  Vek16sc scaled;
  EXPECT_EQ(veksGoertz_16s_Sfs(samples, 2, &scaled, NAN, 0), vekResultOk);
  EXPECT_EQ(scaled.re, 32767);
  EXPECT_EQ(scaled.im, 32767);
}

// The frequency's tests are ordered compares: a quiet NaN passes them and raises invalid, whichever compiler built the
// library, in every form. The modes are those in which the sine-and-cosine entry gives back the flags that it found;
// in the default mode it clears all but inexact.
TEST(Goertzel, NanFrequencyRaisesInvalidAsAnOrderedCompare) {
  const int16_t s16[4] = {1, 2, 3, 4};
  const float s32[4] = {1, 2, 3, 4};
  const double s64[4] = {1, 2, 3, 4};
  Vek16sc o16;
  Vek32fc o32;
  Vek64fc o64;
  const auto c32 = reinterpret_cast<const Vek32fc*>(s32);
  const auto c64 = reinterpret_cast<const Vek64fc*>(s64);
  const auto c16 = reinterpret_cast<const Vek16sc*>(s16);
  const std::function<VekResult()> calls[] = {
      [&] { return veksGoertz_16s_Sfs(s16, 4, &o16, NAN, 0); },
      [&] { return veksGoertz_16sc_Sfs(c16, 2, &o16, NAN, 0); },
      [&] { return veksGoertz_32f(s32, 4, &o32, NAN); },
      [&] { return veksGoertz_32fc(c32, 2, &o32, NAN); },
      [&] { return veksGoertz_64f(s64, 4, &o64, NAN); },
      [&] { return veksGoertz_64fc(c64, 2, &o64, NAN); },
  };
  for (const uint32_t word : kCallerModes) {
    if (word == mxcsr::kDefault) continue;
    for (const auto& call : calls) {
      VekResult result = vekResultBadArgument;
      EXPECT_EQ(MxcsrAfter(word, [&] { result = call(); }) & mxcsr::kInvalidFlag, mxcsr::kInvalidFlag)
          << std::hex << word;
      EXPECT_EQ(result, vekResultOk);
    }
  }
}

// A NaN frequency takes the sine and cosine of the vector math through their special cases, the deepest path of these
// calls, whose frames align themselves: from every 16 bytes of 64 down the caller's stack, every form stays within
// the depth that the README gives the calls that are not named apart.
TEST(Goertzel, StaysWithinTheStackOfEveryOtherCall) {
  // Not where the limits do not hold: under AddressSanitizer, the vector math's frames outgrow even the stack four
  // times as large that the call is given.
  if (!kDepthsAreLimited) GTEST_SKIP() << "the stack's limits hold for the release build";
  const auto s16 = Generate(1000, Uniform<int16_t>(-3000, 3000));
  const auto s32 = Noise<float>(2000);
  const auto s64 = Noise<double>(2000);
  const auto c16 = reinterpret_cast<const Vek16sc*>(s16.data());
  const auto c32 = reinterpret_cast<const Vek32fc*>(s32.data());
  const auto c64 = reinterpret_cast<const Vek64fc*>(s64.data());
  Vek16sc o16;
  Vek32fc o32;
  Vek64fc o64;
  Deepest deepest;
  for (const float rFreq : {NAN, 0.37f}) {
    for (const int len : {1, 7, 500}) {
      const std::pair<const char*, std::function<VekResult()>> calls[] = {
          {"16s", [&] { return veksGoertz_16s_Sfs(s16.data(), len, &o16, rFreq, 0); }},
          {"16sc", [&] { return veksGoertz_16sc_Sfs(c16, len, &o16, rFreq, 0); }},
          {"32f", [&] { return veksGoertz_32f(s32.data(), len, &o32, rFreq); }},
          {"32fc", [&] { return veksGoertz_32fc(c32, len, &o32, rFreq); }},
          {"64f", [&] { return veksGoertz_64f(s64.data(), len, &o64, rFreq); }},
          {"64fc", [&] { return veksGoertz_64fc(c64, len, &o64, rFreq); }},
      };
      for (const auto& [form, call] : calls) {
        for (size_t lower = 0; lower < 64; lower += 16) {
          VekResult result = vekResultBadArgument;
          const auto run = [&] { result = call(); };
          const size_t depth = OnStackOf(kSmallestStack, run, lower);
          deepest.Take(depth, std::string(form) + " of " + std::to_string(len) + ", rFreq " + std::to_string(rFreq) +
                                  ", " + std::to_string(lower) + " bytes lower");
          EXPECT_EQ(result, vekResultOk) << form;
        }
      }
    }
  }
  ExpectDepthWithin("the Goertzel transforms", deepest, kCallDepth);
}

}  // namespace
}  // namespace vek::test
