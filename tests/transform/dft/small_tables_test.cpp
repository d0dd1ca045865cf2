/*
 * Checks the tables of small DFT kernels, where entry n - 1 transforms n points. One test runs
 * every length, layout and direction, scaled and unscaled, against a reference within a tolerance.
 * The other feeds impulses to the prime lengths, so that the kernels return their own constants
 * for an exact comparison.
 */
#include "transform/dft/small_tables.h"

#include <numbers>

#include "tests/transform/dft/kernel_checks.h"

namespace vek::test {
namespace {

template <class T>
class DftSmall : public testing::Test {};
TYPED_TEST_SUITE(DftSmall, Precisions);

TYPED_TEST(DftSmall, EveryEntryTransformsItsLength) {
  using T = TypeParam;
  ForBothDirections([]<Direction kDir> {
    using Tables = DftSmallKernelTables<T, kDir>;
    for (int n = 1; n <= kMaxSmallDftLength; ++n) {
      // A factor of 1 picks the unscaled table, whose entries take no factor; 0.3 picks the scaled
      // one.
      for (const T factor : {T{1}, T(0.3)}) {
        SCOPED_TRACE(testing::Message() << "n " << n << ", factor " << factor << ", inverse " << (kDir == kInverse));
        const auto entry = [&](const auto& table) {
          return [&](auto... arrays) {
            factor == 1 ? table.unscaled[n - 1](arrays...) : table.scaled[n - 1](arrays..., factor);
          };
        };
        const auto x = Noise<Complex<T>>(n, n);
        // Scaling the input stands in for scaling the output, as the transform is linear.
        const Signal want = Reference(ToSignal(x, factor), kDir);
        ExpectClose<T>(ToSignal(RunChecked(x, entry(Tables::kComplex))), want);
        ExpectClose<T>(ToSignal(RunSplit(x, entry(Tables::kSplit))), want);
        CheckReal<T>(n, kDir, entry(Tables::kReal), factor);
      }
    }
  });
}

// The constants are the cosine and the sine of 2π·k/p as formed in double precision, but for those of 3. Several are a
// few units from the true values, which no tolerance would see.
TYPED_TEST(DftSmall, AnImpulseReturnsTheConstants) {
  using T = TypeParam;
  using Tables = DftSmallKernelTables<T, kForward>;
  for (const int p : {3, 5, 7, 11, 13}) {
    std::vector<Complex<T>> impulse(p);
    std::vector<T> realImpulse(p);
    // An impulse at index 1 makes output k the root e^(-2πik/p) itself.
    impulse[1].re = realImpulse[1] = 1;
    const auto interleaved = RunChecked(impulse, Tables::kComplex.unscaled[p - 1]);
    const auto split = RunSplit(impulse, Tables::kSplit.unscaled[p - 1]);
    const auto real = RunChecked(realImpulse, Tables::kReal.unscaled[p - 1]);
    // Going to p / 2 is enough, since the real layout stores only these bins, with bin k at 2k - 1
    // and 2k after the lone bin 0.
    for (int k = 1; k <= p / 2; ++k) {
      const double angle = 2 * std::numbers::pi * k / p;
      const Complex<T> want{T(p == 3 ? -0.5 : std::cos(angle)), T(p == 3 ? -std::sqrt(0.75) : -std::sin(angle))};
      const std::vector<Complex<T>> got{interleaved[k], split[k], {real[2 * k - 1], real[2 * k]}};
      EXPECT_TRUE(SameValues(got, std::vector(3, want))) << k << " of " << p;
    }
  }
}

}  // namespace
}  // namespace vek::test
