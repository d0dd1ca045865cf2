// The largest and the smallest element of a vector.
#include "veks/extremes.h"

#include "stats/extreme_values.h"

namespace vek {
namespace {

// Out of line, so that the hot export needs no frame for it.
template <Extreme kWhich, class T>
[[gnu::cold, gnu::noinline]] VekResult WriteUnderDaz(const T* src, ptrdiff_t len, T value, T* extreme) {
  *extreme = ExtremeUnderDaz<kWhich>(src, len, value);
  return UnseenOk();
}

template <Extreme kWhich, class T>
VekResult Extreme1(const T* src, int len, T* extreme) {
  if (VekResult error = CheckVectors(len, src, extreme)) return error;
  const T value = ExtremeValue<kWhich>(src, len);
  if constexpr (std::floating_point<T>)
    if (AnyZero(std::array{value})) [[unlikely]]
      return WriteUnderDaz<kWhich>(src, len, value, extreme);
  *extreme = value;
  return vekResultOk;
}

// Out of line and called last, so that the hot export keeps no pointer across a call and needs no frame: with the
// call in its middle, MinMax_32f saved four registers and aligned its stack on every call. The extremes come as two
// values: given as one pair, which the ABI passes in one register, they led clang to take the last steps of the
// minimum and the maximum together, as a compare and a blend of a pair, which cost a short call a tenth.
template <class T>
[[gnu::cold, gnu::noinline]] VekResult WriteBothUnderDaz(const T* src, ptrdiff_t len, T low, T high, T* min, T* max) {
  const std::array<T, 2> extremes = MinAndMaxUnderDaz(src, len, std::array{low, high});
  *min = extremes[0];
  *max = extremes[1];
  return UnseenOk();
}

template <class T>
VekResult MinMax(const T* src, int len, T* min, T* max) {
  if (VekResult error = CheckVectors(len, src, min, max)) return error;
  const std::array<T, 2> extremes = MinAndMax(src, len);
  if constexpr (std::floating_point<T>)
    if (AnyZero(extremes)) [[unlikely]]
      return WriteBothUnderDaz(src, len, extremes[0], extremes[1], min, max);
  *min = extremes[0];
  *max = extremes[1];
  return vekResultOk;
}

}  // namespace
}  // namespace vek

using vek::Extreme;

VekResult veksMax_16s(const int16_t* src, int len, int16_t* max) { return vek::Extreme1<Extreme::kMax>(src, len, max); }
VekResult veksMax_32s(const int32_t* src, int len, int32_t* max) { return vek::Extreme1<Extreme::kMax>(src, len, max); }
VekResult veksMax_32f(const float* src, int len, float* max) { return vek::Extreme1<Extreme::kMax>(src, len, max); }
VekResult veksMax_64f(const double* src, int len, double* max) { return vek::Extreme1<Extreme::kMax>(src, len, max); }
VekResult veksMin_16s(const int16_t* src, int len, int16_t* min) { return vek::Extreme1<Extreme::kMin>(src, len, min); }
VekResult veksMin_32s(const int32_t* src, int len, int32_t* min) { return vek::Extreme1<Extreme::kMin>(src, len, min); }
VekResult veksMin_32f(const float* src, int len, float* min) { return vek::Extreme1<Extreme::kMin>(src, len, min); }
VekResult veksMin_64f(const double* src, int len, double* min) { return vek::Extreme1<Extreme::kMin>(src, len, min); }

VekResult veksMinMax_8u(const uint8_t* src, int len, uint8_t* min, uint8_t* max) {
  return vek::MinMax(src, len, min, max);
}
VekResult veksMinMax_16u(const uint16_t* src, int len, uint16_t* min, uint16_t* max) {
  return vek::MinMax(src, len, min, max);
}
VekResult veksMinMax_16s(const int16_t* src, int len, int16_t* min, int16_t* max) {
  return vek::MinMax(src, len, min, max);
}
VekResult veksMinMax_32u(const uint32_t* src, int len, uint32_t* min, uint32_t* max) {
  return vek::MinMax(src, len, min, max);
}
VekResult veksMinMax_32s(const int32_t* src, int len, int32_t* min, int32_t* max) {
  return vek::MinMax(src, len, min, max);
}
VekResult veksMinMax_32f(const float* src, int len, float* min, float* max) { return vek::MinMax(src, len, min, max); }
VekResult veksMinMax_64f(const double* src, int len, double* min, double* max) {
  return vek::MinMax(src, len, min, max);
}
