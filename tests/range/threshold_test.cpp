#include <cfloat>
#include <complex>
#include <numbers>

#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

// The inputs of any threshold: the levels and the values that replace, from anywhere in the range.
template <class T>
struct Levels {
  Placed<T> src;
  Part<T> level, levelGT;
  T value, valueGT;
};

template <class T>
using Rule = std::function<Expected(const Reading& read, T x, const Levels<T>& in)>;
template <class T>
using Call = std::function<VekResult(const T* src, T* dst, int len, const Levels<T>& in)>;

// A threshold of real elements: a selection, compared as the mode reads its operands and giving their bits.
template <class T>
struct RealRow {
  const char* name;
  Call<T> run;
  Rule<T> rule;
  bool inPlace = false;
  bool positiveLevel = false;
};

// Half the time a value at an edge that a threshold's steps meet, of either sign: the ends of the normal range and
// their neighbours, the roots of those ends, where squares overflow or underflow, 2^±emax/4, and values near
// 2^±emax, whose factors to a level at the other end overflow or underflow. Otherwise a value from anywhere, as
// Scalar draws a level and Anywhere an element.
template <class T>
T NearEdges(Random& random) {
  if constexpr (ComplexElement<T>) {
    if (random() % 2) return {NearEdges<Part<T>>(random), NearEdges<Part<T>>(random)};
    return Anywhere<T>(random);
  } else if constexpr (std::floating_point<T>) {
    using Limits = std::numeric_limits<T>;
    constexpr int kHalf = Limits::max_exponent / 2, kQuarter = Limits::max_exponent / 4;
    const T edges[] = {0,
                       Limits::denorm_min(),
                       Limits::min() * T{0.75},
                       Limits::min(),
                       Limits::max(),
                       std::ldexp(T{1}, kHalf),
                       std::nextafter(std::ldexp(T{1}, kHalf), T{0}),
                       std::ldexp(T{1}, kHalf - 1),
                       std::ldexp(T{1}, -kHalf),
                       std::ldexp(T{1}, -kHalf - 1),
                       std::ldexp(T{1}, kQuarter),
                       std::ldexp(T{1}, -kQuarter),
                       std::ldexp(T{1.5}, 2 * kHalf - 60),
                       std::ldexp(T{1.5}, 60 - 2 * kHalf),
                       std::ldexp(T{1.25}, 2 * kHalf - 5),
                       std::ldexp(T{1.25}, 3 - 2 * kHalf),
                       1,
                       3};
    if (random() % 2) return Scalar<T>(random);
    const T value = edges[random() % std::size(edges)];
    return random() % 2 ? -value : value;
  } else {
    return Scalar<T>(random);
  }
}

// As NearEdges, and one time in eight a part that is an infinity of either sign or a NaN, for the complex thresholds of
// floating-point elements, whose headers say what becomes of those.
template <class T>
T NearEdgesOrNot(Random& random) {
  if constexpr (std::floating_point<Part<T>>) {
    using Limits = std::numeric_limits<Part<T>>;
    const auto notFinite = [&] {
      const Part<T> values[] = {Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN()};
      return values[random() % std::size(values)];
    };
    T x = NearEdges<T>(random);
    if constexpr (ComplexElement<T>) {
      if (random() % 8 == 0) x.re = notFinite();
      if (random() % 8 == 0) x.im = notFinite();
    } else if (random() % 8 == 0) {
      x = notFinite();
    }
    return x;
  } else {
    return NearEdges<T>(random);
  }
}

// An element at the magnitude of a finite level, its parts rounded, at one of 4096 phases: on the axes its squares
// tie with the level's, elsewhere they lie within a few units of them, where the compare decides.
template <class T>
T AtMagnitude(Random& random, Part<T> level) {
  const long double phase = static_cast<long double>(random() % 4096) * std::numbers::pi_v<long double> / 2048;
  return {static_cast<Part<T>>(level * std::cos(phase)), static_cast<Part<T>>(level * std::sin(phase))};
}

