// The calling thread's floating-point environment: the SSE control and status register, and the x87 control word.
#pragma once

#include <cstdint>

namespace vek {

// The fields of MXCSR.
namespace mxcsr {
inline constexpr uint32_t kInvalidFlag = 0x0001;
inline constexpr uint32_t kZeroDivideFlag = 0x0004;
inline constexpr uint32_t kOverflowFlag = 0x0008;
inline constexpr uint32_t kUnderflowFlag = 0x0010;
inline constexpr uint32_t kPrecisionFlag = 0x0020;
inline constexpr uint32_t kFlags = 0x003f;
inline constexpr uint32_t kDenormalsAreZero = 0x0040;
inline constexpr uint32_t kInvalidMask = 0x0080;
inline constexpr uint32_t kOverflowMask = 0x0400;
inline constexpr uint32_t kPrecisionMask = 0x1000;
inline constexpr uint32_t kMasks = 0x1f80;
inline constexpr uint32_t kRounding = 0x6000;
inline constexpr uint32_t kNearest = 0x0000, kDownward = 0x2000, kUpward = 0x4000, kTowardZero = 0x6000;
inline constexpr uint32_t kFlushToZero = 0x8000;
inline constexpr uint32_t kControl = 0xffc0;
inline constexpr uint32_t kDefault = kMasks | kNearest;
}  // namespace mxcsr

// The memory clobbers keep loads and stores on their side of a read or a write. Arithmetic on values in registers
// can still cross: see RunGuarded.
inline uint32_t GetMxcsr() {
  uint32_t word;
  asm volatile("vstmxcsr %0" : "=m"(word) : : "memory");
  return word;
}
inline void RestoreMxcsr(uint32_t word) { asm volatile("vldmxcsr %0" : : "m"(word) : "memory"); }

// Replaces the bits under mask, and returns the previous word.
inline uint32_t SetMxcsrBits(uint32_t value, uint32_t mask) {
  const uint32_t saved = GetMxcsr();
  RestoreMxcsr((saved & ~mask) | (value & mask));
  return saved;
}

// Sets the rounding field unless it is right already, and returns the previous word. Given that word back, it restores
// the rounding and keeps the flags raised since.
inline uint32_t SetRoundingMode(uint32_t rounding) {
  const uint32_t saved = GetMxcsr();
  if ((saved & mxcsr::kRounding) != rounding) RestoreMxcsr((saved & ~mxcsr::kRounding) | rounding);
  return saved;
}

inline uint32_t GetX87ControlWord() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word) : : "memory");
  return word;
}

// Replaces the bits under mask, and returns the previous word.
inline uint32_t SetX87ControlBits(uint32_t value, uint32_t mask) {
  const uint32_t saved = GetX87ControlWord();
  const uint16_t word = (saved & ~mask) | (value & mask);
  asm volatile("fldcw %0" : : "m"(word) : "memory");
  return saved;
}

// What a guard puts back. The control bits always return; the policies differ in the flags that the work raised.
enum class Restore {
  kControl,                      // They stay.
  kControlAndInvalid,            // They stay, except that the invalid-operation flag is as the caller had it.
  kControlUnlessInvalid,         // They stay, unless the invalid-operation flag is among them: then none does.
  kWholeWordIfChanged,           // They are dropped if the guard had to change the control bits, and stay if not.
  kWholeWordIfChangedOrInvalid,  // The same, and they are also dropped if the invalid-operation flag is among them.
  kPrecisionIfAlone,             // The precision flag stays if the guard changed nothing and the work raised no other.
  kWholeWord,                    // They are dropped.
};

// A policy as three rules: the caller's word comes back whole if the guard changed it (wholeIfChanged) or if the
// work raised a flag of wholeIfRaised; otherwise the raised flags of kept stay.
struct RestoreRule {
  bool wholeIfChanged;
  uint32_t wholeIfRaised, kept;
};

constexpr RestoreRule RuleOf(Restore policy) {
  switch (policy) {
    case Restore::kControl:
      return {false, 0, mxcsr::kFlags};
    case Restore::kControlAndInvalid:
      return {false, 0, mxcsr::kFlags & ~mxcsr::kInvalidFlag};
    case Restore::kControlUnlessInvalid:
      return {false, mxcsr::kInvalidFlag, mxcsr::kFlags};
    case Restore::kWholeWordIfChanged:
      return {true, 0, mxcsr::kFlags};
    case Restore::kWholeWordIfChangedOrInvalid:
      return {true, mxcsr::kInvalidFlag, mxcsr::kFlags};
    case Restore::kPrecisionIfAlone:
      return {true, mxcsr::kFlags & ~mxcsr::kPrecisionFlag, mxcsr::kFlags};
    case Restore::kWholeWord:
      break;
  }
  return {true, mxcsr::kFlags, 0};
}

// Holds the MXCSR bits under mask at value for a scope. Writing the register is slow, so the guard does so only when
// it would change.
template <Restore kPolicy>
class MxcsrGuard {
 public:
  MxcsrGuard(uint32_t value, uint32_t mask) : saved_(GetMxcsr()), changed_((saved_ & mask) != value) {
    if (changed_) RestoreMxcsr((saved_ & ~mask) | value);
  }
  MxcsrGuard(const MxcsrGuard&) = delete;
  MxcsrGuard& operator=(const MxcsrGuard&) = delete;

  ~MxcsrGuard() {
    if (!changed_ && !kRule.wholeIfRaised && kRule.kept == mxcsr::kFlags) return;
    const uint32_t now = GetMxcsr(), raised = now & ~saved_ & mxcsr::kFlags;
    const bool whole = (changed_ && kRule.wholeIfChanged) || (raised & kRule.wholeIfRaised);
    const uint32_t wanted = whole ? saved_ : saved_ | (now & kRule.kept);
    if (now != wanted) RestoreMxcsr(wanted);
  }

 private:
  static constexpr RestoreRule kRule = RuleOf(kPolicy);
  uint32_t saved_;
  bool changed_;
};

// Calls work() where the compiler can neither inline it nor move it past a read or a write of MXCSR. work runs where
// the caller built it. Wherever work() is not inlined here, a copy would read the captures back in 16-byte pieces just
// after the caller wrote them in 8-byte ones: loads that wait for those stores to reach the cache, and cost a short
// call more than its work. Nothing writes to work meanwhile, which __restrict tells the compiler, so that what it
// captured by value can stay in registers; capture by value.
template <class Work>
[[gnu::noinline]] auto RunFenced(const Work& __restrict work) {
  asm volatile("" : : : "memory");
  return work();
}

// Returns work(), run with the MXCSR bits under mask at value.
template <Restore kPolicy, class Work>
auto RunGuarded(uint32_t value, uint32_t mask, const Work& work) {
  const MxcsrGuard<kPolicy> guard(value, mask);
  return RunFenced(work);
}

}  // namespace vek
