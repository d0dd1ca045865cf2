/*
 * Runs the sample-down and sample-up functions over six element types and compares their outputs
 * with sequences built by plain loops. The sampling-down checks hand one phase variable from block
 * to block, so a wrong phase after one block spoils those behind it. The error checks pass several
 * bad arguments at once to pin which error wins.
 */
#include <climits>
#include <cstring>

#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "veks/sample.h"

namespace vek::test {
namespace {

template <class T>
using Down = VekResult (*)(const T*, int, T*, int*, int, int*);
template <class T>
using Up = VekResult (*)(const T*, int, T*, int*, int, const int*);

inline constexpr Placement kPlaces[] = {kAtPageEnd, AtOffset(0), AtOffset(4), AtOffset(8), AtOffset(1), AtOffset(6)};

template <class T>
bool SameBytes(const std::vector<T>& got, const std::vector<T>& want) {
  // Bytes are compared rather than values, so +0 and -0 differ and a NaN matches its own bits.
  // Empty vectors skip memcmp, whose pointers must not be null even for a size of 0.
  return got.size() == want.size() &&
         (got.empty() || std::memcmp(got.data(), want.data(), got.size() * sizeof(T)) == 0);
}

// Cuts the stream into blocks, passes them with one phase variable and compares the joined outputs with the stream's
// every factor-th element from the first phase on. Each block's dst has exactly the room its outputs need.
template <class T>
void CheckDownStream(Down<T> down, const std::vector<T>& stream, const std::vector<int>& blocks, int factor, int phase,
                     Placement place) {
  std::vector<T> want, got;
  for (int64_t at = phase; at < std::ssize(stream); at += factor) want.push_back(stream[at]);
  int at = 0, p = phase;
  for (int len : blocks) {
    // Counts the positions p, p + factor and so on below len, rounding up: 10 elements with factor
    // 3 and phase 2 give (10 - 2 + 2) / 3 = 3, those at 2, 5 and 8. In 32 bits the sum would
    // overflow for a factor of INT_MAX.
    const int64_t count = p >= len ? 0 : (int64_t{len} - p + factor - 1) / factor;
    GuardedArray<T> src(std::vector<T>(stream.begin() + at, stream.begin() + at + len), place);
    GuardedArray<T> dst(std::max<int64_t>(count, 1), place);
    int dstLen = -1;
    ASSERT_EQ(down(src.data(), len, dst.data(), &dstLen, factor, &p), vekResultOk);
    ASSERT_EQ(dstLen, count) << "block at " << at << " of " << len;
    const auto values = dst.Values();
    got.insert(got.end(), values.begin(), values.begin() + count);
    at += len;
  }
  EXPECT_TRUE(SameBytes(got, want)) << "factor " << factor << " phase " << phase << ' ' << place.Describe();
  // The last phase is the next position to keep, counted from the end of the stream: 60 elements
  // with factor INT_MAX and phase 3 yield one output and leave 3 + INT_MAX - 60.
  EXPECT_EQ(p, (phase + want.size() * factor) - stream.size());
}

template <class T>
void CheckDown(Down<T> down) {
  const auto stream = Generate<T>(1000, Mixed<T>);
  for (Placement place : kPlaces)
    for (int factor : {1, 2, 3, 4, 7, 16, 33})
      for (int phase : {0, 1, factor - 1}) {
        if (phase >= factor) continue;
        for (int len : {1, 2, 15, 16, 17, 47, 48, 49, 100, 1000})
          CheckDownStream<T>(down, {stream.begin(), stream.begin() + len}, {len}, factor, phase, place);
        // The blocks add up to the 1000 elements. With factor 33 and phase 0 the block of 7 keeps
        // one element and leaves phase 26, the block of 1 keeps none and leaves 25, and the block
        // of 48 keeps its element 25, which is the stream's 33.
        CheckDownStream<T>(down, stream, {7, 1, 48, 44, 300, 3, 597}, factor, phase, place);
      }
  // A factor too large for 32-bit products.
  CheckDownStream<T>(down, std::vector<T>(stream.begin(), stream.begin() + 60), {5, 55}, INT_MAX, 3, kAtPageEnd);
}

template <class T>
void CheckUp(Up<T> up) {
  const auto stream = Generate<T>(9000, Mixed<T>);
  for (Placement place : kPlaces)
    for (int factor : {1, 2, 3, 4, 5, 9})
      for (int phase : {0, factor / 2, factor - 1})
        for (int len : {1, 2, 3, 7, 8, 9, 16, 17, 33, 1000, 4097, 8193}) {
          std::vector<T> want(int64_t{len} * factor);
          // The rest of want stays zero: factor 3 with phase 1 turns a, b into 0, a, 0, 0, b, 0.
          for (int k = 0; k < len; ++k) want[int64_t{k} * factor + phase] = stream[k];
          GuardedArray<T> src(std::vector<T>(stream.begin(), stream.begin() + len), place);
          GuardedArray<T> dst(want.size(), place);
          int dstLen = -1;
          const int before = phase;
          ASSERT_EQ(up(src.data(), len, dst.data(), &dstLen, factor, &phase), vekResultOk);
          EXPECT_EQ(dstLen, int64_t{len} * factor);
          // Each call fills whole groups of factor outputs, so a following block would start at
          // the same phase.
          EXPECT_EQ(phase, before);
          EXPECT_TRUE(SameBytes(dst.Values(), want))
              << "factor " << factor << " phase " << phase << " len " << len << ' ' << place.Describe();
        }
}

// The checks come in their order, and a failed one leaves everything as it was.
template <class T, class Function>
void CheckErrors(Function function) {
  T src[4] = {}, dst[4] = {};
  int dstLen = 77, phase = 0;
  const auto expect = [&](VekResult result, const T* from, int srcLen, T* to, int* length, int factor, int* p) {
    std::vector<T> before(dst, dst + 4);
    const int phaseBefore = p ? *p : 0;
    EXPECT_EQ(function(from, srcLen, to, length, factor, p), result);
    EXPECT_EQ(dstLen, 77);
    EXPECT_TRUE(SameBytes(std::vector<T>(dst, dst + 4), before));
    if (p) {
      EXPECT_EQ(*p, phaseBefore);
    }
  };
  // These calls also have a length and a factor of 0, so a null pointer must be noticed before
  // either.
  expect(vekResultNullPointer, nullptr, 0, dst, &dstLen, 0, &phase);
  expect(vekResultNullPointer, src, 0, nullptr, &dstLen, 0, &phase);
  expect(vekResultNullPointer, src, 0, dst, nullptr, 0, &phase);
  expect(vekResultNullPointer, src, 0, dst, &dstLen, 0, nullptr);
  expect(vekResultBadLength, src, 0, dst, &dstLen, 0, &phase);
  expect(vekResultBadSampleFactor, src, 4, dst, &dstLen, 0, &phase);
  // Phases run from 0 to factor - 1, so for a factor of 3 the value 3 is the first too large and
  // -1 the first too small.
  phase = 3;
  expect(vekResultBadSamplePhase, src, 4, dst, &dstLen, 3, &phase);
  phase = -1;
  expect(vekResultBadSamplePhase, src, 4, dst, &dstLen, 3, &phase);
}

TEST(SampleDown, KeepsEveryFactorthElementAcrossBlocks) {
  CheckDown<int16_t>(veksSampleDown_16s);
  CheckDown<Vek16sc>(veksSampleDown_16sc);
  CheckDown<float>(veksSampleDown_32f);
  CheckDown<Vek32fc>(veksSampleDown_32fc);
  CheckDown<double>(veksSampleDown_64f);
  CheckDown<Vek64fc>(veksSampleDown_64fc);
}

TEST(SampleDown, ReportsThePhaseOfTheNextBlock) {
  const struct {
    // next is phase + count * factor - len: in the first case 2 + 3 * 3 - 10 = 1, and in the
    // second, which keeps nothing, 6 - 5 = 1.
    int len, factor, phase, count, next;
  } cases[] = {{10, 3, 2, 3, 1},  {5, 8, 6, 0, 1},   {1, 2, 1, 0, 0},
               {47, 3, 0, 16, 1}, {48, 3, 0, 16, 0}, {5, INT_MAX, 3, 1, INT_MAX - 2},
               {1, 1, 0, 1, 0}};
  const auto src = Generate<float>(48, Uniform<float>());
  for (const auto& c : cases) {
    std::vector<float> dst(std::max(c.count, 1));
    int dstLen = -1, phase = c.phase;
    ASSERT_EQ(veksSampleDown_32f(src.data(), c.len, dst.data(), &dstLen, c.factor, &phase), vekResultOk);
    EXPECT_EQ(dstLen, c.count) << c.len << ' ' << c.factor << ' ' << c.phase;
    EXPECT_EQ(phase, c.next) << c.len << ' ' << c.factor << ' ' << c.phase;
    if (c.count) {
      EXPECT_EQ(dst[0], src[c.phase]);
    }
  }
}

TEST(SampleUp, InsertsZerosAroundEachElement) {
  CheckUp<int16_t>(veksSampleUp_16s);
  CheckUp<Vek16sc>(veksSampleUp_16sc);
  CheckUp<float>(veksSampleUp_32f);
  CheckUp<Vek32fc>(veksSampleUp_32fc);
  CheckUp<double>(veksSampleUp_64f);
  CheckUp<Vek64fc>(veksSampleUp_64fc);
}

TEST(SampleUp, RefusesAnOutputLengthBeyondInt) {
  float src[3] = {}, dst[1] = {7};
  int dstLen = 5, phase = 0;
  // 3 * (INT_MAX / 2) is 3221225469, above INT_MAX. One element of dst is enough because the
  // refusal must come before any write.
  EXPECT_EQ(veksSampleUp_32f(src, 3, dst, &dstLen, INT_MAX / 2, &phase), vekResultSizeOverflow);
  EXPECT_EQ(dstLen, 5);
  EXPECT_EQ(dst[0], 7);
}

TEST(SampleUpDown, CheckArgumentsInOrder) {
  CheckErrors<int16_t>(veksSampleDown_16s);
  CheckErrors<Vek64fc>(veksSampleDown_64fc);
  CheckErrors<float>(veksSampleUp_32f);
  CheckErrors<Vek16sc>(veksSampleUp_16sc);
}

}  // namespace
}  // namespace vek::test