// For complex floating-point elements, notFinite adds parts and levels that are not finite, and ties elements at the
// level's magnitude.
template <class T>
Family<T, Levels<T>> ThresholdFamily(Call<T> run, bool inPlace, bool positiveLevel, bool notFinite = false,
                                     bool ties = false) {
  Family<T, Levels<T>> family;
  family.draw = [=](Random& random, int len) {
    Levels<T> in{{random, len, notFinite ? NearEdgesOrNot<T> : NearEdges<T>},
                 notFinite ? NearEdgesOrNot<Part<T>>(random) : NearEdges<Part<T>>(random),
                 Scalar<Part<T>>(random),
                 Scalar<T>(random),
                 Scalar<T>(random)};
    if (in.level > in.levelGT) std::swap(in.level, in.levelGT);
    if (positiveLevel) {
      if constexpr (std::integral<Part<T>>)
        in.level = std::max<Part<T>>(in.level, -std::numeric_limits<Part<T>>::max());
      in.level = in.level < 0 ? -in.level : in.level;
    }
    // One call in eight of real floating-point elements: a level of exactly +0 or -0 over subnormal elements of
    // either sign, where reading them as the mode does and as themselves part under denormals-are-zero. The level
    // stays below levelGT.
    if constexpr (std::floating_point<T>) {
      if (random() % 8 == 0 && in.levelGT >= 0) {
        in.level = random() % 2 ? T{-0.0} : T{0};
        for (int n = 0; n < len; ++n) {
          const T tiny = std::numeric_limits<T>::denorm_min() * static_cast<T>(1 + random() % (1 << 20));
          in.src[n] = random() % 2 ? -tiny : tiny;
        }
      }
    }
    if constexpr (ComplexElement<T> && std::floating_point<Part<T>>) {
      if (ties && std::isfinite(in.level))
        for (int n = 0; n < len; ++n)
          if (random() % 8 == 0) in.src[n] = AtMagnitude<T>(random, in.level);
    }
    return in;
  };
  family.run = [=](const Levels<T>& in, T* dst, int len) {
    if (!inPlace) return run(in.src.data(), dst, len, in);
    std::copy(in.src.data(), in.src.data() + len, dst);
    return run(dst, dst, len, in);
  };
  family.describe = [](const Levels<T>& in, int n) {
    return Inputs("src", in.src[n], "level", in.level, "levelGT", in.levelGT, "value", in.value, "valueGT", in.valueGT);
  };
  return family;
}

template <class T>
void JudgeRows(const std::vector<RealRow<T>>& rows, Bound bound = kExact) {
  for (const RealRow<T>& row : rows) {
    Family<T, Levels<T>> family = ThresholdFamily<T>(row.run, row.inPlace, row.positiveLevel);
    family.formula = [rule = row.rule](const Reading& read, const Levels<T>& in, int n, int, const CallerMode&) {
      return rule(read, in.src[n], in);
    };
    JudgeExport(row.name, bound, family);
  }
}

// The bits of the operand chosen, as the mode reads it: under denormals-are-zero a subnormal may come out as a zero.
template <class T>
Expected Bits(T x) {
  return {static_cast<long double>(x)};
}

// The rules of the real thresholds, as the header writes them.
template <class T>
const Rule<T> kLess =
    [](const Reading& r, T x, const Levels<T>& in) { return Bits(r.Value(r(x) > r(in.level) ? x : in.level)); };
template <class T>
const Rule<T> kGreater =
    [](const Reading& r, T x, const Levels<T>& in) { return Bits(r.Value(r(x) < r(in.level) ? x : in.level)); };
template <class T>
const Rule<T> kLessVal =
    [](const Reading& r, T x, const Levels<T>& in) { return Bits(r.Value(r(in.level) <= r(x) ? x : in.value)); };
template <class T>
const Rule<T> kGreaterVal =
    [](const Reading& r, T x, const Levels<T>& in) { return Bits(r.Value(r(x) > r(in.level) ? in.value : x)); };
template <class T>
const Rule<T> kBetweenVals = [](const Reading& r, T x, const Levels<T>& in) {
  return Bits(r.Value(r(in.level) <= r(x) ? (r(x) > r(in.levelGT) ? in.valueGT : x) : in.value));
};
template <class T>
const Rule<T> kClampAbs = [](const Reading& r, T x, const Levels<T>& in) {
  return Bits(r.Value(r(x) > r(in.level) ? in.level : r(x) < -r(in.level) ? static_cast<T>(-in.level) : x));
};
template <class T>
const Rule<T> kRaiseAbs = [](const Reading& r, T x, const Levels<T>& in) {
  const T raised = std::signbit(static_cast<long double>(x)) ? static_cast<T>(-in.level) : in.level;
  return Bits(r.Value(std::abs(r(x)) < r(in.level) ? raised : x));
};
template <class T>
const Rule<T> kReplaceAbs = [](const Reading& r, T x, const Levels<T>& in) {
  return Bits(r.Value(std::abs(r(x)) < r(in.level) ? in.value : x));
};

