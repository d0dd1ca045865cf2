#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

// The precision that a reduction accumulates in: its unit roundoff, and the magnitude that each step may lose below
// the normal range (a least subnormal, or a least normal where steps flush).
template <class A>
struct Accumulator {
  static constexpr long double u = std::numeric_limits<A>::epsilon() / 2;
  static long double Lost(const Reading& read) {
    return read.flushesSteps ? std::numeric_limits<A>::min() : std::numeric_limits<A>::denorm_min();
  }
};

// A result rounded to R within `error` of value: the scale that makes Bound{.relative = u of R} that error, a few
// roundings of R more, and under a flush a zero where the value lies about the least normal or below it.
template <class R>
Expected Around(const Reading& read, long double value, long double error) {
  using Limits = std::numeric_limits<R>;
  constexpr long double u = Limits::epsilon() / 2;
  Expected want{value, (error + 4 * u * std::abs(value) + 2 * Limits::denorm_min()) / u};
  want.orZero = read.flushesSteps && std::abs(value) < Limits::min() * (1 + 8 * u);
  return want;
}

template <class R>
Bound RelativeTo() {
  return {.relative = std::numeric_limits<R>::epsilon() / 2, .flushes = false};
}

// A sum of the terms in A's precision, in any order, divided by divisor and rounded to R: within (len + 2)·u of the
// sum of their magnitudes and what each step loses below the normal range. A sum whose magnitudes reach the largest
// finite value of A may overflow on the way, as the header says, unless the call takes the sum again scaled down
// there (rescued); where the result is rounded to R before the division, so may one that reaches R's.
template <class A, class R>
Expected SumOf(const Reading& read, const std::vector<long double>& terms, long double divisor = 1,
               bool roundedFirst = false, bool rescued = false) {
  using Sums = Accumulator<A>;
  long double sum = 0, magnitudes = 0;
  for (const long double t : terms) sum += t, magnitudes += std::abs(t);
  if (magnitudes >= std::numeric_limits<A>::max() && !(rescued && std::isfinite(magnitudes))) return Unjudged();
  const long double len = terms.size(), error = (len + 2) * Sums::u * magnitudes + 2 * len * Sums::Lost(read);
  if (roundedFirst && std::abs(sum) + error >= std::numeric_limits<R>::max()) return Unjudged();
  return Around<R>(read, sum / divisor, error / divisor);
}

// The elements of a vector, or the real or imaginary parts of a complex one, as the mode reads them.
template <class T>
std::vector<long double> PartsOf(const Reading& read, const Placed<T>& src, int len, bool imaginary = false) {
  std::vector<long double> parts;
  for (int n = 0; n < len; ++n) {
    if constexpr (ComplexElement<T>) {
      parts.push_back(read(imaginary ? src[n].im : src[n].re));
    } else {
      parts.push_back(read(src[n]));
    }
  }
  return parts;
}

// A reduction that takes a hint, with the hint given.
template <class T>
std::function<VekResult(const T*, int, T*)> Hinted(VekResult (*fn)(const T*, int, T*, VekHint), VekHint hint) {
  return [=](const T* src, int len, T* dst) { return fn(src, len, dst, hint); };
}

// A reduction of one array into one output.
template <class Out, class T>
Family<Out, Placed<T>> Reduction(std::function<VekResult(const T*, int, Out*)> fn, const Generator<T>& make) {
  Family<Out, Placed<T>> family;
  family.draw = [=](Random& random, int len) { return Placed<T>(random, len, make); };
  family.run = [=](const Placed<T>& src, Out* dst, int len) { return fn(src.data(), len, dst); };
  family.describe = [](const Placed<T>& src, int) { return Listed("src", src); };
  family.outputs = [](int) { return 1; };
  family.rounds = 24;
  // Sums in single precision take blocks of 8192 with vekHintSpeed.
  family.lengths.push_back(8192 + 19);
  return family;
}

// Sum and Mean: the sum in A's precision, over len for a mean.
template <class T, class A>
void JudgeSum(const char* name, std::function<VekResult(const T*, int, T*)> fn, bool mean, bool roundedFirst = false) {
  using R = Part<T>;
  auto family = Reduction<T, T>(fn, Anywhere<T>);
  family.formula = [=](const Reading& read, const Placed<T>& src, int, int len, const CallerMode&) {
    const long double divisor = mean ? len : 1;
    const auto sum = [&](bool imaginary) {
      return SumOf<A, R>(read, PartsOf(read, src, len, imaginary), divisor, roundedFirst);
    };
    if constexpr (ComplexElement<T>) {
      return ExpectedComplex{sum(false), sum(true)};
    } else {
      return sum(false);
    }
  };
  JudgeExport(name, RelativeTo<R>(), family);
}

