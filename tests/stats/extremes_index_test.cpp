/*
 * Checks the searches that return an extreme together with its index, mainly against a sequential
 * scan. Vectors supplies inputs full of ties plus long ones whose extreme lies far in, and these
 * are run at many placements for the single searches and for the combined minimum and maximum
 * search. Separate tests put equal extremes at chosen distances, compare a search without an index
 * with the plain value form, and reach the last index of an INT_MAX long array. The single and the
 * combined searches follow different rules for NaNs and signed zeros, so each has its own
 * expectations.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/stats/placements.h"
#include "tests/support/repeated.h"
#include "tests/support/values.h"
#include "veks/extremes.h"

namespace vek::test {
namespace {

template <class T>
using Search = VekResult (*)(const T*, int, T*, int*);
// The outputs come in the order minimum, its index, maximum, its index.
template <class T>
using BothSearch = VekResult (*)(const T*, int, T*, int*, T*, int*);

// The sequential rule: element n replaces the running extreme only when strictly beyond it.
template <class T>
std::pair<T, int> Scan(const std::vector<T>& values, bool max) {
  // The first element is taken unconditionally, so the vector must not be empty and a leading NaN
  // stays: nothing compares beyond it. A later NaN fails the comparison and is passed over, so {1,
  // NaN, 0.5} gives 1 at 0 for the maximum.
  std::pair<T, int> best{values[0], 0};
  for (size_t n = 1; n < values.size(); ++n)
    if (max ? values[n] > best.first : values[n] < best.first) best = {values[n], static_cast<int>(n)};
  return best;
}

// Few distinct values, so that ties are everywhere, NaNs and zeros of both signs among them.
template <class T>
T FewValues(Random& random) {
  if constexpr (std::floating_point<T>) {
    const T choices[] = {-2, -1, -0.0, 0, 1, 2, std::numeric_limits<T>::quiet_NaN()};
    return choices[random() % std::size(choices)];
  } else {
    // The result lies in -3 to 3. For unsigned types the negatives wrap to the top of the range,
    // -1 becoming 255 in uint8_t, so both ends of the range occur.
    return static_cast<T>(static_cast<int>(random() % 7) - 3);
  }
}

template <class T>
std::vector<std::vector<T>> Vectors() {
  std::vector<std::vector<T>> vectors;
  // The length is also the third argument of Generate, so the vectors differ by more than their
  // size.
  for (int len : ReductionLengths()) vectors.push_back(Generate<T>(len, FewValues<T>, len));
  // An extreme that first occurs far in, beyond a block of 4096 and beyond 65536.
  for (size_t at : {5000, 70000, 70001}) {
    auto values = Generate<T>(80000, Uniform<T>(-50, 50), at);
    // For signed and floating types 100 lies outside the range of the filler. The copy 1000
    // elements later must not displace the first one.
    values[at] = values[at + 1000] = 100;
    // The minimum stands alone, three elements after the first maximum, so the two indices have to
    // be tracked separately.
    values[at + 3] = -100;
    vectors.push_back(values);
  }
  auto values = Generate<T>(10000, Uniform<T>(-50, 50), 3);
  // The first of these is beyond 4096, and its equal lies 4000 elements further on.
  values[5000] = values[9000] = 77;
  vectors.push_back(values);
  // A third 77 near the front moves the expected index from 5000 to 100, while the two later ones
  // remain as ties.
  values[100] = 77;
  vectors.push_back(values);
  return vectors;
}

template <class T>
void ExpectSequential(Search<T> max, Search<T> min) {
  for (const auto& values : Vectors<T>()) {
    const int len = values.size();
    const auto wantMax = Scan(values, true), wantMin = Scan(values, false);
    AtEveryPlacement(
        values,
        [&](const T* src) {
          T value{};
          // No element has index -1, so an index left unwritten is noticed.
          int index = -1;
          ASSERT_EQ(max(src, len, &value, &index), vekResultOk);
          // Bits are compared, not values: with zeros of both signs in the data, the value must be
          // the very element the scan stopped at. A failed ASSERT leaves just this lambda, not the
          // surrounding test.
          ASSERT_TRUE(SameBits(value, wantMax.first) && index == wantMax.second)
              << Describe(value) << " at " << index << ", not " << Describe(wantMax.first) << " at " << wantMax.second;
          ASSERT_EQ(min(src, len, &value, &index), vekResultOk);
          ASSERT_TRUE(SameBits(value, wantMin.first) && index == wantMin.second)
              << Describe(value) << " at " << index << ", not " << Describe(wantMin.first) << " at " << wantMin.second;
        },
        len < 100 ? 1 : 4 * sizeof(T));
  }
}

TEST(ExtremesIndex, Sequential) {
  ExpectSequential<int16_t>(veksMaxIndx_16s, veksMinIndx_16s);
  ExpectSequential<int32_t>(veksMaxIndx_32s, veksMinIndx_32s);
  ExpectSequential<float>(veksMaxIndx_32f, veksMinIndx_32f);
  ExpectSequential<double>(veksMaxIndx_64f, veksMinIndx_64f);
}

TEST(ExtremesIndex, Examples) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float value;
  int index;
  const auto expect = [&](std::vector<float> values, float wantValue, int wantIndex) {
    // Appending -1 after each round never changes the answer, as it is below the expected numbers
    // and cannot replace a leading NaN. The same case thus runs at 40 successive lengths, from 3
    // to 42 for the first one.
    for (int extra = 0; extra < 40; ++extra) {
      AtEveryPlacement(values, [&](const float* src) {
        ASSERT_EQ(veksMaxIndx_32f(src, values.size(), &value, &index), vekResultOk);
        // The sign bit is part of the expectation: +0 would be wrong for {-0.0f, 0.0f}, where the
        // first element stands.
        EXPECT_TRUE(SameValue(value, wantValue) && std::signbit(value) == std::signbit(wantValue));
        EXPECT_EQ(index, wantIndex);
      });
      values.push_back(-1);
    }
  };
  expect({1, nan, 0.5}, 1, 0);
  expect({nan, 1}, nan, 0);
  expect({-0.0f, 0.0f}, -0.0f, 0);
}

// The extreme twice, at p and at a later q that may lie in a lower lane, in the same lane of a later register or at
// the end, with a NaN between them: the first stands. Float extremes are zeros of both signs, which compare equal and
// differ in their bits, so the value must be the one at the index.
template <class T>
void ExpectFirstOfEqualExtremes(Search<T> search, T fill, T first, T later) {
  for (int len : ReductionLengths(70)) {
    std::vector<int> starts;
    // Up to length 70 every position is a start. Beyond that the stride is len / 7 - 1, for
    // example 13 at length 100, which gives the eight starts 0 to 91.
    for (int p = 0; p < len; p += len <= 70 ? 1 : len / 7 - 1) starts.push_back(p);
    // In short arrays these can be negative. The loop below skips them.
    starts.insert(starts.end(), {len - 9, len - 2});
    for (const Placement placement : {kAtPageEnd, AtOffset(sizeof(T))}) {
      GuardedArray<T> src(len, placement);
      for (int p : starts) {
        // The distances cover a direct neighbour, about one register of eight, about four of them,
        // and the end of the array.
        for (int q : {p + 1, p + 7, p + 8, p + 9, p + 31, p + 33, len - 1}) {
          if (p < 0 || q <= p || q >= len) continue;
          // The array is reused for all pairs, so the refill must remove the extremes and the NaN
          // of the previous pair.
          std::fill(src.begin(), src.end(), fill);
          src[p] = first, src[q] = later;
          // With q equal to p + 1 the NaN would land on p and erase the first extreme, so it is
          // placed when there is a gap.
          if (std::floating_point<T> && q > p + 1) src[q - 1] = std::numeric_limits<T>::quiet_NaN();
          T value{};
          int index = -1;
          ASSERT_EQ(search(src.data(), len, &value, &index), vekResultOk);
          ASSERT_TRUE(SameBits(value, first) && index == p)
              << Describe(value) << " at " << index << " of " << len << ", not at " << p << " before " << q << ", "
              << placement.Describe();
        }
      }
    }
  }
}

TEST(ExtremesIndex, FirstOfEqualExtremes) {
  // Both orders of the zeros are tried. With fill -1 they are the maximum, with fill 1 the
  // minimum. The integer cases below use equal bits, so there the index alone tells the two apart.
  for (const float zero : {-0.0f, 0.0f}) {
    ExpectFirstOfEqualExtremes<float>(veksMaxIndx_32f, -1, zero, -zero);
    ExpectFirstOfEqualExtremes<float>(veksMinIndx_32f, 1, zero, -zero);
    ExpectFirstOfEqualExtremes<double>(veksMaxIndx_64f, -1, zero, -zero);
    ExpectFirstOfEqualExtremes<double>(veksMinIndx_64f, 1, zero, -zero);
  }
  ExpectFirstOfEqualExtremes<int32_t>(veksMaxIndx_32s, -1, 5, 5);
  ExpectFirstOfEqualExtremes<int32_t>(veksMinIndx_32s, 1, -5, -5);
  ExpectFirstOfEqualExtremes<int16_t>(veksMaxIndx_16s, -1, 5, 5);
  ExpectFirstOfEqualExtremes<int16_t>(veksMinIndx_16s, 1, -5, -5);
}

// Without an index, the search is the value form, NaNs and all.
TEST(ExtremesIndex, NullIndexIsTheValueForm) {
  for (int len : ReductionLengths(70)) {
    const auto values = Generate<float>(len, FewValues<float>, len);
    AtEveryPlacement(values, [&](const float* src) {
      // Both calls get the same address, because how a value form treats NaNs can depend on
      // alignment. The results must agree to the bit.
      float got, want;
      ASSERT_EQ(veksMaxIndx_32f(src, len, &got, nullptr), vekResultOk);
      ASSERT_EQ(veksMax_32f(src, len, &want), vekResultOk);
      ASSERT_TRUE(SameBits(got, want));
      ASSERT_EQ(veksMinIndx_32f(src, len, &got, nullptr), vekResultOk);
      ASSERT_EQ(veksMin_32f(src, len, &want), vekResultOk);
      ASSERT_TRUE(SameBits(got, want));
    });
  }
  const std::vector<double> values = Generate<double>(50, FewValues<double>, 5);
  double got, want;
  ASSERT_EQ(veksMinIndx_64f(values.data(), 50, &got, nullptr), vekResultOk);
  ASSERT_EQ(veksMin_64f(values.data(), 50, &want), vekResultOk);
  EXPECT_TRUE(SameBits(got, want));
  ASSERT_EQ(veksMaxIndx_64f(values.data(), 50, &got, nullptr), vekResultOk);
  ASSERT_EQ(veksMax_64f(values.data(), 50, &want), vekResultOk);
  EXPECT_TRUE(SameBits(got, want));
  const int16_t shorts[5] = {3, -32768, 32767, 0, 32767};
  const int32_t ints[5] = {INT32_MIN, 7, INT32_MAX, -1, INT32_MIN};
  int16_t s = 0;
  int32_t i = 0;
  ASSERT_EQ(veksMaxIndx_16s(shorts, 5, &s, nullptr), vekResultOk);
  EXPECT_EQ(s, 32767);
  ASSERT_EQ(veksMinIndx_16s(shorts, 5, &s, nullptr), vekResultOk);
  EXPECT_EQ(s, -32768);
  ASSERT_EQ(veksMaxIndx_32s(ints, 5, &i, nullptr), vekResultOk);
  EXPECT_EQ(i, INT32_MAX);
  ASSERT_EQ(veksMinIndx_32s(ints, 5, &i, nullptr), vekResultOk);
  EXPECT_EQ(i, INT32_MIN);
}

// Each index is the first element equal to its value.
template <class T>
void ExpectCombined(BothSearch<T> search) {
  // The loop takes a copy of each vector because the NaNs in it are replaced below.
  for (auto values : Vectors<T>()) {
    if constexpr (std::floating_point<T>)
      for (T& v : values) v = std::isnan(v) ? 3 : v;
    const int len = values.size();
    // The standard algorithms need a consistent order, which NaNs would break. Their replacement 3
    // is above the other choices of FewValues, so it becomes a maximum that is often repeated.
    const T wantMin = *std::min_element(values.begin(), values.end()),
            wantMax = *std::max_element(values.begin(), values.end());
    // The search uses ==, so a zero of either sign matches and the first of them gives the index.
    const auto first = [&](T value) { return std::find(values.begin(), values.end(), value) - values.begin(); };
    AtEveryPlacement(
        values,
        [&](const T* src) {
          T min, max;
          int minIndex = -1, maxIndex = -1;
          ASSERT_EQ(search(src, len, &min, &minIndex, &max, &maxIndex), vekResultOk);
          // Equality of values suffices here, which leaves the sign of a zero result open.
          ASSERT_EQ(min, wantMin);
          ASSERT_EQ(max, wantMax);
          ASSERT_EQ(minIndex, first(wantMin));
          ASSERT_EQ(maxIndex, first(wantMax));
        },
        len < 100 ? 1 : 4 * sizeof(T));
  }
}

TEST(ExtremesIndex, Combined) {
  ExpectCombined<uint8_t>(veksMinMaxIndx_8u);
  ExpectCombined<uint16_t>(veksMinMaxIndx_16u);
  ExpectCombined<int16_t>(veksMinMaxIndx_16s);
  ExpectCombined<uint32_t>(veksMinMaxIndx_32u);
  ExpectCombined<int32_t>(veksMinMaxIndx_32s);
  ExpectCombined<float>(veksMinMaxIndx_32f);
  ExpectCombined<double>(veksMinMaxIndx_64f);
}

TEST(ExtremesIndex, CombinedExamples) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float min, max;
  int minIndex = -1, maxIndex = -1;
  const float withNaN[] = {1, nan};
  ASSERT_EQ(veksMinMaxIndx_32f(withNaN, 2, &min, &minIndex, &max, &maxIndex), vekResultOk);
  // Unlike the single search, which keeps 1 for such input, the combined one reports NaN for both
  // values, with both indices 0.
  EXPECT_TRUE(std::isnan(min) && std::isnan(max));
  EXPECT_EQ(minIndex, 0);
  EXPECT_EQ(maxIndex, 0);
  const float zeros[] = {-0.0f, 0.0f};
  ASSERT_EQ(veksMinMaxIndx_32f(zeros, 2, &min, &minIndex, &max, &maxIndex), vekResultOk);
  // Both values are +0 although the element at the reported index 0 is -0.0f, so the value need
  // not have the bits of that element.
  EXPECT_TRUE(min == 0 && !std::signbit(min) && max == 0 && !std::signbit(max));
  EXPECT_EQ(minIndex, 0);
  EXPECT_EQ(maxIndex, 0);
}

TEST(ExtremesIndex, Errors) {
  const int32_t values[3] = {3, 5, 5};
  int32_t value = 9, other = 9;
  int index = 9, otherIndex = 9;
  EXPECT_EQ(veksMaxIndx_32s(values, 3, &value, &index), vekResultOk);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(index, 1);
  // The successful call above wrote 5 and 1, so both are set back to 9 for the sum at the end.
  value = index = 9;
  EXPECT_EQ(veksMaxIndx_32s(nullptr, 3, &value, &index), vekResultNullPointer);
  EXPECT_EQ(veksMaxIndx_32s(values, 3, nullptr, &index), vekResultNullPointer);
  // A null index is allowed in the single search, so what is reported is the length. In the
  // combined search on the next line a null index is an error.
  EXPECT_EQ(veksMaxIndx_32s(values, 0, &value, nullptr), vekResultBadLength);
  EXPECT_EQ(veksMinMaxIndx_32s(values, 3, &value, nullptr, &other, &otherIndex), vekResultNullPointer);
  EXPECT_EQ(veksMinMaxIndx_32s(values, 0, &value, &index, &other, &otherIndex), vekResultBadLength);
  EXPECT_EQ(veksMinMaxIndx_32s(values, 3, &value, &index, nullptr, &otherIndex), vekResultNullPointer);
  // Four outputs of 9 make 36, so the failed calls have written nothing.
  EXPECT_EQ(value + other + index + otherIndex, 36);
}

// The index lanes of 32-bit elements, and the blocks of 16-bit ones, reach the last of INT_MAX elements: each extreme
// stands there alone, the other at the first.
template <class T>
void ExpectIndicesAtTheLongestLength(Search<T> max, Search<T> min, BothSearch<T> both) {
  const int len = INT_MAX, last = len - 1;
  const T low = std::numeric_limits<T>::min(), high = std::numeric_limits<T>::max();
  // The filler values lie strictly between low and high, so they can never tie with a planted
  // extreme.
  RepeatedArray<T> src({low + 1, low + 2}, len);
  src[0] = low, src[last] = high;
  T value = 0, other = 0;
  int index = -1, otherIndex = -1;
  ASSERT_EQ(max(src.data(), len, &value, &index), vekResultOk);
  EXPECT_TRUE(value == high && index == last) << index;
  // The first element goes back to a filler value. Left at low, it would tie with the last one and
  // win with index 0.
  src[0] = low + 1, src[last] = low;
  ASSERT_EQ(min(src.data(), len, &value, &index), vekResultOk);
  EXPECT_TRUE(value == low && index == last) << index;
  // Now the maximum is at the first element and the minimum at index 2147483646, so the combined
  // search must keep indices from both ends at once.
  src[0] = high;
  ASSERT_EQ(both(src.data(), len, &value, &index, &other, &otherIndex), vekResultOk);
  EXPECT_TRUE(value == low && index == last) << index;
  EXPECT_TRUE(other == high && otherIndex == 0) << otherIndex;
}

TEST(LargeExtremesIndex, TheLastOfTheLongestLength) {
  ExpectIndicesAtTheLongestLength<int32_t>(veksMaxIndx_32s, veksMinIndx_32s, veksMinMaxIndx_32s);
  ExpectIndicesAtTheLongestLength<int16_t>(veksMaxIndx_16s, veksMinIndx_16s, veksMinMaxIndx_16s);
}

}  // namespace
}  // namespace vek::test