// Calls of each shape of argument list, out of place and in place.
template <class T>
Call<T> WithLevel(VekResult (*fn)(const T*, T*, int, T)) {
  return [=](const T* src, T* dst, int len, const Levels<T>& in) { return fn(src, dst, len, in.level); };
}
template <class T>
Call<T> WithLevel(VekResult (*fn)(T*, int, T)) {
  return [=](const T*, T* dst, int len, const Levels<T>& in) { return fn(dst, len, in.level); };
}
template <class T>
Call<T> WithRelation(VekResult (*fn)(const T*, T*, int, T, VekRelation), VekRelation relation) {
  return [=](const T* src, T* dst, int len, const Levels<T>& in) { return fn(src, dst, len, in.level, relation); };
}
template <class T>
Call<T> WithRelation(VekResult (*fn)(T*, int, T, VekRelation), VekRelation relation) {
  return [=](const T*, T* dst, int len, const Levels<T>& in) { return fn(dst, len, in.level, relation); };
}
template <class T>
Call<T> WithValue(VekResult (*fn)(const T*, T*, int, T, T)) {
  return [=](const T* src, T* dst, int len, const Levels<T>& in) { return fn(src, dst, len, in.level, in.value); };
}
template <class T>
Call<T> WithValue(VekResult (*fn)(T*, int, T, T)) {
  return [=](const T*, T* dst, int len, const Levels<T>& in) { return fn(dst, len, in.level, in.value); };
}
template <class T>
Call<T> WithTwoValues(VekResult (*fn)(const T*, T*, int, T, T, T, T)) {
  return [=](const T* src, T* dst, int len, const Levels<T>& in) {
    return fn(src, dst, len, in.level, in.value, in.levelGT, in.valueGT);
  };
}
template <class T>
Call<T> WithTwoValues(VekResult (*fn)(T*, int, T, T, T, T)) {
  return [=](const T*, T* dst, int len, const Levels<T>& in) {
    return fn(dst, len, in.level, in.value, in.levelGT, in.valueGT);
  };
}

// Each row names a threshold in single and in double precision, and its rule.
struct RealPair {
  const char *name32, *name64;
  Call<float> run32;
  Call<double> run64;
  Rule<float> rule32;
  Rule<double> rule64;
  bool inPlace = false, positiveLevel = false;
  Bound bound = kExact;
};

// Under denormals-are-zero the clamps to a level and GTAbs give the zero that the mode reads a subnormal operand as,
// LTAbs takes its operands as themselves, and the replacements compare them as zeros and give the one chosen with its
// own bits.
constexpr Bound kReadAsZero{.ulps = 0, .flushes = false, .underDaz = UnderDaz::kAsZero};
constexpr Bound kReadAsItself{.ulps = 0, .flushes = false, .underDaz = UnderDaz::kAsItself};

void JudgePairs(const std::vector<RealPair>& rows) {
  for (const RealPair& row : rows) {
    JudgeRows<float>({{row.name32, row.run32, row.rule32, row.inPlace, row.positiveLevel}}, row.bound);
    JudgeRows<double>({{row.name64, row.run64, row.rule64, row.inPlace, row.positiveLevel}}, row.bound);
  }
}

