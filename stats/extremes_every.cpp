// Element-wise extremes of two vectors.
#include <concepts>

#include "core/checks.h"
#include "simd/loop.h"
#include "stats/extreme_steps.h"
#include "veks/extremes_abs.h"

namespace vek {
namespace {

// The bytes of a source from which a call reads the caller's mode. A read is a store that the next load waits for, a
// few nanoseconds, as long as a whole call of 11 floats; below 2 KiB the blend cost no more than that, while 480
// doubles took 0.75 of the blend's time by the processor's own min or max, the read included.
inline constexpr int64_t kReadsModeFromBytes = 2048;

// dst[n] = Combine(src1[n], src2[n]): src1[n] where it lies strictly beyond src2[n], otherwise src2[n], as its bits.
template <Extreme kWhich, Pick kPick, class T>
VEK_INLINE void EveryBy(const T* src1, const T* src2, T* dst, int64_t len) {
  simd::MapEach(
      dst, len, [](auto a, auto b) VEK_INLINE_LAMBDA { return Combine<kWhich, kPick>(a, b); }, src1, src2);
}

template <Extreme kWhich, class T>
[[gnu::noinline]] VekResult EveryByBits(const T* src1, const T* src2, T* dst, int64_t len) {
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  EveryBy<kWhich, Pick::kBits>(src1, src2, dst, len);
  return vekResultOk;
}

// The processor's min and max are the blend of bits, bit for bit, wherever the caller's DAZ is off.
template <Extreme kWhich, class T>
[[gnu::noinline]] VekResult EveryInMode(const T* src1, const T* src2, T* dst, int64_t len) {
  if (VekResult error = CheckPointers(src1, src2, dst)) return error;
  if (CallerReadsDenormalsAsZero()) {
    EveryBy<kWhich, Pick::kBits>(src1, src2, dst, len);
  } else {
    EveryBy<kWhich, Pick::kProcessor>(src1, src2, dst, len);
  }
  return vekResultOk;
}

// Each way stands in a function of its own, and the short calls fall through to theirs, so that they keep the code and
// the loop placement that they have without the long ones: inlined into one function, the blend's loop moved by 16
// bytes across a line, and 32f of 480 took 1.13 to 1.26 times as long.
template <Extreme kWhich, class T>
VEK_INLINE VekResult Every(const T* src1, const T* src2, T* dst, int64_t len) {
  if constexpr (std::floating_point<T>) {
    if (len >= kReadsModeFromBytes / int64_t{sizeof(T)}) [[unlikely]]
      return EveryInMode<kWhich>(src1, src2, dst, len);
  }
  return EveryByBits<kWhich>(src1, src2, dst, len);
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
