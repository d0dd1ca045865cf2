// Thresholds of real values. The order of each comparison, Min and Max decides what a NaN gives, so none may be turned
// round.
#include "core/threshold_frame.h"
#include "veks/threshold.h"

namespace vek {
namespace {

using namespace simd;

// Runs a rule over the vectors and reports success in every case, so callers must finish their
// checks first. A rule maps each element from that element alone, which is why the in-place
// exports can pass the same pointer as src and dst.
template <class T, class Rule>
VEK_INLINE VekResult Apply(const T* src, T* dst, int len, Rule rule) {
  // The loop is chosen at compile time by element type: int32_t goes through MapSparingly, the
  // other types through MapEach with kThresholdUnroll. A rule therefore has to work under either
  // one.
  if constexpr (std::same_as<T, int32_t>) {
    MapSparingly(src, dst, len, rule);
  } else {
    MapEach<0, kThresholdUnroll>(dst, len, rule, src);
  }
  return vekResultOk;
}

// What clamping writes where the element and the level are equal or unordered.
enum OnTie { kWriteLevel, kKeepElement };

// Raises elements to the level under vekRelationLess and lowers them to it otherwise. With level
// 2, the elements 1 and 5 become 2 and 5 under less, and 1 and 2 under greater. kTie matters for
// floating point alone: integers have no NaN, and equal integers are identical, whereas -0 and +0
// compare equal but differ in sign.
template <OnTie kTie = kWriteLevel, class T>
VEK_INLINE VekResult ClampAtLevel(const T* src, T* dst, int len, T level, VekRelation relation) {
  // The vectors are checked before the relation, so a call that fails both tests reports the
  // vector error. Neither failure writes to dst.
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (VekResult error = CheckRelation(relation)) return error;
  const auto at = Splat<Vec<T>>(level);
  // Past CheckRelation, whatever is not vekRelationLess is handled as greater. The second operand
  // of Max or Min is the one that survives a tie or a NaN, so kTie only swaps the operands. With
  // kWriteLevel a NaN level turns every element into NaN; with kKeepElement it leaves them all
  // unchanged.
  if (relation == vekRelationLess)
    return Apply(src, dst, len,
                 [=](Vec<T> x) VEK_INLINE_LAMBDA { return kTie == kWriteLevel ? Max(x, at) : Max(at, x); });
  return Apply(src, dst, len,
               [=](Vec<T> x) VEK_INLINE_LAMBDA { return kTie == kWriteLevel ? Min(x, at) : Min(at, x); });
}

// The element in a register, where a rule compares it once and also writes it: g++ 12 otherwise loads it once for
// the comparison and again for the blend.
template <class V>
VEK_INLINE V& Once(V& x) {
  // The pinned value replaces the rule's own by-value parameter, so the x that the rule writes
  // after the comparison is the same register, and the source vector is not touched.
  x = Pin(x);
  return x;
}

// Writes value where the element is not at least the level. An element equal to the level stays.
// The test is phrased as what to keep, so a NaN element fails it and becomes value, and a NaN
// level replaces every element.
template <class T>
VekResult ReplaceBelow(const T* src, T* dst, int len, T level, T value) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  return Apply(src, dst, len, [=](Vec<T> x) VEK_INLINE_LAMBDA { return level <= Once(x) ? x : value; });
}

// Writes value where the element is greater than the level. Here the test names what to replace,
// so a NaN element stays as it is, and a NaN level replaces nothing.
template <class T>
VekResult ReplaceAbove(const T* src, T* dst, int len, T level, T value) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  return Apply(src, dst, len, [=](Vec<T> x) VEK_INLINE_LAMBDA { return Once(x) > level ? value : x; });
}

// Agrees with ReplaceAbove on ordered operands, but a NaN element fails the test and becomes
// value, and a NaN level replaces every element.
VekResult ReplaceUnlessAtMost(const float* src, float* dst, int len, float level, float value) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  return Apply(src, dst, len, [=](Vec<float> x) VEK_INLINE_LAMBDA { return Once(x) <= level ? x : value; });
}

// Inline in each export: called, with its seventh argument on the stack, clang 16 took 1.4 times g++'s time for 7
// elements in place on an AMD EPYC of family 26; inline it takes 0.6 of that time.
template <class T>
VEK_INLINE VekResult ReplaceOutside(const T* src, T* dst, int len, T levelLT, T valueLT, T levelGT, T valueGT) {
  // Crossed levels are reported only once the vectors have passed. Equal levels are accepted and
  // keep just the elements equal to them. A NaN level also gets through, since its comparison is
  // false.
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (levelLT > levelGT) return vekResultLevelsCrossed;
  // Both tests read the original element, so a replacement is never tested again. With levels -1
  // and 2 and values -9 and 9, the elements -3, 2 and 5 become -9, 2 and 9. A NaN element fails
  // the first test and becomes valueLT. A NaN levelLT gives valueLT everywhere, and a NaN levelGT
  // switches the upper replacement off.
  return Apply(src, dst, len,
               [=](Vec<T> x) VEK_INLINE_LAMBDA { return levelLT <= x ? (x > levelGT ? valueGT : x) : valueLT; });
}

}  // namespace
}  // namespace vek