TEST(RangeThreshold, RealSelections) {
  JudgePairs({
      {"veksThreshold_32f LT", "veksThreshold_64f LT", WithRelation(veksThreshold_32f, vekRelationLess),
       WithRelation(veksThreshold_64f, vekRelationLess), kLess<float>, kLess<double>, false, false, kReadAsZero},
      {"veksThreshold_32f GT", "veksThreshold_64f GT", WithRelation(veksThreshold_32f, vekRelationGreater),
       WithRelation(veksThreshold_64f, vekRelationGreater), kGreater<float>, kGreater<double>, false, false,
       kReadAsZero},
      {"veksThreshold_32f_I LT", "veksThreshold_64f_I LT", WithRelation(veksThreshold_32f_I, vekRelationLess),
       WithRelation(veksThreshold_64f_I, vekRelationLess), kLess<float>, kLess<double>, true, false, kReadAsZero},
      {"veksThreshold_32f_I GT", "veksThreshold_64f_I GT", WithRelation(veksThreshold_32f_I, vekRelationGreater),
       WithRelation(veksThreshold_64f_I, vekRelationGreater), kGreater<float>, kGreater<double>, true, false,
       kReadAsZero},
      {"veksThreshold_LT_32f", "veksThreshold_LT_64f", WithLevel(veksThreshold_LT_32f), WithLevel(veksThreshold_LT_64f),
       kLess<float>, kLess<double>, false, false, kReadAsZero},
      {"veksThreshold_LT_32f_I", "veksThreshold_LT_64f_I", WithLevel(veksThreshold_LT_32f_I),
       WithLevel(veksThreshold_LT_64f_I), kLess<float>, kLess<double>, true, false, kReadAsZero},
      {"veksThreshold_GT_32f", "veksThreshold_GT_64f", WithLevel(veksThreshold_GT_32f), WithLevel(veksThreshold_GT_64f),
       kGreater<float>, kGreater<double>, false, false, kReadAsZero},
      {"veksThreshold_GT_32f_I", "veksThreshold_GT_64f_I", WithLevel(veksThreshold_GT_32f_I),
       WithLevel(veksThreshold_GT_64f_I), kGreater<float>, kGreater<double>, true, false, kReadAsZero},
      {"veksThreshold_LTVal_32f", "veksThreshold_LTVal_64f", WithValue(veksThreshold_LTVal_32f),
       WithValue(veksThreshold_LTVal_64f), kLessVal<float>, kLessVal<double>, false, false},
      {"veksThreshold_LTVal_32f_I", "veksThreshold_LTVal_64f_I", WithValue(veksThreshold_LTVal_32f_I),
       WithValue(veksThreshold_LTVal_64f_I), kLessVal<float>, kLessVal<double>, true, false},
      {"veksThreshold_GTVal_32f", "veksThreshold_GTVal_64f", WithValue(veksThreshold_GTVal_32f),
       WithValue(veksThreshold_GTVal_64f), kGreaterVal<float>, kGreaterVal<double>, false, false},
      {"veksThreshold_GTVal_32f_I", "veksThreshold_GTVal_64f_I", WithValue(veksThreshold_GTVal_32f_I),
       WithValue(veksThreshold_GTVal_64f_I), kGreaterVal<float>, kGreaterVal<double>, true, false},
      {"veksThreshold_LTValGTVal_32f", "veksThreshold_LTValGTVal_64f", WithTwoValues(veksThreshold_LTValGTVal_32f),
       WithTwoValues(veksThreshold_LTValGTVal_64f), kBetweenVals<float>, kBetweenVals<double>, false, false},
      {"veksThreshold_LTValGTVal_32f_I", "veksThreshold_LTValGTVal_64f_I",
       WithTwoValues(veksThreshold_LTValGTVal_32f_I), WithTwoValues(veksThreshold_LTValGTVal_64f_I),
       kBetweenVals<float>, kBetweenVals<double>, true, false},
      {"veksThreshold_GTAbs_32f", "veksThreshold_GTAbs_64f", WithLevel(veksThreshold_GTAbs_32f),
       WithLevel(veksThreshold_GTAbs_64f), kClampAbs<float>, kClampAbs<double>, false, true, kReadAsZero},
      {"veksThreshold_GTAbs_32f_I", "veksThreshold_GTAbs_64f_I", WithLevel(veksThreshold_GTAbs_32f_I),
       WithLevel(veksThreshold_GTAbs_64f_I), kClampAbs<float>, kClampAbs<double>, true, true, kReadAsZero},
      {"veksThreshold_LTAbs_32f", "veksThreshold_LTAbs_64f", WithLevel(veksThreshold_LTAbs_32f),
       WithLevel(veksThreshold_LTAbs_64f), kRaiseAbs<float>, kRaiseAbs<double>, false, true, kReadAsItself},
      {"veksThreshold_LTAbs_32f_I", "veksThreshold_LTAbs_64f_I", WithLevel(veksThreshold_LTAbs_32f_I),
       WithLevel(veksThreshold_LTAbs_64f_I), kRaiseAbs<float>, kRaiseAbs<double>, true, true, kReadAsItself},
      {"veksThreshold_LTAbsVal_32f", "veksThreshold_LTAbsVal_64f", WithValue(veksThreshold_LTAbsVal_32f),
       WithValue(veksThreshold_LTAbsVal_64f), kReplaceAbs<float>, kReplaceAbs<double>, false, true},
      {"veksThreshold_LTAbsVal_32f_I", "veksThreshold_LTAbsVal_64f_I", WithValue(veksThreshold_LTAbsVal_32f_I),
       WithValue(veksThreshold_LTAbsVal_64f_I), kReplaceAbs<float>, kReplaceAbs<double>, true, true},
  });
}

