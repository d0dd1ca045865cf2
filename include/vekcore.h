/* libvekcore: what vekSP needs to know of the machine. Every function may be called from any thread. */
#ifndef VEKCORE_H
#define VEKCORE_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* A block of at least that many bytes, aligned to 64, or null if the count is below 1 or cannot be had. */
void* vekMalloc(int bytes);
void* vekMalloc_L(uint64_t bytes);

/* Releases a block of either allocator. Null is accepted. */
void vekFree(void* block);

/* The first address at or after pointer that is a multiple of alignment, a power of two. */
void* vekAlignPtr(void* pointer, int alignment);

/* Writes the size of the processor's largest cache, at most INT_MAX, and returns 0. Returns another value, and writes
 * nothing, if the size is not known. */
int vekGetMaxCacheSizeB(int* bytes);

/* The half-precision conversion instructions. */
#define VEK_FEATURE_F16C 0x4000

/* Nonzero if the processor has the feature; 0 for a mask that is not listed above. It takes a few cycles. */
int ownGetFeature(uint64_t feature);

VEK_END_DECLARATIONS

#endif
