/*
 * Tests the convolution calls against a sum computed directly from its definition, and pins down
 * their rounding order, argument checks and choice of method. CheckConvolve asks for the buffer
 * size first, then runs the call on guarded arrays in several placements, with a buffer of just
 * that size. The ConvBiased tests compare a window of outputs with the same slice of the whole
 * convolution, and require identical results on a small stack and on the main one.
 */
#include "veks/convolve.h"

#include <climits>

#include "tests/filter/fir/defining_sums.h"
#include "tests/support/small_stack.h"

namespace vek::test {
namespace {

template <class T>
void CheckConvolve(auto convolve, VekElementType type, int len1, int len2) {
  const auto a = Noise<T>(len1), b = Noise<T>(len2, 2);
  const Signal want = Convolution(ToSignal(a), ToSignal(b));
  for (int method : kMethods) {
    int size = 0;
    ASSERT_EQ(veksConvolveGetBufferSize(len1, len2, type, method, &size), vekResultOk);
    for (Placement place : kPlacements) {
      GuardedArray<T> src1(a, place), src2(b, place), dst(want.size(), place);
      GuardedBytes buffer(size, place);
      // The extra bits 0x300 must not disturb the call: it still returns vekResultOk and the same
      // sums. The size query above was made without them.
      ASSERT_EQ(convolve(src1.data(), len1, src2.data(), len2, dst.data(), method | 0x300, buffer.data()), vekResultOk);
      ASSERT_TRUE(Near(dst.Values(), want, Tolerance<T>(want)))
          << len1 << " by " << len2 << ", method " << method << ", " << place.Describe();
    }
  }
}

TEST(Convolve, MatchesTheDefiningSum) {
  std::vector<std::pair<int, int>> lengths{{191, 64}, {192, 64}, {449, 64}, {200, 400}, {4097, 7}, {9, 8300}};
  for (int len1 : {1, 2, 3, 4, 7, 8, 9, 17, 26, 45})
    for (int len2 : {1, 5, 8, 19, 32, 63}) lengths.emplace_back(len1, len2);
  for (auto [len1, len2] : lengths) {
    CheckConvolve<float>(veksConvolve_32f, vekElementType32f, len1, len2);
    CheckConvolve<double>(veksConvolve_64f, vekElementType64f, len1, len2);
  }
}

// 32 outputs of full overlap: a block of 16, blocks of 8 and 4, and four running sums.
TEST(Convolve, SumsSinglePrecisionInTheStatedOrder) {
  constexpr int kTaps = 6, kBody = 32;
  const auto x = Noise<float>(kBody + kTaps - 1), h = Noise<float>(kTaps, 2);
  // A full convolution has len1 + len2 - 1 outputs, here 37 + 5 = 42. Those of full overlap start
  // at index kTaps - 1 = 5.
  std::vector<float> y(x.size() + kTaps - 1);
  uint8_t unused;
  // The direct method is given a single byte, but the pointer must not be null: a null buffer is
  // refused even for this method.
  veksConvolve_32f(x.data(), x.size(), h.data(), kTaps, y.data(), vekComputeDirect, &unused);
  for (int i = 0; i < kBody; ++i) {
    const auto fused = [&](int j, float sum) { return std::fma(h[kTaps - 1 - j], x[i + j], sum); };
    // The first four products are fused in the order 3, 1, 2, 0, for the 28 outputs that lie in
    // blocks.
    float sum = i < 28 ? fused(0, fused(2, fused(1, fused(3, 0)))) : 0;
    // The block of 16 fuses the remaining terms too. Elsewhere fused(j, 0) rounds the product by
    // itself and the addition rounds again, so outputs 16 to 27 mix both ways and 28 to 31 round
    // every product. The comparison is exact, so a change of order can show.
    for (int j = i < 28 ? 4 : 0; j < kTaps; ++j) sum = i < 16 ? fused(j, sum) : sum + fused(j, 0);
    EXPECT_EQ(y[i + kTaps - 1], sum) << i;
  }
}

TEST(Convolve, ChecksArgumentsAndChoosesItsMethod) {
  const auto query = [](int len1, int len2, int method, VekElementType type = vekElementType64f) {
    // Starting from -1 shows whether the query wrote the size: a bad length or method leaves it
    // alone, while the later errors set it to 0.
    int size = -1;
    const VekResult result = veksConvolveGetBufferSize(len1, len2, type, method, &size);
    return std::pair(result, size);
  };
  // The automatic choice turns on both lengths: 448 by 64 and 9999 by 63 stay with the small
  // buffer, and 449 by 64 gets the answer of the FFT.
  EXPECT_EQ(query(448, 64, vekComputeAuto), std::pair(vekResultOk, 64));
  EXPECT_EQ(query(9999, 63, vekComputeAuto), std::pair(vekResultOk, 64));
  EXPECT_EQ(query(449, 64, vekComputeAuto), query(449, 64, vekComputeFft));
  EXPECT_EQ(query(1, 0, 3), std::pair(vekResultBadLength, -1));
  EXPECT_EQ(query(1, 1, 3, vekElementType32fc), std::pair(vekResultBadMethod, -1));
  EXPECT_EQ(query(1, 1, 0, vekElementType32fc), std::pair(vekResultBadElementType, 0));
  EXPECT_EQ(query(1 << 26, 1 << 26, vekComputeFft), std::pair(vekResultSizeOverflow, 0));
  // 2^30 + 2^30 - 1 is exactly INT_MAX, so the output count still fits and it is the FFT order
  // that is refused.
  EXPECT_EQ(query(1 << 30, 1 << 30, vekComputeFft), std::pair(vekResultBadFftOrder, 0));
  // The query refuses the lengths whose outputs pass INT_MAX, as the calls do before they read anything, by every
  // method, and accepts the longest that fit.
  float unread = 0;
  uint8_t unused = 0;
  for (int method : kMethods) {
    // Each pair gives at least INT_MAX + 1 outputs, for example INT_MAX - 15 + 17 - 1. With 16 in
    // place of 17 the count is INT_MAX, which is accepted below.
    for (auto [len1, len2] :
         {std::pair{INT_MAX, 2}, {2, INT_MAX}, {INT_MAX, 16}, {INT_MAX - 15, 17}, {INT_MAX, INT_MAX}}) {
      for (VekElementType type : {vekElementType32f, vekElementType64f})
        EXPECT_EQ(query(len1, len2, method, type), std::pair(vekResultSizeOverflow, 0))
            << len1 << " by " << len2 << ", method " << method;
      EXPECT_EQ(veksConvolve_32f(&unread, len1, &unread, len2, &unread, method, &unused), vekResultSizeOverflow);
    }
    for (auto [len1, len2] : {std::pair{INT_MAX, 1}, {1, INT_MAX}, {INT_MAX - 15, 16}, {16, INT_MAX - 15}})
      EXPECT_EQ(query(len1, len2, method).first, vekResultOk) << len1 << " by " << len2 << ", method " << method;
  }

  float x = 0;
  uint8_t byte = 0;
  // The length is bad as well, so the null pointer is tested first; the calls that follow show
  // length before method.
  EXPECT_EQ(veksConvolve_32f(&x, 0, &x, 1, &x, vekComputeDirect, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksConvolve_32f(&x, 0, &x, 1, &x, 3, &byte), vekResultBadLength);
  EXPECT_EQ(veksConvolve_32f(&x, 1, &x, 1, &x, 3, &byte), vekResultBadMethod);
  EXPECT_EQ(veksConvolve_32f(&x, INT_MAX, &x, 2, &x, vekComputeDirect, &byte), vekResultSizeOverflow);
  EXPECT_EQ(veksConvolve_32f(&x, 1 << 30, &x, 1 << 30, &x, vekComputeFft, &byte), vekResultBadFftOrder);
  EXPECT_EQ(veksConvBiased_32f(&x, 0, nullptr, 1, &x, 1, 0), vekResultNullPointer);
  EXPECT_EQ(veksConvBiased_32f(&x, 1, &x, 1, &x, 0, 0), vekResultBadLength);
}

TEST(ConvBiased, RunsOnASmallStack) {
  // The results must be equal to the last bit, so the path taken may not depend on the stack
  // available.
  for (int len : {40, 60, 156, 160}) {
    const auto a = Noise<float>(len), b = Noise<float>(len, 2);
    std::vector<float> onSmallStack(len), onMain(len);
    OnSmallStack(
        [&] { EXPECT_EQ(veksConvBiased_32f(a.data(), len, b.data(), len, onSmallStack.data(), len, 0), vekResultOk); });
    EXPECT_EQ(veksConvBiased_32f(a.data(), len, b.data(), len, onMain.data(), len, 0), vekResultOk);
    EXPECT_EQ(onSmallStack, onMain) << len;
  }
}

TEST(ConvBiased, IsAWindowOfTheConvolution) {
  // Each case holds len1, len2, the number of outputs and the bias.
  std::vector<std::array<int, 4>> cases{{4, 45, 41, 4},   {11, 50, 40, 10},  {16, 56, 40, 16},
                                        {31, 70, 40, 30}, {31, 110, 80, 30}, {40, 40, 40, 1}};
  for (int len : {1, 4, 8, 12, 23, 40, 60, 156, 160, 164}) cases.push_back({len, len, len, 0});
  for (int taps : {1, 5, 7, 8, 11, 14, 17})
    for (int count : {4, 20, 23}) cases.push_back({taps, taps - 1 + count, count, taps - 1});
  // 19 by 30 has 48 outputs, 0 to 47. The 55 from bias -3 overhang both ends, while those from -60
  // or 48 miss them entirely.
  for (int bias : {INT_MIN, -60, -3, 0, 18, 29, 40, 48, INT_MAX}) cases.push_back({19, 30, 55, bias});
  for (auto [len1, len2, count, bias] : cases) {
    const auto a = Noise<float>(len1), b = Noise<float>(len2, 2);
    const Signal whole = Convolution(ToSignal(a), ToSignal(b));
    for (Placement place : kPlacements) {
      GuardedArray<float> src1(a, place), src2(b, place), dst(count, place);
      // The pointer to the second source is advanced by the bias, though len2 stays the full
      // length. With a bias of 4 the call gets the address of b[4] and returns outputs 4 onwards.
      ASSERT_EQ(veksConvBiased_32f(src1.data(), len1, src2.data() + bias, len2, dst.data(), count, bias), vekResultOk);
      ASSERT_TRUE(Near(dst.Values(), Slice(whole, bias, count), Tolerance<float>(whole)))
          << len1 << ", " << len2 << ", " << count << ", " << bias;
    }
  }
}

}  // namespace
}  // namespace vek::test
