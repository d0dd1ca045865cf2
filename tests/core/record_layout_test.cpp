/*
 * Checks that a layout without memory, which only counts, and one that hands out addresses agree
 * on offsets and size, and that sizes too large for an int are reported.
 */
#include "core/record_layout.h"

#include <gtest/gtest.h>

namespace vek::test {
namespace {

TEST(RecordLayout, CountingAndBuildingAgree) {
  alignas(64) char memory[512];
  RecordLayout counting, building(memory + 1);
  EXPECT_EQ(counting.Take<char>(3), nullptr);
  counting.Take<int>(2, 4);
  counting.Take<double>(5);
  EXPECT_EQ(building.Take<char>(3), memory + 64);
  EXPECT_EQ(static_cast<void*>(building.Take<int>(2, 4)), memory + 68);
  EXPECT_EQ(static_cast<void*>(building.Take<double>(5)), memory + 128);
  EXPECT_EQ(counting.Used(), 104);
  // The size must cover the worst start: 104 bytes used and up to 63 skipped to reach a multiple
  // of 64, as from memory + 1.
  EXPECT_GE(1 + counting.Size(), 64 + building.Used());
}

TEST(RecordLayout, ReportsOverflow) {
  int size = 0;
  EXPECT_EQ(ReportSize(INT_MAX, &size), vekResultOk);
  // Four areas of 2^28 doubles pass INT_MAX; with 2^59 their sum is 2^64 bytes, and with 2^61 one
  // area already is, so unchecked 64-bit arithmetic would wrap to 0.
  for (int64_t count : {int64_t{1} << 28, int64_t{1} << 59, int64_t{1} << 61}) {
    RecordLayout layout;
    for (int area = 0; area < 4; ++area) layout.Take<double>(count);
    EXPECT_EQ(ReportSize(layout.Size(), &size), vekResultSizeOverflow);
  }
  EXPECT_EQ(size, INT_MAX);
}

}  // namespace
}  // namespace vek::test