TEST(RangeThreshold, IntegerSelections) {
  JudgeRows<int16_t>({
      {"veksThreshold_16s LT", WithRelation(veksThreshold_16s, vekRelationLess), kLess<int16_t>},
      {"veksThreshold_16s_I GT", WithRelation(veksThreshold_16s_I, vekRelationGreater), kGreater<int16_t>, true},
      {"veksThreshold_LT_16s", WithLevel(veksThreshold_LT_16s), kLess<int16_t>},
      {"veksThreshold_GT_16s_I", WithLevel(veksThreshold_GT_16s_I), kGreater<int16_t>, true},
      {"veksThreshold_LTVal_16s", WithValue(veksThreshold_LTVal_16s), kLessVal<int16_t>},
      {"veksThreshold_GTVal_16s_I", WithValue(veksThreshold_GTVal_16s_I), kGreaterVal<int16_t>, true},
      {"veksThreshold_LTValGTVal_16s", WithTwoValues(veksThreshold_LTValGTVal_16s), kBetweenVals<int16_t>},
      {"veksThreshold_GTAbs_16s", WithLevel(veksThreshold_GTAbs_16s), kClampAbs<int16_t>, false, true},
      {"veksThreshold_LTAbs_16s_I", WithLevel(veksThreshold_LTAbs_16s_I), kRaiseAbs<int16_t>, true, true},
      {"veksThreshold_LTAbsVal_16s", WithValue(veksThreshold_LTAbsVal_16s), kReplaceAbs<int16_t>, false, true},
  });
  JudgeRows<int32_t>({
      {"veksThreshold_LT_32s", WithLevel(veksThreshold_LT_32s), kLess<int32_t>},
      {"veksThreshold_GT_32s_I", WithLevel(veksThreshold_GT_32s_I), kGreater<int32_t>, true},
      {"veksThreshold_LTValGTVal_32s_I", WithTwoValues(veksThreshold_LTValGTVal_32s_I), kBetweenVals<int32_t>, true},
      {"veksThreshold_GTAbs_32s_I", WithLevel(veksThreshold_GTAbs_32s_I), kClampAbs<int32_t>, true, true},
      {"veksThreshold_LTAbs_32s", WithLevel(veksThreshold_LTAbs_32s), kRaiseAbs<int32_t>, false, true},
      {"veksThreshold_LTAbsVal_32s_I", WithValue(veksThreshold_LTAbsVal_32s_I), kReplaceAbs<int32_t>, true, true},
  });
}

// 1/x, after |x| has been raised to the level; with a level of 0, a zero gives an infinity of its sign. A subnormal
// level is a level above 0 under denormals-are-zero too.
template <class T>
const Rule<T> kInverse = [](const Reading& r, T x, const Levels<T>& in) {
  const long double level = in.level, raised = std::abs(r(x)) < level ? std::copysign(level, x) : r(x);
  return Expected{raised == 0 ? std::copysign(INFINITY, raised) : 1 / raised};
};

TEST(RangeThreshold, RealInverses) {
  // "In 32f, a result below the normal range may be flushed to zero."
  constexpr Bound kFewOrFlushed{.ulps = kFewUlps.ulps, .belowNormalMayBeZero = true};
  JudgeRows<float>({{"veksThreshold_LTInv_32f", WithLevel(veksThreshold_LTInv_32f), kInverse<float>, false, true},
                    {"veksThreshold_LTInv_32f_I", WithLevel(veksThreshold_LTInv_32f_I), kInverse<float>, true, true}},
                   kFewOrFlushed);
  JudgeRows<double>({{"veksThreshold_LTInv_64f", WithLevel(veksThreshold_LTInv_64f), kInverse<double>, false, true},
                     {"veksThreshold_LTInv_64f_I", WithLevel(veksThreshold_LTInv_64f_I), kInverse<double>, true, true}},
                    kFewUlps);
}

// Thresholds of complex elements, each judged against its element's magnitude, as the header states the error.
template <class T>
using ComplexRule = std::function<ExpectedComplex(const Reading& read, T x, const Levels<T>& in)>;

template <class T>
struct ComplexRow {
  const char* name;
  Call<T> run;
  ComplexRule<T> rule;
  bool inPlace = false;
};

template <class T>
void JudgeComplexRows(const std::vector<ComplexRow<T>>& rows, Bound bound, bool notFinite, bool ties) {
  for (const ComplexRow<T>& row : rows) {
    Family<T, Levels<T>> family = ThresholdFamily<T>(row.run, row.inPlace, true, notFinite, ties);
    family.formula = [rule = row.rule](const Reading& read, const Levels<T>& in, int n, int, const CallerMode&) {
      return rule(read, in.src[n], in);
    };
    JudgeExport(row.name, bound, family);
  }
}

inline const ExpectedComplex kUnjudged{Unjudged(), Unjudged()};

// a² + b² in the precision P, each step rounded by the processor as the mode rounds it, since long double cannot hold
// every exact product of doubles, and flushed where steps are.
template <std::floating_point P>
long double SumOfSquares(const Reading& read, P a, P b = 0) {
  volatile P x = static_cast<P>(read(a)), y = static_cast<P>(read(b)), xx = 0, yy = 0, sum = 0;
  MxcsrAfter(mxcsr::kDefault | read.rounding, [&] {
    xx = x * x;
    yy = y * y;
  });
  xx = static_cast<P>(read.Step<P>(xx));
  yy = static_cast<P>(read.Step<P>(yy));
  MxcsrAfter(mxcsr::kDefault | read.rounding, [&] { sum = xx + yy; });
  return read.Step<P>(sum);
}
template <class T>
long double SquaredMagnitude(const Reading& read, T x) {
  return SumOfSquares(read, x.re, x.im);
}

