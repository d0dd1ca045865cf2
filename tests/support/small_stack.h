// A thread with the least stack that one may have: PTHREAD_STACK_MIN, 16 KiB here. A call that puts much on the stack
// dies there.
#pragma once

#include <functional>

namespace vek::test {

// Runs call on such a thread and waits for it. Under AddressSanitizer, whose frames are larger, the stack is four times
// as large.
void OnSmallStack(const std::function<void()>& call);

}  // namespace vek::test
