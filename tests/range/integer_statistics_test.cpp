// The scaled sums, means and deviations of integer vectors against exact integer arithmetic, at every class of scale
// factor and in every mode.
#include <climits>
#include <cmath>

#include "tests/range/judge.h"
#include "tests/support/exact.h"
#include "tests/support/repeated.h"
#include "veks.h"

namespace vek::test {
namespace {

// num/den rounded to an integer as the caller's mode rounds: the nearest taking halves to even. den > 0.
Exact RoundedInMode(Exact num, Exact den, uint32_t rounding) {
  Exact floor = num / den;
  if (num % den != 0 && num < 0) --floor;
  const Exact rest = num - floor * den;  // 0 <= rest < den
  if (rest == 0) return floor;
  switch (rounding) {
    case mxcsr::kDownward:
      return floor;
    case mxcsr::kUpward:
      return floor + 1;
    case mxcsr::kTowardZero:
      return num < 0 ? floor + 1 : floor;
    default:
      return 2 * rest > den || (2 * rest == den && floor % 2 != 0) ? floor + 1 : floor;
  }
}

// num/(den·2^scaleFactor), |num| < 2^48 and 0 < den < 2^32, rounded in the mode and limited to [low, high], as the
// 16-bit forms scale in double: the factor is a power of two, 0 from a scaleFactor of 1023 up and infinite from -1024
// down, where every value but 0 saturates. Beyond 2^±80 nothing more changes below those limits.
Exact ScaledInMode(Exact num, Exact den, int scaleFactor, uint32_t rounding, Exact low, Exact high) {
  if (num == 0 || scaleFactor >= 1023) return 0;
  if (scaleFactor <= -1024) return num < 0 ? low : high;
  if (scaleFactor >= 0) return std::clamp(RoundedInMode(num, den << std::min(scaleFactor, 80), rounding), low, high);
  return std::clamp(RoundedInMode(num * (Exact{1} << std::min(-scaleFactor, 80)), den, rounding), low, high);
}

// The mean of a 32-bit vector by the rule of its header, in every mode: |S|/len rounded half to even, shifted right
// rounding half up for a positive factor, the sign last; for a negative one S shifted first while it fits 32 bits.
Exact Mean32(Exact sum, Exact len, int scaleFactor) {
  const bool negative = sum < 0;
  const Exact magnitude = negative ? -sum : sum, rounded = RoundedInMode(magnitude, len, mxcsr::kNearest);
  const auto sign = [&](Exact m) { return Saturated<int32_t>(negative ? -m : m); };
  if (scaleFactor >= 0) {
    if (scaleFactor == 0) return sign(rounded);
    return sign(scaleFactor > 100 ? 0 : (rounded + (Exact{1} << (scaleFactor - 1))) >> scaleFactor);
  }
  if (scaleFactor <= -32) return rounded == 0 ? 0 : negative ? INT32_MIN : INT32_MAX;
  if (sum >= INT32_MIN && sum <= INT32_MAX) return sign(RoundedInMode(magnitude << -scaleFactor, len, mxcsr::kNearest));
  return sign(rounded << -scaleFactor);
}

// The integers that an output may take: one, unless the header's arithmetic in double may round either way.
struct Allowed {
  Exact low, high;
  bool Holds(Exact got) const { return got >= low && got <= high; }
};

Allowed Only(Exact value) { return {value, value}; }

Exact IntegerRoot(Exact x) {
  Exact r = static_cast<Exact>(std::sqrt(static_cast<long double>(x)));
  while (r * r > x) --r;
  while ((r + 1) * (r + 1) <= x) ++r;
  return r;
}

// sqrt(num/den) as root/2^shift when it is a double with every step of the way exact, or -1.
Exact ExactRoot(Exact num, Exact den, int& shift) {
  if (num == 0) return shift = 0, 0;
  Exact g = num, y = den;
  while (y != 0) g = std::exchange(y, g % y);
  Exact a = num / g, b = den / g;
  if ((b & (b - 1)) != 0 || a >= Exact{1} << 53) return -1;
  int k = 0;
  while ((Exact{1} << k) < b) ++k;
  if (k % 2) a *= 2, ++k;
  const Exact r = IntegerRoot(a);
  if (r * r != a || r >= Exact{1} << 53) return -1;
  shift = k / 2;
  return r;
}

// The scaled deviation of the exact sums S1 and S2 of n elements: sqrt((S2·n - S1·S1)/(n·(n - 1))) times
// 2^-scaleFactor, rounded in the mode and limited to [0, high]. The header takes the numerator exactly and rounds it
// to double once, and then n·(n - 1), the quotient and the root once each, in the mode. Where every step is exact, so
// is the judge; elsewhere the result may be either integer about a value within that error, and nothing else.
Allowed DeviationInMode(Exact s1, Exact s2, Exact n, int scaleFactor, uint32_t rounding, Exact high) {
  const Exact num = n * s2 - s1 * s1, den = n * (n - 1);
  if (scaleFactor >= 1023) return Only(0);
  const long double u = rounding == mxcsr::kNearest ? 0x1p-53L : 0x1p-52L;
  constexpr Exact kExactBelow = Exact{1} << 53;
  const bool numeratorExact = num <= kExactBelow;
  int shift = 0;
  const Exact root = numeratorExact && den <= kExactBelow ? ExactRoot(num, den, shift) : -1;
  if (root >= 0) {
    if (root == 0) return Only(0);
    if (scaleFactor <= -1024) return Only(high);
    const int total = shift + scaleFactor;
    if (total >= 0) return Only(std::min(RoundedInMode(root, Exact{1} << std::min(total, 100), rounding), high));
    return Only(std::min<Exact>(root << std::min(-total, 40), high));
  }
  const long double numError = numeratorExact ? 0 : u * static_cast<long double>(num);
  const long double var = static_cast<long double>(num) / den, varError = numError / den + 3 * u * var;
  const long double lowRoot = std::sqrt(std::max(var - varError, 0.0L)) * (1 - 2 * u),
                    highRoot = std::sqrt(var + varError) * (1 + 2 * u);
  const auto scaled = [&](long double x) -> Exact {
    if (x == 0) return 0;
    if (scaleFactor <= -1024) return high;
    const long double y = std::ldexp(x, -scaleFactor);
    if (y >= 0x1p40L) return high;
    long double whole = rounding == mxcsr::kDownward || rounding == mxcsr::kTowardZero ? std::floor(y)
                        : rounding == mxcsr::kUpward                                   ? std::ceil(y)
                                                                                       : std::nearbyint(y);
    return std::min(static_cast<Exact>(whole), high);
  };
  return {scaled(lowRoot), scaled(highRoot)};
}

// Elements from anywhere in the range of T, an extreme one time in four; or all of them extremes; or one value with a
// little noise, or that value with one element in 64 one off it, whose deviation the one pass takes by cancelling.
template <class T>
Generator<T> Kinds(Random& random) {
  using P = Part<T>;
  using Limits = std::numeric_limits<P>;
  std::function<P(Random&)> part = Anywhere<P>;
  const int64_t centre = std::clamp<int64_t>(Anywhere<P>(random), Limits::min() + 2, Limits::max() - 2);
  if (const int kind = static_cast<int>(random() % 5); kind == 0) {
    part = [](Random& r) { return r() % 2 ? Limits::min() : Limits::max(); };
  } else if (kind == 1) {
    const int64_t spread = random() % 3;
    part = [=](Random& r) { return static_cast<P>(centre + static_cast<int64_t>(r() % (2 * spread + 1)) - spread); };
  } else if (kind == 2) {
    part = [=](Random& r) { return static_cast<P>(r() % 64 ? centre : centre + 1); };
  }
  return [=](Random& r) {
    if constexpr (ComplexElement<T>) {
      const P re = part(r);
      return T{re, part(r)};
    } else {
      return part(r);
    }
  };
}

// Every class of scale factor: each side of 0, of the result's and the sums' widths, of the factor's own limits at
// 1023 and -1024, and the ends of int; and one drawn from anywhere.
std::vector<int> FactorsToJudge(Random& random) {
  std::vector<int> factors = {INT_MIN, -1025, -1024, -1023, -1000, -100, -64,  -48,  -47,  -33,    -32,
                              -31,     -30,   -17,   -16,   -15,   -2,   -1,   0,    1,    2,      5,
                              14,      15,    16,    17,    30,    31,   32,   33,   46,   47,     48,
                              62,      63,    64,    100,   1000,  1021, 1022, 1023, 1024, INT_MAX};
  factors.push_back(static_cast<int>(random()));
  factors.push_back(static_cast<int>(random() % 2100) - 1050);
  return factors;
}

// Lengths past the unrolled loops; those from which n·S2 of 16-bit elements passes 2^53 (about 2900 of 32767); and
// those at which the 32-bit lanes of the 16-bit sums fill: 2^16 parts of -32768 in each of 8 lanes, and one more.
std::vector<int> LengthsToJudge(bool complex) {
  std::vector<int> lengths = RangeLengths();
  const int full = complex ? 1 << 18 : 1 << 19;
  lengths.insert(lengths.end(), {1000, 3001, 4097, 20011, 65535, 65536, 65537, full - 1, full, full + 1, 2 * full + 3});
  return lengths;
}

// Judges one export of source elements T: got(src, len, scaleFactor) makes the call and gives its outputs, want(sums,
// len, scaleFactor, rounding) what they may be.
template <class T, int kOutputs>
struct Judged {
  using Outputs = std::array<Exact, kOutputs>;
  std::function<VekResult(const T* src, int len, int scaleFactor, Outputs& got)> run;
  std::function<std::array<Allowed, kOutputs>(const std::vector<Exact>& sums, int len, int scaleFactor,
                                              uint32_t rounding)>
      want;
  int shortest = 1;
};

// The exact sums of a vector: of the parts (two for complex data), and of the squares of real data.
template <class T>
std::vector<Exact> ExactSumsOf(const T* src, int len) {
  std::vector<Exact> sums(3);
  for (int n = 0; n < len; ++n) {
    if constexpr (ComplexElement<T>) {
      sums[0] += src[n].re, sums[1] += src[n].im;
    } else {
      sums[0] += src[n], sums[2] += Exact{src[n]} * src[n];
    }
  }
  return sums;
}

template <class T, int kOutputs>
class IntegerJudge {
 public:
  explicit IntegerJudge(std::string name) : name_(std::move(name)) {}
  IntegerJudge(const IntegerJudge&) = delete;
  ~IntegerJudge() {
    if (failures_ > 0)
      ADD_FAILURE() << name_ << ": " << failures_ << " of " << judged_ << " calls off exact arithmetic" << shown_;
  }

