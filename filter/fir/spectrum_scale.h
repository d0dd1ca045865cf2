// Spectra kept in range. Where every part of a signal lies below 2^c, every part of its spectrum of 2^order points
// lies below 2^(c + order); a product of two spectra lies below 2^(a + b) where theirs lie below 2^a and 2^b, and the
// inverse transform adds 2^order such products before it divides. So finite signals whose sums are finite can still
// overflow through the FFT. A call runs as it always has, and only where that overflows does it run again on signals
// divided by powers of two that keep those bounds in range, its outputs multiplied back. A power of two changes no bit
// of a value that stays in the normal range.
#pragma once

#include <cstddef>
#include <limits>

#include "core/copy.h"
#include "core/fp_env.h"
#include "simd/element.h"
#include "veks/types.h"

namespace vek::fir {

// The bounds stay below 2^kRoom, a quarter of the range: room for the rounding of the transforms, and for the real
// transforms' steps that add two halves of a spectrum before they halve the sum.
template <class Real>
inline constexpr int kRoom = std::numeric_limits<Real>::max_exponent - 2;

// A ceiling of parts that are all zero.
inline constexpr int kNoParts = -(1 << 20);

// The least c, at the resolution of binades, with every part below 2^c: max_exponent where the largest lies in the top
// binade, and more where a part is not finite. Doubles below 2^-1042 count as zeros.
template <class Real>
int Ceiling(const Real* parts, ptrdiff_t len);
// The same over the finite parts alone. An infinity or a NaN spoils its block at any scale.
template <class Real>
int FiniteCeiling(const Real* parts, ptrdiff_t len);

template <class T>
int FiniteCeilingOf(const T* x, ptrdiff_t len) {
  return x && len > 0 ? FiniteCeiling(AsParts(x), len * kParts<T>) : kNoParts;
}

// The powers of two by which two signals are divided.
struct Scales {
  int first = 0, second = 0;

  bool Any() const { return first != 0 || second != 0; }
  // What the outputs are multiplied by.
  int Outputs() const { return first + second; }
};

// The scale of a signal with parts below 2^ceiling whose spectrum of 2^order points is multiplied by a fixed one whose
// parts lie below 2^spectrumCeiling.
template <class Real>
int ScaleAgainst(int ceiling, int spectrumCeiling, int order);

// The scales of two signals whose spectra are multiplied. Each spectrum is brought to the half of the room that the
// inverse leaves, a small one raised as a large one is lowered, so that neither loses its bits below the normal range.
template <class Real>
Scales ScalesOfPair(int ceiling1, int ceiling2, int order);

// dst = src·2^exponent, where exponent is not 0. dst may be src.
template <class T>
void Scale(const T* src, T* dst, ptrdiff_t len, int exponent);

// The same with the bits of src where exponent is 0.
template <class T>
void CopyScaled(const T* src, T* dst, ptrdiff_t len, int exponent) {
  if (exponent) return Scale(src, dst, len, exponent);
  if (src != dst) Copy(src, dst, len);
}

// Returns run(given), unless that overflows: then run(scales()), from the caller's flags, so that a call that stays in
// range keeps every bit and flag, and one that is run again raises no flag of the run that overflowed. The first run
// has overflow masked, which raises no flag that it would not. Where scales() finds nothing to scale, the overflow is
// the outputs' own.
template <class Run, class GetScales>
VekResult RunInRange(Scales given, const Run& run, const GetScales& scales) {
  const uint32_t caller = GetMxcsr();
  const uint32_t watched = (caller & ~mxcsr::kOverflowFlag) | mxcsr::kOverflowMask;
  if (watched != caller) RestoreMxcsr(watched);
  const VekResult result = RunFenced([&] { return run(given); });
  const uint32_t after = GetMxcsr();
  if (after & mxcsr::kOverflowFlag && result == vekResultOk) {
    const Scales wanted = scales();
    if (wanted.Any()) {
      RestoreMxcsr(caller);
      return RunFenced([&] { return run(wanted); });
    }
  }
  if (watched != caller) RestoreMxcsr((caller & mxcsr::kControl) | ((caller | after) & mxcsr::kFlags));
  return result;
}

// Up to this many parts, scanning a call's inputs for its scales before it runs costs less than the two reads of the
// caller's mode that watch for an overflow.
inline constexpr ptrdiff_t kScanFirstParts = 256;

// RunInRange where the scales that an overflow would call for are known before the run. Where they scale nothing, an
// overflow keeps the outputs and flags of the first run, which then runs alone, with the caller's mode unread.
template <class Run>
VekResult RunInRangeKnown(Scales given, const Run& run, const Scales& wanted) {
  if (!wanted.Any()) return run(given);
  return RunInRange(given, run, [&] { return wanted; });
}

}  // namespace vek::fir
