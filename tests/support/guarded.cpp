/*
 * Hands out byte blocks that lie between two unreadable pages, with canary bytes in the slack
 * beside them. The constructor maps or reuses pages, places the block, fills it with junk and
 * poisons the gaps; the destructor checks the gaps and gives the pages back. Both find the gaps
 * through GapsBeside, so they look at the same bytes.
 */
#include "tests/support/guarded.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <map>
#include <utility>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

constexpr size_t kPage = 4096;
constexpr uint8_t kJunk = 0xff, kCanary = 0xa5;
constexpr ptrdiff_t kCanaryBytes = 256;

// The sweeps ask for millions of small blocks, and mapping each afresh would take most of their time.
constexpr size_t kLargestKept = 64 * kPage;
// Keyed by the exact number of bytes between the unreadable pages. Pages in here stay mapped.
std::map<size_t, std::vector<uint8_t*>> kept;

uint8_t* MapPages(size_t bytes) {
  if (auto& spare = kept[bytes]; !spare.empty()) {
    uint8_t* pages = spare.back();
    spare.pop_back();
    return pages;
  }
  void* mapping = mmap(nullptr, bytes + 2 * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  uint8_t* pages = static_cast<uint8_t*>(mapping) + kPage;
  if (mprotect(pages, bytes, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
  return pages;
}

void ReleasePages(uint8_t* pages, size_t bytes) {
  if (bytes <= kLargestKept) return kept[bytes].push_back(pages);
  munmap(pages - kPage, bytes + 2 * kPage);
}

struct Gap {
  uint8_t* start;
  size_t size;
};

// 100 bytes at offset 1 have gaps of 1 and 256 bytes; at a page's end, 256 and 0.
std::pair<Gap, Gap> GapsBeside(uint8_t* data, size_t size, uint8_t* pages, size_t pageBytes) {
  const size_t before = std::min(data - pages, kCanaryBytes);
  const size_t after = std::min(pages + pageBytes - (data + size), kCanaryBytes);
  return {{data - before, before}, {data + size, after}};
}

bool IsIntact(Gap gap) {
  static const std::vector<uint8_t> canary(kCanaryBytes, kCanary);
  // Poisoned bytes can't be compared, and kept pages must be writable again for the next block.
  ASAN_UNPOISON_MEMORY_REGION(gap.start, gap.size);
  return std::memcmp(gap.start, canary.data(), gap.size) == 0;
}

}  // namespace

std::string Placement::Describe() const {
  return anchor == kEnd ? "at a page's end" : "at offset " + std::to_string(offset);
}

// At least one byte of slack remains: at offset 0, 4095 bytes take one page and 4096 take two. An
// empty block takes one.
GuardedBytes::GuardedBytes(size_t size, Placement placement)
    : pageBytes_((size + placement.offset) / kPage * kPage + kPage), size_(size) {
  pages_ = MapPages(pageBytes_);
  data_ = placement.anchor == Placement::kEnd ? pages_ + pageBytes_ - size : pages_ + placement.offset;
  Spoil();
  const auto [before, after] = GapsBeside(data_, size_, pages_, pageBytes_);
  for (Gap gap : {before, after}) {
    std::memset(gap.start, kCanary, gap.size);
    ASAN_POISON_MEMORY_REGION(gap.start, gap.size);
  }
}

// The null pages_ keeps the source's destructor from checking or releasing pages that now belong
// to this block.
GuardedBytes::GuardedBytes(GuardedBytes&& other) noexcept
    : pages_(std::exchange(other.pages_, nullptr)),
      pageBytes_(other.pageBytes_),
      data_(other.data_),
      size_(other.size_) {}

GuardedBytes::~GuardedBytes() {
  if (!pages_) return;
  const auto [before, after] = GapsBeside(data_, size_, pages_, pageBytes_);
  EXPECT_TRUE(IsIntact(before)) << "written before a block of " << size_ << " bytes";
  EXPECT_TRUE(IsIntact(after)) << "written after a block of " << size_ << " bytes";
  ReleasePages(pages_, pageBytes_);
}

void GuardedBytes::Spoil() { std::memset(data_, kJunk, size_); }

}  // namespace vek::test
