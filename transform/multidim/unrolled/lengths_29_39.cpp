/*
 * Instantiates the forward and inverse kernels of lengths 29 to 39, each of which may be
 * explicitly instantiated only once in the program.
 */
#include "transform/multidim/unrolled/expand.h"

namespace vek::unrolled {

template struct Kernels<29>;
template struct Kernels<30>;
template struct Kernels<31>;
template struct Kernels<32>;
template struct Kernels<33>;
template struct Kernels<34>;
template struct Kernels<35>;
template struct Kernels<36>;
template struct Kernels<37>;
template struct Kernels<38>;
template struct Kernels<39>;

}  // namespace vek::unrolled