// Whether an element's squares underflow, so that it counts as zero: its alternative reading.
template <class T>
bool CountsAsZero(const Reading& read, T x) {
  return read.alternative && SquaredMagnitude(read, x) < std::numeric_limits<Part<T>>::min();
}

// An element as it was, as the mode reads its parts or bit for bit: within the bound of its own magnitude, or, beside
// an infinite part, of each part's.
template <class T>
ExpectedComplex Kept(const Reading& read, T x) {
  const long double re = read.Value(x.re), im = read.Value(x.im);
  if (std::isinf(re) || std::isinf(im)) return {Expected{re}, Expected{im}};
  return AsComplex(re, im);
}

// x scaled to the magnitude of the level where below it (LT) or above it (GT), its phase kept; zero goes to (level, 0).
// The 0 of a zero element is its own imaginary part, chosen, which keeps its bits where denormals-are-zero reads it as
// a zero. A level of 0 leaves every element under LT and makes each (0, 0) under GT. A NaN, as a part or as the level,
// counts as below: LT makes the element (NaN, NaN), but one whose squares are 0 in 64fc, which takes the level's NaN as
// its real part; GT keeps it. An element with an infinite part has an infinite magnitude, and the phase of its
// infinite parts.
template <class T, bool kRaise>
ExpectedComplex ClampMagnitude(const Reading& read, T x, const Levels<T>& in) {
  constexpr bool kWide = sizeof(Part<T>) == 8;
  const long double level = read(in.level), re = read(x.re), im = read(x.im);
  const bool zero = re == 0 && im == 0, infinite = std::isinf(re) || std::isinf(im);
  const Expected keptIm{static_cast<long double>(read.Value(x.im))};
  if (level == 0) return kRaise ? Kept(read, x) : ExpectedComplex{Expected{0}, Expected{0}};
  if (std::isnan(re) || std::isnan(im) || std::isnan(level)) {
    if (!kRaise) return Kept(read, x);
    return {Expected{NAN}, kWide && SquaredMagnitude(read, x) == 0 ? keptIm : Expected{NAN}};
  }
  // 64fc compares squares, which overflow from 2^512 up: where a finite element's and a finite level's both do, it is
  // kept. An infinite part lies above every finite level all the same, and a finite element below an infinite one.
  if (const long double lesser = std::min(std::hypot(re, im), level);
      kWide && !infinite && !std::isinf(level) && lesser >= 0x1.fffffffffffp511L)
    return lesser >= 0x1p512L ? Kept(read, x) : kUnjudged;
  if (infinite || std::isinf(level)) {
    // Nothing lies above an infinite level, nor below an infinite magnitude.
    if (kRaise ? infinite : std::isinf(level)) return Kept(read, x);
    if (kRaise) {
      // Raised to an infinite level, a zero takes it as its real part, and a finite element makes each part that is
      // not zero an infinity of its sign.
      if (zero) return {Expected{level}, keptIm};
      const auto raised = [&](long double part, Part<T> bits) {
        return part == 0 ? Expected{static_cast<long double>(read.Value(bits))} : Expected{std::copysign(level, part)};
      };
      return {raised(re, x.re), raised(im, x.im)};
    }
    // Above a finite level, in the direction of its infinite parts: each of those ±1 and each finite part 0.
    const auto direction = [](long double part) { return std::isinf(part) ? std::copysign(1.0L, part) : 0.0L; };
    const long double norm = std::hypot(direction(re), direction(im));
    return AsComplex(direction(re) * level / norm, direction(im) * level / norm);
  }
  // Under a flush, a part's square below the normal range is a zero; but an element whose squares underflow is
  // compared by its magnitude, of the parts as the mode reads them.
  const long double magnitude =
      read.flushesSteps && !read.alternative ? std::sqrt(SquaredMagnitude(read, x)) : std::hypot(re, im);
  bool beyond = kRaise ? magnitude < level : magnitude > level;
  // 64fc compares squares formed in double, which decide wherever both lie in the normal range.
  if constexpr (kWide) {
    const long double square = SquaredMagnitude(read, x), levelSquare = SumOfSquares(read, in.level);
    const auto normal = [](long double m) { return m >= DBL_MIN && m < DBL_MAX; };
    if (normal(square) && normal(levelSquare)) beyond = kRaise ? !(levelSquare <= square) : levelSquare < square;
  }
  if (beyond) {
    if (magnitude == 0) return {Expected{level}, keptIm};
    return AsComplex(re * level / magnitude, im * level / magnitude);
  }
  return Kept(read, x);
}

