#pragma once

#include <algorithm>
#include <cstddef>

namespace vek {

// Calls body(first, count) for successive runs of `size` elements; the last holds what remains.
template <class Body>
void ForEachChunk(ptrdiff_t len, int size, Body body) {
  for (ptrdiff_t first = 0; first < len; first += size)
    body(first, static_cast<int>(std::min<ptrdiff_t>(size, len - first)));
}

}  // namespace vek
