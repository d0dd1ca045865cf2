// What the floating-point norms add up: the kind of norm decides the term of an element and the step that combines
// terms.
#pragma once

#include "stats/extreme_steps.h"

namespace vek {

enum class NormKind { kInf, kL1, kL2 };

// |v| for Inf and L1, v·v rounded for L2.
template <NormKind kKind, class V>
VEK_INLINE V Term(V v) {
  if constexpr (kKind == NormKind::kL2) {
    return v * v;
  } else {
    return simd::Abs(v);
  }
}

// The sum for L1 and L2; for Inf, (p > x) ? p : x, which takes a NaN x and replaces a NaN p.
template <NormKind kKind, class V>
VEK_INLINE V NormStep(V p, V x) {
  if constexpr (kKind == NormKind::kInf) {
    return Combine<Extreme::kMax>(p, x);
  } else {
    return p + x;
  }
}

}  // namespace vek
