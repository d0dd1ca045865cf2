// Moving lanes along a stream of vectors.
#pragma once

#include "simd/vec.h"

namespace vek::simd {

// The register that begins kCount lanes before `current`, in a stream where `previous` comes just before it.
template <int kCount, Vector V>
VEK_INLINE V Delayed(V previous, V current) {
  constexpr int kBytes = kCount * sizeof(Lane<V>);
  static_assert(sizeof(V) == kRegisterBytes && kBytes <= kRegisterBytes);
  // The byte shift stays within each half of a register, so the halves that meet in the middle are put together first.
  const __m256i middle = _mm256_permute2x128_si256(Raw(previous), Raw(current), 0x21);
  if constexpr (kBytes == 0) return current;
  if constexpr (kBytes > 0 && kBytes < 16) return As<V>(_mm256_alignr_epi8(Raw(current), middle, 16 - kBytes));
  if constexpr (kBytes == 16) return As<V>(middle);
  if constexpr (kBytes > 16 && kBytes < 32) return As<V>(_mm256_alignr_epi8(middle, Raw(previous), 32 - kBytes));
  if constexpr (kBytes == 32) return previous;
}

}  // namespace vek::simd
