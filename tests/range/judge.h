// Judging the values of element-wise calls over the whole finite range of their types, in every mode a caller runs
// in: each output against its formula in long double, within the error that its header states.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "tests/support/values.h"

namespace vek::test {

struct CallerMode {
  uint32_t word;
  const char* name;

  bool Flushes() const { return word & (mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero); }
  bool ReadsAsZero() const { return word & mxcsr::kDenormalsAreZero; }
  bool Directed() const { return (word & mxcsr::kRounding) != mxcsr::kNearest; }
};

inline constexpr CallerMode kModes[] = {
    {kCallerModes[0], "default"},     {kCallerModes[1], "FTZ"},      {kCallerModes[2], "DAZ"},
    {kCallerModes[3], "FTZ+DAZ"},     {kCallerModes[4], "downward"}, {kCallerModes[5], "upward"},
    {kCallerModes[6], "toward zero"},
};

// Every length up to some that the unrolled loops pass, and a few longer ones.
inline std::vector<int> RangeLengths() {
  std::vector<int> lengths;
  for (int len = 1; len <= 40; ++len) lengths.push_back(len);
  lengths.insert(lengths.end(), {64, 100, 257});
  return lengths;
}

// A finite value from anywhere in the range of T: every exponent with equal odds, and one time in three a value of
// note: a zero of either sign, the least subnormal, the least and greatest normals, ±1. Integers take random bits,
// and one time in four an extreme.
template <class T>
T Anywhere(Random& random) {
  if constexpr (ComplexElement<T>) {
    return {Anywhere<Part<T>>(random), Anywhere<Part<T>>(random)};
  } else if constexpr (std::integral<T>) {
    using Limits = std::numeric_limits<T>;
    const T extremes[] = {0, 1, static_cast<T>(-1), Limits::min(), Limits::max()};
    if (random() % 4 == 0) return extremes[random() % std::size(extremes)];
    return static_cast<T>(random());
  } else {
    using Limits = std::numeric_limits<T>;
    using Bits = BitsOfType<T>;
    constexpr int kFraction = Limits::digits - 1;
    constexpr Bits kExponents = (Bits{1} << (8 * sizeof(T) - 1 - kFraction)) - 1;
    const Bits sign = static_cast<Bits>(random() % 2) << (8 * sizeof(T) - 1);
    const T noted[] = {0, Limits::denorm_min(), Limits::min(), Limits::max(), 1};
    if (random() % 3 == 0) return std::bit_cast<T>(BitsOf(noted[random() % std::size(noted)]) | sign);
    const Bits fraction = static_cast<Bits>(random()) & ((Bits{1} << kFraction) - 1);
    return std::bit_cast<T>(sign | static_cast<Bits>(random() % kExponents) << kFraction | fraction);
  }
}

// A scalar from anywhere in the range, and one time in three a value of note: besides those of Anywhere, a subnormal
// whose reciprocal is finite, 2^±(emax/2), whose squares lie at the bottom and near the top of the normal range, and
// ±0.75 and -2.5.
template <class T>
T Scalar(Random& random) {
  if constexpr (ComplexElement<T>) {
    return {Scalar<Part<T>>(random), Scalar<Part<T>>(random)};
  } else if constexpr (std::floating_point<T>) {
    using Limits = std::numeric_limits<T>;
    constexpr int kHalfRange = (Limits::max_exponent - 1) / 2;
    const T noted[] = {0, Limits::denorm_min(),         Limits::min() * T{0.75},       Limits::min(), Limits::max(),
                       1, std::ldexp(T{1}, kHalfRange), std::ldexp(T{1}, -kHalfRange), 0.75,          -2.5};
    if (random() % 3) return Anywhere<T>(random);
    const T value = noted[random() % std::size(noted)];
    return random() % 2 ? -value : value;
  } else {
    return Anywhere<T>(random);
  }
}

// An array of len values at a random offset of up to 7 elements into its own block, which ends where it does.
template <class T>
class Placed {
 public:
  Placed(Random& random, int len, const Generator<T>& make = Anywhere<T>)
      : block_(random() % 8 + len), offset_(block_.size() - len) {
    for (int n = 0; n < len; ++n) data()[n] = make(random);
  }
  // The same array with every element one value, for an output to be written over.
  static Placed Filled(Random& random, int len, const T& value) {
    Placed placed(random, 0);
    placed.block_.assign(placed.block_.size() + len, value);
    return placed;
  }

