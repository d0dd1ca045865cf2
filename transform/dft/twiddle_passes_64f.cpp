// The complex twiddle passes in double precision.
#include "transform/dft/twiddle_pass.h"

namespace vek::dft {

// Emits the double-precision twiddle passes. Here kBlockWidth is 16 / 8 = 2, so a kernel radix
// with subLength 6 takes the blocked pass, while in single precision 6 % 4 = 2 sends it to the
// interleaved one.
template void FillSignedTwiddles<double, kForward>(const DftStage<double>&, double*);
template void FillSignedTwiddles<double, kInverse>(const DftStage<double>&, double*);
// For radix 3 and subLength 4 the copy holds 2 · 4 / 2 = 4 twiddle blocks, at two registers each.
template void SignedInnerPass<double, kForward>(const DftStage<double>&, double*, const double*);
template void SignedInnerPass<double, kInverse>(const DftStage<double>&, double*, const double*);
template void InnerPass<double, kForward>(const DftStage<double>&, double*, double*);
template void InnerPass<double, kInverse>(const DftStage<double>&, double*, double*);
template void LastPass<double, kForward>(const DftStage<double>&, const double*, Interleaved<double>, double*);
template void LastPass<double, kInverse>(const DftStage<double>&, const double*, Interleaved<double>, double*);
template void LastPass<double, kForward>(const DftStage<double>&, const double*, Separate<double>, double*);
template void LastPass<double, kInverse>(const DftStage<double>&, const double*, Separate<double>, double*);

}  // namespace vek::dft
