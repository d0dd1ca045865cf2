// The largest and the smallest magnitude of a vector, and the first index where it occurs.
#include "veks/extremes_abs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>

#include "core/checks.h"
#include "simd/loop.h"
#include "stats/extreme_steps.h"

namespace vek {
namespace {

using simd::Vec;

// ---- Values of integer data: the order does not matter ----

template <Extreme kWhich, class T>
T ExtremeMagnitudeInt(const T* src, ptrdiff_t len) {
  using U = std::make_unsigned_t<T>;
  const U best = IntegerExtremes<kWhich>(src, len, [](simd::Vec<T> x) VEK_INLINE_LAMBDA { return Magnitude(x); })[0];
  return static_cast<T>(std::min<U>(best, std::numeric_limits<T>::max()));
}

// ---- Values of floating-point data, in the lane layout that decides where a NaN goes ----

template <Extreme kWhich, Pick kPick, class T>
VEK_INLINE T ExtremeMagnitudeFloat(const T* src, ptrdiff_t len) {
  constexpr int kLanes = simd::kWidth<T>;
  using V = Vec<T>;
  const auto magnitudes = [&](ptrdiff_t i) VEK_INLINE_LAMBDA { return simd::Abs(simd::Load<V>(src + i)); };
  // Steps count elements into lanes 0 to count - 1; the other lanes keep their value.
  const auto partial = [&](V r, ptrdiff_t i, ptrdiff_t count) VEK_INLINE_LAMBDA {
    const V stepped = Combine<kWhich, kPick>(r, simd::Abs(simd::LoadPartial<V>(src + i, count)));
    return simd::Iota<simd::Signed<V>>() < static_cast<simd::Lane<simd::Signed<V>>>(count) ? stepped : r;
  };
  V r = simd::Splat<V>(std::fabs(simd::Load<T>(src)));
  ptrdiff_t i = 0;
  if (len >= 2 * kLanes) {
    if (len >= 8 * kLanes && simd::IsAligned(src, sizeof(T))) {
      if (const ptrdiff_t head = simd::HeadToAlignment(src)) r = partial(r, 0, head), i = head;
      for (; i + 4 * kLanes <= len; i += 4 * kLanes) {
        const V p = Combine<kWhich, kPick>(magnitudes(i + kLanes), magnitudes(i));
        const V q = Combine<kWhich, kPick>(magnitudes(i + 3 * kLanes), magnitudes(i + 2 * kLanes));
        r = Combine<kWhich, kPick>(Combine<kWhich, kPick>(r, p), q);
      }
    } else {
      for (; i + 2 * kLanes <= len; i += 2 * kLanes)
        r = Combine<kWhich, kPick>(Combine<kWhich, kPick>(r, magnitudes(i)), magnitudes(i + kLanes));
    }
  }
  for (; i + kLanes <= len; i += kLanes) r = Combine<kWhich, kPick>(r, magnitudes(i));
  if (i < len) r = partial(r, i, len - i);
  // Lanes k and k + kLanes/2, and so on down to one.
  auto folded = Combine<kWhich, kPick>(simd::LowHalf(r), simd::HighHalf(r));
  if constexpr (kLanes == 8) {
    const auto f = Combine<kWhich, kPick>(simd::LowHalf(folded), simd::HighHalf(folded));
    return Combine<kWhich, kPick>(f[0], f[1]);
  } else {
    return Combine<kWhich, kPick>(folded[0], folded[1]);
  }
}

// Out of line and called last, so that the hot export keeps no pointer across a call and needs no frame: with the
// call in its middle, MaxAbs_32f aligned its stack and saved a register on every call, and took a tenth longer at 9
// elements.
template <Extreme kWhich, class T>
[[gnu::cold, gnu::noinline]] VekResult WriteMagnitudeUnderDaz(const T* src, ptrdiff_t len, T extreme, T* value) {
  *value = CallerReadsDenormalsAsZero() ? ExtremeMagnitudeFloat<kWhich, Pick::kBits>(src, len) : extreme;
  return UnseenOk();
}

// ---- First indices ----

// The magnitude of src[n], which equals best, as its own bits: under the caller's DAZ a zero best may be the zero that
// a subnormal compared as. Any other best is those bits already.
template <class T>
VEK_INLINE T MagnitudeAt(const T* src, ptrdiff_t n, T best) {
  if constexpr (std::floating_point<T>)
    if (MagnitudeBits(best) == 0) [[unlikely]]
      return std::bit_cast<T>(MagnitudeBits(simd::Load<T>(src + n)));
  return best;
}

// The extreme magnitude, NaN elements left out, and the first index that holds it; index 0 if none does.
template <Extreme kWhich, class T>
std::pair<T, int> ExtremeMagnitudeIndex(const T* src, ptrdiff_t len) {
  using V = Vec<T>;
  // Float magnitudes begin at one that no element lies beyond, and the step keeps the running value against a NaN
  // element, so it is never a NaN. Integer ones are saturated.
  const V start = simd::Splat<V>(kWhich == Extreme::kMax ? 0 : std::numeric_limits<T>::infinity());
  const auto step = [](auto r, auto x) VEK_INLINE_LAMBDA { return Combine<kWhich>(simd::Abs(x), r); };
  const auto saturated = [](auto x) VEK_INLINE_LAMBDA {
    using U = std::make_unsigned_t<simd::Lane<decltype(x)>>;
    return simd::Min(Magnitude(x), simd::Splat<Vec<U>>(std::numeric_limits<T>::max()));
  };
  const auto holdsFor = [=](T best) {
    return [=](V x) VEK_INLINE_LAMBDA {
      if constexpr (std::floating_point<T>) return simd::Abs(x) == best;
      if constexpr (std::integral<T>) return saturated(x) == static_cast<std::make_unsigned_t<T>>(best);
    };
  };
  if (len <= simd::kWidth<T>) {
    // One register: its spare lanes repeat the last element, which changes neither the extreme nor the first index.
    const V x = simd::LoadPartial<V>(src, len);
    T best;
    if constexpr (std::floating_point<T>) best = CombineLanes<kWhich>(step(start, x));
    if constexpr (std::integral<T>) best = static_cast<T>(CombineLanes<kWhich>(saturated(x)));
    const uint32_t hits = simd::MaskBits(holdsFor(best)(x));
    if (!hits) return {best, 0};
    return {MagnitudeAt(src, std::countr_zero(hits), best), std::countr_zero(hits)};
  }
  T best;
  if constexpr (std::floating_point<T>) {
    // Magnitudes that are no NaN and no -0 combine to the same in any order.
    best = CombineLanes<kWhich>(simd::Reduce<simd::spare::Real>(len, start, step, step, src));
  } else {
    best = ExtremeMagnitudeInt<kWhich>(src, len);
  }
  const ptrdiff_t first = FindFirstWhere(src, len, holdsFor(best));
  if (first == len) return {best, 0};
  return {MagnitudeAt(src, first, best), static_cast<int>(first)};
}

template <Extreme kWhich, class T>
VekResult ExtremeAbs(const T* src, int len, T* value, int* index) {
  if (VekResult error = CheckVectors(len, src, value)) return error;
  if (index) {
    std::tie(*value, *index) = ExtremeMagnitudeIndex<kWhich>(src, len);
  } else if constexpr (std::floating_point<T>) {
    // The blend of bits costs the loop a third more, so it runs only where the processor's steps give a zero under
    // DAZ.
    const T extreme = ExtremeMagnitudeFloat<kWhich, Pick::kProcessor>(src, len);
    if (AnyZero(std::array{extreme})) [[unlikely]]
      return WriteMagnitudeUnderDaz<kWhich>(src, len, extreme, value);
    *value = extreme;
  } else {
    *value = ExtremeMagnitudeInt<kWhich>(src, len);
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

using vek::ExtremeAbs;
using vek::Extreme::kMax, vek::Extreme::kMin;

VekResult veksMaxAbs_16s(const int16_t* src, int len, int16_t* pMaxAbs) {
  return ExtremeAbs<kMax>(src, len, pMaxAbs, nullptr);
}
VekResult veksMinAbs_16s(const int16_t* src, int len, int16_t* pMinAbs) {
  return ExtremeAbs<kMin>(src, len, pMinAbs, nullptr);
}
VekResult veksMaxAbs_32s(const int32_t* src, int len, int32_t* pMaxAbs) {
  return ExtremeAbs<kMax>(src, len, pMaxAbs, nullptr);
}
VekResult veksMinAbs_32s(const int32_t* src, int len, int32_t* pMinAbs) {
  return ExtremeAbs<kMin>(src, len, pMinAbs, nullptr);
}
VekResult veksMaxAbs_32f(const float* src, int len, float* pMaxAbs) {
  return ExtremeAbs<kMax>(src, len, pMaxAbs, nullptr);
}
VekResult veksMinAbs_32f(const float* src, int len, float* pMinAbs) {
  return ExtremeAbs<kMin>(src, len, pMinAbs, nullptr);
}
VekResult veksMaxAbs_64f(const double* src, int len, double* pMaxAbs) {
  return ExtremeAbs<kMax>(src, len, pMaxAbs, nullptr);
}
VekResult veksMinAbs_64f(const double* src, int len, double* pMinAbs) {
  return ExtremeAbs<kMin>(src, len, pMinAbs, nullptr);
}
VekResult veksMaxAbsIndx_16s(const int16_t* src, int len, int16_t* pMaxAbs, int* pIndx) {
  return ExtremeAbs<kMax>(src, len, pMaxAbs, pIndx);
}
VekResult veksMinAbsIndx_16s(const int16_t* src, int len, int16_t* pMinAbs, int* pIndx) {
  return ExtremeAbs<kMin>(src, len, pMinAbs, pIndx);
}
VekResult veksMaxAbsIndx_32s(const int32_t* src, int len, int32_t* pMaxAbs, int* pIndx) {
  return ExtremeAbs<kMax>(src, len, pMaxAbs, pIndx);
}
VekResult veksMinAbsIndx_32s(const int32_t* src, int len, int32_t* pMinAbs, int* pIndx) {
  return ExtremeAbs<kMin>(src, len, pMinAbs, pIndx);
}
VekResult veksMaxAbsIndx_32f(const float* src, int len, float* pMaxAbs, int* pIndx) {
  return ExtremeAbs<kMax>(src, len, pMaxAbs, pIndx);
}
VekResult veksMinAbsIndx_32f(const float* src, int len, float* pMinAbs, int* pIndx) {
  return ExtremeAbs<kMin>(src, len, pMinAbs, pIndx);
}
VekResult veksMaxAbsIndx_64f(const double* src, int len, double* pMaxAbs, int* pIndx) {
  return ExtremeAbs<kMax>(src, len, pMaxAbs, pIndx);
}
VekResult veksMinAbsIndx_64f(const double* src, int len, double* pMinAbs, int* pIndx) {
  return ExtremeAbs<kMin>(src, len, pMinAbs, pIndx);
}
