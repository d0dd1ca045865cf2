// The filter calls, for one channel and for several.
#include "core/checks.h"
#include "filter/iir/driver.h"

namespace vek::iir {
namespace {

// Filters one channel with the routine that fits the kind of the state. The exported calls below
// all lead here, directly or once per channel through FilterChannels. T is the type of the taps
// and of the sums, Data that of the samples, and the pair decides which kinds a call accepts.
// Length and pointers are checked before the identifier is compared, and a state that matches no
// branch gives a mismatch with dst untouched. In-place calls pass srcDst as both source and
// destination.
template <class T, class Data>
VekResult Filter(const Data* src, Data* dst, int len, VekIirState* state, int scaleFactor = 0) {
  if (VekResult error = CheckVectors(len, state, src, dst)) return error;
  // Settled at compile time, so IirBqDf1Filter is instantiated only for the type pairs that have
  // this kind.
  if constexpr (kHasDf1<T, Data>) {
    if (IsKind(state, kDf1<T, Data>)) {
      // The handle goes on as it is, because not every state of this form is laid out as a
      // GeneralState.
      IirBqDf1Filter(src, dst, len, state, scaleFactor);
      return vekResultOk;
    }
  }
  // The record is viewed as GeneralState<T> only once its kind has matched, since T fixes the type
  // of the taps and buffers that it points to.
  if (IsKind(state, kArbitrary<T, Data>)) {
    IirArbFilter(src, dst, len, RecordOf<GeneralState<T>>(state), scaleFactor);
  } else if (IsKind(state, kBiQuad<T, Data>)) {
    IirBqFilter<T>(src, dst, len, RecordOf<GeneralState<T>>(state), scaleFactor);
  } else {
    return vekResultRecordMismatch;
  }
  return vekResultOk;
}

// The first state must be of one of the kinds, and the others of the same. Each channel is filtered before the next
// is looked at. Without scaleFactors there is no scaling.
template <class T, class Data, class... Kinds>
VekResult FilterChannels(const Data* const* src, Data* const* dst, int len, int nChannels, VekIirState* const* states,
                         const int* scaleFactors, Kinds... kinds) {
  // The first state is checked ahead of the loop because its identifier is read on the next line.
  if (VekResult error = CheckPointers(states[0])) return error;
  if (!IsKind(states[0], kinds...)) return vekResultRecordMismatch;
  // An error ends the loop but undoes nothing. With three channels and a null dst[2], channels 0
  // and 1 are already filtered when the error is returned.
  for (int c = 0; c < nChannels; ++c) {
    if (VekResult error = CheckPointers(states[c], src[c], dst[c])) return error;
    // Stricter than being of an accepted kind: a Df1 state after a biquad state is refused,
    // although either could have come first.
    if (IdentifierOf(states[c]) != IdentifierOf(states[0])) return vekResultRecordMismatch;
    // The result is not looked at: the callers have checked the length, and the lines above the
    // pointers and the kind.
    Filter<T>(src[c], dst[c], len, states[c], scaleFactors ? simd::Load<int>(scaleFactors + c) : 0);
  }
  return vekResultOk;
}

VekResult FilterChannels_32f(const float* const* src, float* const* dst, int len, int nChannels,
                             VekIirState* const* states) {
  // Covers the length and the arrays of pointers themselves. Their entries are checked in the
  // loop, channel by channel.
  if (VekResult error = CheckVectors(len, states, src, dst)) return error;
  // Must precede FilterChannels, which reads states[0] whatever the number of channels.
  if (nChannels < 1) return vekResultBadChannelNumber;
  // States of arbitrary order are not in this list, so they give a mismatch here although
  // veksIIR_32f takes them.
  return FilterChannels<float>(src, dst, len, nChannels, states, nullptr, kBiQuad<float>, kDf1<float>);
}

VekResult FilterChannels_32s(const int32_t* const* src, int32_t* const* dst, int len, int nChannels,
                             VekIirState* const* states, const int* scaleFactors) {
  // The array of scale factors is required here, so the unscaled case of FilterChannels is not
  // reached from this call.
  if (VekResult error = CheckVectors(len, states, src, dst, scaleFactors)) return error;
  // Not the code that the 32f call returns for the same condition, so callers cannot test both
  // with one value.
  if (nChannels < 1) return vekResultBadChannelCount;
  return FilterChannels<double>(src, dst, len, nChannels, states, scaleFactors, kArbitrary<double, int32_t>,
                                kBiQuad<double, int32_t>, kDf1<double, int32_t>);
}

}  // namespace
}  // namespace vek::iir

using namespace vek::iir;

