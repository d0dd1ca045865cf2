/*
 * Instantiates both kernels of lengths 59 to 64, the last being the limit kMaxPoints.
 */
#include "transform/multidim/unrolled/expand.h"

namespace vek::unrolled {

template struct Kernels<59>;
template struct Kernels<60>;
template struct Kernels<61>;
template struct Kernels<62>;
template struct Kernels<63>;
template struct Kernels<64>;

}  // namespace vek::unrolled
