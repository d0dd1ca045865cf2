// Puts the vector of a reduction at every address that matters: each offset within 64 bytes, and at the end of a page.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "simd/element.h"
#include "tests/support/guarded.h"

namespace vek::test {

// Calls check(src) on a copy of values placed `unit` bytes apart from 0 to 63 bytes past a page boundary, and then
// ending at an unreadable page. A unit of 1 reaches addresses that are no multiple of the element size.
template <class T, class Check>
void AtEveryPlacement(const std::vector<T>& values, const Check& check, size_t unit = sizeof(Part<T>)) {
  const auto run = [&](Placement placement) {
    GuardedBytes bytes(values.size() * sizeof(T), placement);
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    SCOPED_TRACE(placement.Describe() + ", " + std::to_string(values.size()) + " elements");
    check(reinterpret_cast<const T*>(bytes.data()));
  };
  for (size_t offset = 0; offset < 64; offset += unit) run(AtOffset(offset));
  run(kAtPageEnd);
}

// The lengths that reach every remainder past a few unrolled rounds, and some long ones.
inline std::vector<int> ReductionLengths(int longest = 150) {
  std::vector<int> lengths;
  for (int len = 1; len <= longest; len += len < 70 ? 1 : 7) lengths.push_back(len);
  lengths.insert(lengths.end(), {1000, 4099, 8191, 8192, 8193, 16400});
  return lengths;
}

}  // namespace vek::test
