// The thresholds that compute: complex magnitudes and reciprocals.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"
#include "veks/threshold.h"

namespace vek::test {
namespace {

using Wide = std::complex<long double>;

template <class T>
Wide Widen(T x) {
  if constexpr (ComplexElement<T>) return Wide(x.re, x.im);
  if constexpr (!ComplexElement<T>) return Wide(x);
}

template <class T>
auto Within(long double tolerance) {
  return [=](T got, T want) {
    const long double slack = tolerance * std::abs(Widen(want)) + 2.0L * std::numeric_limits<Part<T>>::denorm_min();
    return SameValue(got, want) || (std::isfinite(slack) && std::abs(Widen(got) - Widen(want)) <= slack);
  };
}

// Magnitudes from 2^low to 2^high, and now and then a zero.
template <class T>
Generator<T> Spread(int low, int high) {
  return [=](Random& random) {
    const int exponent = std::uniform_int_distribution(low, high)(random);
    const bool zero = random() % 16 == 0;
    const auto part = [&]() -> Part<T> {
      return (zero ? 0 : std::ldexp(Uniform<double>(0.5, 1)(random), exponent)) * (random() % 2 ? 1 : -1);
    };
    if constexpr (ComplexElement<T>) return T{part(), part()};
    if constexpr (!ComplexElement<T>) return part();
  };
}

template <class Z>
Z Clamped(Z z, Part<Z> level, bool greater) {
  const long double m = std::norm(Widen(z)), square = 1.0L * level * level;
  if (greater ? m <= square : m >= square) return z;
  if (m == 0) return {level, z.im};
  if (level == 0) return {};
  const auto part = [&](long double c) -> Part<Z> {
    if constexpr (!std::integral<Part<Z>>) return c * level / std::sqrt(m);
    // The root of c²·level²/m, down or up. These products are exact.
    long double root = std::floor(std::sqrt(c * c * square / m));
    if (root * root * m > c * c * square) --root;
    return std::copysign(root + (!greater && root * root * m < c * c * square), c);
  };
  return {part(z.re), part(z.im)};
}

template <class Z>
void SweepClamp(auto apart, auto inPlace, Part<Z> level, bool greater, Generator<Z> make, long double tolerance,
                auto... relation) {
  SCOPED_TRACE(testing::Message() << (greater ? "above " : "below ") << level);
  const auto clamped = [=](Z z) { return Clamped(z, level, greater); };
  SWEEP(apart, clamped, In(make), Out(Within<Z>(tolerance)), Len(), level, relation...);
  SWEEP(inPlace, clamped, InOut(make, Within<Z>(tolerance)), Len(), level, relation...);
}

TEST(ThresholdMagnitude, ClampsIntegersExactly) {
  for (const int16_t level : {0, 5, 100, 32767}) {
    const Generator<Vek16sc> make = level == 5 ? Uniform<Vek16sc>(-12, 12) : Mixed<Vek16sc>;
    SweepClamp(veksThreshold_LT_16sc, veksThreshold_LT_16sc_I, level, false, make, 0);
    SweepClamp(veksThreshold_GT_16sc, veksThreshold_GT_16sc_I, level, true, make, 0);
    SweepClamp(veksThreshold_16sc, veksThreshold_16sc_I, level, true, make, 0, vekRelationGreater);
  }
}

// A floor copies the blocks that hold no element below it in a loop of its own and hands the rest to another at the
// first that does: one element below it, at every place of every length up to five blocks, apart over a destination
// of junk and in place. A zero is raised to {level, 0}.
TEST(ThresholdMagnitude, RaisesALoneIntegerElementWhereverItLies) {
  constexpr int16_t kLevel = 5;
  const Vek16sc large{-1000, 777}, raised{kLevel, 0};
  for (int len = 1; len <= 41; ++len) {
    for (int at = 0; at < len; ++at) {
      SCOPED_TRACE(testing::Message() << "length " << len << ", zero at " << at);
      std::vector<Vek16sc> src(len, large), want(len, large), dst(len, Vek16sc{0x5555, 0x5555});
      src[at] = Vek16sc{0, 0};
      want[at] = raised;
      ASSERT_EQ(veksThreshold_LT_16sc(src.data(), dst.data(), len, kLevel), vekResultOk);
      for (int n = 0; n < len; ++n) ASSERT_TRUE(SameValue(dst[n], want[n])) << n;
      ASSERT_EQ(veksThreshold_16sc_I(src.data(), len, kLevel, vekRelationLess), vekResultOk);
      for (int n = 0; n < len; ++n) ASSERT_TRUE(SameValue(src[n], want[n])) << n;
    }
  }
}

TEST(ThresholdMagnitude, ClampsFloats) {
  // Among these, squares of levels and of elements that are subnormal or overflow.
  for (const float level : {0.0f, 2.5f, 1e-10f, 1e-21f, 1e20f}) {
    const auto make = level == 2.5f ? Spread<Vek32fc>(-2, 3) : Spread<Vek32fc>(-72, 100);
    SweepClamp(veksThreshold_LT_32fc, veksThreshold_LT_32fc_I, level, false, make, 0x1p-20);
    SweepClamp(veksThreshold_GT_32fc, veksThreshold_GT_32fc_I, level, true, make, 0x1p-20);
    SweepClamp(veksThreshold_32fc, veksThreshold_32fc_I, level, false, make, 0x1p-20, vekRelationLess);
  }
  // From 2^-400 on, among squares and quotients of squares that leave the normal range, short of squares that both
  // overflow or underflow to zero: those are compared as they are.
  for (const double level : {0.0, 2.5, 0x1p-400, 0x1p10, 0x1p200}) {
    const auto make = level == 2.5 ? Spread<Vek64fc>(-5, 5) : Spread<Vek64fc>(-500, 500);
    SweepClamp(veksThreshold_LT_64fc, veksThreshold_LT_64fc_I, level, false, make, 4 * DBL_EPSILON);
    SweepClamp(veksThreshold_GT_64fc, veksThreshold_GT_64fc_I, level, true, make, 4 * DBL_EPSILON);
    SweepClamp(veksThreshold_64fc, veksThreshold_64fc_I, level, true, make, 4 * DBL_EPSILON, vekRelationGreater);
  }
}

// Each of these is clamped in every mode of the caller, in each form, beside an element whose factor is in range,
// and raises no invalid: the squares, or the quotient of the level's square by the element's, leave the normal range.
// The last four levels lie at each end of those whose range is told from their bits alone, and just beyond. The
// squares of the next five elements underflow, and so do some of their levels': each is compared by its magnitude. The
// last three are subnormal, below huge levels: each is raised to the level, and not to an infinity.
TEST(ThresholdMagnitude, ClampsDoublesWhoseSquaresLeaveTheRange) {
  const struct {
    Vek64fc z;
    double level;
    bool greater, subnormalSquare, subnormalParts = false;
  } cases[] = {
      {{0x1p-502, 0}, 0x1p10, false, false},
      {{0x1p-400, 0}, 0x1p200, false, false},
      {{0x1p400, 0}, 0x1p-400, true, false},
      {{1e200, 0}, 1, true, false},
      {{-0x1p300, 0x1p299}, 0x1p-300, true, false},
      {{3, -4}, 1e300, false, false},
      {{0x1p-500, -0x1p-560}, 0x1p500, false, false},
      {{0x1.8p-537, 0}, 1, false, true},
      {{0x1p600, -0x1p599}, 0x1p300, true, false},
      {{-0x1p-100, 0x1p-90}, 0x1p520, false, false},
      {{0, -0.0}, 0x1.8p-520, false, false},
      {{0, 0}, 0x1p-540, false, false},
      {{4, 3}, 0x1p-511, true, false},
      {{4, 3}, 0x1.fp-512, true, false},
      {{0x1p-99, 0}, 0x1.fp510, false, false},
      {{0x1p-99, 0}, 0x1p511, false, false},
      {{0x1.f1582efdec963p-626, 0x1.2717acbcfe6e5p-781}, 0x1.3aaf2ac9fcca4p-936, false, false},
      {{-0x1p-600, 0x1p-600}, 1, false, false},
      {{0x1p-560, -0x1p-561}, 0x1p-600, true, false},
      {{0x1p-541, 0x1p-541}, 0x1p-540, true, false},
      {{0x1p-545, -0x1p-546}, 0x1p-540, false, false},
      {{0x1p-1074, 0}, 0x1.7e43c8800759cp+996, false, false},
      {{-0x1p-1074, 0x1.8p-1073}, DBL_MAX, false, false, true},
      {{0x1p-1030, -0x1p-1074}, 0x1p1020, false, false, true},
  };
  for (const auto& [z, level, greater, subnormalSquare, subnormalParts] : cases) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << z.re << ", " << z.im << " to " << level);
    const Vek64fc src[3] = {z, {0.5, -0.25}, z};
    const auto relation = greater ? vekRelationGreater : vekRelationLess;
    const std::function<VekResult(Vek64fc*)> calls[] = {
        [&](Vek64fc* dst) { return (greater ? veksThreshold_GT_64fc : veksThreshold_LT_64fc)(src, dst, 3, level); },
        [&](Vek64fc* dst) { return veksThreshold_64fc(src, dst, 3, level, relation); },
        [&](Vek64fc* dst) { return std::copy(src, src + 3, dst), veksThreshold_64fc_I(dst, 3, level, relation); },
    };
    for (const uint32_t mode : kCallerModes) {
      // Under flush-to-zero or denormals-are-zero a subnormal square is 0, and its element counts as zero.
      if (subnormalSquare && (mode & (mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero))) continue;
      // Under denormals-are-zero, one whose parts are subnormal is a zero, which takes the level as its real part.
      if (subnormalParts && (mode & mxcsr::kDenormalsAreZero)) continue;
      for (size_t form = 0; form < std::size(calls); ++form) {
        Vek64fc dst[3];
        EXPECT_FALSE(MxcsrAfter(mode, [&] { EXPECT_EQ(calls[form](dst), vekResultOk); }) & mxcsr::kInvalidFlag);
        for (int n = 0; n < 3; ++n)
          EXPECT_PRED2(Within<Vek64fc>(4 * DBL_EPSILON), dst[n], Clamped(src[n], level, greater))
              << std::hex << mode << std::dec << ", form " << form << ", at " << n;
      }
    }
  }
}

