/*
 * Sweeps the add-product functions over two inputs and an accumulator and compares them with
 * scalar oracles. The floating-point oracle is fused; the integer one forms the sum exactly,
 * passes it through a double and then scales it. The last test changes the MXCSR rounding mode
 * around the call.
 */
#include <gtest/gtest.h>

#include "tests/support/exact.h"
#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"
#include "veks/add.h"

namespace vek::test {
namespace {

template <class T>
T Accumulated(T a, T b, T c) {
  // The product with a.re is fused into c first and the product with a.im joins afterwards; the
  // other order could change the last bits.
  if constexpr (ComplexElement<T>)
    return {std::fma(a.re, b.re, c.re) - a.im * b.im, std::fma(a.re, b.im, c.im) + a.im * b.re};
  if constexpr (!ComplexElement<T>) return std::fma(a, b, c);
}

TEST(AddProduct, FusesAsStated) {
  const SweepOptions prefetching{.moreLengths = {2731}};
  SWEEP_WITH(prefetching, veksAddProduct_32f, Accumulated<float>, In(), In(), InOut(), Len());
  SWEEP_WITH(prefetching, veksAddProduct_64f, Accumulated<double>, In(), In(), InOut(), Len());
  SWEEP_WITH(prefetching, veksAddProduct_32fc, Accumulated<Vek32fc>, In(), In(), InOut(), Len());
  SWEEP_WITH(prefetching, veksAddProduct_64fc, Accumulated<Vek64fc>, In(), In(), InOut(), Len());
  SWEEP(veksAddProductC_32f, std::bind_front(Accumulated<float>, 1.1f), In(), 1.1f, InOut(), Len());
  // A zero constant still goes through fma in the oracle: 0 times an infinity is NaN, so leaving c
  // untouched would differ there.
  SWEEP(veksAddProductC_64f, std::bind_front(Accumulated<double>, 0.0), In(), 0.0, InOut(), Len());
}

template <class T, class Sum>
void SweepScaled(VekResult (*function)(const T*, const T*, Sum*, int, int), int exactBits) {
  for (int scaleFactor : ScaleFactors(8 * sizeof(Sum), exactBits)) {
    SCOPED_TRACE(testing::Message() << exactBits << " bits at " << scaleFactor);
    // Only the sums of 32s are long enough to be changed by passing through a double.
    const auto oracle = [=](Exact a, Exact b, Exact c) {
      return Scaled<Sum>(static_cast<Exact>(static_cast<double>(a * b + c)), scaleFactor);
    };
    SWEEP(function, oracle, In(), In(), InOut(), Len(), scaleFactor);
  }
}

// The bit counts bound the magnitude of a * b + c: 2^30 + 2^15 fits 31 bits, 2^30 + 2^31 fits 32,
// and 2^62 + 2^31 fits 63.
TEST(AddProduct, Scaled) {
  SweepScaled(veksAddProduct_16s_Sfs, 31);
  SweepScaled(veksAddProduct_16s32s_Sfs, 32);
  SweepScaled(veksAddProduct_32s_Sfs, 63);
}

TEST(AddProduct, RoundsToEvenInAnyMode) {
  const std::vector<int32_t> a = {3, 5, -3}, one = {1, 1, 1};
  for (uint32_t rounding : {mxcsr::kDownward, mxcsr::kUpward, mxcsr::kTowardZero}) {
    std::vector<int32_t> sum(3);
    RunUnderMxcsr(mxcsr::kMasks | rounding, [&] { veksAddProduct_32s_Sfs(a.data(), one.data(), sum.data(), 3, 1); });
    // The halves 1.5, 2.5 and -1.5 go to their even neighbours; rounding down would give 1, 2, -2
    // and rounding up 2, 3, -1.
    EXPECT_EQ(sum, (std::vector{2, 2, -2}));
  }
}

}  // namespace
}  // namespace vek::test
