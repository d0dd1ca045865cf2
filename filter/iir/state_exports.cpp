// The size queries, the Init functions and the delay-line functions of every kind.
#include "core/convert.h"
#include "filter/iir/init.h"

namespace vek::iir {
namespace {

// T is the type of the taps and delay values. The type of the samples enters only through kind, so
// two pairs with the same T, such as float on float and float on int16_t, differ here just in the
// kind passed on.
template <class T>
VekResult GetStateSize(Kind kind, int count, int* size) {
  // A nonzero result is an error, here and in the functions below. The count is checked before
  // StateBytes turns it into a size, so no size is worked out from a count that was refused.
  if (VekResult error = CheckCount(count, size)) return error;
  return ReportSize(StateBytes<T>(kind, count), size);
}

// Direct form I shares these functions only where its line has the taps' type.
template <class T, class Data>
bool HoldsLineOf(const VekIirState* state) {
  if constexpr (kHasDf1<T, Data> && std::same_as<T, Data>) {
    if (IsKind(state, kDf1<T>)) return true;
  }
  // Arbitrary order and biquad cascades both keep their line as T values in dlyLine, so one pair
  // of functions can serve both. Data must match too: a float state made for int16_t samples is
  // refused by the plain float functions.
  return IsKind(state, kArbitrary<T, Data>, kBiQuad<T, Data>);
}

// Data defaults to T for filters whose samples have the taps' type. The mixed kinds must name it,
// because it can't be deduced from the arguments.
template <class T, class Data = T>
VekResult GetDlyLine(const VekIirState* handle, T* line) {
  if (VekResult error = CheckPointers(handle, line)) return error;
  // The handle is opaque, so its kind must be confirmed before RecordOf reads it as a State<T>.
  // With another T, the same bytes would be taken for values of the wrong type and size.
  if (!HoldsLineOf<T, Data>(handle)) return vekResultRecordMismatch;
  const auto& state = RecordOf<State<T>>(handle);
  // The caller's array needs room for delayLength values of T. The steps also read one element
  // past these, as d[k + 1] for the last k, and that one is not copied out: a filter of order 3
  // gives three values, though the step reads d[3].
  Copy(state.dlyLine, line, state.delayLength);
  return vekResultOk;
}

template <class T, class Data = T>
VekResult SetDlyLine(VekIirState* handle, const T* line) {
  // Only the handle is checked, unlike in GetDlyLine, so a null line gets past this point and is
  // passed to IirSetDlyLine as it is.
  if (VekResult error = CheckPointers(handle)) return error;
  if (!HoldsLineOf<T, Data>(handle)) return vekResultRecordMismatch;
  IirSetDlyLine(RecordOf<GeneralState<T>>(handle), line);
  return vekResultOk;
}

// Double taps on int32_t samples. The size query, InitDf1 and both line functions use this one
// constant, so a state is sized, laid out and later recognised as the same kind.
constexpr Kind kDf1On32s = kDf1<double, int32_t>;

// Reads the line of the one kind whose callers see integers while the state keeps floating-point
// values. It needs room for kDf1Values elements per section, not for delayLength elements as in
// GetDlyLine.
VekResult GetDf1Line(const VekIirState* handle, int32_t* line) {
  if (VekResult error = CheckPointers(handle, line)) return error;
  if (!IsKind(handle, kDf1On32s)) return vekResultRecordMismatch;
  const auto& state = RecordOf<Df1State>(handle);
  // Stored values that are not whole are rounded, with halves going to the even neighbour: 2.5
  // gives 2 and 3.5 gives 4. Writing such a line back therefore need not restore the exact state.
  ConvertToInteger(state.df1Line, line, kDf1Values * state.sectionCount, vekRoundingNearestEven, 0);
  return vekResultOk;
}

VekResult SetDf1Line(VekIirState* handle, const int32_t* line) {
  // The line is left out of this check because null is a valid argument that clears the history.
  if (VekResult error = CheckPointers(handle)) return error;
  if (!IsKind(handle, kDf1On32s)) return vekResultRecordMismatch;
  // The reference is const, yet the line is written below: df1Line points to the values, and only
  // the record itself stays unchanged.
  const auto& state = RecordOf<Df1State>(handle);
  if (line) {
    ConvertToFloat(line, state.df1Line, kDf1Values * state.sectionCount);
  } else {
    // A filter started from zeros behaves as if all earlier input and output had been 0.
    Zero(state.df1Line, kDf1Values * state.sectionCount);
  }
  return vekResultOk;
}

// The counterpart of IirInit for the kind whose initial line is int32_t while its taps are double.
// The state lives in the caller's buffer, so the buffer must stay in place for as long as the
// handle is used.
VekResult InitDf1(VekIirState** handle, const double* taps, int sectionCount, const int32_t* line, uint8_t* buffer) {
  // All arguments are checked before the buffer or the handle is written, and the size passed in
  // is the one that the size query computes for the same kind and count.
  if (VekResult error = CheckInit(sectionCount, StateBytes<double>(kDf1On32s, sectionCount), taps, handle, buffer))
    return error;
  // The record must exist before the next steps: SetDf1Line checks its kind and uses its
  // sectionCount and df1Line, and IirBqTaps fills in its taps.
  auto& state = LayOut<Df1State, double>(kDf1On32s, sectionCount, buffer);
  *handle = reinterpret_cast<VekIirState*>(&state);
  // This goes through the handle, so *handle has to be set first. A null line starts the filter
  // from zeros.
  SetDf1Line(*handle, line);
  // The outcome of the taps decides the result. By now *handle is already set, so a caller must go
  // by the returned status and not by whether the handle is null.
  return IirBqTaps<double>(taps, state);
}

}  // namespace
}  // namespace vek::iir

