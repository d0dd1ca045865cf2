// Puts the vector of a reduction at every address that matters: each offset within 64 bytes, odd ones included, and
// at the end of a page.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "simd/element.h"
#include "tests/support/guarded.h"

namespace vek::test {

// The end of a page, then byte offsets 0 to 63 in steps of `step`. A step of 1 reaches addresses that are no
// multiple of the element size.
inline std::vector<Placement> Placements(size_t step) {
  std::vector<Placement> placements = {kAtPageEnd};
  for (size_t offset = 0; offset < 64; offset += step) placements.push_back(AtOffset(offset));
  return placements;
}

// Calls check(src) on a copy of values at each of Placements(unit).
template <class T, class Check>
void AtEveryPlacement(const std::vector<T>& values, const Check& check, size_t unit = sizeof(Part<T>)) {
  for (const Placement placement : Placements(unit)) {
    const GuardedArray<T> placed(values, placement);
    SCOPED_TRACE(placement.Describe() + ", " + std::to_string(values.size()) + " elements");
    check(static_cast<const T*>(placed.data()));
  }
}

// The lengths that reach every remainder past a few unrolled rounds, and some long ones.
inline std::vector<int> ReductionLengths(int longest = 150) {
  std::vector<int> lengths;
  for (int len = 1; len <= longest; len += len < 70 ? 1 : 7) lengths.push_back(len);
  lengths.insert(lengths.end(), {1000, 4099, 8191, 8192, 8193, 16400});
  return lengths;
}

}  // namespace vek::test
