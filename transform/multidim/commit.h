// The backend for transforms of any rank, strides, batch and placement. No descriptor lists it by default.
//
// The work memory that a size pass counts holds the engines' work and, behind that, the scratch of one compute call.
// Strides are not checked, and the defaults leave no room for CCS or for a half spectrum in place. A real descriptor
// describes the input and the output of one direction: its strides do not change sides for the inverse. With one
// dimension the call names the format, except that a batch or a strided line of the half spectrum is always CCS.
#pragma once

#include "transform/descriptor.h"
#include "transform/one_dim_backend.h"

namespace vek::multidim {

// Chains a level for each further dimension behind the descriptor, and plans them. The backend's record is ignored.
template <class T, TransformDomain kDomain>
DescriptorStatus MultiDimCommit(const BackendMethods* backend, TransformDescriptor* desc);

// The backend for one Kind. It needs no release, since an uncommit undoes all that it builds.
template <class K>
inline constexpr BackendMethods kMultiDimMethods{MultiDimCommit < typename K::Real,
                                                 K::kReal ? DomainReal : DomainComplex >, nullptr};

}  // namespace vek::multidim
