#include <climits>

#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

template <class P>
struct Scaled {
  Placed<P> src;
  VekRoundingMode rounding;
  int scaleFactor;
};

// Scale factors of every class: the extremes, each side of where a factor stops being a normal power of two or
// saturates everything, and some between.
int AnyScaleFactor(Random& random) {
  const int noted[] = {INT_MIN, -2000, -1024, -1008, -160, -128, -127, -31,  -16,  -1,     0,
                       1,       15,    31,    126,   149,  150,  1022, 1075, 2000, INT_MAX};
  if (random() % 2) return noted[random() % std::size(noted)];
  return static_cast<int>(random() % 321) - 160;
}

// x·2^-scaleFactor, the factor as the header has it, rounded to an integer by rndMode and saturated.
template <class P, class I>
Expected ScaledAndRounded(const Reading& read, P x, VekRoundingMode rounding, int scaleFactor) {
  long double factor;
  if constexpr (sizeof(P) == 4) {
    factor = scaleFactor >= 150    ? 0
             : scaleFactor <= -128 ? std::numeric_limits<float>::max()
                                   : std::ldexp(1.0L, -scaleFactor);
  } else if constexpr (sizeof(I) == 8) {
    // To 64 bits the factor is a double: 0 from 1075 up and an infinity from -1024 down.
    factor = scaleFactor >= 1075 ? 0 : scaleFactor <= -1024 ? INFINITY : std::ldexp(1.0L, -scaleFactor);
  } else {
    factor = std::ldexp(1.0L, -std::clamp(scaleFactor, -1008, 1022));
  }
  // Zero always stays zero.
  long double value = read(x) == 0 ? 0 : read(x) * factor;
  // The product may be rounded to P first: to nearest, where the call sets that rounding for rndMode, and in the
  // caller's mode where it truncates.
  if (read.alternative) {
    Reading inCall = read;
    if (rounding != vekRoundingTowardZero) inCall.rounding = mxcsr::kNearest;
    value = inCall.Rounded<P>(value);
  }
  const long double rounded = rounding == vekRoundingTowardZero    ? std::trunc(value)
                              : rounding == vekRoundingNearestEven ? std::nearbyint(value)
                                                                   : std::round(value);
  using Limits = std::numeric_limits<I>;
  return {std::clamp<long double>(rounded, Limits::min(), Limits::max())};
}

template <class P, class I>
void JudgeToInteger(const char* name, VekResult (*fn)(const P*, I*, int, VekRoundingMode, int)) {
  Family<I, Scaled<P>> family;
  family.draw = [](Random& random, int len) {
    const VekRoundingMode modes[] = {vekRoundingTowardZero, vekRoundingNearestEven, vekRoundingHalfAwayFromZero};
    return Scaled<P>{{random, len}, modes[random() % 3], AnyScaleFactor(random)};
  };
  family.run = [=](const Scaled<P>& in, I* dst, int len) {
    return fn(in.src.data(), dst, len, in.rounding, in.scaleFactor);
  };
  family.formula = [](const Reading& read, const Scaled<P>& in, int n, int, const CallerMode&) {
    return ScaledAndRounded<P, I>(read, in.src[n], in.rounding, in.scaleFactor);
  };
  family.describe = [](const Scaled<P>& in, int n) {
    return Inputs("src", in.src[n]) + ", rndMode " + std::to_string(in.rounding) + ", scaleFactor " +
           std::to_string(in.scaleFactor);
  };
  JudgeExport(name, kExact, family);
}

TEST(RangeConvert, FloatingPointToSaturatedIntegers) {
  JudgeToInteger("veksConvert_32f8s_Sfs", veksConvert_32f8s_Sfs);
  JudgeToInteger("veksConvert_32f8u_Sfs", veksConvert_32f8u_Sfs);
  JudgeToInteger("veksConvert_32f16s_Sfs", veksConvert_32f16s_Sfs);
  JudgeToInteger("veksConvert_32f16u_Sfs", veksConvert_32f16u_Sfs);
  JudgeToInteger("veksConvert_32f32s_Sfs", veksConvert_32f32s_Sfs);
  JudgeToInteger("veksConvert_64f8s_Sfs", veksConvert_64f8s_Sfs);
  JudgeToInteger("veksConvert_64f8u_Sfs", veksConvert_64f8u_Sfs);
  JudgeToInteger("veksConvert_64f16s_Sfs", veksConvert_64f16s_Sfs);
  JudgeToInteger("veksConvert_64f16u_Sfs", veksConvert_64f16u_Sfs);
  JudgeToInteger("veksConvert_64f32s_Sfs", veksConvert_64f32s_Sfs);
  JudgeToInteger("veksConvert_64f64s_Sfs", veksConvert_64f64s_Sfs);
}

}  // namespace
}  // namespace vek::test