TEST(RangeStatistics, Sums) {
  JudgeSum<float, double>("veksSum_32f", Hinted(veksSum_32f, vekHintDefault), false);
  JudgeSum<float, float>("veksSum_32f speed", Hinted(veksSum_32f, vekHintSpeed), false);
  JudgeSum<Vek32fc, double>("veksSum_32fc", Hinted(veksSum_32fc, vekHintDefault), false);
  JudgeSum<Vek32fc, float>("veksSum_32fc speed", Hinted(veksSum_32fc, vekHintSpeed), false);
  JudgeSum<double, double>("veksSum_64f", veksSum_64f, false);
  JudgeSum<Vek64fc, double>("veksSum_64fc", veksSum_64fc, false);
}

TEST(RangeStatistics, Means) {
  // Mean_32f rounds the sum to single precision before it divides.
  JudgeSum<float, double>("veksMean_32f", Hinted(veksMean_32f, vekHintDefault), true, true);
  JudgeSum<float, float>("veksMean_32f speed", Hinted(veksMean_32f, vekHintSpeed), true, true);
  JudgeSum<Vek32fc, double>("veksMean_32fc", Hinted(veksMean_32fc, vekHintDefault), true);
  JudgeSum<Vek32fc, float>("veksMean_32fc speed", Hinted(veksMean_32fc, vekHintSpeed), true);
  JudgeSum<double, double>("veksMean_64f", veksMean_64f, true);
  JudgeSum<Vek64fc, double>("veksMean_64fc", veksMean_64fc, true);
}

// The steps of the sample deviation sqrt((S2·n - S1·S1)/(n·(n - 1))) of sums in A's precision, rounded to R. The sums
// carry the error of SumOf, the squares included; the two products and their difference round once each.
template <class A, class R>
struct DeviationSteps {
  long double n, s1, m1, s2, e1, num, eNum, d;
  // Whether the sums reach A's largest value, where they may overflow on the way.
  bool overflows;

  DeviationSteps(const Reading& read, const std::vector<long double>& x) : n(x.size()), s1(0), m1(0), s2(0) {
    using Sums = Accumulator<A>;
    for (const long double v : x) s1 += v, m1 += std::abs(v), s2 += v * v;
    const long double limit = std::numeric_limits<A>::max() * (1 - (n + 4) * Sums::u);
    overflows = s2 >= limit || m1 >= limit;
    e1 = (n + 2) * Sums::u * m1 + 2 * n * Sums::Lost(read);
    const long double e2 = (n + 2) * Sums::u * s2 + 2 * n * Sums::Lost(read);
    num = n * s2 - s1 * s1, d = n * (n - 1);
    // The numerator in double, and in R where R is narrower, rounds once more.
    eNum = n * e2 + 2 * std::abs(s1) * e1 + e1 * e1 + 4 * (Sums::u + Accumulator<R>::u) * (n * s2 + s1 * s1);
  }
  // The root of the numerator within its error above or below.
  long double Root(long double error = 0) const { return std::sqrt(std::max(num + error, 0.0L) / d); }
};

// The deviation within the error of its steps; where the numerator may be near zero, so may the deviation. Where
// single-precision sums reach their largest value, the deviation is infinite or NaN, as the header says; the double
// sums of StdDev_64f and MeanStdDev_64f are taken again of the elements scaled down there.
template <class A, class R>
Expected DeviationOf(const Reading& read, const std::vector<long double>& x, bool overflowJudged = false) {
  const DeviationSteps<A, R> steps(read, x);
  if (std::is_same_v<A, float> && steps.overflows && !overflowJudged) return Unjudged();
  const long double root = steps.Root();
  return Around<R>(read, root, std::max(steps.Root(steps.eNum) - root, root - steps.Root(-steps.eNum)));
}

