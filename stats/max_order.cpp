// The order of magnitude of the largest element in absolute value.
#include "stats/extreme_values.h"
#include "veks/extremes.h"

namespace vek {
namespace {

using namespace simd;

// The number of significant bits of the largest magnitude. The magnitude is taken unsigned, so the lowest integer has
// one bit more than the highest.
int MaxOrder(const int16_t* src, ptrdiff_t len) {
  const auto [max, min] = IntegerExtremes<Extreme::kMax, Extreme::kMin>(src, len);
  const uint16_t magnitudes =
      static_cast<uint16_t>(std::max<int16_t>(max, 0)) | static_cast<uint16_t>(-std::min<int>(min, 0));
  return std::bit_width(magnitudes);
}

int MaxOrder(const int32_t* src, ptrdiff_t len) {
  using V = Vec<uint32_t>;
  const auto step = [](V bits, Vec<int32_t> x) VEK_INLINE_LAMBDA { return bits | Magnitude(x); };
  const V bits = Reduce<spare::Real>(len, V{}, step, std::bit_or<>(), src);
  return std::bit_width(FoldHalves(bits, std::bit_or<>()));
}

// The largest magnitude, and whether a NaN was met. A NaN can enter the running maximum of 32f, taken first, but not
// that of 64f, taken second; the unordered compare finds it either way.
template <class T>
std::pair<T, bool> FastMaxMagnitude(const T* src, ptrdiff_t len) {
  using V = Vec<T>;
  struct Sums {
    V max;
    Signed<V> nan;
  };
  const auto step = [](Sums s, V x) VEK_INLINE_LAMBDA {
    const V m = Abs(x);
    return Sums{sizeof(T) == 4 ? Max(s.max, m) : Max(m, s.max), s.nan | (x != x)};
  };
  const auto merge = [](Sums a, Sums b) VEK_INLINE_LAMBDA { return Sums{Max(a.max, b.max), a.nan | b.nan}; };
  const Sums s = Reduce<spare::Real>(len, Sums{V{}, {}}, step, merge, src);
  const V max = s.max;
  return {FoldHalves(max, [](auto a, auto b) { return Max(a, b); }), Any(s.nan)};
}

// The largest finite magnitude, with every NaN and infinity counted as 0.
template <class T>
T FiniteMaxMagnitude(const T* src, ptrdiff_t len) {
  using V = Vec<T>;
  const auto step = [](V max, V x) VEK_INLINE_LAMBDA { return Max(max, IsFinite(x) ? Abs(x) : V{}); };
  const V max = Reduce<spare::Real>(
      len, V{}, step, [](V a, V b) { return Max(a, b); }, src);
  return FoldHalves(max, [](auto a, auto b) { return Max(a, b); });
}

// The biased exponent of the largest finite magnitude, less the bias minus one: floor(log2 m) + 1 for a normal m, the
// lowest normal order for a subnormal one, and 0 for no magnitude at all.
template <class T>
VekResult MaxOrder(const T* src, ptrdiff_t len, int* order) {
  using Limits = std::numeric_limits<T>;
  constexpr int kFractionBits = Limits::digits - 1, kBias = Limits::max_exponent - 1;
  auto [max, nan] = FastMaxMagnitude(src, len);
  const bool infinite = !(max <= Limits::max());
  if (infinite || (sizeof(T) == 4 && nan)) max = FiniteMaxMagnitude(src, len);
  const int field = static_cast<int>(As<Unsigned<T>>(max) >> kFractionBits);
  *order = max == 0 ? 0 : field - (kBias - 1);
  return nan || infinite ? vekResultNanMet : vekResultOk;
}

template <class T>
VekResult CheckedMaxOrder(const T* src, int len, int* order) {
  if (VekResult error = CheckLength(len)) return error;
  if (VekResult error = CheckPointers(src, order)) return error;
  if constexpr (std::integral<T>) {
    *order = MaxOrder(src, len);
    return vekResultOk;
  } else {
    return MaxOrder(src, len, order);
  }
}

}  // namespace
}  // namespace vek

VekResult veksMaxOrder_16s(const int16_t* src, int len, int* order) { return vek::CheckedMaxOrder(src, len, order); }
VekResult veksMaxOrder_32s(const int32_t* src, int len, int* order) { return vek::CheckedMaxOrder(src, len, order); }
VekResult veksMaxOrder_32f(const float* src, int len, int* order) { return vek::CheckedMaxOrder(src, len, order); }
VekResult veksMaxOrder_64f(const double* src, int len, int* order) { return vek::CheckedMaxOrder(src, len, order); }
