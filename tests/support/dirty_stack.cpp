#include "tests/support/dirty_stack.h"

#include <cstring>

namespace vek::test {

// More than any call of the library uses, and on the real stack under AddressSanitizer too, which would otherwise move
// the array aside.
[[gnu::noinline]] __attribute__((no_sanitize("address"))) void DirtyStackBelow(uint8_t byte) {
  constexpr int kBytes = 64 * 1024;
  uint8_t bytes[kBytes];
  std::memset(bytes, byte, kBytes);
  asm volatile("" : : "r"(bytes) : "memory");
}

}  // namespace vek::test
