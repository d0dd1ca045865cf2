// The judge itself: where it may pass a value that is off its formula, and where it must not.
#include "tests/range/judge.h"

#include <gtest/gtest-spi.h>

namespace vek::test {
namespace {

const CallerMode& kDefault = kModes[0];
const CallerMode& kFtz = kModes[1];
const CallerMode& kDaz = kModes[2];

// A result that must overflow is an infinity of its sign in the nearest rounding; a directed rounding may hold it at
// the largest finite value of that sign.
// The largest finite value of the overflow's sign comes only from a rounding toward zero, or away from that sign.
TEST(RangeJudge, TakesTheLargestFiniteForAnOverflowOnlyInADirectedRounding) {
  for (const CallerMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const uint32_t rounding = mode.word & mxcsr::kRounding;
    const bool down = rounding == mxcsr::kDownward || rounding == mxcsr::kTowardZero;
    const bool up = rounding == mxcsr::kUpward || rounding == mxcsr::kTowardZero;
    EXPECT_EQ(Within<float>(0x1.fffffep+127f, Expected{0x1p129L}, kFewUlps, mode), down);
    EXPECT_EQ(Within<double>(-0x1.fffffffffffffp+1023, Expected{-0x1p1025L}, kFewUlps, mode), up);
    EXPECT_FALSE(Within<float>(-0x1.fffffep+127f, Expected{0x1p129L}, kFewUlps, mode));
  }
  // Within a few units of the largest finite value, it may be what came out in any mode.
  EXPECT_TRUE(Within<float>(0x1.fffffep+127f, Expected{0x1.fffffe8p+127L}, kFewUlps, kDefault));
}

// An infinity only where the value's rounding in the mode overflows, or may within a bound in units of the value
// itself: to nearest from 2^128·(1 - 2^-25) in float, upward above the largest finite value, downward below its
// negation, and toward zero never. A bound relative to a larger scale, as a complex element's, gives it no reach.
TEST(RangeJudge, TakesAnInfinityOnlyWhereTheRoundingOverflows) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr long double kEdge = 0x1p128L - 0x1p103L, kLargest = 0x1.fffffep+127L;
  constexpr Bound kRounded{.ulps = 0};
  const CallerMode &downward = kModes[4], &upward = kModes[5], &towardZero = kModes[6];
  struct Case {
    float got;
    Expected want;
    Bound bound;
    const CallerMode& mode;
    bool passes;
  };
  const Case cases[] = {
      {kInf, {kEdge}, kRounded, kDefault, true},
      {-kInf, {-kEdge}, kRounded, kFtz, true},
      {kInf, {kEdge - 0x1p80L}, kRounded, kDefault, false},
      {-kInf, {kEdge}, kRounded, kDefault, false},
      {kInf, {kLargest}, kFewUlps, kDefault, true},
      {kInf, {kLargest - 0x1p110L}, kFewUlps, kDefault, false},
      {kInf, {.value = 1, .scale = 0x1p130L}, kFewUlps, kDefault, false},
      {kInf, {.value = kLargest - 0x1p110L, .scale = 0x1p130L}, kFewUlps, kDefault, false},
      {kInf, {.value = kLargest, .scale = 0x1p130L}, kFewUlps, kDefault, true},
      {kInf, {0x1p129L}, kFewUlps, upward, true},
      {kInf, {kLargest + 0x1p80L}, kRounded, upward, true},
      {-kInf, {-0x1p129L}, kFewUlps, upward, false},
      {-kInf, {-0x1p129L}, kFewUlps, downward, true},
      {kInf, {0x1p129L}, kFewUlps, downward, false},
      {kInf, {0x1p129L}, kFewUlps, towardZero, false},
      {-kInf, {-0x1p129L}, kFewUlps, towardZero, false},
  };
  for (const auto& [got, want, bound, mode, passes] : cases)
    EXPECT_EQ(Within<float>(got, want, bound, mode), passes)
        << Hex(got) << " for " << Hex(want.value) << " of scale " << Hex(want.scale) << ", " << mode.name;
}

// A flush moves a result only as the formula's Reading takes a step, or as flush-to-zero writes the result itself: a
// value below the normal range as a zero.
TEST(RangeJudge, TakesAFlushOnlyWhereTheReadingOrTheModeMakesOne) {
  EXPECT_FALSE(Within<float>(0x1p-125f, Expected{0x1.0cccccp-126L}, kFewUlps, kFtz));
  EXPECT_TRUE(Within<float>(0.0f, Expected{0x1p-130L}, kFewUlps, kFtz));
  EXPECT_FALSE(Within<float>(0.0f, Expected{0x1p-130L}, kFewUlps, kDefault));
  EXPECT_FALSE(Within<float>(0.0f, Expected{0x1p-130L}, kFewUlps, kDaz));
  EXPECT_FALSE(Within<float>(0.0f, Expected{0x1p-130L}, kExact, kFtz));

  // 0x1p-125 - 0x1.e66668p-127 is 0x1.0cccccp-126, and 0x1p-125 where the subnormal step is read as a zero.
  const auto judge = [](const CallerMode& mode, bool flushedStep) {
    Judge judge("a sum with a subnormal step", kFewUlps);
    judge.Check(
        mode, 1, 0, 0x1p-125f,
        [&](const Reading& read) {
          const long double step = -0x1.e66668p-127L;
          return Expected{0x1p-125L + (flushedStep ? read.Step<float>(step) : step)};
        },
        [] { return std::string("a step"); });
  };
  judge(kFtz, true);
  EXPECT_NONFATAL_FAILURE(judge(kFtz, false), "1 of 1 outputs off their formula (FTZ 1)");
  EXPECT_NONFATAL_FAILURE(judge(kDefault, true), "1 of 1 outputs off their formula (default 1)");
}

// A bound that a header states with no mode holds as it is in the directed roundings; one stated for the default mode
// doubles there.
TEST(RangeJudge, DoublesABoundInADirectedRoundingOnlyWhereItSaysSo) {
  const CallerMode& downward = kModes[4];
  constexpr Bound kHeld{.ulps = 2}, kDoubled{.ulps = 2, .directed = InDirected::kDoubles};
  constexpr float kThreeOff = 1 + 3 * 0x1p-23f;
  EXPECT_FALSE(Within<float>(kThreeOff, Expected{1}, kHeld, kDefault));
  EXPECT_FALSE(Within<float>(kThreeOff, Expected{1}, kHeld, downward));
  EXPECT_FALSE(Within<float>(kThreeOff, Expected{1}, kDoubled, kDefault));
  EXPECT_TRUE(Within<float>(kThreeOff, Expected{1}, kDoubled, downward));
}

// Under denormals-are-zero a subnormal input is read the one way that the family's bound says, never whichever fits.
TEST(RangeJudge, ReadsASubnormalUnderDazOneWay) {
  constexpr float kSubnormal = 0x1p-140f;
  const auto judge = [&](UnderDaz reading, float got) {
    Judge judge("a copy of a subnormal", Bound{.ulps = 0, .flushes = false, .underDaz = reading});
    judge.Check(
        kDaz, 1, 0, got,
        [&](const Reading& read) { return Expected{static_cast<long double>(read.Value(kSubnormal))}; },
        [] { return std::string("src 0x1p-140"); });
  };
  const char* const kOff = "1 of 1 outputs off their formula (DAZ 1)";
  judge(UnderDaz::kAsZero, 0);
  EXPECT_NONFATAL_FAILURE(judge(UnderDaz::kAsZero, kSubnormal), kOff);
  judge(UnderDaz::kAsItself, kSubnormal);
  EXPECT_NONFATAL_FAILURE(judge(UnderDaz::kAsItself, 0), kOff);
  judge(UnderDaz::kComparedAsZero, kSubnormal);
  EXPECT_NONFATAL_FAILURE(judge(UnderDaz::kComparedAsZero, 0), kOff);
}

// The sign of a zero counts where the formula fixes it, a flush-to-zero's zero included.
TEST(RangeJudge, JudgesTheSignOfAZeroWhereTheFormulaFixesIt) {
  constexpr Bound kSigned{.ulps = 1, .signOfZero = true};
  EXPECT_FALSE(Within<float>(-0.0f, Expected{0}, kExact, kDefault));
  EXPECT_TRUE(Within<float>(0.0f, Expected{0}, kExact, kDefault));
  EXPECT_FALSE(Within<float>(0.0f, Expected{-0.0L}, kSigned, kDefault));
  EXPECT_FALSE(Within<float>(-0.0f, Expected{0x1p-130L}, kSigned, kFtz));
  EXPECT_TRUE(Within<float>(0.0f, Expected{0x1p-130L}, kSigned, kFtz));
  EXPECT_TRUE(Within<float>(-0.0f, Expected{0}, kFewUlps, kDefault));
}

// A call that the header refuses must give its refusal.
TEST(RangeJudge, HoldsACallToItsRefusal) {
  const auto judge = [](VekResult given) {
    Family<float, Placed<float>> family = OneArray<float, float>([=](const float*, float* dst, int len) {
      std::fill(dst, dst + len, 0.0f);
      return given;
    });
    family.formula = [](const Reading&, const Placed<float>&, int, int, const CallerMode&) { return Expected{0}; };
    family.refuses = [](const Placed<float>& src, const CallerMode&) { return src[0] == 0; };
    family.refusal = vekResultZeroDivisor;
    family.draw = [](Random& random, int len) { return Placed<float>(random, len, [](Random&) { return 0.0f; }); };
    family.lengths = {1};
    family.rounds = 1;
    JudgeExport("a refusal", kExact, family);
  };
  judge(vekResultZeroDivisor);
  EXPECT_NONFATAL_FAILURE(judge(vekResultOk), "returns 0, not");
}

}  // namespace
}  // namespace vek::test
