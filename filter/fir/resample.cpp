// The two polyphase resamplers: by any real factor, from a table of a Kaiser-windowed sinc interpolated between its
// entries, and by a fixed ratio U / D, from a bank of U phase filters cut from the same prototype.
//
// Both records lie at the caller's pointer with no slack for alignment, so every field, pointer and scratch value in
// them is reached by unaligned access.
#include "veks/resample.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>
#include <type_traits>

#include "core/checks.h"
#include "core/copy.h"
#include "core/record_layout.h"
#include "simd/memory.h"
#include "simd/shuffle.h"
#include "veks/dot.h"
#include "veks/extremes.h"
#include "veks/mul.h"

namespace vek {
namespace {

using std::byte;

// Unaligned access to element i of an array of T.
template <class T>
VEK_INLINE T Read(const void* array, int64_t i = 0) {
  return simd::Load<T>(static_cast<const byte*>(array) + i * int64_t{sizeof(T)});
}
template <class T>
VEK_INLINE void Write(void* array, int64_t i, T value) {
  simd::Store(static_cast<byte*>(array) + i * int64_t{sizeof(T)}, value);
}

// The prototype.

// I0(2x) by its power series, Σ (x^k / k!)², to a relative 1e-21. The argument is at most 356.5, where the sum is
// below 1e308; a NaN ends the series at once.
double BesselI0OfTwice(double x) {
  double sum = 1, term = 1, k = 1;
  do {
    const double q = x / k;
    k = k + 1;
    term = term * q * q;
    sum = sum + term;
  } while (term >= sum * 1e-21);
  return sum;
}

inline constexpr float kLargestAlpha = 713;

// The Kaiser window at r, from -1 to 1 over its width, before it is divided by I0(alpha).
double KaiserWindow(float alpha, double r) {
  const double radicand = 1 - r * r;
  return BesselI0OfTwice((alpha / 2.0) * (radicand > 0 ? std::sqrt(radicand) : 0));
}

// sin(u·cutoffStep) / (u·piStep) at u >= 1: the lowpass with its cut-off at cutoffStep / piStep of the band.
double Sinc(double u, double cutoffStep, double piStep) { return std::sin(u * cutoffStep) / (u * piStep); }

// Truncation toward zero that is defined for any value: out of range or NaN gives INT_MIN.
VEK_INLINE int32_t Truncate(double value) { return _mm_cvttsd_si32(_mm_set_sd(value)); }

// Rounds half away from zero, keeping the low 16 bits.
VEK_INLINE int16_t RoundHalfAway(double value) {
  return static_cast<int16_t>(Truncate(value > 0 ? value + 0.5 : value - 0.5));
}

// The 16-bit store of a sum: saturated, otherwise rounded half away from zero.
VEK_INLINE int16_t SaturateToShort(double y) {
  if (y > 32767) return 32767;
  if (y < -32768) return -32768;
  return RoundHalfAway(y);
}
VEK_INLINE void StoreOutput(int16_t* dst, double y) { *dst = SaturateToShort(y); }
VEK_INLINE void StoreOutput(float* dst, double y) { *dst = static_cast<float>(y); }

// Rounds count doubles half away from zero to 16 bits.
void RoundToShorts(const void* values, int64_t count, void* shorts) {
  const auto from = static_cast<const byte*>(values);
  const auto to = static_cast<byte*>(shorts);
  int64_t i = 0;
  const __m256d half = _mm256_set1_pd(0.5), sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd();
  // Bytes 0, 1, 4, 5, 8, 9, 12 and 13: the low halves of four 32-bit integers.
  const __m128i lowHalves = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  for (; i + 4 <= count; i += 4) {
    const __m256d v = _mm256_loadu_pd(reinterpret_cast<const double*>(from + 8 * i));
    // +0.5 above zero, -0.5 at or below it.
    const __m256d bias = _mm256_or_pd(half, _mm256_andnot_pd(_mm256_cmp_pd(v, zero, _CMP_GT_OQ), sign));
    const __m128i rounded = _mm256_cvttpd_epi32(_mm256_add_pd(v, bias));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 2 * i), _mm_shuffle_epi8(rounded, lowHalves));
  }
  for (; i < count; ++i) Write(to, i, RoundHalfAway(Read<double>(from, i)));
}

