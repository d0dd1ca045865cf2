#include "vekcore.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

void* vekMalloc(int bytes) { return bytes < 1 ? nullptr : vekMalloc_L(bytes); }

void* vekMalloc_L(uint64_t bytes) {
  constexpr size_t kAlignment = 64;
  if (bytes < 1 || bytes > INT64_MAX) return nullptr;
  void* block;
  return posix_memalign(&block, kAlignment, bytes) == 0 ? block : nullptr;
}

void vekFree(void* block) { free(block); }

void* vekAlignPtr(void* pointer, int alignment) {
  return static_cast<char*>(pointer) + (-reinterpret_cast<uintptr_t>(pointer) & (alignment - 1));
}

int vekGetMaxCacheSizeB(int* bytes) {
  long largest = 0;
  for (int level : {_SC_LEVEL1_DCACHE_SIZE, _SC_LEVEL2_CACHE_SIZE, _SC_LEVEL3_CACHE_SIZE, _SC_LEVEL4_CACHE_SIZE})
    largest = std::max(largest, sysconf(level));
  if (!bytes || largest == 0) return -1;
  *bytes = static_cast<int>(std::min<long>(largest, INT_MAX));
  return 0;
}

// CPUID takes over a microsecond in a virtual machine. The builtin reads an answer that was stored at load time.
int ownGetFeature(uint64_t feature) {
  if (feature != VEK_FEATURE_F16C) return 0;
#if defined(__clang__) && __clang_major__ < 19
  return __builtin_cpu_supports("avx2") != 0;  // These cannot ask for F16C, but no processor has AVX2 without it.
#else
  return __builtin_cpu_supports("f16c") != 0;
#endif
}
