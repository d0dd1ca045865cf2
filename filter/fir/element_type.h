// From the element code of a size query to a type.
#pragma once

#include "veks/types.h"

namespace vek::fir {

// Returns query(T{}) for the floating-point type T that the code names.
template <class Query>
VekResult WithFloatingType(VekElementType type, Query query) {
  if (type == vekElementType32f) return query(float{});
  if (type == vekElementType32fc) return query(Vek32fc{});
  if (type == vekElementType64f) return query(double{});
  if (type == vekElementType64fc) return query(Vek64fc{});
  return vekResultBadElementType;
}

}  // namespace vek::fir
