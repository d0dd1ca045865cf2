// A plan and its work buffer, in memory of exactly the queried sizes, at the worst alignment and full of junk.
#pragma once

#include <bit>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/guarded.h"
#include "transform/fft/plan.h"

namespace vek::test {

struct PlanSizes {
  int plan, init, work;
  bool operator==(const PlanSizes&) const = default;
};

template <class T>
PlanSizes SizesOf(FftKind kind, int order) {
  PlanSizes sizes{};
  EXPECT_EQ(FftGetSize<T>(kind, order, vekFftScaleNone, &sizes.plan, &sizes.init, &sizes.work), vekResultOk);
  return sizes;
}

template <class T>
class BuiltPlan {
 public:
  BuiltPlan(FftKind kind, int order, int flag = vekFftScaleNone)
      : sizes_(SizesOf<T>(kind, order)), memory_(sizes_.plan, kWorstAlignment), work_(sizes_.work, kWorstAlignment) {
    // The init buffer is unmapped afterwards, so a pointer into it would fault.
    const GuardedBytes init(sizes_.init, kWorstAlignment);
    EXPECT_EQ(
        FftInit<T>(kind, &plan_, order, flag, vekHintDefault, memory_.data(), sizes_.init ? init.data() : nullptr),
        vekResultOk);
    int work = -1;
    EXPECT_EQ(FftGetWorkSize(kind, plan_, &work), vekResultOk);
    EXPECT_EQ(work, sizes_.work);
  }

  const FftPlan<T>* get() const { return plan_; }
  uint8_t* work() const { return sizes_.work ? work_.data() : nullptr; }

 private:
  PlanSizes sizes_;
  GuardedBytes memory_, work_;
  FftPlan<T>* plan_ = nullptr;
};

inline size_t ReverseBits(size_t index, int bits) {
  size_t reversed = 0;
  for (int bit = 0; bit < bits; ++bit) reversed = reversed << 1 | (index >> bit & 1);
  return reversed;
}

template <class E>
std::vector<E> InBitReversedOrder(const std::vector<E>& x) {
  std::vector<E> reversed(x.size());
  for (size_t i = 0; i < x.size(); ++i) reversed[i] = x[ReverseBits(i, std::countr_zero(x.size()))];
  return reversed;
}

}  // namespace vek::test
