// The argument checks that exports begin with. A nonzero result is the error to return.
#pragma once

#include <cstdint>
#include <type_traits>

#include "veks/types.h"

namespace vek {

// A constant that stands in for an array is never null.
template <class Operand>
constexpr bool IsNull(Operand operand) {
  if constexpr (std::is_pointer_v<Operand>) return operand == nullptr;
  return false;
}

template <class... Operands>
[[nodiscard]] constexpr VekResult CheckPointers(Operands... operands) {
  if ((IsNull(operands) || ...)) [[unlikely]]
    return vekResultNullPointer;
  return vekResultOk;
}

[[nodiscard]] constexpr VekResult CheckLength(int64_t len, int64_t shortest = 1) {
  if (len < shortest) [[unlikely]]
    return vekResultBadLength;
  return vekResultOk;
}

// The usual order: the pointers, then the length, which must be kShortest or more.
template <int kShortest = 1, class... Operands>
[[nodiscard]] constexpr VekResult CheckVectors(int64_t len, Operands... operands) {
  if (VekResult error = CheckPointers(operands...)) return error;
  return CheckLength(len, kShortest);
}

}  // namespace vek
