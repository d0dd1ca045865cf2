// Reading one element where the array may lie at an address that is no multiple of the element's size.
#pragma once

#include <cstddef>
#include <type_traits>

#include "simd/memory.h"

namespace vek {

template <class T>
VEK_INLINE std::remove_const_t<T> At(const T* array, ptrdiff_t i) {
  return simd::Load<std::remove_const_t<T>>(array + i);
}

}  // namespace vek
