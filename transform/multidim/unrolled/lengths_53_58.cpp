/*
 * Instantiates both kernels of lengths 53 to 58, one forward and one inverse each.
 */
#include "transform/multidim/unrolled/expand.h"

namespace vek::unrolled {

template struct Kernels<53>;
template struct Kernels<54>;
template struct Kernels<55>;
template struct Kernels<56>;
template struct Kernels<57>;
template struct Kernels<58>;

}  // namespace vek::unrolled
