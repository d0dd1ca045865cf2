// Choosing and building the kernels of a chain of levels.
#pragma once

#include "transform/multidim/level.h"

namespace vek::multidim {

// Takes the same decisions in both passes, and installs the compute entries in the build pass. A failure leaves the
// descriptor uncommitted.
template <class T, TransformDomain kDomain>
DescriptorStatus MultiDimPlan(TransformLevel& top);

}  // namespace vek::multidim
