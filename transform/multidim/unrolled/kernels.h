// The two kernels of a length. They are defined in expand.h and instantiated, a range to a file, in lengths_*.cpp.
#pragma once

#include "transform/descriptor.h"

namespace vek::unrolled {

template <int kLength>
struct Kernels {
  static DescriptorStatus UnrolledDftFwd_64fc(const void* src, void* dst, const TransformDescriptor* level, uint8_t*);
  static DescriptorStatus UnrolledDftInv_64fc(const void* src, void* dst, const TransformDescriptor* level, uint8_t*);
};

}  // namespace vek::unrolled
