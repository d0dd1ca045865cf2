// Resampling by any real factor, from a table of a Kaiser-windowed sinc interpolated linearly between its entries.
//
// The record lies at the caller's pointer with no slack for alignment, so its fields and its table are reached by
// unaligned access; Init's scratch alone is moved to the alignment of its doubles.
#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>

#include "core/checks.h"
#include "filter/fir/resample_taps.h"
#include "gen/kaiser_sinc.h"
#include "simd/convert.h"
#include "simd/loop.h"
#include "simd/shuffle.h"
#include "stats/extreme_values.h"
#include "veks/resample.h"

namespace vek::resample {
namespace {

using simd::Raw;
using simd::Vec;

struct ArbitraryRecord {
  float invStep;
  int32_t nStep;
  int32_t tableLen;  // n + 1 prototype taps, and a copy of the last.
  float tapScale;    // The value of one unit of a stored tap.
  uint32_t flags;
  [[no_unique_address]] Spare<4> spare;
  const void* taps;
};

inline constexpr int64_t kHeaderBytes = 64, kTableLimit = 0xFFFFFFE;
static_assert(sizeof(ArbitraryRecord) <= kHeaderBytes);

// The index n of the last tap of the prototype, or -1 if the table would pass its limit.
int64_t LastTap(float window, int nStep) {
  const double reach = (window * 0.5f) * static_cast<float>(nStep);
  // What is converted lies below the limit, even where the compiler converts before it tests, since a conversion out
  // of range raises the invalid flag on the refusal.
  const auto lastTap = static_cast<int64_t>(std::min(reach, double{kTableLimit}));
  return reach < kTableLimit ? lastTap : -1;
}

// Refuses a NaN window too, which no table has room for.
bool WindowRefused(float window, int nStep) {
  return Refused(window, [=](float w) { return !(2.0 / nStep > w); });
}

// The header, the table of n + 2 taps rounded up to 64 bytes, and the n + 1 prototype values of Init's scratch, which
// the size leaves room to align.
int64_t ArbitraryBytes(int64_t lastTap, int tapBytes) {
  return kHeaderBytes + RoundUp(tapBytes * (lastTap + 2), 64) + RoundUp(8 * (lastTap + 2), 64);
}

struct ArbitraryAreas {
  std::byte* header;
  void* table;
  double* scratch;
};

ArbitraryAreas LayOutArbitrary(int64_t lastTap, int tapBytes, void* memory) {
  RecordLayout layout(memory, 1);
  ArbitraryAreas areas;
  areas.header = layout.Take<std::byte>(kHeaderBytes, 1);
  areas.table = layout.Take<std::byte>(RoundUp(tapBytes * (lastTap + 2), 64), 1);
  layout.SkipToAlignment(alignof(double));
  areas.scratch = layout.Take<double>(lastTap + 1, 1);
  return areas;
}

VekResult ArbitrarySize(float window, int nStep, int* size, bool floatTaps) {
  if (VekResult error = CheckVectors(nStep, size)) return error;
  if (WindowRefused(window, nStep)) return vekResultBadArgument;
  const int64_t lastTap = LastTap(window, nStep);
  if (lastTap < 0) return vekResultBadArgument;
  return ReportSize(ArbitraryBytes(lastTap, floatTaps ? 4 : 2), size);
}

VekResult InitArbitrary(float window, int nStep, float rollf, float alpha, void* spec, bool floatTaps, uint32_t flags) {
  if (VekResult error = CheckVectors(nStep, spec)) return error;
  if (WindowRefused(window, nStep) || !TakesFilter(rollf, alpha)) return vekResultBadArgument;
  const int64_t n = LastTap(window, nStep);
  if (n < 0) return vekResultBadArgument;
  // The caller had no size for a block that the query refuses.
  if (ArbitraryBytes(n, floatTaps ? 4 : 2) > INT_MAX) return vekResultSizeOverflow;

  const ArbitraryAreas areas = LayOutArbitrary(n, floatTaps ? 4 : 2, spec);
  double* h = areas.scratch;
  const gen::KaiserSinc prototype(rollf, alpha, nStep, n);
  const double inverseI0 = 1 / prototype.WindowAtCentre();
  h[0] = rollf;
  for (int64_t i = 1; i <= n; ++i) h[i] = prototype.Sinc(i) * (prototype.Window(i) * inverseI0);

  // The taps at whole input samples sum to 1.
  double sum = 0;
  for (int64_t k = nStep; k <= n; k += nStep) sum += h[k];
  ScaleTaps(h, n + 1, 1 / (h[0] + 2 * sum));

  ArbitraryRecord record{.invStep = static_cast<float>(1.0 / nStep),
                         .nStep = nStep,
                         .tableLen = static_cast<int32_t>(n + 1),
                         .tapScale = 1.0f,
                         .flags = flags,
                         .spare = {},
                         .taps = areas.table};
  if (floatTaps) {
    const auto table = static_cast<float*>(areas.table);
    for (int64_t i = 0; i <= n; ++i) simd::Store(table + i, static_cast<float>(h[i]));
    simd::Store(table + n + 1, simd::Load<float>(table + n));
  } else {
    const auto [low, high] = MinAndMax(h, n + 1);
    const double peak = std::max(std::abs(high), std::abs(low));
    record.tapScale = static_cast<float>(peak / 16383);
    ScaleTaps(h, n + 1, 16383 / peak);
    const auto table = static_cast<int16_t*>(areas.table);
    RoundToShorts(h, n + 1, table);
    simd::Store(table + n + 1, simd::Load<int16_t>(table + n));
  }
  simd::Store(areas.header, record);
  return vekResultOk;
}

// Entries m and m + 1 of the table in four lanes, as doubles.
struct Pairs {
  Vec<double> first, second;
};
VEK_INLINE Pairs GatherPairs(const float* table, Vec<int32_t, 4> m) {
  const auto pairs = simd::As<Vec<float>>(_mm256_i32gather_epi64(reinterpret_cast<const long long*>(table), Raw(m), 4));
  const Vec<float> split = _mm256_permutevar8x32_ps(pairs, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
  return {simd::Convert<double>(simd::LowHalf(split)), simd::Convert<double>(simd::HighHalf(split))};
}
VEK_INLINE Pairs GatherPairs(const int16_t* table, Vec<int32_t, 4> m) {
  const auto pairs = simd::As<Vec<int32_t, 4>>(_mm_i32gather_epi32(reinterpret_cast<const int*>(table), Raw(m), 2));
  return {simd::Convert<double>((pairs << 16) >> 16), simd::Convert<double>(pairs >> 16)};
}

// nearest[0], nearest[kDirection], nearest[2·kDirection] and nearest[3·kDirection], as doubles.
template <int kDirection, class Sample>
VEK_INLINE Vec<double> FourSamples(const Sample* nearest) {
  const Sample* first = kDirection > 0 ? nearest : nearest - 3;
  Vec<double> v;
  if constexpr (std::is_same_v<Sample, int16_t>) {
    // Widened in half a register: the generic conversion would fill a whole one first.
    v = simd::Convert<double>(
        simd::As<Vec<int32_t, 4>>(_mm_cvtepi16_epi32(_mm_cvtsi64_si128(simd::Load<int64_t>(first)))));
  } else {
    v = simd::Convert<double>(simd::Load<Vec<Sample, 4>>(first));
  }
  return kDirection > 0 ? v : simd::Reverse(v);
}

// One side of an output with factor >= 1: the samples nearest[k·kDirection] against the table at j + k·nStep, each
// tap interpolated with the weight w of the next entry, for every k with j + k·nStep < tableLen. The loop runs to the
// table's end rather than to a count, which would take a division for each side of each output.
template <int kDirection, class Sample, class Tap>
VEK_INLINE double SideAtWholeSteps(const Sample* nearest, const Tap* table, int64_t j, int64_t nStep, int64_t tableLen,
                                   double w) {
  const double keep = 1 - w;
  // The indices of the lanes not yet taken may pass 2^31; they wrap, and are never read.
  const auto index = [](int64_t e) { return static_cast<uint32_t>(e); };
  Vec<uint32_t, 4> m{index(j), index(j + nStep), index(j + 2 * nStep), index(j + 3 * nStep)};
  const Vec<uint32_t, 4> advance = simd::Splat<Vec<uint32_t, 4>>(index(4 * nStep));
  Vec<double> sums{};
  int64_t k = 0;
  for (; j + (k + 3) * nStep < tableLen; k += 4, m += advance) {
    const Pairs taps = GatherPairs(table, simd::As<Vec<int32_t, 4>>(m));
    sums += FourSamples<kDirection>(nearest + kDirection * k) * (taps.first * keep + taps.second * w);
  }
  double sum = simd::SumOfHalves(sums);
  for (int64_t e = j + k * nStep; e < tableLen; ++k, e += nStep)
    sum += nearest[kDirection * k] * (simd::Load<Tap>(table + e) * keep + simd::Load<Tap>(table + e + 1) * w);
  return sum;
}

// One side of an output with factor < 1: the samples nearest[k·kDirection] against the table interpolated at x, x + s,
// ... below end. The positions are accumulated by addition, so their count is known only as they are reached.
template <int kDirection, class Sample, class Tap>
VEK_INLINE double SideAtFractions(const Sample* nearest, const Tap* table, double x, double s, double end) {
  Vec<double> sums{};
  int64_t k = 0;
  for (;; k += 4) {
    const double x1 = x + s, x2 = x1 + s, x3 = x2 + s;
    if (!(x3 < end)) break;
    const Vec<double> at{x, x1, x2, x3};
    const Vec<int32_t, 4> m = simd::TruncateToInt32(at);
    const Pairs taps = GatherPairs(table, m);
    sums += FourSamples<kDirection>(nearest + kDirection * k) *
            (taps.first + (at - simd::Convert<double>(m)) * (taps.second - taps.first));
    x = x3 + s;
  }
  double sum = simd::SumOfHalves(sums);
  for (; x < end; x += s, ++k) {
    const int32_t m = simd::TruncateToInt32(x);
    const double tap = simd::Load<Tap>(table + m);
    sum += nearest[kDirection * k] * (tap + (x - m) * (simd::Load<Tap>(table + m + 1) - tap));
  }
  return sum;
}

template <bool kWholeSteps, class Sample, class Tap>
int ResampleArbitraryKernel(const Sample* src, Sample* dst, double* time, double limit, double factor, double scale,
                            const ArbitraryRecord& record) {
  const auto table = static_cast<const Tap*>(record.taps);
  const int64_t nStep = record.nStep, tableLen = record.tableLen;
  const double step = 1 / factor, s = factor * nStep, end = tableLen - 1e-5;
  int count = 0;
  double t = *time;
  for (; t < limit; t += step, ++count) {
    const double whole = std::floor(t), f = t - whole;
    const Sample* nearest = src + static_cast<int64_t>(whole);
    double sum;
    if constexpr (kWholeSteps) {
      const double left = f * nStep, right = nStep - f * nStep;
      const int64_t j = static_cast<int64_t>(left + 1e-5), jRight = static_cast<int64_t>(right + 1e-5);
      sum = SideAtWholeSteps<-1>(nearest, table, j, nStep, tableLen, left - j);
      sum += SideAtWholeSteps<1>(nearest + 1, table, jRight, nStep, tableLen, right - jRight);
    } else {
      sum = SideAtFractions<-1>(nearest, table, f * s, s, end);
      sum += SideAtFractions<1>(nearest + 1, table, s - f * s, s, end);
    }
    StoreOutput(dst + count, sum * scale);
  }
  *time = t;
  return count;
}

template <class Sample>
VekResult ResampleArbitrary(const Sample* src, int len, Sample* dst, double factor, float norm, double* time,
                            int* outLen, const void* spec) {
  if (VekResult error = CheckPointers(spec, time, src, dst, outLen)) return error;
  // A factor or a position that is not finite is refused by its bits, before arithmetic or a comparison could raise
  // the invalid flag on it.
  if (!IsFiniteArgument(factor) || !(factor > 0) || len < 1 || !IsFiniteArgument(*time)) return vekResultBadLength;
  const auto record = simd::Load<ArbitraryRecord>(spec);
  const double t = *time, limit = len + std::trunc(t), step = 1 / factor;
  // The outputs must fit an int, each position must move the next one on, and every index read, from floor(t) - H to
  // limit + H with H samples of history on either side, must fit an int.
  const double farthest = std::max(std::abs(t), std::abs(limit));
  if (!((limit - t) * factor < INT_MAX) || !(std::nextafter(farthest, INFINITY) - farthest <= step))
    return vekResultBadLength;
  const double history =
      factor >= 1 ? (record.tableLen - 1) / record.nStep : std::ceil(record.tableLen / (factor * record.nStep));
  if (!(std::floor(t) - history >= INT_MIN && limit + history <= INT_MAX)) return vekResultBadLength;

  const bool floatTaps = std::is_same_v<Sample, float> || (record.flags & kFloatTaps);
  const auto run = [&]<class Tap>(Tap*) {
    if (factor >= 1)
      return ResampleArbitraryKernel<true, Sample, Tap>(src, dst, time, limit, factor,
                                                        static_cast<double>(norm * record.tapScale), record);
    return ResampleArbitraryKernel<false, Sample, Tap>(src, dst, time, limit, factor, record.tapScale * factor * norm,
                                                       record);
  };
  *outLen = floatTaps ? run(static_cast<float*>(nullptr)) : run(static_cast<int16_t*>(nullptr));
  return vekResultOk;
}

}  // namespace
}  // namespace vek::resample

VekResult veksResamplePolyphaseGetSize_16s(float window, int nStep, int* pSize, VekHint hint) {
  return vek::resample::ArbitrarySize(window, nStep, pSize, vek::resample::FloatTapsFor(hint));
}
VekResult veksResamplePolyphaseGetSize_32f(float window, int nStep, int* pSize) {
  return vek::resample::ArbitrarySize(window, nStep, pSize, true);
}
VekResult veksResamplePolyphaseInit_16s(float window, int nStep, float rollf, float alpha,
                                        VekResamplePolyphaseSetup* pSpec, VekHint hint) {
  return vek::resample::InitArbitrary(window, nStep, rollf, alpha, pSpec, vek::resample::FloatTapsFor(hint),
                                      vek::resample::FlagsFor(hint));
}
VekResult veksResamplePolyphaseInit_32f(float window, int nStep, float rollf, float alpha,
                                        VekResamplePolyphaseSetup* pSpec, VekHint hint) {
  return vek::resample::InitArbitrary(window, nStep, rollf, alpha, pSpec, true, vek::resample::FlagsFor(hint));
}
VekResult veksResamplePolyphase_16s(const int16_t* src, int len, int16_t* dst, double factor, float norm, double* pTime,
                                    int* pOutLen, const VekResamplePolyphaseSetup* pSpec) {
  return vek::resample::ResampleArbitrary(src, len, dst, factor, norm, pTime, pOutLen, pSpec);
}
VekResult veksResamplePolyphase_32f(const float* src, int len, float* dst, double factor, float norm, double* pTime,
                                    int* pOutLen, const VekResamplePolyphaseSetup* pSpec) {
  return vek::resample::ResampleArbitrary(src, len, dst, factor, norm, pTime, pOutLen, pSpec);
}
