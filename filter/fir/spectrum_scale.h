// Spectra kept in range. Where every part of a signal lies below 2^c, every part of its spectrum of 2^order points
// lies below 2^(c + order); a product of two spectra lies below 2^(a + b) where theirs lie below 2^a and 2^b, and the
// inverse transform adds 2^order such products before it divides. Where one of these bounds could pass the range, the
// signals are divided by powers of two and the outputs multiplied back. A power of two changes no bit of a value that
// stays in the normal range, so a call whose bounds fit runs as it always has, and one that is scaled gives the same
// bits but where its values leave the normal range: it overflows only where an output does.
#pragma once

#include <cstddef>
#include <limits>

#include "simd/element.h"

namespace vek::fir {

// The bounds stay below 2^kRoom, a quarter of the range: room for the rounding of the transforms, and for the real
// transforms' steps that add two halves of a spectrum before they halve the sum.
template <class Real>
inline constexpr int kRoom = std::numeric_limits<Real>::max_exponent - 2;

// A ceiling of parts that are all zero.
inline constexpr int kNoParts = -(1 << 20);

// The least c, at the resolution of binades, with every part below 2^c: max_exponent where the largest lies in the top
// binade, and more where a part is not finite.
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

// The scales of two signals whose spectra are multiplied. Where they must be scaled, each spectrum is brought to the
// half of the room that the inverse leaves, a small one raised as a large one is lowered, so that neither loses its
// bits below the normal range.
template <class Real>
Scales ScalesOfPair(int ceiling1, int ceiling2, int order);

// dst = src·2^exponent, with the bits of src where exponent is 0. dst may be src.
template <class T>
void CopyScaled(const T* src, T* dst, ptrdiff_t len, int exponent);

}  // namespace vek::fir
