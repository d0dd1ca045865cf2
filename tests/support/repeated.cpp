/*
 * Fills a memory file of 2 MiB with the pattern, then maps it end to end until the requested size
 * is covered. The file is written through a shared view, but data_ consists of private ones, so a
 * changed element reaches neither the file nor the other repeats.
 */
#include "tests/support/repeated.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <stdexcept>

namespace vek::test {
namespace {

constexpr size_t kChunk = size_t{1} << 21;

}  // namespace

RepeatedBytes::RepeatedBytes(const void* pattern, size_t patternBytes, size_t size) {
  // Such a size divides the chunk, so the pattern runs on unbroken from one chunk into the next.
  if (patternBytes == 0 || patternBytes > (size_t{1} << 20) || (patternBytes & (patternBytes - 1)) != 0)
    throw std::invalid_argument("the pattern is not a power of two bytes of up to a megabyte");
  // Whole chunks: 3 MiB become 4 MiB, mapped in two steps below.
  mapped_ = (size + kChunk - 1) / kChunk * kChunk;
  file_ = memfd_create("repeated", MFD_CLOEXEC);
  if (file_ < 0 || ftruncate(file_, kChunk) != 0) throw std::bad_alloc();
  void* chunk = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_SHARED, file_, 0);
  if (chunk == MAP_FAILED) throw std::bad_alloc();
  for (size_t at = 0; at < kChunk; at += patternBytes)
    std::memcpy(static_cast<uint8_t*>(chunk) + at, pattern, patternBytes);
  munmap(chunk, kChunk);
  // One reservation, then the chunk again and again over it.
  void* region = mmap(nullptr, mapped_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (region == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<uint8_t*>(region);
  for (size_t at = 0; at < mapped_; at += kChunk)
    if (mmap(data_ + at, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, file_, 0) == MAP_FAILED)
      throw std::bad_alloc();
}

RepeatedBytes::~RepeatedBytes() {
  // The chunks replaced the reservation in place, so one call drops them all.
  munmap(data_, mapped_);
  close(file_);
}

}  // namespace vek::test
