// Single-precision square roots from the processor's estimate y of 1/√x, and the groups that cannot take them.
#pragma once

#include <algorithm>
#include <array>

#include "core/fp_env.h"
#include "simd/memory.h"

namespace vek {

// scale·√x by one Newton step, good to about 2^-22. scale is a power of two.
template <simd::Vector V>
VEK_INLINE V NewtonRoot(V x, V y, float scale = 1) {
  const V root = x * y;
  return (root * (0.5f * scale)) * (3.0f - y * root);
}

// The estimate for a whole number x. It stays finite at 0, whose root then comes out as 0.
VEK_INLINE simd::Vec<float> RsqrtOfWhole(simd::Vec<float> x) {
  return simd::RsqrtEstimate(simd::Max(x, simd::Splat<simd::Vec<float>>(0.5f)));
}

// √x within 2 ulp: x·y·(1 + e/2 + 3e²/8), where e = 1 - x·y².
template <simd::Vector V>
VEK_INLINE V SecondOrderRoot(V x, V y) {
  const V e = simd::NegMulAdd(y, y * x, simd::Splat<V>(1));
  const V c = simd::MulAdd(simd::Splat<V>(0.375f), e, simd::Splat<V>(0.5f));
  return x * simd::MulAdd(c, y * e, y);
}

// Elements that are all approximated, or all given the correctly rounded root.
template <size_t kVectors>
using RootGroup = std::array<simd::Vec<float>, kVectors>;

template <size_t kVectors, class Op>
VEK_INLINE RootGroup<kVectors> EachVector(RootGroup<kVectors> x, Op op) {
  simd::Unroll<kVectors>([&](auto i) VEK_INLINE_LAMBDA { x[i] = op(x[i]); });
  return x;
}
template <size_t kVectors>
VEK_INLINE RootGroup<kVectors> ApproximateRoots(RootGroup<kVectors> x) {
  return EachVector(x, [](auto v) VEK_INLINE_LAMBDA { return SecondOrderRoot(v, simd::RsqrtEstimate(v)); });
}
template <size_t kVectors>
VEK_INLINE RootGroup<kVectors> ExactRoots(RootGroup<kVectors> x) {
  return EachVector(x, [](auto v) VEK_INLINE_LAMBDA { return simd::Sqrt(v); });
}

inline constexpr int32_t kSmallestNormalBits = 0x00800000;

// Whether every element is finite and at least the positive number with these bits. One more in the exponent field
// carries infinities and NaNs into the sign, so a single signed comparison tests both ends.
template <size_t kVectors>
VEK_INLINE bool AllFiniteFrom(int32_t lowestBits, RootGroup<kVectors> x) {
  const auto key = [&](int i)
                       VEK_INLINE_LAMBDA { return simd::AsSigned(simd::AsUnsigned(x[i]) + kSmallestNormalBits); };
  auto least = key(0);
  simd::Unroll<kVectors - 1>([&](auto i) VEK_INLINE_LAMBDA { least = simd::Min(least, key(i + 1)); });
  return simd::All(least > lowestBits + kSmallestNormalBits - 1);
}

// The roots of a group in which a subnormal gets its correctly rounded root without disturbing its neighbours. Any
// other element that the estimate cannot take sends the whole group to the correctly rounded root.
template <size_t kVectors>
VEK_INLINE RootGroup<kVectors> RootsMendingSubnormals(RootGroup<kVectors> x) {
  if (AllFiniteFrom(kSmallestNormalBits, x)) [[likely]]
    return ApproximateRoots(x);
  constexpr float kSmallest = std::numeric_limits<float>::min();
  bool usable = true;
  for (auto v : x) usable &= simd::All(simd::IsFinite(v) & (v > -kSmallest) & (v != 0));
  if (!usable) return ExactRoots(x);
  return EachVector(x, [](auto v) VEK_INLINE_LAMBDA {
    return v < kSmallest ? simd::Sqrt(v) : SecondOrderRoot(v, simd::RsqrtEstimate(v));
  });
}

// Runs work() with every exception masked. If more than the precision flag has changed by then, the caller gets back
// its control bits and its invalid-operation and divide-by-zero flags, with those of flagsThatStay that are raised.
template <class Work>
void RunRootKernel(uint32_t flagsThatStay, const Work& work) {
  constexpr uint32_t kDivideByZeroFlag = 0x0004;
  constexpr uint32_t kRestored = mxcsr::kControl | mxcsr::kInvalidFlag | kDivideByZeroFlag;
  const uint32_t entry = GetMxcsr();
  if ((entry & mxcsr::kMasks) != mxcsr::kMasks)
    RestoreMxcsr((entry & (mxcsr::kControl | mxcsr::kPrecisionFlag)) | mxcsr::kMasks);
  RunFenced(work);
  const uint32_t now = GetMxcsr();
  if ((now ^ entry) & ~mxcsr::kPrecisionFlag) RestoreMxcsr((entry & kRestored) | (now & flagsThatStay & ~kRestored));
}

}  // namespace vek
