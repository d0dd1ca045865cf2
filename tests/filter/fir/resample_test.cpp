/*
 * These tests hold the polyphase resampling functions to sums worked out here in long double. One
 * half takes an arbitrary factor: a table of a Kaiser-windowed sinc is built as Init should store
 * it, read by linear interpolation, and compared with what the call writes. The other takes a
 * reduced integer ratio, where each output uses one row of a bank. Both feed a random stream in
 * blocks, carrying the returned time from call to call, and hand over buffers cut to the samples a
 * call may read. The remaining tests cover reported sizes, refusals, unaligned records,
 * floating-point flags, saturation and positions near the ends of int.
 */
#include "veks/resample.h"

#include <climits>
#include <cmath>
#include <iomanip>
#include <numbers>
#include <numeric>

#include "tests/filter/fir/defining_sums.h"
#include "tests/support/fp_state.h"
#include "tests/support/guarded.h"
#include "tests/support/values.h"

namespace vek::test {
namespace {

using Long = long double;

// I0(z) by its series, in long double.
Long BesselI0(Long z) {
  Long sum = 1, term = 1;
  // Terms rise at first when z is large and then fall fast, so the loop stops only once a term no
  // longer counts beside the sum. With z = 0 the first term computed is 0 and the sum stays 1.
  for (int k = 1; term > sum * 1e-30L; ++k) {
    term *= (z / (2 * k)) * (z / (2 * k));
    sum += term;
  }
  return sum;
}

// The Kaiser-windowed sinc at u of a prototype that reaches `last`, with cut-off rollf·pi / scale.
Long KaiserSinc(Long u, Long last, Long scale, Long rollf, Long alpha) {
  // The quotient below is 0/0 at u = 0. Its limit is rollf, and the window is 1 there.
  if (u == 0) return rollf;
  // At u = last, rounding could leave 1 - r·r just below 0, whose root is NaN; the clamp makes the
  // window 1 / I0(alpha) there.
  const Long r = u / last, window = BesselI0(alpha * std::sqrt(std::max<Long>(0, 1 - r * r))) / BesselI0(alpha);
  const Long pi = std::numbers::pi_v<Long>;
  return std::sin(u * rollf * pi / scale) / (u * pi / scale) * window;
}

// Ties move away from zero: 2.5 gives 3 and -2.5 gives -3, whatever the rounding mode's rule for
// halves.
Long RoundHalfAway(Long v) { return std::trunc(v > 0 ? v + 0.5L : v - 0.5L); }

// The 16-bit samples stay within ±20000, leaving headroom below full scale. The same count and
// seed are meant to serve one element type at a time, since the two branches draw from different
// generators.
template <class T>
std::vector<T> Samples(size_t count, uint64_t seed) {
  if constexpr (std::is_same_v<T, int16_t>) {
    return Generate<int16_t>(count, Uniform<int16_t>(-20000, 20000), seed);
  } else {
    return Noise<float>(count, seed);
  }
}

// Any factor.

struct ArbitraryCase {
  // The width of the whole window in input samples, of which each side gets half.
  float window;
  // Table entries per input sample, so a larger value means finer interpolation between taps.
  int nStep;
  // The cut-off as a fraction of the Nyquist rate, and the Kaiser shape parameter.
  float rollf, alpha;
};

// The table as Init should store it: the normalised prototype, quantised, and the last tap once more.
struct Table {
  std::vector<Long> taps;
  // What one unit of a stored tap is worth. It stays 1 for single-precision taps, which hold their
  // values directly.
  Long tapScale = 1;
};

Table ArbitraryTable(const ArbitraryCase& c, bool shortTaps) {
  // The product is taken in float and truncated, since n decides the table's length and every
  // bound derived from it. Window 10.5 with nStep 17 gives 5.25 · 17 = 89.25, so n = 89.
  const int64_t n = static_cast<int64_t>((c.window * 0.5f) * static_cast<float>(c.nStep));
  std::vector<Long> h(n + 1);
  for (int64_t i = 0; i <= n; ++i) h[i] = KaiserSinc(i, n, c.nStep, c.rollf, c.alpha);
  // The gain is the sum of the taps that meet samples when an output falls on a whole position:
  // the centre once, and each multiple of nStep twice, for its two sides. With n = 256 and nStep
  // 32 that is h[0] and eight pairs. Dividing by it makes a constant input come out unchanged.
  Long gain = h[0];
  for (int64_t k = c.nStep; k <= n; k += c.nStep) gain += 2 * h[k];
  Table table;
  Long peak = 0;
  // Each tap is normalised in place, and the peak is taken from the normalised value, so this must
  // finish before the next loop quantises against it.
  for (Long& tap : h) peak = std::max(peak, std::abs(tap /= gain));
  for (Long tap : h)
    table.taps.push_back(shortTaps ? RoundHalfAway(tap * 16383 / peak) : Long{static_cast<float>(tap)});
  // The largest tap is stored as ±16383, and this factor brings it back to its size. It is
  // narrowed to float because the expected outputs should use the scale in the precision of a
  // stored one.
  if (shortTaps) table.tapScale = static_cast<float>(peak / 16383);
  // Interpolation at the last tap reads one entry further. The copy makes the difference 0 there,
  // so the table stays flat from n to n + 1 instead of running out of bounds. The vector thus
  // holds n + 2 entries, a count that callers undo to find n.
  table.taps.push_back(table.taps.back());
  return table;
}

// The output at t: the samples on both sides weighted by the table interpolated at their distances, d·nStep table
// entries, or d·factor·nStep below 1. at(i) is the sample at stream index i.
template <class At>
Long ArbitraryOutput(const Table& table, int nStep, double factor, double t, At at) {
  // This is n + 1, the number of distinct taps, without the repeated one.
  const int64_t size = table.taps.size() - 1;
  const auto interpolated = [&](Long x) {
    // The cap keeps m + 1 on the repeated entry even if x has been rounded up to n + 1.
    const int64_t m = std::min<int64_t>(x, size - 1);
    return table.taps[m] + (x - m) * (table.taps[m + 1] - table.taps[m]);
  };
  // Below factor 1 the table is walked in smaller steps, which widens the filter and lowers its
  // cut-off. With nStep 32 and factor 0.3 neighbouring samples lie 9.6 entries apart, so n = 256
  // spans about 27 samples a side instead of 8.
  const Long stretch = factor >= 1 ? nStep : factor * nStep, f = t - std::floor(t);
  const int64_t nearest = std::floor(t);
  Long sum = 0;
  // Side 0 takes the sample at floor(t) and those before it, side 1 those after it. When t is
  // whole, f = 0 and side 1 starts a full sample away, so the centre is counted once.
  for (int side = 0; side < 2; ++side)
    for (int64_t k = 0;; ++k) {
      const Long x = ((side ? 1 - f : f) + k) * stretch;
      // The sum runs until x comes within 1e-5 of n + 1, not n, so distances on the flat end still
      // count. With n = 256, nStep 32 and f = 0.02, the sample at k = 8 has x = 256.64 and is
      // kept.
      if (factor >= 1 ? std::trunc(x + 1e-5L) >= size : x >= size - 1e-5L) break;
      sum += at(side ? nearest + 1 + k : nearest - k) * interpolated(x);
    }
  return sum;
}

// One set of entry points with its hint, so that the same checks run on the 32-bit and the 16-bit
// functions. The calls in the checks must go through these pointers and pass this hint to both
// getSize and init, because the record's size can depend on it.
template <class T>
struct ArbitraryForm {
  VekResult (*getSize)(float, int, int*, VekHint);
  VekResult (*init)(float, int, float, float, VekResamplePolyphaseSetup*, VekHint);
  VekResult (*resample)(const T*, int, T*, double, float, double*, int*, const VekResamplePolyphaseSetup*);
  VekHint hint;
};

// The single-precision query takes no hint; this wrapper drops it to fit the getSize slot.
VekResult GetSize32f(float window, int nStep, int* size, VekHint) {
  return veksResamplePolyphaseGetSize_32f(window, nStep, size);
}

// The outputs of one call from position `local` below `limit`, each clamped as a 16-bit output is, and in `next` the
// position after them. at(i) is the sample at src[i].
template <class T, class At>
std::vector<Long> ArbitraryOutputs(const Table& table, int nStep, double factor, double local, double limit,
                                   double& next, At at) {
  // 1.25 is the norm that the streams pass to the call. From factor 1 up the product is rounded to
  // float; below 1 it also carries the factor, because the widened filter sums 1 / factor times as
  // many taps.
  const Long scale = factor >= 1 ? Long{static_cast<float>(1.25f * static_cast<float>(table.tapScale))}
                                 : Long{table.tapScale} * factor * 1.25L;
  std::vector<Long> expected;
  // The position is advanced by repeated addition in double. Callers compare the final value with
  // the returned time for exact equality, and start + k / factor could differ from it in the last
  // bits.
  for (next = local; next < limit; next += 1 / factor) {
    const Long y = ArbitraryOutput(table, nStep, factor, next, at) * scale;
    expected.push_back(std::is_same_v<T, int16_t> ? std::clamp<Long>(y, -32768, 32767) : y);
  }
  return expected;
}

// A 16-bit output may be off by half a unit from rounding, plus 0.1 for the arithmetic before it.
// The destination can be longer than the output, so it is cut to outLen before the comparison.
template <class T>
testing::AssertionResult MatchesOutputs(const GuardedArray<T>& dst, int outLen, const std::vector<Long>& expected) {
  auto got = dst.Values();
  got.resize(outLen);
  return Near(got, ToSignal(expected), std::is_same_v<T, int16_t> ? 0.6L : 1e-5L);
}

template <class T>
void CheckArbitraryStream(const ArbitraryForm<T>& form, const ArbitraryCase& c, double factor, double start,
                          std::vector<int> blocks) {
  // Only the 16-bit form without the precision hint quantises its taps; with that hint it is
  // checked against single-precision ones.
  const bool shortTaps = std::is_same_v<T, int16_t> && form.hint != vekHintPrecision;
  int size = 0;
  ASSERT_EQ(form.getSize(c.window, c.nStep, &size, form.hint), vekResultOk);
  // The offset of 3 puts the record at an address that suits none of the wider types it may hold.
  GuardedBytes record(size, AtOffset(3));
  auto spec = reinterpret_cast<VekResamplePolyphaseSetup*>(record.data());
  ASSERT_EQ(form.init(c.window, c.nStep, c.rollf, c.alpha, spec, form.hint), vekResultOk);

  const Table table = ArbitraryTable(c, shortTaps);
  const int64_t n = table.taps.size() - 2;
  // How many samples a call may need on each side. From factor 1 up, n = 256 and nStep 32 give 8.
  // At factor 0.3 it is ceil(257 / 9.6) = 27, with n + 1 because the flat end of the table still
  // contributes.
  const int64_t history = factor >= 1 ? n / c.nStep : static_cast<int64_t>(std::ceil((n + 1) / (factor * c.nStep)));
  const auto stream = Samples<T>(4000, 3);
  const int64_t origin = 2000;  // The stream index of position 0.
  // The lookup checks its bounds, so an expected output that strays outside the stream throws
  // instead of reading junk.
  const auto at = [&](int64_t i) -> Long { return stream.at(origin + i); };
  double t = start;
  int64_t first = 0;  // The stream position of the block's src[0].
  for (int len : blocks) {
    // The positions as the call sees them, from its src[0].
    const double local = t - first, limit = len + std::trunc(local);
    double next;
    const std::vector<Long> expected =
        ArbitraryOutputs<T>(table, c.nStep, factor, local, limit, next, [&](int64_t i) { return at(first + i); });
    // Exactly the history and the look-ahead that the call may read.
    const int64_t low = static_cast<int64_t>(std::floor(local)) - history;
    // The last output lies below limit, so its nearest sample is at most limit - 1 and the samples
    // after it reach at most limit - 1 + 1 + (history - 1) or, for a fraction near 1, limit +
    // history.
    const int64_t high = static_cast<int64_t>(limit) + history;
    // The two placements repeat the call with the buffers at different addresses, one of them
    // against the end of a page.
    for (Placement place : {kAtPageEnd, AtOffset(0)}) {
      GuardedArray<T> src(
          std::vector<T>(stream.begin() + origin + first + low, stream.begin() + origin + first + high + 1), place);
      GuardedArray<T> dst(std::max<size_t>(expected.size(), 1), place);
      double time = local;
      int outLen = -1;
      // The array starts at stream index low of this block, so subtracting low yields the pointer
      // for index 0. The history then lies at negative indices of the pointer passed in.
      ASSERT_EQ(form.resample(src.data() - low, len, dst.data(), factor, 1.25f, &time, &outLen, spec), vekResultOk);
      ASSERT_EQ(outLen, std::ssize(expected)) << "block at " << first;
      EXPECT_EQ(time, next);
      EXPECT_TRUE(MatchesOutputs(dst, outLen, expected))
          << "factor " << factor << " window " << c.window << " nStep " << c.nStep << " block at " << first;
    }
    // The returned position is relative to this block's src[0]. Adding first turns it back into a
    // stream position, from which the next block subtracts its own start.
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
  // A start before src[0] separates truncation from floor. From -20.5 with 30 samples the limit is
  // 30 - 20 = 10, so the outputs run from -20.5 to 9.5, while the history is counted from floor,
  // -21.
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
  // The precise 16-bit record is as large as the single-precision one. The default one is 512
  // bytes smaller, all of it in the middle term.
  EXPECT_EQ(size, 64 + 1088 + 2112);
  EXPECT_EQ(veksResamplePolyphaseGetSize_16s(16, 32, &size, vekHintPrecision), vekResultOk);
  EXPECT_EQ(size, 64 + 1088 + 2112);
  EXPECT_EQ(veksResamplePolyphaseGetSize_16s(16, 32, &size, vekHintDefault), vekResultOk);
  EXPECT_EQ(size, 64 + 576 + 2112);
  // A marker value: the refused queries below must leave it alone, which is checked after the
  // loop.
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
  // A refusal raises no invalid flag.
  for (const auto& c : sizes) {
    const std::pair refused(c.result, 0u);
    EXPECT_EQ(
        ResultAndFlags([&] { return veksResamplePolyphaseGetSize_32f(c.window, c.nStep, &size); }, mxcsr::kInvalidFlag),
        refused)
        << c.window << ' ' << c.nStep;
    EXPECT_EQ(ResultAndFlags([&] { return veksResamplePolyphaseGetSize_16s(c.window, c.nStep, &size, vekHintDefault); },
                             mxcsr::kInvalidFlag),
              refused);
  }
  EXPECT_EQ(size, 7);
  // nStep is bad here too, so the result shows that the null pointer is reported first.
  EXPECT_EQ(veksResamplePolyphaseGetSize_32f(16, 0, nullptr), vekResultNullPointer);

  // Init checks in order, and writes nothing when one fails.
  std::vector<uint8_t> memory(4000, 0xA5);
  // The extra byte makes the record's address odd, and the fill pattern lets any written byte be
  // found afterwards.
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
               {NAN, 4, 0.5f, 5, vekResultBadArgument},    {1e30f, 4, 0.5f, 5, vekResultBadArgument},
               {16, 4, NAN, 5, vekResultBadArgument}};
  // Several rows break more than one rule. The first has nStep, rollf and alpha all out of range
  // and must report the length, which fixes the order of the checks.
  for (const auto& c : inits) {
    const std::pair refused(c.result, 0u);
    EXPECT_EQ(
        ResultAndFlags(
            [&] { return veksResamplePolyphaseInit_32f(c.window, c.nStep, c.rollf, c.alpha, spec, vekHintDefault); },
            mxcsr::kInvalidFlag),
        refused)
        << c.window << ' ' << c.nStep << ' ' << c.rollf << ' ' << c.alpha;
    EXPECT_EQ(
        ResultAndFlags(
            [&] { return veksResamplePolyphaseInit_16s(c.window, c.nStep, c.rollf, c.alpha, spec, vekHintDefault); },
            mxcsr::kInvalidFlag),
        refused);
  }
  EXPECT_EQ(std::count(memory.begin(), memory.end(), 0xA5), std::ssize(memory));
  EXPECT_EQ(veksResamplePolyphaseInit_32f(16, 0, 0, 0, nullptr, vekHintDefault), vekResultNullPointer);
  // An alpha of 713 must be accepted where 714 was refused above, so the two calls pin the limit.
  // This record, with n = 16 and nStep 4, serves the refusals that follow.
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
  // With four samples, a factor of 3e9 would give 1.2e10 outputs. At 1e-9 the history would be
  // ceil(17 / 4e-9), about 4.25e9 samples, which also passes INT_MAX.
  for (double factor : {0.0, -1.0, double(NAN), double(INFINITY), 1e300, 3e9, 1e-9})
    EXPECT_EQ(ResultAndFlags([&] { return resample(4, factor); }, mxcsr::kInvalidFlag),
              std::pair(vekResultBadLength, 0u))
        << factor;
  EXPECT_EQ(resample(0, 1), vekResultBadLength);
  // A position far out, or not a number, from which the positions would not advance.
  for (double far : {1e17, double(NAN), double(INFINITY), -double(INFINITY)}) {
    // Doubles near 1e17 are 16 apart, so adding a step of 1 gives the same number again and a loop
    // over the positions would not end.
    time = far;
    EXPECT_EQ(ResultAndFlags([&] { return resample(4, 1); }, mxcsr::kInvalidFlag), std::pair(vekResultBadLength, 0u))
        << far;
    // NaN does not equal itself, so an unchanged NaN has to be tested separately.
    EXPECT_TRUE(std::isnan(far) ? std::isnan(time) : time == far);
  }
  EXPECT_EQ(outLen, -3);
}

// Both records lie at any address in exactly the queried size, which leaves room to align their scratch and their
// single-precision rows; a write past either end fails when the block goes.
TEST(ResamplePolyphase, BuildsInTheQueriedSizeAtAnyAddress) {
  // Offsets 0 to 7 cover every remainder modulo 8.
  for (int offset = 0; offset < 8; ++offset)
    for (VekHint hint : {vekHintDefault, vekHintPrecision}) {
      int size = 0, filterLen = 0, height = 0;
      for (const auto& [window, nStep] : {std::pair{16.0f, 32}, std::pair{2.2f, 7}}) {
        ASSERT_EQ(veksResamplePolyphaseGetSize_16s(window, nStep, &size, hint), vekResultOk);
        GuardedBytes shorts(size, AtOffset(offset));
        EXPECT_EQ(veksResamplePolyphaseInit_16s(window, nStep, 0.9f, 6,
                                                reinterpret_cast<VekResamplePolyphaseSetup*>(shorts.data()), hint),
                  vekResultOk);
        ASSERT_EQ(veksResamplePolyphaseGetSize_32f(window, nStep, &size), vekResultOk);
        GuardedBytes floats(size, AtOffset(offset));
        EXPECT_EQ(veksResamplePolyphaseInit_32f(window, nStep, 0.9f, 6,
                                                reinterpret_cast<VekResamplePolyphaseSetup*>(floats.data()), hint),
                  vekResultOk);
      }
      for (const auto& [in, out] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{7, 2}}) {
        ASSERT_EQ(veksResamplePolyphaseFixedGetSize_16s(in, out, 8, &size, &filterLen, &height, hint), vekResultOk);
        GuardedBytes shorts(size, AtOffset(offset));
        EXPECT_EQ(veksResamplePolyphaseFixedInit_16s(
                      in, out, 8, 0.9f, 6, reinterpret_cast<VekResamplePolyphaseFixedSetup*>(shorts.data()), hint),
                  vekResultOk);
        ASSERT_EQ(veksResamplePolyphaseFixedGetSize_32f(in, out, 8, &size, &filterLen, &height), vekResultOk);
        GuardedBytes floats(size, AtOffset(offset));
        EXPECT_EQ(veksResamplePolyphaseFixedInit_32f(
                      in, out, 8, 0.9f, 6, reinterpret_cast<VekResamplePolyphaseFixedSetup*>(floats.data()), hint),
                  vekResultOk);
      }
    }
}

// A call may read src[floor(*pTime) - H] to src[len + trunc(*pTime) + H], and every index must fit an int: at the
// first *pTime past either end, the call is refused before it reads anything, and at the last within, it reads no
// further. The window gives n = 127 with nStep 64, so H = 1 and the bias of 1e-5 still takes the entry below nStep
// for a fraction one ulp short of 1, which reads src[floor(*pTime) - H]; at factor 1.6 the last of two samples'
// outputs has the fraction 0.875, which reads src[len + trunc(*pTime) + H].
template <class T>
void CheckAtTheEndsOfTheIntRange(const ArbitraryForm<T>& form) {
  // 3.96875 / 2 · 64 is exactly 127, one entry short of two whole steps, so the integer division
  // gives a history of 1.
  const ArbitraryCase c{3.96875f, 64, 0.9f, 6};
  int size = 0;
  ASSERT_EQ(form.getSize(c.window, c.nStep, &size, form.hint), vekResultOk);
  GuardedBytes record(size, AtOffset(3));
  auto spec = reinterpret_cast<VekResamplePolyphaseSetup*>(record.data());
  ASSERT_EQ(form.init(c.window, c.nStep, c.rollf, c.alpha, spec, form.hint), vekResultOk);
  const Table table = ArbitraryTable(c, std::is_same_v<T, int16_t> && form.hint != vekHintPrecision);
  const int64_t history = (std::ssize(table.taps) - 2) / c.nStep;
  ASSERT_EQ(history, 1);

  const int len = 2;
  // At lowest, floor - 1 is exactly INT_MIN. At beyond, INT_MAX - 2, the limit is INT_MAX and one
  // sample of look-ahead no longer fits; one ulp lower, truncation drops by a whole sample and the
  // reach ends at INT_MAX. That ulp is 2^-22, so the second sample back has x = 128 - 1.53e-5,
  // which stays below 128 after the bias of 1e-5.
  const double factor = 1.6, lowest = double{INT_MIN} + history, beyond = double{INT_MAX} - len - history + 1;
  const struct {
    double time;
    bool accepted;
  } cases[] = {{lowest, true},
               {std::nextafter(lowest, -INFINITY), false},
               {std::nextafter(beyond, -INFINITY), true},
               {beyond, false}};
  for (const auto& [start, accepted] : cases) {
    const double limit = len + std::trunc(start);
    // As much of the call's reach as an int indexes.
    const auto low = std::max<int64_t>(std::floor(start) - history, INT_MIN);
    // For the refused starts the reach passes the int range by one sample, and the clamps trim it
    // so that the array can still be indexed.
    const auto high = std::min<int64_t>(limit + history, INT_MAX);
    const auto samples = Samples<T>(high - low + 1, 7);
    // A refused call would read outside the samples, and is not worked out.
    double next = start;
    const std::vector<Long> expected = accepted
                                           ? ArbitraryOutputs<T>(table, c.nStep, factor, start, limit, next,
                                                                 [&](int64_t i) -> Long { return samples.at(i - low); })
                                           : std::vector<Long>{};
    for (Placement place : {kAtPageEnd, AtOffset(0)}) {
      // At most ceil(len·factor) outputs.
      GuardedArray<T> src(samples, place), dst(std::vector<T>(4, 5), place);
      // Both markers, like the fives in the destination, must survive a refused call.
      double time = start;
      int outLen = -1;
      const VekResult result = form.resample(src.data() - low, len, dst.data(), factor, 1.25f, &time, &outLen, spec);
      if (!accepted) {
        EXPECT_EQ(result, vekResultBadLength) << std::setprecision(17) << start;
        EXPECT_EQ(time, start);
        EXPECT_EQ(outLen, -1);
        EXPECT_EQ(dst.Values(), std::vector<T>(4, 5));
        continue;
      }
      ASSERT_EQ(result, vekResultOk) << std::setprecision(17) << start;
      ASSERT_EQ(outLen, std::ssize(expected));
      EXPECT_EQ(time, next);
      EXPECT_TRUE(MatchesOutputs(dst, outLen, expected)) << std::setprecision(17) << start;
    }
  }
}

// Rounded upward, the window's radicand at its edge falls below 0; its root, which the window does not take, must not
// raise invalid, in any mode.
TEST(ResamplePolyphase, InitsRaiseNoInvalidInAnyMode) {
  for (const uint32_t mode : kCallerModes) {
    SCOPED_TRACE(testing::Message() << std::hex << mode);
    int size = 0, filterLen = 0, height = 0;
    for (const auto& [window, nStep] : {std::pair{4.0f, 127}, std::pair{16.0f, 32}, std::pair{2.2f, 7}}) {
      ASSERT_EQ(veksResamplePolyphaseGetSize_32f(window, nStep, &size), vekResultOk);
      GuardedBytes spec(size, AtOffset(0));
      const auto init = [&] {
        EXPECT_EQ(
            veksResamplePolyphaseInit_32f(window, nStep, 0.95f, 9.5f,
                                          reinterpret_cast<VekResamplePolyphaseSetup*>(spec.data()), vekHintDefault),
            vekResultOk);
      };
      // Only the invalid bit is looked at, since ordinary rounding during Init may well set others
      // such as inexact.
      EXPECT_EQ(MxcsrAfter(mode, init) & mxcsr::kInvalidFlag, 0u) << window << " " << nStep;
    }
    for (const auto& [in, out] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{7, 2}, std::pair{147, 160}}) {
      // 8 is already a multiple of 4, while 33 is rounded up to 36.
      for (const int len : {8, 33}) {
        ASSERT_EQ(veksResamplePolyphaseFixedGetSize_32f(in, out, len, &size, &filterLen, &height), vekResultOk);
        GuardedBytes spec(size, AtOffset(0));
        const auto init = [&] {
          EXPECT_EQ(veksResamplePolyphaseFixedInit_32f(in, out, len, 0.95f, 9.5f,
                                                       reinterpret_cast<VekResamplePolyphaseFixedSetup*>(spec.data()),
                                                       vekHintDefault),
                    vekResultOk);
        };
        EXPECT_EQ(MxcsrAfter(mode, init) & mxcsr::kInvalidFlag, 0u) << in << " to " << out << ", len " << len;
      }
    }
  }
}

