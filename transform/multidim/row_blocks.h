// Lines of a real array that are best moved in blocks when they are adjacent, for BlockPass.
#pragma once

#include <cstdint>
#include <type_traits>

#include "transform/multidim/passes.h"

namespace vek::multidim {

// Real rows, each its own line. A block of more than one needs a distance of 1.
template <class T>
struct RealRows : Lines<T> {
  using typename Lines<T>::Element;

  void Gather(int64_t first, int64_t count, Element* buffer, int64_t pitch) const {
    if (count == 1) return Lines<T>::Gather(first, 1, buffer, 0);
    RowBlockGather(this->length, count, buffer, pitch, this->Line(first), this->stride);
  }
  void Scatter(int64_t first, int64_t count, const Element* buffer, int64_t pitch) const {
    if (count == 1) return Lines<T>::Scatter(first, 1, buffer, 0);
    RowBlockScatter(this->length, count, buffer, pitch, this->Line(first), this->stride);
  }
};

// Complex line p has its real parts in row 2p and its imaginary parts in row 2p + 1. A block of more than one needs a
// distance of 1.
template <class T>
struct RowPairs {
  using Element = Complex<std::remove_const_t<T>>;

  T* data;
  int64_t length, stride, distance;

  void Gather(int64_t first, int64_t count, Element* buffer, int64_t pitch) const {
    const T* const re = data + 2 * first * distance;
    if (distance == 1) return RowBlockGather(length, count, buffer, pitch, re, stride);
    for (int64_t i = 0; i < length; ++i) buffer[i] = {re[i * stride], re[i * stride + distance]};
  }
  void Scatter(int64_t first, int64_t count, const Element* buffer, int64_t pitch) const {
    T* const re = data + 2 * first * distance;
    if (distance == 1) return RowBlockScatter(length, count, buffer, pitch, re, stride);
    for (int64_t i = 0; i < length; ++i) re[i * stride] = buffer[i].re, re[i * stride + distance] = buffer[i].im;
  }
};

// Full blocks and then the rest in one, if the rows are adjacent on both sides; otherwise line by line.
template <class Src, class Dst>
DescriptorStatus RowBlockDispatch(const LineKernel& kernel, Src src, Dst dst, int64_t count) {
  const int width = src.distance == 1 && dst.distance == 1 ? kBlockWidth<Part<typename Src::Element>> : 1;
  return BlockPass(kernel, src, dst, count, {width, Remainder::kOneBlock});
}

}  // namespace vek::multidim
