// A zero among the divisors is no error: the division writes every element, and then warns.
#pragma once

#include "simd/vec.h"
#include "veks/types.h"

namespace vek {

// Gathers the masks of zero divisors, so that a loop needs no branch for them.
class ZeroDivisors {
 public:
  template <simd::Vector Mask>
  VEK_INLINE Mask Note(Mask zero) {
    seen_ |= simd::As<Bits>(zero);
    return zero;
  }

  VEK_INLINE bool Met() const { return simd::Any(seen_); }

 private:
  using Bits = simd::Vec<int32_t>;
  Bits seen_{};
};

constexpr VekResult WarnIf(bool zeroDivisorMet) { return zeroDivisorMet ? vekResultZeroDivisorMet : vekResultOk; }

}  // namespace vek
