/*
 * Checks that in-place NaN replacement changes NaNs alone, copies the replacement bit for bit
 * without raising a flag, and stores nothing when there is no NaN.
 */
#include "tests/math/oracles.h"

namespace vek::test {
namespace {

TEST(ReplaceNan, ReplacesOnlyNans) {
  const auto oracle = []<class T>(T x) { return std::isnan(x) ? T{-7} : x; };
  SWEEP_WITH(kAnyAddress, veksReplaceNAN_32f_I, oracle, InOut(), Len(), -7.0f);
  SWEEP_WITH(kAnyAddress, veksReplaceNAN_64f_I, oracle, InOut(), Len(), -7.0);
}

TEST(ReplaceNan, MovesBitsWithoutRaisingFlags) {
  float x = std::numeric_limits<float>::signaling_NaN();
  // The replacement is itself a signalling NaN with a payload; passing it through arithmetic would
  // quiet it and raise invalid.
  const float value = std::bit_cast<float>(0xff800123);
  EXPECT_EQ(MxcsrAfter(mxcsr::kDefault, [&] { veksReplaceNAN_32f_I(&x, 1, value); }), mxcsr::kDefault);
  EXPECT_TRUE(SameBits(x, value));
}

TEST(ReplaceNan, DoesNotWriteACleanArray) {
  // The array is constant, so a store, even of an unchanged value, could fault where it lies in
  // read-only memory.
  static constexpr double kReadOnly[21] = {1, kInfinity<double>, -kInfinity<double>};
  EXPECT_EQ(veksReplaceNAN_64f_I(const_cast<double*>(kReadOnly), std::size(kReadOnly), 0), vekResultOk);
}

}  // namespace
}  // namespace vek::test
