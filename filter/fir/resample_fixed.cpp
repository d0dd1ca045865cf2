// Resampling by a fixed ratio U / D, from a bank of U phase filters cut from one Kaiser-windowed sinc.
//
// The record lies at the caller's pointer with no slack for alignment, so its fields, tables and rows are reached by
// unaligned access; single-precision rows and Init's scratch move to the alignment of their elements, which the spare
// bytes of the published size leave room for.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <type_traits>

#include "core/checks.h"
#include "core/copy.h"
#include "filter/fir/resample_taps.h"
#include "gen/kaiser_sinc.h"
#include "simd/convert.h"
#include "simd/loop.h"
#include "simd/shuffle.h"
#include "stats/dot_kernels.h"
#include "veks/resample.h"

namespace vek::resample {
namespace {

using simd::Vec;

struct FixedRecord {
  int32_t inRate;   // D
  int32_t outRate;  // U
  float tapScale;
  int32_t halfLen;
  uint32_t flags;  // For 16s, which taps the rows hold; for 32f, whether the sums are double precision.
  [[no_unique_address]] Spare<4> spare;
  const int16_t* steps;
  const void* const* rows;
};

inline constexpr int64_t kHeaderBytes = 48, kSizeLimit = 0x7FFFFFFE;
static_assert(sizeof(FixedRecord) <= kHeaderBytes);

// The rates over their greatest common divisor, and the bank's dimensions. Euclid's steps give what a search for
// common divisors in rising order would, without taking seconds over two large rates that share none.
struct FixedShape {
  int64_t down, up, half, rowLen;
  int64_t prototypeLen;  // L = U·half + 1 positions of the prototype.

  FixedShape(int inRate, int outRate, int len) {
    const int64_t divisor = std::gcd(inRate, outRate), flen = (int64_t{len} + 3) & ~int64_t{3};
    down = inRate / divisor, up = outRate / divisor;
    half = flen / 2, rowLen = 2 * half + 4, prototypeLen = up * half + 1;
  }

