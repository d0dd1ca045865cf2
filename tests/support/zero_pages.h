// Memory for counts near INT_MAX: its pages read as zeros and take no room until they are written.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace vek::test {

class ZeroPages {
 public:
  explicit ZeroPages(size_t bytes) : bytes_(bytes) {
    memory_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory_ == MAP_FAILED) throw std::bad_alloc();
  }
  ZeroPages(const ZeroPages&) = delete;
  ZeroPages& operator=(const ZeroPages&) = delete;
  ~ZeroPages() { munmap(memory_, bytes_); }

  template <class T>
  T* As() const {
    return static_cast<T*>(memory_);
  }

 private:
  void* memory_;
  size_t bytes_;
};

}  // namespace vek::test
