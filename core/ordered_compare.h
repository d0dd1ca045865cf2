// Compares of arguments that keep the flags of an ordered compare whichever compiler builds them.
#pragma once

#include <concepts>

namespace vek {

// a < b and a <= b, false when either is a NaN, raising invalid for a quiet NaN as well as a signalling one, as IEEE's
// ordered compares do and g++'s `<` and `<=` of two scalars did; clang compares scalars quietly, raising invalid for
// a signalling NaN alone. Integers compare as they are.
template <class T>
[[nodiscard]] [[gnu::always_inline]] inline bool OrderedLess(T a, T b) {
  if constexpr (std::floating_point<T>) {
    bool less;
    if constexpr (sizeof(T) == 4) {
      asm("vcomiss %1, %2" : "=@cca"(less) : "x"(a), "x"(b));
    } else {
      asm("vcomisd %1, %2" : "=@cca"(less) : "x"(a), "x"(b));
    }
    return less;
  } else {
    return a < b;
  }
}
template <class T>
[[nodiscard]] [[gnu::always_inline]] inline bool OrderedLessEqual(T a, T b) {
  if constexpr (std::floating_point<T>) {
    bool lessEqual;
    if constexpr (sizeof(T) == 4) {
      asm("vcomiss %1, %2" : "=@ccae"(lessEqual) : "x"(a), "x"(b));
    } else {
      asm("vcomisd %1, %2" : "=@ccae"(lessEqual) : "x"(a), "x"(b));
    }
    return lessEqual;
  } else {
    return a <= b;
  }
}

}  // namespace vek
