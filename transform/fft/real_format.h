// The layouts of the spectrum of n real samples, and the moves between them. The transforms themselves work in Perm.
#pragma once

#include <cstddef>

#include "core/copy.h"

namespace vek {

//         even n                                odd n
// kCcs    R0 0 R1 I1 ... R(n/2) 0               R0 0 R1 I1 ...
// kPack   R0 R1 I1 ... R(n/2)                   R0 R1 I1 ...
// kPerm   R0 R(n/2) R1 I1 ...                   R0 R1 I1 ...
enum class RealFormat { kCcs, kPack, kPerm };

// Turns a Perm spectrum into kFormat, in place. CCS takes n + 2 values, or n + 1 if n is odd.
template <RealFormat kFormat, class T>
void FromPerm(T* data, ptrdiff_t n) {
  const bool even = n % 2 == 0;
  if constexpr (kFormat == RealFormat::kCcs) {
    if (even) {
      data[n] = data[1];
      data[n + 1] = 0;
    } else {
      Move(data + 1, data + 2, n - 1);
    }
    data[1] = 0;
  } else if (kFormat == RealFormat::kPack && even) {
    const T nyquist = data[1];
    Move(data + 2, data + 1, n - 2);
    data[n - 1] = nyquist;
  }
}

// Writes the n values of the Perm form of src to dst, which may be src. The zeros of CCS are not read.
template <RealFormat kFormat, class T>
void ToPerm(const T* src, T* dst, ptrdiff_t n) {
  const ptrdiff_t even = n % 2 == 0;
  const T* const pairs = src + (kFormat == RealFormat::kCcs ? 2 : kFormat == RealFormat::kPack ? 1 : 1 + even);
  const ptrdiff_t nyquistAt = kFormat == RealFormat::kCcs ? n : kFormat == RealFormat::kPack ? n - 1 : 1;
  const T dc = src[0], nyquist = even ? src[nyquistAt] : 0;
  if (pairs != dst + 1 + even) Move(pairs, dst + 1 + even, n - 1 - even);
  dst[0] = dc;
  if (even) dst[1] = nyquist;
}

}  // namespace vek