template <class T, class A>
void JudgeDeviation(const char* name, std::function<VekResult(const T*, int, T*)> fn) {
  auto family = Reduction<T, T>(fn, Anywhere<T>);
  family.lengths.erase(family.lengths.begin());  // len 1 is refused
  family.formula = [](const Reading& read, const Placed<T>& src, int, int len, const CallerMode&) {
    return DeviationOf<A, T>(read, PartsOf(read, src, len));
  };
  JudgeExport(name, RelativeTo<T>(), family);
}

// StdDev_32f with vekHintSpeed sums in single precision, as its header says, past a head of the elements before the
// next 32-byte boundary, which it sums in double: each element past the head has its square summed in one of eight
// float lanes, those of a block of 8192 in lane (position mod 8), and the last bits of the count, 8, 4, 2 and 1,
// from lane 0 on. Where a lane's squares certainly pass the largest float, the square sum is an infinity, rounded to
// nearest or upward, and so is the deviation, or NaN; rounded downward or toward zero it stops at the largest float,
// and the deviation is not the formula's. Where a lane may pass it, either may come out.
Expected SpeedDeviationOf(const Reading& read, const Placed<float>& src, int len) {
  const std::vector<long double> x = PartsOf(read, src, len);
  const int q = reinterpret_cast<uintptr_t>(src.data()) / 4 % 8, head = q ? std::min(8 - q, len) : 0;
  constexpr int kBlock = 8192;
  std::vector<std::array<long double, 8>> lanes;
  std::vector<std::array<int, 8>> counts;
  for (int block = head; block < len; block += kBlock) {
    std::array<long double, 8> lane{};
    std::array<int, 8> count{};
    const int end = std::min(block + kBlock, len), groups = block + (end - block) / 16 * 16;
    const auto add = [&](int i, int j) { lane[j] += x[i] * x[i], ++count[j]; };
    for (int g = block; g < groups; ++g) add(g, (g - block) % 8);
    int i = groups;
    for (const int step : {8, 4, 2, 1})
      if (end - i >= step)
        for (int j = 0; j < step; ++j) add(i++, j);
    lanes.push_back(lane), counts.push_back(count);
  }
  bool certainly = false, maybe = false;
  for (size_t b = 0; b < lanes.size(); ++b)
    for (int j = 0; j < 8; ++j) {
      const long double margin = (counts[b][j] + 2) * 0x1p-24L, largest = std::numeric_limits<float>::max();
      certainly |= lanes[b][j] >= largest * (1 + margin);
      maybe |= lanes[b][j] >= largest * (1 - margin);
    }
  const bool directedDown = read.rounding == mxcsr::kDownward || read.rounding == mxcsr::kTowardZero;
  if (certainly && !directedDown) return {.nonFinite = true};
  if (maybe) return Unjudged();
  return DeviationOf<float, float>(read, x, true);
}

// Data whose deviation lies near the ends of the range, where S2·n and S1·S1 leave it before the deviation does.
template <class T>
T NearTheEnds(Random& random) {
  using Limits = std::numeric_limits<T>;
  const int half = Limits::max_exponent / 2;
  const int exponent =
      random() % 2 ? half - 3 + static_cast<int>(random() % 3) : -half - 8 + static_cast<int>(random() % 8);
  const T magnitude = std::ldexp(T{1} + static_cast<T>(random() % 1024) / 1024, exponent);
  return random() % 2 ? magnitude : -magnitude;
}

TEST(RangeStatistics, StandardDeviations) {
  JudgeDeviation<float, double>("veksStdDev_32f", Hinted(veksStdDev_32f, vekHintDefault));
  // With vekHintSpeed the squares are summed in single precision.
  auto speed = Reduction<float, float>(Hinted(veksStdDev_32f, vekHintSpeed), Anywhere<float>);
  speed.lengths.erase(speed.lengths.begin());
  speed.formula = [](const Reading& read, const Placed<float>& src, int, int len, const CallerMode&) {
    return SpeedDeviationOf(read, src, len);
  };
  JudgeExport("veksStdDev_32f speed", RelativeTo<float>(), speed);
  JudgeDeviation<double, double>("veksStdDev_64f", veksStdDev_64f);
}

