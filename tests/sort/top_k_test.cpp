/*
 * Checks the top-k functions by merging blocks into a list and comparing it with a model that
 * sorts everything seen so far. List holds the values, their indexes and the count of elements
 * merged, which numbers the next block, so blocks have to be merged in order. Separate tests fix
 * how NaNs and zeros rank, the buffer sizes, and which error wins when several apply.
 */
#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "veks/sort.h"

namespace vek::test {
namespace {

template <class T>
class List {
 public:
  // The list must be initialised before the first merge, which already reads it; unfilled places
  // hold the lowest value and index -1.
  explicit List(int k) : values(k), indexes(k) {
    if constexpr (kIsFloat) veksTopKInit_32f(values.data(), indexes.data(), k);
    if constexpr (!kIsFloat) veksTopKInit_32s(values.data(), indexes.data(), k);
  }

  // The block must not be empty, since the source size is computed from len - 1.
  void Merge(const std::vector<T>& block, VekTopKAlgorithm algorithm, int stride = sizeof(T)) {
    const int64_t len = block.size(), k = values.size();
    int64_t size = 0;
    ASSERT_EQ(veksTopKGetBufferSize(len, k, kIsFloat ? vekElementType32f : vekElementType32s, algorithm, &size),
              vekResultOk);
    // The source ends with its last element, not with a full stride: 3 elements at stride 7 take
    // 18 bytes, so reading on past the last one leaves the array.
    const GuardedBytes source((len - 1) * stride + sizeof(T), kAtPageEnd), buffer(size, kWorstAlignment);
    // Stride 7 puts elements at addresses that are no multiple of 4, hence memcpy.
    for (int i = 0; i < len; ++i) std::memcpy(source.data() + i * stride, &block[i], sizeof(T));
    // The two function types differ, so a conditional expression would not compile; false picks
    // the first of the pair, true the second.
    const auto topK = std::get<kIsFloat>(std::pair(&veksTopK_32s, &veksTopK_32f));
    EXPECT_EQ(topK(reinterpret_cast<T*>(source.data()), seen, stride, len, values.data(), indexes.data(), k, algorithm,
                   buffer.data()),
              vekResultOk);
    // After a block of 5, the next block's elements count from 5.
    seen += len;
  }

  GuardedArray<T> values;
  GuardedArray<int64_t> indexes;
  int64_t seen = 0;

 private:
  static constexpr bool kIsFloat = std::floating_point<T>;
};

template <class T>
void CheckAgainstSorting(int k) {
  using Limits = std::numeric_limits<T>;
  // Eight in nine values are whole numbers from -29 to 30, which makes ties common. The others are
  // the extremes, mostly the lowest, which ties with the unfilled places.
  const auto value = [](Random& r) -> T {
    return r() % 9 ? T(r() % 60) - 29 : r() % 8 ? Limits::lowest() : Limits::max();
  };
  Random random(k);
  List<T> list(k);
  std::vector<std::pair<T, int64_t>> all(k, {Limits::lowest(), -1});
  for (int round = 0; round < 30; ++round) {
    const auto block = Generate<T>(1 + random() % (round + 1) * 2, value, random());
    for (size_t i = 0; i < block.size(); ++i) all.emplace_back(block[i], list.seen + i);
    // Stability settles ties: older entries stand first, so the smaller index wins, and a real
    // lowest value never displaces a placeholder.
    std::ranges::stable_sort(all, [](auto a, auto b) { return a.first > b.first; });
    // The algorithm changes between rounds, so each has to accept a list that another left.
    list.Merge(block, static_cast<VekTopKAlgorithm>(random() % 3), random() % 2 ? 4 : 7);
    for (int j = 0; j < k; ++j)
      ASSERT_EQ(std::pair(list.values[j], list.indexes[j]), all[j]) << k << ", round " << round;
  }
}

TEST(TopK, HoldsTheLargestOfAllBlocks) {
  for (int k : {1, 3, 10, 40, 200}) CheckAgainstSorting<float>(k), CheckAgainstSorting<int32_t>(k);
}

TEST(TopK, NansAndZeros) {
  const std::vector<float> block = {-0.0f, NAN, -INFINITY, 0.0f, -NAN};
  const float lowest = std::numeric_limits<float>::lowest();
  List<float> direct(4), radix(4);
  direct.Merge(block, vekTopKDirect);
  radix.Merge(block, vekTopKRadix);
  // By comparison no NaN enters, the equal zeros keep their order, and minus infinity is below the
  // placeholders.
  EXPECT_TRUE(SameValues(direct.values, std::vector{-0.0f, -0.0f, lowest, lowest}));
  EXPECT_TRUE(SameValues(direct.indexes, std::vector<int64_t>{0, 3, -1, -1}));
  // By radix the positive NaN ranks above all numbers and 0 above -0, while the NaN with its sign
  // set stays out.
  EXPECT_TRUE(SameValues(radix.values, std::vector{NAN, 0.0f, -0.0f, lowest}));
  // This block starts at index 5, so the value 5 has index 6 and goes between the old NaN and the
  // zeros.
  radix.Merge({NAN, 5}, vekTopKDirect);
  EXPECT_TRUE(SameValues(radix.indexes, std::vector<int64_t>{1, 6, 3, 0}));
}

TEST(TopK, SizesAndErrors) {
  const struct {
    int64_t srcLen, dstLen;
    int type, algorithm;
    int64_t sizeOrError;
  } cases[] = {
      {10, 3, 13, 0, 840},
      {10, 3, 11, 2, 20792},
      {10, 0, 1, 3, vekResultBadLength},
      {10, 3, 1, 3, vekResultBadElementType},
      {10, 3, 13, 3, vekResultBadArgument},
      {INT_MAX - 3, 3, 13, 2, int64_t{24} * INT_MAX + 20480},
      {INT_MAX - 2, 3, 13, 2, vekResultSizeOverflow},
      {INT64_MAX, INT64_MAX, 13, 1, vekResultSizeOverflow},
  };
  for (const auto& c : cases) {
    int64_t size = 0;
    const VekResult error =
        veksTopKGetBufferSize(c.srcLen, c.dstLen, VekElementType{c.type}, VekTopKAlgorithm{c.algorithm}, &size);
    EXPECT_EQ(error ? int64_t{error} : size, c.sizeOrError);
  }
  EXPECT_EQ(veksTopKGetBufferSize(0, 1, vekElementType32f, vekTopKDirect, nullptr), vekResultBadLength);

  float x = 0;
  int64_t index = 0;
  uint8_t buffer;
  // Stride 0 is wrong here too, but the null pointer is reported first; in the next call the
  // stride comes before the algorithm.
  EXPECT_EQ(veksTopK_32f(&x, 0, 0, 1, &x, &index, 1, vekTopKRadix, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksTopK_32f(&x, 0, 0, 1, &x, &index, 1, VekTopKAlgorithm{3}, &buffer), vekResultBadLength);
  EXPECT_EQ(veksTopK_32f(&x, 0, 4, INT_MAX, &x, &index, 1, vekTopKRadix, &buffer), vekResultSizeOverflow);
}

}  // namespace
}  // namespace vek::test
