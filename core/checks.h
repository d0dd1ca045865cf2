// The argument checks that exports begin with. A nonzero result is the error to return.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "simd/memory.h"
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

// The usual order: the pointers, then the length, which must be kShortest or more. Both are tested as one condition,
// and its code is chosen only behind the branch: tested in turn, clang 16 formed the code of every call with selects,
// and then branched on the pointers again, a nanosecond on a short call (Copy_16s of 23 elements, 5.55 ns against 4.63;
// 3.4 % over every export at 23 and 64 elements). g++ 12 branches either way.
template <int kShortest = 1, class... Operands>
[[nodiscard]] constexpr VekResult CheckVectors(int64_t len, Operands... operands) {
  const bool null = (IsNull(operands) || ...);
  if (null | (len < kShortest)) [[unlikely]]
    return null ? vekResultNullPointer : vekResultBadLength;
  return vekResultOk;
}

// The magnitude of a floating-point argument as an integer, which orders as the magnitude does and puts NaNs above
// infinity. A check that refuses a NaN tests it so first: an ordered comparison with a NaN raises the invalid flag,
// and a refused call leaves the caller's flags as they were.
template <std::floating_point F>
[[nodiscard]] constexpr auto MagnitudeBits(F value) {
  using Bits = std::conditional_t<sizeof(F) == 8, uint64_t, uint32_t>;
  return std::bit_cast<Bits>(value) & ~Bits{0} >> 1;
}

// An integer is never a NaN, so that one check serves the integer forms of a family too.
template <class T>
[[nodiscard]] constexpr bool IsNanArgument(T value) {
  if constexpr (std::floating_point<T>) return MagnitudeBits(value) > MagnitudeBits(std::numeric_limits<T>::infinity());
  return false;
}

// value, once the checks before this one have passed. An ordered compare raises invalid for a signalling NaN and
// denormal for a subnormal, and clang makes a compare or a division ahead of the branch or the selection that guards
// it, since it assumes that nobody reads the flags: a length refused first, a NaN found by its bits or a zero divisor
// replaced by one then left the flags of the operation behind. Nothing computed from what comes through this can be
// computed before the tests that lead to it, or from the value as it was, whichever compiler builds it.
template <class T>
[[nodiscard]] [[gnu::always_inline]] constexpr T AfterChecks(T value) {
  if (std::is_constant_evaluated()) return value;
  return simd::Pin<simd::PinPlace::kWhereWritten>(value);
}

// Whether an argument is refused: a NaN by its bits, and any other value unless accepts(value). accepts sees the value
// only once it is known not to be a NaN.
template <class T, class Accepts>
[[nodiscard]] [[gnu::always_inline]] constexpr bool Refused(T value, Accepts accepts) {
  return IsNanArgument(value) || !accepts(AfterChecks(value));
}

template <std::floating_point F>
[[nodiscard]] constexpr bool IsFiniteArgument(F value) {
  return MagnitudeBits(value) < MagnitudeBits(std::numeric_limits<F>::infinity());
}

}  // namespace vek