// An infinite floor raises every finite element, one whose squares overflow too, beside a zero or an element in range
// or alone, and an infinite part that a finite ceiling brings down meets a zero part; neither raises invalid.
TEST(ThresholdMagnitude, OverflowedSquaresBeyondAnInfiniteOneRaiseNoInvalid) {
  const struct {
    Vek64fc z, beside;
    double level;
    bool greater;
    Vek64fc want;
  } cases[] = {
      {{0, DBL_MAX}, {0, 0}, INFINITY, false, {0, INFINITY}},
      {{-0x1p600, 0}, {1, 1}, INFINITY, false, {-INFINITY, 0}},
      {{0, -INFINITY}, {0, 0}, 0x1p600, true, {0, -0x1p600}},
      {{INFINITY, 0}, {3, 4}, DBL_MAX, true, {DBL_MAX, 0}},
  };
  for (const auto& c : cases)
    for (const int len : {1, 2, 3}) {
      const Vek64fc src[3] = {c.z, c.beside, c.z};
      for (const uint32_t mode : kCallerModes) {
        Vek64fc dst[3];
        const auto relation = c.greater ? vekRelationGreater : vekRelationLess;
        EXPECT_FALSE(
            MxcsrAfter(mode, [&] { EXPECT_EQ(veksThreshold_64fc(src, dst, len, c.level, relation), vekResultOk); }) &
            mxcsr::kInvalidFlag)
            << Describe(c.z) << " beside " << Describe(c.beside) << ", len " << len << ", mode " << std::hex << mode;
        EXPECT_TRUE(SameBits(dst[0], c.want))
            << Describe(c.z) << " gives " << Describe(dst[0]) << ", mode " << std::hex << mode;
      }
    }
}

// A huge element whose smaller part adds nothing to its square, clamped to an ordinary level: the result is exact and
// normal, and the flags are those of the squares that overflow, as the header says, but no underflow, though that
// part's square would underflow.
TEST(ThresholdMagnitude, APartTooSmallToCountRaisesNoUnderflow) {
  const Vek64fc src[1] = {{0x1p1000, -0x1p400}};
  Vek64fc dst[1];
  const uint32_t after =
      MxcsrAfter(mxcsr::kDefault, [&] { EXPECT_EQ(veksThreshold_GT_64fc(src, dst, 1, 0.75), vekResultOk); });
  EXPECT_EQ(after & mxcsr::kFlags, mxcsr::kOverflowFlag | mxcsr::kPrecisionFlag);
  EXPECT_TRUE(SameBits(dst[0].re, 0.75));
  EXPECT_TRUE(SameBits(dst[0].im, -0x1.8p-601));
}