TEST(ResamplePolyphase, ReadsToTheEndsOfTheIntRangeAndRefusesBeyond) {
  CheckAtTheEndsOfTheIntRange<float>(
      {GetSize32f, veksResamplePolyphaseInit_32f, veksResamplePolyphase_32f, vekHintDefault});
  CheckAtTheEndsOfTheIntRange<int16_t>(
      {veksResamplePolyphaseGetSize_16s, veksResamplePolyphaseInit_16s, veksResamplePolyphase_16s, vekHintDefault});
  CheckAtTheEndsOfTheIntRange<int16_t>(
      {veksResamplePolyphaseGetSize_16s, veksResamplePolyphaseInit_16s, veksResamplePolyphase_16s, vekHintPrecision});
}

// Fixed ratio.

struct FixedCase {
  // The rates need not be in lowest terms, and len need not be a multiple of 4; both are reduced
  // or rounded when the bank is built.
  int inRate, outRate, len;
  float rollf, alpha;
};

// The bank's prototype as Init should quantise it, from u = 0 to U·half, and the reduced rates.
struct Bank {
  // The input step D and the number of phases U after division by the common divisor, and half the
  // rounded filter length. Going from 6 to 4 with len 8 gives D = 3, U = 2 and half = 4.
  int64_t down, up, half;
  std::vector<Long> taps;
  Long tapScale;

