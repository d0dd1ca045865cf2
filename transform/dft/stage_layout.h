// How the passes of a mixed-radix plan find their data and their twiddles.
#pragma once

#include <cstddef>

#include "simd/vec.h"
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

// A stage of one blocked block that runs again and again can take its twiddles from a copy in the form of their
// products, each part in a register of its own, so that its loop costs no broadcast and no sign. Radix 2 does not fuse
// its product, and the generic radices have a pass of their own.
template <class T>
constexpr bool HasSignedPass(const DftStage<T>& stage) {
  const int r = stage.radix;
  const bool kernel = r == 3 || r == 4 || r == 5 || r == 7 || r == 11 || r == 13;
  return kernel && stage.blockCount == 1 && IsBlocked<T>(stage.subLength);
}

// The elements of that copy: two registers for each block of a leg's twiddles.
template <class T>
constexpr ptrdiff_t SignedTwiddleLength(const DftStage<T>& stage) {
  return ptrdiff_t{2} * simd::kWidth<T> * (stage.radix - 1) * stage.subLength / kBlockWidth<T>;
}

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