  T* data() { return block_.data() + offset_; }
  const T* data() const { return block_.data() + offset_; }
  T& operator[](int n) { return data()[n]; }
  const T& operator[](int n) const { return data()[n]; }
  int size() const { return static_cast<int>(block_.size() - offset_); }

 private:
  std::vector<T> block_;
  size_t offset_;
};

// The inputs of the commonest calls: one array and a constant, or two arrays.
template <class T, class Val = T>
struct ArrayAndConstant {
  Placed<T> src;
  Val val;
};
template <class T>
struct TwoArrays {
  Placed<T> src1, src2;
};

// How the processor reads an operand in a mode: as itself, or under denormals-are-zero a subnormal as a zero of its
// sign. A call may read an input as data (copying its bits) or as a number, so a formula is judged both ways there.
struct Reading {
  bool asZero = false;
  // Whether a step of the formula that lies below the normal range of T is a zero, as a flush takes it.
  bool flushesSteps = false;
  // Whether an operand that is chosen, not computed with, keeps its bits though it compared as a zero.
  bool keepsBits = false;
  // Which of two treatments that a header allows, where it allows two: an element near a limit may be taken as the
  // header says of the limit, or as the formula is.
  bool alternative = false;
  // The caller's rounding, for a step that the formula rounds to the elements' precision.
  uint32_t rounding = mxcsr::kNearest;

  // a - b in T, rounded as the caller's mode rounds it (long double cannot hold every exact difference of doubles),
  // a result below the normal range flushed where steps are.
  template <std::floating_point T>
  long double Difference(T a, T b) const {
    volatile T x = Value(a), y = Value(b), difference = 0;
    MxcsrAfter(mxcsr::kDefault | rounding, [&] { difference = x - y; });
    return Step<T>(difference);
  }

  // x rounded to T as the caller's mode rounds it, a result below the normal range flushed where steps are.
  template <std::floating_point T>
  long double Rounded(long double x) const {
    T y = static_cast<T>(x);
    const long double back = y;
    if (rounding == mxcsr::kDownward && back > x) y = std::nextafter(y, -std::numeric_limits<T>::infinity());
    if (rounding == mxcsr::kUpward && back < x) y = std::nextafter(y, std::numeric_limits<T>::infinity());
    if (rounding == mxcsr::kTowardZero && std::abs(back) > std::abs(x)) y = std::nextafter(y, T{0});
    return Step<T>(y);
  }

  template <std::floating_point T>
  long double Step(long double x) const {
    return flushesSteps && std::abs(x) < std::numeric_limits<T>::min() ? std::copysign(0.0L, x) : x;
  }