  // Row 0 needs 2·half + 1 entries, as it meets a sample at both ends. Since 2·half is a multiple
  // of 4, rounding that up to the next multiple gives 2·half + 4.
  int64_t RowLen() const { return 2 * half + 4; }
  // Row q, entry i, as the bank's layout places the prototype; spare entries are zero.
  Long Entry(int64_t q, int64_t i) const {
    // Row 0 is symmetric about entry half, which meets the sample at the output's own position. In
    // the other rows the latest sample sits at entry half - 1 and the next one at entry half. With
    // half = 4 and U = 2, row 1 holds taps[1] in both entries 3 and 4.
    if (q == 0) return i <= 2 * half ? taps[std::abs(i - half) * up] : 0;
    if (i < half) return taps[q + (half - 1 - i) * up];
    return i < 2 * half ? taps[up - q + (i - half) * up] : 0;
  }
};

// The prototype has U points per input sample, so row q is every U-th point from q on. The cut-off
// follows the larger of U and D, which keeps it below the Nyquist rate of the slower side.
Bank FixedBank(const FixedCase& c, bool shortTaps) {
  Bank bank{c.inRate / std::gcd(c.inRate, c.outRate),
            c.outRate / std::gcd(c.inRate, c.outRate),
            ((int64_t{c.len} + 3) / 4 * 4) / 2,
            {},
            shortTaps ? 1.0L / 16384 : 1};
  const int64_t last = bank.up * bank.half;
  std::vector<Long> h(last + 1);
  Long gain = 0;
  for (int64_t u = 0; u <= last; ++u) {
    h[u] = KaiserSinc(u, last, std::max(bank.up, bank.down), c.rollf, c.alpha);
    // The gain is summed at steps of the larger of U and D, doubling each point but the centre.
    // When D is larger, a row steps by U and so sums to about D / U times this gain; the scale in
    // the stream check takes that ratio out again.
    if (u % (bank.up >= bank.down ? bank.up : bank.down) == 0) gain += u ? 2 * h[u] : h[u];
  }
  for (Long v : h)
    bank.taps.push_back(shortTaps ? RoundHalfAway(16384 * v / gain) : Long{static_cast<float>(v / gain)});
  return bank;
}

