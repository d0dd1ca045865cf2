// Running a call in a floating-point environment other than the default.
#pragma once

#include <gtest/gtest.h>

#include "core/fp_env.h"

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

// The same, expecting the call to leave the control bits as they were.
template <class Call>
void RunUnderMxcsr(uint32_t word, const Call& call) {
  EXPECT_EQ(MxcsrAfter(word, call) & mxcsr::kControl, word & mxcsr::kControl);
}

}  // namespace vek::test
