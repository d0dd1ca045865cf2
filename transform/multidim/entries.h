// The compute entries of the backend, and the work memory that they need. T is float or double.
#pragma once

#include <cstdint>

#include "transform/multidim/level.h"

namespace vek::multidim {

template <class T>
ComputeEntry ComputeEntryOf(TransformDomain domain, Direction direction);

// The size of a WorkArena that serves any call of a planned descriptor; 0 if none takes from it.
template <class T>
int64_t WorkArenaBytes(const TransformLevel& top);

}  // namespace vek::multidim