// Squares that round to the largest float, rounded down or toward zero, where they overflow, an element's or a level's
// from 2^64 up; the factor that lowers a magnitude near 2^64 to a level near 2^-63, which lies below the normal range,
// where flush-to-zero or denormals-are-zero make it 0, or only its first product does, or neither, beside an element
// whose square overflows or not; elements whose squares underflow, which are compared by their magnitude, above a
// tiny level or below one, beside a zero or not; and the largest level below 2^64, whose square, rounded upward, is
// the largest float. Each element is clamped in every mode all the same, and so is its group, but for a subnormal
// part, which denormals-are-zero reads as 0.
TEST(ThresholdMagnitude, ClampsFloatsOutOfRangeInEveryMode) {
  const struct {
    Vek32fc z;
    float level;
    bool greater;
    Vek32fc beside = {0.5f, 0.75f};
    bool subnormalParts = false;
  } cases[] = {
      {{0x1.8p63f, -0x1p40f}, 0x1p-63f, true},
      {{0x1.6p62f, 0}, 0x1p-63f, true},
      {{0x1p58f, -0x1p57f}, 0x1.8p-62f, true},
      {{0x1p70f, -0x1p68f}, 1, true},
      {{3, -4}, 0x1p70f, false},
      {{0x1p80f, -0x1p79f}, 0x1p100f, false},
      {{0x1p110f, 0x1p100f}, 0x1p90f, true},
      {{0x1.341224p63f, -0x1p-16f}, 0x1.f498fp-63f, true, {1e30f, -1e30f}},
      {{0x1p-80f, 0x1p-90f}, 0x1p-85f, false},
      {{0x1p-76f, -0x1p-76f}, 0x1p-60f, false},
      {{-0x1p-80f, 0}, 0x1p-100f, true},
      {{0x1p-149f, -0x1p-149f}, 0x1p50f, false, {0, 0}, true},
      {{0x1p70f, -0x1p68f}, 0x1.fffffep63f, true},
      {{3, -4}, 0x1.fffffep63f, false},
  };
  for (const auto& [z, level, greater, beside, subnormalParts] : cases) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << z.re << ", " << z.im << " to " << level);
    const auto relation = greater ? vekRelationGreater : vekRelationLess;
    for (const int len : {1, 2, 3, 5, 8}) {
      std::vector<Vek32fc> src(len, beside);
      src[len / 2] = z;
      for (const uint32_t mode : kCallerModes) {
        if (subnormalParts && (mode & mxcsr::kDenormalsAreZero)) continue;
        std::vector<Vek32fc> dst(len), inPlace = src;
        MxcsrAfter(mode, [&] {
          EXPECT_EQ(veksThreshold_32fc(src.data(), dst.data(), len, level, relation), vekResultOk);
          EXPECT_EQ(veksThreshold_32fc_I(inPlace.data(), len, level, relation), vekResultOk);
        });
        for (int n = 0; n < len; ++n) {
          EXPECT_PRED2(Within<Vek32fc>(0x1p-20), dst[n], Clamped(src[n], level, greater)) << std::hex << mode;
          EXPECT_PRED2(Within<Vek32fc>(0x1p-20), inPlace[n], Clamped(src[n], level, greater)) << std::hex << mode;
        }
      }
    }
  }
}

// A zero element adds +0 to the real parts of its group, which shows as -0 turning into +0.
TEST(ThresholdMagnitude, GroupsFollowTheAddress) {
  const std::vector<std::vector<int>> groupsAtOffset = {{0, 0, 0, 0, 1, 1, 2}, {0, 1, 1, 1, 1, 2, 2}};
  for (int offset : {0, 1}) {
    const auto& groups = groupsAtOffset[offset];
    for (size_t zero = 0; zero < groups.size(); ++zero) {
      const GuardedArray<Vek32fc> z(std::vector(groups.size(), Vek32fc{-0.0f, 20}), AtOffset(8 * offset));
      z[zero] = {0, 0};
      veksThreshold_LT_32fc_I(z.data(), z.size(), 10);
      for (size_t n = 0; n < z.size(); ++n) EXPECT_EQ(std::signbit(z[n].re), groups[n] != groups[zero]);
    }
  }
}

template <class Z>
void CheckNans(auto clamp) {
  const auto result = [&](Z z, Part<Z> level, VekRelation relation) { return clamp(&z, 1, level, relation), z; };
  EXPECT_PRED2(SameValue<Z>, result({NAN, 1}, 2, vekRelationLess), (Z{NAN, NAN}));
  EXPECT_PRED2(SameValue<Z>, result({NAN, 1}, 2, vekRelationGreater), (Z{NAN, 1}));
  EXPECT_PRED2(SameValue<Z>, result({3, 4}, NAN, vekRelationLess), (Z{NAN, NAN}));
  EXPECT_PRED2(SameValue<Z>, result({3, 4}, NAN, vekRelationGreater), (Z{3, 4}));
}

TEST(ThresholdMagnitude, ANanCountsAsBelow) {
  CheckNans<Vek32fc>(veksThreshold_32fc_I);
  CheckNans<Vek64fc>(veksThreshold_64fc_I);
}

// Infinite and NaN parts and levels, and the zeros whose signs the clamps' formula fixes: a part multiplied by the
// factor, or kept, keeps its sign; a zero raised takes the level as its real part and keeps its imaginary part; a
// ceiling of 0 writes +0. Each element fills an array that a vector's body and tail both meet, in every caller mode.
// A zero or a part that is not finite is matched bit for bit, any NaN by any NaN; the others within tolerance.
template <class Z>
void CheckNonFiniteAndZeros(auto clamp, auto clampInPlace, long double tolerance) {
  using P = Part<Z>;
  constexpr P kInf = std::numeric_limits<P>::infinity(), kNan = std::numeric_limits<P>::quiet_NaN();
  // Its squares underflow, and it is no zero; those of the next overflow, in the elements' precision.
  constexpr P kTiny = sizeof(P) == 4 ? 1e-30f : 1e-300;
  constexpr P kHuge = sizeof(P) == 4 ? 0x1p100f : 0x1p600;
  const P root2 = static_cast<P>(std::sqrt(2.0L));
  struct Case {
    VekRelation relation;
    P level;
    Z element, want;
  };
  const Case cases[] = {
      {vekRelationGreater, 2, {kInf, -1}, {2, -0.0}},
      {vekRelationGreater, 2, {-kInf, 0}, {-2, 0}},
      {vekRelationGreater, 2, {-0.0, -kInf}, {-0.0, -2}},
      {vekRelationGreater, 2, {kInf, -kInf}, {root2, -root2}},
      {vekRelationGreater, 2, {-3, -0.0}, {-2, -0.0}},
      {vekRelationGreater, 2, {-0.0, -1}, {-0.0, -1}},
      {vekRelationGreater, 2, {kNan, kInf}, {kNan, kInf}},
      {vekRelationGreater, kInf, {-kInf, -0.0}, {-kInf, -0.0}},
      {vekRelationGreater, kInf, {-3, -0.0}, {-3, -0.0}},
      {vekRelationGreater, 0, {-kInf, -0.0}, {0, 0}},
      {vekRelationLess, kInf, {-3, -0.0}, {-kInf, -0.0}},
      {vekRelationLess, kInf, {0, -kTiny}, {0, -kInf}},
      {vekRelationLess, kInf, {-0.0, 0}, {kInf, 0}},
      {vekRelationLess, kInf, {0, -0.0}, {kInf, -0.0}},
      {vekRelationLess, kInf, {-kInf, 0}, {-kInf, 0}},
      {vekRelationLess, kInf, {1, kNan}, {kNan, kNan}},
      {vekRelationLess, 2, {-0.0, -1}, {-0.0, -2}},
      {vekRelationLess, 2, {-0.0, -0.0}, {2, -0.0}},
      {vekRelationLess, 2, {-kInf, -0.0}, {-kInf, -0.0}},
      {vekRelationLess, 0, {kNan, 1}, {kNan, 1}},
      // Beyond a level whose square overflows as the element's does.
      {vekRelationGreater, kHuge, {kInf, 3}, {kHuge, 0}},
      {vekRelationGreater, kHuge, {-3, -kInf}, {-0.0, -kHuge}},
      {vekRelationLess, kInf, {kHuge, -kHuge}, {kInf, -kInf}},
      {vekRelationLess, kInf, {-kHuge, 0}, {-kInf, 0}},
  };
  const auto matches = [=](P got, P want) {
    if (want == 0 || !std::isfinite(want)) return SameValue(got, want);
    return std::abs(static_cast<long double>(got) - want) <= tolerance * std::abs(want);
  };
  constexpr int kLen = 9;
  for (const Case& c : cases)
    for (const uint32_t mode : kCallerModes) {
      std::vector<Z> src(kLen, c.element), dst(kLen), inPlace = src;
      RunUnderMxcsr(mode, [&] {
        EXPECT_EQ(clamp(src.data(), dst.data(), kLen, c.level, c.relation), vekResultOk);
        EXPECT_EQ(clampInPlace(inPlace.data(), kLen, c.level, c.relation), vekResultOk);
      });
      // The first element off, out of place or in place.
      for (const std::vector<Z>* out : {&dst, &inPlace}) {
        const auto off = std::find_if(out->begin(), out->end(), [&](Z got) {
          return !matches(got.re, c.want.re) || !matches(got.im, c.want.im);
        });
        if (off != out->end())
          ADD_FAILURE() << (c.relation == vekRelationLess ? "LT " : "GT ") << c.level << ", mode " << std::hex << mode
                        << std::dec << (out == &inPlace ? ", in place" : "") << ": " << Describe(c.element) << " gives "
                        << Describe(*off) << " at " << off - out->begin() << ", not " << Describe(c.want);
      }
    }
}

