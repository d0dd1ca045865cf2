#pragma once

#include <cstddef>
#include <cstdint>

#include "simd/loop.h"

namespace vek {

// 255 for every nonzero byte: all that is left of a byte result scaled up by 2^8 or more. dst may be src.
// Out of line: taken into a caller that calls out on its other paths, its 32-byte vectors made g++ 12 realign the
// stack on every call of AddC_8u_Sfs, whatever the path, which cost short calls a twelfth of their time.
[[gnu::noinline]] inline void SaturateNonzero(const uint8_t* src, uint8_t* dst, ptrdiff_t len) {
  const auto saturate = [](simd::Vec<uint8_t> x) { return simd::AsUnsigned(x != 0); };
  simd::MapEach(dst, len, saturate, src);
}

}  // namespace vek