// Arbitrary factor.

inline constexpr int kFloatTaps = 1, kShortTaps = 2;
inline constexpr int64_t kArbitraryHeaderBytes = 64, kTableLimit = 0xFFFFFFE;

struct ArbitraryRecord {
  float invStep;
  int32_t nStep;
  int32_t tableLen;  // n + 1 prototype taps, and a copy of the last.
  float tapScale;    // The value of one unit of a stored tap.
  uint32_t flags;
  const void* taps;
};
static_assert(sizeof(ArbitraryRecord) <= kArbitraryHeaderBytes);

// The index n of the last tap of the prototype, or -1 if the table would pass its limit or the window is NaN.
int64_t LastTap(float window, int nStep) {
  const float reach = (window * 0.5f) * static_cast<float>(nStep);
  if (!(double{reach} < kTableLimit)) return -1;
  return static_cast<int64_t>(reach);
}

bool WindowTooShort(float window, int nStep) { return 2.0 / nStep > window; }

struct ArbitraryLayout {
  int64_t tableOffset, scratchOffset, size;
};

// The bytes from offset on in a record at base to the next multiple of unit, which the exports want of their arrays.
// Null, as in a size query, moves nothing.
int64_t ToAlignment(const void* base, int64_t offset, int unit) {
  return base ? simd::BytesToAlignment(static_cast<const byte*>(base) + offset, unit) : 0;
}

// The scratch holds the n + 1 prototype values and room to align them.
ArbitraryLayout LayOutArbitrary(int64_t lastTap, int tapBytes, const void* base = nullptr) {
  const int64_t scratch = kArbitraryHeaderBytes + RoundUp(tapBytes * (lastTap + 2), 64);
  return {kArbitraryHeaderBytes, scratch + ToAlignment(base, scratch, 8), scratch + RoundUp(8 * (lastTap + 2), 64)};
}

bool FloatTaps(bool shortSamples, VekHint hint) { return !shortSamples || hint == vekHintPrecision; }

VekResult ArbitrarySize(float window, int nStep, int* size, bool floatTaps) {
  if (VekResult error = CheckVectors(nStep, size)) return error;
  if (WindowTooShort(window, nStep)) return vekResultBadArgument;
  const int64_t lastTap = LastTap(window, nStep);
  if (lastTap < 0) return vekResultBadArgument;
  return ReportSize(LayOutArbitrary(lastTap, floatTaps ? 4 : 2).size, size);
}

VekResult InitArbitrary(float window, int nStep, float rollf, float alpha, void* spec, bool floatTaps, uint32_t flags) {
  if (VekResult error = CheckVectors(nStep, spec)) return error;
  if (WindowTooShort(window, nStep) || !(rollf > 0 && rollf <= 1)) return vekResultBadArgument;
  if (alpha < 1 || !(alpha <= kLargestAlpha)) return vekResultBadArgument;
  const int64_t n = LastTap(window, nStep);
  if (n < 0) return vekResultBadArgument;

  const auto base = static_cast<byte*>(spec);
  const ArbitraryLayout layout = LayOutArbitrary(n, floatTaps ? 4 : 2, spec);
  byte* table = base + layout.tableOffset;
  double* h = reinterpret_cast<double*>(base + layout.scratchOffset);

  const double piStep = std::numbers::pi / nStep, cutoffStep = rollf * piStep;
  const double inverseI0 = 1 / BesselI0OfTwice(alpha / 2.0), inverseN = 1.0 / n;
  Write<double>(h, 0, rollf);
  for (int64_t i = 1; i <= n; ++i)
    Write(h, i, Sinc(i, cutoffStep, piStep) * (KaiserWindow(alpha, i * inverseN) * inverseI0));

  // The taps at whole input samples sum to 1.
  double sum = 0;
  for (int64_t k = nStep; k <= n; k += nStep) sum += Read<double>(h, k);
  veksMulC_64f_I(1 / (Read<double>(h, 0) + 2 * sum), h, n + 1);

  ArbitraryRecord record{static_cast<float>(1.0 / nStep), nStep, static_cast<int32_t>(n + 1), 1.0f, flags, table};
  if (floatTaps) {
    for (int64_t i = 0; i <= n; ++i) Write(table, i, static_cast<float>(Read<double>(h, i)));
    Write(table, n + 1, Read<float>(table, n));
  } else {
    double high = 0, low = 0;
    veksMax_64f(h, static_cast<int>(n + 1), &high);
    veksMin_64f(h, static_cast<int>(n + 1), &low);
    const double peak = std::max(std::abs(high), std::abs(low));
    record.tapScale = static_cast<float>(peak / 16383);
    veksMulC_64f_I(16383 / peak, h, n + 1);
    RoundToShorts(h, n + 1, table);
    Write(table, n + 1, Read<int16_t>(table, n));
  }
  Write(spec, 0, record);
  return vekResultOk;
}