  template <class T>
  long double operator()(T x) const {
    if (asZero && std::fpclassify(x) == FP_SUBNORMAL) return std::copysign(0.0L, static_cast<long double>(x));
    return x;
  }
  // The operand as the processor reads it.
  template <class T>
  T Value(T x) const {
    if constexpr (std::floating_point<T>)
      if (asZero && !keepsBits && std::fpclassify(x) == FP_SUBNORMAL) return std::copysign(T{0}, x);
    return x;
  }
};

// What a formula gives for one output: the value, and the magnitude that its error is relative to (the value itself
// unless the header says otherwise, or that of the whole complex element). unjudged marks a stated limit of the
// header: anything may come out there.
struct Expected {
  long double value = 0, scale = -1;
  bool unjudged = false;
  bool orZero = false;     // A zero is as good, as the header says.
  bool nonFinite = false;  // Any infinity or NaN, and nothing else, as the header says.
  // Where the header bounds the output itself, whatever its error: it lies within [-reach, reach].
  long double reach = std::numeric_limits<long double>::infinity();
};
struct ExpectedComplex {
  Expected re, im;
};

inline Expected Unjudged() { return {.unjudged = true}; }

inline ExpectedComplex AsComplex(long double re, long double im) {
  const long double scale = std::hypot(re, im);
  return {{re, scale}, {im, scale}};
}

// How a bound that a header states carries into the directed roundings.
enum class InDirected : uint8_t {
  kHolds,    // The header states it with no mode: it holds as it is in every mode.
  kDoubles,  // The header states it for the default mode, or says that the directed modes double it.
};

// How a family reads a subnormal input under denormals-are-zero, as its header says: one reading, never whichever
// fits.
enum class UnderDaz : uint8_t {
  kAsZero,          // As the processor's arithmetic reads it: a zero of its sign.
  kAsItself,        // As the value it is: the family reads bits, or computes where the caller's DAZ does not reach.
  kComparedAsZero,  // Compared as a zero of its sign, and given out with its own bits where it is chosen.
  // As itself or as a zero, whichever fits: for a family that mixes the readings, and whose header does not yet say
  // which it takes where. Every family that takes it is a fault of its own.
  kEither,
};

// The error that a header allows.
struct Bound {
  double ulps = 0;      // Units in the last place of the scale; 0 is exact.
  double relative = 0;  // Or a part of the scale, whichever is the larger.
  // Whether a result below the normal range may come out as a zero under flush-to-zero, which writes it so. A
  // selection copies bits and flushes nothing.
  bool flushes = true;
  bool belowNormalMayBeZero = false;  // In every mode, as the header says.
  InDirected directed = InDirected::kHolds;
  UnderDaz underDaz = UnderDaz::kAsZero;
  // Whether the formula fixes the sign of a zero result (a selection, a copy, a clamp), so that the judge holds it.
  bool signOfZero = false;

