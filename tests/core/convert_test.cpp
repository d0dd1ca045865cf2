/*
 * Checks the general conversions between integers, floats and doubles, with and without a scale
 * factor, which multiplies by 2^-sf. Each sweep helper builds a model of one element and runs it
 * against an export over the modes and scale factors where the behaviour changes. RoundedProduct
 * and Scaled supply the expected roundings, Factor the multiplier that a conversion to integers
 * really applies, and NanResult what a NaN becomes. The remaining tests vary the caller's MXCSR,
 * and check that results do not depend on it and which flags survive the call.
 */
#include "veks/convert.h"

#include <cfloat>
#include <functional>

#include <gtest/gtest.h>

#include "tests/core/rounding_oracle.h"
#include "tests/support/exact.h"
#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"

namespace vek::test {
namespace {

// Mode -1 stands for values outside the named modes. The conversions that accept it must round
// half away from zero; the one to 64-bit integers refuses it.
constexpr VekRoundingMode kModes[] = {vekRoundingTowardZero, vekRoundingNearestEven, vekRoundingHalfAwayFromZero,
                                      VekRoundingMode{-1}};

// The whole sweep for each kind of loop; one long array for the scale factors that only change a constant.
SweepOptions OptionsFor(int scaleFactor) {
  const bool whole = (scaleFactor >= -1 && scaleFactor <= 1) || scaleFactor == INT_MAX;
  return {.minLength = whole ? 1 : 1000, .offsetsPerLength = 1};
}

template <class Src, class Dst>
void SweepUnscaled(VekResult (*convert)(const Src*, Dst*, int)) {
  const auto nearest = [](Src x) {
    // Integers that do not fit saturate: -5 becomes 0 as an unsigned byte.
    if constexpr (std::integral<Dst>) return Saturated<Dst>(x);
    // Doubles beyond the range of float, infinities included, end at FLT_MAX with their sign
    // instead of becoming infinite. A NaN passes through the clamp, because both of its
    // comparisons are false.
    if constexpr (std::same_as<Src, double>) x = std::clamp<double>(x, -FLT_MAX, FLT_MAX);
    // An 80-bit long double holds each source value exactly, 64-bit integers included, so the cast
    // to Dst is the only rounding.
    return static_cast<Dst>(static_cast<long double>(x));
  };
  SWEEP_WITH({.anyByteOffset = true}, convert, nearest, In(), Out(), Len());
}

TEST(Convert, Unscaled) {
  // The exports differ in type, so a fold over the comma operator instantiates the helper for each
  // in turn.
  const auto sweep = [](auto... converts) { (SweepUnscaled(converts), ...); };
  sweep(veksConvert_8s32f, veksConvert_8u32f, veksConvert_16s32f, veksConvert_16u32f, veksConvert_32s32f,
        veksConvert_32s64f, veksConvert_64s64f, veksConvert_32f64f, veksConvert_64f32f);
  sweep(veksConvert_8s16s, veksConvert_16s32s, veksConvert_8s8u, veksConvert_32s16s);
}

// Scale factors outside lowest to highest must act as the nearer bound, so the list takes both
// bounds, their inner neighbours and the extremes of int.
template <class Src, class Dst>
void SweepScaledToFloat(VekResult (*convert)(const Src*, Dst*, int, int), int lowest, int highest) {
  for (int sf : {INT_MIN, lowest, lowest + 1, -1, 0, 7, 127, highest - 1, highest, INT_MAX}) {
    SCOPED_TRACE(sf);
    // The factor is formed in Dst, so it can leave that type's range: for floats, -128 gives
    // infinity and 150 gives zero. Clamping first also avoids negating INT_MIN.
    const Dst factor = std::ldexp(Dst{1}, -std::clamp(sf, lowest, highest));
    // Zero has its own case because zero times an infinite factor would be NaN. An integer too
    // wide for Dst is rounded by the cast, before scaling: 2^24 + 1 becomes 2^24 as a float.
    const auto product = [=](Src x) { return x == 0 ? 0 : static_cast<Dst>(x) * factor; };
    SWEEP_WITH(OptionsFor(sf), convert, product, In(), Out(), Len(), sf);
  }
}

TEST(Convert, ScaledToFloat) {
  SweepScaledToFloat(veksConvert_16s32f_Sfs, -128, 150);
  SweepScaledToFloat(veksConvert_32s32f_Sfs, -96, 126);
  SweepScaledToFloat(veksConvert_16s64f_Sfs, -1008, 1022);
  SweepScaledToFloat(veksConvert_32s64f_Sfs, -992, 1022);
}

// The multiplier that the model uses for a conversion to integers, with the limits that depend on
// the pair of types.
template <class Src, class Dst>
long double Factor(int sf) {
  // From -128 down the factor is FLT_MAX, not 2^128, and the difference can show: 2^-128 times
  // FLT_MAX is just under 1 and truncates to 0, where 2^128 would give 1.
  if (std::same_as<Src, float>) return sf <= -128 ? FLT_MAX : sf >= 150 ? 0 : std::ldexp(1.0L, -sf);
  // Here ldexp works in double on purpose: at -1024 the factor overflows to infinity, and at 1075
  // it underflows to zero.
  if (std::same_as<Dst, int64_t>) return std::ldexp(1.0, -std::clamp(sf, -1024, 1075));
  // In long double both bounds stay finite and nonzero, so larger scale factors repeat the result
  // of 2^1008 or 2^-1022.
  return std::ldexp(1.0L, -std::clamp(sf, -1008, 1022));
}

// What a NaN becomes: the lowest value of the type, the highest under half away and the lowest
// otherwise, or the highest for a positive NaN and the lowest for a negative one. For unsigned
// types the lowest is 0.
enum NanResult { kLowest, kHighestIfHalfAway, kBySign };

template <class Src, class Dst>
void SweepToInteger(VekResult (*convert)(const Src*, Dst*, int, VekRoundingMode, int), NanResult nan) {
  using Limits = std::numeric_limits<Dst>;
  for (const VekRoundingMode mode : kModes) {
    // Any mode other than the first two counts as half away, which is how -1 gets its expected
    // result.
    const bool halfAway = mode != vekRoundingTowardZero && mode != vekRoundingNearestEven;
    // This conversion returns an error for -1, which DoubleToInteger checks.
    if (sizeof(Dst) == 8 && mode < 0) continue;
    // The values sit on and beside the limits in Factor, such as 149 and 150 for floats or -1024
    // and -1023 for 64-bit results, so that a limit off by one shows.
    for (int sf : {INT_MIN, -1024, -1023, -1008, -128, -127, -1, 0, 9, 127, 149, 150, 190, 1022, 1023, 1075, INT_MAX}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", scale factor " << sf);
      const auto rounded = [=](Src x) -> Dst {
        if (!std::isnan(x)) return RoundedProduct(x, Factor<Src, Dst>(sf), mode, Limits::min(), Limits::max());
        const bool highest = nan == kBySign ? !std::signbit(x) : nan == kHighestIfHalfAway && halfAway;
        return highest ? Limits::max() : Limits::min();
      };
      SWEEP_WITH(OptionsFor(sf), convert, rounded, In(NearTies<Src>(sf)), Out(), Len(), mode, sf);
    }

    // The results owe nothing to the caller's environment, or to dst being apart from src.
    const auto src = Generate(203, NearTies<Src>(1));
    std::vector<Dst> want(src.size());
    // The reference comes from the export itself in the ordinary environment; the sweep above has
    // already compared it with the model.
    convert(src.data(), want.data(), src.size(), mode, 1);
    // With invalid operations unmasked, one that the conversion let happen would trap and end the
    // test, not just set a flag.
    for (uint32_t word : {mxcsr::kMasks | mxcsr::kUpward, mxcsr::kMasks & ~mxcsr::kInvalidMask,
                          mxcsr::kMasks | mxcsr::kTowardZero | mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero}) {
      auto buffer = src;
      // The output overlays the front of its own input. No Dst here is wider than its Src, so
      // element n of the output never reaches past element n of the input, and it always fits.
      Dst* const dst = reinterpret_cast<Dst*>(buffer.data());
      const uint32_t after = MxcsrAfter(word, [&] { convert(buffer.data(), dst, src.size(), mode, 1); });
      // The control bits must come back and the invalid-operation flag must stay clear; other
      // flags, such as precision, may remain.
      EXPECT_EQ(after & (mxcsr::kControl | mxcsr::kInvalidFlag), word);
      // Only the converted bytes are compared, since narrower results leave old source bytes
      // behind them.
      EXPECT_EQ(std::memcmp(dst, want.data(), want.size() * sizeof(Dst)), 0) << word;
    }
  }
}

TEST(Convert, FloatToInteger) {
  SweepToInteger(veksConvert_32f8s_Sfs, kHighestIfHalfAway);
  SweepToInteger(veksConvert_32f8u_Sfs, kHighestIfHalfAway);
  SweepToInteger(veksConvert_32f16s_Sfs, kLowest);
  SweepToInteger(veksConvert_32f16u_Sfs, kLowest);
  SweepToInteger(veksConvert_32f32s_Sfs, kBySign);
}

// The rule for NaN belongs to the pair of types, not to the destination: from double, 16-bit
// results follow the mode, while from float they are always the lowest value.
TEST(Convert, DoubleToInteger) {
  SweepToInteger(veksConvert_64f8s_Sfs, kHighestIfHalfAway);
  SweepToInteger(veksConvert_64f8u_Sfs, kHighestIfHalfAway);
  SweepToInteger(veksConvert_64f16s_Sfs, kHighestIfHalfAway);
  SweepToInteger(veksConvert_64f16u_Sfs, kHighestIfHalfAway);
  SweepToInteger(veksConvert_64f32s_Sfs, kHighestIfHalfAway);
  SweepToInteger(veksConvert_64f64s_Sfs, kLowest);

  const double x = 1;
  int64_t n;
  for (int mode : {-1, 3})
    EXPECT_EQ(veksConvert_64f64s_Sfs(&x, &n, 1, VekRoundingMode{mode}, 0), vekResultBadRoundingMode);
  // The length is checked before the mode.
  EXPECT_EQ(veksConvert_64f64s_Sfs(&x, &n, 0, VekRoundingMode{3}, 0), vekResultBadLength);
}

// Scale factors whose power of two one multiplication would lose to the caller's mode: 2^-127 to 2^-149, subnormal
// as floats, under either flush, and from 2^1024 up, which the directed roundings would keep finite. Each product is
// normal or saturates, so no flush of its own comes in.
template <class Src, class Dst>
void ExpectScaledUnder(VekResult (*convert)(const Src*, Dst*, int, VekRoundingMode, int), std::vector<uint32_t> words,
                       std::vector<Src> src, std::vector<int> scaleFactors, long double factorOf(int)) {
  using Limits = std::numeric_limits<Dst>;
  for (const uint32_t word : words) {
    for (const int sf : scaleFactors) {
      for (const VekRoundingMode mode : {vekRoundingTowardZero, vekRoundingNearestEven, vekRoundingHalfAwayFromZero}) {
        SCOPED_TRACE(testing::Message() << "word " << std::hex << word << std::dec << ", mode " << mode << ", sf "
                                        << sf);
        std::vector<Dst> got(src.size());
        // Only the call runs under the given word. The expected values are computed afterwards, in
        // the test's own environment, and the returned register is not needed here.
        MxcsrAfter(word, [&] { convert(src.data(), got.data(), src.size(), mode, sf); });
        for (size_t n = 0; n < src.size(); ++n)
          EXPECT_EQ(got[n], RoundedProduct(src[n], factorOf(sf), mode, Limits::min(), Limits::max())) << src[n];
      }
    }
  }
}

TEST(Convert, FactorsBeyondOneStep) {
  // Flush-to-zero alone may still flush the halving that forms the factor of half away to 8 bits or to 16u.
  const std::vector<uint32_t> readAsZero = {mxcsr::kMasks | mxcsr::kDenormalsAreZero,
                                            mxcsr::kMasks | mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero};
  const std::vector<uint32_t> flushes = {mxcsr::kMasks | mxcsr::kDenormalsAreZero, mxcsr::kMasks | mxcsr::kFlushToZero,
                                         mxcsr::kMasks | mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero};
  const auto exact = [](int sf) { return std::ldexp(1.0L, -sf); };
  // Large enough to leave small results that a lost factor would turn into 0. At 127 the first is
  // just under 2, truncating to 1 and rounding to 2. At 128 the fourth is -0.5, which goes to -1
  // half away in the signed types and to 0 to nearest.
  const std::vector<float> floats = {0x1.fffffep+127f, -0x1.7ffffep+127f, 0x1.8p+126f, -0x1p+127f, 0};
  const std::vector<int> subnormalFloats = {127, 128, 129, 149};
  ExpectScaledUnder(veksConvert_32f8s_Sfs, readAsZero, floats, subnormalFloats, exact);
  ExpectScaledUnder(veksConvert_32f8u_Sfs, readAsZero, floats, subnormalFloats, exact);
  ExpectScaledUnder(veksConvert_32f16s_Sfs, readAsZero, floats, subnormalFloats, exact);
  ExpectScaledUnder(veksConvert_32f16u_Sfs, readAsZero, floats, subnormalFloats, exact);
  ExpectScaledUnder(veksConvert_32f32s_Sfs, readAsZero, floats, subnormalFloats, exact);
  // At 149 the third value becomes -2.5, which gives -2 to nearest and -3 half away, while DBL_MAX
  // saturates.
  ExpectScaledUnder(veksConvert_64f32s_Sfs, flushes, {DBL_MAX, 0x1.8p+160, -0x1.4p+150, 0x1.4p+127, 0}, subnormalFloats,
                    exact);

  // From 2^1024 up the factor counts as infinite, so every nonzero source saturates. At -1024 even
  // 2^-1074 must do so, though the exact product, 2^-50, would round to 0.
  const auto infinite = [](int) { return static_cast<long double>(INFINITY); };
  ExpectScaledUnder(veksConvert_64f64s_Sfs, {mxcsr::kMasks | mxcsr::kDownward, mxcsr::kMasks | mxcsr::kTowardZero},
                    {0x1p-1074, -0x1p-1022, 2.5, -DBL_MAX, 0}, {-1024, -2000, INT_MIN}, infinite);
}

// Where a conversion had to change the register, or raised the invalid-operation flag, the caller's word comes back
// whole; otherwise the flags that it raised stay. Half away from zero from float to 8 bits or to 16u drops them only
// for the invalid-operation flag. 0x5f80 rounds upward, 0x1f00 does not mask invalid operations, and each number
// raises the precision flag.
TEST(Convert, FlagsRaisedInTheCall) {
  // A length of 1 converts the number alone, a length of 2 adds the NaN, and doubles + 1 is the
  // NaN by itself.
  const float floats[] = {2.4f, NAN}, half = 2.5f;
  const double doubles[] = {2.4, NAN};
  uint8_t unsignedBytes[2];
  int16_t shorts[2];
  int64_t longs[2];
  // 0x1f80 already rounds to nearest, so such a conversion has nothing to change and its precision
  // flag, 0x20, stays: 0x1fa0. From 0x5f80 it must change the rounding field, and restoring the
  // word drops the flag.
  const struct {
    const char* call;
    uint32_t before, after;
    std::function<void()> convert;
  } cases[] = {
      {"32f16s nearest", 0x5f80, 0x5f80, [&] { veksConvert_32f16s_Sfs(&half, shorts, 1, vekRoundingNearestEven, 0); }},
      {"32f16s nearest", 0x1f80, 0x1fa0, [&] { veksConvert_32f16s_Sfs(&half, shorts, 1, vekRoundingNearestEven, 0); }},
      {"32f16s NaN", 0x1f80, 0x1f80, [&] { veksConvert_32f16s_Sfs(floats, shorts, 2, vekRoundingTowardZero, 0); }},
      {"32f8u half away", 0x5f80, 0x5fa0,
       [&] { veksConvert_32f8u_Sfs(floats, unsignedBytes, 1, vekRoundingHalfAwayFromZero, 0); }},
      {"32f8u half away NaN", 0x5f80, 0x5f80,
       [&] { veksConvert_32f8u_Sfs(floats, unsignedBytes, 2, vekRoundingHalfAwayFromZero, 0); }},
      {"64f16s nearest", 0x5f80, 0x5f80,
       [&] { veksConvert_64f16s_Sfs(doubles, shorts, 1, vekRoundingNearestEven, 0); }},
      {"64f16s nearest", 0x1f80, 0x1fa0,
       [&] { veksConvert_64f16s_Sfs(doubles, shorts, 1, vekRoundingNearestEven, 0); }},
      {"64f16s half away", 0x1f80, 0x1f80,
       [&] { veksConvert_64f16s_Sfs(doubles, shorts, 1, vekRoundingHalfAwayFromZero, 0); }},
      {"64f64s NaN", 0x5f80, 0x5f80, [&] { veksConvert_64f64s_Sfs(doubles + 1, longs, 1, vekRoundingNearestEven, 0); }},
      {"64f64s unmasked", 0x1f00, 0x1f00,
       [&] { veksConvert_64f64s_Sfs(doubles, longs, 1, vekRoundingNearestEven, 0); }},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MxcsrAfter(c.before, c.convert), c.after) << c.call << " from " << std::hex << c.before;
}

// Half of the values have their low bits cleared, which makes ties.
template <class T>
T OftenRound(Random& random) {
  // The mask clears 0 to 8 * sizeof(T) - 1 low bits. With 8 cleared the value is a multiple of
  // 256, and at scale factor 9 every odd multiple is a tie, which random low bits would rarely
  // produce.
  return Mixed<T>(random) & (random() % 2 ? ~uint64_t{0} << random() % (8 * sizeof(T)) : ~uint64_t{0});
}

template <class Src, class Dst>
void SweepNarrowing(VekResult (*convert)(const Src*, Dst*, int, VekRoundingMode, int)) {
  for (const VekRoundingMode mode : kModes) {
    for (int sf : ScaleFactors(8 * sizeof(Dst), 8 * sizeof(Src))) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", scale factor " << sf);
      // The model treats scale factors above 63 as 63.
      const auto scaled = [=](Src x) { return Scaled<Dst>(x, std::min(sf, 63), mode); };
      SWEEP_WITH(OptionsFor(sf), convert, scaled, In(OftenRound<Src>), Out(), Len(), mode, sf);
    }
  }
}

TEST(Convert, ScaledNarrowing) {
  SweepNarrowing(veksConvert_8u8s_Sfs);
  SweepNarrowing(veksConvert_16s8s_Sfs);
  SweepNarrowing(veksConvert_64s32s_Sfs);
  // This export takes no rounding mode, so it does not fit the helper and is swept here with the
  // default mode of Scaled.
  for (int sf : ScaleFactors(16, 32)) {
    const auto scaled = [=](int32_t x) { return Scaled<int16_t>(x, sf); };
    SWEEP_WITH(OptionsFor(sf), veksConvert_32s16s_Sfs, scaled, In(OftenRound<int32_t>), Out(), Len(), sf);
  }
}

}  // namespace
}  // namespace vek::test
