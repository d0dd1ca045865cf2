// A stack full of a caller's leftovers. A call whose results hold any byte of its own stack shows it when it runs
// twice, over a stack dirtied differently each time.
#pragma once

#include <cstdint>

namespace vek::test {

// Fills the stack below the caller's frame with byte, where the frames of what the caller calls next will lie.
void DirtyStackBelow(uint8_t byte);

// Runs call at the depth of the dirtied bytes.
template <class Call>
[[gnu::noinline]] void OnStackDirtiedWith(uint8_t byte, Call&& call) {
  DirtyStackBelow(byte);
  call();
}

}  // namespace vek::test
