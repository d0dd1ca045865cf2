// Records and work areas in the caller's memory.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "simd/memory.h"
#include "veks/types.h"

namespace vek {

inline constexpr int kRecordAlignment = 64;

constexpr int64_t DivideRoundingUp(int64_t count, int64_t unit) { return (count + unit - 1) / unit; }
constexpr int64_t RoundUp(int64_t count, int64_t unit) { return DivideRoundingUp(count, unit) * unit; }

// The first multiple of alignment at or after memory, as a T. Null stays null.
template <class T, class Memory>
T* AlignUp(Memory* memory, size_t alignment = kRecordAlignment) {
  static_assert(std::is_const_v<T> || !std::is_const_v<Memory>);
  return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(memory) + alignment - 1) & ~(alignment - 1));
}

// Bytes of a record that would otherwise be padding, named so that every copy writes them: padding would carry bytes
// of the stack, which may hold a caller's data, into the record. Declared [[no_unique_address]], no bytes take no room,
// and two spares of one record that may both be empty need their own places.
template <int kBytes, int kPlace = 0>
struct Spare {
  uint8_t bytes[kBytes] = {};
};
template <int kPlace>
struct Spare<0, kPlace> {};

// The identifier that begins a record. A record may lie at any address, and one that Init did not build may be shorter
// than the record it is taken for: so this reads four bytes at any alignment, and a check reads nothing more of the
// record until they match.
inline uint32_t IdentifierOf(const void* record) { return simd::Load<uint32_t>(record); }

// The room that a size query adds to an area so that it can begin at the first multiple of alignment wherever the
// caller's memory lies: a whole alignment, or the least that serves, alignment - 1, where a published size counts that.
enum class Slack { kWhole, kLeast };
constexpr int64_t WithSlack(int64_t bytes, int alignment = kRecordAlignment, Slack slack = Slack::kWhole) {
  return bytes + alignment - (slack == Slack::kLeast ? 1 : 0);
}

// A size counted in 64 bits, and where the caller of a size query takes it.
struct ReportedSize {
  int64_t bytes;
  int* size;
};

// Hands the sizes to the caller of a size query, all of them or, if one does not fit, none.
[[nodiscard]] constexpr VekResult ReportSizes(std::initializer_list<ReportedSize> sizes) {
  for (const ReportedSize& s : sizes)
    if (s.bytes > INT_MAX) return vekResultSizeOverflow;
  for (const ReportedSize& s : sizes) *s.size = static_cast<int>(s.bytes);
  return vekResultOk;
}
[[nodiscard]] constexpr VekResult ReportSize(int64_t bytes, int* size) { return ReportSizes({{bytes, size}}); }

// A cursor that lays a record out. Write one function that takes the record's areas from it, and run that over
// nothing in the size query and over the caller's memory in Init: then the two cannot disagree.
class RecordLayout {
 public:
  // The record begins at the first multiple of alignment in memory. Over null, areas are only counted.
  explicit RecordLayout(void* memory = nullptr, int alignment = kRecordAlignment)
      : base_(AlignUp<std::byte>(memory, alignment)), alignment_(alignment) {}

  // The next area, aligned like the record; null while counting.
  template <class T>
  T* Take(int64_t count = 1) {
    return Take<T>(count, alignment_);
  }

  // The same at a smaller alignment.
  template <class T>
  T* Take(int64_t count, int alignment) {
    const int64_t offset = RoundUp(used_, alignment);
    int64_t bytes;
    const bool overflow = __builtin_mul_overflow(count, sizeof(T), &bytes) || bytes > kTooLarge - offset;
    used_ = overflow ? kTooLarge : offset + bytes;
    return base_ ? reinterpret_cast<T*>(base_ + offset) : nullptr;
  }

  // Moves on to the next address that is a multiple of alignment, for a record whose own alignment is less. Over null
  // this takes nothing, so the size must leave room for alignment - 1 bytes more.
  void SkipToAlignment(int alignment) {
    if (base_) Take<std::byte>(simd::BytesToAlignment(base_ + used_, alignment), 1);
  }

  // The bytes from the record's start to the end of its last area.
  int64_t Used() const { return used_; }

  // The bytes that the caller must provide: those used, and room to align the start.
  int64_t Size() const { return WithSlack(used_, alignment_); }

 private:
  // The count stops here rather than wrap, with room left for the sums that callers form.
  static constexpr int64_t kTooLarge = int64_t{1} << 60;

  std::byte* base_;
  int alignment_;
  int64_t used_ = 0;
};

}  // namespace vek
