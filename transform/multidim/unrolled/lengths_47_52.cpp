/*
 * Instantiates both kernels of lengths 47 to 52, across the change of constants at 50.
 */
#include "transform/multidim/unrolled/expand.h"

namespace vek::unrolled {

template struct Kernels<47>;
template struct Kernels<48>;
template struct Kernels<49>;
template struct Kernels<50>;
template struct Kernels<51>;
template struct Kernels<52>;

}  // namespace vek::unrolled
