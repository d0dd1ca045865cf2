// Dividing the lags of a correlation by their numbers of terms.
#pragma once

#include "arith/mul_float.h"
#include "filter/fir/sliding_sums.h"
#include "simd/convert.h"

namespace vek::fir {

// Multiplies by the reciprocal of a count that the lags share.
template <class T>
void ScaleEvenly(T* lags, ptrdiff_t count, int terms) {
  MulCInPlace(Part<T>{1} / terms, AsParts(lags), count * kParts<T>);
}

// lags[i] = scale(lags[i], terms + kSlope·i)
template <int kSlope, class T, class Scale>
void ScaleBySlope(T* lags, ptrdiff_t count, ptrdiff_t terms, Scale scale) {
  using Counts = simd::WithLanes<int32_t, Register<T>>;
  simd::ForEachBlock<simd::kWidth<T>, 1>(count, [=](auto block, auto) VEK_INLINE_LAMBDA {
    // Spare lanes repeat the last count, so that none is zero.
    const Counts place = simd::Min(simd::Iota<Counts>() / kParts<T>, simd::Splat<Counts>(block.count - 1));
    const Counts counts = static_cast<int32_t>(terms + kSlope * block.offset) + kSlope * place;
    block.Store(lags, scale(block.Load(lags), simd::Convert<Part<T>>(counts)));
  });
}

inline constexpr auto kDivide = [](auto lag, auto terms) VEK_INLINE_LAMBDA { return lag / terms; };

// The processor's estimate of the reciprocal, after one Newton step.
inline constexpr auto kTimesReciprocal = [](auto lag, auto terms) VEK_INLINE_LAMBDA {
  const auto estimate = simd::ReciprocalEstimate(terms);
  return lag * simd::NegMulAdd(estimate, estimate * terms, estimate + estimate);
};

// Divides lags[i] by terms - i. In single precision whole groups of four take the reciprocal instead; real ones begin
// at an aligned address if that leaves at least sixteen lags.
template <class T>
void ScaleFalling(T* lags, ptrdiff_t count, ptrdiff_t terms) {
  const auto divide = [=](ptrdiff_t first, ptrdiff_t len) {
    ScaleBySlope<-1>(lags + first, len, terms - first, kDivide);
  };
  if constexpr (std::same_as<Part<T>, double>) {
    divide(0, count);
  } else {
    constexpr int kGroup = 4, kMinAligned = 16;
    const ptrdiff_t toAlign = ComplexElement<T> ? 0 : simd::HeadToAlignment(lags);
    const auto multiply = [=](ptrdiff_t first, ptrdiff_t len) {
      ScaleBySlope<-1>(lags + first, len, terms - first, kTimesReciprocal);
    };
    simd::ForHeadGroupsTail(count, count - toAlign >= kMinAligned ? toAlign : 0, kGroup, divide, multiply);
  }
}

}  // namespace vek::fir
