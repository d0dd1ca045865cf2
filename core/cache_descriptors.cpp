#include "core/cache_descriptors.h"

#include <cpuid.h>

namespace vek {
namespace {

struct CacheDescriptor {
  uint8_t descriptor;
  uint8_t sizeCode;  // 0xmk stands for m·2^(k + 18) bytes.
};

// Largest first.
// clang-format off
constexpr CacheDescriptor CacheDescriptorTable[] = {
    {0xec, 0x35},                                                                        // 24 MiB
    {0xeb, 0x93},                                                                        // 18 MiB
    {0x4d, 0x16},                                                                        // 16 MiB
    {0xea, 0x34}, {0x4c, 0x34},                                                          // 12 MiB
    {0xe4, 0x15}, {0xde, 0x15}, {0x4b, 0x15}, {0x47, 0x15},                              // 8 MiB
    {0x4e, 0x33}, {0x4a, 0x33},                                                          // 6 MiB
    {0xe3, 0x14}, {0xdd, 0x14}, {0xd8, 0x14}, {0x49, 0x14}, {0x29, 0x14}, {0x46, 0x14},  // 4 MiB
    {0x48, 0x32},                                                                        // 3 MiB
    {0xe2, 0x13}, {0xdc, 0x13}, {0xd7, 0x13}, {0xd2, 0x13},                              // 2 MiB
    {0x25, 0x13}, {0x7d, 0x13}, {0x85, 0x13}, {0x45, 0x13},
    {0xd6, 0x12}, {0xd1, 0x12}, {0x23, 0x12}, {0x87, 0x12},                              // 1 MiB
    {0x7c, 0x12}, {0x78, 0x12}, {0x84, 0x12}, {0x44, 0x12},
    {0xd0, 0x11}, {0x22, 0x11}, {0x7b, 0x11}, {0x80, 0x11}, {0x86, 0x11},                // 512 KiB
    {0x3e, 0x11}, {0x7f, 0x11}, {0x83, 0x11}, {0x43, 0x11},
};
// clang-format on

// A register with its top bit set holds no descriptors.
bool Holds(uint32_t word, uint8_t descriptor) {
  if (word >> 31) return false;
  for (; word; word >>= 8)
    if ((word & 0xff) == descriptor) return true;
  return false;
}

}  // namespace

int64_t DecodeCacheDescriptors(std::array<uint32_t, 4> registers) {
  // AL is the number of calls that the full answer takes. Being 1, it matches no descriptor.
  if ((registers[0] & 0xff) != 1) return 0;
  for (const auto [descriptor, sizeCode] : CacheDescriptorTable)
    for (uint32_t word : registers)
      if (Holds(word, descriptor)) return int64_t{sizeCode >> 4} << ((sizeCode & 15) + 18);
  return 0;
}

int64_t LargestDescribedCache() {
  uint32_t eax, ebx, ecx, edx;
  return __get_cpuid(2, &eax, &ebx, &ecx, &edx) ? DecodeCacheDescriptors({eax, ebx, ecx, edx}) : 0;
}

}  // namespace vek