  // What the stated bound is multiplied by in the mode.
  double Widening(const CallerMode& mode) const { return mode.Directed() && directed == InDirected::kDoubles ? 2 : 1; }
};

// A selection: the bits of one of its inputs in every mode, compared as the mode reads them, a zero's sign included.
inline constexpr Bound kExact{.ulps = 0, .flushes = false, .underDaz = UnderDaz::kComparedAsZero, .signOfZero = true};
// "Within a few units in the last place", as the headers of the divisions and inverses say of the default mode: of
// 2^20 random pairs, the double-precision division was up to 6 off.
inline constexpr Bound kFewUlps{.ulps = 8, .directed = InDirected::kDoubles};

// A bound that the judge derives from the arithmetic, in units of P's roundoff u, where no header states one (a sum in
// a fixed order): u is half a unit in the last place to nearest and a whole one in a directed rounding.
template <std::floating_point P>
inline constexpr Bound kInRoundoffs{.relative = std::numeric_limits<P>::epsilon() / 2,
                                    .directed = InDirected::kDoubles};

template <std::floating_point T>
long double UlpOf(long double scale) {
  using Limits = std::numeric_limits<T>;
  if (!(scale >= Limits::min())) return Limits::denorm_min();
  return std::ldexp(1.0L, std::ilogb(scale) - Limits::digits + 1);
}

// Whether x, rounded once in the mode, overflows to an infinity: to nearest from the largest finite value and half a
// unit of it on, upward beyond it for a positive x and downward for a negative one, and toward zero never.
template <std::floating_point T>
bool RoundsToInfinity(long double x, const CallerMode& mode) {
  using Limits = std::numeric_limits<T>;
  const long double largest = Limits::max();
  switch (mode.word & mxcsr::kRounding) {
    case mxcsr::kNearest:
      return std::abs(x) >= largest + std::ldexp(0.5L, Limits::max_exponent - Limits::digits);
    case mxcsr::kUpward:
      return x > largest;
    case mxcsr::kDownward:
      return x < -largest;
    default:
      return false;
  }
}

// Whether got is the value, within ulps of the scale, widened in the directed roundings only where the bound says so.
// A flush gives no slack of its own: where a step below the normal range is a zero, the formula takes it so through
// its Reading, and only the result itself, the last step, is written as a zero under flush-to-zero.
template <std::floating_point T>
bool Within(T got, const Expected& want, const Bound& bound, const CallerMode& mode) {
  using Limits = std::numeric_limits<T>;
  if (want.unjudged || (want.orZero && got == 0)) return true;
  if (want.nonFinite) return !std::isfinite(got);
  if (std::abs(got) > want.reach) return false;
  if (std::isnan(want.value)) return std::isnan(got);
  if (std::isnan(got)) return false;
  if (std::isinf(want.value)) return got == want.value;
  const double widening = bound.Widening(mode);
  const double ulps = widening * bound.ulps, relative = widening * bound.relative;
  const long double scale = want.scale >= 0 ? want.scale : std::abs(want.value);
  // A result is rounded once at least, unless it is exact, and so to a multiple of the least subnormal at least: by up
  // to half of one to nearest and a whole one in a directed rounding, whatever the header's bound.
  const auto toleranceOf = [&](long double scale) -> long double {
    if (ulps == 0 && relative == 0) return 0;
    return std::max({ulps * UlpOf<T>(scale), relative * scale,
                     (mode.Directed() ? 2 : 1) * static_cast<long double>(Limits::denorm_min())});
  };
  const long double tolerance = toleranceOf(scale);
  const long double magnitude = std::abs(want.value);
  // An infinity is right where the value's rounding overflows, or may: the bound taken in units of the value itself
  // lets a result lie beyond the value before its last rounding. A bound relative to a larger scale (a complex
  // element's) says nothing of how near the value itself comes to the range's end.
  if (std::isinf(got)) {
    const long double slack = toleranceOf(magnitude);
    const long double reach = got > 0 ? want.value + slack : want.value - slack;
    return (got > 0) == (reach > 0) && RoundsToInfinity<T>(reach, mode);
  }
  // A zero for a value below the normal range has the value's sign, where the formula fixes it.
  const bool zeroOfItsSign = got == 0 && (!bound.signOfZero || std::signbit(got) == std::signbit(want.value));
  if (bound.flushes && (mode.word & mxcsr::kFlushToZero) && zeroOfItsSign && magnitude - tolerance < Limits::min())
    return true;
  if (bound.belowNormalMayBeZero && zeroOfItsSign && magnitude < Limits::min()) return true;
  // The sign of a zero is judged only where the formula fixes it.
  if (tolerance == 0) return SameBits(got, static_cast<T>(want.value)) || (want.value == 0 && zeroOfItsSign);
  // A rounding toward zero, and one away from the overflow's side, rounds it down to the largest finite value of its
  // sign; the nearest and the rounding toward its side may not.
  const uint32_t rounding = mode.word & mxcsr::kRounding;
  const bool towardZero = rounding == mxcsr::kTowardZero || (rounding == mxcsr::kDownward && want.value > 0) ||
                          (rounding == mxcsr::kUpward && want.value < 0);
  if (towardZero && magnitude > Limits::max() && got == std::copysign(Limits::max(), want.value)) return true;
  if (want.value == 0 && got == 0) return zeroOfItsSign;
  return std::abs(got - want.value) <= tolerance;
}

template <std::integral T>
bool Within(T got, const Expected& want, const Bound&, const CallerMode&) {
  return want.unjudged || got == want.value;
}

inline std::string Hex(long double x) {
  char text[48];
  std::snprintf(text, sizeof text, "%La", x);
  return text;
}
template <class T>
std::string Hex(T x) {
  if constexpr (ComplexElement<T>) {
    return "(" + Hex(x.re) + ", " + Hex(x.im) + ")";
  } else if constexpr (std::floating_point<T>) {
    char text[48];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(x));
    return text;
  } else {
    return std::to_string(+x);
  }
}

// Names its inputs for a report: Inputs("src", x, "val", v).
inline std::string Inputs() { return ""; }
template <class T, class... Rest>
std::string Inputs(const char* name, T value, Rest... rest) {
  std::string text = std::string(name) + " " + Hex(value);
  if constexpr (sizeof...(rest) > 0) text += ", " + Inputs(rest...);
  return text;
}