// Entries m and m + 1 of the table in four lanes, as doubles.
VEK_INLINE void GatherPairs(const float* table, __m128i m, __m256d& first, __m256d& second) {
  const __m256i pairs = _mm256_i32gather_epi64(reinterpret_cast<const long long*>(table), m, 4);
  const __m256 split = _mm256_permutevar8x32_ps(_mm256_castsi256_ps(pairs), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
  first = _mm256_cvtps_pd(_mm256_castps256_ps128(split));
  second = _mm256_cvtps_pd(_mm256_extractf128_ps(split, 1));
}
VEK_INLINE void GatherPairs(const int16_t* table, __m128i m, __m256d& first, __m256d& second) {
  const __m128i pairs = _mm_i32gather_epi32(reinterpret_cast<const int*>(table), m, 2);
  first = _mm256_cvtepi32_pd(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16));
  second = _mm256_cvtepi32_pd(_mm_srai_epi32(pairs, 16));
}

// nearest[0], nearest[kDirection], nearest[2·kDirection] and nearest[3·kDirection], as doubles.
template <int kDirection>
VEK_INLINE __m256d FourSamples(const float* nearest) {
  const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(kDirection > 0 ? nearest : nearest - 3));
  return kDirection > 0 ? v : _mm256_permute4x64_pd(v, _MM_SHUFFLE(0, 1, 2, 3));
}
template <int kDirection>
VEK_INLINE __m256d FourSamples(const int16_t* nearest) {
  const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kDirection > 0 ? nearest : nearest - 3));
  const __m256d v = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(four));
  return kDirection > 0 ? v : _mm256_permute4x64_pd(v, _MM_SHUFFLE(0, 1, 2, 3));
}

// One side of an output with factor >= 1: the samples nearest[k·kDirection] against the table at j + k·nStep, each
// tap interpolated with the weight w of the next entry, for every k with j + k·nStep < tableLen.
template <int kDirection, class Sample, class Tap>
VEK_INLINE double SideAtWholeSteps(const Sample* nearest, const Tap* table, int64_t j, int64_t nStep, int64_t tableLen,
                                   double w) {
  const double keep = 1 - w;
  const __m256d keeps = _mm256_set1_pd(keep), takes = _mm256_set1_pd(w);
  // Lanes past the table wrap, harmlessly: they are never read.
  const auto lane = [](int64_t index) { return static_cast<int32_t>(static_cast<uint32_t>(index)); };
  __m128i m = _mm_setr_epi32(lane(j), lane(j + nStep), lane(j + 2 * nStep), lane(j + 3 * nStep));
  const __m128i advance = _mm_set1_epi32(lane(4 * nStep));
  __m256d sums = _mm256_setzero_pd();
  int64_t k = 0;
  for (; j + (k + 3) * nStep < tableLen; k += 4, m = _mm_add_epi32(m, advance)) {
    __m256d first, second;
    GatherPairs(table, m, first, second);
    sums += FourSamples<kDirection>(nearest + kDirection * k) * (first * keeps + second * takes);
  }
  double sum = simd::SumOfHalves(simd::Vec<double>(sums));
  for (int64_t e = j + k * nStep; e < tableLen; ++k, e += nStep)
    sum += nearest[kDirection * k] * (Read<Tap>(table, e) * keep + Read<Tap>(table, e + 1) * w);
  return sum;
}

