/*
 * Tests the tables for bit reversal and the permutations that use them. Built makes a table for an
 * order, a permutation moves noise with it, and ExpectReversal compares the result with a plain
 * bit-by-bit reversal.
 */
#include "transform/fft/bit_reverse.h"

#include "tests/support/values.h"
#include "tests/transform/fft/built_plan.h"

namespace vek::test {
namespace {

using Table = std::vector<uint32_t>;

// The table has a quarter of the length plus one entry, so 9 for order 5 and a single one for
// orders 0 and 1.
Table Built(uint32_t* (*build)(int, uint32_t*), int order) {
  const GuardedArray<uint32_t> table((size_t{1} << order) / 4 + 1);
  build(order, table.data());
  return table.Values();
}

// Index entry 1 of order 5 is 8, half of 16, the 5-bit reversal of 1. A swap list holds pairs of
// offsets up to a 0, then the offsets that stay in place, falling to 0. In order 5, 12 and 24 are
// a pair since 12/4 = 011 and 24/4 = 110 are each other's reversal, while 20/4 = 101 is its own.
TEST(FftBitRev, Tables) {
  EXPECT_EQ(Built(fft::FftBitRevIndexBuild, 5), (Table{0, 8, 4, 12, 2, 10, 6, 14, 0}));
  EXPECT_EQ(Built(fft::FftBitRevSwapListBuild, 2), (Table{0, 0}));
  EXPECT_EQ(Built(fft::FftBitRevSwapListBuild, 4), (Table{4, 8, 0, 12, 0}));
  EXPECT_EQ(Built(fft::FftBitRevSwapListBuild, 5), (Table{4, 16, 12, 24, 0, 28, 20, 8, 0}));
}

// Expects permute(src, dst) to reverse 2^order elements, apart or in place.
template <class E, class Permute>
void ExpectReversal(int order, bool inPlace, Permute permute) {
  // Out of place, the source must also come through unchanged.
  const std::vector<E> x = Noise<E>(size_t{1} << order);
  const GuardedArray<E> src(x, AtOffset(1)), apart(x.size());
  const GuardedArray<E>& dst = inPlace ? src : apart;
  permute(src.data(), dst.data());
  EXPECT_TRUE(SameValues(dst.Values(), InBitReversedOrder(x))) << "order " << order << ", in place " << inPlace;
  EXPECT_TRUE(inPlace || SameValues(src.Values(), x));
}

template <class E>
class FftBitRevOf : public testing::Test {};
using Elements = testing::Types<float, double, Vek32fc, Vek64fc>;
// The trailing comma passes an empty last argument to the variadic macro.
TYPED_TEST_SUITE(FftBitRevOf, Elements, );

TYPED_TEST(FftBitRevOf, Tiles) {
  using E = TypeParam;
  using BitRev = fft::FftBitRev<E>;
  for (int order : {0, 1, 2, 3, 4, 10, 12}) {
    const Table list = Built(fft::FftBitRevSwapListBuild, order);
    ExpectReversal<E>(order, true, [&](E* x, E*) { BitRev::Tile(x, 1 << order, list.data()); });
    ExpectReversal<E>(order, true, [&](E* x, E*) { BitRev::TileScalar(x, 1 << order, list.data()); });
    ExpectReversal<E>(order, false, [&](E* x, E* y) { BitRev::TileCopy(x, y, 1 << order, list.data()); });
  }
}

// Orders 16 to 18 lie on both sides of the length at which a copy changes its way through the arrays.
TYPED_TEST(FftBitRevOf, WholeArrays) {
  using E = TypeParam;
  // Double-precision elements run order 6 in place of 18.
  for (int order : {3, 4, 5, 9, 16, 17, sizeof(Part<E>) == 4 ? 18 : 6}) {
    const Table index = Built(fft::FftBitRevIndexBuild, order);
    for (bool inPlace : {false, true})
      ExpectReversal<E>(order, inPlace,
                        [&](E* x, E* y) { fft::FftBitRev<E>::Permute(x, y, order, index.data(), nullptr); });
  }
}

}  // namespace
}  // namespace vek::test
