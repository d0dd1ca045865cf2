// Element-wise extremes of two vectors.
#include <concepts>

#include "core/checks.h"
#include "simd/loop.h"
#include "stats/extreme_steps.h"
#include "veks/extremes_abs.h"

namespace vek {
namespace {

// The bytes of a source from which a call reads the caller's mode. A read is a store that the next load waits for,
// about 5 ns, twice a call of 11 floats; the blend costs each register more than the processor's own min or max, and
// measured paired, the read paid for itself from about 64 registers.
inline constexpr int64_t kReadsModeFromBytes = 2048;

// dst[n] = Combine(src1[n], src2[n]): src1[n] where it lies strictly beyond src2[n], otherwise src2[n], as its bits.
template <Extreme kWhich, Pick kPick, class T>
VEK_INLINE void EveryBy(const T* src1, const T* src2, T* dst, int64_t len) {
  simd::MapEach(
      dst, len, [](auto a, auto b) VEK_INLINE_LAMBDA { return Combine<kWhich, kPick>(a, b); }, src1, src2);
}

// The processor's min and max are the blend of bits, bit for bit, wherever the caller's DAZ is off. Out of line, so
// that the slot of the mode costs the short calls no frame.
template <Extreme kWhich, class T>
[[gnu::noinline]] void EveryInMode(const T* src1, const T* src2, T* dst, int64_t len) {
  if (CallerReadsDenormalsAsZero()) {
    EveryBy<kWhich, Pick::kBits>(src1, src2, dst, len);
  } else {
    EveryBy<kWhich, Pick::kProcessor>(src1, src2, dst, len);
  }
}

template <Extreme kWhich, class T>
VekResult Every(const T* src1, const T* src2, T* dst, int64_t len) {
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  if constexpr (std::floating_point<T>) {
    if (len >= kReadsModeFromBytes / int64_t{sizeof(T)}) {
      EveryInMode<kWhich>(src1, src2, dst, len);
      return vekResultOk;
    }
  }
  EveryBy<kWhich, Pick::kBits>(src1, src2, dst, len);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

using vek::Every;
using vek::Extreme::kMax, vek::Extreme::kMin;

// An unsigned count takes all of its values up to 2^32 - 1; a signed one, those from 1.
VekResult veksMaxEvery_8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, uint32_t len) {
  return Every<kMax>(src1, src2, dst, len);
}
VekResult veksMinEvery_8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, uint32_t len) {
  return Every<kMin>(src1, src2, dst, len);
}
VekResult veksMaxEvery_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, uint32_t len) {
  return Every<kMax>(src1, src2, dst, len);
}
VekResult veksMinEvery_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, uint32_t len) {
  return Every<kMin>(src1, src2, dst, len);
}
VekResult veksMaxEvery_32f(const float* src1, const float* src2, float* dst, uint32_t len) {
  return Every<kMax>(src1, src2, dst, len);
}
VekResult veksMinEvery_32f(const float* src1, const float* src2, float* dst, uint32_t len) {
  return Every<kMin>(src1, src2, dst, len);
}
VekResult veksMaxEvery_64f(const double* src1, const double* src2, double* dst, uint32_t len) {
  return Every<kMax>(src1, src2, dst, len);
}
VekResult veksMinEvery_64f(const double* src1, const double* src2, double* dst, uint32_t len) {
  return Every<kMin>(src1, src2, dst, len);
}
VekResult veksMaxEvery_8u_I(const uint8_t* src, uint8_t* srcDst, int len) {
  return Every<kMax>(src, srcDst, srcDst, len);
}
VekResult veksMinEvery_8u_I(const uint8_t* src, uint8_t* srcDst, int len) {
  return Every<kMin>(src, srcDst, srcDst, len);
}
VekResult veksMaxEvery_16u_I(const uint16_t* src, uint16_t* srcDst, int len) {
  return Every<kMax>(src, srcDst, srcDst, len);
}
VekResult veksMinEvery_16u_I(const uint16_t* src, uint16_t* srcDst, int len) {
  return Every<kMin>(src, srcDst, srcDst, len);
}
VekResult veksMaxEvery_16s_I(const int16_t* src, int16_t* srcDst, int len) {
  return Every<kMax>(src, srcDst, srcDst, len);
}
VekResult veksMinEvery_16s_I(const int16_t* src, int16_t* srcDst, int len) {
  return Every<kMin>(src, srcDst, srcDst, len);
}
VekResult veksMaxEvery_32s_I(const int32_t* src, int32_t* srcDst, int len) {
  return Every<kMax>(src, srcDst, srcDst, len);
}
VekResult veksMinEvery_32s_I(const int32_t* src, int32_t* srcDst, int len) {
  return Every<kMin>(src, srcDst, srcDst, len);
}
VekResult veksMaxEvery_32f_I(const float* src, float* srcDst, int len) { return Every<kMax>(src, srcDst, srcDst, len); }
VekResult veksMinEvery_32f_I(const float* src, float* srcDst, int len) { return Every<kMin>(src, srcDst, srcDst, len); }
VekResult veksMaxEvery_64f_I(const double* src, double* srcDst, uint32_t len) {
  return Every<kMax>(src, srcDst, srcDst, len);
}
VekResult veksMinEvery_64f_I(const double* src, double* srcDst, uint32_t len) {
  return Every<kMin>(src, srcDst, srcDst, len);
}