TEST(ThresholdMagnitude, ClampsNonFiniteElementsAndLevelsByTheirPhase) {
  CheckNonFiniteAndZeros<Vek32fc>(veksThreshold_32fc, veksThreshold_32fc_I, 0x1p-20);
  CheckNonFiniteAndZeros<Vek64fc>(veksThreshold_64fc, veksThreshold_64fc_I, 4 * DBL_EPSILON);
}

// Under denormals-are-zero a subnormal part is compared and scaled as the zero of its sign, and kept with its bits: in
// an element below a ceiling or above a floor, among scaled ones in a group, and as the imaginary part of a zero that
// a floor raises. Each case fills every element of an array, beside one that is scaled, in each position.
template <class Z>
void CheckSubnormalPartsUnderDaz(auto clamp, auto clampInPlace, long double tolerance) {
  using P = Part<Z>;
  constexpr P s = std::numeric_limits<P>::denorm_min() * 3;
  struct Case {
    VekRelation relation;
    Z element, want;
    Z beside, besideWant;
  };
  const Case cases[] = {
      {vekRelationGreater, {s, -s}, {s, -s}, {6, 8}, {3, 4}},  {vekRelationGreater, {-s, 4}, {-s, 4}, {6, 8}, {3, 4}},
      {vekRelationGreater, {6, s}, {5, 0}, {6, 8}, {3, 4}},    {vekRelationLess, {-s, s}, {5, s}, {0.6, 0.8}, {3, 4}},
      {vekRelationLess, {0, -s}, {5, -s}, {0.6, 0.8}, {3, 4}}, {vekRelationLess, {s, 8}, {s, 8}, {0.6, 0.8}, {3, 4}},
  };
  const auto matches = [=](P got, P want) {
    if (want == 0 || std::abs(want) < std::numeric_limits<P>::min()) return SameBits(got, want);
    return std::abs(static_cast<long double>(got) - want) <= tolerance * std::abs(want);
  };
  constexpr int kLen = 6;
  for (const Case& c : cases)
    for (int at = 0; at < kLen; ++at) {
      std::vector<Z> src(kLen, c.element), dst(kLen), inPlace;
      src[at] = c.beside;
      inPlace = src;
      RunUnderMxcsr(mxcsr::kDefault | mxcsr::kDenormalsAreZero, [&] {
        EXPECT_EQ(clamp(src.data(), dst.data(), kLen, 5, c.relation), vekResultOk);
        EXPECT_EQ(clampInPlace(inPlace.data(), kLen, 5, c.relation), vekResultOk);
      });
      for (const std::vector<Z>* out : {&dst, &inPlace})
        for (int n = 0; n < kLen; ++n) {
          const Z want = n == at ? c.besideWant : c.want;
          const Z got = (*out)[n];
          EXPECT_TRUE(matches(got.re, want.re) && matches(got.im, want.im))
              << (c.relation == vekRelationLess ? "LT" : "GT") << (out == &inPlace ? ", in place" : "") << ": "
              << Describe(src[n]) << " gives " << Describe(got) << " at " << n << ", not " << Describe(want);
        }
    }
}

TEST(ThresholdMagnitude, KeepsSubnormalPartsUnderDenormalsAreZero) {
  CheckSubnormalPartsUnderDaz<Vek32fc>(veksThreshold_32fc, veksThreshold_32fc_I, 0x1p-20);
  CheckSubnormalPartsUnderDaz<Vek64fc>(veksThreshold_64fc, veksThreshold_64fc_I, 4 * DBL_EPSILON);
}

template <class Z>
void SweepValues(auto lt, auto ltInPlace, auto gt, auto gtInPlace) {
  using Exact = std::conditional_t<std::integral<Part<Z>>, int64_t, Part<Z>>;
  const Z value = {55, -77};
  for (const Part<Z> level : {0, 1, 30000}) {
    const auto m = [](Z z) { return Exact{z.re} * z.re + Exact{z.im} * z.im; };
    const auto below = [=](Z z) { return m(z) < level * level ? value : z; };
    const auto above = [=](Z z) { return m(z) <= level * level ? z : value; };
    SWEEP(lt, below, In(), Out(SameBits<Z>), Len(), level, value);
    SWEEP(ltInPlace, below, InOut(), Len(), level, value);
    SWEEP(gt, above, In(), Out(SameBits<Z>), Len(), level, value);
    SWEEP(gtInPlace, above, InOut(), Len(), level, value);
  }
}

