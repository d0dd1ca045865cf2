// The complex first passes in double precision.
#include "transform/dft/first_pass.h"

namespace vek::dft {

// Instantiates FirstPass for double in both directions and for both source layouts, so a caller
// that sees only the declaration finds its definition here; another source type would need its own
// line.
template void FirstPass<double, kForward>(const DftPlan<double>&, Interleaved<const double>, double*, double*);
template void FirstPass<double, kInverse>(const DftPlan<double>&, Interleaved<const double>, double*, double*);
template void FirstPass<double, kForward>(const DftPlan<double>&, Separate<const double>, double*, double*);
template void FirstPass<double, kInverse>(const DftPlan<double>&, Separate<const double>, double*, double*);

}  // namespace vek::dft
