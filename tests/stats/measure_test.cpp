/*
 * Checks range counts, nearest table entries, zero crossings and Hamming distances against plain
 * scalar loops, then pins ties, rounding and the order of argument checks with fixed cases. The
 * sweeps generate one long array and pass prefixes of it to the library, several of them at
 * different placements in memory. The zero-crossing tests share a reference, ZeroCrossing, and a
 * caller, Measure, which picks the library function by element type. Some error cases preset the
 * output and read it back, which shows that a failed call leaves it alone. The last two tests use
 * lengths at which narrow counters would wrap.
 */
#include "veks/measure.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "tests/stats/placements.h"
#include "tests/support/fp_state.h"
#include "tests/support/repeated.h"
#include "tests/support/values.h"

namespace vek::test {
namespace {

// ---- Counting in a range ----

TEST(CountInRange, AgainstAScan) {
  const auto x = Generate<int32_t>(300, Mixed<int32_t>, 5);
  // Both bounds are exclusive, so {5, 5} and the reversed {10, -10} must count nothing, {-1, 1}
  // counts only zeros, and the widest pair still leaves out INT32_MIN and INT32_MAX themselves.
  const std::pair<int32_t, int32_t> bounds[] = {{-100, 100}, {INT32_MIN, INT32_MAX}, {5, 5},
                                                {10, -10},   {0, INT32_MAX},         {-1, 1}};
  // Lengths run 1, 2, ... 40, then 77, 114 and so on up to 299: each short length, where a vector
  // loop and its remainder meet in different ways, and then a sample of longer ones.
  for (int len = 1; len <= 300; len += len < 40 ? 1 : 37)
    for (auto [lower, upper] : bounds) {
      int want = 0;
      for (int i = 0; i < len; ++i) want += lower < x[i] && x[i] < upper;
      for (Placement p : Placements(4)) {
        const GuardedArray<int32_t> src(std::vector<int32_t>(x.begin(), x.begin() + len), p);
        // No count can be -1, so a call that returns Ok without writing its result fails the
        // comparison.
        int count = -1;
        ASSERT_EQ(veksCountInRange_32s(src.data(), len, &count, lower, upper), vekResultOk);
        ASSERT_EQ(count, want) << "len " << len << ", " << lower << " to " << upper << ", " << p.Describe();
      }
    }
  int count = 7;
  // A null source together with length 0 gives the null-pointer result, so pointers are checked
  // before the length. The 7 in count must survive both failures.
  EXPECT_EQ(veksCountInRange_32s(nullptr, 0, &count, 0, 1), vekResultNullPointer);
  EXPECT_EQ(veksCountInRange_32s(x.data(), 0, &count, 0, 1), vekResultBadLength);
  EXPECT_EQ(count, 7);
}

// ---- Nearest table entry ----

TEST(FindNearest, Cases) {
  const std::vector<uint16_t> table = {10, 20, 30};
  // Ties go to the lower entry: 15 is 5 away from both 10 and 20 and gives index 0, while 16 is
  // nearer to 20. Values beyond the last entry, up to 65535, clamp to it.
  const std::pair<uint16_t, int> cases[] = {{0, 0}, {15, 0}, {16, 1}, {25, 1}, {30, 2}, {65535, 2}};
  for (auto [value, index] : cases) {
    uint16_t got;
    int gotIndex;
    ASSERT_EQ(veksFindNearestOne_16u(value, &got, &gotIndex, table.data(), 3), vekResultOk);
    EXPECT_EQ(gotIndex, index) << value;
    EXPECT_EQ(got, table[index]);
  }
  // Equal entries need a rule of their own. In repeated, 5 finds the last of the two fives, index
  // 2. In leading, 5 is not above the first entry and gives index 0, but 7, a tie between 5 and 9,
  // takes the lower value and then the last of its run, index 1.
  const uint16_t repeated[] = {1, 5, 5, 9}, leading[] = {5, 5, 9};
  uint16_t got;
  int index;
  ASSERT_EQ(veksFindNearestOne_16u(5, &got, &index, repeated, 4), vekResultOk);
  EXPECT_EQ(index, 2);
  ASSERT_EQ(veksFindNearestOne_16u(5, &got, &index, leading, 3), vekResultOk);
  EXPECT_EQ(index, 0);
  ASSERT_EQ(veksFindNearestOne_16u(7, &got, &index, leading, 3), vekResultOk);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(veksFindNearestOne_16u(7, &got, nullptr, leading, 0), vekResultNullPointer);
  EXPECT_EQ(veksFindNearestOne_16u(7, &got, &index, leading, 0), vekResultBadLength);
}

// The nearest entry by distance alone: the lowest index of the nearest value, but of a run of equal entries the last
// one, unless the value is at or below the first entry.
int Nearest(uint16_t x, const std::vector<uint16_t>& table) {
  // Needs a table that is sorted upwards and not empty, since table[0] is read at once and taken
  // as the smallest entry.
  if (x <= table[0]) return 0;
  int best = 0;
  for (int i = 1; i < static_cast<int>(table.size()); ++i) {
    const int d = std::abs(int{x} - table[i]), e = std::abs(int{x} - table[best]);
    // The strict comparison keeps the lower entry on a tie between different values. Within a run
    // of equal entries best moves on only while the run is not above x: for x = 8 and {1, 9, 9} it
    // stays at index 1, and for x = 9 it moves to index 2.
    if (d < e || (d == e && table[i] == table[best] && table[i] <= x)) best = i;
  }
  return best;
}

TEST(FindNearest, AgainstADistanceScan) {
  for (int tableLen : {1, 2, 3, 7, 64, 100}) {
    auto table = Generate<uint16_t>(tableLen, Uniform<uint16_t>(0, 300), tableLen);
    // The reference and the expected indexes rest on ascending order. With 100 entries drawn from
    // about 300 values, repeats are likely, which brings the rule for equal entries into play.
    std::sort(table.begin(), table.end());
    const auto values = Generate<uint16_t>(400, Uniform<uint16_t>(0, 320), 3);
    std::vector<uint16_t> got(values.size());
    std::vector<int> indexes(values.size());
    ASSERT_EQ(veksFindNearest_16u(values.data(), got.data(), indexes.data(), 400, table.data(), tableLen), vekResultOk);
    for (size_t i = 0; i < values.size(); ++i) {
      ASSERT_EQ(indexes[i], Nearest(values[i], table)) << values[i] << ", table of " << tableLen;
      ASSERT_EQ(got[i], table[indexes[i]]);
    }
  }
  uint16_t v[1];
  int index[1];
  // The null table is reported although the length is 0 too. An empty table and an empty list of
  // values both give the bad-length result.
  EXPECT_EQ(veksFindNearest_16u(v, v, index, 0, nullptr, 1), vekResultNullPointer);
  EXPECT_EQ(veksFindNearest_16u(v, v, index, 1, v, 0), vekResultBadLength);
  EXPECT_EQ(veksFindNearest_16u(v, v, index, 0, v, 1), vekResultBadLength);
}

// ---- Zero crossings ----

template <class T>
float ZeroCrossing(const std::vector<T>& x, VekZeroCrossingType type) {
  // s counts whole crossings for the first two types, but half steps for vekZeroCrossingHalfStep,
  // hence the separate conversion at the end.
  int64_t s = 0;
  // Maps negative, zero and positive to 0, 1 and 2, so a step onto or off zero differs by 1 and a
  // full change of sign by 2.
  const auto c = [](T v) { return v < 0 ? 0 : v > 0 ? 2 : 1; };
  for (size_t i = 0; i + 1 < x.size(); ++i) {
    const T a = x[i], b = x[i + 1];
    // Floats are really multiplied, because a product that underflows to zero must not count.
    // Integers only have their signs compared.
    if (type == vekZeroCrossingProduct) s += std::floating_point<T> ? a * b < 0 : (a < 0 && b > 0) || (a > 0 && b < 0);
    // For floats the sign bit tells -0.0 from 0.0, so that pair counts. An integer zero converts
    // to 0.0 and goes with the positive values.
    if (type == vekZeroCrossingSignBit) s += std::signbit(static_cast<float>(a)) != std::signbit(static_cast<float>(b));
    if (type == vekZeroCrossingHalfStep) s += std::abs(c(b) - c(a));
  }
  if (type != vekZeroCrossingHalfStep) return static_cast<float>(s);
  // An odd number of half steps keeps its half for floats and loses it for integers: {1, 0} gives
  // s = 1, so 0.5 as float and 0 as int16_t.
  return std::floating_point<T> ? 0.5f * static_cast<float>(s) : static_cast<float>(s / 2);
}

// Runs the library function for T on a placed copy of x. The result is checked with EXPECT_EQ
// because ASSERT_EQ can't be used in a function that returns a value.
template <class T>
float Measure(const std::vector<T>& x, VekZeroCrossingType type, Placement p = kAtPageEnd) {
  const GuardedArray<T> src(x, p);
  float r;
  VekResult result;
  if constexpr (std::same_as<T, float>) result = veksZeroCrossing_32f(src.data(), x.size(), &r, type);
  if constexpr (!std::same_as<T, float>) result = veksZeroCrossing_16s32f(src.data(), x.size(), &r, type);
  EXPECT_EQ(result, vekResultOk);
  return r;
}

// Compares Measure with ZeroCrossing for each type on prefixes of 300 generated values. A failed
// ASSERT_EQ leaves only this helper, so the calling test goes on with its next generator.
template <class T>
void CheckZeroCrossing(const Generator<T>& make) {
  const auto x = Generate<T>(300, make, 8);
  for (auto type : {vekZeroCrossingProduct, vekZeroCrossingSignBit, vekZeroCrossingHalfStep})
    for (int len = 1; len <= 300; len += len < 70 ? 1 : 29) {
      const std::vector<T> xs(x.begin(), x.begin() + len);
      for (Placement p : Placements(2))
        ASSERT_EQ(Measure(xs, type, p), ZeroCrossing(xs, type))
            << "type " << type << ", len " << len << ", " << p.Describe();
    }
}

template <class T>
Generator<T> SignsAndZeros() {
  // Gives -2 to 2, so about one value in five is zero. The remainder becomes an int before 2 is
  // taken off, which keeps the subtraction signed.
  return [](Random& random) { return static_cast<T>(static_cast<int>(random() % 5) - 2); };
}

TEST(ZeroCrossing, AgainstAScan) {
  CheckZeroCrossing<int16_t>(Mixed<int16_t>);
  CheckZeroCrossing<int16_t>(SignsAndZeros<int16_t>());
  CheckZeroCrossing<float>(SignsAndZeros<float>());
  // Signed zeros, and products that underflow.
  CheckZeroCrossing<float>([](Random& random) {
    // 1e-30 times -1e-30 is far below the smallest float and rounds to -0, which is not less than
    // zero, while -3 times 1e-30 is still representable and counts.
    const float values[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 1, -3};
    return values[random() % 6];
  });
}

TEST(ZeroCrossing, Cases) {
  for (auto type : {vekZeroCrossingProduct, vekZeroCrossingSignBit, vekZeroCrossingHalfStep}) {
    EXPECT_EQ(Measure<float>({1, -1, 1}, type), 2);
    EXPECT_EQ(Measure<int16_t>({1, -1, 1}, type), 2);
    EXPECT_EQ(Measure<float>({5}, type), 0);
  }
  // The zero has a clear sign bit, so only the step from 0 to -1 counts here. The half-step form
  // reaches the same 1 as two halves.
  EXPECT_EQ(Measure<float>({1, 0, -1}, vekZeroCrossingSignBit), 1);
  EXPECT_EQ(Measure<float>({1, 0, -1}, vekZeroCrossingHalfStep), 1);
  EXPECT_EQ(Measure<float>({1, 0}, vekZeroCrossingHalfStep), 0.5f);
  EXPECT_EQ(Measure<int16_t>({1, 0}, vekZeroCrossingHalfStep), 0);
  EXPECT_EQ(Measure<float>({0.0f, -0.0f}, vekZeroCrossingSignBit), 1);
  EXPECT_EQ(Measure<float>({1e-30f, -1e-30f}, vekZeroCrossingProduct), 0);
  EXPECT_EQ(Measure<int16_t>({32767, -32768}, vekZeroCrossingProduct), 1);
  // Rounded toward minus infinity the underflowing product is below zero.
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kDownward, [] {
    EXPECT_EQ(Measure<float>({1e-30f, -1e-30f}, vekZeroCrossingProduct), 1);
  });
  // A million elements have 999999 pairs, each a crossing. That is below 2^24, so the float result
  // holds it exactly.
  std::vector<int16_t> alternating(1000000);
  for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 ? -1 : 1;
  EXPECT_EQ(Measure(alternating, vekZeroCrossingProduct), 999999);
  EXPECT_EQ(Measure(alternating, vekZeroCrossingSignBit), 999999);
  float r = 3;
  const float x[1] = {};
  // Length 0 and mode 5 are both invalid, and the length is reported, so it is checked before the
  // mode.
  EXPECT_EQ(veksZeroCrossing_32f(x, 0, &r, static_cast<VekZeroCrossingType>(5)), vekResultBadLength);
  EXPECT_EQ(veksZeroCrossing_32f(x, -1, &r, vekZeroCrossingProduct), vekResultBadLength);
  EXPECT_EQ(veksZeroCrossing_32f(x, 1, &r, static_cast<VekZeroCrossingType>(5)), vekResultBadMode);
  EXPECT_EQ(veksZeroCrossing_16s32f(nullptr, 1, &r, vekZeroCrossingProduct), vekResultNullPointer);
  EXPECT_EQ(r, 3);
}

// ---- Hamming distances ----

TEST(PatternMatch, AgainstBitCounts) {
  const auto bytes = Generate<uint8_t>(4000, Uniform<uint8_t>(0, 255), 4);
  uint8_t buffer[4];
  // Sizes just below, at and just above 8 and 16 exercise the remainder handling around those
  // widths.
  for (int size : {1, 7, 8, 9, 15, 16, 17, 100}) {
    // Rows packed end to end, source rows that overlap at one byte apart, and source rows with a
    // gap of 5 bytes. The steps are in bytes and may be smaller than size.
    for (auto [srcStep, patternStep] : {std::pair{size, size}, {1, size + 3}, {size + 5, 2}}) {
      const int srcCount = 3, patternCount = 2;
      // Exactly two steps and one row long, so the last row ends with the array at the page end.
      const GuardedArray<uint8_t> src(std::vector<uint8_t>(bytes.begin(), bytes.begin() + srcStep * 2 + size),
                                      kAtPageEnd);
      const GuardedArray<uint8_t> pattern(
          std::vector<uint8_t>(bytes.begin() + 1000, bytes.begin() + 1000 + patternStep + size), kAtPageEnd);
      std::vector<uint16_t> dst(6);
      ASSERT_EQ(veksPatternMatch_8u16u(src.data(), srcStep, srcCount, pattern.data(), patternStep, patternCount, size,
                                       dst.data(), vekHintDefault, buffer),
                vekResultOk);
      for (int i = 0; i < patternCount; ++i)
        for (int j = 0; j < srcCount; ++j) {
          int want = 0;
          for (int k = 0; k < size; ++k)
            want += std::popcount<uint8_t>(pattern.data()[i * patternStep + k] ^ src.data()[j * srcStep + k]);
          // The output has one row for each pattern and one column for each source row, so dst
          // needs 2 · 3 = 6 entries.
          ASSERT_EQ(dst[i * srcCount + j], want) << "size " << size << ", row " << i << ", column " << j;
        }
    }
  }
}

TEST(PatternMatch, SaturatesAndChecks) {
  const std::vector<uint8_t> zeros(9000, 0), ones(9000, 0xff);
  uint8_t buffer[4];
  uint16_t d = 1;
  // 8191 bytes that differ in all 8 bits give 65528, the largest such distance that fits in 16
  // bits. The 9000 bytes below would give 72000 and saturate at 65535.
  ASSERT_EQ(veksPatternMatch_8u16u(zeros.data(), 1, 1, ones.data(), 1, 1, 8191, &d, vekHintSpeed, buffer), vekResultOk);
  EXPECT_EQ(d, 65528);
  ASSERT_EQ(veksPatternMatch_8u16u(zeros.data(), 1, 1, ones.data(), 1, 1, 9000, &d, vekHintSpeed, buffer), vekResultOk);
  EXPECT_EQ(d, 65535);
  const uint8_t* p = zeros.data();
  EXPECT_EQ(veksPatternMatch_8u16u(p, 1, 1, p, 1, 1, 1, &d, vekHintDefault, nullptr), vekResultNullPointer);
  // The step is reported ahead of the source count, which is 0 as well.
  EXPECT_EQ(veksPatternMatch_8u16u(p, 0, 0, p, 1, 1, 1, &d, vekHintDefault, buffer), vekResultBadStep);
  // The arrays hold only 9000 bytes, so a size of 65536 has to be refused before anything is read.
  EXPECT_EQ(veksPatternMatch_8u16u(p, 1, 1, p, 1, 1, 65536, &d, vekHintDefault, buffer), vekResultBadLength);
  EXPECT_EQ(veksPatternMatch_8u16u(p, 1, 1, p, 1, 1, 1, &d, static_cast<VekHint>(3), buffer), vekResultBadArgument);
  int size = 0;
  EXPECT_EQ(veksPatternMatchGetBufferSize(1, 1, 1, static_cast<VekHint>(3), &size), vekResultBadArgument);
  EXPECT_EQ(veksPatternMatchGetBufferSize(0, 1, 1, vekHintDefault, &size), vekResultBadLength);
  EXPECT_EQ(veksPatternMatchGetBufferSize(1, 1, 1, vekHintDefault, nullptr), vekResultNullPointer);
  ASSERT_EQ(veksPatternMatchGetBufferSize(1, 1, 1, vekHintDefault, &size), vekResultOk);
  EXPECT_EQ(size, 4);
}

// The 16-bit lanes of the integer counts gather over runs: a change of sign every step, counting 2 in the half-step
// form, would first wrap an unbroken run at 2^14 + 1 steps, 262160 pairs, and 1 a step at 2^15 + 1.
TEST(ZeroCrossing, ExtremesWhereTheLanesWouldWrap) {
  for (const int pairs : {16 * ((1 << 14) + 1), 16 * ((1 << 15) + 1), (1 << 20) + 3}) {
    // One element more than pairs, alternating between the two extremes, so each neighbouring pair
    // is a crossing. The last count, 2^20 + 3, is no multiple of 16 and leaves a remainder after
    // the wide steps.
    std::vector<int16_t> alternating(pairs + 1, INT16_MIN);
    for (int i = 1; i <= pairs; i += 2) alternating[i] = INT16_MAX;
    for (auto type : {vekZeroCrossingProduct, vekZeroCrossingSignBit, vekZeroCrossingHalfStep})
      EXPECT_EQ(Measure(alternating, type), pairs) << "type " << type << ", " << pairs << " pairs";
  }
}

// INT_MAX elements: every one of the INT_MAX - 1 pairs counts, and every element is in the range.
TEST(LargeMeasure, CountsAtTheLongestLength) {
  const int len = INT_MAX;
  const RepeatedArray<int16_t> alternating({INT16_MIN, INT16_MAX}, len);
  const RepeatedArray<float> alternatingFloats({-1, 1}, len);
  for (auto type : {vekZeroCrossingProduct, vekZeroCrossingSignBit, vekZeroCrossingHalfStep}) {
    float r = 0, f = 0;
    ASSERT_EQ(veksZeroCrossing_16s32f(alternating.data(), len, &r, type), vekResultOk);
    // INT_MAX - 1 has no exact float, so both sides are compared after rounding, at 2^31.
    EXPECT_EQ(r, static_cast<float>(len - 1)) << "type " << type;
    ASSERT_EQ(veksZeroCrossing_32f(alternatingFloats.data(), len, &f, type), vekResultOk);
    EXPECT_EQ(f, static_cast<float>(len - 1)) << "type " << type;
  }
  // The four values lie strictly between -6 and 8, so the count reaches INT_MAX, the largest an
  // int can hold.
  const RepeatedArray<int32_t> inside({-5, 7, 0, 1}, len);
  int count = 0;
  ASSERT_EQ(veksCountInRange_32s(inside.data(), len, &count, -6, 8), vekResultOk);
  EXPECT_EQ(count, len);
}

}  // namespace
}  // namespace vek::test
