// The backend for unscaled, interleaved, single-precision transforms of 128 to 2048 contiguous points, a power of two.
//
// It takes any batch, with its distances and offsets, and needs no work buffer: the work pointer of a call is never
// read. A null dst means in place.
#pragma once

#include "transform/descriptor.h"

namespace vek {

extern const BackendMethods FastPathMethods;

}  // namespace vek
