/*
 * Arrays of dimensions take their storage from an arena and never free it here; a copy reuses
 * dst's storage when that is long enough, and only otherwise reads arenas.
 */
#include "transform/dim_array.h"

namespace vek {

DescriptorStatus DimArrayAlloc(DimArray* array, int32_t count, const DescriptorArenas* arenas) {
  if (!arenas) return DescNoMemory;
  uint8_t* const memory = arenas->spec ? arenas->spec->Take(count * sizeof(DimTriple)) : nullptr;
  array->count = count;
  if (arenas->mode == BuildPass) array->items = reinterpret_cast<DimTriple*>(memory);
  return array->items ? DescOk : DescNoMemory;
}

DescriptorStatus DimArrayCopy(DimArray* dst, const DimArray& src, DimCopyOptions options,
                              const DescriptorArenas* arenas) {
  if (src.count > dst->count) {
    // Growth happens on a local copy, so a failed allocation leaves dst intact. The size pass must
    // return before the loop, which would write past the shorter storage.
    DimArray grown = *dst;
    const DescriptorStatus status = DimArrayAlloc(&grown, src.count, arenas);
    if (status != DescOk || arenas->mode == SizePass) return status;
    *dst = grown;
  }
  dst->count = src.count;
  for (int32_t i = 0; i < src.count; ++i) {
    dst->items[i] = src.items[i];
    if (options & DimCopyInStrideToBoth) dst->items[i].outStride = src.items[i].inStride;
  }
  return DescOk;
}

}  // namespace vek
