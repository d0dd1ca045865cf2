/*
 * Runs the feed-forward and recursive passes directly, on tables filled here instead of by an
 * Init. Floating-point sums depend on the order of additions, so the tests pin down both the
 * values and the grouping: integers show that no term is lost, 2^53 shows which terms meet first,
 * and noise shows that narrow data round exactly like wide data.
 */
#include "filter/iir/passes.h"

#include <gtest/gtest.h>

#include "tests/filter/iir/reference.h"
#include "tests/support/guarded.h"

namespace vek::test {
namespace {

using iir::FwdTap;

// The input starts with order samples of history, so 3 taps and 14 samples give 12 sums. The work
// array is as long as the input, and its tail past len is cut off before comparing.
template <class T, class Data>
std::vector<T> FirSums(const std::vector<T>& taps, const std::vector<Data>& input, int srcOffset, int workOffset = 0) {
  const int order = taps.size() - 1, len = input.size() - order;
  std::vector<FwdTap<T>> table(taps.size());
  for (int k = 0; k <= order; ++k) table[k].Set(taps[k]);
  const GuardedArray<Data> src(input, AtOffset(srcOffset));
  const GuardedArray<T> work(input.size(), AtOffset(workOffset));
  iir::FeedForwardPass(src.data(), work.data(), len, table.data(), order);
  std::vector<T> sums = work.Values();
  sums.resize(len);
  return sums;
}

// With small integers every grouping is exact, so each must give the same sums.
template <class T>
void CheckEveryGrouping() {
  // Even the longest complex sum stays within 19 * 2 * 99 * 99 = 372438, far below 2^24, so float
  // holds every partial sum exactly and the tolerance can be 0.
  const auto integers = [](int count, uint64_t seed) {
    return FromSignal<T>(ToSignal(Generate(count, Uniform<Vek16sc>(-99, 99), seed)));
  };
  for (int order = 0; order <= 18; ++order) {
    for (int len : {1, 8, 15}) {
      const auto taps = integers(order + 1, 1), input = integers(len + order, 2);
      const Signal b = ToSignal(taps), x = ToSignal(input);
      Signal want(len);
      // Sample i + order is the newest one for output i, and tap k reaches k samples back from it.
      for (int i = 0; i < len; ++i)
        for (int k = 0; k <= order; ++k) want[i] += b[k] * x[i + order - k];
      for (int offset : {0, 4, 8})
        EXPECT_TRUE(Close(ToSignal(FirSums(taps, input, offset, offset)), want, 0)) << order << ' ' << offset;
    }
  }
}

TEST(IirPasses, EveryGroupingTakesEveryTerm) {
  CheckEveryGrouping<float>();
  CheckEveryGrouping<double>();
  CheckEveryGrouping<Vek32fc>();
  CheckEveryGrouping<Vek64fc>();
}

// Of 2^53, 1 and 1, the ones survive only if they are added to each other first.
TEST(IirPasses, AddressChoosesTheGroupingOfDoubles) {
  // Doubles from here on are 2 apart: 2^53 + 1 rounds back to 2^53, while 2^53 + 2 is exact.
  constexpr double kBig = 0x1p53;
  const auto sums = [](std::vector<double> taps, int len, int offset) {
    std::vector<double> result = FirSums(taps, std::vector(len + taps.size() - 1, 1.0), offset);
    for (double& sum : result) sum -= kBig;
    return result;
  };
  using Sums = std::vector<double>;
  // The input is all ones, so each sum is that of the taps less 2^53: 2 where the ones were paired
  // first, 0 where each was added to the big term alone. Here the first eight outputs pair them
  // and the last four don't.
  EXPECT_EQ(sums({1, 1, kBig}, 12, 0), (Sums{2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0}));
  EXPECT_EQ(sums({1, 1, kBig}, 12, 8), Sums(12));
  // With eight taps the same data shifted by 8 bytes moves the outputs that pair the ones from the
  // middle two to the first four.
  EXPECT_EQ(sums({0, 0, 1, 1, 0, 0, 0, kBig}, 5, 0), (Sums{0, 0, 2, 2, 0}));
  EXPECT_EQ(sums({0, 0, 1, 1, 0, 0, 0, kBig}, 5, 8), (Sums{2, 2, 2, 2, 0}));
}

// The noise taps make rounding depend on grouping, so equal results mean equal grouping, although
// the narrow source sits at offset 2 and the widened copy at 0.
template <class T, class Data>
void CheckLikeAlignedWideData(int highestOrder) {
  for (int order = 1; order <= highestOrder; ++order) {
    const auto taps = Noise<T>(order + 1);
    const auto narrow = Generate(order + 23, Uniform<Data>(-32768, 32767));
    EXPECT_TRUE(SameValues(FirSums(taps, narrow, 2), FirSums(taps, FromSignal<T>(ToSignal(narrow)), 0))) << order;
  }
}

TEST(IirPasses, NarrowDataAreSummedLikeAlignedWideData) {
  CheckLikeAlignedWideData<float, int16_t>(12);
  CheckLikeAlignedWideData<double, int16_t>(12);
  CheckLikeAlignedWideData<double, int32_t>(12);
  CheckLikeAlignedWideData<double, float>(12);
  CheckLikeAlignedWideData<Vek32fc, Vek16sc>(12);
  CheckLikeAlignedWideData<Vek64fc, Vek32sc>(7);
}

// Any numbers will do for the table here.
template <class T, class Data>
void CheckRecursionIgnoresItsOutputStage() {
  constexpr int kLen = 23;
  for (int order = 1; order <= 9; ++order) {
    std::vector<iir::RecRow<T>> rows(iir::RecRowCount<T>(order));
    const auto weights = Noise<T>(iir::kLookAhead * rows.size()), work = Noise<T>(kLen, 2);
    // Consecutive weights fill one row before the next: with a kLookAhead of 4, weight 5 would go
    // to row 1, place 1.
    for (size_t i = 0; i < weights.size(); ++i) rows[i / iir::kLookAhead].Set(i % iir::kLookAhead, weights[i]);
    // Both runs need the same start, order values of history included, because the pass works on
    // this buffer in place.
    auto plain = Noise<T>(order + kLen, 3), staged = plain;
    std::vector<Data> dst(order + kLen);
    iir::RecursivePass(work.data(), plain.data(), kLen, rows.data(), order, iir::Output<T, T>{});
    iir::RecursivePass(work.data(), staged.data(), kLen, rows.data(), order, iir::Output<T, Data>(dst.data(), 0));
    EXPECT_TRUE(SameValues(staged, plain)) << order;
  }
}

TEST(IirPasses, RecursionIsTheSameForNarrowData) {
  CheckRecursionIgnoresItsOutputStage<double, int32_t>();
  CheckRecursionIgnoresItsOutputStage<Vek32fc, Vek16sc>();
  CheckRecursionIgnoresItsOutputStage<Vek64fc, Vek32fc>();
}

}  // namespace
}  // namespace vek::test
