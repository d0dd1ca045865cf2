/*
 * Checks floating-point addition and subtraction, with a second vector or a constant, against one
 * scalar operation per element or complex part. The two-vector forms subtract the first operand
 * from the second, while the constant forms are tested in both directions. Separate tests pin down
 * what a real zero constant does and which error is reported when several arguments are bad.
 */
#include <gtest/gtest.h>

#include "tests/support/sweep.h"
#include "veks/add.h"

namespace vek::test {
namespace {

template <class T>
T Sum(T a, T b) {
  if constexpr (ComplexElement<T>) return {a.re + b.re, a.im + b.im};
  if constexpr (!ComplexElement<T>) return a + b;
}

template <class T>
T Difference(T a, T b) {
  if constexpr (ComplexElement<T>) return {a.re - b.re, a.im - b.im};
  if constexpr (!ComplexElement<T>) return a - b;
}

TEST(AddSubFloat, TwoVectors) {
  const auto sum = [](auto a, auto b) { return Sum(a, b); };
  SWEEP(veksAdd_32f, sum, In(), In(), Out(), Len());
  SWEEP(veksAdd_64f, sum, In(), In(), Out(), Len());
  SWEEP(veksAdd_32fc, sum, In(), In(), Out(), Len());
  SWEEP(veksAdd_64fc, sum, In(), In(), Out(), Len());
  SWEEP(veksAdd_32f_I, sum, In(), InOut(), Len());
  SWEEP(veksAdd_64f_I, sum, In(), InOut(), Len());
  SWEEP(veksAdd_32fc_I, sum, In(), InOut(), Len());
  SWEEP(veksAdd_64fc_I, sum, In(), InOut(), Len());

  // The subtrahend comes first: a = 1 and b = 5 give 4. In place, the destination is the second
  // operand, so it becomes dst - src.
  const auto secondLessFirst = [](auto a, auto b) { return Difference(b, a); };
  SWEEP(veksSub_32f, secondLessFirst, In(), In(), Out(), Len());
  SWEEP(veksSub_64f, secondLessFirst, In(), In(), Out(), Len());
  SWEEP(veksSub_32fc, secondLessFirst, In(), In(), Out(), Len());
  SWEEP(veksSub_64fc, secondLessFirst, In(), In(), Out(), Len());
  SWEEP(veksSub_32f_I, secondLessFirst, In(), InOut(), Len());
  SWEEP(veksSub_64f_I, secondLessFirst, In(), InOut(), Len());
  SWEEP(veksSub_32fc_I, secondLessFirst, In(), InOut(), Len());
  SWEEP(veksSub_64fc_I, secondLessFirst, In(), InOut(), Len());
}

// Both arrays must list add, subtract and reversed subtract in the order of the oracles, because
// one index picks from all three. The entries of an array share a type, so a swapped pair still
// compiles. For x = 5 and val = 2 the forms give 7, 3 and -3.
template <class T, class OutOfPlace, class InPlace>
void SweepConstant(T val, std::array<OutOfPlace, 3> outOfPlace, std::array<InPlace, 3> inPlace) {
  const std::function<T(T)> oracles[] = {[=](T x) { return Sum(x, val); }, [=](T x) { return Difference(x, val); },
                                         [=](T x) { return Difference(val, x); }};
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE("form " + std::to_string(form) + " with " + Describe(val));
    SWEEP(outOfPlace[form], oracles[form], In(), val, Out(), Len());
    SWEEP(inPlace[form], oracles[form], val, InOut(), Len());
  }
}

TEST(AddSubFloat, Constant) {
  SweepConstant(1.1f, std::array{veksAddC_32f, veksSubC_32f, veksSubCRev_32f},
                std::array{veksAddC_32f_I, veksSubC_32f_I, veksSubCRev_32f_I});
  SweepConstant(-2.3, std::array{veksAddC_64f, veksSubC_64f, veksSubCRev_64f},
                std::array{veksAddC_64f_I, veksSubC_64f_I, veksSubCRev_64f_I});
  // A complex zero takes no shortcut.
  for (Vek32fc val : {Vek32fc{1.1f, -7}, Vek32fc{0, 0}})
    SweepConstant(val, std::array{veksAddC_32fc, veksSubC_32fc, veksSubCRev_32fc},
                  std::array{veksAddC_32fc_I, veksSubC_32fc_I, veksSubCRev_32fc_I});
  SweepConstant(Vek64fc{0.1, 5}, std::array{veksAddC_64fc, veksSubC_64fc, veksSubCRev_64fc},
                std::array{veksAddC_64fc_I, veksSubC_64fc_I, veksSubCRev_64fc_I});
}

TEST(AddSubFloat, RealZeroCopiesTheBits) {
  // The results are compared by bits because arithmetic would leave a trace: -0 + 0 and -0 - (-0)
  // both round to +0, while a copy keeps -0.
  const auto unchanged = [](auto x) { return x; };
  SWEEP(veksAddC_32f, unchanged, In(), 0.0f, Out(SameBits<float>), Len());
  SWEEP(veksSubC_64f_I, unchanged, -0.0, InOut(Mixed<double>, SameBits<double>), Len());
  // The reversed form is a real subtraction: 0.0 - x is +0 for x = +0, where flipping the sign
  // would give -0.
  const auto fromZero = [](double x) { return 0.0 - x; };
  SWEEP(veksSubCRev_64f, fromZero, In(), 0.0, Out(), Len());
}

TEST(AddSubFloat, OrderOfChecks) {
  Vek64fc z[1] = {};
  EXPECT_EQ(veksAdd_32f(nullptr, nullptr, nullptr, 0), vekResultNullPointer);
  EXPECT_EQ(veksAddC_64fc(nullptr, {}, z, 0), vekResultNullPointer);
  // Here the zero length is reported ahead of the null source, unlike in the two calls above.
  EXPECT_EQ(veksAdd_64fc(nullptr, z, z, 0), vekResultBadLength);
  // z holds a single element, so this length has to be refused before any data is touched.
  EXPECT_EQ(veksSub_64fc(z, z, z, 1 << 30), vekResultBadLength);
  EXPECT_EQ(veksSub_64fc_I(nullptr, z, 1 << 30), vekResultNullPointer);
}

}  // namespace
}  // namespace vek::test
