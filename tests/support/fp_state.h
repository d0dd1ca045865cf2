// Running a call in a floating-point environment other than the default.
#pragma once

#include <gtest/gtest.h>

#include "core/fp_env.h"

namespace vek::test {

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
