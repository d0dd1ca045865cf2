// The tables of roots, and the direct transforms over them.
#include "transform/dft/direct.h"

#include "tests/transform/dft/kernel_checks.h"
#include "transform/dft/roots.h"

namespace vek::test {
namespace {

// The roots of `length`, and the direct table of its divisor n, each in memory of just the reported size.
template <class T>
struct Tables {
  // n must divide length. The roots are built first because the direct table is picked out of
  // them.
  Tables(int n, int length)
      : rootMemory(DftRootsSize<T>(length), kAtPageEnd), tableMemory(DftDirectTableSize<T>(n), kAtPageEnd) {
    RecordLayout rootLayout(rootMemory.data()), tableLayout(tableMemory.data());
    roots = DftRootsBuild<T>(length, rootLayout);
    table = DftRootsSubsample<T>(n, roots, length, tableLayout);
    tableBytes = tableLayout.Used();
  }

  // Both pointers below lead into these buffers and are valid only as long as they are.
  GuardedBytes rootMemory, tableMemory;
  const Complex<T>* roots;
  const T* table;
  int64_t tableBytes;
};

TEST(DftRoots, AreAccurateAndExactlySymmetric) {
  // An odd length, one that is even but no multiple of 4, and two multiples of 4, so that each
  // symmetry below is both present and absent.
  for (const int n : {17, 18, 20, 24}) {
    SCOPED_TRACE(n);
    const Tables<double> wide(n, n);
    const Tables<float> narrow(n, n);
    // The forward transform of an impulse at 1 has the k-th root as its k-th bin.
    Signal impulse(n);
    impulse[1] = 1;
    const Signal want = Reference(impulse, kForward);
    for (int k = 0; k < n; ++k) {
      const Vek64fc root = wide.roots[k];
      EXPECT_LE(std::abs(Precise(root.re, root.im) - want[k]), 4 * std::numeric_limits<double>::epsilon());
      // The float table must be the double table rounded, not computed in float.
      EXPECT_TRUE(SameBits(narrow.roots[k], {float(root.re), float(root.im)}));
      // For n = 17, root 8 must be the exact conjugate of root 9.
      EXPECT_TRUE(2 * k <= n || SameBits(wide.roots[n - k], {root.re, -root.im}));
    }
    EXPECT_TRUE(SameBits(wide.roots[0], {1, -0.0}));
    EXPECT_TRUE(n % 2 || SameBits(wide.roots[n / 2], {-1, -0.0}));
    EXPECT_TRUE(n % 4 || SameBits(wide.roots[n / 4], {0.0, -1}));
  }
}

TEST(DftRoots, ADirectTableHasEveryOtherRootAndTheIndexListTwice) {
  const Tables<double> tables(17, 34);
  // For each of the 17 entries, 16 bytes for a complex double and 8 for two four-byte indices.
  EXPECT_EQ(tables.tableBytes, 24 * 17);
  for (int k = 0; k < 17; ++k) EXPECT_TRUE(SameBits(AsComplex(tables.table)[k], tables.roots[2 * k]));
  // An index counts reals, not complex numbers, hence the 2. With the list doubled, 17 entries
  // from any start below 17 cover every index without wrapping.
  for (int i = 0; i < 34; ++i) EXPECT_EQ(DftIndexList(tables.table, 17)[i], 2 * (i % 17));
}

template <class T>
class DftDirectSum : public testing::Test {};
TYPED_TEST_SUITE(DftDirectSum, Precisions);

TYPED_TEST(DftDirectSum, MatchesTheOracleInEveryLayout) {
  using T = TypeParam;
  ForBothDirections([]<Direction kDir> {
    for (const int n : {1, 2, 3, 4, 5, 6, 9, 17, 18, 19, 20, 47, 89}) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", inverse " << (kDir == kInverse));
      const Tables<T> tables(n, n);
      // The complex sums get room for n - 1 complex numbers and the real ones for n - 1 reals,
      // which is none at n = 1.
      const GuardedArray<T> work(2 * (n - 1), AtOffset(0)), realWork(n - 1, AtOffset(0));
      const auto x = Noise<Complex<T>>(n, n);
      const auto y =
          RunChecked(x, [&](auto... arrays) { DftDirect<T, kDir>(arrays..., n, tables.table, work.data()); });
      ExpectClose<T>(ToSignal(y), Reference(ToSignal(x), kDir));
      // The split layout must match the interleaved one exactly, not just within the error bound.
      EXPECT_TRUE(SameValues(
          RunSplit(x, [&](auto... arrays) { DftDirectSplit<T, kDir>(arrays..., n, tables.table, work.data()); }), y));
      CheckReal<T>(n, kDir,
                   [&](auto... arrays) { DftDirectReal<T, kDir>(arrays..., n, tables.table, realWork.data()); });
    }
  });
}

}  // namespace
}  // namespace vek::test
