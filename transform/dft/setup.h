// Planning a DFT of any length: its sizes, and its setup in the caller's memory. T is float or double.
//
// A length takes the first method that suits it: a straight-line kernel up to 16 points, the FFT for a power of two,
// mixed radix if its factors are small, the defining sum if it is short, and otherwise the chirp-z convolution. A real
// transform of even length makes that choice for the complex one of half its length.
#pragma once

#include <bit>
#include <cstdint>

#include "transform/dft/plan.h"
#include "transform/fft/plan.h"
#include "veks/types.h"

namespace vek {

// 13, 14 and 15 in single precision; 16, 17 and 18 in double.
template <class T>
constexpr uint32_t DftIdentifier(FftKind kind) {
  return (sizeof(T) == sizeof(float) ? 13 : 16) + static_cast<uint32_t>(kind);
}

// Beyond this the chirp-z method beats the defining sum.
template <class T>
inline constexpr int kMaxDirectDftLength = sizeof(T) == sizeof(float) ? 50 : 90;

constexpr bool IsPowerOfTwo(int length) { return std::has_single_bit(static_cast<unsigned>(length)); }
constexpr int FftOrderOf(int powerOfTwo) { return std::countr_zero(static_cast<unsigned>(powerOfTwo)); }

constexpr bool IsScalingFlag(int flag) {
  return flag == vekFftScaleNone || flag == vekFftScaleFwdByN || flag == vekFftScaleInvByN ||
         flag == vekFftScaleBySqrtN;
}

// Bytes of plan memory, init buffer and work buffer. Those of the longest chirp-z plans do not fit an int.
struct PlanSizes {
  int64_t plan = 0, init = 0, work = 0;

  // Makes room for more areas, each at a multiple of 64.
  void Append(const PlanSizes& areas);
};

// The sizes of the FFT plan of a power of two.
template <class T>
VekResult FftSizesOfLength(FftKind kind, int length, int flag, PlanSizes* sizes);

// Each size that is not 0 has room to align its area. flag is a VekFftScaling. The errors are vekResultNullPointer,
// vekResultBadLength for len < 1, vekResultBadScalingFlag, and then vekResultBadLength or the FFT's error for a length
// that is too long.
template <class T>
VekResult DftGetSize(FftKind kind, int len, int flag, PlanSizes* sizes);

// Builds the plan, at a multiple of 64. initBuf is used only during the call, and may be null if its size is 0.
template <class T>
VekResult DftInit(FftKind kind, int len, int flag, VekHint hint, DftPlan<T>* plan, uint8_t* initBuf);

// What the drivers need of work buffer, for a plan of this kind: no more than DftGetSize reports.
template <class T>
VekResult DftGetWorkSize(FftKind kind, const DftPlan<T>* plan, int* workBytes);

}  // namespace vek
