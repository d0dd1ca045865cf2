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
// finite value of A may overflow on the way, as the header says; where the result is rounded to R before the
// division, so may one that reaches R's.
template <class A, class R>
Expected SumOf(const Reading& read, const std::vector<long double>& terms, long double divisor = 1,
               bool roundedFirst = false) {
  using Sums = Accumulator<A>;
  long double sum = 0, magnitudes = 0;
  for (const long double t : terms) sum += t, magnitudes += std::abs(t);
  if (magnitudes >= std::numeric_limits<A>::max()) return Unjudged();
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

// The sample deviation sqrt((S2·n - S1·S1)/(n·(n - 1))) of sums in A's precision, rounded to R. The sums carry the
// error of SumOf, the squares included; the two products and their difference round once each; where the numerator
// may be near zero, so may the deviation. Where the sum of squares, or the sum, reaches A's largest value, the
// deviation is infinite or NaN, as the header says.
template <class A, class R>
Expected DeviationOf(const Reading& read, const std::vector<long double>& x) {
  using Sums = Accumulator<A>;
  const long double n = x.size();
  long double s1 = 0, m1 = 0, s2 = 0;
  for (const long double v : x) s1 += v, m1 += std::abs(v), s2 += v * v;
  const long double limit = std::numeric_limits<A>::max() * (1 - (n + 4) * Sums::u);
  if (s2 >= limit || m1 >= limit) return Unjudged();
  const long double e1 = (n + 2) * Sums::u * m1 + 2 * n * Sums::Lost(read),
                    e2 = (n + 2) * Sums::u * s2 + 2 * n * Sums::Lost(read);
  const long double num = n * s2 - s1 * s1, d = n * (n - 1);
  // The numerator in double, and in R where R is narrower, rounds once more.
  const long double eNum =
      n * e2 + 2 * std::abs(s1) * e1 + e1 * e1 + 4 * (Sums::u + Accumulator<R>::u) * (n * s2 + s1 * s1);
  const long double root = std::sqrt(std::max(num, 0.0L) / d);
  const long double spread =
      std::max(std::sqrt((num + eNum) / d) - root, root - std::sqrt(std::max(num - eNum, 0.0L) / d));
  return Around<R>(read, root, spread);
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
  JudgeDeviation<float, float>("veksStdDev_32f speed", Hinted(veksStdDev_32f, vekHintSpeed));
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
    return n == 0 ? SumOf<double, T>(read, x, len) : DeviationOf<double, T>(read, x);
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
