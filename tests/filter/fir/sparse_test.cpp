/*
 * Filters streams through the sparse FIR functions in calls of uneven length and compares the
 * outputs with a dense convolution whose missing taps are zero. One state carries the delay line
 * from call to call; the line is read back after each, later replaced and at last cleared. A
 * second test pins state sizes and argument errors.
 */
#include <climits>

#include "tests/filter/fir/defining_sums.h"
#include "veks/fir_sparse.h"

namespace vek::test {
namespace {

template <class T>
void CheckStreams(auto getSize, auto init, auto filter, auto getLine, auto setLine) {
  const std::vector<int32_t> positionSets[] = {{0}, {3}, {0, 1, 2, 3, 4}, {2, 17, 18, 60}};
  for (const auto& positions : positionSets) {
    const int count = positions.size(), order = positions.back();
    const auto taps = Noise<T>(count, 2), stream = Noise<T>(order + 300);
    std::vector<T> dense(order + 1);
    for (int k = 0; k < count; ++k) dense[positions[k]] = taps[k];
    const Signal want = Convolution(ToSignal(dense), ToSignal(stream));
    // Lists the order samples before at, newest first: for order 3 and at 10 these are samples 9,
    // 8 and 7. at must not be less than order.
    const auto lineBefore = [&](int at) { return std::vector<T>(stream.rend() - at, stream.rend() - at + order); };
    int size = 0;
    // An order of 0 is refused, so a single tap at position 0 asks for 1.
    ASSERT_EQ(getSize(count, std::max(order, 1), &size), vekResultOk);
    for (Placement place : kPlacements) {
      GuardedBytes buffer(size, place);
      GuardedArray<T> line(lineBefore(order), place);
      VekFirSparseState* state = nullptr;
      // The guarded copies of taps and positions end with this statement, so the filter calls
      // below must work without them.
      ASSERT_EQ(init(&state, GuardedArray(taps, place).data(), GuardedArray(positions, place).data(), count,
                     line.data(), buffer.data()),
                vekResultOk);
      const auto run = [&](int at, int len) {
        GuardedArray<T> src(Slice(stream, at, len), place), dst(len, place);
        ASSERT_EQ(filter(src.data(), dst.data(), len, state), vekResultOk);
        EXPECT_TRUE(Near(dst.Values(), Slice(want, at, len), Tolerance<T>(want))) << "order " << order << " at " << at;
      };
      int at = order;
      // Calls shorter than the order, such as 1 and 13 for order 60, must keep part of the old
      // line. The lengths add up to the 300 samples that follow the first delay line.
      for (int len : {1, 13, 60, 61, 165}) {
        run(at, len);
        ASSERT_EQ(getLine(state, line.data()), vekResultOk);
        // at moves on inside this check, and the next call starts from it.
        EXPECT_TRUE(SameValues(line.Values(), lineBefore(at += len)));
      }
      ASSERT_EQ(setLine(state, GuardedArray(lineBefore(100), place).data()), vekResultOk);
      run(100, 70);
      // A null line stands for zeros, as before the start of the stream.
      ASSERT_EQ(setLine(state, nullptr), vekResultOk);
      run(0, 70);
    }
  }
}

TEST(SparseFir, FiltersStreamsLikeTheDenseFilter) {
  CheckStreams<float>(veksFIRSparseGetStateSize_32f, veksFIRSparseInit_32f, veksFIRSparse_32f,
                      veksFIRSparseGetDlyLine_32f, veksFIRSparseSetDlyLine_32f);
  CheckStreams<Vek32fc>(veksFIRSparseGetStateSize_32fc, veksFIRSparseInit_32fc, veksFIRSparse_32fc,
                        veksFIRSparseGetDlyLine_32fc, veksFIRSparseSetDlyLine_32fc);
}

TEST(SparseFir, ChecksArgumentsAndReportsSizes) {
  int size = 0;
  veksFIRSparseGetStateSize_32f(3, 100, &size);
  EXPECT_EQ(size, 944);
  veksFIRSparseGetStateSize_32fc(3, 100, &size);
  EXPECT_EQ(size, 1840);
  EXPECT_EQ(veksFIRSparseGetStateSize_32f(0, 1, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksFIRSparseGetStateSize_32f(1, 0, &size), vekResultBadTapCount);
  EXPECT_EQ(veksFIRSparseGetStateSize_32f(1, INT_MAX, &size), vekResultSizeOverflow);

  float taps[2] = {};
  const int32_t positions[] = {-1, 4, 4, 3};
  uint8_t buffer[256];
  VekFirSparseState* state = nullptr;
  EXPECT_EQ(veksFIRSparseInit_32f(&state, taps, nullptr, 0, nullptr, buffer), vekResultNullPointer);
  EXPECT_EQ(veksFIRSparseInit_32f(&state, taps, positions, 0, nullptr, buffer), vekResultBadTapCount);
  // The pairs are -1, 4 with a negative position, 4, 4 with a repeated one and 4, 3 in falling
  // order.
  for (int first : {0, 1, 2})
    EXPECT_EQ(veksFIRSparseInit_32f(&state, taps, positions + first, 2, nullptr, buffer), vekResultBadTapPositions);
  EXPECT_EQ(veksFIRSparse_32f(taps, taps, 0, state), vekResultNullPointer);
  ASSERT_EQ(veksFIRSparseInit_32f(&state, taps, positions + 1, 1, nullptr, buffer), vekResultOk);
  EXPECT_EQ(veksFIRSparse_32f(taps, taps, 0, state), vekResultBadLength);
  EXPECT_EQ(veksFIRSparseGetDlyLine_32f(state, nullptr), vekResultNullPointer);
}

}  // namespace
}  // namespace vek::test