  // Far past the size limit, where the sums of the size could pass 64 bits.
  bool Huge() const { return up * rowLen > int64_t{1} << 40; }
};

// The published size: the fields, U steps and U + 1 row pointers each rounded up, the rows, and Init's scratch of
// L + 1 prototype values (and as many rounded ones for 16-bit rows). The scratch of a single-precision bank begins in
// the last row's spare entries, which leaves it and the rows room to align.
int64_t FixedBytes(const FixedShape& shape, bool floatTaps) {
  if (shape.Huge()) return int64_t{1} << 60;
  const int64_t rows = kHeaderBytes + 2 * RoundUp(shape.up, 8) + 8 * RoundUp(shape.up + 1, 4) +
                       (floatTaps ? 4 : 2) * shape.up * shape.rowLen;
  return floatTaps ? rows + 8 * shape.prototypeLen : rows + 10 * (shape.prototypeLen + 1);
}

struct FixedAreas {
  std::byte* header;
  int16_t* steps;
  const void** rowPointers;
  void* rows;
  double* values;   // Init's scratch: L prototype values,
  int16_t* shorts;  // and for 16-bit rows the same rounded.
};

// The 8 bytes that a single-precision bank's rows and scratch share lie in the last row's spare entries, which Init
// writes last.
FixedAreas LayOutFixed(const FixedShape& shape, bool floatTaps, void* memory) {
  RecordLayout layout(memory, 1);
  FixedAreas areas;
  areas.header = layout.Take<std::byte>(kHeaderBytes, 1);
  areas.steps = layout.Take<int16_t>(RoundUp(shape.up, 8), 1);
  areas.rowPointers = layout.Take<const void*>(RoundUp(shape.up + 1, 4), 1);
  if (floatTaps) layout.SkipToAlignment(alignof(float));
  const int64_t rowBytes = (floatTaps ? 4 : 2) * shape.up * shape.rowLen;
  areas.rows = layout.Take<std::byte>(floatTaps ? rowBytes - 8 : rowBytes, 1);
  layout.SkipToAlignment(alignof(double));
  areas.values = layout.Take<double>(shape.prototypeLen, 1);
  areas.shorts = floatTaps ? nullptr : layout.Take<int16_t>(shape.prototypeLen, 1);
  return areas;
}

// Whether the query gives a size. Init refuses the rest too, for the caller had no size for them.
bool Fits(const FixedShape& shape, bool floatTaps) {
  return FixedBytes(shape, floatTaps) <= kSizeLimit && 2 * shape.half <= INT_MAX;
}

VekResult FixedSize(int inRate, int outRate, int len, int* size, int* filterLen, int* height, bool floatTaps) {
  if (VekResult error = CheckPointers(size, filterLen, height)) return error;
  if (inRate < 1 || outRate < 1 || len < 1) return vekResultBadLength;
  const FixedShape shape(inRate, outRate, len);
  if (!Fits(shape, floatTaps)) return vekResultBadArgument;
  *size = static_cast<int>(FixedBytes(shape, floatTaps));
  *filterLen = static_cast<int>(2 * shape.half);
  *height = static_cast<int>(shape.up);
  return vekResultOk;
}

// Row 0 is symmetric about its centre tap and ends in h(L - 1) on both sides; row q weights the samples before an
// output with phase q and those after it with phase U - q. tapOf(v) is the tap of prototype value v.
template <class Tap, class TapOf>
void FillRows(const FixedShape& shape, Tap* rows, TapOf tapOf) {
  const int64_t up = shape.up, half = shape.half, last = shape.prototypeLen - 1;
  const auto row = [&](int64_t q) { return rows + q * shape.rowLen; };
  simd::Store(row(0), tapOf(last));
  simd::Store(row(0) + 2 * half, tapOf(last));
  for (int64_t i = 1; i < 2 * half; ++i) simd::Store(row(0) + i, tapOf(std::abs(i - half)));
  for (int64_t q = 1; q < up; ++q)
    for (int64_t i = 0; i < half; ++i) {
      simd::Store(row(q) + i, tapOf(q * half + half - 1 - i));
      simd::Store(row(q) + half + i, tapOf((up - q) * half + i));
    }
  // Last, as they may share bytes with the scratch.
  std::memset(row(0) + 2 * half + 1, 0, sizeof(Tap) * 3);
  for (int64_t q = 1; q < up; ++q) std::memset(row(q) + 2 * half, 0, sizeof(Tap) * 4);
}

VekResult InitFixed(int inRate, int outRate, int len, float rollf, float alpha, void* spec, bool floatTaps,
                    uint32_t flags) {
  if (VekResult error = CheckPointers(spec)) return error;
  if (inRate < 1 || outRate < 1 || len < 1) return vekResultBadLength;
  if (!TakesFilter(rollf, alpha)) return vekResultBadArgument;
  const FixedShape shape(inRate, outRate, len);
  if (!Fits(shape, floatTaps)) return vekResultBadArgument;

  const FixedAreas areas = LayOutFixed(shape, floatTaps, spec);
  const int64_t down = shape.down, up = shape.up, half = shape.half, last = shape.prototypeLen - 1;
  double* values = areas.values;

  // The prototype at u = kU for phase 0, then at q + jU for each phase q, then at L - 1: value v of phase q, j is at
  // q·half + j.
  const gen::KaiserSinc prototype(rollf, alpha, std::max(up, down), last);
  const double i0Alpha = prototype.WindowAtCentre();
  const auto position = [&](int64_t v) { return v == last ? last : v % half * up + v / half; };
  double sum = 0;
  for (int64_t v = 0; v <= last; ++v) {
    const int64_t u = position(v);
    const double h = u == 0 ? rollf : prototype.Sinc(u) * prototype.Window(u) / i0Alpha;
    values[v] = h;
    // The taps at whole input samples, or for U < D at whole output samples, sum to 1.
    if (u > 0 && (up >= down ? v < half || v == last : u % down == 0)) sum += h;
  }
  ScaleTaps(values, last + 1, 1 / (rollf + 2 * sum));

  float tapScale = 1;
  if (floatTaps) {
    FillRows(shape, static_cast<float*>(areas.rows), [&](int64_t v) { return static_cast<float>(values[v]); });
  } else {
    ScaleTaps(values, last + 1, 16384);
    RoundToShorts(values, last + 1, areas.shorts);
    FillRows(shape, static_cast<int16_t*>(areas.rows),
             [&](int64_t v) { return simd::Load<int16_t>(areas.shorts + v); });
    tapScale = 1.0f / 16384;
  }

  // Each step less floor(D / U), which keeps it to -1 ... 2. A phase-0 run starts one sample earlier than the others.
  int16_t* steps = areas.steps;
  const int64_t whole = down / up;
  for (int64_t q = 0; q < up; ++q) simd::Store(steps + q, static_cast<int16_t>((q + down) / up - whole));
  const auto adjust = [&](int64_t q, int delta) {
    simd::Store(steps + q, static_cast<int16_t>(simd::Load<int16_t>(steps + q) + delta));
  };
  adjust(0, 1);
  adjust((up - 1) * down % up, -1);

  const int tapBytes = floatTaps ? 4 : 2;
  for (int64_t q = 0; q < up; ++q)
    simd::Store(areas.rowPointers + q,
                static_cast<const void*>(static_cast<std::byte*>(areas.rows) + q * shape.rowLen * tapBytes));
  simd::Store(areas.header, FixedRecord{.inRate = static_cast<int32_t>(down),
                                        .outRate = static_cast<int32_t>(up),
                                        .tapScale = tapScale,
                                        .halfLen = static_cast<int32_t>(half),
                                        .flags = flags,
                                        .spare = {},
                                        .steps = steps,
                                        .rows = areas.rowPointers});
  return vekResultOk;
}

// The dot products of a run of samples with a row, whose taps may lie at any address.

double DotShorts(const int16_t* x, const void* taps, int64_t n) {
  return static_cast<double>(DotProdKernel_16s64s(x, static_cast<const int16_t*>(taps), n));
}

// 16-bit samples against single-precision taps: products in single precision, summed in double; the last of an odd
// count is a double product.
double DotShortsWithFloats(const int16_t* x, const void* taps, int64_t n) {
  const auto tap = static_cast<const float*>(taps);
  double sum = 0;
  simd::ForHeadGroupsTail(
      n, 0, 8,
      [&](int64_t first, int64_t count) VEK_INLINE_LAMBDA {
        for (int64_t i = first; i < first + count; ++i) {
          if (i < n - n % 2) {
            sum += static_cast<float>(x[i]) * simd::Load<float>(tap + i);
          } else {
            sum += x[i] * static_cast<double>(simd::Load<float>(tap + i));
          }
        }
      },
      [&](int64_t, int64_t count) VEK_INLINE_LAMBDA {
        Vec<double> sums{};
        for (int64_t i = 0; i < count; i += 8) {
          const Vec<float> products =
              simd::Convert<float>(simd::Load<Vec<int16_t, 8>>(x + i)) * simd::Load<Vec<float>>(tap + i);
          sums += simd::Convert<double>(simd::LowHalf(products)) + simd::Convert<double>(simd::HighHalf(products));
        }
        sum = simd::SumOfHalves(sums);
      });
  return sum;
}

// Single-precision samples and taps, summed in single or, with the precision hint, in double precision.
double DotFloats(const float* x, const void* taps, int64_t n) {
  return DotProdKernel_32f(x, static_cast<const float*>(taps), n);
}
double DotFloatsPrecisely(const float* x, const void* taps, int64_t n) {
  return DotProdKernel_32f64f(x, static_cast<const float*>(taps), n);
}

template <class Sample, class Dot>
VekResult ResampleFixed(const Sample* src, int len, Sample* dst, float norm, double* time, int* outLen,
                        const FixedRecord& record, Dot dot) {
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
    StoreOutput(dst + count, dot(src + p, simd::Load<const void*>(record.rows + q), 2 * half + (q == 0)) * scale);
    p += whole + simd::Load<int16_t>(record.steps + q);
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
  if (IsNanArgument(*time) || !(*time > -1 && *time < 0x1p31)) return vekResultBadArgument;
  const auto record = simd::Load<FixedRecord>(spec);
  const bool flag = record.flags & kFloatTaps;
  const auto run = [&](auto dot) { return ResampleFixed(src, len, dst, norm, time, outLen, record, dot); };
  if constexpr (std::is_same_v<Sample, int16_t>) {
    if (flag) return run([](auto... a) VEK_INLINE_LAMBDA { return DotShortsWithFloats(a...); });
    return run([](auto... a) VEK_INLINE_LAMBDA { return DotShorts(a...); });
  } else {
    if (flag) return run([](auto... a) VEK_INLINE_LAMBDA { return DotFloatsPrecisely(a...); });
    return run([](auto... a) VEK_INLINE_LAMBDA { return DotFloats(a...); });
  }
}

// Copies the first min(step, row length) entries of height rows between the bank and the caller's array. A 16-bit
// copy of a bank of single-precision taps converts them from or to units of 2^-14.
template <bool kIntoBank, class Value, class Spec>
VekResult CopyBank(Value* filter, int step, int height, Spec* spec) {
  if (VekResult error = CheckPointers(spec, filter)) return error;
  if (step < 1 || height < 1) return vekResultBadLength;
  const auto record = simd::Load<FixedRecord>(spec);
  if (height > record.outRate) return vekResultBadLength;
  const int64_t rowLen = 2 * int64_t{record.halfLen} + 4, width = std::min<int64_t>(step, rowLen);
  const auto bank = static_cast<std::byte*>(const_cast<void*>(simd::Load<const void*>(record.rows)));
  if (std::is_same_v<std::remove_const_t<Value>, int16_t> && (record.flags & kFloatTaps)) {
    const auto floats = reinterpret_cast<float*>(bank);
    for (int64_t r = 0; r < height; ++r)
      for (int64_t i = 0; i < width; ++i) {
        Value& value = filter[r * step + i];
        if constexpr (kIntoBank) {
          simd::Store(floats + r * rowLen + i, static_cast<float>(value / 16384.0));
        } else {
          value = static_cast<Value>(SaturateToShort(16384.0 * simd::Load<float>(floats + r * rowLen + i)));
        }
      }
    return vekResultOk;
  }
  const auto copyRows = [&](int64_t rows, int64_t entries) {
    for (int64_t r = 0; r < rows; ++r) {
      std::byte* entry = bank + (r * rowLen) * int64_t{sizeof(Value)};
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
}  // namespace vek::resample

VekResult veksResamplePolyphaseFixedGetSize_16s(int inRate, int outRate, int len, int* pSize, int* pLen, int* pHeight,
                                                VekHint hint) {
  return vek::resample::FixedSize(inRate, outRate, len, pSize, pLen, pHeight, vek::resample::FloatTapsFor(hint));
}
VekResult veksResamplePolyphaseFixedGetSize_32f(int inRate, int outRate, int len, int* pSize, int* pLen, int* pHeight) {
  return vek::resample::FixedSize(inRate, outRate, len, pSize, pLen, pHeight, true);
}
VekResult veksResamplePolyphaseFixedInit_16s(int inRate, int outRate, int len, float rollf, float alpha,
                                             VekResamplePolyphaseFixedSetup* pSpec, VekHint hint) {
  return vek::resample::InitFixed(inRate, outRate, len, rollf, alpha, pSpec, vek::resample::FloatTapsFor(hint),
                                  vek::resample::FlagsFor(hint));
}
VekResult veksResamplePolyphaseFixedInit_32f(int inRate, int outRate, int len, float rollf, float alpha,
                                             VekResamplePolyphaseFixedSetup* pSpec, VekHint hint) {
  return vek::resample::InitFixed(inRate, outRate, len, rollf, alpha, pSpec, true, vek::resample::FlagsFor(hint));
}
VekResult veksResamplePolyphaseFixed_16s(const int16_t* src, int len, int16_t* dst, float norm, double* pTime,
                                         int* pOutLen, const VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::resample::ResampleFixed(src, len, dst, norm, pTime, pOutLen, pSpec);
}
VekResult veksResamplePolyphaseFixed_32f(const float* src, int len, float* dst, float norm, double* pTime, int* pOutLen,
                                         const VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::resample::ResampleFixed(src, len, dst, norm, pTime, pOutLen, pSpec);
}
VekResult veksResamplePolyphaseGetFixedFilter_16s(int16_t* pFilter, int step, int height,
                                                  const VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::resample::CopyBank<false>(pFilter, step, height, pSpec);
}
VekResult veksResamplePolyphaseGetFixedFilter_32f(float* pFilter, int step, int height,
                                                  const VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::resample::CopyBank<false>(pFilter, step, height, pSpec);
}
VekResult veksResamplePolyphaseSetFixedFilter_16s(const int16_t* pFilter, int step, int height,
                                                  VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::resample::CopyBank<true>(pFilter, step, height, pSpec);
}
VekResult veksResamplePolyphaseSetFixedFilter_32f(const float* pFilter, int step, int height,
                                                  VekResamplePolyphaseFixedSetup* pSpec) {
  return vek::resample::CopyBank<true>(pFilter, step, height, pSpec);
}