using namespace vek::iir;

// In these names the first type is that of the taps and delay line, and the type after the
// underscore is that of the samples. Where only one is given, it stands for both.
VekResult veksIIRGetStateSize_32f(int order, int* bufferSize) {
  return GetStateSize<float>(kArbitrary<float>, order, bufferSize);
}
VekResult veksIIRGetStateSize_64f(int order, int* bufferSize) {
  return GetStateSize<double>(kArbitrary<double>, order, bufferSize);
}
VekResult veksIIRGetStateSize_32fc(int order, int* bufferSize) {
  return GetStateSize<Vek32fc>(kArbitrary<Vek32fc>, order, bufferSize);
}
VekResult veksIIRGetStateSize_64fc(int order, int* bufferSize) {
  return GetStateSize<Vek64fc>(kArbitrary<Vek64fc>, order, bufferSize);
}
// The sample type is part of the kind because it also selects the arithmetic: IirArbStep fuses
// multiply and add for float on float, but rounds them separately for float on int16_t.
VekResult veksIIRGetStateSize32f_16s(int order, int* bufferSize) {
  return GetStateSize<float>(kArbitrary<float, int16_t>, order, bufferSize);
}
VekResult veksIIRGetStateSize32fc_16sc(int order, int* bufferSize) {
  return GetStateSize<Vek32fc>(kArbitrary<Vek32fc, Vek16sc>, order, bufferSize);
}
VekResult veksIIRGetStateSize64f_32f(int order, int* bufferSize) {
  return GetStateSize<double>(kArbitrary<double, float>, order, bufferSize);
}
VekResult veksIIRGetStateSize64fc_32fc(int order, int* bufferSize) {
  return GetStateSize<Vek64fc>(kArbitrary<Vek64fc, Vek32fc>, order, bufferSize);
}
VekResult veksIIRGetStateSize64f_32s(int order, int* bufferSize) {
  return GetStateSize<double>(kArbitrary<double, int32_t>, order, bufferSize);
}
VekResult veksIIRGetStateSize64fc_32sc(int order, int* bufferSize) {
  return GetStateSize<Vek64fc>(kArbitrary<Vek64fc, Vek32sc>, order, bufferSize);
}
VekResult veksIIRGetStateSize64f_16s(int order, int* bufferSize) {
  return GetStateSize<double>(kArbitrary<double, int16_t>, order, bufferSize);
}
VekResult veksIIRGetStateSize64fc_16sc(int order, int* bufferSize) {
  return GetStateSize<Vek64fc>(kArbitrary<Vek64fc, Vek16sc>, order, bufferSize);
}

