/*
 * Checks the sparse filter against a direct evaluation of its equation, and its size query and
 * argument checks against fixed results. CheckSparse keeps the whole input and output in x and y,
 * and feeds one state call after call, so the state must carry the past over from each block to
 * the next. The second test never gets a usable state, as each Init there is refused.
 */
#include <climits>

#include <gtest/gtest.h>

#include "tests/filter/iir/reference.h"
#include "tests/support/guarded.h"
#include "veks/iir.h"

namespace vek::test {
namespace {

void CheckSparse(const std::vector<int32_t>& positions, int numCount, bool withHistory) {
  const int count = positions.size(), numOrder = positions[numCount - 1], denOrder = positions.back();
  // At most three feedback taps occur below, so their magnitudes sum to 0.9 at most and the output
  // stays bounded.
  const auto taps = Generate(count, Uniform<float>(-0.3, 0.3));
  const auto history = withHistory ? Noise<float>(numOrder + denOrder, 2) : std::vector<float>(numOrder + denOrder);
  int size = 0;
  ASSERT_EQ(veksIIRSparseGetStateSize_32f(numCount, count - numCount, numOrder, denOrder, &size), vekResultOk);
  const GuardedBytes buffer(size, kWorstAlignment);
  VekIirSparseState* state = nullptr;
  ASSERT_EQ(veksIIRSparseInit_32f(&state, taps.data(), positions.data(), numCount, count - numCount,
                                  withHistory ? history.data() : nullptr, buffer.data()),
            vekResultOk);

  // The history holds the newest sample first, x before y, while x and y here run from old to new.
  // So history[0] becomes x.back() and history[numOrder] becomes y.back().
  Signal x(history.rend() - numOrder, history.rend()), y(history.rbegin(), history.rbegin() + denOrder);
  for (int len : {1, 3, numOrder + 1, denOrder, denOrder + 1, 100, 2}) {
    const auto input = Noise<float>(len, len);
    for (float sample : input) {
      // The new y is pushed before the sum, so rbegin()[p] is the sample p steps back in both
      // signals. Feedback is added, not subtracted: positions {0, 1} with one x tap mean y[n] =
      // t0·x[n] + t1·y[n-1].
      x.push_back(sample), y.push_back(0);
      for (int i = 0; i < count; ++i) y.back() += Number(taps[i]) * (i < numCount ? x : y).rbegin()[positions[i]];
    }
    const GuardedArray<float> src(input), dst(len, AtOffset(1));
    ASSERT_EQ(veksIIRSparse_32f(src.data(), dst.data(), len, state), vekResultOk);
    EXPECT_TRUE(Close(ToSignal(dst.Values()), {y.end() - len, y.end()}, 0, 1e-6)) << len;
  }
}

TEST(IirSparse, FollowsItsEquation) {
  CheckSparse({0, 1}, 1, false);
  CheckSparse({0, 3, 17, 2, 40}, 3, true);
  CheckSparse({5, 6, 9, 20, 41, 1, 2, 7}, 5, true);
  CheckSparse({2, 11, 4, 9}, 2, false);
}

TEST(IirSparse, SizesAndChecks) {
  int size = 0;
  EXPECT_EQ(veksIIRSparseGetStateSize_32f(0, 0, -1, 0, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksIIRSparseGetStateSize_32f(0, 0, -1, 0, &size), vekResultBadIirOrder);
  EXPECT_EQ(veksIIRSparseGetStateSize_32f(1, 0, 0, -1, &size), vekResultBadTapPositions);
  EXPECT_EQ(veksIIRSparseGetStateSize_32f(1, 1, INT_MAX, INT_MAX, &size), vekResultSizeOverflow);
  EXPECT_EQ(veksIIRSparseGetStateSize_32f(1, 1, 0, 1, &size), vekResultOk);
  EXPECT_EQ(size, 160);
  EXPECT_EQ(veksIIRSparseGetStateSize_32f(5, 0, 3, 1, &size), vekResultOk);
  EXPECT_EQ(size, 64 + 48 + 80);

  float taps[4] = {};
  uint8_t buffer[1];
  VekIirSparseState* state = nullptr;
  // Two x positions, then two y positions. In turn: a negative x position, a repeated one, a
  // feedback position of 0, a negative one, and a descending pair.
  const int32_t badPositions[][4] = {{-1, 0, 1, 2}, {3, 3, 1, 2}, {0, 1, 0, 2}, {0, 1, -1, 2}, {0, 1, 2, 1}};
  for (const auto& positions : badPositions)
    EXPECT_EQ(veksIIRSparseInit_32f(&state, taps, positions, 2, 2, nullptr, buffer), vekResultBadTapPositions);
  // The missing feedback taps are reported although the first position is bad too, so counts are
  // checked before positions.
  EXPECT_EQ(veksIIRSparseInit_32f(&state, taps, badPositions[0], 2, 0, nullptr, buffer), vekResultBadIirOrder);
  EXPECT_EQ(veksIIRSparseInit_32f(&state, taps, nullptr, 2, 0, nullptr, buffer), vekResultNullPointer);
  EXPECT_EQ(veksIIRSparse_32f(taps, taps + 2, 0, state), vekResultNullPointer);
  // The buffer holds no state, but the length of 0 is reported first.
  EXPECT_EQ(veksIIRSparse_32f(taps, taps + 2, 0, reinterpret_cast<VekIirSparseState*>(buffer)), vekResultBadLength);
}

}  // namespace
}  // namespace vek::test
