// Running a call in a floating-point environment other than the default.
#pragma once

#include <utility>

#include <gtest/gtest.h>

#include "core/fp_env.h"
#include "veks/types.h"

namespace vek::test {

// The modes that callers run in, every exception masked: the default, flush-to-zero, denormals-are-zero, both, and
// the three directed roundings.
inline constexpr uint32_t kCallerModes[] = {
    mxcsr::kDefault,
    mxcsr::kDefault | mxcsr::kFlushToZero,
    mxcsr::kDefault | mxcsr::kDenormalsAreZero,
    mxcsr::kDefault | mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero,
    mxcsr::kDefault | mxcsr::kDownward,
    mxcsr::kDefault | mxcsr::kUpward,
    mxcsr::kDefault | mxcsr::kTowardZero,
};

// Runs call() with MXCSR at `word`, and returns the word that it left. The test's own environment comes back.
template <class Call>
uint32_t MxcsrAfter(uint32_t word, const Call& call) {
  const uint32_t saved = GetMxcsr();
  RestoreMxcsr(word);
  RunFenced(call);
  const uint32_t after = GetMxcsr();
  RestoreMxcsr(saved);
  return after;
}

// A call's result and those of the flags that it raised, run with every exception masked and no flag raised. An
// argument check leaves the caller's flags as they were, so that a refused call gives (its code, 0); one that refuses
// what its arithmetic gives may be inexact, but a NaN is never compared as a number, which raises the invalid flag.
template <class Call>
std::pair<VekResult, uint32_t> ResultAndFlags(const Call& call, uint32_t flags = mxcsr::kFlags) {
  VekResult result = vekResultOk;
  const uint32_t raised = MxcsrAfter(mxcsr::kDefault, [&] { result = call(); }) & flags;
  return {result, raised};
}

// The same, expecting the call to leave the control bits as they were.
template <class Call>
void RunUnderMxcsr(uint32_t word, const Call& call) {
  EXPECT_EQ(MxcsrAfter(word, call) & mxcsr::kControl, word & mxcsr::kControl);
}

}  // namespace vek::test