// The output at grid position m + q/U: the samples before it against the prototype at q + kU, those after it at
// U - q + kU, and for q = 0 the sample at m itself.
template <class At>
Long FixedOutput(const Bank& bank, int64_t m, int64_t q, At at) {
  const int64_t up = bank.up;
  // For q = 0 the loop below covers 2·half samples, from m - half + 1 to m + half. The one at m -
  // half, equally far from the output as m + half, is added here.
  Long sum = q == 0 ? at(m - bank.half) * bank.taps[bank.half * up] : 0;
  for (int64_t k = 0; k < bank.half; ++k)
    sum += at(m - k) * bank.taps[q + k * up] + at(m + 1 + k) * bank.taps[up - q + k * up];
  return sum;
}

// The fixed-ratio counterpart of the arbitrary form. It also carries the calls that copy the bank
// out and in, so that the checks can inspect rows or replace them.
template <class T>
struct FixedForm {
  VekResult (*getSize)(int, int, int, int*, int*, int*, VekHint);
  VekResult (*init)(int, int, int, float, float, VekResamplePolyphaseFixedSetup*, VekHint);
  VekResult (*resample)(const T*, int, T*, float, double*, int*, const VekResamplePolyphaseFixedSetup*);
  VekResult (*getFilter)(T*, int, int, const VekResamplePolyphaseFixedSetup*);
  VekResult (*setFilter)(const T*, int, int, VekResamplePolyphaseFixedSetup*);
  VekHint hint;
};

