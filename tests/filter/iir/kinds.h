// The exports of every kind of IIR state, in one shape.
#pragma once

#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "veks/iir.h"

namespace vek::test {

// Tells what a count means to a kind: an order for kArbitrary, a number of sections for the other
// two. LineLength turns it into a number of delay line elements.
enum Form { kArbitrary, kBiQuad, kDf1 };

using SizeQuery = VekResult (*)(int, int*);

// A state in a buffer of exactly the reported size, at the worst address.
template <class Handle>
class Built {
 public:
  // The query runs first, in the initializer list, so buffer_ already has its final size when init
  // writes to it. The guarded taps and line are locals that end with the constructor, so a state
  // that works later can't be leaning on the caller's arrays.
  template <class T, class Line>
  Built(SizeQuery query, VekResult (*init)(Handle**, const T*, int, const Line*, uint8_t*), const std::vector<T>& taps,
        int count, const std::vector<Line>& line = {})
      : buffer_(SizeOf(query, count), kWorstAlignment) {
    const GuardedArray<T> givenTaps(taps, AtOffset(1));
    const GuardedArray<Line> givenLine(line, AtOffset(1));
    // An empty line vector is passed as null, the way to give init no delay line at all, instead
    // of a pointer to zero elements. The code is stored, not checked, so that a test can also
    // expect a refusal.
    result = init(&state_, givenTaps.data(), count, line.empty() ? nullptr : givenLine.data(), buffer_.data());
  }

  // Lets a Built stand wherever an export takes a handle. The handle is only borrowed: init was
  // given buffer_ to build the state in, so it must not be used after the Built is gone. Even a
  // const Built yields a handle that filters can change.
  operator Handle*() const { return state_; }

  // What init returned. Look at it before using the handle, since the constructor itself reports
  // only a failing size query.
  VekResult result;

 private:
  // Static because it runs before any member exists. A refused count fails the test but does not
  // stop it: the buffer then gets whatever size holds, which is 0 if the query left it alone.
  static int SizeOf(SizeQuery query, int count) {
    int size = 0;
    EXPECT_EQ(query(count, &size), vekResultOk);
    return size;
  }

  GuardedBytes buffer_;
  // The null is set before the constructor body runs, so it can't overwrite the handle that init
  // stores, and it remains if init stores none.
  Handle* state_ = nullptr;
};

// Scale is int for the filters that take a scale factor, and empty for the others.
template <class TapType, class DataType, class LineType, class... Scale>
struct Api {
  using Tap = TapType;
  using Data = DataType;
  using Line = LineType;

  const char* name;
  // Must agree with init, as it is the only thing LineLength goes by.
  Form form;
  SizeQuery getSize;
  VekResult (*init)(VekIirState**, const Tap*, int, const Line*, uint8_t*);
  VekResult (*getLine)(const VekIirState*, Line*);
  VekResult (*setLine)(VekIirState*, const Line*);
  // Kinds that differ only in form share this export and inPlace, so the call itself doesn't say
  // which form it runs; that has to come from the state that init built.
  VekResult (*outOfPlace)(const Data*, Data*, int, VekIirState*, Scale...);
  VekResult (*inPlace)(Data*, int, VekIirState*, Scale...);