VekResult veksThreshold_16s(const int16_t* src, int16_t* dst, int len, int16_t level, VekRelation relation) {
  return vek::ClampAtLevel(src, dst, len, level, relation);
}
// A NaN element becomes the level here, under either relation.
VekResult veksThreshold_32f(const float* src, float* dst, int len, float level, VekRelation relation) {
  return vek::ClampAtLevel(src, dst, len, level, relation);
}
VekResult veksThreshold_64f(const double* src, double* dst, int len, double level, VekRelation relation) {
  return vek::ClampAtLevel(src, dst, len, level, relation);
}
VekResult veksThreshold_16s_I(int16_t* srcDst, int len, int16_t level, VekRelation relation) {
  return vek::ClampAtLevel(srcDst, srcDst, len, level, relation);
}
// Unlike the version with a separate dst, this one keeps a NaN element, and keeps -0 against a
// level of +0.
VekResult veksThreshold_32f_I(float* srcDst, int len, float level, VekRelation relation) {
  return vek::ClampAtLevel<vek::kKeepElement>(srcDst, srcDst, len, level, relation);
}
// The double version in place writes the level on a tie, as with a separate dst; only float
// differs between the two.
VekResult veksThreshold_64f_I(double* srcDst, int len, double level, VekRelation relation) {
  return vek::ClampAtLevel(srcDst, srcDst, len, level, relation);
}
VekResult veksThreshold_LT_16s(const int16_t* src, int16_t* dst, int len, int16_t level) {
  return vek::ClampAtLevel(src, dst, len, level, vekRelationLess);
}
VekResult veksThreshold_LT_32s(const int32_t* src, int32_t* dst, int len, int32_t level) {
  return vek::ClampAtLevel(src, dst, len, level, vekRelationLess);
}
VekResult veksThreshold_LT_32f(const float* src, float* dst, int len, float level) {
  return vek::ClampAtLevel(src, dst, len, level, vekRelationLess);
}
VekResult veksThreshold_LT_64f(const double* src, double* dst, int len, double level) {
  return vek::ClampAtLevel(src, dst, len, level, vekRelationLess);
}
VekResult veksThreshold_LT_16s_I(int16_t* srcDst, int len, int16_t level) {
  return vek::ClampAtLevel(srcDst, srcDst, len, level, vekRelationLess);
}
VekResult veksThreshold_LT_32s_I(int32_t* srcDst, int len, int32_t level) {
  return vek::ClampAtLevel(srcDst, srcDst, len, level, vekRelationLess);
}
// Keeps NaN elements, where veksThreshold_LT_32f writes the level over them.
VekResult veksThreshold_LT_32f_I(float* srcDst, int len, float level) {
  return vek::ClampAtLevel<vek::kKeepElement>(srcDst, srcDst, len, level, vekRelationLess);
}
VekResult veksThreshold_LT_64f_I(double* srcDst, int len, double level) {
  return vek::ClampAtLevel(srcDst, srcDst, len, level, vekRelationLess);
}
VekResult veksThreshold_GT_16s(const int16_t* src, int16_t* dst, int len, int16_t level) {
  return vek::ClampAtLevel(src, dst, len, level, vekRelationGreater);
}
VekResult veksThreshold_GT_32s(const int32_t* src, int32_t* dst, int len, int32_t level) {
  return vek::ClampAtLevel(src, dst, len, level, vekRelationGreater);
}
VekResult veksThreshold_GT_32f(const float* src, float* dst, int len, float level) {
  return vek::ClampAtLevel(src, dst, len, level, vekRelationGreater);
}
VekResult veksThreshold_GT_64f(const double* src, double* dst, int len, double level) {
  return vek::ClampAtLevel(src, dst, len, level, vekRelationGreater);
}
VekResult veksThreshold_GT_16s_I(int16_t* srcDst, int len, int16_t level) {
  return vek::ClampAtLevel(srcDst, srcDst, len, level, vekRelationGreater);
}
VekResult veksThreshold_GT_32s_I(int32_t* srcDst, int len, int32_t level) {
  return vek::ClampAtLevel(srcDst, srcDst, len, level, vekRelationGreater);
}
// Keeps NaN elements, where veksThreshold_GT_32f writes the level over them.
VekResult veksThreshold_GT_32f_I(float* srcDst, int len, float level) {
  return vek::ClampAtLevel<vek::kKeepElement>(srcDst, srcDst, len, level, vekRelationGreater);
}
VekResult veksThreshold_GT_64f_I(double* srcDst, int len, double level) {
  return vek::ClampAtLevel(srcDst, srcDst, len, level, vekRelationGreater);
}