// Names an array and each of its elements for a report: Listed("src", x).
template <class T>
std::string Listed(const char* name, const Placed<T>& array) {
  std::string text = name;
  for (int n = 0; n < array.size(); ++n) text += " " + Hex(array[n]);
  return text;
}

// Judges the outputs of one export, and reports the first few that are off at the end, with the count of them all.
class Judge {
 public:
  Judge(std::string name, Bound bound) : name_(std::move(name)), bound_(bound) {}
  Judge(const Judge&) = delete;
  ~Judge() {
    if (failures_ == 0) return;
    std::string byMode;
    for (size_t m = 0; m < std::size(kModes); ++m)
      if (failuresIn_[m] > 0)
        byMode += std::string(byMode.empty() ? "" : ", ") + kModes[m].name + " " + std::to_string(failuresIn_[m]);
    ADD_FAILURE() << name_ << ": " << failures_ << " of " << judged_ << " outputs off their formula (" << byMode << ")"
                  << shown_;
  }

  // Judges got against formula(reading), read as the mode reads inputs. describe() names the inputs.
  template <class T, class Formula, class Describe>
  void Check(const CallerMode& mode, int len, int n, T got, const Formula& formula, const Describe& describe) {
    ++judged_;
    const auto fitsOne = [&](const Reading& reading) {
      if constexpr (ComplexElement<T>) {
        const ExpectedComplex want = formula(reading);
        return Within(got.re, want.re, bound_, mode) && Within(got.im, want.im, bound_, mode);
      } else {
        return Within(got, formula(reading), bound_, mode);
      }
    };
    const auto fits = [&](Reading reading) {
      if (fitsOne(reading)) return true;
      reading.alternative = true;
      return fitsOne(reading);
    };
    // Under denormals-are-zero, inputs are read the one way that the header says; a step below the normal range may
    // be a zero wherever the mode flushes, as the processor takes it or not.
    const Reading read = ReadingIn(mode);
    const auto fitsWithSteps = [&](Reading reading) {
      if (fits(reading)) return true;
      reading.flushesSteps = true;
      return mode.Flushes() && fits(reading);
    };
    if (fitsWithSteps(read)) return;
    if (bound_.underDaz == UnderDaz::kEither && mode.ReadsAsZero()) {
      Reading other = read;
      other.keepsBits = true;
      if (fitsWithSteps(other)) return;
      other.asZero = other.keepsBits = false;
      if (fitsWithSteps(other)) return;
    }
    ++failuresIn_[&mode - kModes];
    if (++failures_ > kShown) return;
    std::string want;
    if constexpr (ComplexElement<T>) {
      const ExpectedComplex w = formula(read);
      want = "(" + Hex(w.re.value) + ", " + Hex(w.im.value) + ")";
    } else {
      want = Hex(formula(read).value);
    }
    shown_ += "\n  " + std::string(mode.name) + " mode, len " + std::to_string(len) + ", element " + std::to_string(n) +
              ": " + describe() + " gives " + Hex(got) + ", not " + want;
  }

  // Judges the result code of a call that must be refused.
  template <class Describe>
  void CheckResult(const CallerMode& mode, int len, VekResult got, VekResult want, const Describe& describe) {
    ++judged_;
    if (got == want) return;
    ++failuresIn_[&mode - kModes];
    if (++failures_ > kShown) return;
    shown_ += "\n  " + std::string(mode.name) + " mode, len " + std::to_string(len) + ": " + describe() + " returns " +
              std::to_string(got) + ", not " + std::to_string(want);
  }

  // How the family reads its inputs in the mode.
  Reading ReadingIn(const CallerMode& mode) const {
    const bool asZero = mode.ReadsAsZero() && bound_.underDaz != UnderDaz::kAsItself;
    return {.asZero = asZero,
            .keepsBits = asZero && bound_.underDaz == UnderDaz::kComparedAsZero,
            .rounding = mode.word & mxcsr::kRounding};
  }

 private:
  static constexpr int kShown = 4;
  std::string name_;
  Bound bound_;
  long judged_ = 0, failures_ = 0, failuresIn_[std::size(kModes)] = {};
  std::string shown_;
};

