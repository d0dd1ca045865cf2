// Every sort on the smallest stack that a thread may have, at every length to 5000, which takes each form through its
// short paths. The sorts keep their pending parts and small copies on the stack, and never a copy of a whole input.
#include "tests/support/small_stack.h"

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/values.h"
#include "veks/sort.h"

namespace vek::test {
namespace {

// Sizes the shared arrays and ends the length loop, so raising it enlarges every buffer and adds
// one run per sort for each extra length.
constexpr int kLongest = 5000;

// The arrays of every call, made before the thread starts: the thread itself only copies and sorts.
struct Arrays {
  // Eight bytes for each of 5000 elements, enough for the widest type sorted. The bytes are
  // random, so read as floats they may form NaNs and infinities as well as ordinary numbers.
  std::vector<uint8_t> input = Generate<uint8_t>(kLongest * 8, Uniform<uint8_t>(0, 255));
  // Declared as 64-bit words so that the storage is aligned for each element type that Fresh views
  // it as.
  std::vector<uint64_t> values = std::vector<uint64_t>(kLongest);
  // Also viewed as int32_t, when 5000 indexes take 20000 of the 40000 bytes.
  std::vector<int64_t> indexes = std::vector<int64_t>(kLongest);
  // One work area of 122304 bytes serves every radix call, so it has to cover the largest need
  // among them at 5000 elements.
  std::vector<uint8_t> work = std::vector<uint8_t>(8 * kLongest + 82304);

