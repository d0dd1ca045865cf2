// What an array holds: real numbers, or complex ones of two parts each.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "veks/types.h"

namespace vek {

template <class T>
concept ComplexElement = requires(T z) {
  z.re;
  z.im;
};

template <class T>
struct PartType {
  using Type = T;
};
template <ComplexElement T>
struct PartType<T> {
  using Type = decltype(T::re);
};

// The type and the number of an element's parts: Part<Vek32fc> and Part<float> are both float.
template <class T>
using Part = typename PartType<std::remove_const_t<T>>::Type;
template <class T>
inline constexpr int kParts = ComplexElement<T> ? 2 : 1;

template <class T>
struct ComplexType;
// clang-format off
template <> struct ComplexType<int8_t> { using Type = Vek8sc; };
template <> struct ComplexType<int16_t> { using Type = Vek16sc; };
template <> struct ComplexType<int32_t> { using Type = Vek32sc; };
template <> struct ComplexType<int64_t> { using Type = Vek64sc; };
template <> struct ComplexType<float> { using Type = Vek32fc; };
template <> struct ComplexType<double> { using Type = Vek64fc; };
// clang-format on

// The public complex type whose parts are T.
template <class T>
using Complex = typename ComplexType<T>::Type;

// An array as the array of its parts, and back.
template <class T>
auto* AsParts(T* elements) {
  return reinterpret_cast<std::conditional_t<std::is_const_v<T>, const Part<T>, Part<T>>*>(elements);
}
template <class T>
auto* AsComplex(T* parts) {
  return reinterpret_cast<std::conditional_t<std::is_const_v<T>, const Complex<Part<T>>, Complex<Part<T>>>*>(parts);
}

}  // namespace vek