// A seed of an export's own, the same on every run and with every compiler.
inline uint64_t SeedOf(const std::string& name) {
  uint64_t hash = 0xcbf29ce484222325;
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3;
  return hash;
}

// An element-wise export as the judge calls it: draw(random, len) makes the inputs of a call, run(inputs, dst, len)
// makes it, formula(read, inputs, n, len, mode) gives output n and describe(inputs, n) names its inputs. A call may be
// refused where refusable(inputs, mode, result) says so.
template <class Out, class Inputs>
struct Family {
  using Want = std::conditional_t<ComplexElement<Out>, ExpectedComplex, Expected>;
  std::function<Inputs(Random& random, int len)> draw;
  std::function<VekResult(const Inputs& inputs, Out* dst, int len)> run;
  std::function<Want(const Reading& read, const Inputs& inputs, int n, int len, const CallerMode& mode)> formula;
  std::function<std::string(const Inputs& inputs, int n)> describe;
  std::function<bool(const Inputs& inputs, const CallerMode& mode, VekResult result)> refusable = nullptr;
  // Or must be: where refuses(inputs, mode) says so, the call gives refusal, and it refuses nothing else.
  std::function<bool(const Inputs& inputs, const CallerMode& mode)> refuses = nullptr;
  VekResult refusal = vekResultOk;
  std::vector<int> lengths = RangeLengths();
  int rounds = 12;
  // How many outputs a call of len elements writes: len, unless it reduces them.
  std::function<int(int len)> outputs = nullptr;
};

// Judges every output of an export, `rounds` calls at each length in each mode, from a seed of its own.
template <class Out, class Inputs>
void JudgeExport(const std::string& name, Bound bound, const Family<Out, Inputs>& family) {
  Judge judge(name, bound);
  Random random(SeedOf(name));
  for (const CallerMode& mode : kModes)
    for (const int len : family.lengths)
      for (int round = 0; round < family.rounds; ++round) {
        const Inputs inputs = family.draw(random, len);
        const int outputs = family.outputs ? family.outputs(len) : len;
        Placed<Out> dst(random, outputs);
        VekResult result = vekResultOk;
        RunUnderMxcsr(mode.word, [&] { result = family.run(inputs, dst.data(), len); });
        if (family.refuses && family.refuses(inputs, mode)) {
          judge.CheckResult(mode, len, result, family.refusal, [&] { return family.describe(inputs, 0); });
          continue;
        }
        if (result < 0 && family.refusable && family.refusable(inputs, mode, result)) continue;
        ASSERT_GE(result, 0) << name << " refused len " << len << " in " << mode.name << " mode";
        for (int n = 0; n < outputs; ++n)
          judge.Check(
              mode, len, n, dst[n], [&](const Reading& read) { return family.formula(read, inputs, n, len, mode); },
              [&] { return family.describe(inputs, n); });
      }
}

// A family of one source array, from Anywhere unless told otherwise: fn(src, dst, len, args...), or the same in place.
template <class Out, class T>
Family<Out, Placed<T>> OneArray(std::function<VekResult(const T* src, Out* dst, int len)> fn) {
  Family<Out, Placed<T>> family;
  family.draw = [](Random& random, int len) { return Placed<T>(random, len); };
  family.run = [=](const Placed<T>& src, Out* dst, int len) { return fn(src.data(), dst, len); };
  family.describe = [](const Placed<T>& src, int n) { return Inputs("src", src[n]); };
  return family;
}
template <class T, class... Args>
Family<T, Placed<T>> OneArray(VekResult (*fn)(const T*, T*, int, Args...), Args... args) {
  return OneArray<T, T>([=](const T* src, T* dst, int len) { return fn(src, dst, len, args...); });
}
template <class T, class... Args>
Family<T, Placed<T>> InPlace(VekResult (*fn)(T*, int, Args...), Args... args) {
  return OneArray<T, T>([=](const T* src, T* dst, int len) {
    std::copy(src, src + len, dst);
    return fn(dst, len, args...);
  });
}

}  // namespace vek::test
