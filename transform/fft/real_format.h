// The layouts of the spectrum of n real samples, and the moves between them. The transforms themselves work in Perm.
#pragma once

#include <cstddef>

#include "core/copy.h"
#include "simd/memory.h"

namespace vek {

//         even n                                odd n
// kCcs    R0 0 R1 I1 ... R(n/2) 0               R0 0 R1 I1 ...
// kPack   R0 R1 I1 ... R(n/2)                   R0 R1 I1 ...
// kPerm   R0 R(n/2) R1 I1 ...                   R0 R1 I1 ...
enum class RealFormat { kCcs, kPack, kPerm };

// Move, for the spectra of short transforms: up to two registers' worth of values go through registers, which costs
// less than the call. Both are loaded before either is stored. Kept out of line, so that the transforms that never
// move save no more registers for it.
template <class T>
[[gnu::noinline]] void MoveValues(const T* src, T* dst, ptrdiff_t count) {
  using V = simd::Vec<T>;
  constexpr ptrdiff_t kLanes = simd::kLanes<V>;
  if (count > 2 * kLanes) return Move(src, dst, count);
  if (count > kLanes) {
    const V low = simd::Load<V>(src), high = simd::LoadPartial<V>(src + kLanes, count - kLanes, simd::spare::Zero{});
    simd::Store(dst, low);
    return simd::StorePartial(dst + kLanes, high, count - kLanes);
  }
  if (count > 0) simd::StorePartial(dst, simd::LoadPartial<V>(src, count, simd::spare::Zero{}), count);
}

// Turns a Perm spectrum into kFormat, in place. CCS takes n + 2 values, or n + 1 if n is odd.
template <RealFormat kFormat, class T>
void FromPerm(T* data, ptrdiff_t n) {
  const bool even = n % 2 == 0;
  if constexpr (kFormat == RealFormat::kCcs) {
    if (even) {
      simd::Store(data + n, Complex<T>{simd::Load<T>(data + 1), 0});
    } else {
      MoveValues(data + 1, data + 2, n - 1);
    }
    simd::Store(data + 1, T{0});
  } else if (kFormat == RealFormat::kPack && even) {
    const T nyquist = simd::Load<T>(data + 1);
    MoveValues(data + 2, data + 1, n - 2);
    simd::Store(data + n - 1, nyquist);
  }
}

// Writes the n values of the Perm form of src to dst, which may be src. The zeros of CCS are not read.
template <RealFormat kFormat, class T>
void ToPerm(const T* src, T* dst, ptrdiff_t n) {
  const ptrdiff_t even = n % 2 == 0;
  const T* const pairs = src + (kFormat == RealFormat::kCcs ? 2 : kFormat == RealFormat::kPack ? 1 : 1 + even);
  const ptrdiff_t nyquistAt = kFormat == RealFormat::kCcs ? n : kFormat == RealFormat::kPack ? n - 1 : 1;
  const T dc = simd::Load<T>(src), nyquist = even ? simd::Load<T>(src + nyquistAt) : 0;
  if (pairs != dst + 1 + even) MoveValues(pairs, dst + 1 + even, n - 1 - even);
  simd::Store(dst, dc);
  if (even) simd::Store(dst + 1, nyquist);
}

}  // namespace vek
