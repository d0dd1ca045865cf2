// The setup of a single-rate FIR filter, and what the multirate filters share with it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "simd/element.h"
#include "veks/fft.h"
#include "veks/fir.h"

namespace vek {

// How the real kinds keep their taps.
enum class TapLayout : uint32_t {
  kReplicated,  // Each tap fills a register, in the caller's order.
  kShifted,     // Reversed, in copies that lie one sample apart: eight lanes of floats, or two rows of doubles.
};

// It lies at the first multiple of kRecordAlignment in the caller's memory.
struct VekFirSrSetup {
  int32_t tapsLen;
  void* taps;  // Expanded for the direct kernels.
  // The real kinds keep their layout here and the method in the next field; the kinds with complex data keep the
  // method here and leave the next field unwritten.
  union {
    TapLayout tapLayout;
    VekComputeMethod complexMethod;
  };
  VekComputeMethod method;
  uint32_t singleRate;  // The multirate filters' mark: the single-rate functions neither write nor read it.

  // Not written with vekComputeDirect.
  VekFftSetup* fftSetup;
  uint8_t* fftSetupMem;
  uint8_t* fftInitBuffer;
  void* fftTaps;
  int32_t fftLen;
  // Where the spectrum of the taps reaches the top binade, it is that of the taps divided by 2^fftTapsScale: one that
  // passes the range is raised into that binade, where no other lies. Not written otherwise.
  int32_t fftTapsScale;
};

// What a single-rate and a multirate setup have in common: the size of the header, and the place of the mark.
inline constexpr int kFirSetupHeaderBytes = 128;
inline constexpr size_t kSingleRateOffset = 24;
static_assert(sizeof(VekFirSrSetup) <= kFirSetupHeaderBytes);
static_assert(offsetof(VekFirSrSetup, tapsLen) == 0 && offsetof(VekFirSrSetup, singleRate) == kSingleRateOffset);

// The method given to Init, from the field where the setup of data T keeps it.
template <class T>
VekComputeMethod MethodOf(const VekFirSrSetup& setup) {
  return ComplexElement<T> ? setup.complexMethod : setup.method;
}

// dst[n] = src[offset + n], or zeros if src is null.
void DelayLine16sTo32f(const int16_t* src, ptrdiff_t offset, float* dst, ptrdiff_t len);

}  // namespace vek