// The count is now in sections, not in orders. Each section has two delay values, so numBq = 3
// describes a cascade of order 6.
VekResult veksIIRGetStateSize_BiQuad_32f(int numBq, int* bufferSize) {
  return GetStateSize<float>(kBiQuad<float>, numBq, bufferSize);
}
VekResult veksIIRGetStateSize_BiQuad_64f(int numBq, int* bufferSize) {
  return GetStateSize<double>(kBiQuad<double>, numBq, bufferSize);
}
VekResult veksIIRGetStateSize_BiQuad_32fc(int numBq, int* bufferSize) {
  return GetStateSize<Vek32fc>(kBiQuad<Vek32fc>, numBq, bufferSize);
}
VekResult veksIIRGetStateSize_BiQuad_64fc(int numBq, int* bufferSize) {
  return GetStateSize<Vek64fc>(kBiQuad<Vek64fc>, numBq, bufferSize);
}
VekResult veksIIRGetStateSize32f_BiQuad_16s(int numBq, int* bufferSize) {
  return GetStateSize<float>(kBiQuad<float, int16_t>, numBq, bufferSize);
}
VekResult veksIIRGetStateSize32fc_BiQuad_16sc(int numBq, int* bufferSize) {
  return GetStateSize<Vek32fc>(kBiQuad<Vek32fc, Vek16sc>, numBq, bufferSize);
}
VekResult veksIIRGetStateSize64f_BiQuad_32f(int numBq, int* bufferSize) {
  return GetStateSize<double>(kBiQuad<double, float>, numBq, bufferSize);
}
VekResult veksIIRGetStateSize64fc_BiQuad_32fc(int numBq, int* bufferSize) {
  return GetStateSize<Vek64fc>(kBiQuad<Vek64fc, Vek32fc>, numBq, bufferSize);
}
VekResult veksIIRGetStateSize64f_BiQuad_32s(int numBq, int* bufferSize) {
  return GetStateSize<double>(kBiQuad<double, int32_t>, numBq, bufferSize);
}
VekResult veksIIRGetStateSize64fc_BiQuad_32sc(int numBq, int* bufferSize) {
  return GetStateSize<Vek64fc>(kBiQuad<Vek64fc, Vek32sc>, numBq, bufferSize);
}
VekResult veksIIRGetStateSize64f_BiQuad_16s(int numBq, int* bufferSize) {
  return GetStateSize<double>(kBiQuad<double, int16_t>, numBq, bufferSize);
}
VekResult veksIIRGetStateSize64fc_BiQuad_16sc(int numBq, int* bufferSize) {
  return GetStateSize<Vek64fc>(kBiQuad<Vek64fc, Vek16sc>, numBq, bufferSize);
}