// One side of an output with factor < 1: the samples nearest[k·kDirection] against the table interpolated at x, x + s,
// ... below end, the positions accumulated by addition.
template <int kDirection, class Sample, class Tap>
VEK_INLINE double SideAtFractions(const Sample* nearest, const Tap* table, double x, double s, double end) {
  __m256d sums = _mm256_setzero_pd();
  int64_t k = 0;
  for (;; k += 4) {
    const double x1 = x + s, x2 = x1 + s, x3 = x2 + s;
    if (!(x3 < end)) break;
    const __m256d at = _mm256_setr_pd(x, x1, x2, x3);
    const __m128i m = _mm256_cvttpd_epi32(at);
    __m256d first, second;
    GatherPairs(table, m, first, second);
    sums +=
        FourSamples<kDirection>(nearest + kDirection * k) * (first + (at - _mm256_cvtepi32_pd(m)) * (second - first));
    x = x3 + s;
  }
  double sum = simd::SumOfHalves(simd::Vec<double>(sums));
  for (; x < end; x += s, ++k) {
    const int32_t m = Truncate(x);
    const double tap = Read<Tap>(table, m);
    sum += nearest[kDirection * k] * (tap + (x - m) * (Read<Tap>(table, m + 1) - tap));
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
  if (!(factor > 0) || len < 1) return vekResultBadLength;
  const ArbitraryRecord record = Read<ArbitraryRecord>(spec);
  const double t = *time, limit = len + std::trunc(t), step = 1 / factor;
  // The outputs must fit an int, each position must move the next one on, and the history must fit an int.
  const double farthest = std::max(std::abs(t), std::abs(limit));
  if (!std::isfinite(factor) || !((limit - t) * factor < INT_MAX) ||
      !(std::nextafter(farthest, INFINITY) - farthest <= step))
    return vekResultBadLength;
  if (factor < 1 && record.tableLen / (factor * record.nStep) >= INT_MAX) return vekResultBadLength;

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

// Fixed ratio.

struct FixedRecord {
  int32_t inRate;   // D
  int32_t outRate;  // U
  float tapScale;
  int32_t halfLen;
  uint32_t flags;  // For 16s, which taps the rows hold; for 32f, whether the sums are double precision.
  const int16_t* steps;
  const void* const* rows;
};
inline constexpr int64_t kFixedHeaderBytes = 48;
static_assert(sizeof(FixedRecord) <= kFixedHeaderBytes);

// The rates over their greatest common divisor. Euclid's steps give what a search for common divisors in rising order
// would, without taking seconds over two large rates that share none.
void ReduceRates(int64_t& down, int64_t& up) {
  const int64_t divisor = std::gcd(down, up);
  down /= divisor, up /= divisor;
}

struct FixedLayout {
  int64_t down, up, half, prototypeLen;  // L = U·half + 1 positions of the prototype.
  int64_t rowLen, stepsOffset, rowsOffset, tapsOffset, scratchOffset, shortsOffset, size;
};

// The record: its fields, U steps, U + 1 row pointers, the rows and Init's scratch of L + 1 prototype values (and as
// many rounded ones for 16-bit rows), which may share the last row's spare entries. Over a record at base, the
// single-precision rows and the scratch move to the alignment of their elements, which the spare bytes of the fields
// and the tables, and the scratch's one value more than Init needs, leave room for.
FixedLayout LayOutFixed(int inRate, int outRate, int len, bool floatTaps, const void* base = nullptr) {
  FixedLayout layout{};
  layout.down = inRate, layout.up = outRate;
  ReduceRates(layout.down, layout.up);
  const int64_t up = layout.up, flen = (int64_t{len} + 3) & ~int64_t{3};
  layout.half = flen / 2;
  layout.rowLen = 2 * layout.half + 4;
  // Far past the limit, where the sums below could pass 64 bits.
  if (up * layout.rowLen > int64_t{1} << 40) {
    layout.size = int64_t{1} << 60;
    return layout;
  }
  layout.prototypeLen = up * layout.half + 1;
  layout.stepsOffset = kFixedHeaderBytes;
  layout.rowsOffset = layout.stepsOffset + 2 * RoundUp(up, 8);
  const int64_t taps = layout.rowsOffset + 8 * RoundUp(up + 1, 4);
  const int64_t rowsEnd = taps + (floatTaps ? 4 : 2) * up * layout.rowLen;
  const int64_t scratch = floatTaps ? rowsEnd - 8 : rowsEnd;
  layout.size = scratch + 8 * (layout.prototypeLen + 1) + (floatTaps ? 0 : 2 * (layout.prototypeLen + 1));
  layout.tapsOffset = taps + (floatTaps ? ToAlignment(base, taps, 4) : 0);
  layout.scratchOffset = scratch + ToAlignment(base, scratch, 8);
  layout.shortsOffset = layout.scratchOffset + 8 * layout.prototypeLen;
  return layout;
}

inline constexpr int64_t kFixedSizeLimit = 0x7FFFFFFE;

VekResult FixedSize(int inRate, int outRate, int len, int* size, int* filterLen, int* height, bool floatTaps) {
  if (VekResult error = CheckPointers(size, filterLen, height)) return error;
  if (inRate < 1 || outRate < 1 || len < 1) return vekResultBadLength;
  const FixedLayout layout = LayOutFixed(inRate, outRate, len, floatTaps);
  if (layout.size > kFixedSizeLimit || 2 * layout.half > INT_MAX) return vekResultBadArgument;
  *size = static_cast<int>(layout.size);
  *filterLen = static_cast<int>(2 * layout.half);
  *height = static_cast<int>(layout.up);
  return vekResultOk;
}

VekResult InitFixed(int inRate, int outRate, int len, float rollf, float alpha, void* spec, bool floatTaps,
                    uint32_t flags) {
  if (VekResult error = CheckPointers(spec)) return error;
  if (inRate < 1 || outRate < 1 || len < 1) return vekResultBadLength;
  if (!(rollf > 0 && rollf <= 1) || alpha < 1 || !(alpha <= kLargestAlpha)) return vekResultBadArgument;
  const FixedLayout layout = LayOutFixed(inRate, outRate, len, floatTaps, spec);
  if (layout.size - (floatTaps ? 8 : 10) > kFixedSizeLimit) return vekResultBadArgument;

  const int64_t down = layout.down, up = layout.up, half = layout.half, last = layout.prototypeLen - 1;
  const auto base = static_cast<byte*>(spec);
  void* values = base + layout.scratchOffset;

  // The prototype at u = kU for phase 0, then at q + jU for each phase q, then at L - 1: value v of phase q, j is at
  // q·half + j.
  const double piScale = std::numbers::pi / std::max(up, down), cutoffScale = rollf * piScale;
  const double i0Alpha = BesselI0OfTwice(alpha / 2.0), inverseLast = 1.0 / last;
  const auto prototype = [&](int64_t u) {
    if (u == 0) return static_cast<double>(rollf);
    return Sinc(u, cutoffScale, piScale) * KaiserWindow(alpha, u * inverseLast) / i0Alpha;
  };
  const auto position = [&](int64_t v) { return v == last ? last : v % half * up + v / half; };
  double sum = 0;
  for (int64_t v = 0; v <= last; ++v) {
    const int64_t u = position(v);
    const double h = prototype(u);
    Write(values, v, h);
    // The taps at whole input samples, or for U < D at whole output samples, sum to 1.
    if (u > 0 && (up >= down ? v < half || v == last : u % down == 0)) sum += h;
  }
  veksMulC_64f_I(1 / (rollf + 2 * sum), static_cast<double*>(values), static_cast<int>(last + 1));

  void* taps = base + layout.tapsOffset;
  const auto row = [&](int64_t q) { return static_cast<byte*>(taps) + q * layout.rowLen * (floatTaps ? 4 : 2); };
  const auto fill = [&]<class Tap>(auto tapOf) {
    // Row 0 is symmetric about its centre tap and ends in h(L - 1) on both sides; row q weights the samples before
    // an output with phase q and those after it with phase U - q.
    Write<Tap>(row(0), 0, tapOf(last));
    Write<Tap>(row(0), 2 * half, tapOf(last));
    for (int64_t i = 1; i < 2 * half; ++i) Write<Tap>(row(0), i, tapOf(std::abs(i - half)));
    for (int64_t q = 1; q < up; ++q)
      for (int64_t i = 0; i < half; ++i) {
        Write<Tap>(row(q), i, tapOf(q * half + half - 1 - i));
        Write<Tap>(row(q), half + i, tapOf((up - q) * half + i));
      }
  };
  float tapScale = 1;
  if (floatTaps) {
    fill.operator()<float>([&](int64_t v) { return static_cast<float>(Read<double>(values, v)); });
  } else {
    veksMulC_64f_I(16384, static_cast<double*>(values), static_cast<int>(last + 1));
    void* shorts = base + layout.shortsOffset;
    RoundToShorts(values, last + 1, shorts);
    fill.operator()<int16_t>([&](int64_t v) { return Read<int16_t>(shorts, v); });
    tapScale = 1.0f / 16384;
  }

  // Each step less floor(D / U), which keeps it to -1 ... 2. A phase-0 run starts one sample earlier than the others.
  void* steps = base + layout.stepsOffset;
  const int64_t whole = down / up;
  for (int64_t q = 0; q < up; ++q) Write(steps, q, static_cast<int16_t>((q + down) / up - whole));
  Write(steps, 0, static_cast<int16_t>(Read<int16_t>(steps, 0) + 1));
  const int64_t beforeZero = (up - 1) * down % up;
  Write(steps, beforeZero, static_cast<int16_t>(Read<int16_t>(steps, beforeZero) - 1));

  void* rows = base + layout.rowsOffset;
  for (int64_t q = 0; q < up; ++q) Write<const void*>(rows, q, row(q));
  Write(spec, 0,
        FixedRecord{static_cast<int32_t>(down), static_cast<int32_t>(up), tapScale, static_cast<int32_t>(half), flags,
                    static_cast<const int16_t*>(steps), static_cast<const void* const*>(rows)});
  // Last, as they may share bytes with the scratch.
  const int tapBytes = floatTaps ? 4 : 2;
  std::memset(row(0) + tapBytes * (2 * half + 1), 0, tapBytes * 3);
  for (int64_t q = 1; q < up; ++q) std::memset(row(q) + tapBytes * 2 * half, 0, tapBytes * 4);
  return vekResultOk;
}

// The dot products of a run of samples with a row, whose taps may lie at any address.

// The exact sum of 16-bit products.
int64_t DotShorts(const int16_t* x, const void* taps, int64_t n) {
  int64_t sum = 0;
  veksDotProd_16s64s(x, static_cast<const int16_t*>(taps), static_cast<int>(n), &sum);
  return sum;
}

// 16-bit samples against single-precision taps: products in single precision, summed in double; the last of an odd
// count is a double product.
double DotShortsWithFloats(const int16_t* x, const void* taps, int64_t n) {
  const auto tap = static_cast<const byte*>(taps);
  __m256d sums = _mm256_setzero_pd();
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256 samples =
        _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i))));
    const __m256 products = _mm256_mul_ps(samples, _mm256_loadu_ps(reinterpret_cast<const float*>(tap + 4 * i)));
    sums += _mm256_cvtps_pd(_mm256_castps256_ps128(products)) + _mm256_cvtps_pd(_mm256_extractf128_ps(products, 1));
  }
  double sum = simd::SumOfHalves(simd::Vec<double>(sums));
  for (; i < n - n % 2; ++i) sum += static_cast<float>(x[i]) * Read<float>(tap, i);
  if (n % 2) sum += x[i] * static_cast<double>(Read<float>(tap, i));
  return sum;
}

