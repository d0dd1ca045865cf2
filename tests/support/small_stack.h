// Threads of little stack, and how much of one a call takes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vek::test {

// Under AddressSanitizer, whose frames are larger and whose handler turns a fault on the stack into a report.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The least stack that a thread may have: PTHREAD_STACK_MIN, 16 KiB here.
extern const size_t kSmallestStack;

// What the README asks of a thread that runs a single-precision interleaved transform of 128 to 2048 points without
// scaling, or a single-precision DCT built on one: their matrix of 16 KiB lies on the stack, aligned to a page.
inline constexpr size_t kFastTransformStack = 32 * 1024;

// How deep below the frame that calls it a call may go: the README's figures, which every test that measures a call
// holds it to, in the release build of either compiler. Each lies above the deepest that the tests have seen of g++ 12
// and clang 16, the nearest, kCallDepth, by little more than a hundred bytes (clang's Goertzel transform of a NaN
// frequency); the lines marked [  stack   ] give the deepest of each kind.
inline constexpr size_t kFastTransformDepth = 25 * 1024;  // A transform of the fast path, or a DCT or an Init on one.
inline constexpr size_t kSortDepth = 6 * 1024;
inline constexpr size_t kIirInitDepth = 7 * 1024;
inline constexpr size_t kCallDepth = 4 * 1024;  // Every other call.
// The stack that a thread of the test programs takes before the call: its record, its thread-local storage and its
// first frames. With it, each kind of call but the fast path's fits in kSmallestStack, and that in kFastTransformStack.
inline constexpr size_t kThreadOwnDepth = 5 * 1024;

// Whether the limits hold for this build: the release build, whose flags they were measured at. The sanitizers'
// checks take frames of their own.
extern const bool kDepthsAreLimited;

// Whether an unscaled single-precision interleaved FFT or DFT of so many points takes the fast path.
bool FastPathLength(int points);

// Whether a single-precision DCT of this length does: its chirp, of 128 to 2048 points, is such a transform.
bool DctTakesTheFastPath(int len);

// Runs call on a thread of `bytes` of stack and waits for it; a call that needs more faults on the page below. Under
// AddressSanitizer, whose frames are larger, the stack is four times as large. Returns how deep the call went: its
// stack is painted first, and the deepest word that changed is as far as the call's frames, and whatever they called,
// reached below the frame that calls it. With `lower`, the call is made that many bytes further down a stack that
// much larger, which moves its frames across the page boundaries to which a frame may align.
size_t OnStackOf(size_t bytes, const std::function<void()>& call, size_t lower = 0);

inline size_t OnSmallStack(const std::function<void()>& call) { return OnStackOf(kSmallestStack, call); }

// The bytes of the stack of such a thread that are taken before the call: the thread's own record and its first frames.
size_t ThreadOverhead();

// What became of a call made by OnGuardedStack.
struct Overrun {
  bool returned = false;  // The call came back, and the child process with it.
  int signal = 0;         // The signal that ended the child, or 0.
  size_t changed = 0;     // Bytes below the guard page that are no longer as they were painted.
};

// Runs call in a child process, on a thread of `bytes` of stack with an unreadable page below it and painted memory,
// which the parent reads, below that: the memory that lies below a real thread's guard page. A call too deep for the
// stack must meet the guard page and die, not step over it and write into what lies beyond. With `lower`, the call is
// made that many bytes further down, which leaves a call of a smaller frame too little room.
Overrun OnGuardedStack(size_t bytes, const std::function<void()>& call, size_t lower = 0);

// The deepest that any of some calls went, and which call that was.
struct Deepest {
  size_t depth = 0;
  std::string call;

  void Take(size_t callDepth, std::string_view name) {
    if (callDepth > depth) depth = callDepth, call = name;
  }
};

// Prints, for the README, the deepest that a kind of call went and the stack that a thread needs for it, and expects
// that within `limit`, and the thread's own within kThreadOwnDepth, where the limits hold.
void ExpectDepthWithin(std::string_view kind, const Deepest& deepest, size_t limit);

}  // namespace vek::test
