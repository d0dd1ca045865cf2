/*
 * Checks the conversions between half-precision words and floats or 16-bit integers. The models
 * decode a word arithmetically and find the word for a value by searching those decoded
 * magnitudes, so they share no code with the conversions. ExpectOnBothPaths calls the hardware and
 * the software routine directly on the same input, under an unusual MXCSR, and the sweeps then go
 * through the exports. Separate tests pin down NaN payloads, the flags left behind and the
 * rejected mode.
 */
#include "core/convert_half.h"

#include <numeric>

#include <gtest/gtest.h>

#include "tests/core/rounding_oracle.h"
#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"
#include "veks/convert.h"

namespace vek::test {
namespace {

constexpr int kInfinity = 0x7c00, kSign = 0x8000;
// Mode 7 is expected to truncate: the tests treat every mode here but nearest-even that way.
constexpr VekRoundingMode kModes[] = {vekRoundingTowardZero, vekRoundingNearestEven, VekRoundingMode{7}};
// Results must not change when the caller rounds upward and flushes subnormals.
constexpr uint32_t kOddEnvironment = mxcsr::kMasks | mxcsr::kUpward | mxcsr::kFlushToZero;

// Takes the word of infinity for 2^16, the next value of the series.
double MagnitudeOf(int h) { return h < 1024 ? std::ldexp(h, -24) : std::ldexp(1024 + h % 1024, h / 1024 - 25); }

// For 0x4100 the magnitude is 16 * 1024 + 256, so the value is 1280 * 2^-9 = 2.5; 0xc100 gives
// -2.5.
float ValueOf(Vek16f h) {
  const int magnitude = h & ~kSign;
  const float value = magnitude < kInfinity ? MagnitudeOf(magnitude) : magnitude == kInfinity ? INFINITY : NAN;
  return h & kSign ? -value : value;
}

// By bisection among the halves.
Vek16f HalfOf(float x, bool nearest) {
  const double a = std::abs(x);
  int h = 0;
  // Words without the sign bit grow with their value, so this ends at the largest finite word not
  // above a, at most 0x7bff, which is 65504.
  for (int step = 1 << 14; step; step /= 2)
    if (h + step < kInfinity && MagnitudeOf(h + step) <= a) h += step;
  // Adding 1 to the word steps to the next value, across exponents too. Above 65504 the next is
  // taken as 65536, so the middle is 65520; that tie goes up to infinity because 0x7bff is odd.
  // Truncation leaves finite input at 65504, and only an infinity becomes 0x7c00.
  const double middle = (MagnitudeOf(h) + MagnitudeOf(h + 1)) / 2;
  h += std::isinf(x) || (nearest && (a > middle || (a == middle && h % 2)));
  return h | (std::signbit(x) ? kSign : 0);
}

// A NaN gives 0. Clamping the scale changes no result: 65504 * 2^-60 still vanishes, and the
// smallest half, 2^-24, times 2^60 still saturates. It keeps the factor finite and nonzero, and
// INT_MIN from being negated.
int16_t IntegerOf(Vek16f h, bool nearest, int scaleFactor) {
  if (std::isnan(ValueOf(h))) return 0;
  return RoundedProduct(ValueOf(h), std::ldexp(1.0L, -std::clamp(scaleFactor, -60, 60)),
                        nearest ? vekRoundingNearestEven : vekRoundingTowardZero, INT16_MIN, INT16_MAX);
}

template <class T>
std::vector<T> EveryWord() {
  std::vector<T> words(1 << 16);
  // For int16_t the count wraps from 32767 to -32768, so every bit pattern occurs once.
  std::iota(words.begin(), words.end(), 0);
  return words;
}

template <class Src, class Oracle, class... Arguments>
void ExpectOnBothPaths(const std::vector<Src>& src, Oracle oracle, Arguments... arguments) {
  std::vector<decltype(oracle(src[0]))> want(src.size()), hard(src.size()), soft(src.size());
  // The oracle runs before the register is changed, since its own floating-point arithmetic would
  // be affected.
  std::transform(src.begin(), src.end(), want.begin(), oracle);
  RunUnderMxcsr(kOddEnvironment, [&] {
    ConvertF16c(src.data(), hard.data(), src.size(), arguments...);
    ConvertSoft(src.data(), soft.data(), src.size(), arguments...);
  });
  EXPECT_TRUE(SameValues(hard, want));
  EXPECT_TRUE(SameValues(soft, want));
}

TEST(ConvertHalf, ToFloat) {
  ExpectOnBothPaths(EveryWord<Vek16f>(), ValueOf);
  SWEEP(veksConvert_16f32f, ValueOf, In(), Out(), Len());
}

TEST(ConvertHalf, FromFloatsAndIntegers) {
  std::vector<float> floats = {INFINITY, -INFINITY, 1e10f, 65536, 1e-40f};
  for (int h = 0; h < kInfinity; ++h) {
    // The ties and their nearest float neighbours, where a rounding error shows. Between 1 and the
    // next half the tie is 1 + 2^-11: to nearest it goes to the even 0x3c00, and the float just
    // above it to 0x3c01.
    const float value = MagnitudeOf(h), middle = (value + MagnitudeOf(h + 1)) / 2;
    floats.insert(floats.end(), {-value, middle, -std::nextafter(middle, 0.0f), std::nextafter(middle, 1e9f)});
  }
  for (const VekRoundingMode mode : kModes) {
    const bool nearest = mode == vekRoundingNearestEven;
    const auto half = [=](float x) { return HalfOf(x, nearest); };
    ExpectOnBothPaths(floats, half, nearest);
    ExpectOnBothPaths(EveryWord<int16_t>(), half, nearest);
    SWEEP(veksConvert_32f16f, half, In(Uniform<float>(-7e4, 7e4)), Out(), Len(), mode);
    SWEEP(veksConvert_16s16f, half, In(), Out(), Len(), mode);

    // A negative signaling NaN whose payload keeps only its lowest bit in a half. The hardware
    // sets the quiet bit and gives 0xfe01 in every mode; the software does so only when it
    // truncates, and gives 0xffff to nearest.
    const float nan = std::bit_cast<float>(0xff802000);
    Vek16f hard, soft;
    ConvertF16c(&nan, &hard, 1, nearest);
    ConvertSoft(&nan, &soft, 1, nearest);
    EXPECT_EQ(hard, 0xfe01);
    EXPECT_EQ(soft, nearest ? 0xffff : 0xfe01);
  }
}

TEST(ConvertHalf, ToIntegers) {
  const auto halves = EveryWord<Vek16f>();
  for (const VekRoundingMode mode : kModes) {
    const bool nearest = mode == vekRoundingNearestEven;
    for (int sf : {INT_MIN, -39, -38, -23, -15, -14, -13, 0, 2, 16, 17, 127, INT_MAX}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", scale factor " << sf);
      const auto integer = [=](Vek16f h) { return IntegerOf(h, nearest, sf); };
      // The two routines are called directly only from kLowestHalfScale up; the export is swept at
      // every scale factor.
      if (sf >= kLowestHalfScale) ExpectOnBothPaths(halves, integer, nearest, sf);
      SWEEP_WITH({.minLength = sf == 0 ? 1 : 1000}, veksConvert_16f16s_Sfs, integer, In(), Out(), Len(), mode, sf);
    }
  }
}

// Rounding to nearest in software sets the rounding field, and reloads the caller's word whole if it had to; the
// truncating software path leaves the register alone. The hardware path gives back the field and keeps the flags
// raised, but for the invalid-operation flag. 0x5f80 rounds upward, and 2.5 raises the precision flag.
TEST(ConvertHalf, FlagsRaisedInTheCall) {
  const Vek16f x = 0x4100;
  int16_t n;
  const struct {
    bool soft, nearest;
    uint32_t before, after;
  } cases[] = {{true, true, 0x5f80, 0x5f80},
               {true, true, 0x1f80, 0x1fa0},
               {true, false, 0x5f80, 0x5fa0},
               {false, true, 0x5f80, 0x5fa0},
               {false, false, 0x1f00, 0x1f20}};
  for (auto [soft, nearest, before, after] : cases) {
    const auto convert = [&] { soft ? ConvertSoft(&x, &n, 1, nearest, 0) : ConvertF16c(&x, &n, 1, nearest, 0); };
    EXPECT_EQ(MxcsrAfter(before, convert), after)
        << (soft ? "software, " : "hardware, ") << nearest << ", " << std::hex << before;
    // Truncation and ties to even both give 2, while the upward rounding of 0x5f80 would give 3 if
    // it leaked in.
    EXPECT_EQ(n, 2);
  }
}

TEST(ConvertHalf, RejectsHalfAway) {
  Vek16f h = 0;
  int16_t n = 0;
  EXPECT_EQ(veksConvert_16s16f(&n, &h, 1, vekRoundingHalfAwayFromZero), vekResultUnsupportedRounding);
  EXPECT_EQ(veksConvert_16f16s_Sfs(&h, &n, 1, vekRoundingHalfAwayFromZero, 0), vekResultUnsupportedRounding);
  // The length is checked before the mode.
  EXPECT_EQ(veksConvert_16s16f(&n, &h, 0, vekRoundingHalfAwayFromZero), vekResultBadLength);
}

}  // namespace
}  // namespace vek::test