// MeanStdDev writes the mean to dst[0] and the deviation to dst[1].
template <class T>
void JudgeMeanAndDeviation(const char* name, VekResult (*fn)(const T*, int, T*, T*),
                           std::type_identity_t<Generator<T>> make) {
  auto family = Reduction<T, T>([=](const T* src, int len, T* dst) { return fn(src, len, dst, dst + 1); }, make);
  family.lengths.erase(family.lengths.begin());
  family.outputs = [](int) { return 2; };
  family.formula = [](const Reading& read, const Placed<T>& src, int n, int len, const CallerMode&) {
    const std::vector<long double> x = PartsOf(read, src, len);
    // MeanStdDev_64f takes the sum again, scaled down, where a partial sum reached the end of the range.
    return n == 0 ? SumOf<double, T>(read, x, len, false, std::is_same_v<T, double>) : DeviationOf<double, T>(read, x);
  };
  JudgeExport(name, RelativeTo<T>(), family);
}

TEST(RangeStatistics, MeansAndDeviations) {
  JudgeMeanAndDeviation("veksMeanStdDev_32f", veksMeanStdDev_32f, Anywhere<float>);
  JudgeMeanAndDeviation("veksMeanStdDev_64f", veksMeanStdDev_64f, Anywhere<double>);
}

TEST(RangeStatistics, DeviationsNearTheEnds) {
  JudgeDeviation<float, double>("veksStdDev_32f near the ends", Hinted(veksStdDev_32f, vekHintDefault));
  JudgeDeviation<double, double>("veksStdDev_64f near the ends", veksStdDev_64f);
  auto deviation32 = Reduction<float, float>(Hinted(veksStdDev_32f, vekHintDefault), NearTheEnds<float>);
  deviation32.lengths.erase(deviation32.lengths.begin());
  deviation32.formula = [](const Reading& read, const Placed<float>& src, int, int len, const CallerMode&) {
    return DeviationOf<double, float>(read, PartsOf(read, src, len));
  };
  JudgeExport("veksStdDev_32f of huge and tiny data", RelativeTo<float>(), deviation32);
  auto deviation64 = Reduction<double, double>(veksStdDev_64f, NearTheEnds<double>);
  deviation64.lengths.erase(deviation64.lengths.begin());
  deviation64.formula = [](const Reading& read, const Placed<double>& src, int, int len, const CallerMode&) {
    return DeviationOf<double, double>(read, PartsOf(read, src, len));
  };
  JudgeExport("veksStdDev_64f of huge and tiny data", RelativeTo<double>(), deviation64);
  JudgeMeanAndDeviation("veksMeanStdDev_32f of huge and tiny data", veksMeanStdDev_32f, NearTheEnds<float>);
  JudgeMeanAndDeviation("veksMeanStdDev_64f of huge and tiny data", veksMeanStdDev_64f, NearTheEnds<double>);
}

// The flags that a deviation may raise: overflow and invalid only where the sums reach the largest value of their
// precision (partial sums of both signs may overflow to infinities of both signs) or the result its own; underflow
// only where a step may fall below the normal range. That is a partial sum or a square of an element below A's least
// normal over its epsilon, a product S1·S1 of a sum below 2^-511, a quotient below the least double, or a result
// (the root, or the mean S1/n) below R's least normal. A rounded sum that is not zero is a multiple of the least unit
// of its smallest element, and a numerator that is not zero is at least a unit of the larger product: bounds below
// which the steps cannot fall, so that constant data or a sum that cancels exactly allows nothing of itself.
template <class A, class R>
uint32_t AllowedFlags(const Reading& read, const std::vector<long double>& x, bool withMean) {
  using LimitsA = std::numeric_limits<A>;
  using LimitsR = std::numeric_limits<R>;
  const DeviationSteps<A, R> steps(read, x);
  const long double margin = 1 + 8 * (steps.n + 4) * Accumulator<A>::u;
  uint32_t allowed = steps.overflows ? mxcsr::kOverflowFlag | mxcsr::kInvalidFlag : 0;
  if (steps.Root(steps.eNum) >= LimitsR::max() / margin) allowed |= mxcsr::kOverflowFlag;
  long double least = LimitsA::infinity();
  for (const long double v : x)
    if (v != 0) least = std::min(least, std::abs(v));
  const long double tiny = static_cast<long double>(LimitsA::min()) / LimitsA::epsilon() * margin;
  if (least < tiny || least * least < tiny) allowed |= mxcsr::kUnderflowFlag;
  // The least unit of the smallest element, and half a unit of the larger product below the numerator's error.
  const long double sumFloor = least == LimitsA::infinity() ? 0 : std::ldexp(1.0L, std::ilogb(least) - LimitsA::digits);
  const long double numFloor = std::max(steps.n * steps.s2, steps.s1 * steps.s1) * 0x1p-55L / margin;
  const long double leastDouble = std::numeric_limits<double>::min() * margin;
  if (std::abs(steps.s1) - steps.e1 < std::sqrt(leastDouble) && sumFloor * sumFloor < leastDouble)
    allowed |= mxcsr::kUnderflowFlag;
  if (steps.num - steps.eNum < leastDouble * steps.d && numFloor < leastDouble * steps.d)
    allowed |= mxcsr::kUnderflowFlag;
  const long double leastR = LimitsR::min() * margin;
  if (steps.Root(-steps.eNum) < leastR && std::sqrt(numFloor / steps.d) < leastR) allowed |= mxcsr::kUnderflowFlag;
  if (withMean && (std::abs(steps.s1) - steps.e1) / steps.n < leastR && sumFloor / steps.n < leastR)
    allowed |= mxcsr::kUnderflowFlag;
  if (withMean && (std::abs(steps.s1) + steps.e1) / steps.n >= LimitsR::max() / margin) allowed |= mxcsr::kOverflowFlag;
  return allowed;
}

