// A long array that repeats a short pattern, for the accumulators that only the longest vectors fill. Its pages are a
// few megabytes mapped again and again, so that INT_MAX elements of any size cost little memory. An element may be
// changed, which copies its own page alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vek::test {

class RepeatedBytes {
 public:
  // size bytes, the pattern repeated from the first; its size must divide a power of two of up to a megabyte.
  RepeatedBytes(const void* pattern, size_t patternBytes, size_t size);
  RepeatedBytes(const RepeatedBytes&) = delete;
  RepeatedBytes& operator=(const RepeatedBytes&) = delete;
  ~RepeatedBytes();

  uint8_t* data() const { return data_; }

 private:
  uint8_t* data_;
  size_t mapped_;
  int file_;
};

// count elements, element i being pattern[i % pattern.size()].
template <class T>
class RepeatedArray {
 public:
  RepeatedArray(const std::vector<T>& pattern, size_t count)
      : bytes_(pattern.data(), pattern.size() * sizeof(T), count * sizeof(T)) {}

  T* data() const { return reinterpret_cast<T*>(bytes_.data()); }
  T& operator[](size_t i) const { return data()[i]; }

 private:
  RepeatedBytes bytes_;
};

}  // namespace vek::test