VekResult FixedGetSize32f(int inRate, int outRate, int len, int* size, int* filterLen, int* height, VekHint) {
  return veksResamplePolyphaseFixedGetSize_32f(inRate, outRate, len, size, filterLen, height);
}

// A record of exactly the reported size, full of junk, at an address that need not suit its fields.
class FixedRecord {
 public:
  // The size query runs in the initialiser, before the body builds the record in that memory.
  // Failures are reported with EXPECT because ASSERT returns from a void function and cannot be
  // used in a constructor or in a function that returns a value.
  template <class T>
  FixedRecord(const FixedForm<T>& form, const FixedCase& c, int offset = 1) : memory_(Size(form, c), AtOffset(offset)) {
    EXPECT_EQ(form.init(c.inRate, c.outRate, c.len, c.rollf, c.alpha, spec(), form.hint), vekResultOk);
  }
  VekResamplePolyphaseFixedSetup* spec() const {
    return reinterpret_cast<VekResamplePolyphaseFixedSetup*>(memory_.data());
  }

 private:
  template <class T>
  static size_t Size(const FixedForm<T>& form, const FixedCase& c) {
    int size = 0, filterLen = 0, height = 0;
    EXPECT_EQ(form.getSize(c.inRate, c.outRate, c.len, &size, &filterLen, &height, form.hint), vekResultOk);
    return size;
  }
  GuardedBytes memory_;
};

// Resamples a stream in blocks, each with exactly the history and look-ahead it may read, against the defining sums,
// or, for a holding bank, against the latest sample at or before each output.
template <class T>
void CheckFixedStream(const FixedForm<T>& form, const FixedCase& c, const Bank& bank,
                      const VekResamplePolyphaseFixedSetup* spec, const std::vector<T>& stream, double start,
                      const std::vector<int>& blocks, float norm, bool holding = false) {
  // Position 0 lies half + 2 samples into the stream, so the history of the first block exists.
  const int64_t up = bank.up, down = bank.down, half = bank.half, origin = half + 2;
  // Below a ratio of 1 the gain is cut by U / D, to match how the prototype was normalised. From 6
  // to 4 that is 2/3.
  const Long scale = norm * bank.tapScale * std::min<Long>(1, Long(up) / down);
  double t = start;
  int64_t first = 0;
  for (int len : blocks) {
    const double local = t - first;
    // The start is snapped to the nearest multiple of 1 / U. q0 may come out as U itself: 3.999
    // with U = 2 gives 2, so grid becomes 3 · 2 + 2 = 8, which is row 0 at position 4.
    const int64_t m0 = static_cast<int64_t>(local), q0 = std::llround(up * (local - m0));
    std::vector<Long> expected;
    int64_t grid = m0 * up + q0;
    // Counting in units of 1 / U keeps every position exact. Each output advances D units, and
    // grid / U and grid % U give its sample and its row.
    for (; grid < (len + m0) * up; grid += down) {
      const auto at = [&](int64_t i) -> Long { return stream.at(origin + first + i); };
      const Long y = holding ? at(grid / up) : FixedOutput(bank, grid / up, grid % up, at);
      expected.push_back(std::is_same_v<T, int16_t> ? std::clamp<Long>(y * scale, -32768, 32767) : y * scale);
    }
    const int64_t low = m0 - half, high = len + m0 - 1 + half;
    double time = local;
    for (Placement place : {kAtPageEnd, AtOffset(0)}) {
      GuardedArray<T> src(
          std::vector<T>(stream.begin() + origin + first + low, stream.begin() + origin + first + high + 1), place);
      // A block may give no output, and the array still needs an element. From 1 to 1 with start
      // 3.999, the second block begins at 2.999, which snaps to 3, already the limit for its
      // single sample.
      GuardedArray<T> dst(std::max<size_t>(expected.size(), 1), place);
      time = local;
      int outLen = -1;
      ASSERT_EQ(form.resample(src.data() - low, len, dst.data(), norm, &time, &outLen, spec), vekResultOk);
      ASSERT_EQ(outLen, std::ssize(expected)) << c.inRate << " to " << c.outRate << ", block at " << first;
      // The distance between the given time and its grid point is carried into the returned time,
      // so snapping does not shift the stream from block to block.
      EXPECT_NEAR(time, (local - m0 - Long(q0) / up) + Long(grid) / up, 1e-9);
      auto got = dst.Values();
      got.resize(outLen);
      // A holding bank multiplies one sample by exactly 1, so nothing is rounded and the outputs
      // must be equal.
      const Long tolerance = holding ? 0 : std::is_same_v<T, int16_t> ? 0.6L : 1e-5L;
      EXPECT_TRUE(Near(got, ToSignal(expected), tolerance))
          << c.inRate << " to " << c.outRate << ", block at " << first;
    }
    t = time + first;
    first += len;
  }
}