// m < level² ? value : x (LTVal), m <= level² ? x : value (GTVal), with m = re² + im² in the elements' precision,
// which decides every element, a NaN and an infinite m and level² included.
template <class T, bool kBelow>
ExpectedComplex ReplaceByMagnitude(const Reading& read, T x, const Levels<T>& in) {
  const long double square = SquaredMagnitude(read, x), levelSquare = SumOfSquares(read, in.level);
  const T chosen = (kBelow ? square < levelSquare : !(square <= levelSquare)) ? in.value : x;
  return {Expected{static_cast<long double>(read.Value(chosen.re))},
          Expected{static_cast<long double>(read.Value(chosen.im))}};
}

// 1/x after |x| has been raised to the level, zero along the real axis with the sign of its real part; an element whose
// squares underflow counts as zero. With a level of 0 a zero gives an infinity of its real part's sign. A subnormal
// level is a level above 0 under denormals-are-zero too.
template <class T>
ExpectedComplex InvertRaised(const Reading& read, T x, const Levels<T>& in) {
  using Limits = std::numeric_limits<Part<T>>;
  const long double level = in.level, re = read(x.re), im = read(x.im);
  const long double exactSquare = re * re + im * im;
  // 64fc needs the squares, as the mode rounds them, in the normal range.
  const auto inRange = [](long double square) { return square >= Limits::min() && square < Limits::max(); };
  if (sizeof(Part<T>) == 8 &&
      !(inRange(SquaredMagnitude(read, x)) && inRange(SumOfSquares(read, in.level)) && inRange(exactSquare)))
    return kUnjudged;
  // The squares as the elements' precision forms them, flushed where steps are, or exact, as the cases that the
  // estimates cannot take are inverted, with only their result flushed.
  const long double square = read.alternative ? SquaredMagnitude(read, x) : exactSquare;
  const long double magnitude = CountsAsZero(read, x) ? 0 : std::sqrt(square);
  if (magnitude == 0) {
    // Beside a real part that overflows, the imaginary part is a zero's: judged by itself, not by the magnitude.
    if (level == 0) return {Expected{std::copysign(INFINITY, re)}, Expected{0}};
    const long double inverse = std::copysign(1 / level, re);
    if (std::abs(inverse) > Limits::max()) return {Expected{inverse}, Expected{0}};
    return AsComplex(inverse, 0);
  }
  const long double raised = std::max(magnitude, level);
  return AsComplex(re / (magnitude * raised), -im / (magnitude * raised));
}

template <class T>
Call<T> WithComplexValue(VekResult (*fn)(const T*, T*, int, Part<T>, T)) {
  return [=](const T* src, T* dst, int len, const Levels<T>& in) { return fn(src, dst, len, in.level, in.value); };
}
template <class T>
Call<T> WithComplexValue(VekResult (*fn)(T*, int, Part<T>, T)) {
  return [=](const T*, T* dst, int len, const Levels<T>& in) { return fn(dst, len, in.level, in.value); };
}
template <class T>
Call<T> WithPartLevel(VekResult (*fn)(const T*, T*, int, Part<T>)) {
  return [=](const T* src, T* dst, int len, const Levels<T>& in) { return fn(src, dst, len, in.level); };
}
template <class T>
Call<T> WithPartLevel(VekResult (*fn)(T*, int, Part<T>)) {
  return [=](const T*, T* dst, int len, const Levels<T>& in) { return fn(dst, len, in.level); };
}
template <class T>
Call<T> WithPartRelation(VekResult (*fn)(const T*, T*, int, Part<T>, VekRelation), VekRelation relation) {
  return [=](const T* src, T* dst, int len, const Levels<T>& in) { return fn(src, dst, len, in.level, relation); };
}
template <class T>
Call<T> WithPartRelation(VekResult (*fn)(T*, int, Part<T>, VekRelation), VekRelation relation) {
  return [=](const T*, T* dst, int len, const Levels<T>& in) { return fn(dst, len, in.level, relation); };
}

// Each row names a complex threshold in single and in double precision, and its rule and bound of each.
struct ComplexPair {
  ComplexRow<Vek32fc> single;
  ComplexRow<Vek64fc> wide;
};

// notFinite and ties draw, besides, what they add to ThresholdFamily's draws.
void JudgeComplexPairs(const std::vector<ComplexPair>& rows, Bound single, Bound wide, bool notFinite, bool ties) {
  for (const ComplexPair& row : rows) {
    JudgeComplexRows<Vek32fc>({row.single}, single, notFinite, ties);
    JudgeComplexRows<Vek64fc>({row.wide}, wide, notFinite, ties);
  }
}

template <bool kRaise>
ComplexPair Clamp(const char* name32, Call<Vek32fc> run32, const char* name64, Call<Vek64fc> run64, bool inPlace) {
  return {{name32, run32, ClampMagnitude<Vek32fc, kRaise>, inPlace},
          {name64, run64, ClampMagnitude<Vek64fc, kRaise>, inPlace}};
}

