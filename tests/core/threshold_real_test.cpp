/*
 * Checks the threshold calls on real elements, out of place and in place, against scalar rules
 * written as lambdas. The sweeping templates walk a list of levels, build the rule for each level
 * and hand it with both function pointers to SweepBoth, which runs the shared sweep. The rules
 * part ways between float and the other types, and between the two forms, on NaN and on zeros of
 * unlike sign. The last tests probe the level check under denormals-are-zero and the order in
 * which bad arguments are reported.
 */
#include <gtest/gtest.h>

#include "core/threshold_abs.h"
#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"
#include "veks/threshold.h"

namespace vek::test {
namespace {

template <class T>
std::vector<T> Levels() {
  // The branch for the other kind of type must be discarded, because NAN in a braced list of
  // integers is a narrowing error. For floating types the NAN level makes every ordered comparison
  // false, which shows on which side a rule falls.
  if constexpr (std::integral<T>) return {0, 1, 300, std::numeric_limits<T>::max()};
  if constexpr (!std::integral<T>) return {0, 1, 300, NAN};
}

// Sweeps both forms of a threshold. rule takes the element and the parameters.
template <class T, class... Parameters>
void SweepBoth(VekResult (*apart)(const T*, T*, int, Parameters...), VekResult (*inPlace)(T*, int, Parameters...),
               auto rule, auto inPlaceRule, std::type_identity_t<Parameters>... parameters) {
  // Parameters is deduced from the function pointers alone, since type_identity_t keeps the
  // trailing arguments out of deduction. A caller can therefore pass the int 77 for a float or
  // int16_t parameter.
  SCOPED_TRACE(testing::PrintToString(std::tuple(parameters...)));
  const SweepOptions options{.anyByteOffset = true, .offsetsPerLength = 1};
  // The return type converts back to T, as a rule may yield a wider type: 77 beside an int16_t
  // makes the conditional an int.
  SWEEP_WITH(
      options, apart, [=](T x) -> T { return rule(x); }, In(), Out(SameBits<T>), Len(), parameters...);
  SWEEP_WITH(
      options, inPlace, [=](T x) -> T { return inPlaceRule(x); }, InOut(), Len(), parameters...);
}

// byRelation is either empty or the two calls that also take a VekRelation; int32_t passes none.
template <class T>
void SweepClamps(auto lt, auto ltInPlace, auto gt, auto gtInPlace, auto... byRelation) {
  for (const T positive : Levels<T>()) {
    // Gives -0 for the floating zero and stays in range for the integer maximum: 32767 becomes
    // -32767.
    const T level = -positive;
    // A NaN element fails the comparison and becomes the level. So does +0 against the level -0,
    // which comes out as -0.
    const auto raised = [=](T x) { return x > level ? x : level; };
    const auto lowered = [=](T x) { return x < level ? x : level; };
    // Float in place keeps the element unless it is strictly below: a NaN stays, a NaN level
    // changes nothing, and +0 against -0 stays +0. The other types follow the out-of-place rule.
    const auto raisedInPlace = [=](T x) { return std::same_as<T, float> && !(x < level) ? x : raised(x); };
    const auto loweredInPlace = [=](T x) { return std::same_as<T, float> && !(x > level) ? x : lowered(x); };
    SweepBoth(lt, ltInPlace, raised, raisedInPlace, level);
    SweepBoth(gt, gtInPlace, lowered, loweredInPlace, level);
    if constexpr (sizeof...(byRelation) > 0) {
      // The pack expands to the two function pointers, so the same rules are reached through a
      // relation: less raises, greater lowers.
      SweepBoth(byRelation..., raised, raisedInPlace, level, vekRelationLess);
      SweepBoth(byRelation..., lowered, loweredInPlace, level, vekRelationGreater);
    }
  }
}

TEST(Threshold, Clamps) {
  SweepClamps<int16_t>(veksThreshold_LT_16s, veksThreshold_LT_16s_I, veksThreshold_GT_16s, veksThreshold_GT_16s_I,
                       veksThreshold_16s, veksThreshold_16s_I);
  SweepClamps<int32_t>(veksThreshold_LT_32s, veksThreshold_LT_32s_I, veksThreshold_GT_32s, veksThreshold_GT_32s_I);
  SweepClamps<float>(veksThreshold_LT_32f, veksThreshold_LT_32f_I, veksThreshold_GT_32f, veksThreshold_GT_32f_I,
                     veksThreshold_32f, veksThreshold_32f_I);
  SweepClamps<double>(veksThreshold_LT_64f, veksThreshold_LT_64f_I, veksThreshold_GT_64f, veksThreshold_GT_64f_I,
                      veksThreshold_64f, veksThreshold_64f_I);
}

template <class T>
void SweepValues(auto lt, auto ltInPlace, auto gt, auto gtInPlace) {
  for (const T level : Levels<T>()) {
    // A NaN on either side fails the comparison and yields 77.
    const auto below = [=](T x) { return level <= x ? x : 77; };
    const auto above = [=](T x) { return x > level ? 77 : x; };
    // Float out of place replaces a NaN element, and every element at a NaN level; in place, and
    // for the other types, a failed comparison keeps the element. With the clamps it is the
    // in-place form that differs.
    const auto aboveApart = [=](T x) { return std::same_as<T, float> && !(x <= level) ? 77 : above(x); };
    SweepBoth(lt, ltInPlace, below, below, level, 77);
    SweepBoth(gt, gtInPlace, aboveApart, above, level, 77);
  }
}

template <class T>
void SweepBand(auto apart, auto inPlace) {
  for (const T level : Levels<T>()) {
    // Low never exceeds high here: 300 gives the bands -300 to 1 and 0 to 300, and 0 gives one
    // that holds only zero.
    for (const auto& [low, high] : {std::pair<T, T>(-level, 1), std::pair<T, T>(0, level)}) {
      // The negated low test comes first, so a NaN element or a NaN low gives 55. A NaN high
      // replaces nothing.
      const auto banded = [low = low, high = high](T x) { return !(low <= x) ? 55 : x > high ? 77 : x; };
      SweepBoth(apart, inPlace, banded, banded, low, 55, high, 77);
    }
  }
  T x = 0;
  // A low level of 3 above a high level of 2 is refused.
  EXPECT_EQ(inPlace(&x, 1, 3, 0, 2, 0), vekResultLevelsCrossed);
}

TEST(Threshold, ReplacesByValues) {
  SweepValues<int16_t>(veksThreshold_LTVal_16s, veksThreshold_LTVal_16s_I, veksThreshold_GTVal_16s,
                       veksThreshold_GTVal_16s_I);
  SweepValues<float>(veksThreshold_LTVal_32f, veksThreshold_LTVal_32f_I, veksThreshold_GTVal_32f,
                     veksThreshold_GTVal_32f_I);
  SweepValues<double>(veksThreshold_LTVal_64f, veksThreshold_LTVal_64f_I, veksThreshold_GTVal_64f,
                      veksThreshold_GTVal_64f_I);
  SweepBand<int16_t>(veksThreshold_LTValGTVal_16s, veksThreshold_LTValGTVal_16s_I);
  SweepBand<int32_t>(veksThreshold_LTValGTVal_32s, veksThreshold_LTValGTVal_32s_I);
  SweepBand<float>(veksThreshold_LTValGTVal_32f, veksThreshold_LTValGTVal_32f_I);
  SweepBand<double>(veksThreshold_LTValGTVal_64f, veksThreshold_LTValGTVal_64f_I);
}

template <class T>
void SweepAbs(auto gt, auto gtInPlace, auto lt, auto ltInPlace, auto val, auto valInPlace) {
  for (const T level : Levels<T>()) {
    if (level != level) continue;
    const auto limited = [=](T x) -> T {
      // Float has two cases of its own: at level 0 every element becomes -0, and at other levels a
      // NaN becomes +level. For double a NaN fails both comparisons below and is kept.
      if (std::same_as<T, float> && (level == 0 || x != x)) return level == 0 ? -level : level;
      return x > level ? level : x < -level ? -level : x;
    };
    // std::fabs turns an integer into a double, so INT_MIN has the magnitude 2147483648 without
    // overflow. At level 300, -5 becomes -300 and 0 becomes 300, while -0.0 becomes -300.
    const auto raised = [=](T x) { return std::fabs(x) < level ? std::copysign(level, x) : x; };
    SweepBoth(gt, gtInPlace, limited, limited, level);
    SweepBoth(lt, ltInPlace, raised, raised, level);
  }
  // Unlike the two forms above, the replacing form accepts a negative level. No magnitude is below
  // lowest(), so nothing changes there.
  for (const T level : {T{0}, T{1}, T{300}, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()}) {
    const auto replaced = [=](T x) { return std::fabs(x) < level ? 77 : x; };
    SweepBoth(val, valInPlace, replaced, replaced, level, 77);
  }
  T x = 0;
  EXPECT_EQ(gtInPlace(&x, 1, -1), vekResultNegativeLevel);
  EXPECT_EQ(ltInPlace(&x, 1, -1), vekResultNegativeLevel);
}

TEST(Threshold, AbsoluteValues) {
  SweepAbs<int16_t>(veksThreshold_GTAbs_16s, veksThreshold_GTAbs_16s_I, veksThreshold_LTAbs_16s,
                    veksThreshold_LTAbs_16s_I, veksThreshold_LTAbsVal_16s, veksThreshold_LTAbsVal_16s_I);
  SweepAbs<int32_t>(veksThreshold_GTAbs_32s, veksThreshold_GTAbs_32s_I, veksThreshold_LTAbs_32s,
                    veksThreshold_LTAbs_32s_I, veksThreshold_LTAbsVal_32s, veksThreshold_LTAbsVal_32s_I);
  SweepAbs<float>(veksThreshold_GTAbs_32f, veksThreshold_GTAbs_32f_I, veksThreshold_LTAbs_32f,
                  veksThreshold_LTAbs_32f_I, veksThreshold_LTAbsVal_32f, veksThreshold_LTAbsVal_32f_I);
  SweepAbs<double>(veksThreshold_GTAbs_64f, veksThreshold_GTAbs_64f_I, veksThreshold_LTAbs_64f,
                   veksThreshold_LTAbs_64f_I, veksThreshold_LTAbsVal_64f, veksThreshold_LTAbsVal_64f_I);
}

// Gives the kernel the signature that the sweep calls, with the level fixed at 2 and vekResultOk
// whatever the input.
template <class T>
VekResult RaiseToTwo(const T* src, T* dst, int len) {
  ThresholdLTAbsKernel<T>(src, dst, len, 2);
  return vekResultOk;
}

TEST(Threshold, TheInternalFloatKernelsRaiseANanToo) {
  // Here a NaN fails the test and becomes 2 with the NaN's sign, whereas the rule for the public
  // calls in SweepAbs keeps it.
  const auto raised = []<class T>(T x) { return std::abs(x) > 2 ? x : std::copysign(T{2}, x); };
  SWEEP_WITH({.checkErrors = false}, RaiseToTwo<float>, raised, In(), Out(), Len());
  SWEEP_WITH({.checkErrors = false}, RaiseToTwo<double>, raised, In(), Out(), Len());
}

// LTAbs tests a negative level as the mode reads it, and then compares bits: under denormals-are-zero a negative
// subnormal level passes as -0 and leaves every element, a subnormal one too, as it was.
template <class T>
void NegativeSubnormalLevel(VekResult (*apart)(const T*, T*, int, T), VekResult (*inPlace)(T*, int, T)) {
  const T level = -std::numeric_limits<T>::denorm_min(), src[] = {std::numeric_limits<T>::denorm_min(), -0.0, 1};
  T dst[std::size(src)] = {}, both[std::size(src)] = {};
  VekResult apartResult = vekResultOk, inPlaceResult = vekResultOk;
  for (const uint32_t word : {mxcsr::kDefault, mxcsr::kDefault | mxcsr::kDenormalsAreZero}) {
    // The in-place call overwrites its input, so each mode starts from a fresh copy.
    std::copy(std::begin(src), std::end(src), both);
    RunUnderMxcsr(word, [&] {
      apartResult = apart(src, dst, std::size(src), level);
      inPlaceResult = inPlace(both, std::size(src), level);
    });
    if (word == mxcsr::kDefault) {
      EXPECT_EQ(apartResult, vekResultNegativeLevel);
      EXPECT_EQ(inPlaceResult, vekResultNegativeLevel);
      continue;
    }
    EXPECT_EQ(apartResult, vekResultOk);
    EXPECT_EQ(inPlaceResult, vekResultOk);
    for (size_t n = 0; n < std::size(src); ++n) {
      // Bits are compared because == would take +0 for -0.0.
      EXPECT_TRUE(SameBits(dst[n], src[n])) << n;
      EXPECT_TRUE(SameBits(both[n], src[n])) << n;
    }
  }
}

TEST(Threshold, TestsANegativeSubnormalLevelAsTheModeReadsIt) {
  NegativeSubnormalLevel<float>(veksThreshold_LTAbs_32f, veksThreshold_LTAbs_32f_I);
  NegativeSubnormalLevel<double>(veksThreshold_LTAbs_64f, veksThreshold_LTAbs_64f_I);
}

TEST(Threshold, OrderOfChecks) {
  Vek32fc z{};
  // Each call breaks several rules at once, and the code returned shows which is tested first: the
  // length, then the relation, then the sign of the level.
  EXPECT_EQ(veksThreshold_32f_I(&z.re, 0, 0, VekRelation{2}), vekResultBadLength);
  EXPECT_EQ(veksThreshold_32f_I(&z.re, 1, 0, VekRelation{2}), vekResultBadArgument);
  EXPECT_EQ(veksThreshold_32fc_I(&z, 1, -1, VekRelation{2}), vekResultBadArgument);
  EXPECT_EQ(veksThreshold_32fc_I(&z, 1, -1, vekRelationLess), vekResultNegativeLevel);
  EXPECT_EQ(veksThreshold_GTVal_32fc_I(&z, 1, -1, z), vekResultNegativeLevel);
  EXPECT_EQ(veksThreshold_LTInv_32fc_I(&z, 1, -1), vekResultNegativeLevel);
  // -0.0f is not less than zero, so it passes as a level.
  EXPECT_EQ(veksThreshold_GT_32fc_I(&z, 1, -0.0f), vekResultOk);
}

}  // namespace
}  // namespace vek::test