  // Restores the first len elements from input and returns them as T. Without the copy an in-place
  // sort would hand its sorted output to the next call. For len 3 and a 2-byte T, 6 bytes are
  // copied and the rest keeps what earlier calls left. Here len must not exceed kLongest nor T 8
  // bytes.
  template <class T>
  T* Fresh(int len) {
    std::memcpy(values.data(), input.data(), len * sizeof(T));
    return reinterpret_cast<T*>(values.data());
  }
};

using Call = std::function<VekResult(Arrays&, int)>;

// T is deduced from the ascending functions; decltype takes no part in deduction, so a descending
// function of another type fails to compile. Adds four calls.
template <class T>
void AddComparisonSorts(std::vector<Call>& calls, VekResult (*ascend)(T*, int), decltype(ascend) descend,
                        VekResult (*indexAscend)(T*, int32_t*, int), decltype(indexAscend) indexDescend) {
  // The pointer is captured by value, because the call runs long after the loop variable is gone.
  for (auto sort : {ascend, descend}) calls.push_back([=](Arrays& a, int len) { return sort(a.Fresh<T>(len), len); });
  for (auto sort : {indexAscend, indexDescend})
    calls.push_back(
        [=](Arrays& a, int len) { return sort(a.Fresh<T>(len), reinterpret_cast<int32_t*>(a.indexes.data()), len); });
}

// Length is deduced from the function's own signature, so forms with different length types share
// this helper, and the int length of the loop converts to it.
template <class T, class Length>
void AddRadixSorts(std::vector<Call>& calls, VekResult (*ascend)(T*, Length, uint8_t*), decltype(ascend) descend) {
  for (auto sort : {ascend, descend})
    calls.push_back([=](Arrays& a, int len) { return sort(a.Fresh<T>(len), len, a.work.data()); });
}

// Index is at once the type of the second argument, of the index array and of the length, so a
// function that mixes widths will not fit.
template <class T, class Index>
void AddRadixIndexSorts(std::vector<Call>& calls, VekResult (*ascend)(const T*, Index, Index*, Index, uint8_t*),
                        decltype(ascend) descend) {
  for (auto sort : {ascend, descend})
    calls.push_back([=](Arrays& a, int len) {
      // The source is const here, so Fresh serves to lay the random bytes out as packed elements
      // of T, to which sizeof(T) corresponds.
      return sort(a.Fresh<T>(len), sizeof(T), reinterpret_cast<Index*>(a.indexes.data()), len, a.work.data());
    });
}

// Six element types with four functions each give the 24 calls that the test asserts.
std::vector<Call> ComparisonSorts() {
  std::vector<Call> calls;
  AddComparisonSorts(calls, veksSortAscend_8u_I, veksSortDescend_8u_I, veksSortIndexAscend_8u_I,
                     veksSortIndexDescend_8u_I);
  AddComparisonSorts(calls, veksSortAscend_16u_I, veksSortDescend_16u_I, veksSortIndexAscend_16u_I,
                     veksSortIndexDescend_16u_I);
  AddComparisonSorts(calls, veksSortAscend_16s_I, veksSortDescend_16s_I, veksSortIndexAscend_16s_I,
                     veksSortIndexDescend_16s_I);
  AddComparisonSorts(calls, veksSortAscend_32s_I, veksSortDescend_32s_I, veksSortIndexAscend_32s_I,
                     veksSortIndexDescend_32s_I);
  AddComparisonSorts(calls, veksSortAscend_32f_I, veksSortDescend_32f_I, veksSortIndexAscend_32f_I,
                     veksSortIndexDescend_32f_I);
  AddComparisonSorts(calls, veksSortAscend_64f_I, veksSortDescend_64f_I, veksSortIndexAscend_64f_I,
                     veksSortIndexDescend_64f_I);
  return calls;
}

// Fourteen pairs, 28 calls. A pair added here needs the count in its test raised by two.
std::vector<Call> RadixSorts() {
  std::vector<Call> calls;
  AddRadixSorts(calls, veksSortRadixAscend_8u_I, veksSortRadixDescend_8u_I);
  AddRadixSorts(calls, veksSortRadixAscend_16u_I, veksSortRadixDescend_16u_I);
  AddRadixSorts(calls, veksSortRadixAscend_16s_I, veksSortRadixDescend_16s_I);
  AddRadixSorts(calls, veksSortRadixAscend_32u_I, veksSortRadixDescend_32u_I);
  AddRadixSorts(calls, veksSortRadixAscend_32s_I, veksSortRadixDescend_32s_I);
  AddRadixSorts(calls, veksSortRadixAscend_32f_I, veksSortRadixDescend_32f_I);
  AddRadixSorts(calls, veksSortRadixAscend_64u_I, veksSortRadixDescend_64u_I);
  AddRadixSorts(calls, veksSortRadixAscend_64s_I, veksSortRadixDescend_64s_I);
  AddRadixSorts(calls, veksSortRadixAscend_64f_I, veksSortRadixDescend_64f_I);
  AddRadixSorts(calls, veksSortRadixAscend_32s_I_L, veksSortRadixDescend_32s_I_L);
  AddRadixSorts(calls, veksSortRadixAscend_32f_I_L, veksSortRadixDescend_32f_I_L);
  AddRadixSorts(calls, veksSortRadixAscend_64u_I_L, veksSortRadixDescend_64u_I_L);
  AddRadixSorts(calls, veksSortRadixAscend_64s_I_L, veksSortRadixDescend_64s_I_L);
  AddRadixSorts(calls, veksSortRadixAscend_64f_I_L, veksSortRadixDescend_64f_I_L);
  return calls;
}

// Eleven pairs, 22 calls, counted by their test in the same way.
std::vector<Call> RadixIndexSorts() {
  std::vector<Call> calls;
  AddRadixIndexSorts(calls, veksSortRadixIndexAscend_8u, veksSortRadixIndexDescend_8u);
  AddRadixIndexSorts(calls, veksSortRadixIndexAscend_16u, veksSortRadixIndexDescend_16u);
  AddRadixIndexSorts(calls, veksSortRadixIndexAscend_16s, veksSortRadixIndexDescend_16s);
  AddRadixIndexSorts(calls, veksSortRadixIndexAscend_32u, veksSortRadixIndexDescend_32u);
  AddRadixIndexSorts(calls, veksSortRadixIndexAscend_32s, veksSortRadixIndexDescend_32s);
  AddRadixIndexSorts(calls, veksSortRadixIndexAscend_32f, veksSortRadixIndexDescend_32f);
  AddRadixIndexSorts(calls, veksSortRadixIndexAscend_64u, veksSortRadixIndexDescend_64u);
  AddRadixIndexSorts(calls, veksSortRadixIndexAscend_64s, veksSortRadixIndexDescend_64s);
  AddRadixIndexSorts(calls, veksSortRadixIndexAscend_64f, veksSortRadixIndexDescend_64f);
  AddRadixIndexSorts(calls, veksSortRadixIndexAscend_64u_L, veksSortRadixIndexDescend_64u_L);
  AddRadixIndexSorts(calls, veksSortRadixIndexAscend_64s_L, veksSortRadixIndexDescend_64s_L);
  return calls;
}

// A stack that overflows ends the test with a fault; the thread's guard page catches it. The deepest call must stay
// within the depth that the README gives the sorts.
void RunOnTheSmallestStack(const char* kind, const std::vector<Call>& calls) {
  Arrays arrays;
  // Failures are counted, since an assertion for each call would run gtest's own code on the stack
  // being measured.
  int64_t failures = 0;
  Deepest deepest;
  deepest.Take(OnSmallStack([&] {
                 // Only the result code is looked at; whether the output is sorted is not checked
                 // here. With 24 sorts this makes 120000 calls.
                 for (const Call& call : calls)
                   for (int len = 1; len <= kLongest; ++len) failures += call(arrays, len) != vekResultOk;
               }),
               "one of them, at a length up to " + std::to_string(kLongest));
  // The whole batch gives one depth, so a failure names the kind of sort but not the function or
  // length that went deepest.
  ExpectDepthWithin(kind, deepest, kSortDepth);
  EXPECT_EQ(failures, 0);
}

TEST(SortStack, ComparisonSortsRunOnTheSmallestStack) {
  const auto calls = ComparisonSorts();
  ASSERT_EQ(calls.size(), 24u);
  RunOnTheSmallestStack("the comparison sorts", calls);
}

TEST(SortStack, RadixSortsRunOnTheSmallestStack) {
  const auto calls = RadixSorts();
  ASSERT_EQ(calls.size(), 28u);
  RunOnTheSmallestStack("the radix sorts", calls);
}

TEST(SortStack, RadixIndexSortsRunOnTheSmallestStack) {
  const auto calls = RadixIndexSorts();
  ASSERT_EQ(calls.size(), 22u);
  RunOnTheSmallestStack("the radix index sorts", calls);
}

}  // namespace
}  // namespace vek::test
