/*
 * Checks the IIR filter designs through the public calls, and the eigenvalue and inverse routines
 * directly. The expected taps come from closed-form poles: DigitalPoles maps them to the z-plane,
 * WithRoots expands them into a denominator, and CheckDesign adds a numerator of the right gain
 * and compares. Taps are order + 1 values of b, then order + 1 of a. The other tests use bad
 * arguments and matrices small enough to solve by hand.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "filter/iir/design_matrix.h"
#include "tests/filter/iir/reference.h"
#include "tests/support/fp_state.h"
#include "tests/support/guarded.h"
#include "veks/iir_design.h"

namespace vek::test {
namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

// Expands the product of (1 - root·z^-1), constant term first. The inner loop runs from the
// highest power down, so polynomial[k - 1] is still the value before this root: roots 2 and 3 give
// {1, -2}, then {1, -5, 6}.
Signal WithRoots(const Signal& roots) {
  Signal polynomial{1};
  for (Number root : roots) {
    polynomial.push_back(0);
    for (size_t k = polynomial.size() - 1; k > 0; --k) polynomial[k] -= root * polynomial[k - 1];
  }
  return polynomial;
}

// The closed-form poles through the bilinear map. A level of 0 stands for Butterworth.
Signal DigitalPoles(bool highpass, long double rFreq, long double level, int order) {
  const long double mu = level ? std::asinh(1 / std::sqrt(std::pow(10.0L, level / 10) - 1)) / order : 0;
  Signal poles;
  for (int k = 0; k < order; ++k) {
    Number p = std::polar(1.0L, kPi / 2 + (2 * k + 1) * kPi / (2 * order));
    if (level) p = {std::sinh(mu) * p.real(), std::cosh(mu) * p.imag()};
    // The tangent warps the cut-off so that the bilinear map lands it on rFreq, and 1/p turns a
    // lowpass into a highpass. A lowpass of order 1 at 0.25 has p = -1 and a tangent of 1, so s =
    // -1 and the pole is 0.
    const Number s = std::tan(kPi * rFreq) * (highpass ? 1.0L / p : p);
    poles.push_back((1.0L + s) / (1.0L - s));
  }
  return poles;
}

void CheckDesign(bool highpass, double rFreq, double level, int order) {
  SCOPED_TRACE(testing::Message() << "highpass " << highpass << " at " << rFreq << ", " << level << " dB, order "
                                  << order);
  int size = 0;
  ASSERT_EQ(veksIIRGenGetBufferSize(order, &size), vekResultOk);
  ASSERT_EQ(size, 16800);
  const GuardedBytes buffer(size, kWorstAlignment);
  const GuardedArray<double> taps(2 * order + 2, AtOffset(1));
  const auto design = highpass ? veksIIRGenHighpass_64f : veksIIRGenLowpass_64f;
  const auto kind = level ? vekIirDesignChebyshevI : vekIirDesignButterworth;
  ASSERT_EQ(design(rFreq, level, order, taps.data(), kind, buffer.data()), vekResultOk);
  const Signal got = ToSignal(taps.Values());

  // The z^-1 at which the gain is fixed: 1 is zero frequency, -1 half the sampling rate.
  const long double passed = highpass ? -1 : 1;
  const Signal poles = DigitalPoles(highpass, rFreq, level, order), a = WithRoots(poles);
  EXPECT_TRUE(Close({got.begin() + order + 1, got.end()}, a, 1e-10));
  EXPECT_EQ(got[order + 1], 1.0L);

  // The gain comes from a sum of the a, which may cancel.
  Number atPassed = 1;
  long double magnitudes = 0;
  for (Number pole : poles) atPassed *= 1.0L - pole * passed;
  for (Number tap : a) magnitudes += std::abs(tap);
  Signal b = WithRoots(Signal(order, -passed));
  // With its zeros at -passed the numerator is 2^order at z^-1 = passed, so the division leaves a
  // gain of 1 there. A Chebyshev filter of even order is at the bottom of its ripple at that
  // point, hence -level dB.
  for (Number& tap : b) tap *= atPassed * std::pow(10.0L, order % 2 ? 0 : -level / 20.0L) / std::pow(2.0L, order);
  EXPECT_TRUE(Close({got.begin(), got.begin() + order + 1}, b, 1e-10 + 1e-15 * magnitudes / std::abs(atPassed)));
}

TEST(IirDesign, MatchesTheClosedForm) {
  for (bool highpass : {false, true})
    for (double rFreq : {0.002, 0.05, 0.25, 0.4, 0.497})
      for (double level : {0.0, 0.01, 1.0, 29.0})
        for (int order = 1; order <= 12; ++order) CheckDesign(highpass, rFreq, level, order);
}

TEST(IirDesign, OrderOfChecks) {
  // Rows with several bad arguments show which is reported first: the cut-off before the order,
  // the order before the level or the kind. At 1e-16 dB, 10^(level/10) rounds to 1 in double,
  // which leaves no ripple to design for.
  const struct {
    double rFreq, level;
    int order, kind;
    VekResult want;
  } cases[] = {{0, 0, 13, 1, vekResultBadCutoffFrequency},
               {0.5, 1, 3, 0, vekResultBadCutoffFrequency},
               {NAN, 1, 13, 0, vekResultBadCutoffFrequency},
               {0.2, 0, 13, 1, vekResultBadDesignOrder},
               {0.2, 1, 0, 2, vekResultBadDesignOrder},
               {0.2, 0, 3, 1, vekResultBadPassbandLevel},
               {0.2, 29.0000001, 3, 1, vekResultBadPassbandLevel},
               {0.2, NAN, 3, 1, vekResultBadPassbandLevel},
               {0.2, 1e-16, 3, 1, vekResultBadPassbandLevel},
               {0.2, 0, 3, 2, vekResultBadArgument}};
  std::vector<uint8_t> buffer(16800);
  // Room for order 3 and no more, so order 13 has to be refused before anything is written.
  std::vector<double> taps(8, 7);
  for (auto design : {veksIIRGenLowpass_64f, veksIIRGenHighpass_64f}) {
    // A refusal raises no invalid flag.
    for (const auto& c : cases)
      EXPECT_EQ(
          ResultAndFlags(
              [&] { return design(c.rFreq, c.level, c.order, taps.data(), VekIirDesignKind(c.kind), buffer.data()); },
              mxcsr::kInvalidFlag),
          std::pair(c.want, 0u));
    EXPECT_EQ(design(0, 0, 0, nullptr, vekIirDesignButterworth, buffer.data()), vekResultNullPointer);
    EXPECT_EQ(design(0, 0, 0, taps.data(), vekIirDesignButterworth, nullptr), vekResultNullPointer);
  }
  EXPECT_EQ(taps, std::vector<double>(8, 7));
  int size = 0;
  EXPECT_EQ(veksIIRGenGetBufferSize(0, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksIIRGenGetBufferSize(13, &size), vekResultBadDesignOrder);
}

TEST(IirDesign, Eigenvalues) {
  double wr[3], wi[3];
  double realPair[] = {2, 1, 1, 2};
  ASSERT_TRUE(iir::IirDesignEigenvalues_64f({realPair, 2}, wr, wi));
  EXPECT_EQ((std::array{wr[0], wr[1], wi[0], wi[1]}), (std::array{3.0, 1.0, 0.0, 0.0}));
  std::vector<double> hopeless(9, NAN);
  EXPECT_FALSE(iir::IirDesignEigenvalues_64f({hopeless.data(), 3}, wr, wi));
}

TEST(IirDesign, Inverse) {
  using Values = std::vector<double>;
  double work[9];
  Values got(4, 7);
  const auto invert = [&](const Values& src, int stride1, int stride2, int n) {
    return iir::IirDesignInvert_64f(src.data(), stride1, stride2, work, got.data(), 8 * n, 8, n);
  };
  EXPECT_EQ(invert({1}, 12, 8, 0), vekResultBadLength);
  EXPECT_EQ(invert({1}, 12, 8, 1), iir::vekResultBadMatrixStride);
  EXPECT_EQ(invert({1e-17}, 8, 8, 1), iir::vekResultSingularMatrix);
  EXPECT_EQ(invert({1, 2, 2, 4}, 16, 8, 2), iir::vekResultSingularMatrix);
  EXPECT_EQ(got, Values(4, 7));
  // Strides are in bytes. With 8 between rows and 16 between columns the data read as {{1, 2}, {3,
  // 4}}, of determinant -2.
  EXPECT_EQ(invert({1, 3, 2, 4}, 8, 16, 2), vekResultOk);
  EXPECT_EQ(got, (Values{-2, 1, 1.5, -0.5}));
  got.resize(9);
  // A permutation: its first pivot is zero, so rows must be exchanged, and its inverse is its
  // transpose.
  EXPECT_EQ(invert({0, 1, 0, 0, 0, 1, 1, 0, 0}, 24, 8, 3), vekResultOk);
  EXPECT_EQ(got, (Values{0, 0, 1, 1, 0, 0, 0, 1, 0}));
}

}  // namespace
}  // namespace vek::test
