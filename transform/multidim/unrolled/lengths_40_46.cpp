/*
 * Instantiates the forward and inverse kernels of lengths 40 to 46 from expand.h.
 */
#include "transform/multidim/unrolled/expand.h"

namespace vek::unrolled {

template struct Kernels<40>;
template struct Kernels<41>;
template struct Kernels<42>;
template struct Kernels<43>;
template struct Kernels<44>;
template struct Kernels<45>;
template struct Kernels<46>;

}  // namespace vek::unrolled