// A level whose square a float cannot hold takes each element in double precision, where the magnitude of a NaN element
// meets the level's square in an ordered compare, which raises invalid, whichever compiler built the library.
TEST(ThresholdMagnitude, NanElementMeetsAWideLevelInAnOrderedCompare) {
  const Vek32fc src[3] = {{1, 2}, {NAN, 1}, {3, 4}};
  Vek32fc dst[3];
  for (const float level : {1e30f, 1e-30f}) {
    EXPECT_EQ(ResultAndFlags([&] { return veksThreshold_LT_32fc(src, dst, 3, level); }, mxcsr::kInvalidFlag),
              std::pair(vekResultOk, mxcsr::kInvalidFlag))
        << level;
    EXPECT_EQ(ResultAndFlags([&] { return veksThreshold_GT_32fc(src, dst, 3, level); }, mxcsr::kInvalidFlag),
              std::pair(vekResultOk, mxcsr::kInvalidFlag))
        << level;
  }
}

TEST(ThresholdMagnitude, ReplacesByValues) {
  SweepValues<Vek16sc>(veksThreshold_LTVal_16sc, veksThreshold_LTVal_16sc_I, veksThreshold_GTVal_16sc,
                       veksThreshold_GTVal_16sc_I);
  SweepValues<Vek32fc>(veksThreshold_LTVal_32fc, veksThreshold_LTVal_32fc_I, veksThreshold_GTVal_32fc,
                       veksThreshold_GTVal_32fc_I);
  SweepValues<Vek64fc>(veksThreshold_LTVal_64fc, veksThreshold_LTVal_64fc_I, veksThreshold_GTVal_64fc,
                       veksThreshold_GTVal_64fc_I);
}

template <class T>
T Inverse(T x, Part<T> level) {
  using P = Part<T>;
  if constexpr (ComplexElement<T>) {
    const long double size = std::abs(Widen(x));
    if (size == 0) return {std::copysign(1 / level, sizeof(P) == 8 && level > 0 ? 1 : x.re), 0};
    const Wide inverse = std::conj(Widen(x)) / (size * std::max<long double>(size, level));
    return {static_cast<P>(inverse.real()), static_cast<P>(inverse.imag())};
  } else {
    return 1 / (level == 0 ? x : std::copysign(std::fmax(std::abs(x), level), x));
  }
}

template <class T>
void SweepInverse(auto apart, auto inPlace, Generator<T> make, std::initializer_list<Part<T>> levels) {
  const auto close = Within<T>(16 * std::numeric_limits<Part<T>>::epsilon());
  for (const Part<T> level : levels) {
    SCOPED_TRACE(level);
    const auto inverse = [=](T x) { return Inverse(x, level); };
    const SweepOptions options{.allowWarnings = level == 0};
    SWEEP_WITH(options, apart, inverse, In(make), Out(close), Len(), level);
    SWEEP_WITH(options, inPlace, inverse, InOut(make, close), Len(), level);
  }
  // A zero is reported from every place, and nothing else is.
  constexpr int kLength = 16;
  for (int zero = 0; zero <= kLength; ++zero) {
    const GuardedArray<T> x(Generate(kLength, Uniform<T>(1, 2)), AtOffset(sizeof(T)));
    if (zero < kLength) x[zero] = {};
    EXPECT_EQ(inPlace(x.data(), kLength, 0), zero < kLength ? vekResultZeroInverted : vekResultOk);
  }
}

TEST(ThresholdInverse, Real) {
  const Generator<float> floats = [](Random& random) {
    const float x = random() % 8 ? Spread<float>(-140, 125)(random) : Mixed<float>(random);
    return std::isfinite(x) && std::abs(x) > 0x1p125f ? 1e-38f : x;  // The estimate flushes those to zero.
  };
  SweepInverse(veksThreshold_LTInv_32f, veksThreshold_LTInv_32f_I, floats, {0, 2, 1e-38f, INFINITY});
  SweepInverse<double>(veksThreshold_LTInv_64f, veksThreshold_LTInv_64f_I, Mixed<double>, {0, 2, INFINITY});
  SweepInverse(veksThreshold_LTInv_64f, veksThreshold_LTInv_64f_I, Spread<double>(-560, 400), {0, 1e-160});
}

TEST(ThresholdInverse, Complex) {
  SweepInverse(veksThreshold_LTInv_32fc, veksThreshold_LTInv_32fc_I, Spread<Vek32fc>(-5, 5), {0, 2});
  SweepInverse(veksThreshold_LTInv_32fc, veksThreshold_LTInv_32fc_I, Spread<Vek32fc>(-72, 100),
               {0, 1e-10f, 1e-21f, 1e20f});
  SweepInverse(veksThreshold_LTInv_64fc, veksThreshold_LTInv_64fc_I, Spread<Vek64fc>(-5, 5), {0, 2});
  SweepInverse(veksThreshold_LTInv_64fc, veksThreshold_LTInv_64fc_I, Spread<Vek64fc>(-300, 300), {0, 1e-50});
}

// Finite elements that the single-precision estimates cannot take, since their squares overflow or are subnormal,
// among ordinary ones, under a level that clamps, a subnormal one and none: each is inverted in double, and its block
// raises no invalid on the way, which the estimates would meet as ∞·0.
TEST(ThresholdInverse, ComplexSquaresOutOfRangeRaiseNoInvalid) {
  std::vector<Vek32fc> z(16, {0.6f, 0.1f});
  z[1] = {0x1p70f, 0x1p-20f}, z[6] = {-1e-20f, 3e-21f}, z[9] = {1e-20f, 0}, z[12] = {-0x1.d6f576p-61f, 0x1.1f8dcep114f};
  const auto close = Within<Vek32fc>(16 * FLT_EPSILON);
  for (const float level : {1.5f, 1e-40f, 0.0f}) {
    SCOPED_TRACE(level);
    for (const int len : {5, 8, 16}) {
      std::vector<Vek32fc> dst(len), inPlace(z.begin(), z.begin() + len);
      const uint32_t after = MxcsrAfter(mxcsr::kDefault, [&] {
        EXPECT_EQ(veksThreshold_LTInv_32fc(z.data(), dst.data(), len, level), vekResultOk);
        EXPECT_EQ(veksThreshold_LTInv_32fc_I(inPlace.data(), len, level), vekResultOk);
      });
      EXPECT_FALSE(after & mxcsr::kInvalidFlag) << len;
      for (int n = 0; n < len; ++n) {
        EXPECT_PRED2(close, dst[n], Inverse(z[n], level)) << n;
        EXPECT_TRUE(SameBits(dst[n], inPlace[n])) << n;
      }
      EXPECT_TRUE(SameBits(dst[1], Vek32fc{0x1p-70f, -0.0f}));
    }
  }
}