// The value need not lie at or above the level: with level 0 and value -100, the element -1
// becomes -100.
VekResult veksThreshold_LTVal_16s(const int16_t* src, int16_t* dst, int len, int16_t level, int16_t value) {
  return vek::ReplaceBelow(src, dst, len, level, value);
}
VekResult veksThreshold_LTVal_32f(const float* src, float* dst, int len, float level, float value) {
  return vek::ReplaceBelow(src, dst, len, level, value);
}
VekResult veksThreshold_LTVal_64f(const double* src, double* dst, int len, double level, double value) {
  return vek::ReplaceBelow(src, dst, len, level, value);
}
VekResult veksThreshold_LTVal_16s_I(int16_t* srcDst, int len, int16_t level, int16_t value) {
  return vek::ReplaceBelow(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_LTVal_32f_I(float* srcDst, int len, float level, float value) {
  return vek::ReplaceBelow(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_LTVal_64f_I(double* srcDst, int len, double level, double value) {
  return vek::ReplaceBelow(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_GTVal_16s(const int16_t* src, int16_t* dst, int len, int16_t level, int16_t value) {
  return vek::ReplaceAbove(src, dst, len, level, value);
}
// The only export that uses ReplaceUnlessAtMost: a NaN element becomes value here, but stays a NaN
// in place and in double precision.
VekResult veksThreshold_GTVal_32f(const float* src, float* dst, int len, float level, float value) {
  return vek::ReplaceUnlessAtMost(src, dst, len, level, value);
}
VekResult veksThreshold_GTVal_64f(const double* src, double* dst, int len, double level, double value) {
  return vek::ReplaceAbove(src, dst, len, level, value);
}
VekResult veksThreshold_GTVal_16s_I(int16_t* srcDst, int len, int16_t level, int16_t value) {
  return vek::ReplaceAbove(srcDst, srcDst, len, level, value);
}
// Goes through ReplaceAbove, so a NaN element survives, unlike with a separate dst.
VekResult veksThreshold_GTVal_32f_I(float* srcDst, int len, float level, float value) {
  return vek::ReplaceAbove(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_GTVal_64f_I(double* srcDst, int len, double level, double value) {
  return vek::ReplaceAbove(srcDst, srcDst, len, level, value);
}

VekResult veksThreshold_LTValGTVal_16s(const int16_t* src, int16_t* dst, int len, int16_t levelLT, int16_t valueLT,
                                       int16_t levelGT, int16_t valueGT) {
  return vek::ReplaceOutside(src, dst, len, levelLT, valueLT, levelGT, valueGT);
}
VekResult veksThreshold_LTValGTVal_32s(const int32_t* src, int32_t* dst, int len, int32_t levelLT, int32_t valueLT,
                                       int32_t levelGT, int32_t valueGT) {
  return vek::ReplaceOutside(src, dst, len, levelLT, valueLT, levelGT, valueGT);
}
VekResult veksThreshold_LTValGTVal_32f(const float* src, float* dst, int len, float levelLT, float valueLT,
                                       float levelGT, float valueGT) {
  return vek::ReplaceOutside(src, dst, len, levelLT, valueLT, levelGT, valueGT);
}
VekResult veksThreshold_LTValGTVal_64f(const double* src, double* dst, int len, double levelLT, double valueLT,
                                       double levelGT, double valueGT) {
  return vek::ReplaceOutside(src, dst, len, levelLT, valueLT, levelGT, valueGT);
}
// A second call in place tests the values that the first one wrote. With levels 0 and 10, valueLT
// 99 and valueGT 10, the element -5 becomes 99 and then 10.
VekResult veksThreshold_LTValGTVal_16s_I(int16_t* srcDst, int len, int16_t levelLT, int16_t valueLT, int16_t levelGT,
                                         int16_t valueGT) {
  return vek::ReplaceOutside(srcDst, srcDst, len, levelLT, valueLT, levelGT, valueGT);
}
VekResult veksThreshold_LTValGTVal_32s_I(int32_t* srcDst, int len, int32_t levelLT, int32_t valueLT, int32_t levelGT,
                                         int32_t valueGT) {
  return vek::ReplaceOutside(srcDst, srcDst, len, levelLT, valueLT, levelGT, valueGT);
}
VekResult veksThreshold_LTValGTVal_32f_I(float* srcDst, int len, float levelLT, float valueLT, float levelGT,
                                         float valueGT) {
  return vek::ReplaceOutside(srcDst, srcDst, len, levelLT, valueLT, levelGT, valueGT);
}
// A NaN element becomes valueLT both in place and with a separate dst, since every LTValGTVal
// export shares one rule.
VekResult veksThreshold_LTValGTVal_64f_I(double* srcDst, int len, double levelLT, double valueLT, double levelGT,
                                         double valueGT) {
  return vek::ReplaceOutside(srcDst, srcDst, len, levelLT, valueLT, levelGT, valueGT);
}