// The same order must be given here as to the size query, since the buffer was sized for it. The
// steps later read the taps as b[0] to b[order], then a[1] to a[order]: for order 2 that is b0,
// b1, b2, a1, a2.
VekResult veksIIRInit_32f(VekIirState** state, const float* taps, int order, const float* dlyLine, uint8_t* buffer) {
  return IirInit(kArbitrary<float>, state, taps, order, dlyLine, buffer);
}
VekResult veksIIRInit_64f(VekIirState** state, const double* taps, int order, const double* dlyLine, uint8_t* buffer) {
  return IirInit(kArbitrary<double>, state, taps, order, dlyLine, buffer);
}
VekResult veksIIRInit_32fc(VekIirState** state, const Vek32fc* taps, int order, const Vek32fc* dlyLine,
                           uint8_t* buffer) {
  return IirInit(kArbitrary<Vek32fc>, state, taps, order, dlyLine, buffer);
}
VekResult veksIIRInit_64fc(VekIirState** state, const Vek64fc* taps, int order, const Vek64fc* dlyLine,
                           uint8_t* buffer) {
  return IirInit(kArbitrary<Vek64fc>, state, taps, order, dlyLine, buffer);
}
// The initial delay line is float, not int16_t: it holds intermediate sums in the taps' type, not
// past samples.
VekResult veksIIRInit32f_16s(VekIirState** state, const float* taps, int order, const float* dlyLine, uint8_t* buffer) {
  return IirInit(kArbitrary<float, int16_t>, state, taps, order, dlyLine, buffer);
}
VekResult veksIIRInit32fc_16sc(VekIirState** state, const Vek32fc* taps, int order, const Vek32fc* dlyLine,
                               uint8_t* buffer) {
  return IirInit(kArbitrary<Vek32fc, Vek16sc>, state, taps, order, dlyLine, buffer);
}
VekResult veksIIRInit64f_32f(VekIirState** state, const double* taps, int order, const double* dlyLine,
                             uint8_t* buffer) {
  return IirInit(kArbitrary<double, float>, state, taps, order, dlyLine, buffer);
}
VekResult veksIIRInit64fc_32fc(VekIirState** state, const Vek64fc* taps, int order, const Vek64fc* dlyLine,
                               uint8_t* buffer) {
  return IirInit(kArbitrary<Vek64fc, Vek32fc>, state, taps, order, dlyLine, buffer);
}
VekResult veksIIRInit64f_32s(VekIirState** state, const double* taps, int order, const double* dlyLine,
                             uint8_t* buffer) {
  return IirInit(kArbitrary<double, int32_t>, state, taps, order, dlyLine, buffer);
}
VekResult veksIIRInit64fc_32sc(VekIirState** state, const Vek64fc* taps, int order, const Vek64fc* dlyLine,
                               uint8_t* buffer) {
  return IirInit(kArbitrary<Vek64fc, Vek32sc>, state, taps, order, dlyLine, buffer);
}
VekResult veksIIRInit64f_16s(VekIirState** state, const double* taps, int order, const double* dlyLine,
                             uint8_t* buffer) {
  return IirInit(kArbitrary<double, int16_t>, state, taps, order, dlyLine, buffer);
}
VekResult veksIIRInit64fc_16sc(VekIirState** state, const Vek64fc* taps, int order, const Vek64fc* dlyLine,
                               uint8_t* buffer) {
  return IirInit(kArbitrary<Vek64fc, Vek16sc>, state, taps, order, dlyLine, buffer);
}