  void Check(const Judged<T, kOutputs>& judged, const CallerMode& mode, const T* src, int len, int scaleFactor,
             const std::vector<Exact>& sums) {
    typename Judged<T, kOutputs>::Outputs got{};
    VekResult result = vekResultOk;
    RunUnderMxcsr(mode.word, [&] { result = judged.run(src, len, scaleFactor, got); });
    ++judged_;
    const auto want = judged.want(sums, len, scaleFactor, mode.word & mxcsr::kRounding);
    bool right = result == vekResultOk;
    for (int k = 0; k < kOutputs; ++k) right = right && want[k].Holds(got[k]);
    if (right || ++failures_ > 4) return;
    shown_ += "\n  " + std::string(mode.name) + " mode, len " + std::to_string(len) + ", scaleFactor " +
              std::to_string(scaleFactor) + ", sum " + std::to_string(static_cast<double>(sums[0]));
    if (len <= 8) {
      shown_ += ", src";
      for (int n = 0; n < len; ++n) shown_ += " " + Hex(src[n]);
    }
    shown_ += " gives";
    for (int k = 0; k < kOutputs; ++k) shown_ += " " + std::to_string(static_cast<int64_t>(got[k]));
    shown_ += ", not";
    for (int k = 0; k < kOutputs; ++k) {
      shown_ += " " + std::to_string(static_cast<int64_t>(want[k].low));
      if (want[k].high != want[k].low) shown_ += ".." + std::to_string(static_cast<int64_t>(want[k].high));
    }
  }

