// The passes of the mixed-radix DFT. Each chooses its kernel by the radix; only the generic ones use `scratch`.
#pragma once

#include "transform/dft/arrays.h"
#include "transform/dft/plan.h"
#include "transform/fft/direction.h"

namespace vek::dft {

// Complex data. Between passes they are blocked or interleaved, as IsBlocked says of the length.

// The innermost transforms of one breadth-first run, read through the index table and written one after the other.
// Source is Interleaved or Separate, and lies apart from dst.
template <class T, Direction kDir, class Source>
void FirstPass(const DftPlan<T>& plan, Source src, T* dst, T* scratch);

// Combines the sub-transforms in each of the stage's blocks, in place.
template <class T, Direction kDir>
void InnerPass(const DftStage<T>& stage, T* data, T* scratch);

// Writes the copy of the twiddles that HasSignedPass describes, and runs a stage that has it with it.
template <class T, Direction kDir>
void FillSignedTwiddles(const DftStage<T>& stage, T* copy);
template <class T, Direction kDir>
void SignedInnerPass(const DftStage<T>& stage, T* data, const T* copy);

// The same for the one block of stage 0, into the caller's array, Interleaved or Separate. It may run in place.
template <class T, Direction kDir, class Sink>
void LastPass(const DftStage<T>& stage, const T* src, Sink dst, T* scratch);

// The primes above 13. Their twiddle pass takes one block, and leaves an Interleaved sink blocked if the source is.
template <class T, Direction kDir, class Source>
void GenericFirstPass(const DftPlan<T>& plan, Source src, T* dst, T* scratch);
template <class T, Direction kDir, class Sink>
void GenericPass(const DftStage<T>& stage, const T* src, Sink dst, T* scratch);

// Real data of odd length. Between passes every sub-transform is a Pack array, and no pass runs in place.

// From the samples to the innermost spectra of one breadth-first run, or back.
template <class T, Direction kDir>
void RealSamplePass(const DftPlan<T>& plan, const T* src, T* dst, T* scratch);

// Combines the spectra in each of the stage's blocks into one, or takes that one apart.
template <class T, Direction kDir>
void RealTwiddlePass(const DftStage<T>& stage, const T* src, T* dst, T* scratch);

// The primes above 13.
template <class T, Direction kDir>
void RealGenericSamplePass(const DftPlan<T>& plan, const T* src, T* dst, T* scratch);
template <class T, Direction kDir>
void RealGenericTwiddlePass(const DftStage<T>& stage, const T* src, T* dst, T* scratch);

}  // namespace vek::dft