TEST(RangeThreshold, ComplexMagnitudes) {
  // "32fc is within 2^-20, relative"; 64fc is held to a few units.
  JudgeComplexPairs(
      {
          Clamp<true>("veksThreshold_32fc LT", WithPartRelation(veksThreshold_32fc, vekRelationLess),
                      "veksThreshold_64fc LT", WithPartRelation(veksThreshold_64fc, vekRelationLess), false),
          Clamp<false>("veksThreshold_32fc GT", WithPartRelation(veksThreshold_32fc, vekRelationGreater),
                       "veksThreshold_64fc GT", WithPartRelation(veksThreshold_64fc, vekRelationGreater), false),
          Clamp<true>("veksThreshold_32fc_I LT", WithPartRelation(veksThreshold_32fc_I, vekRelationLess),
                      "veksThreshold_64fc_I LT", WithPartRelation(veksThreshold_64fc_I, vekRelationLess), true),
          Clamp<false>("veksThreshold_32fc_I GT", WithPartRelation(veksThreshold_32fc_I, vekRelationGreater),
                       "veksThreshold_64fc_I GT", WithPartRelation(veksThreshold_64fc_I, vekRelationGreater), true),
          Clamp<true>("veksThreshold_LT_32fc", WithPartLevel(veksThreshold_LT_32fc), "veksThreshold_LT_64fc",
                      WithPartLevel(veksThreshold_LT_64fc), false),
          Clamp<false>("veksThreshold_GT_32fc", WithPartLevel(veksThreshold_GT_32fc), "veksThreshold_GT_64fc",
                       WithPartLevel(veksThreshold_GT_64fc), false),
          Clamp<true>("veksThreshold_LT_32fc_I", WithPartLevel(veksThreshold_LT_32fc_I), "veksThreshold_LT_64fc_I",
                      WithPartLevel(veksThreshold_LT_64fc_I), true),
          Clamp<false>("veksThreshold_GT_32fc_I", WithPartLevel(veksThreshold_GT_32fc_I), "veksThreshold_GT_64fc_I",
                       WithPartLevel(veksThreshold_GT_64fc_I), true),
      },
      // Under denormals-are-zero a subnormal part is compared and scaled as a zero, and kept with its bits.
      Bound{.relative = 0x1p-20, .underDaz = UnderDaz::kComparedAsZero},
      Bound{.ulps = kFewUlps.ulps, .directed = kFewUlps.directed, .underDaz = UnderDaz::kComparedAsZero}, true, true);
}

template <bool kBelow>
ComplexPair Replace(const char* name32, Call<Vek32fc> run32, const char* name64, Call<Vek64fc> run64, bool inPlace) {
  return {{name32, run32, ReplaceByMagnitude<Vek32fc, kBelow>, inPlace},
          {name64, run64, ReplaceByMagnitude<Vek64fc, kBelow>, inPlace}};
}

TEST(RangeThreshold, ComplexReplacements) {
  JudgeComplexPairs(
      {
          Replace<true>("veksThreshold_LTVal_32fc", WithComplexValue(veksThreshold_LTVal_32fc),
                        "veksThreshold_LTVal_64fc", WithComplexValue(veksThreshold_LTVal_64fc), false),
          Replace<true>("veksThreshold_LTVal_32fc_I", WithComplexValue(veksThreshold_LTVal_32fc_I),
                        "veksThreshold_LTVal_64fc_I", WithComplexValue(veksThreshold_LTVal_64fc_I), true),
          Replace<false>("veksThreshold_GTVal_32fc", WithComplexValue(veksThreshold_GTVal_32fc),
                         "veksThreshold_GTVal_64fc", WithComplexValue(veksThreshold_GTVal_64fc), false),
          Replace<false>("veksThreshold_GTVal_32fc_I", WithComplexValue(veksThreshold_GTVal_32fc_I),
                         "veksThreshold_GTVal_64fc_I", WithComplexValue(veksThreshold_GTVal_64fc_I), true),
      },
      kExact, kExact, true, true);
}

TEST(RangeThreshold, ComplexInverses) {
  JudgeComplexPairs(
      {
          {{"veksThreshold_LTInv_32fc", WithPartLevel(veksThreshold_LTInv_32fc), InvertRaised<Vek32fc>, false},
           {"veksThreshold_LTInv_64fc", WithPartLevel(veksThreshold_LTInv_64fc), InvertRaised<Vek64fc>, false}},
          {{"veksThreshold_LTInv_32fc_I", WithPartLevel(veksThreshold_LTInv_32fc_I), InvertRaised<Vek32fc>, true},
           {"veksThreshold_LTInv_64fc_I", WithPartLevel(veksThreshold_LTInv_64fc_I), InvertRaised<Vek64fc>, true}},
      },
      kFewUlps, kFewUlps, false, true);
}

}  // namespace
}  // namespace vek::test