VekResult veksIIR_32f(const float* src, float* dst, int len, VekIirState* state) {
  return Filter<float>(src, dst, len, state);
}
// Outputs overwrite the inputs, so the filters must have taken whatever input they still need
// before they store over it.
VekResult veksIIR_32f_I(float* srcDst, int len, VekIirState* state) {
  return Filter<float>(srcDst, srcDst, len, state);
}
VekResult veksIIR_64f(const double* src, double* dst, int len, VekIirState* state) {
  return Filter<double>(src, dst, len, state);
}
VekResult veksIIR_64f_I(double* srcDst, int len, VekIirState* state) {
  return Filter<double>(srcDst, srcDst, len, state);
}
VekResult veksIIR_32fc(const Vek32fc* src, Vek32fc* dst, int len, VekIirState* state) {
  return Filter<Vek32fc>(src, dst, len, state);
}
VekResult veksIIR_32fc_I(Vek32fc* srcDst, int len, VekIirState* state) {
  return Filter<Vek32fc>(srcDst, srcDst, len, state);
}
VekResult veksIIR_64fc(const Vek64fc* src, Vek64fc* dst, int len, VekIirState* state) {
  return Filter<Vek64fc>(src, dst, len, state);
}
VekResult veksIIR_64fc_I(Vek64fc* srcDst, int len, VekIirState* state) {
  return Filter<Vek64fc>(srcDst, srcDst, len, state);
}
// Float samples with double taps: the sums are made in double and only the outputs are rounded to
// float.
VekResult veksIIR64f_32f(const float* src, float* dst, int len, VekIirState* state) {
  return Filter<double>(src, dst, len, state);
}
VekResult veksIIR64f_32f_I(float* srcDst, int len, VekIirState* state) {
  return Filter<double>(srcDst, srcDst, len, state);
}
VekResult veksIIR64fc_32fc(const Vek32fc* src, Vek32fc* dst, int len, VekIirState* state) {
  return Filter<Vek64fc>(src, dst, len, state);
}
VekResult veksIIR64fc_32fc_I(Vek32fc* srcDst, int len, VekIirState* state) {
  return Filter<Vek64fc>(srcDst, srcDst, len, state);
}

// Outputs are multiplied by 2^-scaleFactor, then rounded and saturated. With a scaleFactor of 3,
// an output of 100 becomes 12.5 and is stored as 12 when rounding to nearest even; a negative
// factor scales up.
VekResult veksIIR32f_16s_Sfs(const int16_t* src, int16_t* dst, int len, VekIirState* state, int scaleFactor) {
  return Filter<float>(src, dst, len, state, scaleFactor);
}
VekResult veksIIR32f_16s_ISfs(int16_t* srcDst, int len, VekIirState* state, int scaleFactor) {
  return Filter<float>(srcDst, srcDst, len, state, scaleFactor);
}
VekResult veksIIR32fc_16sc_Sfs(const Vek16sc* src, Vek16sc* dst, int len, VekIirState* state, int scaleFactor) {
  return Filter<Vek32fc>(src, dst, len, state, scaleFactor);
}
VekResult veksIIR32fc_16sc_ISfs(Vek16sc* srcDst, int len, VekIirState* state, int scaleFactor) {
  return Filter<Vek32fc>(srcDst, srcDst, len, state, scaleFactor);
}
// Double taps suit this data: a double holds every int32_t exactly, while a float would already
// turn 16777217 into 16777216.
VekResult veksIIR64f_32s_Sfs(const int32_t* src, int32_t* dst, int len, VekIirState* state, int scaleFactor) {
  return Filter<double>(src, dst, len, state, scaleFactor);
}
VekResult veksIIR64f_32s_ISfs(int32_t* srcDst, int len, VekIirState* state, int scaleFactor) {
  return Filter<double>(srcDst, srcDst, len, state, scaleFactor);
}
VekResult veksIIR64fc_32sc_Sfs(const Vek32sc* src, Vek32sc* dst, int len, VekIirState* state, int scaleFactor) {
  return Filter<Vek64fc>(src, dst, len, state, scaleFactor);
}
VekResult veksIIR64fc_32sc_ISfs(Vek32sc* srcDst, int len, VekIirState* state, int scaleFactor) {
  return Filter<Vek64fc>(srcDst, srcDst, len, state, scaleFactor);
}
VekResult veksIIR64f_16s_Sfs(const int16_t* src, int16_t* dst, int len, VekIirState* state, int scaleFactor) {
  return Filter<double>(src, dst, len, state, scaleFactor);
}
VekResult veksIIR64f_16s_ISfs(int16_t* srcDst, int len, VekIirState* state, int scaleFactor) {
  return Filter<double>(srcDst, srcDst, len, state, scaleFactor);
}
VekResult veksIIR64fc_16sc_Sfs(const Vek16sc* src, Vek16sc* dst, int len, VekIirState* state, int scaleFactor) {
  return Filter<Vek64fc>(src, dst, len, state, scaleFactor);
}
VekResult veksIIR64fc_16sc_ISfs(Vek16sc* srcDst, int len, VekIirState* state, int scaleFactor) {
  return Filter<Vek64fc>(srcDst, srcDst, len, state, scaleFactor);
}

VekResult veksIIR_32f_P(const float* const* src, float* const* dst, int len, int nChannels,
                        VekIirState* const* states) {
  return FilterChannels_32f(src, dst, len, nChannels, states);
}
VekResult veksIIR_32f_IP(float* const* srcDst, int len, int nChannels, VekIirState* const* states) {
  return FilterChannels_32f(srcDst, srcDst, len, nChannels, states);
}
// Channel c is scaled by scaleFactors[c], so channels may differ in scale though not in kind.
VekResult veksIIR64f_32s_PSfs(const int32_t* const* src, int32_t* const* dst, int len, int nChannels,
                              VekIirState* const* states, const int* scaleFactors) {
  return FilterChannels_32s(src, dst, len, nChannels, states, scaleFactors);
}
VekResult veksIIR64f_32s_IPSfs(int32_t* const* srcDst, int len, int nChannels, VekIirState* const* states,
                               const int* scaleFactors) {
  return FilterChannels_32s(srcDst, srcDst, len, nChannels, states, scaleFactors);
}
