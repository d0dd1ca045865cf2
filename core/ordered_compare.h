// Compares of arguments that keep the flags of an ordered compare whichever compiler builds them.
#pragma once

#include <concepts>

namespace vek {

// a < b and a <= b, false when either is a NaN, raising invalid for a quiet NaN as well as a signalling one, as IEEE's
// ordered compares do and g++'s `<` and `<=` of two scalars did; clang compares scalars quietly, raising invalid for
// a signalling NaN alone. One compare of b with a gives both: b is not below a (nor unordered with it), and not equal.
struct Order {
  bool less, lessEqual;
};

template <std::floating_point T>
[[nodiscard]] [[gnu::always_inline]] inline Order OrderOf(T a, T b) {
  bool notBelow, notEqual;
  if constexpr (sizeof(T) == 4) {
    asm("vcomiss %2, %3" : "=@ccae"(notBelow), "=@ccne"(notEqual) : "x"(a), "x"(b));
  } else {
    asm("vcomisd %2, %3" : "=@ccae"(notBelow), "=@ccne"(notEqual) : "x"(a), "x"(b));
  }
  return {notBelow && notEqual, notBelow};
}

// Integers compare as they are.
template <class T>
[[nodiscard]] [[gnu::always_inline]] inline bool OrderedLess(T a, T b) {
  if constexpr (std::floating_point<T>) return OrderOf(a, b).less;
  return a < b;
}
template <class T>
[[nodiscard]] [[gnu::always_inline]] inline bool OrderedLessEqual(T a, T b) {
  if constexpr (std::floating_point<T>) return OrderOf(a, b).lessEqual;
  return a <= b;
}

}  // namespace vek
