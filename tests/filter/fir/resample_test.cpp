#include "veks/resample.h"

#include <climits>
#include <cmath>
#include <numbers>

#include "tests/support/guarded.h"
#include "tests/support/values.h"

namespace vek::test {
namespace {

using Long = long double;

// I0(z) by its series, in long double.
Long BesselI0(Long z) {
  Long sum = 1, term = 1;
  for (int k = 1; term > sum * 1e-30L; ++k) {
    term *= (z / (2 * k)) * (z / (2 * k));
    sum += term;
  }
  return sum;
}

// The Kaiser-windowed sinc at u of a prototype that reaches `last`, with cut-off rollf·pi / scale.
Long KaiserSinc(Long u, Long last, Long scale, Long rollf, Long alpha) {
  if (u == 0) return rollf;
  const Long r = u / last, window = BesselI0(alpha * std::sqrt(std::max<Long>(0, 1 - r * r))) / BesselI0(alpha);
  const Long pi = std::numbers::pi_v<Long>;
  return std::sin(u * rollf * pi / scale) / (u * pi / scale) * window;
}

Long RoundHalfAway(Long v) { return std::trunc(v > 0 ? v + 0.5L : v - 0.5L); }

template <class T>
std::vector<T> Samples(size_t count, uint64_t seed) {
  if constexpr (std::is_same_v<T, int16_t>) {
    return Generate<int16_t>(count, Uniform<int16_t>(-20000, 20000), seed);
  } else {
    return Noise<float>(count, seed);
  }
}

template <class T>
testing::AssertionResult Near(const std::vector<T>& got, const std::vector<Long>& want, Long tolerance) {
  if (got.size() != want.size()) return testing::AssertionFailure() << got.size() << " outputs, not " << want.size();
  for (size_t i = 0; i < want.size(); ++i)
    if (!(std::abs(got[i] - want[i]) <= tolerance))
      return testing::AssertionFailure() << "output " << i << " is " << Describe(got[i]) << ", not " << want[i];
  return testing::AssertionSuccess();
}

// Any factor.

struct ArbitraryCase {
  float window;
  int nStep;
  float rollf, alpha;
};

// The table as Init should store it: the normalised prototype, quantised, and the last tap once more.
struct Table {
  std::vector<Long> taps;
  Long tapScale = 1;
};

Table ArbitraryTable(const ArbitraryCase& c, bool shortTaps) {
  const int64_t n = static_cast<int64_t>((c.window * 0.5f) * static_cast<float>(c.nStep));
  std::vector<Long> h(n + 1);
  for (int64_t i = 0; i <= n; ++i) h[i] = KaiserSinc(i, n, c.nStep, c.rollf, c.alpha);
  Long gain = h[0];
  for (int64_t k = c.nStep; k <= n; k += c.nStep) gain += 2 * h[k];
  Table table;
  Long peak = 0;
  for (Long& tap : h) peak = std::max(peak, std::abs(tap /= gain));
  for (Long tap : h)
    table.taps.push_back(shortTaps ? RoundHalfAway(tap * 16383 / peak) : Long{static_cast<float>(tap)});
  if (shortTaps) table.tapScale = static_cast<float>(peak / 16383);
  table.taps.push_back(table.taps.back());
  return table;
}

// The output at t: the samples on both sides weighted by the table interpolated at their distances, d·nStep table
// entries, or d·factor·nStep below 1. at(i) is the sample at stream index i.
template <class At>
Long ArbitraryOutput(const Table& table, int nStep, double factor, double t, At at) {
  const int64_t size = table.taps.size() - 1;
  const auto interpolated = [&](Long x) {
    const int64_t m = std::min<int64_t>(x, size - 1);
    return table.taps[m] + (x - m) * (table.taps[m + 1] - table.taps[m]);
  };
  const Long stretch = factor >= 1 ? nStep : factor * nStep, f = t - std::floor(t);
  const int64_t nearest = std::floor(t);
  Long sum = 0;
  for (int side = 0; side < 2; ++side)
    for (int64_t k = 0;; ++k) {
      const Long x = ((side ? 1 - f : f) + k) * stretch;
      if (factor >= 1 ? std::trunc(x + 1e-5L) >= size : x >= size - 1e-5L) break;
      sum += at(side ? nearest + 1 + k : nearest - k) * interpolated(x);
    }
  return sum;
}

template <class T>
struct ArbitraryForm {
  VekResult (*getSize)(float, int, int*, VekHint);
  VekResult (*init)(float, int, float, float, VekResamplePolyphaseSetup*, VekHint);
  VekResult (*resample)(const T*, int, T*, double, float, double*, int*, const VekResamplePolyphaseSetup*);
  VekHint hint;
};

VekResult GetSize32f(float window, int nStep, int* size, VekHint) {
  return veksResamplePolyphaseGetSize_32f(window, nStep, size);
}

template <class T>
void CheckArbitraryStream(const ArbitraryForm<T>& form, const ArbitraryCase& c, double factor, double start,
                          std::vector<int> blocks) {
  const bool shortTaps = std::is_same_v<T, int16_t> && form.hint != vekHintPrecision;
  int size = 0;
  ASSERT_EQ(form.getSize(c.window, c.nStep, &size, form.hint), vekResultOk);
  GuardedBytes record(size, AtOffset(3));
  auto spec = reinterpret_cast<VekResamplePolyphaseSetup*>(record.data());
  ASSERT_EQ(form.init(c.window, c.nStep, c.rollf, c.alpha, spec, form.hint), vekResultOk);

  const Table table = ArbitraryTable(c, shortTaps);
  const int64_t n = table.taps.size() - 2;
  const int64_t history = factor >= 1 ? n / c.nStep : static_cast<int64_t>(std::ceil((n + 1) / (factor * c.nStep)));
  const auto stream = Samples<T>(4000, 3);
  const int64_t origin = 2000;  // The stream index of position 0.
  const auto at = [&](int64_t i) -> Long { return stream.at(origin + i); };
  const Long scale = factor >= 1 ? Long{static_cast<float>(1.25f * static_cast<float>(table.tapScale))}
                                 : Long{table.tapScale} * factor * 1.25L;
  const double step = 1 / factor;
  double t = start;
  int64_t first = 0;  // The stream position of the block's src[0].
  for (int len : blocks) {
    // The positions as the call sees them, from its src[0].
    const double local = t - first, limit = len + std::trunc(local);
    std::vector<Long> expected;
    double next = local;
    for (; next < limit; next += step) {
      const Long y = ArbitraryOutput(table, c.nStep, factor, next, [&](int64_t i) { return at(first + i); }) * scale;
      expected.push_back(std::is_same_v<T, int16_t> ? std::clamp<Long>(y, -32768, 32767) : y);
    }
    // Exactly the history and the look-ahead that the call may read.
    const int64_t low = static_cast<int64_t>(std::floor(local)) - history;
    const int64_t high = static_cast<int64_t>(limit) + history;
    for (Placement place : {kAtPageEnd, AtOffset(0)}) {
      GuardedArray<T> src(
          std::vector<T>(stream.begin() + origin + first + low, stream.begin() + origin + first + high + 1), place);
      GuardedArray<T> dst(std::max<size_t>(expected.size(), 1), place);
      double time = local;
      int outLen = -1;
      ASSERT_EQ(form.resample(src.data() - low, len, dst.data(), factor, 1.25f, &time, &outLen, spec), vekResultOk);
      ASSERT_EQ(outLen, std::ssize(expected)) << "block at " << first;
      EXPECT_EQ(time, next);
      auto got = dst.Values();
      got.resize(outLen);
      EXPECT_TRUE(Near(got, expected, std::is_same_v<T, int16_t> ? 0.6L : 1e-5L))
          << "factor " << factor << " window " << c.window << " nStep " << c.nStep << " block at " << first;
    }
    t = next + first;
    first += len;
  }
}

// The last has fewer entries than a step, so that its gain is h[0] alone.
const ArbitraryCase kArbitraryCases[] = {
    {16, 32, 0.9f, 8}, {10.5f, 17, 0.5f, 3}, {4, 1, 1, 1}, {2, 128, 0.95f, 12}, {1, 4, 0.8f, 2}};

template <class T>
void CheckArbitrary(const ArbitraryForm<T>& form) {
  for (const ArbitraryCase& c : kArbitraryCases)
    for (double factor : {1.0, 1.6180339887, 3.0, 0.75, 0.3})
      CheckArbitraryStream(form, c, factor, 0.37, {50, 1, 13, 200});
  CheckArbitraryStream(form, kArbitraryCases[0], 1.0, -20.5, {30, 30});
}

TEST(ResamplePolyphase, FollowsTheInterpolatedWindowedSinc) {
  CheckArbitrary<float>({GetSize32f, veksResamplePolyphaseInit_32f, veksResamplePolyphase_32f, vekHintDefault});
  CheckArbitrary<float>({GetSize32f, veksResamplePolyphaseInit_32f, veksResamplePolyphase_32f, vekHintPrecision});
  CheckArbitrary<int16_t>(
      {veksResamplePolyphaseGetSize_16s, veksResamplePolyphaseInit_16s, veksResamplePolyphase_16s, vekHintDefault});
  CheckArbitrary<int16_t>(
      {veksResamplePolyphaseGetSize_16s, veksResamplePolyphaseInit_16s, veksResamplePolyphase_16s, vekHintPrecision});
}

TEST(ResamplePolyphase, ReportsSizesAndRefusesBadArguments) {
  int size = 0;
  EXPECT_EQ(veksResamplePolyphaseGetSize_32f(16, 32, &size), vekResultOk);
  EXPECT_EQ(size, 64 + 1088 + 2112);
  EXPECT_EQ(veksResamplePolyphaseGetSize_16s(16, 32, &size, vekHintPrecision), vekResultOk);
  EXPECT_EQ(size, 64 + 1088 + 2112);
  EXPECT_EQ(veksResamplePolyphaseGetSize_16s(16, 32, &size, vekHintDefault), vekResultOk);
  EXPECT_EQ(size, 64 + 576 + 2112);
  size = 7;
  const struct {
    float window;
    int nStep;
    VekResult result;
  } sizes[] = {{16, 0, vekResultBadLength},
               {0.49f, 4, vekResultBadArgument},
               {NAN, 4, vekResultBadArgument},
               {1e30f, 4, vekResultBadArgument},
               {5.3e8f, 1, vekResultSizeOverflow}};
  for (const auto& c : sizes) {
    EXPECT_EQ(veksResamplePolyphaseGetSize_32f(c.window, c.nStep, &size), c.result) << c.window << ' ' << c.nStep;
    EXPECT_EQ(veksResamplePolyphaseGetSize_16s(c.window, c.nStep, &size, vekHintDefault), c.result);
  }
  EXPECT_EQ(size, 7);
  EXPECT_EQ(veksResamplePolyphaseGetSize_32f(16, 0, nullptr), vekResultNullPointer);

  // Init checks in order, and writes nothing when one fails.
  std::vector<uint8_t> memory(4000, 0xA5);
  auto spec = reinterpret_cast<VekResamplePolyphaseSetup*>(memory.data() + 1);
  const struct {
    float window;
    int nStep;
    float rollf, alpha;
    VekResult result;
  } inits[] = {{16, 0, 0, 0, vekResultBadLength},          {0.4f, 4, 0.5f, 5, vekResultBadArgument},
               {16, 4, 0, 5, vekResultBadArgument},        {16, 4, 1.01f, 5, vekResultBadArgument},
               {16, 4, 0.5f, 0.99f, vekResultBadArgument}, {16, 4, 0.5f, 714, vekResultBadArgument},
               {16, 4, 0.5f, 1000, vekResultBadArgument},  {16, 4, 0.5f, NAN, vekResultBadArgument},
               {NAN, 4, 0.5f, 5, vekResultBadArgument},    {1e30f, 4, 0.5f, 5, vekResultBadArgument}};
  for (const auto& c : inits) {
    EXPECT_EQ(veksResamplePolyphaseInit_32f(c.window, c.nStep, c.rollf, c.alpha, spec, vekHintDefault), c.result)
        << c.window << ' ' << c.nStep << ' ' << c.rollf << ' ' << c.alpha;
    EXPECT_EQ(veksResamplePolyphaseInit_16s(c.window, c.nStep, c.rollf, c.alpha, spec, vekHintDefault), c.result);
  }
  EXPECT_EQ(std::count(memory.begin(), memory.end(), 0xA5), std::ssize(memory));
  EXPECT_EQ(veksResamplePolyphaseInit_32f(16, 0, 0, 0, nullptr, vekHintDefault), vekResultNullPointer);
  ASSERT_EQ(veksResamplePolyphaseInit_32f(8, 4, 0.9f, 713, spec, vekHintDefault), vekResultOk);

  // Factors that are not positive and finite, or that would give more outputs than an int counts, or positions that
  // do not advance, or more history than an int reaches.
  float src[64] = {}, dst[4] = {};
  double time = 30;
  int outLen = -3;
  const auto resample = [&](int len, double factor) {
    return veksResamplePolyphase_32f(src + 30, len, dst, factor, 1, &time, &outLen, spec);
  };
  EXPECT_EQ(veksResamplePolyphase_32f(src, 4, dst, 1, 1, nullptr, &outLen, spec), vekResultNullPointer);
  EXPECT_EQ(veksResamplePolyphase_32f(src, 4, dst, 1, 1, &time, &outLen, nullptr), vekResultNullPointer);
  for (double factor : {0.0, -1.0, double(NAN), double(INFINITY), 1e300, 3e9, 1e-9})
    EXPECT_EQ(resample(4, factor), vekResultBadLength);
  EXPECT_EQ(resample(0, 1), vekResultBadLength);
  time = 1e17;
  EXPECT_EQ(resample(4, 1), vekResultBadLength);
  EXPECT_EQ(time, 1e17);
  EXPECT_EQ(outLen, -3);
}

// The limit len + trunc(*pTime) passes INT_MAX.
TEST(ResamplePolyphase, RunsPastTheIntRange) {
  const ArbitraryCase c{8, 16, 0.9f, 6};
  int size = 0;
  ASSERT_EQ(veksResamplePolyphaseGetSize_32f(c.window, c.nStep, &size), vekResultOk);
  std::vector<uint8_t> memory(size);
  auto spec = reinterpret_cast<VekResamplePolyphaseSetup*>(memory.data());
  ASSERT_EQ(veksResamplePolyphaseInit_32f(c.window, c.nStep, c.rollf, c.alpha, spec, vekHintDefault), vekResultOk);
  const Table table = ArbitraryTable(c, false);
  const int64_t start = INT_MAX - 20, len = 40, history = 4;
  const auto samples = Samples<float>(len + 2 * history + 1, 5);
  // The stream's element start lies at samples[history].
  const float* src = samples.data() + history - start;
  std::vector<float> dst(len);
  double time = start + 0.5;
  int outLen = 0;
  ASSERT_EQ(veksResamplePolyphase_32f(src, len, dst.data(), 1, 1, &time, &outLen, spec), vekResultOk);
  ASSERT_EQ(outLen, len);
  EXPECT_EQ(time, start + len + 0.5);
  std::vector<Long> want;
  for (int64_t k = 0; k < len; ++k)
    want.push_back(ArbitraryOutput(table, c.nStep, 1, start + k + 0.5,
                                   [&](int64_t i) -> Long { return samples.at(i - start + history); }));
  EXPECT_TRUE(Near(dst, want, 1e-5L));
}

}  // namespace
}  // namespace vek::test
