// The outputs of full overlap in a direct single-precision convolution or correlation.
#pragma once

#include "filter/fir/sliding_sums.h"

namespace vek::fir {

// y[i] = sum of taps[k]·x[i + k]. Each four terms are fused into one value before they join the sum; those left over
// join it one by one, fused or not.
template <bool kFuseLeftovers>
void GroupedSums(SpacedTaps<float> taps, ptrdiff_t terms, const float* x, float* y, ptrdiff_t count) {
  using simd::MulAdd;
  SumInRegisters(y, count, [=](auto& outputs) VEK_INLINE_LAMBDA {
    ptrdiff_t k = 0;
    for (; k + 4 <= terms; k += 4) {
      const auto t0 = taps[k], t1 = taps[k + 1], t2 = taps[k + 2], t3 = taps[k + 3];
      outputs.Update([&](auto sum, auto block) VEK_INLINE_LAMBDA {
        const auto odd = MulAdd(t1, block.Load(x + k + 1), t3 * block.Load(x + k + 3));
        return MulAdd(t0, block.Load(x + k), MulAdd(t2, block.Load(x + k + 2), odd)) + sum;
      });
    }
    for (; k < terms; ++k) {
      outputs.Update([&](auto sum, auto block) VEK_INLINE_LAMBDA {
        return kFuseLeftovers ? MulAdd(taps[k], block.Load(x + k), sum) : sum + taps[k] * block.Load(x + k);
      });
    }
  });
}

// How many outputs of a run take each order of summation: as many blocks of 16 as `room` holds, then blocks of
// `smallBlock`. The other outputs are running sums.
struct BlockCounts {
  static constexpr int kLargeBlock = 16;

  BlockCounts(ptrdiff_t room, int smallBlock)
      : fused(std::max<ptrdiff_t>(room, 0) / kLargeBlock * kLargeBlock),
        unfused(std::max<ptrdiff_t>(room, 0) % kLargeBlock / smallBlock * smallBlock) {}

  ptrdiff_t fused, unfused;
};

// Computes consecutive stretches of outputs, each in the order of summation asked for.
class FullOverlap {
 public:
  FullOverlap(SpacedTaps<float> taps, ptrdiff_t terms, const float* x, float* y)
      : taps_(taps), terms_(terms), x_(x), y_(y) {}

  FullOverlap& Running(ptrdiff_t count) { return Next(RunningSums<SpacedTaps<float>, float>, count); }
  FullOverlap& Fused(ptrdiff_t count) { return Next(GroupedSums<true>, count); }
  FullOverlap& Unfused(ptrdiff_t count) { return Next(GroupedSums<false>, count); }

 private:
  FullOverlap& Next(auto sums, ptrdiff_t count) {
    sums(taps_, terms_, x_, y_, count);
    x_ += count, y_ += count;
    return *this;
  }

  SpacedTaps<float> taps_;
  ptrdiff_t terms_;
  const float* x_;
  float* y_;
};

}  // namespace vek::fir
