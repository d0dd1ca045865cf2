/*
 * Checks the radix sorts, of values in place and of indexes over strided input, against a stable
 * comparison sort that uses the same key order. Precedes defines that order and StableOrder turns
 * it into expected indexes, which serve both kinds of sort. Each sort needs a work buffer, so the
 * helpers first query its size for the same length and type, then sort. Further tests cover very
 * long inputs, floats under different MXCSR modes, and the exact sizes and errors of the queries.
 */
#include <algorithm>
#include <climits>
#include <numeric>

#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "veks/sort.h"

namespace vek::test {
namespace {

// By sign and bit pattern.
template <class T>
bool Precedes(T a, T b) {
  // This gives floats a total order, with -0.0 before 0.0 and NaNs at the end their sign puts
  // them. Plain < could not serve as a sort order with NaNs present.
  if constexpr (std::floating_point<T>) {
    using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    if (std::signbit(a) != std::signbit(b)) return std::signbit(a);
    // Among negatives the larger bit pattern is the smaller number, so the operands swap. For
    // floats, -2 is 0xC0000000 and -1 is 0xBF800000; the test 0xBF800000 < 0xC0000000 holds, so -2
    // precedes -1.
    return std::signbit(a) ? std::bit_cast<Bits>(b) < std::bit_cast<Bits>(a)
                           : std::bit_cast<Bits>(a) < std::bit_cast<Bits>(b);
  }
  return a < b;
}

// Returns the input positions in sorted order, with equal keys in input order in both directions.
template <class T>
std::vector<int64_t> StableOrder(const std::vector<T>& x, bool ascending) {
  std::vector<int64_t> order(x.size());
  std::iota(order.begin(), order.end(), 0);
  // Descending order swaps the arguments instead of reversing the result, which would also reverse
  // ties. For {7, 7, 3} it gives 0, 1, 2, whereas the reversed ascending order would be 1, 0, 2.
  std::ranges::stable_sort(order,
                           [&](auto i, auto j) { return ascending ? Precedes(x[i], x[j]) : Precedes(x[j], x[i]); });
  return order;
}

// Allocates exactly the number of bytes the query reports, so the sort gets no slack beyond what
// it asked for. Length is deduced from the query, which lets one helper serve the int and the
// int64_t forms.
template <class Length>
GuardedBytes Buffer(VekResult (*query)(Length, VekElementType, Length*), int len, VekElementType type) {
  Length size = 0;
  EXPECT_EQ(query(len, type, &size), vekResultOk);
  return {static_cast<size_t>(size), kWorstAlignment};
}

template <class T, class Length>
void CheckSort(VekResult (*query)(Length, VekElementType, Length*), VekElementType type,
               VekResult (*ascend)(T*, Length, uint8_t*), VekResult (*descend)(T*, Length, uint8_t*)) {
  // Lengths on both sides of where each type leaves the comparison sort for the passes.
  for (int len : {1, 2, 77, 127, 128, 255, 256, 10001, 65536}) {
    // Floats with a NaN or both zeros take other paths than those without.
    const Generator<T> noNan = [](Random& random) {
      const T value = Mixed<T>(random);
      // Only a NaN differs from itself, and -0.0 == 0 holds, so NaNs become 1 and both zeros
      // become 0.0. Integers pass through unchanged.
      return value != value ? T{1} : value == 0 ? T{0} : value;
    };
    for (auto [sort, generator] : {std::pair{ascend, Generator<T>(Mixed<T>)},
                                   {descend, Generator<T>(Mixed<T>)},
                                   {ascend, noNan},
                                   {descend, noNan}}) {
      const auto input = Generate<T>(len, generator);
      const GuardedArray<T> got(input);
      // The temporary buffer lives until the end of the full expression, so it outlasts the sort
      // call. A failed ASSERT leaves only this helper, and the calling test goes on with its next
      // type.
      ASSERT_EQ(sort(got.data(), len, Buffer(query, len, type).data()), vekResultOk);
      // Comparing the function pointer tells the direction, so ascend and descend must be
      // different functions.
      const auto order = StableOrder(input, sort == ascend);
      // Comparing bits tells 0.0 from -0.0 and one NaN from another, which == cannot do.
      for (int k = 0; k < len; ++k) ASSERT_TRUE(SameBits(got[k], input[order[k]])) << "type " << type << " at " << k;
      // Here both the buffer and the length are bad, and the null pointer is the error reported.
      // The next call has a real buffer, so its negative length shows.
      EXPECT_EQ(sort(got.data(), 0, nullptr), vekResultNullPointer);
      EXPECT_EQ(sort(got.data(), -1, Buffer(query, len, type).data()), vekResultBadLength);
    }
  }
}

TEST(SortRadix, EveryType) {
  CheckSort(veksSortRadixGetBufferSize, vekElementType8u, veksSortRadixAscend_8u_I, veksSortRadixDescend_8u_I);
  CheckSort(veksSortRadixGetBufferSize, vekElementType16u, veksSortRadixAscend_16u_I, veksSortRadixDescend_16u_I);
  CheckSort(veksSortRadixGetBufferSize, vekElementType16s, veksSortRadixAscend_16s_I, veksSortRadixDescend_16s_I);
  CheckSort(veksSortRadixGetBufferSize, vekElementType32u, veksSortRadixAscend_32u_I, veksSortRadixDescend_32u_I);
  CheckSort(veksSortRadixGetBufferSize, vekElementType32s, veksSortRadixAscend_32s_I, veksSortRadixDescend_32s_I);
  CheckSort(veksSortRadixGetBufferSize, vekElementType32f, veksSortRadixAscend_32f_I, veksSortRadixDescend_32f_I);
  CheckSort(veksSortRadixGetBufferSize, vekElementType64u, veksSortRadixAscend_64u_I, veksSortRadixDescend_64u_I);
  CheckSort(veksSortRadixGetBufferSize, vekElementType64s, veksSortRadixAscend_64s_I, veksSortRadixDescend_64s_I);
  CheckSort(veksSortRadixGetBufferSize, vekElementType64f, veksSortRadixAscend_64f_I, veksSortRadixDescend_64f_I);
  // The _L forms take 64-bit lengths, and Length is deduced as int64_t from their query.
  CheckSort(veksSortRadixGetBufferSize_L, vekElementType32s, veksSortRadixAscend_32s_I_L, veksSortRadixDescend_32s_I_L);
  CheckSort(veksSortRadixGetBufferSize_L, vekElementType32f, veksSortRadixAscend_32f_I_L, veksSortRadixDescend_32f_I_L);
  CheckSort(veksSortRadixGetBufferSize_L, vekElementType64u, veksSortRadixAscend_64u_I_L, veksSortRadixDescend_64u_I_L);
  CheckSort(veksSortRadixGetBufferSize_L, vekElementType64s, veksSortRadixAscend_64s_I_L, veksSortRadixDescend_64s_I_L);
  CheckSort(veksSortRadixGetBufferSize_L, vekElementType64f, veksSortRadixAscend_64f_I_L, veksSortRadixDescend_64f_I_L);
}

// Keys of 4 and 8 bytes take the passes only from 2^25 elements on.
template <class T>
void CheckLongSort(VekElementType type, VekResult (*ascend)(T*, int64_t, uint8_t*),
                   VekResult (*descend)(T*, int64_t, uint8_t*)) {
  constexpr int64_t kLength = (int64_t{1} << 25) + 3;
  // This is 33554435 elements. With 8-byte keys, input, got and want take 268435480 bytes each,
  // besides the work buffer.
  const auto input = Generate<T>(kLength, Mixed<T>);
  int64_t size = 0;
  ASSERT_EQ(veksSortRadixGetBufferSize_L(kLength, type, &size), vekResultOk);
  // One buffer serves both directions, so the second sort starts with whatever the first left in
  // it.
  std::vector<uint8_t> buffer(size);
  for (auto sort : {ascend, descend}) {
    auto got = input, want = input;
    ASSERT_EQ(sort(got.data(), kLength, buffer.data()), vekResultOk);
    // Keys order every bit pattern, so the sorted bits are the only ones.
    std::ranges::sort(want, [&](T a, T b) { return sort == ascend ? Precedes(a, b) : Precedes(b, a); });
    for (int64_t k = 0; k < kLength; ++k) ASSERT_TRUE(SameBits(got[k], want[k])) << "type " << type << " at " << k;
  }
}

// The separate suite name lets a test filter leave out these long and memory-hungry sorts.
TEST(LargeSortRadix, ThePassesOfLongKeys) {
  CheckLongSort(vekElementType32s, veksSortRadixAscend_32s_I_L, veksSortRadixDescend_32s_I_L);
  CheckLongSort(vekElementType32f, veksSortRadixAscend_32f_I_L, veksSortRadixDescend_32f_I_L);
  CheckLongSort(vekElementType64u, veksSortRadixAscend_64u_I_L, veksSortRadixDescend_64u_I_L);
  CheckLongSort(vekElementType64s, veksSortRadixAscend_64s_I_L, veksSortRadixDescend_64s_I_L);
  CheckLongSort(vekElementType64f, veksSortRadixAscend_64f_I_L, veksSortRadixDescend_64f_I_L);
}

// Checks the sorts that leave the values alone and write the order of their indexes. The stride is
// in bytes and may exceed the element size or be negative.
template <class T, class Index>
void CheckIndexSort(VekResult (*query)(Index, VekElementType, Index*), VekElementType type,
                    VekResult (*ascend)(const T*, Index, Index*, Index, uint8_t*), decltype(ascend) descend) {
  constexpr int kSize = sizeof(T);
  for (auto [len, stride] : {std::pair{1, kSize},
                             {255, kSize},
                             {256, kSize},
                             {319, kSize},
                             {320, kSize},
                             {383, kSize},
                             {384, kSize},
                             {3001, kSize},
                             {100, kSize + 3},
                             {100, -kSize}}) {
    const auto input = Generate<T>(len, Mixed<T>);
    // The source spans just the bytes the elements reach: 100 floats at stride 7 need 99 * 7 + 4 =
    // 697.
    const GuardedBytes source((len - 1) * std::abs(stride) + kSize, kAtPageEnd), buffer = Buffer(query, len, type);
    // With a negative stride, element 0 lies at the highest address. For 100 floats at stride -4
    // the source has 400 bytes, element 0 starts at byte 396 and element 99 at byte 0.
    uint8_t* const first = source.data() + (stride < 0 ? source.size() - kSize : 0);
    // A stride of kSize + 3 puts elements at unaligned addresses, so they are copied as bytes and
    // not stored through a T pointer.
    for (int i = 0; i < len; ++i) std::memcpy(first + i * stride, &input[i], kSize);
    for (auto sort : {ascend, descend}) {
      const GuardedArray<Index> got(len);
      // The stride is a parameter so that the same call can be repeated with the refused strides
      // below.
      const auto run = [&, n = len](Index bytes) {
        return sort(reinterpret_cast<T*>(first), bytes, got.data(), n, buffer.data());
      };
      ASSERT_EQ(run(stride), vekResultOk);
      EXPECT_TRUE(std::ranges::equal(got, StableOrder(input, sort == ascend)))
          << "type " << type << ", stride " << stride;
      // A stride shorter than an element, in either direction, must be refused: 3 and -3 for
      // 4-byte keys, 0 for bytes. The minimum is a case of its own, since its absolute value does
      // not fit in Index.
      for (Index bad : {Index{kSize - 1}, Index{1 - kSize}, std::numeric_limits<Index>::min()})
        EXPECT_EQ(run(bad), vekResultBadLength);
    }
  }
}

TEST(SortRadixIndex, EveryType) {
  CheckIndexSort(veksSortRadixIndexGetBufferSize, vekElementType8u, veksSortRadixIndexAscend_8u,
                 veksSortRadixIndexDescend_8u);
  CheckIndexSort(veksSortRadixIndexGetBufferSize, vekElementType16u, veksSortRadixIndexAscend_16u,
                 veksSortRadixIndexDescend_16u);
  CheckIndexSort(veksSortRadixIndexGetBufferSize, vekElementType16s, veksSortRadixIndexAscend_16s,
                 veksSortRadixIndexDescend_16s);
  CheckIndexSort(veksSortRadixIndexGetBufferSize, vekElementType32u, veksSortRadixIndexAscend_32u,
                 veksSortRadixIndexDescend_32u);
  CheckIndexSort(veksSortRadixIndexGetBufferSize, vekElementType32s, veksSortRadixIndexAscend_32s,
                 veksSortRadixIndexDescend_32s);
  CheckIndexSort(veksSortRadixIndexGetBufferSize, vekElementType32f, veksSortRadixIndexAscend_32f,
                 veksSortRadixIndexDescend_32f);
  CheckIndexSort(veksSortRadixIndexGetBufferSize, vekElementType64u, veksSortRadixIndexAscend_64u,
                 veksSortRadixIndexDescend_64u);
  CheckIndexSort(veksSortRadixIndexGetBufferSize, vekElementType64s, veksSortRadixIndexAscend_64s,
                 veksSortRadixIndexDescend_64s);
  CheckIndexSort(veksSortRadixIndexGetBufferSize, vekElementType64f, veksSortRadixIndexAscend_64f,
                 veksSortRadixIndexDescend_64f);
  CheckIndexSort(veksSortRadixIndexGetBufferSize_L, vekElementType64u, veksSortRadixIndexAscend_64u_L,
                 veksSortRadixIndexDescend_64u_L);
  CheckIndexSort(veksSortRadixIndexGetBufferSize_L, vekElementType64s, veksSortRadixIndexAscend_64s_L,
                 veksSortRadixIndexDescend_64s_L);
}

// The radix sorts order floats by their bits, in every mode the caller may run: subnormals keep their place and their
// bits, and no float is compared, so no flag is raised, nor does the denormal exception trap where it is unmasked.
template <class T>
struct FloatRadixSorts {
  // The tests fill these members by position. Both directions of a sort have the same signature,
  // so swapping them would compile and fail only when the test runs.
  VekResult (*ascend)(T*, int, uint8_t*), (*descend)(T*, int, uint8_t*);
  VekResult (*ascendLong)(T*, int64_t, uint8_t*), (*descendLong)(T*, int64_t, uint8_t*);
  VekResult (*indexAscend)(const T*, int, int32_t*, int, uint8_t*),
      (*indexDescend)(const T*, int, int32_t*, int, uint8_t*);
  VekElementType type;
};

template <class T>
void CheckFloatRadixInEveryMode(FloatRadixSorts<T> sorts) {
  constexpr uint32_t kDenormalMask = 0x0100;
  std::vector<uint32_t> modes(std::begin(kCallerModes), std::end(kCallerModes));
  // Clearing a mask bit unmasks that exception. In this mode an SSE compare that meets a subnormal
  // or a signaling NaN traps instead of just setting a flag.
  modes.push_back(mxcsr::kDefault & ~(mxcsr::kInvalidMask | kDenormalMask));
  for (const uint32_t mode : modes) {
    for (const int len : {1, 2, 17, 100, 255, 256, 1023, 1024, 3000, 49152, 65536}) {
      for (const auto& [zeros, nans] : {std::pair{false, false}, {true, false}, {true, true}}) {
        SCOPED_TRACE(testing::Message() << len << " of type " << sorts.type << ", zeros " << zeros << ", NaNs " << nans
                                        << ", MXCSR " << std::hex << mode);
        const auto input = Generate<T>(len, Subnormals<T>(zeros, nans), len);
        int size;
        int64_t longSize;
        ASSERT_EQ(veksSortRadixGetBufferSize(len, sorts.type, &size), vekResultOk);
        ASSERT_EQ(veksSortRadixGetBufferSize_L(len, sorts.type, &longSize), vekResultOk);
        // The int and the int64_t query may report different sizes, so the shared buffer takes the
        // larger one.
        std::vector<uint8_t> buffer(std::max<int64_t>(longSize, size));
        for (const bool ascending : {true, false}) {
          // The expected order is worked out before the mode is switched, so the reference sort
          // does not run under the tested mode.
          const auto order = StableOrder(input, ascending);
          for (const bool isLong : {false, true}) {
            // The sorts work in place, so each run needs a fresh copy of the input.
            auto got = input;
            const uint32_t after = MxcsrAfter(mode, [&] {
              EXPECT_EQ(isLong ? (ascending ? sorts.ascendLong : sorts.descendLong)(got.data(), len, buffer.data())
                               : (ascending ? sorts.ascend : sorts.descend)(got.data(), len, buffer.data()),
                        vekResultOk);
            });
            // MXCSR flags are sticky: one raised at any point in the sort is still set when the
            // register is read afterwards.
            EXPECT_EQ(after & mxcsr::kFlags, 0u)
                << "flags raised, ascending " << ascending << ", 64-bit length " << isLong;
            for (int k = 0; k < len; ++k)
              ASSERT_TRUE(SameBits(got[k], input[order[k]]))
                  << "ascending " << ascending << ", 64-bit length " << isLong << ", at " << k;
          }
          // The index sort has its own size query, whose answer may differ from that for sorting
          // values.
          ASSERT_EQ(veksSortRadixIndexGetBufferSize(len, sorts.type, &size), vekResultOk);
          std::vector<uint8_t> indexBuffer(size);
          std::vector<int32_t> indexes(len);
          const uint32_t after = MxcsrAfter(mode, [&] {
            // The stride is sizeof(T), so the elements are read as a dense array. The input needs
            // no copy because the index sorts take it as const.
            EXPECT_EQ((ascending ? sorts.indexAscend : sorts.indexDescend)(input.data(), sizeof(T), indexes.data(), len,
                                                                           indexBuffer.data()),
                      vekResultOk);
          });
          EXPECT_EQ(after & mxcsr::kFlags, 0u) << "flags raised, index, ascending " << ascending;
          ASSERT_TRUE(std::ranges::equal(indexes, order)) << "index, ascending " << ascending;
        }
      }
    }
  }
}

TEST(SortRadix, FloatsInEveryMode) {
  CheckFloatRadixInEveryMode<float>({veksSortRadixAscend_32f_I, veksSortRadixDescend_32f_I, veksSortRadixAscend_32f_I_L,
                                     veksSortRadixDescend_32f_I_L, veksSortRadixIndexAscend_32f,
                                     veksSortRadixIndexDescend_32f, vekElementType32f});
  CheckFloatRadixInEveryMode<double>({veksSortRadixAscend_64f_I, veksSortRadixDescend_64f_I,
                                      veksSortRadixAscend_64f_I_L, veksSortRadixDescend_64f_I_L,
                                      veksSortRadixIndexAscend_64f, veksSortRadixIndexDescend_64f, vekElementType64f});
}

// The size, or else the error. Only a refused type writes anything: a size of 0.
template <class Length>
int64_t Ask(VekResult (*query)(Length, VekElementType, Length*), int64_t len, VekElementType type) {
  // The start value of -1 shows whether the query wrote to size: a refused type must turn it into
  // 0, any other error must leave it.
  Length size = -1;
  // The length narrows to int for the int queries, so callers must pass one that fits.
  const VekResult result = query(len, type, &size);
  if (result == vekResultOk) return size;
  EXPECT_EQ(size, result == vekResultBadElementType ? 0 : -1);
  return result;
}

TEST(SortRadix, Sizes) {
  // Ask returns the error code in place of a size, so a table entry of kNone means that the query
  // refuses the type.
  constexpr int kNone = vekResultBadElementType;
  const struct {
    VekElementType type;
    // The columns follow the four queries: values and indexes, each with an int and then an
    // int64_t length.
    int values, valuesLong, indexes, indexesLong;
  } ofOneElement[] = {
      {vekElementType8u, 1025, kNone, 1060, kNone},     {vekElementType16s, 2114, kNone, 2116, kNone},
      {vekElementType32u, 20580, kNone, 20580, kNone},  {vekElementType32f, 20580, 41156, 20580, kNone},
      {vekElementType64s, 82312, 82312, 41156, 82312},  {vekElementType64f, 41160, 82312, 41156, kNone},
      {vekElementType32fc, kNone, kNone, kNone, kNone},
  };
  for (const auto& row : ofOneElement) {
    EXPECT_EQ(Ask(veksSortRadixGetBufferSize, 1, row.type), row.values);
    EXPECT_EQ(Ask(veksSortRadixGetBufferSize_L, 1, row.type), row.valuesLong);
    EXPECT_EQ(Ask(veksSortRadixIndexGetBufferSize, 1, row.type), row.indexes);
    EXPECT_EQ(Ask(veksSortRadixIndexGetBufferSize_L, 1, row.type), row.indexesLong);
  }
  // Both the length and the type are bad here, and the length is reported. Ask therefore also
  // expects size to stay untouched.
  EXPECT_EQ(Ask(veksSortRadixGetBufferSize, 0, vekElementType32fc), vekResultBadLength);
  // One byte element needs 1025 bytes, that is 1024 more than the length. This length gives
  // exactly INT_MAX, and one element more no longer fits in an int.
  EXPECT_EQ(Ask(veksSortRadixGetBufferSize, INT_MAX - 1024, vekElementType8u), INT_MAX);
  EXPECT_EQ(Ask(veksSortRadixGetBufferSize, INT_MAX - 1023, vekElementType8u), vekResultSizeOverflow);
  // The index query overflows at a much shorter length than the value query: 1 << 30 is only half
  // of INT_MAX + 1.
  EXPECT_EQ(Ask(veksSortRadixIndexGetBufferSize, 1 << 30, vekElementType8u), vekResultSizeOverflow);
  // The table's 82312 bytes for one 64-bit integer equal 8 * (1 + 10288). By the same sum this
  // length needs 8 * 2^60 = 2^63 bytes, one more than INT64_MAX, while one element less needs 2^63
  // - 8, which is INT64_MAX - 7.
  const int64_t firstTooLong = (int64_t{1} << 60) - 10288;
  EXPECT_EQ(Ask(veksSortRadixGetBufferSize_L, firstTooLong - 1, vekElementType64u), INT64_MAX - 7);
  EXPECT_EQ(Ask(veksSortRadixIndexGetBufferSize_L, firstTooLong, vekElementType64u), vekResultSizeOverflow);
}

}  // namespace
}  // namespace vek::test
