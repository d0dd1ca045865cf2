// The integer product that the divisions use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vek {

// veksMulC_16u_Sfs without its checks. dst may be src.
void MulCSfsKernel_16u(const uint16_t* src, uint16_t val, uint16_t* dst, ptrdiff_t len, int scaleFactor);

}  // namespace vek
