/*
 * Runs the unrolled double-precision DFT kernels of the forward and inverse tables against a
 * reference DFT and against exact identities. ForEachKernel hands each length and sign to a check
 * as a Kernel, which looks the function up and calls it with a level that holds only the scales.
 * Some checks allow a rounding bound, while others demand equal values and so pin down the order
 * of the arithmetic. Calling a Kernel uses separate arrays, and Run lets a test place source and
 * destination itself.
 */
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fourier.h"
#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "transform/multidim/unrolled/tables.h"

namespace vek::test {
namespace {

using Line = std::vector<Vek64fc>;

// From this length on, kernels must keep the symmetries of their input exactly and not just within
// rounding.
constexpr int kFirstRealForm = 50;

struct Kernel {
  int n, sign;

  // The other direction's scale is a NaN, which shows if it is read.
  void Run(const Vek64fc* src, Vek64fc* dst, double scale) const {
    const bool forward = sign == kForwardSign;
    TransformDescriptor level;
    level.levelFwdScale = forward ? scale : NAN;
    level.levelInvScale = forward ? NAN : scale;
    const auto& table = forward ? UnrolledDftTables::kForward : UnrolledDftTables::kInverse;
    // The tables begin at length 2. The work pointer is null, so a kernel has to do without work
    // memory.
    EXPECT_EQ(table[n - 2](src, dst, &level, nullptr), DescOk);
  }