const FixedCase kFixedCases[] = {{6, 4, 8, 0.9f, 9},  {4, 6, 7, 0.95f, 7},           {1, 1, 1, 1, 3},
                                 {3, 7, 12, 0.8f, 5}, {44100, 32000, 396, 0.9f, 10}, {40000, 1, 2, 0.9f, 4}};

template <class T>
void CheckFixed(const FixedForm<T>& form) {
  const bool shortTaps = std::is_same_v<T, int16_t> && form.hint != vekHintPrecision;
  int offset = 0;
  for (const FixedCase& c : kFixedCases) {
    const Bank bank = FixedBank(c, shortTaps);
    FixedRecord record(form, c, ++offset);
    // At 40000 to 1 the blocks must be long to hold more than one output. From start 0 the third
    // one reads as far as stream position 190001, well past what 4000 samples offer.
    const auto stream = Samples<T>(bank.down > 1000 ? 250000 : 4000, 7);
    const std::vector<int> blocks =
        bank.down > 1000 ? std::vector<int>{50000, 1, 70000} : std::vector<int>{100, 1, 3, 250, 77};
    CheckFixedStream(form, c, bank, record.spec(), stream, 0, blocks, 0.8f);
    // With each of these ratios 3.999 snaps up to position 4, which exercises the carry into the
    // next sample.
    CheckFixedStream(form, c, bank, record.spec(), stream, 3.999, blocks, 0.8f);
    // Blocks of one sample make nearly every call depend on the time handed back by the one
    // before.
    CheckFixedStream(form, c, bank, record.spec(), stream, 1.3, {1, 1, 1, 40}, 0.8f);

    // The bank as the layout places the prototype, its spare entries zero.
    const int64_t rowLen = bank.RowLen();
    // Short taps must match to the unit, while single-precision ones may differ by rounding in the
    // last places.
    const Long entryTolerance = std::is_same_v<T, int16_t> ? 0 : 1e-7L;
    std::vector<T> rows(bank.up * rowLen);
    ASSERT_EQ(form.getFilter(rows.data(), rowLen, bank.up, record.spec()), vekResultOk);
    for (int64_t q = 0; q < bank.up; ++q)
      for (int64_t i = 0; i < rowLen; ++i) {
        const Long entry = bank.Entry(q, i), got = rows[q * rowLen + i];
        // A 16-bit copy of single-precision taps gives them in units of 2^-14.
        const Long want = std::is_same_v<T, int16_t> && !shortTaps
                              ? std::clamp<Long>(RoundHalfAway(16384 * entry), -32768, 32767)
                              : entry;
        ASSERT_LE(std::abs(got - want), entryTolerance) << "row " << q << " entry " << i;
      }
  }
}

const FixedForm<float> kFixed32f{FixedGetSize32f,
                                 veksResamplePolyphaseFixedInit_32f,
                                 veksResamplePolyphaseFixed_32f,
                                 veksResamplePolyphaseGetFixedFilter_32f,
                                 veksResamplePolyphaseSetFixedFilter_32f,
                                 vekHintDefault};
const FixedForm<int16_t> kFixed16s{veksResamplePolyphaseFixedGetSize_16s,   veksResamplePolyphaseFixedInit_16s,
                                   veksResamplePolyphaseFixed_16s,          veksResamplePolyphaseGetFixedFilter_16s,
                                   veksResamplePolyphaseSetFixedFilter_16s, vekHintDefault};

// The form is taken by value, so the shared constants keep their default hint.
template <class T>
FixedForm<T> WithHint(FixedForm<T> form, VekHint hint) {
  form.hint = hint;
  return form;
}

TEST(ResamplePolyphaseFixed, FollowsThePhasesOfTheWindowedSinc) {
  CheckFixed<float>({FixedGetSize32f, veksResamplePolyphaseFixedInit_32f, veksResamplePolyphaseFixed_32f,
                     veksResamplePolyphaseGetFixedFilter_32f, veksResamplePolyphaseSetFixedFilter_32f, vekHintDefault});
  CheckFixed<float>({FixedGetSize32f, veksResamplePolyphaseFixedInit_32f, veksResamplePolyphaseFixed_32f,
                     veksResamplePolyphaseGetFixedFilter_32f, veksResamplePolyphaseSetFixedFilter_32f,
                     vekHintPrecision});
  CheckFixed<int16_t>({veksResamplePolyphaseFixedGetSize_16s, veksResamplePolyphaseFixedInit_16s,
                       veksResamplePolyphaseFixed_16s, veksResamplePolyphaseGetFixedFilter_16s,
                       veksResamplePolyphaseSetFixedFilter_16s, vekHintDefault});
  CheckFixed<int16_t>({veksResamplePolyphaseFixedGetSize_16s, veksResamplePolyphaseFixedInit_16s,
                       veksResamplePolyphaseFixed_16s, veksResamplePolyphaseGetFixedFilter_16s,
                       veksResamplePolyphaseSetFixedFilter_16s, vekHintPrecision});
}

// A bank whose every row takes the latest sample at or before the output, so that each output is that sample.
template <class T>
void CheckHoldingBank(const FixedForm<T>& form) {
  // None of these ratios has D above U, so the scale is 1 and an exact comparison is possible.
  for (const FixedCase& c : {FixedCase{4, 6, 7, 0.9f, 5}, FixedCase{1, 1, 1, 1, 2}, FixedCase{5, 13, 20, 0.9f, 5}}) {
    Bank bank = FixedBank(c, false);
    FixedRecord record(form, c);
    const int64_t rowLen = bank.RowLen(), half = bank.half;
    // 16-bit rows are given in units of 2^-14, in which 16384 stands for 1.
    const T one = std::is_same_v<T, int16_t> ? 16384 : 1;
    std::vector<T> rows(bank.up * rowLen);
    // The latest sample is at entry half in row 0 but one entry earlier in the rest, following the
    // bank's layout. All other entries stay zero.
    rows[half] = one;
    for (int64_t q = 1; q < bank.up; ++q) rows[q * rowLen + half - 1] = one;
    ASSERT_EQ(form.setFilter(rows.data(), rowLen, bank.up, record.spec()), vekResultOk);
    bank.tapScale = 1;
    const auto stream = Samples<T>(1000, 11);
    CheckFixedStream(form, c, bank, record.spec(), stream, 0.25, {100, 1, 37, 200}, 1, true);
  }
}

