#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

template <class W>
struct RampInputs {
  W offset, slope;
};

// A ramp's ends from anywhere in the range, and one time in four a slope so steep that its multiples leave the range
// while the ramp comes back into it, or a zero slope with an offset next to a half.
template <class W>
RampInputs<W> DrawRamp(Random& random, int len) {
  using Limits = std::numeric_limits<W>;
  RampInputs<W> in{Scalar<W>(random), Scalar<W>(random)};
  switch (random() % 8) {
    case 0:
      in.offset = random() % 2 ? -Limits::max() : Limits::max();
      in.slope = -std::copysign(Limits::max(), in.offset) / static_cast<W>(1 + random() % (len + 1));
      break;
    case 1:
      in.offset = std::nextafter(W{0.5}, W{0}) * (random() % 2 ? 1 : -1) + static_cast<W>(random() % 7);
      in.slope = 0;
      break;
    default:
      break;
  }
  return in;
}

// The roundings that make element n: the lane's start, the offset's sum, the head's and tail's steps and one step a
// round of `round` elements, each within a unit of the largest value that element's lane carries, which starts at
// its own multiple of the slope: the first element is the offset itself.
template <class W>
long double RampError(const Reading& read, W offset, W slope, long double bias, int n, int round) {
  const long double carried = std::abs(read(offset)) + bias + std::abs(read(slope)) * n;
  const long double steps = 24 + n / round;
  const long double flushed = read.flushesSteps ? steps * std::numeric_limits<W>::min() : 0;
  return steps * std::numeric_limits<W>::epsilon() * carried + flushed;
}

// The precision of a ramp's offset and slope: double for the 32-bit integers and for double itself.
template <class T>
using Real = std::conditional_t<std::same_as<T, double> || (std::integral<T> && sizeof(T) == 4), double, float>;

template <class T>
using RampOf = VekResult (*)(T*, int, Real<T>, Real<T>);

// Floating ramps: offset + slope·n, within the accumulated roundings.
template <std::floating_point T>
void JudgeRamp(const char* name, RampOf<T> ramp) {
  Family<T, RampInputs<T>> family;
  family.draw = DrawRamp<T>;
  family.run = [=](const RampInputs<T>& in, T* dst, int len) { return ramp(dst, len, in.offset, in.slope); };
  family.formula = [](const Reading& read, const RampInputs<T>& in, int n, int, const CallerMode&) {
    const long double value = read(in.offset) + read(in.slope) * n;
    const int round = std::same_as<T, float> ? 16 : 8;
    return Expected{read.Step<T>(value), RampError(read, in.offset, in.slope, 0, n, round)};
  };
  family.describe = [](const RampInputs<T>& in, int n) {
    return Inputs("offset", in.offset, "slope", in.slope) + ", element " + std::to_string(n);
  };
  JudgeExport(name, Bound{.relative = 1}, family);
}

long double RoundedIn(const CallerMode& mode, long double x) {
  switch (mode.word & mxcsr::kRounding) {
    case mxcsr::kDownward:
      return std::floor(x);
    case mxcsr::kUpward:
      return std::ceil(x);
    case mxcsr::kTowardZero:
      return std::trunc(x);
    default:
      return std::nearbyint(x);
  }
}

// Integer ramps: offset + slope·n rounded in the caller's mode and saturated, unjudged where the accumulated roundings
// could take it across the point where the rounding changes; a zero slope rounds halves away from zero. Where the
// ramp crosses a bound, the header estimates the index in single precision, so an element within that estimate's
// error of the crossing may hold the bound, as the alternative reading takes it.
template <std::integral T>
void JudgeRamp(const char* name, RampOf<T> ramp) {
  using W = Real<T>;
  constexpr long double kLow = std::numeric_limits<T>::min(), kHigh = std::numeric_limits<T>::max();
  // The wider unsigned types run half their range lower.
  constexpr long double kBias = std::is_unsigned_v<T> && sizeof(T) > 1 ? (kHigh + 1) / 2 : 0;
  Family<T, RampInputs<W>> family;
  family.draw = [=](Random& random, int len) {
    RampInputs<W> in = DrawRamp<W>(random, len);
    // Ramps that cross the type's range within the call, now and then.
    if (random() % 4 == 0) {
      in.offset = static_cast<W>(std::uniform_real_distribution<double>(kLow - 2 * kHigh, 2 * kHigh)(random));
      in.slope = static_cast<W>((random() % 2 ? 1 : -1) * (kHigh - kLow) / (1 + random() % (2 * len)));
    }
    return in;
  };
  family.run = [=](const RampInputs<W>& in, T* dst, int len) { return ramp(dst, len, in.offset, in.slope); };
  family.formula = [=](const Reading& read, const RampInputs<W>& in, int n, int, const CallerMode& mode) {
    const long double offset = read(in.offset), slope = read(in.slope);
    if (slope == 0) {
      const long double away = std::abs(offset) < 0.5L ? 0 : std::trunc(offset + std::copysign(0.5L, offset));
      return Expected{std::clamp(away, kLow, kHigh)};
    }
    if (read.alternative) {
      // The head holds its bound up to the crossing, and the tail, which never takes the first element, its own from
      // the crossing on; where both could hold an element, the head has it.
      const long double head = slope > 0 ? kLow : kHigh, tail = slope > 0 ? kHigh : kLow;
      const auto crossing = [&](long double bound) { return (bound - offset) / slope; };
      const auto slack = [&](long double bound) { return 0x1p-20L * (std::abs(crossing(bound)) + 1); };
      if (n <= crossing(head) + slack(head)) return Expected{head};
      if (n >= 1 && n >= crossing(tail) - slack(tail)) return Expected{tail};
    }
    const long double value = offset + slope * n;
    const int round = std::same_as<W, float> ? 16 : 8;
    const long double error =
        (mode.Directed() ? 2 : 1) * RampError(read, in.offset, in.slope, kBias, n, round) + std::abs(value) * 0x1p-60L;
    const auto saturated = [&](long double x) { return std::clamp(RoundedIn(mode, x), kLow, kHigh); };
    const long double low = saturated(value - error);
    if (saturated(value + error) != low) return Unjudged();
    return Expected{low};
  };
  family.describe = [](const RampInputs<W>& in, int n) {
    return Inputs("offset", in.offset, "slope", in.slope) + ", element " + std::to_string(n);
  };
  JudgeExport(name, kExact, family);
}

TEST(RangeGenerator, Ramps) {
  JudgeRamp<float>("veksVectorSlope_32f", veksVectorSlope_32f);
  JudgeRamp<double>("veksVectorSlope_64f", veksVectorSlope_64f);
  JudgeRamp<uint8_t>("veksVectorSlope_8u", veksVectorSlope_8u);
  JudgeRamp<uint16_t>("veksVectorSlope_16u", veksVectorSlope_16u);
  JudgeRamp<int16_t>("veksVectorSlope_16s", veksVectorSlope_16s);
  JudgeRamp<int32_t>("veksVectorSlope_32s", veksVectorSlope_32s);
  JudgeRamp<uint32_t>("veksVectorSlope_32u", veksVectorSlope_32u);
}

}  // namespace
}  // namespace vek::test