  Line operator()(const Line& x, double scale = 1) const {
    GuardedArray<Vek64fc> src(x), dst(n);
    Run(src.data(), dst.data(), scale);
    EXPECT_TRUE(SameValues(src, x));
    return dst.Values();
  }
};

void ForEachKernel(int firstLength, auto check) {
  for (int n = firstLength; n <= UnrolledDftTables::kMaxLength; ++n)
    for (int sign : {kForwardSign, kInverseSign}) {
      SCOPED_TRACE(testing::Message() << "length " << n << ", sign " << sign);
      check(Kernel{n, sign});
    }
}

Line Impulse(int n, int position, Vek64fc value = {1, 0}) {
  Line x(n);
  x[position] = value;
  return x;
}

// The bound is absolute and holds for each output. The reference gets the scale on its input,
// which is the same by linearity.
void ExpectTransform(const Kernel& kernel, const Line& x, double scale, long double bound) {
  const Signal got = ToSignal(kernel(x, scale)), want = ReferenceDft(ToSignal(x, scale), kernel.sign);
  for (int k = 0; k < kernel.n; ++k) ASSERT_LE(std::abs(got[k] - want[k]), bound) << "output " << k;
}

// Index 63 stands for length 65, one past the last kernel.
TEST(UnrolledDft, TablesEndInNull) {
  EXPECT_EQ(UnrolledDftTables::kForward[63], nullptr);
  EXPECT_EQ(UnrolledDftTables::kInverse[63], nullptr);
}

TEST(UnrolledDft, MatchesTheDefinition) {
  ForEachKernel(2, [](Kernel kernel) {
    ExpectTransform(kernel, Noise<Vek64fc>(kernel.n), -0.7, 1e-13);
    // An impulse at j picks out column j of the DFT matrix, so together these check every
    // coefficient, with a tighter bound than noise.
    for (int j = 0; j < kernel.n; ++j) ExpectTransform(kernel, Impulse(kernel.n, j), 1, 1e-14);
  });
}

// 0.3 is not exact in binary, so scaling before the last additions would round differently and
// fail the comparison.
TEST(UnrolledDft, ScaleIsTheLastProduct) {
  ForEachKernel(2, [](Kernel kernel) {
    const Line x = Noise<Vek64fc>(kernel.n);
    Line want = kernel(x);
    for (Vek64fc& y : want) y = {y.re * 0.3, y.im * 0.3};
    EXPECT_TRUE(SameValues(kernel(x, 0.3), want));
  });
}

TEST(UnrolledDft, AnyOverlapAtTheAlignmentOfADouble) {
  ForEachKernel(2, [](Kernel kernel) {
    const int n = kernel.n;
    const Line x = Noise<Vek64fc>(n), want = kernel(x);
    // Covers each overlap from one shared element below to one above, and shift 0. For n = 3 and
    // shift -2 the source starts at 2 and the destination at 0. Inputs must be read before an
    // output lands on them.
    for (int shift = 1 - n; shift < n; ++shift) {
      GuardedArray<Vek64fc> buffer(n + std::abs(shift), AtOffset(sizeof(double)));
      Vek64fc *src = buffer.data() + std::max(-shift, 0), *dst = src + shift;
      std::copy(x.begin(), x.end(), src);
      kernel.Run(src, dst, 1);
      ASSERT_TRUE(SameValues(Line(dst, dst + n), want)) << "shift " << shift;
    }
  });
}

TEST(UnrolledDft, RealFormIsExactOnSymmetricInputs) {
  ForEachKernel(kFirstRealForm, [](Kernel kernel) {
    const int n = kernel.n;
    EXPECT_TRUE(SameValues(kernel(Line(n)), Line(n)));
    EXPECT_TRUE(SameValues(kernel(Impulse(n, 0, {0.3, -1.7}), 0.9), Line(n, {0.3 * 0.9, -1.7 * 0.9})));

    const Line ofOnes = kernel(Line(n, {1, 0}));
    EXPECT_EQ(ofOnes[0].re, n);
    // Only at these lengths must the other outputs cancel to zero exactly; elsewhere only output 0
    // is checked.
    if (n == 50 || n == 51 || n == 54 || n == 60 || n == 64) {
      EXPECT_TRUE(SameValues(ofOnes, Impulse(n, 0, {1.0 * n, 0})));
    }

    Line real = Noise<Vek64fc>(n);
    for (Vek64fc& x : real) x.im = 0;
    const Line y = kernel(real);
    // Real input gives conjugate pairs. For k = 0 the partner is k itself, so the imaginary part
    // has to be zero.
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(y[k].re, y[(n - k) % n].re);
      EXPECT_EQ(y[k].im, -y[(n - k) % n].im);
    }
  });
}

TEST(UnrolledDft, ImpulsesGiveTheStoredConstants) {
  const struct {
    int n, position, output;
    Vek64fc forward;
  } cases[] = {
      {51, 17, 1, {-0.5, -0.8660254037844386}},
      {55, 5, 1, {0.8412535328311812, -0.5406408174555976}},
      {55, 5, 2, {0.4154150130018864, -0.9096319953545184}},
      {55, 11, 1, {0.3090169943749474, -0.9510565162951535}},
      {55, 11, 2, {-0.8090169943749475, -0.5877852522924731}},
      {63, 9, 1, {0.6234898018587335, -0.7818314824680298}},
      {63, 9, 2, {-0.2225209339563144, -0.9749279121818236}},
      {63, 7, 2, {0.17364817766693033, -0.984807753012208}},
      {64, 1, 1, {0.9951847266721969, -0.0980171403295606}},
      {64, 1, 2, {0.9807852804032304, -0.19509032201612825}},
      {64, 1, 13, {0.29028467725446233, -0.9569403357322088}},
      {64, 16, 1, {0, -1}},
  };
  // An impulse at p gives exp(-2 pi i p k / n) at output k, so 17 of 51 is a third of a turn and
  // 16 of 64 a quarter. The inverse must give the conjugate, to the last bit.
  for (const auto& [n, position, output, forward] : cases) {
    SCOPED_TRACE(testing::Message() << "length " << n << ", input " << position << ", output " << output);
    EXPECT_TRUE(SameBits(Kernel{n, kForwardSign}(Impulse(n, position))[output], forward));
    EXPECT_TRUE(SameBits(Kernel{n, kInverseSign}(Impulse(n, position))[output], Vek64fc{forward.re, -forward.im}));
  }
}

}  // namespace
}  // namespace vek::test