// Rounded down or toward zero, the square of this level, and of the second element, stop at the largest float instead
// of overflowing; each element is inverted in every mode all the same.
TEST(ThresholdInverse, ComplexSquaresThatStopAtTheLargestFloat) {
  const float level = 1e30f;
  const std::vector<Vek32fc> z = {{3, -4}, {1e35f, 2e34f}, {0, 0}, {-1e-3f, 1e29f}, {0.5f, 0.25f}};
  for (const uint32_t mode : kCallerModes) {
    std::vector<Vek32fc> dst(z.size()), inPlace = z;
    MxcsrAfter(mode, [&] {
      EXPECT_EQ(veksThreshold_LTInv_32fc(z.data(), dst.data(), z.size(), level), vekResultOk);
      EXPECT_EQ(veksThreshold_LTInv_32fc_I(inPlace.data(), z.size(), level), vekResultOk);
    });
    for (size_t n = 0; n < z.size(); ++n) {
      EXPECT_PRED2(Within<Vek32fc>(16 * FLT_EPSILON), dst[n], Inverse(z[n], level)) << std::hex << mode << ", " << n;
      EXPECT_TRUE(SameBits(dst[n], inPlace[n])) << std::hex << mode << ", " << n;
    }
  }
}

// A level near the largest double has an infinite square; so has an element above it, which is not clamped and must
// not meet that square's root in a product that the clamped lanes alone keep.
TEST(ThresholdInverse, InfiniteSquaresOfLevelAndElementRaiseNoInvalid) {
  const double level = 0x1.7e43c8800759cp+996;
  for (const int len : {1, 2, 3, 4, 7}) {
    std::vector<Vek64fc> z(len, {1e300, 0.5}), dst(len);
    z[0] = {0, 1};
    const auto [result, flags] =
        ResultAndFlags([&] { return veksThreshold_LTInv_64fc(z.data(), dst.data(), len, level); }, mxcsr::kInvalidFlag);
    EXPECT_EQ(result, vekResultOk);
    EXPECT_EQ(flags, 0u) << len;
    EXPECT_PRED2(Within<Vek64fc>(16 * DBL_EPSILON), dst[0], Inverse(z[0], level));
  }
}

// Beside a clamped element, one above the level keeps its reciprocal as computed: under denormals-are-zero, a
// subnormal part of it is an output, not an operand, and stays.
TEST(ThresholdInverse, UnclampedSubnormalPartStaysUnderDenormalsAreZero) {
  for (const int len : {2, 3, 4}) {
    std::vector<Vek64fc> z(len, {1e10, 1e-300}), dst(len);
    z[0] = {0.1, 0};
    MxcsrAfter(mxcsr::kDefault | mxcsr::kDenormalsAreZero,
               [&] { EXPECT_EQ(veksThreshold_LTInv_64fc(z.data(), dst.data(), len, 0.75), vekResultOk); });
    for (int n = 1; n < len; ++n) {
      EXPECT_DOUBLE_EQ(dst[n].re, 1e-10) << len;
      EXPECT_NEAR(dst[n].im, -1e-320, 1e-323) << len;
      EXPECT_LT(dst[n].im, 0) << len;
    }
  }
}

// Two small elements whose product is subnormal, beside two large ones that bring the product of all four back into
// range: a shared division must not take them, wherever they fall among its groups.
template <class T>
void ExpectSharedDivisionsApart(auto inPlace, T small, T large) {
  const auto close = Within<T>(16 * DBL_EPSILON);
  for (int smallOnes : {0b0011, 0b0101, 0b1001, 0b0110, 0b1010, 0b1100}) {
    for (int spread : {1, 2}) {
      for (int shift = 0; shift < 8; ++shift) {
        SCOPED_TRACE(testing::Message() << "small at " << smallOnes << ", spread " << spread << ", shift " << shift);
        std::vector<T> src(29);
        for (size_t n = 0; n < src.size(); ++n) src[n] = smallOnes >> ((n + shift) / spread % 4) & 1 ? small : large;
        const GuardedArray<T> x(src, AtOffset(shift % 4 * sizeof(double)));
        ASSERT_EQ(inPlace(x.data(), x.size(), 0), vekResultOk);
        for (size_t n = 0; n < src.size(); ++n) EXPECT_PRED2(close, x[n], Inverse(src[n], 0)) << n;
      }
    }
  }
}

TEST(ThresholdInverse, SubnormalPartialProducts) {
  ExpectSharedDivisionsApart<double>(veksThreshold_LTInv_64f_I, 1e-160, -1e100);
  ExpectSharedDivisionsApart<Vek64fc>(veksThreshold_LTInv_64fc_I, {0, -1e-80}, {1e50, 1});
}

// Each group shares one division whose steps leave the normal range, though every inverse is normal: a product of
// four values, or of a pair, and a square, from 2^1022 up, whose reciprocals either flush takes to zero; and values, or
// squares, of 2^600 and 2^500, whose product a directed rounding holds at the largest double. Each element is inverted
// in every mode all the same.
template <class T>
void ExpectHugeGroupsInverted(auto apart, auto inPlace, const std::vector<std::vector<T>>& groups) {
  for (const std::vector<T>& x : groups) {
    for (const uint32_t mode : kCallerModes) {
      for (const Part<T> level : {0.0, 0.5}) {
        std::vector<T> dst(x.size()), inOut = x;
        MxcsrAfter(mode, [&] {
          apart(x.data(), dst.data(), x.size(), level);
          inPlace(inOut.data(), inOut.size(), level);
        });
        for (size_t n = 0; n < x.size(); ++n) {
          EXPECT_PRED2(Within<T>(16 * DBL_EPSILON), dst[n], Inverse(x[n], level))
              << std::hex << mode << std::dec << ", level " << level << ", len " << x.size() << ", " << n;
          EXPECT_TRUE(SameBits(dst[n], inOut[n])) << std::hex << mode << ", " << n;
        }
      }
    }
  }
}

TEST(ThresholdInverse, HugeSharedDivisionsInEveryMode) {
  const double a = 0x1p600, b = 0x1p500, c = 0x1p-500, four = 0x1.bp255, pair = 0x1.6p511;
  ExpectHugeGroupsInverted<double>(veksThreshold_LTInv_64f, veksThreshold_LTInv_64f_I,
                                   {std::vector(8, four),
                                    {pair, 1, -pair, 1},
                                    {a, a, b, b, c, c, c, c},
                                    {a, a, c, c, b, b, c, c},
                                    {a, a, c, c, c, c, b, b},
                                    {-a, 1, b, 1}});
  const Vek64fc one = {1, 1}, huge = {0x1.8p511, -0x1p-300};
  ExpectHugeGroupsInverted<Vek64fc>(veksThreshold_LTInv_64fc, veksThreshold_LTInv_64fc_I,
                                    {{huge},
                                     {huge, one},
                                     {one, one, one, huge, one},
                                     {{0x1p300, 0}, {0x1p250, 0}},
                                     {{0x1p300, 0}, one, {0, -0x1p250}, one}});
}

