/*
 * Instantiates the forward and inverse kernels of lengths 2 to 28 from the templates in expand.h.
 * Each line makes the compiler build that length's program as a constant and unroll it, one step
 * per instruction, so the work of compiling grows with the list.
 */
#include "transform/multidim/unrolled/expand.h"

namespace vek::unrolled {

template struct Kernels<2>;
template struct Kernels<3>;
template struct Kernels<4>;
template struct Kernels<5>;
template struct Kernels<6>;
template struct Kernels<7>;
template struct Kernels<8>;
template struct Kernels<9>;
template struct Kernels<10>;
template struct Kernels<11>;
template struct Kernels<12>;
template struct Kernels<13>;
template struct Kernels<14>;
template struct Kernels<15>;
template struct Kernels<16>;
template struct Kernels<17>;
template struct Kernels<18>;
template struct Kernels<19>;
template struct Kernels<20>;
template struct Kernels<21>;
template struct Kernels<22>;
template struct Kernels<23>;
template struct Kernels<24>;
template struct Kernels<25>;
template struct Kernels<26>;
template struct Kernels<27>;
template struct Kernels<28>;

}  // namespace vek::unrolled
