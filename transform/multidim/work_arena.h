// The scratch memory of one compute call, which lies in the caller's work memory.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/record_layout.h"

namespace vek::multidim {

// A bump allocator with an end. A pass takes from its own copy, so that its scratch serves the next pass too, while
// it is still in the cache.
class WorkArena {
 public:
  // The bytes that an arena needs beyond its takes, to align the first.
  static constexpr int64_t kSlack = kRecordAlignment;

  // Over `bytes` bytes from work + offset. Without work memory every take fails.
  WorkArena(uint8_t* work, int64_t offset, int64_t bytes)
      : next_(work ? AlignUp<uint8_t>(work + offset) : nullptr), left_(work ? bytes - kSlack : -1) {}

  // Room for count elements at a multiple of 64, or null.
  template <class E>
  E* Take(int64_t count) {
    const int64_t bytes = BytesOf<E>(count);
    if (bytes > left_) return nullptr;
    next_ += bytes, left_ -= bytes;
    return reinterpret_cast<E*>(next_ - bytes);
  }

  // What that takes of the arena.
  template <class E>
  static int64_t BytesOf(int64_t count) {
    return RoundUp(Product(count, sizeof(E)), kRecordAlignment);
  }

  // For sizes: nothing bounds the lengths of a descriptor, so this stops at more than any memory holds.
  static int64_t Product(int64_t a, int64_t b) {
    constexpr int64_t kTooLarge = int64_t{1} << 56;
    int64_t product;
    return __builtin_mul_overflow(a, b, &product) ? kTooLarge : std::min(product, kTooLarge);
  }

 private:
  uint8_t* next_;
  int64_t left_;
};

}  // namespace vek::multidim
