// Memory that notices a stray access. It starts out full of junk, which reads as NaN in either precision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace vek::test {

// Where a block lies between its two unreadable pages.
struct Placement {
  enum Anchor { kStart, kEnd } anchor;
  int offset;  // From the start. The page boundary is aligned to anything.

  std::string Describe() const;
};

// The block ends where an unreadable page begins, or begins `offset` bytes after one ends.
inline constexpr Placement kAtPageEnd{Placement::kEnd, 0};
constexpr Placement AtOffset(int offset) { return {Placement::kStart, offset}; }

// The worst case for a record or a work area that is aligned up before use.
inline constexpr Placement kWorstAlignment = AtOffset(1);

// An access to either page faults. A write to the gaps beside the block fails the test when the block is destroyed,
// and under AddressSanitizer so does a read.
class GuardedBytes {
 public:
  GuardedBytes(size_t size, Placement placement);
  GuardedBytes(GuardedBytes&& other) noexcept;
  GuardedBytes& operator=(GuardedBytes&&) = delete;
  ~GuardedBytes();

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  std::vector<uint8_t> Contents() const { return {data_, data_ + size_}; }

  // Fills the block with junk again.
  void Spoil();

 private:
  uint8_t* pages_;  // Between the unreadable ones.
  size_t pageBytes_;
  uint8_t* data_;
  size_t size_;
};

template <class T>
class GuardedArray {
 public:
  explicit GuardedArray(size_t count, Placement placement = kAtPageEnd) : bytes_(count * sizeof(T), placement) {}
  explicit GuardedArray(const std::vector<T>& values, Placement placement = kAtPageEnd)
      : GuardedArray(values.size(), placement) {
    if (!values.empty()) std::memcpy(bytes_.data(), values.data(), bytes_.size());
  }

  T* data() const { return reinterpret_cast<T*>(bytes_.data()); }
  size_t size() const { return bytes_.size() / sizeof(T); }
  T* begin() const { return data(); }
  T* end() const { return data() + size(); }
  T& operator[](size_t i) const { return data()[i]; }
  void Spoil() { bytes_.Spoil(); }

  // A copy, which is safe to read even if the array is not aligned to its elements.
  std::vector<T> Values() const {
    std::vector<T> values(size());
    if (!values.empty()) std::memcpy(values.data(), bytes_.data(), bytes_.size());
    return values;
  }

 private:
  GuardedBytes bytes_;
};

}  // namespace vek::test
