// How the passes of a mixed-radix plan find their data and their twiddles.
#pragma once

#include <cstddef>

#include "transform/dft/plan.h"

namespace vek::dft {

// Where kBlockWidth divides the length, data between passes are blocked: the real parts of that many elements, then
// their imaginary parts. Otherwise they are interleaved.
template <class T>
inline constexpr int kBlockWidth = 16 / sizeof(T);

template <class T>
constexpr bool IsBlocked(ptrdiff_t length) {
  return length % kBlockWidth<T> == 0;
}

// A block of more points than this is finished one sub-transform after the other; a smaller one, pass by pass.
template <class T>
inline constexpr int kMaxBreadthLength = sizeof(T) == sizeof(float) ? 2000 : 500;

template <class T>
constexpr ptrdiff_t BlockLength(const DftStage<T>& stage) {
  return ptrdiff_t{stage.radix} * stage.subLength;
}

template <class T>
constexpr bool IsDepthFirst(const DftStage<T>& stage) {
  return BlockLength(stage) > kMaxBreadthLength<T>;
}

// The primes above this have no kernels of their own, and take the generic passes.
inline constexpr int kMaxKernelPrime = 13;

constexpr bool IsGenericRadix(int radix) { return radix > kMaxKernelPrime && radix % 2 == 1; }

// A twiddle table has e^(-2πi·leg·column/(radix·subLength)) for the legs from 1, or for a generic radix from 0. It runs
// through the columns in groups, and within a group leg by leg:
//
//   blocked data                       groups of kBlockWidth columns, each leg in the shape of a block
//   complex floats, a radix up to 13   pairs of columns, from column 1 if subLength is odd; column 0 is then left out
//   all else                           single columns
//
// Either way a group that begins at column c begins at entry c·TwiddledLegs.
constexpr int TwiddledLegs(int radix) { return IsGenericRadix(radix) ? radix : radix - 1; }

}  // namespace vek::dft
