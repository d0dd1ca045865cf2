// Sources for the reductions, laid where their faults show: at every offset in 64 bytes, odd ones included, and
// against an unreadable page.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "tests/support/guarded.h"

namespace vek::test {

// A copy of values in guarded memory. Read it through data(), which may be at an address that is no multiple of T.
template <class T>
class Placed {
 public:
  Placed(const std::vector<T>& values, Placement placement) : bytes_(values.size() * sizeof(T), placement) {
    std::memcpy(bytes_.data(), values.data(), values.size() * sizeof(T));
  }
  T* data() const { return reinterpret_cast<T*>(bytes_.data()); }

 private:
  GuardedBytes bytes_;
};

// Every placement that a sweep of reductions tries: page end, then byte offsets 0 to 63 in steps of `step`.
inline std::vector<Placement> Placements(int step) {
  std::vector<Placement> placements = {kAtPageEnd};
  for (int offset = 0; offset < 64; offset += step) placements.push_back(AtOffset(offset));
  return placements;
}

}  // namespace vek::test