// Single-precision samples and taps, summed in single or, with the precision hint, in double precision.
double DotFloats(const float* x, const void* taps, int64_t n) {
  float sum = 0;
  veksDotProd_32f(x, static_cast<const float*>(taps), static_cast<int>(n), &sum);
  return sum;
}
double DotFloatsPrecisely(const float* x, const void* taps, int64_t n) {
  double sum = 0;
  veksDotProd_32f64f(x, static_cast<const float*>(taps), static_cast<int>(n), &sum);
  return sum;
}

template <class Sample, class Dot>
VekResult ResampleFixed(const Sample* src, int len, Sample* dst, float norm, double* time, int* outLen,
                        const void* spec, Dot dot) {
  const FixedRecord record = Read<FixedRecord>(spec);
  const int64_t down = record.inRate, up = record.outRate, half = record.halfLen;
  const double t = *time;
  const int64_t m0 = static_cast<int64_t>(t);
  const double frac = t - m0;
  // The nearest grid point, also for a time just below 0 (floor and truncation differ only there).
  const int64_t q0 = static_cast<int64_t>(std::floor(std::fma(static_cast<double>(up), frac, 0.5)));
  int64_t c = m0 * up + q0;
  // A position rounded up to the grid leaves the next one a little below the next block's start, which rounds to 0;
  // a time nearer a grid point before 0 is refused.
  if (c < 0) return vekResultBadArgument;
  const int64_t limit = (len + m0) * up;
  if (limit - c > int64_t{INT_MAX} * down) return vekResultSizeOverflow;

  const double scale = static_cast<double>(norm) * record.tapScale * std::min(1.0, static_cast<double>(up) / down);
  const int64_t whole = down / up, turn = down % up;
  int64_t p = m0 + 1 - half - (q0 == 0), q = c % up;
  int count = 0;
  for (; c < limit; c += down, ++count) {
    StoreOutput(dst + count, dot(src + p, Read<const void*>(record.rows, q), 2 * half + (q == 0)) * scale);
    p += whole + Read<int16_t>(record.steps, q);
    q += turn;
    if (q >= up) q -= up;
  }
  *outLen = count;
  *time = frac + static_cast<double>(c - q0) / up;
  return vekResultOk;
}