// Judges the flags of a deviation, fn(src, len, out), in every mode, with both readings of a subnormal element under
// denormals-are-zero.
template <class T, class A>
void JudgeDeviationFlags(const std::string& name, std::function<VekResult(const T*, int, T*)> fn, bool withMean,
                         const Generator<T>& make) {
  constexpr uint32_t kJudged =
      mxcsr::kInvalidFlag | mxcsr::kZeroDivideFlag | mxcsr::kOverflowFlag | mxcsr::kUnderflowFlag;
  Random random(SeedOf(name));
  std::vector<int> lengths = RangeLengths();
  lengths.erase(lengths.begin());
  lengths.push_back(8192 + 19);
  long judged = 0, failures = 0;
  std::string shown;
  for (const CallerMode& mode : kModes)
    for (const int len : lengths)
      for (int round = 0; round < 24; ++round) {
        const Placed<T> src(random, len, make);
        T out[2];
        const uint32_t raised = MxcsrAfter(mode.word, [&] { fn(src.data(), len, out); }) & kJudged;
        uint32_t allowed = 0;
        for (const bool asZero : {false, mode.ReadsAsZero()}) {
          const Reading read{.asZero = asZero, .flushesSteps = mode.Flushes()};
          allowed |= AllowedFlags<A, T>(read, PartsOf(read, src, len), withMean);
        }
        ++judged;
        if ((raised & ~allowed) == 0 || ++failures > 4) continue;
        char flags[64];
        std::snprintf(flags, sizeof flags, " raises flags 0x%x beyond 0x%x", raised, allowed);
        shown += "\n  " + std::string(mode.name) + " mode, len " + std::to_string(len) + ": " +
                 (len <= 16 ? Listed("src", src) : "a drawn vector") + flags;
      }
  EXPECT_EQ(failures, 0) << name << ": " << failures << " of " << judged << " calls" << shown;
}

TEST(RangeStatistics, FlagsOfTheDeviations) {
  using Hint = std::function<VekResult(const float*, int, float*)>;
  const Hint deviation32 = Hinted(veksStdDev_32f, vekHintDefault), speed32 = Hinted(veksStdDev_32f, vekHintSpeed);
  const auto both32 = [](const float* src, int len, float* out) { return veksMeanStdDev_32f(src, len, out, out + 1); };
  const auto both64 = [](const double* src, int len, double* out) {
    return veksMeanStdDev_64f(src, len, out, out + 1);
  };
  for (const auto& [what, make32, make64] :
       {std::tuple{"", Generator<float>(Anywhere<float>), Generator<double>(Anywhere<double>)},
        std::tuple{" of huge and tiny data", Generator<float>(NearTheEnds<float>),
                   Generator<double>(NearTheEnds<double>)}}) {
    const std::string suffix = what;
    JudgeDeviationFlags<float, double>("veksStdDev_32f" + suffix, deviation32, false, make32);
    JudgeDeviationFlags<float, float>("veksStdDev_32f speed" + suffix, speed32, false, make32);
    JudgeDeviationFlags<double, double>("veksStdDev_64f" + suffix, veksStdDev_64f, false, make64);
    JudgeDeviationFlags<float, double>("veksMeanStdDev_32f" + suffix, both32, true, make32);
    JudgeDeviationFlags<double, double>("veksMeanStdDev_64f" + suffix, both64, true, make64);
  }
}

