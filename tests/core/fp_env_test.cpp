#include "core/fp_env.h"

#include <gtest/gtest.h>

#include "core/normal_range.h"
#include "tests/support/fp_state.h"

namespace vek::test {
namespace {

TEST(FpEnv, SetsOnlyTheBitsAskedFor) {
  uint32_t saved = 0;
  EXPECT_EQ(MxcsrAfter(0x9f80, [&] { saved = SetMxcsrBits(0x6001, 0xe000); }), 0x7f80u);
  EXPECT_EQ(saved, 0x9f80u);
  EXPECT_EQ(MxcsrAfter(0xbfc1, [&] { saved = SetRoundingMode(mxcsr::kUpward); }), 0xdfc1u);
  EXPECT_EQ(saved, 0xbfc1u);
  EXPECT_EQ(MxcsrAfter(0x7fa0, [] { SetRoundingMode(0x1f80); }), 0x1fa0u);

  const uint32_t x87 = SetX87ControlBits(0x27f, 0xffff);
  EXPECT_EQ(SetX87ControlBits(0xff0300, 0xff0300), 0x27fu);
  EXPECT_EQ(GetX87ControlWord(), 0x37fu);
  SetX87ControlBits(x87, 0xffff);
}

// The caller's rounding, told without a read of the register too, in every mode, under either flush and with every
// exception unmasked, and raising no flag.
TEST(FpEnv, CallerRoundingIsToldAsItIs) {
  for (const uint32_t rounding : {mxcsr::kNearest, mxcsr::kDownward, mxcsr::kUpward, mxcsr::kTowardZero}) {
    for (const uint32_t other : {mxcsr::kDefault, mxcsr::kDefault | kFlushes, uint32_t{0}}) {
      const uint32_t word = other | rounding;
      bool towardZero = false;
      uint32_t told = 0;
      EXPECT_EQ(MxcsrAfter(word, [&] { towardZero = CallerRoundsTowardZero(), told = CallerRounding(); }), word);
      EXPECT_EQ(towardZero, rounding == mxcsr::kTowardZero) << std::hex << word;
      EXPECT_EQ(told, rounding) << std::hex << word;
    }
  }
}

TEST(FpEnv, ArithmeticStaysInsideTheGuard) {
  volatile float one = 1, three = 3;
  const auto third = [a = one, b = three] { return a / b; };
  const float down = RunGuarded<Restore::kControl>(mxcsr::kDownward, mxcsr::kRounding, third);
  const float up = RunGuarded<Restore::kControl>(mxcsr::kUpward, mxcsr::kRounding, third);
  EXPECT_EQ(down, 0x1.555554p-2f);
  EXPECT_EQ(up, 0x1.555556p-2f);
}

// A guarded call runs its work where the caller built it: a copy, made just after the caller's stores, costs a short
// call more than its work.
TEST(FpEnv, WorkRunsWhereItWasBuilt) {
  struct Work {
    int64_t capture[5];
    const Work* operator()() const { return this; }
  };
  const Work work{};
  EXPECT_EQ(RunFenced(work), &work);
  EXPECT_EQ(RunGuarded<Restore::kControl>(mxcsr::kUpward, mxcsr::kRounding, work), &work);
}

// The word after a guard for rounding to nearest, whose work raises the invalid and the precision flag.
template <Restore kPolicy>
uint32_t AfterGuard(uint32_t before) {
  return MxcsrAfter(before,
                    [] { RunGuarded<kPolicy>(mxcsr::kNearest, mxcsr::kRounding, [] { SetMxcsrBits(0x21, 0x21); }); });
}

TEST(FpEnv, RestorePolicies) {
  EXPECT_EQ(AfterGuard<Restore::kControl>(0x7fc4), 0x7fe5u);
  EXPECT_EQ(AfterGuard<Restore::kControlAndInvalid>(0x1f80), 0x1fa0u);
  EXPECT_EQ(AfterGuard<Restore::kControlAndInvalid>(0x7f81), 0x7fa1u);
  EXPECT_EQ(AfterGuard<Restore::kWholeWordIfChanged>(0x1f80), 0x1fa1u);
  EXPECT_EQ(AfterGuard<Restore::kWholeWordIfChanged>(0x7f84), 0x7f84u);
  EXPECT_EQ(AfterGuard<Restore::kWholeWord>(0x1f84), 0x1f84u);
}

// The same for work that raises the flags given; 0x7f80 makes the guard change the rounding field.
template <Restore kPolicy>
uint32_t AfterRaising(uint32_t before, uint32_t raised) {
  return MxcsrAfter(
      before, [=] { RunGuarded<kPolicy>(mxcsr::kNearest, mxcsr::kRounding, [=] { SetMxcsrBits(raised, raised); }); });
}

TEST(FpEnv, PoliciesThatDropEveryFlagForSome) {
  EXPECT_EQ(AfterRaising<Restore::kControlUnlessInvalid>(0x7f80, 0x20), 0x7fa0u);
  EXPECT_EQ(AfterRaising<Restore::kControlUnlessInvalid>(0x7f80, 0x21), 0x7f80u);
  EXPECT_EQ(AfterRaising<Restore::kControlUnlessInvalid>(0x7f81, 0x21), 0x7fa1u);
  EXPECT_EQ(AfterRaising<Restore::kWholeWordIfChangedOrInvalid>(0x1f80, 0x20), 0x1fa0u);
  EXPECT_EQ(AfterRaising<Restore::kWholeWordIfChangedOrInvalid>(0x1f80, 0x21), 0x1f80u);
  EXPECT_EQ(AfterRaising<Restore::kWholeWordIfChangedOrInvalid>(0x7f80, 0x20), 0x7f80u);
  EXPECT_EQ(AfterRaising<Restore::kPrecisionIfAlone>(0x1f80, 0x20), 0x1fa0u);
  EXPECT_EQ(AfterRaising<Restore::kPrecisionIfAlone>(0x1f84, 0x24), 0x1fa4u);
  EXPECT_EQ(AfterRaising<Restore::kPrecisionIfAlone>(0x1f80, 0x28), 0x1f80u);
  EXPECT_EQ(AfterRaising<Restore::kPrecisionIfAlone>(0x7f80, 0x20), 0x7f80u);
}

}  // namespace
}  // namespace vek::test
