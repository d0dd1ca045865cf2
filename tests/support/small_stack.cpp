#include "tests/support/small_stack.h"

#include <alloca.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

constexpr int kScale = kAddressSanitizer ? 4 : 1;

constexpr uint64_t kPaint = 0x5ca1ab1e0ddba11ull;

struct Thread {
  const std::function<void()>* call;
  size_t lower;
  uintptr_t frame = 0;  // Of the function that makes the call.
};

[[gnu::noinline]] void Call(Thread& thread) {
  thread.frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  (*thread.call)();
  asm volatile("" : : : "memory");
}

void* Run(void* opaque) {
  Thread& thread = *static_cast<Thread*>(opaque);
  volatile uint8_t* const lowered = static_cast<uint8_t*>(alloca(thread.lower + 1));
  lowered[0] = 0;
  Call(thread);
  return nullptr;
}

struct Depths {
  size_t call, overhead;
};

// The stack lies on pages of its own, with an unreadable one below it, so that this is the stack of a thread of that
// size, guard page and all.
Depths Measure(size_t bytes, size_t lower, const std::function<void()>& call) {
  const size_t page = sysconf(_SC_PAGESIZE), size = (bytes * kScale + lower + page - 1) / page * page;
  void* const mapped = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  EXPECT_NE(mapped, MAP_FAILED);
  if (mapped == MAP_FAILED) return {};
  auto* const stack = static_cast<uint64_t*>(mapped) + page / sizeof(uint64_t);
  EXPECT_EQ(mprotect(mapped, page, PROT_NONE), 0);
  for (size_t i = 0; i < size / sizeof(uint64_t); ++i) stack[i] = kPaint;

  Thread thread{&call, lower};
  pthread_attr_t attributes;
  pthread_t id;
  EXPECT_EQ(pthread_attr_init(&attributes), 0);
  EXPECT_EQ(pthread_attr_setstack(&attributes, stack, size), 0);
  EXPECT_EQ(pthread_create(&id, &attributes, Run, &thread), 0);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(pthread_join(id, nullptr), 0);

  size_t untouched = 0;
  while (untouched < size / sizeof(uint64_t) && stack[untouched] == kPaint) ++untouched;
  const uintptr_t deepest = reinterpret_cast<uintptr_t>(stack + untouched);
  const uintptr_t top = reinterpret_cast<uintptr_t>(stack) + size;
  munmap(mapped, size + page);
  return {thread.frame > deepest ? thread.frame - deepest : 0, top - thread.frame};
}

// Deeper than any frame of the library reaches past the end of a thread's stack.
constexpr size_t kBeyondTheGuard = 64 * 1024;

// The child reports, by its status, how far it got.
enum ChildExit { kCallReturned = 0, kNoThread = 101 };

[[noreturn]] void RunChild(void* stack, size_t bytes, size_t lower, const std::function<void()>& call) {
  // A fault is expected, and a core file of it would only take time and space.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  Thread thread{&call, lower};
  pthread_attr_t attributes;
  pthread_t id;
  if (pthread_attr_init(&attributes) || pthread_attr_setstack(&attributes, stack, bytes) ||
      pthread_create(&id, &attributes, Run, &thread) || pthread_join(id, nullptr))
    _exit(kNoThread);
  _exit(kCallReturned);
}

}  // namespace

Overrun OnGuardedStack(size_t bytes, const std::function<void()>& call, size_t lower) {
  // One mapping, so that the three parts lie next to each other: painted memory, the guard page, the stack. It is
  // shared, so that the parent sees what the child wrote to it.
  const size_t page = sysconf(_SC_PAGESIZE), size = (bytes + page - 1) / page * page;
  const size_t total = kBeyondTheGuard + page + size;
  void* const mapped = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  EXPECT_NE(mapped, MAP_FAILED);
  if (mapped == MAP_FAILED) return {};
  auto* const painted = static_cast<uint64_t*>(mapped);
  uint8_t* const guard = static_cast<uint8_t*>(mapped) + kBeyondTheGuard;
  for (size_t i = 0; i < kBeyondTheGuard / sizeof(uint64_t); ++i) painted[i] = kPaint;
  EXPECT_EQ(mprotect(guard, page, PROT_NONE), 0);

  std::fflush(nullptr);  // Or the child's exit could write the parent's buffered output a second time.
  const pid_t child = fork();
  EXPECT_GE(child, 0);
  if (child < 0) {
    munmap(mapped, total);
    return {};
  }
  if (child == 0) RunChild(guard + page, size, lower, call);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == kNoThread) << "no thread of " << size << " bytes";

  Overrun overrun;
  overrun.returned = WIFEXITED(status) && WEXITSTATUS(status) == kCallReturned;
  overrun.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  uint8_t paint[sizeof kPaint];
  std::memcpy(paint, &kPaint, sizeof paint);
  const auto* const below = static_cast<const uint8_t*>(mapped);
  for (size_t i = 0; i < kBeyondTheGuard; ++i) overrun.changed += below[i] != paint[i % sizeof paint];
  munmap(mapped, total);
  return overrun;
}

const size_t kSmallestStack = PTHREAD_STACK_MIN;

bool FastPathLength(int points) { return points >= 128 && points <= 2048 && std::has_single_bit(unsigned(points)); }

bool DctTakesTheFastPath(int len) {
  const int half = len % 2 ? len : len / 2;
  return len > 35 && !std::has_single_bit(unsigned(len)) && FastPathLength(std::bit_ceil(unsigned(2 * half - 1)));
}

size_t OnStackOf(size_t bytes, const std::function<void()>& call, size_t lower) {
  return Measure(bytes, lower, call).call;
}

size_t ThreadOverhead() {
  static const size_t overhead = Measure(kSmallestStack, 0, [] {}).overhead;
  return overhead;
}

const bool kDepthsAreLimited = VEKS_RELEASE_BUILD;

void ExpectDepthWithin(std::string_view kind, const Deepest& deepest, size_t limit) {
  const size_t own = ThreadOverhead();
  std::printf("[  stack   ] %.*s: %zu bytes below the caller, %zu with the thread's own (%s)\n", int(kind.size()),
              kind.data(), deepest.depth, deepest.depth + own, deepest.call.c_str());
  if (!kDepthsAreLimited) return;
  EXPECT_LE(deepest.depth, limit) << kind << ", the deepest " << deepest.call;
  EXPECT_LE(own, kThreadOwnDepth) << "the thread's own stack";
}

}  // namespace vek::test