// Positive elements from anywhere in the range, a subnormal one time in eight; the special elements come from
// WithSpecial.
template <class T>
T Positive(Random& random) {
  if constexpr (std::integral<T>) {
    return static_cast<T>(random() % 32767 + 1);
  } else {
    using Limits = std::numeric_limits<T>;
    if (random() % 8 == 0) return Limits::denorm_min() * static_cast<T>(random() % 4096 + 1);
    const T x = std::abs(Anywhere<T>(random));
    return x == 0 ? Limits::min() : x;
  }
}

// One time in six, one kind of special element in one or two places: a zero, a negative element, +inf or a NaN (16s:
// a zero or a negative element). A kind alone is reported whatever lanes it takes.
template <class T>
Placed<T> WithSpecial(Random& random, int len) {
  Placed<T> src(random, len, Positive<T>);
  if (random() % 6) return src;
  T special;
  if constexpr (std::integral<T>) {
    special = random() % 2 ? T{0} : static_cast<T>(-1 - static_cast<T>(random() % 32767));
  } else {
    const T kinds[] = {0, -Positive<T>(random), std::numeric_limits<T>::infinity(),
                       std::numeric_limits<T>::quiet_NaN()};
    special = kinds[random() % 4];
  }
  for (int k = 0; k < 2; ++k) src[static_cast<int>(random() % len)] = special;
  return src;
}

// The sum of the logarithms in long double, of each element's exact value in every mode. The mantissas of a block are
// multiplied in the precision P (single for the 32f and 16s forms, double for the others), a rounding each; each
// block's logarithm is good to about 1e-16·(1 + |its power of two|); the sum rounds to R.
template <class T, class P, class R>
Expected SumLnOf(const Placed<T>& src, int len) {
  long double sum = 0, magnitudes = 0;
  bool zero = false, negative = false, infinityOrNaN = false;
  for (int n = 0; n < len; ++n) {
    const long double x = src[n];
    if (std::isnan(x) || x == std::numeric_limits<long double>::infinity())
      infinityOrNaN = true;
    else if (x == 0)
      zero = true;
    else if (x < 0)
      negative = true;
    else
      sum += std::log(x), magnitudes += std::abs(std::log(x));
  }
  if (zero) return {-std::numeric_limits<long double>::infinity()};
  if (negative || infinityOrNaN) return {std::numeric_limits<long double>::quiet_NaN()};
  const long double blocks = len / 512 + 2;
  const long double error = len * (Accumulator<P>::u + Accumulator<double>::u) * 2 + 1e-15L * (blocks + magnitudes);
  constexpr long double u = Accumulator<R>::u;
  return {sum, (error + 2 * u * std::abs(sum)) / u};
}

template <class T, class P, class R>
void JudgeSumLn(const char* name, VekResult (*fn)(const T*, int, R*)) {
  Family<R, Placed<T>> family;
  family.draw = WithSpecial<T>;
  family.run = [=](const Placed<T>& src, R* dst, int len) { return fn(src.data(), len, dst); };
  family.describe = [](const Placed<T>& src, int) { return Listed("src", src); };
  family.outputs = [](int) { return 1; };
  family.formula = [](const Reading&, const Placed<T>& src, int, int len, const CallerMode&) {
    return SumLnOf<T, P, R>(src, len);
  };
  family.rounds = 24;
  family.lengths.insert(family.lengths.end(), {511, 512, 513, 1000, 1100});
  JudgeExport(name, RelativeTo<R>(), family);
}

TEST(RangeStatistics, SumsOfLogarithms) {
  JudgeSumLn<float, float, float>("veksSumLn_32f", veksSumLn_32f);
  JudgeSumLn<float, double, double>("veksSumLn_32f64f", veksSumLn_32f64f);
  JudgeSumLn<double, double, double>("veksSumLn_64f", veksSumLn_64f);
  JudgeSumLn<int16_t, float, float>("veksSumLn_16s32f", veksSumLn_16s32f);
}

}  // namespace
}  // namespace vek::test
