// How the tools judge a call: a comparison of two runs tells everything that differs, not only the first stage, and
// the probe tells the flags that the outputs do not show.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/comparing.h"
#include "bench/exports.h"

namespace exports {
namespace {

// Builds of a call that writes one float.
using Kernel = int (*)(float* dst);

// The kernel called as the tools call an export, through a pointer that fills every argument register.
Call AsCall(Kernel kernel) { return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(kernel)); }

void Write(float* dst, uint32_t bits) { std::memcpy(dst, &bits, 4); }
void RaiseInvalid() {
  volatile float zero = 0.0f;
  volatile float nan = zero / zero;
  (void)nan;
}
int WriteOne(float* dst) { return Write(dst, 0x3f800000), 0; }
int WriteTwo(float* dst) { return Write(dst, 0x40000000), 0; }
int WriteOneRaisingInvalid(float* dst) { return RaiseInvalid(), Write(dst, 0x3f800000), 0; }
int WriteTwoRefusing(float* dst) { return Write(dst, 0x40000000), -7; }
int WriteQuietNan(float* dst) { return Write(dst, 0x7fc00000), 0; }
int WriteOtherNan(float* dst) { return Write(dst, 0xffc12345), 0; }
int WriteOtherNanRaisingInvalid(float* dst) { return RaiseInvalid(), Write(dst, 0xffc12345), 0; }

struct Case {
  Kernel old, now;
  bool nanPayloads;
  std::string what;
  bool resultDiffers, nans;
};

TEST(Compare, TellsEachStageThatDiffers) {
  const Case cases[] = {
      {WriteOne, WriteOne, false, "", false, false},
      {WriteOneRaisingInvalid, WriteTwo, false,
       ": MXCSR 0x1f81 after the call, now 0x1f80: dst part 0 (element 0) 0x3f800000, now 0x40000000", false, false},
      {WriteOne, WriteTwoRefusing, false, ": result 0, now -7: dst part 0 (element 0) 0x3f800000, now 0x40000000", true,
       false},
      {WriteQuietNan, WriteOtherNan, false, ": dst part 0 (element 0) 0x7fc00000, now 0xffc12345", false, false},
      // NaNs that differ only in sign and payload are left for the caller to count, unless something else differs.
      {WriteQuietNan, WriteOtherNan, true, "", false, true},
      {WriteQuietNan, WriteOtherNanRaisingInvalid, true, ": MXCSR 0x1f80 after the call, now 0x1f81", false, true},
  };
  Export e{"veksWrite_32f", "Write"};
  e.parameters.push_back({Kind::kArray, FindType("float"), "dst", true});
  const std::vector<Placed> arrays = {{0, 0, 0, 4}};
  for (const Case& c : cases) {
    uint8_t oldMemory[4] = {}, newMemory[4] = {};
    uint8_t *oldRegions[] = {oldMemory}, *newRegions[] = {newMemory};
    Registers oldRegisters, newRegisters;
    oldRegisters.Clear(), newRegisters.Clear();
    oldRegisters.Put({kInteger, 0}, uint64_t(oldMemory)), newRegisters.Put({kInteger, 0}, uint64_t(newMemory));
    Apart apart{false, c.nanPayloads};
    const Difference d = Compare({AsCall(c.old), oldRegisters, oldRegions}, {AsCall(c.now), newRegisters, newRegions},
                                 arrays, e, kAllModes[0].mxcsr, apart);
    EXPECT_EQ(d.what, c.what);
    EXPECT_EQ(d.resultDiffers, c.resultDiffers) << c.what;
    EXPECT_EQ(d.nans, c.nans) << c.what;
  }
}

// What probe_flags reports of the flags that a call left: invalid without a NaN, and overflow without an infinity or a
// NaN where the call rounds to nearest.
TEST(FalseFlags, TellsAFlagThatTheOutputsDoNotShow) {
  ReadExports(VEKS_HEADERS);  // for the values of VekRoundingMode
  int64_t towardZero = -1, nearestEven = -1;
  ASSERT_TRUE(EnumValue("vekRoundingTowardZero", towardZero) && EnumValue("vekRoundingNearestEven", nearestEven));
  const uint32_t flushing = kAllModes[1].mxcsr;
  for (const Mode& mode : kAllModes) {
    const bool directed = (mode.mxcsr & mx::kRounding) != mx::kNearest;
    EXPECT_EQ(OverflowsToInfinity(mode.mxcsr, -1), !directed) << mode.name;
    EXPECT_EQ(OverflowsToInfinity(mode.mxcsr, nearestEven), !directed) << mode.name;
    EXPECT_FALSE(OverflowsToInfinity(mode.mxcsr, towardZero)) << mode.name;
  }
  EXPECT_TRUE(OverflowsToInfinity(flushing, -1));

  const struct {
    uint32_t flags;
    Outputs outputs;
    bool overflowToInfinity;
    std::string what;
  } cases[] = {
      {0x21, {true, false, false}, true, ": invalid with no NaN output (flags 0x21)"},
      {0x21, {true, true, false}, true, ""},
      {0x01, {false, false, false}, true, ": invalid with no NaN output (flags 0x01)"},  // integer outputs
      {0x28, {true, false, false}, true, ": overflow with no infinite or NaN output (flags 0x28)"},
      {0x28, {true, false, true}, true, ""},
      {0x29, {true, true, false}, true, ""},  // an infinity less another
      {0x28, {true, false, false}, false, ""},
      {0x28, {false, false, false}, true, ""},
      {0x29,
       {true, false, false},
       true,
       ": invalid with no NaN output: overflow with no infinite or NaN output (flags 0x29)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FalseFlags(c.flags, c.outputs, c.overflowToInfinity), c.what) << c.flags;
}

}  // namespace
}  // namespace exports
