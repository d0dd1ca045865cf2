// What the outputs do not show: that a network is the intended one, and the late digits of its constants.
#include "transform/multidim/unrolled/program.h"

#include <algorithm>
#include <array>
#include <numbers>

#include <gtest/gtest.h>

#include "tests/support/fourier.h"

namespace vek::unrolled {
namespace {

TEST(UnrolledProgram, OperationCounts) {
  // Length, sums, products with those by the scale, fused operations. Length 53 has no fixed count.
  const std::array<int, 4> budgets[] = {
      {50, 262, 122, 140}, {51, 348, 132, 156}, {52, 332, 108, 132}, {54, 280, 146, 154}, {55, 235, 102, 291},
      {56, 288, 87, 134},  {57, 363, 180, 297}, {58, 416, 170, 310}, {59, 720, 352, 690}, {60, 324, 96, 108},
      {61, 505, 191, 317}, {62, 458, 180, 296}, {63, 296, 139, 254}, {64, 384, 130, 76}};
  for (const auto& budget : budgets) {
    const int n = budget[0];
    const Program program = ProgramOf(n);
    const auto count = [&](auto... ops) -> int {
      return std::count_if(program.code, program.code + program.size,
                           [=](const Instruction& instruction) { return ((instruction.op == ops) || ...); });
    };
    const std::array<int, 4> got{n, count(Op::kAdd, Op::kSub), count(Op::kMul, Op::kStore),
                                 count(Op::kMulAdd, Op::kMulSub, Op::kNegMulAdd)};
    EXPECT_EQ(got, budget);
    EXPECT_EQ(count(Op::kExchange), (n - 1) / 2) << n;
  }
}

TEST(UnrolledProgram, SpectraFollowTheirRule) {
  constexpr long double kPi = std::numbers::pi_v<long double>;
  const std::pair<int, RaderKernel> kernels[] = {{13, kKernel13},       {13, kKernel13Shifted}, {13, kKernel13Times4},
                                                 {17, kKernel17Times5}, {19, kKernel19Times3},  {29, kKernel29},
                                                 {29, kKernel29Times2}, {31, kKernel31Times2},  {53, kKernel53},
                                                 {59, kKernel59},       {61, kKernel61}};
  for (const auto& [p, kernel] : kernels) {
    const int m = p / 2;
    const RaderSpectrum spectrum = SpectrumOf(kernel, p);
    for (int f = 1; f <= m; ++f) {
      test::Precise want;
      for (int t = 0, k = kernel.multiplier; t < m; ++t, k = k * kernel.generator % p)
        want += (f % 2 ? std::sin(2 * kPi * k / p) : std::cos(2 * kPi * k / p)) *
                std::polar((f < m ? 2.0L : 1.0L) / m, kPi * (kernel.shift - t) * f / m);
      EXPECT_NEAR(spectrum.at[f].re, want.real(), 4e-16) << p << " at " << f;
      EXPECT_NEAR(spectrum.at[f].im, want.imag(), 4e-16) << p << " at " << f;
    }
  }
}

TEST(UnrolledProgram, StoredSinesAreNeighboursOfTheNearest) {
  for (const auto& [k, n, value] : kStoredSines) {
    const double nearest = std::sin(2 * std::numbers::pi_v<long double> * k / n);
    EXPECT_EQ(std::nextafter(value, nearest), nearest) << k << '/' << n;
    EXPECT_EQ(Root(Roots::kNearest, k, n).im, nearest);
    EXPECT_EQ(Root(Roots::kStored, -k, n).im, -value);
  }
}

}  // namespace
}  // namespace vek::unrolled
