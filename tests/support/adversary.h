// McIlroy's adversary against a quicksort, for the tests and the benchmarks of the sorts.
#pragma once

#include <cstdint>
#include <vector>

namespace vek::test {

// McIlroy's adversary: every element begins as gas, above all solid values, and when two gases are compared, one
// freezes to the next solid value, chosen so that a quicksort's pivot comes out the smallest. The comparisons that a
// plain quicksort then makes grow with the square of the length.
class Adversary {
 public:
  struct Element {
    int id;
    friend bool operator<(Element a, Element b) { return current->Compare(a.id, b.id) < 0; }
  };

  explicit Adversary(int len) : values_(len, len) {
    current = this;
    for (int k = 0; k < len; ++k) elements_.push_back({k});
  }

  int Compare(int a, int b) {
    ++comparisons_;
    const int gas = static_cast<int>(values_.size());
    if (values_[a] == gas && values_[b] == gas) values_[a == candidate_ ? a : b] = solid_++;
    if (values_[a] == gas) {
      candidate_ = a;
    } else if (values_[b] == gas) {
      candidate_ = b;
    }
    return values_[a] - values_[b];
  }

  // The values after a sort of elements_, those never compared as gas taking the values after the solid ones: an
  // input made against that sort.
  std::vector<int> Frozen() {
    const int gas = static_cast<int>(values_.size());
    for (int& value : values_)
      if (value == gas) value = solid_++;
    return values_;
  }

  std::vector<Element> elements_;
  std::vector<int> values_;
  int64_t comparisons_ = 0;
  static inline Adversary* current;

 private:
  // The check for sorted input compares the second element with the first before anything else: freezing the second
  // first ends that check at once, so that the adversary meets the quicksort.
  int solid_ = 0, candidate_ = 1;
};

}  // namespace vek::test
