// The plan of a power-of-two FFT: its sizes, and its setup in the caller's memory. T is float or double.
#pragma once

#include <cstdint>

#include "transform/fft/direction.h"
#include "veks/types.h"

namespace vek {

enum class FftKind { kComplex, kSplit, kReal };

// 4, 5 and 6 in single precision; 7, 8 and 9 in double.
template <class T>
constexpr uint32_t FftIdentifier(FftKind kind) {
  return (sizeof(T) == sizeof(float) ? 4 : 7) + static_cast<uint32_t>(kind);
}

// The largest arrays hold 2^31 bytes.
template <class T>
constexpr int FftMaxOrder(FftKind kind) {
  return (sizeof(T) == sizeof(float) ? 28 : 27) + (kind == FftKind::kReal);
}

// One plan serves both directions, and only FftInit writes it. Its tables follow it in memory; those that it does not
// need are null.
template <class T>
struct FftPlan {
  uint32_t identifier;
  int32_t order;
  uint32_t fwdScaled, invScaled;
  T scaleFactor;
  uint32_t hint;
  int32_t workBytes;  // Counted from the work buffer's first multiple of 64.
  const uint32_t* bitRevTable;
  const T* twiddleTable;
  const T* realFwdTwiddles;
  const T* realInvTwiddles;
  const T* columnTwiddles[2];  // By level of the large-order decomposition.

  bool IsScaled(Direction direction) const { return direction == kForward ? fwdScaled : invScaled; }
};

// The bytes of plan memory, init buffer and work buffer for 2^order points, each with room to align it. flag is a
// VekFftScaling.
template <class T>
VekResult FftGetSize(FftKind kind, int order, int flag, int* planBytes, int* initBytes, int* workBytes);

// The same work size, from a plan of this kind.
template <class T>
VekResult FftGetWorkSize(FftKind kind, const FftPlan<T>* plan, int* workBytes);

// Builds a plan at the first multiple of 64 in planMem. initBuf is needed only during the call, and only from order 11.
template <class T>
VekResult FftInit(FftKind kind, FftPlan<T>** planOut, int order, int flag, VekHint hint, uint8_t* planMem,
                  uint8_t* initBuf);

}  // namespace vek
