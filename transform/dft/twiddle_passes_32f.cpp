// The complex twiddle passes in single precision.
#include "transform/dft/twiddle_pass.h"

namespace vek::dft {

// Emits the single-precision twiddle passes whose bodies are templates in the header.
// FillSignedTwiddles has to run before SignedInnerPass and with the same direction, because the
// signs that it stores depend on kDir.
template void FillSignedTwiddles<float, kForward>(const DftStage<float>&, float*);
template void FillSignedTwiddles<float, kInverse>(const DftStage<float>&, float*);
template void SignedInnerPass<float, kForward>(const DftStage<float>&, float*, const float*);
template void SignedInnerPass<float, kInverse>(const DftStage<float>&, float*, const float*);
template void InnerPass<float, kForward>(const DftStage<float>&, float*, float*);
template void InnerPass<float, kInverse>(const DftStage<float>&, float*, float*);
template void LastPass<float, kForward>(const DftStage<float>&, const float*, Interleaved<float>, float*);
template void LastPass<float, kInverse>(const DftStage<float>&, const float*, Interleaved<float>, float*);
// With separate arrays the last pass splits the parts as it stores them, so no unblocking step
// follows a generic radix.
template void LastPass<float, kForward>(const DftStage<float>&, const float*, Separate<float>, float*);
template void LastPass<float, kInverse>(const DftStage<float>&, const float*, Separate<float>, float*);

}  // namespace vek::dft