  // The braced return constructs the Built directly in the caller's object. Nothing is copied or
  // moved, so state_ keeps pointing into the buffer_ beside it.
  Built<VekIirState> Build(const std::vector<Tap>& taps, int count, const std::vector<Line>& line = {}) const {
    return {getSize, init, taps, count, line};
  }
  // Gives every kind one call shape. Scale{scaleFactor}... expands to one int for the kinds with a
  // scale factor and to no argument for the rest, where a scaleFactor passed by the caller is
  // silently ignored.
  VekResult Filter(const Data* src, Data* dst, int len, VekIirState* state,
                   [[maybe_unused]] int scaleFactor = 0) const {
    // Only equal pointers select the in-place export; buffers that merely overlap go to the
    // out-of-place one.
    if (src == dst) return inPlace(dst, len, state, Scale{scaleFactor}...);
    return outOfPlace(src, dst, len, state, Scale{scaleFactor}...);
  }
  // For a count of 3 this gives 3 elements for kArbitrary, 6 for kBiQuad and 12 for kDf1.
  int LineLength(int count) const { return count * (form == kArbitrary ? 1 : form == kBiQuad ? 2 : 4); }
};

// Exists to deduce Api's type arguments from the exports' signatures. Tap, data and line types
// that occur in several parameters must agree, so an entry that mixes, say, a float init with a
// double line getter doesn't compile. Scale is deduced as int or as an empty pack from the tail of
// the two filter signatures.
template <class T, class Data, class Line, class... Scale>
Api<T, Data, Line, Scale...> MakeApi(const char* name, Form form, SizeQuery getSize,
                                     VekResult (*init)(VekIirState**, const T*, int, const Line*, uint8_t*),
                                     VekResult (*getLine)(const VekIirState*, Line*),
                                     VekResult (*setLine)(VekIirState*, const Line*),
                                     VekResult (*outOfPlace)(const Data*, Data*, int, VekIirState*, Scale...),
                                     VekResult (*inPlace)(Data*, int, VekIirState*, Scale...)) {
  // Filled by position, so this list has to follow the order of Api's members.
  return {name, form, getSize, init, getLine, setLine, outOfPlace, inPlace};
}

// Calls check once per kind, each time with a different Api type, so check must be generic, such
// as a lambda with a template parameter. A new kind needs just one more visit here to reach the
// tests that use this.
template <class Check>
void ForEachKind(Check check) {
  const auto visit = [&](const char* name, auto... exports) {
    // Lives until visit returns, so a failure inside check is reported with the name of its kind.
    SCOPED_TRACE(name);
    check(MakeApi(name, exports...));
  };
  // This entry and the next differ in form, query and init, but share the delay line and filter
  // exports. The pairs below follow the same pattern.
  visit("veksIIRInit_32f", kArbitrary, veksIIRGetStateSize_32f, veksIIRInit_32f, veksIIRGetDlyLine_32f,
        veksIIRSetDlyLine_32f, veksIIR_32f, veksIIR_32f_I);
  visit("veksIIRInit_BiQuad_32f", kBiQuad, veksIIRGetStateSize_BiQuad_32f, veksIIRInit_BiQuad_32f,
        veksIIRGetDlyLine_32f, veksIIRSetDlyLine_32f, veksIIR_32f, veksIIR_32f_I);
  visit("veksIIRInit_64f", kArbitrary, veksIIRGetStateSize_64f, veksIIRInit_64f, veksIIRGetDlyLine_64f,
        veksIIRSetDlyLine_64f, veksIIR_64f, veksIIR_64f_I);
  visit("veksIIRInit_BiQuad_64f", kBiQuad, veksIIRGetStateSize_BiQuad_64f, veksIIRInit_BiQuad_64f,
        veksIIRGetDlyLine_64f, veksIIRSetDlyLine_64f, veksIIR_64f, veksIIR_64f_I);
  visit("veksIIRInit_32fc", kArbitrary, veksIIRGetStateSize_32fc, veksIIRInit_32fc, veksIIRGetDlyLine_32fc,
        veksIIRSetDlyLine_32fc, veksIIR_32fc, veksIIR_32fc_I);
  visit("veksIIRInit_BiQuad_32fc", kBiQuad, veksIIRGetStateSize_BiQuad_32fc, veksIIRInit_BiQuad_32fc,
        veksIIRGetDlyLine_32fc, veksIIRSetDlyLine_32fc, veksIIR_32fc, veksIIR_32fc_I);
  visit("veksIIRInit_64fc", kArbitrary, veksIIRGetStateSize_64fc, veksIIRInit_64fc, veksIIRGetDlyLine_64fc,
        veksIIRSetDlyLine_64fc, veksIIR_64fc, veksIIR_64fc_I);
  visit("veksIIRInit_BiQuad_64fc", kBiQuad, veksIIRGetStateSize_BiQuad_64fc, veksIIRInit_BiQuad_64fc,
        veksIIRGetDlyLine_64fc, veksIIRSetDlyLine_64fc, veksIIR_64fc, veksIIR_64fc_I);
  // These filters take a scale factor, so Scale becomes int here.
  visit("veksIIRInit32f_16s", kArbitrary, veksIIRGetStateSize32f_16s, veksIIRInit32f_16s, veksIIRGetDlyLine32f_16s,
        veksIIRSetDlyLine32f_16s, veksIIR32f_16s_Sfs, veksIIR32f_16s_ISfs);
  visit("veksIIRInit32f_BiQuad_16s", kBiQuad, veksIIRGetStateSize32f_BiQuad_16s, veksIIRInit32f_BiQuad_16s,
        veksIIRGetDlyLine32f_16s, veksIIRSetDlyLine32f_16s, veksIIR32f_16s_Sfs, veksIIR32f_16s_ISfs);
  visit("veksIIRInit32fc_16sc", kArbitrary, veksIIRGetStateSize32fc_16sc, veksIIRInit32fc_16sc,
        veksIIRGetDlyLine32fc_16sc, veksIIRSetDlyLine32fc_16sc, veksIIR32fc_16sc_Sfs, veksIIR32fc_16sc_ISfs);
  visit("veksIIRInit32fc_BiQuad_16sc", kBiQuad, veksIIRGetStateSize32fc_BiQuad_16sc, veksIIRInit32fc_BiQuad_16sc,
        veksIIRGetDlyLine32fc_16sc, veksIIRSetDlyLine32fc_16sc, veksIIR32fc_16sc_Sfs, veksIIR32fc_16sc_ISfs);
  // Taps are wider than the data but there is no scale factor, so Scale is empty again.
  visit("veksIIRInit64f_32f", kArbitrary, veksIIRGetStateSize64f_32f, veksIIRInit64f_32f, veksIIRGetDlyLine64f_32f,
        veksIIRSetDlyLine64f_32f, veksIIR64f_32f, veksIIR64f_32f_I);
  visit("veksIIRInit64f_BiQuad_32f", kBiQuad, veksIIRGetStateSize64f_BiQuad_32f, veksIIRInit64f_BiQuad_32f,
        veksIIRGetDlyLine64f_32f, veksIIRSetDlyLine64f_32f, veksIIR64f_32f, veksIIR64f_32f_I);
  visit("veksIIRInit64fc_32fc", kArbitrary, veksIIRGetStateSize64fc_32fc, veksIIRInit64fc_32fc,
        veksIIRGetDlyLine64fc_32fc, veksIIRSetDlyLine64fc_32fc, veksIIR64fc_32fc, veksIIR64fc_32fc_I);
  visit("veksIIRInit64fc_BiQuad_32fc", kBiQuad, veksIIRGetStateSize64fc_BiQuad_32fc, veksIIRInit64fc_BiQuad_32fc,
        veksIIRGetDlyLine64fc_32fc, veksIIRSetDlyLine64fc_32fc, veksIIR64fc_32fc, veksIIR64fc_32fc_I);
  visit("veksIIRInit64f_32s", kArbitrary, veksIIRGetStateSize64f_32s, veksIIRInit64f_32s, veksIIRGetDlyLine64f_32s,
        veksIIRSetDlyLine64f_32s, veksIIR64f_32s_Sfs, veksIIR64f_32s_ISfs);
  visit("veksIIRInit64f_BiQuad_32s", kBiQuad, veksIIRGetStateSize64f_BiQuad_32s, veksIIRInit64f_BiQuad_32s,
        veksIIRGetDlyLine64f_32s, veksIIRSetDlyLine64f_32s, veksIIR64f_32s_Sfs, veksIIR64f_32s_ISfs);
  visit("veksIIRInit64fc_32sc", kArbitrary, veksIIRGetStateSize64fc_32sc, veksIIRInit64fc_32sc,
        veksIIRGetDlyLine64fc_32sc, veksIIRSetDlyLine64fc_32sc, veksIIR64fc_32sc_Sfs, veksIIR64fc_32sc_ISfs);
  visit("veksIIRInit64fc_BiQuad_32sc", kBiQuad, veksIIRGetStateSize64fc_BiQuad_32sc, veksIIRInit64fc_BiQuad_32sc,
        veksIIRGetDlyLine64fc_32sc, veksIIRSetDlyLine64fc_32sc, veksIIR64fc_32sc_Sfs, veksIIR64fc_32sc_ISfs);
  visit("veksIIRInit64f_16s", kArbitrary, veksIIRGetStateSize64f_16s, veksIIRInit64f_16s, veksIIRGetDlyLine64f_16s,
        veksIIRSetDlyLine64f_16s, veksIIR64f_16s_Sfs, veksIIR64f_16s_ISfs);
  visit("veksIIRInit64f_BiQuad_16s", kBiQuad, veksIIRGetStateSize64f_BiQuad_16s, veksIIRInit64f_BiQuad_16s,
        veksIIRGetDlyLine64f_16s, veksIIRSetDlyLine64f_16s, veksIIR64f_16s_Sfs, veksIIR64f_16s_ISfs);
  visit("veksIIRInit64fc_16sc", kArbitrary, veksIIRGetStateSize64fc_16sc, veksIIRInit64fc_16sc,
        veksIIRGetDlyLine64fc_16sc, veksIIRSetDlyLine64fc_16sc, veksIIR64fc_16sc_Sfs, veksIIR64fc_16sc_ISfs);
  visit("veksIIRInit64fc_BiQuad_16sc", kBiQuad, veksIIRGetStateSize64fc_BiQuad_16sc, veksIIRInit64fc_BiQuad_16sc,
        veksIIRGetDlyLine64fc_16sc, veksIIRSetDlyLine64fc_16sc, veksIIR64fc_16sc_Sfs, veksIIR64fc_16sc_ISfs);
  // A third form behind the same line and filter exports as the two plain 32f entries, now with
  // four line elements per section.
  visit("veksIIRInit_BiQuad_DF1_32f", kDf1, veksIIRGetStateSize_BiQuad_DF1_32f, veksIIRInit_BiQuad_DF1_32f,
        veksIIRGetDlyLine_32f, veksIIRSetDlyLine_32f, veksIIR_32f, veksIIR_32f_I);
  // Unlike the entry above, this one has delay line exports of its own, while its filter exports
  // are those of the other 64f_32s kinds.
  visit("veksIIRInit64f_BiQuad_DF1_32s", kDf1, veksIIRGetStateSize64f_BiQuad_DF1_32s, veksIIRInit64f_BiQuad_DF1_32s,
        veksIIRGetDlyLine64f_DF1_32s, veksIIRSetDlyLine64f_DF1_32s, veksIIR64f_32s_Sfs, veksIIR64f_32s_ISfs);
}

}  // namespace vek::test
