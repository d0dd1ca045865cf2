// Arrays of registers, built element by element with a constant index.
#pragma once

#include <array>
#include <utility>

#include "simd/vec.h"

namespace vek::simd {

// {at(Index<0>{}), ..., at(Index<kCount - 1>{})}, evaluated in that order.
template <int kCount, class At>
VEK_INLINE constexpr auto Collect(At at) {
  return [&]<int... kIndex>(std::integer_sequence<int, kIndex...>) VEK_INLINE_LAMBDA {
    return std::array<decltype(at(Index<0>{})), kCount>{at(Index<kIndex>{})...};
  }(std::make_integer_sequence<int, kCount>{});
}

}  // namespace vek::simd