// The steps read five taps per section, b0, b1, b2, a1, a2, so section 2 starts at the eleventh
// stored tap.
VekResult veksIIRInit_BiQuad_32f(VekIirState** state, const float* taps, int numBq, const float* dlyLine,
                                 uint8_t* buffer) {
  return IirInit(kBiQuad<float>, state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRInit_BiQuad_64f(VekIirState** state, const double* taps, int numBq, const double* dlyLine,
                                 uint8_t* buffer) {
  return IirInit(kBiQuad<double>, state, taps, numBq, dlyLine, buffer);
}
// For this type the section count also picks the arithmetic: IirBqStep works from the plain taps
// up to four sections and from the table rows from five on.
VekResult veksIIRInit_BiQuad_32fc(VekIirState** state, const Vek32fc* taps, int numBq, const Vek32fc* dlyLine,
                                  uint8_t* buffer) {
  return IirInit(kBiQuad<Vek32fc>, state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRInit_BiQuad_64fc(VekIirState** state, const Vek64fc* taps, int numBq, const Vek64fc* dlyLine,
                                  uint8_t* buffer) {
  return IirInit(kBiQuad<Vek64fc>, state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRInit32f_BiQuad_16s(VekIirState** state, const float* taps, int numBq, const float* dlyLine,
                                    uint8_t* buffer) {
  return IirInit(kBiQuad<float, int16_t>, state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRInit32fc_BiQuad_16sc(VekIirState** state, const Vek32fc* taps, int numBq, const Vek32fc* dlyLine,
                                      uint8_t* buffer) {
  return IirInit(kBiQuad<Vek32fc, Vek16sc>, state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRInit64f_BiQuad_32f(VekIirState** state, const double* taps, int numBq, const double* dlyLine,
                                    uint8_t* buffer) {
  return IirInit(kBiQuad<double, float>, state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRInit64fc_BiQuad_32fc(VekIirState** state, const Vek64fc* taps, int numBq, const Vek64fc* dlyLine,
                                      uint8_t* buffer) {
  return IirInit(kBiQuad<Vek64fc, Vek32fc>, state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRInit64f_BiQuad_32s(VekIirState** state, const double* taps, int numBq, const double* dlyLine,
                                    uint8_t* buffer) {
  return IirInit(kBiQuad<double, int32_t>, state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRInit64fc_BiQuad_32sc(VekIirState** state, const Vek64fc* taps, int numBq, const Vek64fc* dlyLine,
                                      uint8_t* buffer) {
  return IirInit(kBiQuad<Vek64fc, Vek32sc>, state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRInit64f_BiQuad_16s(VekIirState** state, const double* taps, int numBq, const double* dlyLine,
                                    uint8_t* buffer) {
  return IirInit(kBiQuad<double, int16_t>, state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRInit64fc_BiQuad_16sc(VekIirState** state, const Vek64fc* taps, int numBq, const Vek64fc* dlyLine,
                                      uint8_t* buffer) {
  return IirInit(kBiQuad<Vek64fc, Vek16sc>, state, taps, numBq, dlyLine, buffer);
}

VekResult veksIIRGetStateSize_BiQuad_DF1_32f(int numBq, int* bufferSize) {
  return GetStateSize<float>(kDf1<float>, numBq, bufferSize);
}
// The line has the taps' type here, so the common IirInit serves and InitDf1 isn't needed.
VekResult veksIIRInit_BiQuad_DF1_32f(VekIirState** state, const float* taps, int numBq, const float* dlyLine,
                                     uint8_t* buffer) {
  return IirInit(kDf1<float>, state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRGetStateSize64f_BiQuad_DF1_32s(int numBq, int* bufferSize) {
  return GetStateSize<double>(kDf1On32s, numBq, bufferSize);
}
// Unlike in the other mixed kinds, dlyLine has the type of the samples, not of the taps.
VekResult veksIIRInit64f_BiQuad_DF1_32s(VekIirState** state, const double* taps, int numBq, const int32_t* dlyLine,
                                        uint8_t* buffer) {
  return InitDf1(state, taps, numBq, dlyLine, buffer);
}
VekResult veksIIRGetDlyLine64f_DF1_32s(const VekIirState* state, int32_t* dlyLine) {
  return GetDf1Line(state, dlyLine);
}
VekResult veksIIRSetDlyLine64f_DF1_32s(VekIirState* state, const int32_t* dlyLine) {
  return SetDf1Line(state, dlyLine);
}

VekResult veksIIRGetDlyLine_32f(const VekIirState* state, float* dlyLine) { return GetDlyLine<float>(state, dlyLine); }
VekResult veksIIRGetDlyLine_64f(const VekIirState* state, double* dlyLine) {
  return GetDlyLine<double>(state, dlyLine);
}
VekResult veksIIRGetDlyLine_32fc(const VekIirState* state, Vek32fc* dlyLine) {
  return GetDlyLine<Vek32fc>(state, dlyLine);
}
VekResult veksIIRGetDlyLine_64fc(const VekIirState* state, Vek64fc* dlyLine) {
  return GetDlyLine<Vek64fc>(state, dlyLine);
}
VekResult veksIIRGetDlyLine32f_16s(const VekIirState* state, float* dlyLine) {
  return GetDlyLine<float, int16_t>(state, dlyLine);
}
VekResult veksIIRGetDlyLine32fc_16sc(const VekIirState* state, Vek32fc* dlyLine) {
  return GetDlyLine<Vek32fc, Vek16sc>(state, dlyLine);
}
VekResult veksIIRGetDlyLine64f_32f(const VekIirState* state, double* dlyLine) {
  return GetDlyLine<double, float>(state, dlyLine);
}
VekResult veksIIRGetDlyLine64fc_32fc(const VekIirState* state, Vek64fc* dlyLine) {
  return GetDlyLine<Vek64fc, Vek32fc>(state, dlyLine);
}
// Not for states from veksIIRInit64f_BiQuad_DF1_32s, although taps and samples have the same
// types: those are refused as a mismatch and need veksIIRGetDlyLine64f_DF1_32s.
VekResult veksIIRGetDlyLine64f_32s(const VekIirState* state, double* dlyLine) {
  return GetDlyLine<double, int32_t>(state, dlyLine);
}
VekResult veksIIRGetDlyLine64fc_32sc(const VekIirState* state, Vek64fc* dlyLine) {
  return GetDlyLine<Vek64fc, Vek32sc>(state, dlyLine);
}
VekResult veksIIRGetDlyLine64f_16s(const VekIirState* state, double* dlyLine) {
  return GetDlyLine<double, int16_t>(state, dlyLine);
}
VekResult veksIIRGetDlyLine64fc_16sc(const VekIirState* state, Vek64fc* dlyLine) {
  return GetDlyLine<Vek64fc, Vek16sc>(state, dlyLine);
}

// Takes the same kinds as veksIIRGetDlyLine_32f, so a line read there can be written back here to
// resume a filter.
VekResult veksIIRSetDlyLine_32f(VekIirState* state, const float* dlyLine) { return SetDlyLine<float>(state, dlyLine); }
VekResult veksIIRSetDlyLine_64f(VekIirState* state, const double* dlyLine) {
  return SetDlyLine<double>(state, dlyLine);
}
VekResult veksIIRSetDlyLine_32fc(VekIirState* state, const Vek32fc* dlyLine) {
  return SetDlyLine<Vek32fc>(state, dlyLine);
}
VekResult veksIIRSetDlyLine_64fc(VekIirState* state, const Vek64fc* dlyLine) {
  return SetDlyLine<Vek64fc>(state, dlyLine);
}
VekResult veksIIRSetDlyLine32f_16s(VekIirState* state, const float* dlyLine) {
  return SetDlyLine<float, int16_t>(state, dlyLine);
}
VekResult veksIIRSetDlyLine32fc_16sc(VekIirState* state, const Vek32fc* dlyLine) {
  return SetDlyLine<Vek32fc, Vek16sc>(state, dlyLine);
}
VekResult veksIIRSetDlyLine64f_32f(VekIirState* state, const double* dlyLine) {
  return SetDlyLine<double, float>(state, dlyLine);
}
VekResult veksIIRSetDlyLine64fc_32fc(VekIirState* state, const Vek64fc* dlyLine) {
  return SetDlyLine<Vek64fc, Vek32fc>(state, dlyLine);
}
VekResult veksIIRSetDlyLine64f_32s(VekIirState* state, const double* dlyLine) {
  return SetDlyLine<double, int32_t>(state, dlyLine);
}
VekResult veksIIRSetDlyLine64fc_32sc(VekIirState* state, const Vek64fc* dlyLine) {
  return SetDlyLine<Vek64fc, Vek32sc>(state, dlyLine);
}
VekResult veksIIRSetDlyLine64f_16s(VekIirState* state, const double* dlyLine) {
  return SetDlyLine<double, int16_t>(state, dlyLine);
}
// The complex values are in double precision although the samples are 16-bit integers, so a saved
// line keeps its fractions, unlike the int32_t line of direct form I.
VekResult veksIIRSetDlyLine64fc_16sc(VekIirState* state, const Vek64fc* dlyLine) {
  return SetDlyLine<Vek64fc, Vek16sc>(state, dlyLine);
}