TEST(ResamplePolyphaseFixed, HoldsTheLastSampleWithASetBank) {
  for (VekHint hint : {vekHintDefault, vekHintPrecision}) {
    CheckHoldingBank(WithHint(kFixed32f, hint));
    CheckHoldingBank(WithHint(kFixed16s, hint));
  }
}

// Two products of -32768·-32768 make a pair sum of 2^31, which does not fit 32 bits.
TEST(ResamplePolyphaseFixed, SumsTheLowestProductsExactly) {
  FixedRecord record(kFixed16s, {1, 1, 1, 1, 2});
  // The row has 2·2 + 4 = 8 entries, of which only five meet samples. The three spare ones are
  // filled as well, and the expected result shows that they must not count.
  std::vector<int16_t> row(8, -32768);
  ASSERT_EQ(veksResamplePolyphaseSetFixedFilter_16s(row.data(), 8, 1, record.spec()), vekResultOk);
  const std::vector<int16_t> src(9, -32768);
  int16_t dst[1];
  double time = 0;
  int outLen = 0;
  ASSERT_EQ(veksResamplePolyphaseFixed_16s(src.data() + 2, 1, dst, 0x1p-10f, &time, &outLen, record.spec()),
            vekResultOk);
  ASSERT_EQ(outLen, 1);
  // Five products of 2^30, times 2^-14 for the taps and 2^-10 for the norm, give 320, which is
  // small enough not to saturate and hide a wrong sum.
  EXPECT_EQ(dst[0], 5 * 0x1p30 * 0x1p-24);
}

TEST(ResamplePolyphaseFixed, ReportsSizesAndRefusesBadArguments) {
  int size = 0, filterLen = 0, height = 0;
  EXPECT_EQ(FixedGetSize32f(6, 4, 8, &size, &filterLen, &height, vekHintDefault), vekResultOk);
  // The product 4 · 2 · 12 is two rows of 12 four-byte taps. With short taps it becomes 2 · 2 · 12
  // below, and the precision hint returns to four bytes.
  EXPECT_EQ(size, 48 + 16 + 32 + 4 * 2 * 12 + 8 * 9);
  EXPECT_EQ(filterLen, 8);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(veksResamplePolyphaseFixedGetSize_16s(6, 4, 8, &size, &filterLen, &height, vekHintDefault), vekResultOk);
  EXPECT_EQ(size, 58 + 16 + 32 + 2 * 2 * 12 + 10 * 9);
  EXPECT_EQ(veksResamplePolyphaseFixedGetSize_16s(6, 4, 8, &size, &filterLen, &height, vekHintPrecision), vekResultOk);
  EXPECT_EQ(size, 48 + 16 + 32 + 4 * 2 * 12 + 8 * 9);
  size = filterLen = height = 7;
  EXPECT_EQ(FixedGetSize32f(1, 1, 1, nullptr, &filterLen, &height, vekHintDefault), vekResultNullPointer);
  for (auto [in, out, len] : {std::array{0, 1, 1}, {1, 0, 1}, {1, 1, 0}})
    EXPECT_EQ(FixedGetSize32f(in, out, len, &size, &filterLen, &height, vekHintDefault), vekResultBadLength);
  // A length that rounds up past INT_MAX, and a bank too large.
  EXPECT_EQ(FixedGetSize32f(1, 1, INT_MAX, &size, &filterLen, &height, vekHintDefault), vekResultBadArgument);
  // 100000 rows of 10004 four-byte entries come to about 4e9 bytes, more than an int holds.
  EXPECT_EQ(FixedGetSize32f(1, 100000, 10000, &size, &filterLen, &height, vekHintDefault), vekResultBadArgument);
  // INT_MAX - 3 is already a multiple of 4, so the rounding passes and the bank's size has to be
  // caught. About 2^31 rows of 2^31 entries at four bytes exceed even a signed 64-bit count.
  EXPECT_EQ(FixedGetSize32f(1, INT_MAX, INT_MAX - 3, &size, &filterLen, &height, vekHintDefault), vekResultBadArgument);
  // All three outputs were set to 7, so a sum of 21 shows that the refused queries left them as
  // they were.
  EXPECT_EQ(size + filterLen + height, 21);

  std::vector<uint8_t> memory(1000, 0xA5);
  auto spec = reinterpret_cast<VekResamplePolyphaseFixedSetup*>(memory.data() + 3);
  const struct {
    int in, out, len;
    float rollf, alpha;
    VekResult result;
  } inits[] = {{0, 1, 1, 0.5f, 2, vekResultBadLength},      {1, 1, 0, 0.5f, 2, vekResultBadLength},
               {1, 1, 1, 0, 2, vekResultBadArgument},       {1, 1, 1, 1.5f, 2, vekResultBadArgument},
               {1, 1, 1, 0.5f, 0.5f, vekResultBadArgument}, {1, 1, 1, 0.5f, 714, vekResultBadArgument},
               {1, 1, 1, 0.5f, NAN, vekResultBadArgument},  {1, 1, INT_MAX, 0.5f, 2, vekResultBadArgument},
               {1, 1, 1, NAN, 2, vekResultBadArgument}};
  for (const auto& c : inits) {
    const std::pair refused(c.result, 0u);
    EXPECT_EQ(ResultAndFlags(
                  [&] {
                    return veksResamplePolyphaseFixedInit_32f(c.in, c.out, c.len, c.rollf, c.alpha, spec,
                                                              vekHintDefault);
                  },
                  mxcsr::kInvalidFlag),
              refused);
    EXPECT_EQ(ResultAndFlags(
                  [&] {
                    return veksResamplePolyphaseFixedInit_16s(c.in, c.out, c.len, c.rollf, c.alpha, spec,
                                                              vekHintDefault);
                  },
                  mxcsr::kInvalidFlag),
              refused);
  }
  EXPECT_EQ(std::count(memory.begin(), memory.end(), 0xA5), std::ssize(memory));
  EXPECT_EQ(veksResamplePolyphaseFixedInit_32f(0, 0, 0, 0, 0, nullptr, vekHintDefault), vekResultNullPointer);

  ASSERT_EQ(veksResamplePolyphaseFixedInit_32f(6, 4, 8, 0.9f, 713, spec, vekHintDefault), vekResultOk);
  float src[64] = {}, dst[64] = {};
  int outLen = -3;
  // The time is a copy, so every call starts from the value given, while outLen is shared and
  // shows whether a call has written it.
  const auto resample = [&](int len, double time) {
    return veksResamplePolyphaseFixed_32f(src + 8, len, dst, 1, &time, &outLen, spec);
  };
  double time = 0;
  EXPECT_EQ(veksResamplePolyphaseFixed_32f(src, 1, dst, 1, &time, nullptr, spec), vekResultNullPointer);
  EXPECT_EQ(veksResamplePolyphaseFixed_32f(src, 1, dst, 1, nullptr, &outLen, spec), vekResultNullPointer);
  EXPECT_EQ(resample(0, 0), vekResultBadLength);
  // The record has U = 2 here, so -0.8 becomes -1.6 units and rounds to -2, a whole sample before
  // 0. 0x1p31 is the first whole position that no int can hold.
  for (double bad : {-1.0, -0.8, double(NAN), 0x1p31})
    EXPECT_EQ(ResultAndFlags([&] { return resample(1, bad); }, mxcsr::kInvalidFlag),
              std::pair(vekResultBadArgument, 0u))
        << bad;
  // More outputs than an int counts: 2·len of them.
  ASSERT_EQ(veksResamplePolyphaseFixedInit_32f(1, 2, 8, 0.9f, 5, spec, vekHintDefault), vekResultOk);
  // 0x60000000 samples at two outputs each are 3221225472 outputs. The count is refused before any
  // sample is touched, so the short buffer does no harm.
  EXPECT_EQ(resample(0x60000000, 0), vekResultSizeOverflow);
  EXPECT_EQ(outLen, -3);
  // Just below 0 rounds to the grid point 0, unlike the -0.8 above.
  EXPECT_EQ(resample(1, -0.2), vekResultOk);
  EXPECT_EQ(outLen, 2);
  // With U = 1 the grid points are whole: -0.7 lies nearer -1, -0.3 nearer 0.
  ASSERT_EQ(veksResamplePolyphaseFixedInit_32f(3, 1, 8, 0.9f, 5, spec, vekHintDefault), vekResultOk);
  outLen = -3;
  EXPECT_EQ(resample(1, -0.7), vekResultBadArgument);
  EXPECT_EQ(outLen, -3);
  EXPECT_EQ(resample(1, -0.3), vekResultOk);
  EXPECT_EQ(outLen, 1);
  // The filter checks below need a bank of two rows with 12 entries each.
  ASSERT_EQ(veksResamplePolyphaseFixedInit_32f(1, 2, 8, 0.9f, 5, spec, vekHintDefault), vekResultOk);

  std::vector<float> rows(4 * 12, 5);
  EXPECT_EQ(veksResamplePolyphaseGetFixedFilter_32f(nullptr, 12, 1, spec), vekResultNullPointer);
  EXPECT_EQ(veksResamplePolyphaseGetFixedFilter_32f(rows.data(), 12, 1, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksResamplePolyphaseGetFixedFilter_32f(rows.data(), 0, 1, spec), vekResultBadLength);
  EXPECT_EQ(veksResamplePolyphaseGetFixedFilter_32f(rows.data(), 12, 0, spec), vekResultBadLength);
  // Three rows are one more than the bank holds, which both Get and Set refuse.
  EXPECT_EQ(veksResamplePolyphaseGetFixedFilter_32f(rows.data(), 12, 3, spec), vekResultBadLength);
  EXPECT_EQ(veksResamplePolyphaseSetFixedFilter_32f(rows.data(), 12, 3, spec), vekResultBadLength);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 5.0f), std::ssize(rows));
  // A narrow step copies only the first entries of each row.
  ASSERT_EQ(veksResamplePolyphaseGetFixedFilter_32f(rows.data(), 5, 2, spec), vekResultOk);
  std::vector<float> whole(2 * 12);
  ASSERT_EQ(veksResamplePolyphaseGetFixedFilter_32f(whole.data(), 12, 2, spec), vekResultOk);
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[r * 5 + i], whole[r * 12 + i]);
  // Two rows of five entries fill the first ten places, and the next must still hold the original
  // 5.
  EXPECT_EQ(rows[10], 5);
}