// A subnormal value, with a level of 0 or a subnormal one, shares its group's division with values whose inverses are
// normal too. The product of the four that share it with the first, 0x1.2p1022, has a reciprocal that either flush
// takes to zero, and the first's inverse, from 2^1022 up, is divided again, as the others' are. Denormals-are-zero
// reads that value as 0.
TEST(ThresholdInverse, SubnormalInAHugeSharedDivision) {
  const std::vector<double> x = {-0x0.cp-1022, 1, 0x1.8p1021, 2, 0x1p512, 3, 0x1p511, 4};
  for (const uint32_t mode : kCallerModes) {
    if (mode & mxcsr::kDenormalsAreZero) continue;
    for (const double level : {0.0, 0x0.cp-1022}) {
      std::vector<double> dst(x.size()), inOut = x;
      MxcsrAfter(mode, [&] {
        EXPECT_EQ(veksThreshold_LTInv_64f(x.data(), dst.data(), x.size(), level), vekResultOk);
        EXPECT_EQ(veksThreshold_LTInv_64f_I(inOut.data(), inOut.size(), level), vekResultOk);
      });
      for (size_t n = 0; n < x.size(); ++n) {
        EXPECT_PRED2(Within<double>(16 * DBL_EPSILON), dst[n], Inverse(x[n], level))
            << std::hex << mode << std::dec << ", level " << level << ", " << n;
        EXPECT_TRUE(SameBits(dst[n], inOut[n])) << n;
      }
    }
  }
}

// Below a level near 2^512, an element near 2^-511 has a factor √m/level below the normal range, which a flush takes,
// or reads, as 0; its inverse, near 2^-512, is raised to the level in every mode all the same. Beside it, an element
// whose factor is normal.
TEST(ThresholdInverse, RaisedByAFactorBelowTheNormalRange) {
  const double level = 0x1.fffffffffffffp+511;
  const std::vector<Vek64fc> z = {{-0x1.5150f92c0ef56p-511, 0}, {0x1p-400, -0x1p-401}, {0x1p-511, 0x1p-511}};
  for (const uint32_t mode : kCallerModes) {
    for (const int len : {1, 2, 3}) {
      std::vector<Vek64fc> dst(len), inOut(z.begin(), z.begin() + len);
      MxcsrAfter(mode, [&] {
        EXPECT_EQ(veksThreshold_LTInv_64fc(z.data(), dst.data(), len, level), vekResultOk);
        EXPECT_EQ(veksThreshold_LTInv_64fc_I(inOut.data(), len, level), vekResultOk);
      });
      for (int n = 0; n < len; ++n) {
        EXPECT_PRED2(Within<Vek64fc>(16 * DBL_EPSILON), dst[n], Inverse(z[n], level))
            << std::hex << mode << std::dec << ", len " << len << ", " << n;
        EXPECT_TRUE(SameBits(dst[n], inOut[n])) << n;
      }
    }
  }
}

// A zero among the elements takes a division of its own: the shared division of its group or block is not made, so
// that no call raises divide-by-zero or invalid for it, wherever it lies.
TEST(ThresholdInverse, ZeroAmongOthersRaisesNoDivideByZero) {
  for (int len = 1; len <= 12; ++len) {
    for (int zero = 0; zero < len; ++zero) {
      std::vector<Vek64fc> src(len), dst(len);
      for (int n = 0; n < len; ++n) src[n] = {n + 1.5, -0.5};
      src[zero] = {0, 0};
      EXPECT_EQ(ResultAndFlags([&] { return veksThreshold_LTInv_64fc(src.data(), dst.data(), len, 0.25); },
                               mxcsr::kZeroDivideFlag | mxcsr::kInvalidFlag),
                std::pair(vekResultOk, 0u))
          << len << ", zero at " << zero;
    }
  }
}

TEST(ThresholdInverse, LeavesTheCallersRegister) {
  for (const uint32_t word : {mxcsr::kDefault, mxcsr::kPrecisionMask | mxcsr::kDenormalsAreZero | mxcsr::kUpward}) {
    float floats[] = {0, 3, INFINITY};
    double doubles[] = {0, 3, INFINITY};
    EXPECT_EQ(MxcsrAfter(word, [&] { veksThreshold_LTInv_32f_I(floats, 3, 0); }), word);
    EXPECT_EQ(MxcsrAfter(word, [&] { veksThreshold_LTInv_64f_I(doubles, 3, 0); }) & ~mxcsr::kPrecisionFlag, word);
  }
}

// Double precision drops every flag that the call raised, unless it had to change nothing and the precision flag is
// the only one: 1/0 raises divide-by-zero, 1/3 the precision flag, and 0x1f00 does not mask denormal operands.
TEST(ThresholdInverse, DoubleKeepsAPrecisionFlagAlone) {
  const struct {
    uint32_t before;
    std::vector<double> x;
    uint32_t after;
  } cases[] = {{0x5f80, {0, 3}, 0x5f80}, {0x1f80, {0, 3}, 0x1f80}, {0x1f80, {3}, 0x1fa0}, {0x1f00, {3}, 0x1f00}};
  for (auto [before, x, after] : cases)
    EXPECT_EQ(MxcsrAfter(before, [&] { veksThreshold_LTInv_64f_I(x.data(), x.size(), 0); }), after)
        << std::hex << before;
}

// Under denormals-are-zero alone a result may still be subnormal: an element above the level keeps its inverse
// (2^-60·2^-1000, -2^500·2^-1000) while its neighbour below the level is raised.
TEST(ThresholdInverse, SubnormalResultAboveTheLevelUnderDenormalsAreZero) {
  Vek64fc z[] = {{0x1p-60, 0x1p500}, {0.5, 0}};
  MxcsrAfter(mxcsr::kMasks | mxcsr::kDenormalsAreZero,
             [&] { EXPECT_EQ(veksThreshold_LTInv_64fc_I(z, 2, 0.75), vekResultOk); });
  EXPECT_TRUE(SameBits(z[0], {0x1p-1060, -0x1p-500}));
}