 private:
  std::string name_;
  long judged_ = 0, failures_ = 0;
  std::string shown_;
};

template <class T, int kOutputs>
void JudgeAtEveryFactor(const std::string& name, const Judged<T, kOutputs>& judged) {
  IntegerJudge<T, kOutputs> judge(name);
  Random random(SeedOf(name));
  for (const CallerMode& mode : kModes)
    for (const int len : LengthsToJudge(ComplexElement<T>)) {
      if (len < judged.shortest) continue;
      const int rounds = len <= 257 ? 6 : len < 65535 ? 3 : 1;
      for (int round = 0; round < rounds; ++round) {
        const Placed<T> src(random, len, Kinds<T>(random));
        const std::vector<Exact> sums = ExactSumsOf(src.data(), len);
        for (const int scaleFactor : FactorsToJudge(random))
          judge.Check(judged, mode, src.data(), len, scaleFactor, sums);
      }
    }
}

constexpr Exact kInt32Low = INT32_MIN, kInt32High = INT32_MAX, kInt16Low = INT16_MIN, kInt16High = INT16_MAX;

// A scaled reduction into one output of type R, or one complex pair.
template <class T, class R>
Judged<T, kParts<R>> Scalar(VekResult (*fn)(const T*, int, R*, int),
                            std::function<Exact(Exact sum, int len, int scaleFactor, uint32_t rounding)> part) {
  Judged<T, kParts<R>> judged;
  judged.run = [=](const T* src, int len, int scaleFactor, std::array<Exact, kParts<R>>& got) {
    R out{};
    const VekResult result = fn(src, len, &out, scaleFactor);
    if constexpr (ComplexElement<R>) {
      got = {out.re, out.im};
    } else {
      got = {out};
    }
    return result;
  };
  judged.want = [=](const std::vector<Exact>& sums, int len, int scaleFactor, uint32_t rounding) {
    std::array<Allowed, kParts<R>> want;
    for (int k = 0; k < kParts<R>; ++k) want[k] = Only(part(sums[k], len, scaleFactor, rounding));
    return want;
  };
  return judged;
}

// The 16-bit sums and means scale in double and round in the caller's mode; the 16-bit results saturate the 32-bit
// ones, which comes to the same as limiting to 16 bits.
template <Exact kLow, Exact kHigh>
Exact SumInMode(Exact sum, int, int scaleFactor, uint32_t rounding) {
  return ScaledInMode(sum, 1, scaleFactor, rounding, kLow, kHigh);
}
Exact Mean16InMode(Exact sum, int len, int scaleFactor, uint32_t rounding) {
  return ScaledInMode(sum, len, scaleFactor, rounding, kInt16Low, kInt16High);
}

// The 32-bit forms shift in integers, and round by their own rule in every mode.
Exact Sum32(Exact sum, int, int scaleFactor, uint32_t) {
  if (scaleFactor > 0)
    return Saturated<int32_t>(RoundedInMode(sum, Exact{1} << std::min(scaleFactor, 100), mxcsr::kNearest));
  return Scaled<int32_t>(sum, scaleFactor);
}
Exact MeanOf32(Exact sum, int len, int scaleFactor, uint32_t) { return Mean32(sum, len, scaleFactor); }

TEST(RangeIntegerStatistics, SumsAndMeans) {
  JudgeAtEveryFactor("veksSum_16s32s_Sfs",
                     Scalar<int16_t, int32_t>(veksSum_16s32s_Sfs, SumInMode<kInt32Low, kInt32High>));
  JudgeAtEveryFactor("veksSum_16s_Sfs", Scalar<int16_t, int16_t>(veksSum_16s_Sfs, SumInMode<kInt16Low, kInt16High>));
  JudgeAtEveryFactor("veksSum_16sc32sc_Sfs",
                     Scalar<Vek16sc, Vek32sc>(veksSum_16sc32sc_Sfs, SumInMode<kInt32Low, kInt32High>));
  JudgeAtEveryFactor("veksSum_16sc_Sfs", Scalar<Vek16sc, Vek16sc>(veksSum_16sc_Sfs, SumInMode<kInt16Low, kInt16High>));
  JudgeAtEveryFactor("veksMean_16s_Sfs", Scalar<int16_t, int16_t>(veksMean_16s_Sfs, Mean16InMode));
  JudgeAtEveryFactor("veksMean_16sc_Sfs", Scalar<Vek16sc, Vek16sc>(veksMean_16sc_Sfs, Mean16InMode));
  JudgeAtEveryFactor("veksSum_32s_Sfs", Scalar<int32_t, int32_t>(veksSum_32s_Sfs, Sum32));
  JudgeAtEveryFactor("veksMean_32s_Sfs", Scalar<int32_t, int32_t>(veksMean_32s_Sfs, MeanOf32));
}

// The deviation alone, or the mean and the deviation of one pass; the 16-bit forms saturate both.
template <class R>
Judged<int16_t, 1> Deviation(VekResult (*fn)(const int16_t*, int, R*, int)) {
  Judged<int16_t, 1> judged;
  judged.shortest = 2;
  judged.run = [=](const int16_t* src, int len, int scaleFactor, std::array<Exact, 1>& got) {
    R out = 0;
    const VekResult result = fn(src, len, &out, scaleFactor);
    got = {out};
    return result;
  };
  judged.want = [](const std::vector<Exact>& sums, int len, int scaleFactor, uint32_t rounding) {
    return std::array<Allowed, 1>{
        DeviationInMode(sums[0], sums[2], len, scaleFactor, rounding, std::numeric_limits<R>::max())};
  };
  return judged;
}

template <class R>
Judged<int16_t, 2> MeanAndDeviation(VekResult (*fn)(const int16_t*, int, R*, R*, int)) {
  Judged<int16_t, 2> judged;
  judged.shortest = 2;
  judged.run = [=](const int16_t* src, int len, int scaleFactor, std::array<Exact, 2>& got) {
    R mean = 0, stdDev = 0;
    const VekResult result = fn(src, len, &mean, &stdDev, scaleFactor);
    got = {mean, stdDev};
    return result;
  };
  judged.want = [](const std::vector<Exact>& sums, int len, int scaleFactor, uint32_t rounding) {
    using Limits = std::numeric_limits<R>;
    return std::array<Allowed, 2>{Only(ScaledInMode(sums[0], len, scaleFactor, rounding, Limits::min(), Limits::max())),
                                  DeviationInMode(sums[0], sums[2], len, scaleFactor, rounding, Limits::max())};
  };
  return judged;
}

TEST(RangeIntegerStatistics, Deviations) {
  JudgeAtEveryFactor("veksStdDev_16s32s_Sfs", Deviation<int32_t>(veksStdDev_16s32s_Sfs));
  JudgeAtEveryFactor("veksStdDev_16s_Sfs", Deviation<int16_t>(veksStdDev_16s_Sfs));
  JudgeAtEveryFactor("veksMeanStdDev_16s32s_Sfs", MeanAndDeviation<int32_t>(veksMeanStdDev_16s32s_Sfs));
  JudgeAtEveryFactor("veksMeanStdDev_16s_Sfs", MeanAndDeviation<int16_t>(veksMeanStdDev_16s_Sfs));
}

// The exact sums of the longest vector, INT_MAX elements of a repeated pattern.
template <class T>
std::vector<Exact> SumsOfRepeated(const std::vector<T>& pattern, int len) {
  const std::vector<Exact> whole = ExactSumsOf(pattern.data(), static_cast<int>(pattern.size())),
                           rest = ExactSumsOf(pattern.data(), static_cast<int>(len % pattern.size()));
  std::vector<Exact> sums(whole.size());
  for (size_t k = 0; k < sums.size(); ++k) sums[k] = whole[k] * static_cast<Exact>(len / pattern.size()) + rest[k];
  return sums;
}

// INT_MAX elements, and so the most that any lane, run or accumulator takes, of patterns of extremes, in every mode,
// each mode at a scale factor of its own.
template <class T, int kOutputs>
void JudgeTheLongest(const std::string& name, const Judged<T, kOutputs>& judged, const std::vector<T>& pattern) {
  IntegerJudge<T, kOutputs> judge(name);
  const int len = INT_MAX;
  const RepeatedArray<T> src(pattern, len);
  const std::vector<Exact> sums = SumsOfRepeated(pattern, len);
  const int factors[] = {0, -16, 31, 16, -1, 1, -31};
  for (size_t m = 0; m < std::size(kModes); ++m) judge.Check(judged, kModes[m], src.data(), len, factors[m], sums);
}

TEST(LargeRangeIntegerStatistics, TheLongestVectors) {
  const std::vector<std::vector<int16_t>> real = {
      {INT16_MIN}, {INT16_MAX}, {INT16_MIN, INT16_MAX, INT16_MIN, INT16_MIN}};
  for (const auto& pattern : real) {
    JudgeTheLongest("veksSum_16s32s_Sfs",
                    Scalar<int16_t, int32_t>(veksSum_16s32s_Sfs, SumInMode<kInt32Low, kInt32High>), pattern);
    JudgeTheLongest("veksMean_16s_Sfs", Scalar<int16_t, int16_t>(veksMean_16s_Sfs, Mean16InMode), pattern);
    JudgeTheLongest("veksStdDev_16s32s_Sfs", Deviation<int32_t>(veksStdDev_16s32s_Sfs), pattern);
    JudgeTheLongest("veksMeanStdDev_16s32s_Sfs", MeanAndDeviation<int32_t>(veksMeanStdDev_16s32s_Sfs), pattern);
  }
  const std::vector<std::vector<Vek16sc>> complex = {{{INT16_MIN, INT16_MIN}}, {{INT16_MAX, INT16_MIN}}};
  for (const auto& pattern : complex) {
    JudgeTheLongest("veksSum_16sc32sc_Sfs",
                    Scalar<Vek16sc, Vek32sc>(veksSum_16sc32sc_Sfs, SumInMode<kInt32Low, kInt32High>), pattern);
    JudgeTheLongest("veksMean_16sc_Sfs", Scalar<Vek16sc, Vek16sc>(veksMean_16sc_Sfs, Mean16InMode), pattern);
  }
  const std::vector<std::vector<int32_t>> wide = {{INT32_MIN}, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX}};
  for (const auto& pattern : wide) {
    JudgeTheLongest("veksSum_32s_Sfs", Scalar<int32_t, int32_t>(veksSum_32s_Sfs, Sum32), pattern);
    JudgeTheLongest("veksMean_32s_Sfs", Scalar<int32_t, int32_t>(veksMean_32s_Sfs, MeanOf32), pattern);
  }
}

}  // namespace
}  // namespace vek::test
