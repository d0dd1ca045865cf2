// The size of the largest cache according to the descriptor bytes of CPUID leaf 2.
#pragma once

#include <array>
#include <cstdint>

namespace vek {

// The largest size in bytes that EAX, EBX, ECX and EDX of leaf 2 name, or 0 if they name none.
int64_t DecodeCacheDescriptors(std::array<uint32_t, 4> registers);

// The same of this processor. Many processors leave the leaf empty.
int64_t LargestDescribedCache();

}  // namespace vek