// Under denormals-are-zero a subnormal level is 0 to every operation that takes it, yet it is a level: a zero element,
// and one whose squares underflow, which counts as zero, are inverted as without that mode, to (1/level, 0), and
// neither their block nor the other lanes raise invalid or divide-by-zero for it.
TEST(ThresholdInverse, ComplexZeroUnderASubnormalLevelUnderDenormalsAreZero) {
  const auto close = Within<Vek32fc>(16 * FLT_EPSILON);
  // Formed here, where denormals are not zero.
  for (const float level : {1e-40f, 0x1p-130f}) {
    for (const uint32_t mode : {mxcsr::kDenormalsAreZero, mxcsr::kDenormalsAreZero | mxcsr::kFlushToZero}) {
      for (const int len : {1, 2, 3, 4, 5, 8, 11}) {
        SCOPED_TRACE(testing::Message() << level << ", mode " << std::hex << mode << std::dec << ", len " << len);
        std::vector<Vek32fc> z(len, {0.5f, 0});
        if (len > 1) z[len / 2] = {1e-30f, 1e-30f};
        z[0] = {0, 0};
        std::vector<Vek32fc> dst(len), inPlace = z;
        const uint32_t after = MxcsrAfter(mxcsr::kMasks | mode, [&] {
          EXPECT_EQ(veksThreshold_LTInv_32fc(z.data(), dst.data(), len, level), vekResultOk);
          EXPECT_EQ(veksThreshold_LTInv_32fc_I(inPlace.data(), len, level), vekResultOk);
        });
        EXPECT_FALSE(after & (mxcsr::kInvalidFlag | mxcsr::kZeroDivideFlag));
        for (int n = 0; n < len; ++n) {
          if (n == 0 || n == len / 2) {
            EXPECT_TRUE(SameBits(dst[n], {INFINITY, 0})) << n;
          } else {
            EXPECT_PRED2(close, dst[n], Vek32fc(2, 0)) << n;
          }
          EXPECT_TRUE(SameBits(dst[n], inPlace[n])) << n;
        }
      }
    }
  }
}

// An element whose squares underflow counts as zero. Where the inverse of a zero overflows, under a level of 0 or one
// up to 2^-128, it gives a zero's in both parts: an infinity, or the largest float that a directed rounding gives,
// beside a zero, and not its own imaginary part over the level. Rounded upward its square is the least subnormal, and
// it is inverted as it is, in double. Beside it, a zero and an ordinary element.
TEST(ThresholdInverse, CountedAsZeroWhereTheInverseOfAZeroOverflows) {
  const Vek32fc z = {0, 0x1p-126f}, beside = {0.5f, -0.25f};
  for (const float level : {0.0f, 0x1p-140f, 0x1.16c2p-133f, 0x1p-128f}) {
    for (const uint32_t mode : kCallerModes) {
      for (const int len : {1, 3, 5, 8}) {
        SCOPED_TRACE(testing::Message() << level << ", mode " << std::hex << mode << std::dec << ", len " << len);
        std::vector<Vek32fc> src(len, beside), dst(len);
        src[len / 2] = z;
        if (len > 1) src[0] = {-0.0f, 0};
        std::vector<Vek32fc> inPlace = src;
        VekResult result, inPlaceResult;
        MxcsrAfter(mode, [&] {
          result = veksThreshold_LTInv_32fc(src.data(), dst.data(), len, level);
          inPlaceResult = veksThreshold_LTInv_32fc_I(inPlace.data(), len, level);
        });
        const Vek32fc got = dst[len / 2];
        const bool asZero = std::abs(got.re) >= FLT_MAX;
        if (asZero)
          EXPECT_EQ(got.im, 0) << std::hexfloat << got.im;
        else
          EXPECT_PRED2(Within<Vek32fc>(16 * FLT_EPSILON), got, Inverse(z, level));
        EXPECT_EQ(result, level == 0 && (asZero || len > 1) ? vekResultZeroInverted : vekResultOk);
        EXPECT_EQ(inPlaceResult, result);
        for (int n = 0; n < len; ++n) EXPECT_TRUE(SameBits(dst[n], inPlace[n])) << n;
      }
    }
  }
}

// Under denormals-are-zero a subnormal level compares equal to 0. A positive one is a level all the same, and the
// path that clamps never warns; a negative one passes the test of the sign as -0 does, and inverts 0 as -0 does.
TEST(ThresholdInverse, SubnormalLevelUnderDenormalsAreZero) {
  for (const int sign : {1, -1}) {
    float floats[] = {0, 5, 5, 5, 5};
    double doubles[] = {0, 5, 5, 5, 5};
    // Formed here, where denormals are not zero.
    const float level = sign * 1e-40f;
    const double doubleLevel = sign * 1e-310;
    VekResult single = vekResultOk, twice = vekResultOk;
    MxcsrAfter(mxcsr::kMasks | mxcsr::kDenormalsAreZero, [&] {
      single = veksThreshold_LTInv_32f_I(floats, 5, level);
      twice = veksThreshold_LTInv_64f_I(doubles, 5, doubleLevel);
    });
    const VekResult want = sign > 0 ? vekResultOk : vekResultZeroInverted;
    EXPECT_EQ(single, want) << sign;
    EXPECT_EQ(twice, want) << sign;
    for (int n = 1; n < 5; ++n) EXPECT_PRED2(Within<float>(4 * FLT_EPSILON), floats[n], 0.2f) << n;
    for (int n = 1; n < 5; ++n) EXPECT_PRED2(Within<double>(4 * DBL_EPSILON), doubles[n], 0.2) << n;
  }
}

// Under denormals-are-zero, with a subnormal level, an element that reads as 0, whether zero or subnormal, and even
// above the level, is raised to the level, whose reciprocal is finite: it gives ±1/level, in a block and singly.
TEST(ThresholdInverse, RaisedToASubnormalLevelUnderDenormalsAreZero) {
  const auto check = [](auto level, auto inverse, auto above, auto call) {
    using T = decltype(level);
    for (const uint32_t mode : {mxcsr::kDenormalsAreZero, mxcsr::kDenormalsAreZero | mxcsr::kFlushToZero}) {
      for (const int len : {1, 2, 3, 4, 8, 11}) {
        SCOPED_TRACE(testing::Message() << "mode " << std::hex << mode << std::dec << ", len " << len);
        std::vector<T> x(len, T{5});
        x[0] = -above;
        if (len > 1) x[len - 1] = 0;
        if (len > 2) x[1] = -T{0};
        VekResult result = vekResultOk;
        MxcsrAfter(mxcsr::kMasks | mode, [&] { result = call(x.data(), len, level); });
        EXPECT_EQ(result, vekResultOk);
        EXPECT_TRUE(SameBits(x[0], -inverse));
        if (len > 1) {
          EXPECT_TRUE(SameBits(x[len - 1], inverse));
        }
        if (len > 2) {
          EXPECT_TRUE(SameBits(x[1], -inverse));
        }
        for (int n = 2; n < len - 1; ++n) EXPECT_PRED2(Within<T>(4 * std::numeric_limits<T>::epsilon()), x[n], T(0.2));
      }
    }
  };
  // 1/(1.5·2^e) is (2/3)·2^-e. Formed here, where denormals are not zero.
  check(0x1.8p-127f, 2.0f / 3 * 0x1p127f, 0x1.cp-127f, veksThreshold_LTInv_32f_I);
  check(0x1.8p-1023, 2.0 / 3 * 0x1p1023, 0x1.cp-1023, veksThreshold_LTInv_64f_I);
}

}  // namespace
}  // namespace vek::test