template <class Sample>
VekResult ResampleFixed(const Sample* src, int len, Sample* dst, float norm, double* time, int* outLen,
                        const void* spec) {
  if (VekResult error = CheckVectors(len, spec, src, dst, outLen, time)) return error;
  if (!(*time > -1 && *time < 0x1p31)) return vekResultBadArgument;
  const bool flag = Read<FixedRecord>(spec).flags & 1;
  if constexpr (std::is_same_v<Sample, int16_t>) {
    if (flag) return ResampleFixed(src, len, dst, norm, time, outLen, spec, DotShortsWithFloats);
    return ResampleFixed(src, len, dst, norm, time, outLen, spec,
                         [](const int16_t* x, const void* taps, int64_t n) { return double(DotShorts(x, taps, n)); });
  } else {
    return ResampleFixed(src, len, dst, norm, time, outLen, spec, flag ? DotFloatsPrecisely : DotFloats);
  }
}

// Copies the first min(step, row length) entries of height rows between the bank and the caller's array. A 16-bit
// copy of a bank of single-precision taps converts them from or to units of 2^-14.
template <bool kIntoBank, class Value, class Spec>
VekResult CopyBank(Value* filter, int step, int height, Spec* spec) {
  if (VekResult error = CheckPointers(spec, filter)) return error;
  if (step < 1 || height < 1) return vekResultBadLength;
  const FixedRecord record = Read<FixedRecord>(spec);
  if (height > record.outRate) return vekResultBadLength;
  const int64_t rowLen = 2 * int64_t{record.halfLen} + 4, width = std::min<int64_t>(step, rowLen);
  const auto bank = static_cast<byte*>(const_cast<void*>(Read<const void*>(record.rows, 0)));
  if (std::is_same_v<std::remove_const_t<Value>, int16_t> && (record.flags & 1)) {
    for (int64_t r = 0; r < height; ++r)
      for (int64_t i = 0; i < width; ++i) {
        Value& value = filter[r * step + i];
        if constexpr (kIntoBank) {
          Write(bank, r * rowLen + i, static_cast<float>(value / 16384.0));
        } else {
          value = static_cast<Value>(SaturateToShort(16384.0 * Read<float>(bank, r * rowLen + i)));
        }
      }
    return vekResultOk;
  }
  const auto copyRows = [&](int64_t rows, int64_t entries) {
    for (int64_t r = 0; r < rows; ++r) {
      byte* entry = bank + (r * rowLen) * int64_t{sizeof(Value)};
      if constexpr (kIntoBank) {
        CopyBytes(filter + r * step, entry, entries * sizeof(Value));
      } else {
        CopyBytes(entry, filter + r * step, entries * sizeof(Value));
      }
    }
  };
  if (step == rowLen) return copyRows(1, height * rowLen), vekResultOk;
  copyRows(height, width);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksResamplePolyphaseGetSize_16s(float window, int nStep, int* pSize, VekHint hint) {
  return vek::ArbitrarySize(window, nStep, pSize, vek::FloatTaps(true, hint));
}
VekResult veksResamplePolyphaseGetSize_32f(float window, int nStep, int* pSize) {
  return vek::ArbitrarySize(window, nStep, pSize, true);
}
VekResult veksResamplePolyphaseInit_16s(float window, int nStep, float rollf, float alpha,
                                        VekResamplePolyphaseSetup* pSpec, VekHint hint) {
  const bool floatTaps = vek::FloatTaps(true, hint);
  return vek::InitArbitrary(window, nStep, rollf, alpha, pSpec, floatTaps,
                            floatTaps ? vek::kFloatTaps : vek::kShortTaps);
}
VekResult veksResamplePolyphaseInit_32f(float window, int nStep, float rollf, float alpha,
                                        VekResamplePolyphaseSetup* pSpec, VekHint hint) {
  return vek::InitArbitrary(window, nStep, rollf, alpha, pSpec, true,
                            hint == vekHintPrecision ? vek::kFloatTaps : vek::kShortTaps);
}
VekResult veksResamplePolyphase_16s(const int16_t* src, int len, int16_t* dst, double factor, float norm, double* pTime,
                                    int* pOutLen, const VekResamplePolyphaseSetup* pSpec) {
  return vek::ResampleArbitrary(src, len, dst, factor, norm, pTime, pOutLen, pSpec);
}
VekResult veksResamplePolyphase_32f(const float* src, int len, float* dst, double factor, float norm, double* pTime,
                                    int* pOutLen, const VekResamplePolyphaseSetup* pSpec) {
  return vek::ResampleArbitrary(src, len, dst, factor, norm, pTime, pOutLen, pSpec);
}

VekResult veksResamplePolyphaseFixedGetSize_16s(int inRate, int outRate, int len, int* pSize, int* pLen, int* pHeight,
                                                VekHint hint) {
  return vek::FixedSize(inRate, outRate, len, pSize, pLen, pHeight, vek::FloatTaps(true, hint));
}
VekResult veksResamplePolyphaseFixedGetSize_32f(int inRate, int outRate, int len, int* pSize, int* pLen, int* pHeight) {
  return vek::FixedSize(inRate, outRate, len, pSize, pLen, pHeight, true);
}
VekResult veksResamplePolyphaseFixedInit_16s(int inRate, int outRate, int len, float rollf, float alpha,
                                             VekResamplePolyphaseFixedSetup* pSpec, VekHint hint) {
  const bool floatTaps = vek::FloatTaps(true, hint);
  return vek::InitFixed(inRate, outRate, len, rollf, alpha, pSpec, floatTaps,
                        floatTaps ? vek::kFloatTaps : vek::kShortTaps);
}
VekResult veksResamplePolyphaseFixedInit_32f(int inRate, int outRate, int len, float rollf, float alpha,
                                             VekResamplePolyphaseFixedSetup* pSpec, VekHint hint) {
  return vek::InitFixed(inRate, outRate, len, rollf, alpha, pSpec, true,
                        hint == vekHintPrecision ? vek::kFloatTaps : vek::kShortTaps);
}
VekResult veksResamplePolyphaseFixed_16s(const int16_t* src, int len, int16_t* dst, float norm, double* pTime,
                                         int* pOutLen, const VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::ResampleFixed(src, len, dst, norm, pTime, pOutLen, pSpec);
}
VekResult veksResamplePolyphaseFixed_32f(const float* src, int len, float* dst, float norm, double* pTime, int* pOutLen,
                                         const VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::ResampleFixed(src, len, dst, norm, pTime, pOutLen, pSpec);
}
VekResult veksResamplePolyphaseGetFixedFilter_16s(int16_t* pFilter, int step, int height,
                                                  const VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::CopyBank<false>(pFilter, step, height, pSpec);
}
VekResult veksResamplePolyphaseGetFixedFilter_32f(float* pFilter, int step, int height,
                                                  const VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::CopyBank<false>(pFilter, step, height, pSpec);
}
VekResult veksResamplePolyphaseSetFixedFilter_16s(const int16_t* pFilter, int step, int height,
                                                  VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::CopyBank<true>(pFilter, step, height, pSpec);
}
VekResult veksResamplePolyphaseSetFixedFilter_32f(const float* pFilter, int step, int height,
                                                  VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::CopyBank<true>(pFilter, step, height, pSpec);
}