// The phase counter and the limit pass INT_MAX.
TEST(ResamplePolyphaseFixed, RunsPastTheIntRange) {
  const FixedCase c{2, 3, 6, 0.9f, 6};
  const Bank bank = FixedBank(c, false);
  FixedRecord record(kFixed32f, c);
  // start is 1431655764, so three phases per sample put the counter at 4294967292. That is past
  // INT_MAX and only 4 below 2^32, so it crosses the unsigned range within the first few outputs
  // as well. The positions themselves still fit an int.
  const int64_t start = INT_MAX / 3 * 2, len = 50, reach = bank.half + 2;
  const auto samples = Samples<float>(len + 2 * reach, 5);
  // Position start lies reach samples into the array, so the pointer is moved back by start and
  // the call's large indices land inside it.
  const float* src = samples.data() + reach - start;
  std::vector<float> dst(100);
  // 0.4 · 3 = 1.2 snaps to phase 1, while the 0.4 itself survives in the returned time.
  double time = start + 0.4;
  int outLen = 0;
  ASSERT_EQ(veksResamplePolyphaseFixed_32f(src, len, dst.data(), 1, &time, &outLen, record.spec()), vekResultOk);
  // The grid points from start + 1/3, every 2/3, below start + len.
  ASSERT_EQ(outLen, (3 * len - 1 + 1) / 2);
  EXPECT_NEAR(time, start + 0.4 + outLen * 2.0 / 3, 1e-6);
  std::vector<Long> want;
  // grid is counted from start to keep it small: 1, 3, up to 149 gives 75 outputs.
  for (int64_t k = 0, grid = 1; k < outLen; ++k, grid += 2)
    want.push_back(FixedOutput(bank, start + grid / 3, grid % 3,
                               [&](int64_t i) -> Long { return samples.at(i - start + reach); }));
  dst.resize(outLen);
  EXPECT_TRUE(Near(dst, ToSignal(want), 1e-5L));
}

// A constant stream far beyond the 16-bit range at whole positions, where the taps sum to 1: the outputs saturate.
TEST(Resample, SaturatesSixteenBitOutputs) {
  for (int16_t level : {int16_t{30000}, int16_t{-30000}}) {
    // With a norm of 2 the sums come to ±60000, which must be clamped to the nearest end of the
    // range and not wrapped.
    const int16_t want = level > 0 ? 32767 : -32768;
    const std::vector<int16_t> src(200, level);
    std::vector<int16_t> dst(40);
    for (VekHint hint : {vekHintDefault, vekHintPrecision}) {
      std::vector<uint8_t> memory(8000);
      auto spec = reinterpret_cast<VekResamplePolyphaseSetup*>(memory.data());
      ASSERT_EQ(veksResamplePolyphaseInit_16s(8, 16, 0.9f, 6, spec, hint), vekResultOk);
      double time = 0;
      int outLen = 0;
      // Starting 100 samples in leaves enough constant samples on both sides that no output sees
      // an edge.
      ASSERT_EQ(veksResamplePolyphase_16s(src.data() + 100, 40, dst.data(), 1, 2, &time, &outLen, spec), vekResultOk);
      EXPECT_EQ(std::count(dst.begin(), dst.end(), want), 40);

      // The same memory is built anew as a fixed-ratio record, which is fine because the first
      // record is no longer used.
      auto fixed = reinterpret_cast<VekResamplePolyphaseFixedSetup*>(memory.data());
      ASSERT_EQ(veksResamplePolyphaseFixedInit_16s(1, 1, 16, 0.9f, 6, fixed, hint), vekResultOk);
      time = 0;
      ASSERT_EQ(veksResamplePolyphaseFixed_16s(src.data() + 100, 40, dst.data(), 2, &time, &outLen, fixed),
                vekResultOk);
      EXPECT_EQ(std::count(dst.begin(), dst.end(), want), 40);
    }
  }
}

}  // namespace
}  // namespace vek::test
