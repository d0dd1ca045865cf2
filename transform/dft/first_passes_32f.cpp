// The complex first passes in single precision.
#include "transform/dft/first_pass.h"

namespace vek::dft {

// Instantiates FirstPass for float in both directions, from interleaved and from separate sources,
// so that callers which see only its declaration can link; the output is interleaved parts or
// blocks.
template void FirstPass<float, kForward>(const DftPlan<float>&, Interleaved<const float>, float*, float*);
template void FirstPass<float, kInverse>(const DftPlan<float>&, Interleaved<const float>, float*, float*);
template void FirstPass<float, kForward>(const DftPlan<float>&, Separate<const float>, float*, float*);
template void FirstPass<float, kInverse>(const DftPlan<float>&, Separate<const float>, float*, float*);

}  // namespace vek::dft
