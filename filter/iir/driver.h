// The filters of every form: they cut the signal into chunks and choose the kernels for each. dst may be src.
#pragma once

#include "filter/iir/block.h"
#include "filter/iir/delay_line.h"
#include "filter/iir/passes.h"
#include "filter/iir/section_pair.h"
#include "filter/iir/steps.h"

namespace vek::iir {

// The vector passes pay only above four samples for each order, or for each section.
constexpr bool WorthPasses(int len, int64_t count) { return len > 4 * count; }

template <class Data, class Body>
void ForEachChunk(const Data* src, Data* dst, ptrdiff_t len, Body body) {
  for (ptrdiff_t i = 0; i < len; i += kChunk)
    body(src + i, dst + i, static_cast<int>(std::min<ptrdiff_t>(len - i, kChunk)));
}

// Where a chunk's outputs are kept in the taps' type, for the recursion to read back.
template <class T, class Data>
T* ExactOutputs(Data* dst, const State<T>& state) {
  if constexpr (std::same_as<T, Data>) return dst;
  return state.convertBuffer;
}

template <class T, class Data>
void IirArbChunk(const Data* src, Data* dst, int len, State<T>& state, int scaleFactor) {
  const int order = state.delayLength;
  const Output<T, Data> output(dst, scaleFactor);
  T* const y = ExactOutputs(dst, state);
  const bool passes = WorthPasses(len, order);

  // In place, each input is read before its output is written.
  if (passes) FeedForwardPass(src, state.workBuffer, len - order, state.fwdTaps, order);
  for (int i = 0; i < (passes ? order : len); ++i) {
    const Value<T> next = IirArbStep<Data>(state, Value<T>::Load(src + i));
    next.Store(y + i);
    output.Store(i, next);
  }
  if (!passes) return;
  SetLineFromInputs(state, src + len);
  RecursivePass(state.workBuffer, y, len - order, state.recTaps, order, output);
  AddOutputsToLine<T>(state, y + len);
}

// Sample after sample, for a state whose fused engine Init found wanting. A block state has no step table.
template <class T, class Data, class Line>
VEK_INLINE void IirArbStepsThrough(const Data* src, Data* dst, int len, GeneralState<T>& state, Line& line,
                                   Output<T, Data> output) {
  const bool blocks = kArbitrary<T, Data>.RunsOnBlocks(state.delayLength);
  for (int i = 0; i < len; ++i) {
    const Value<T> x = Value<T>::Load(src + i);
    const Value<T> y = blocks ? IirBlkStep(state, line, x) : IirArbStep<Data>(state, line, x);
    if constexpr (std::same_as<T, Data>) y.Store(dst + i);
    output.Store(i, y);
  }
}

// The delay line stays in registers through the call up to the order of the library's designs, and a little beyond:
// storing and loading it for every sample would lengthen the recursion.
template <class T, class Data>
void IirArbSteps(const Data* src, Data* dst, int len, GeneralState<T>& state, int scaleFactor) {
  const Output<T, Data> output(dst, scaleFactor);
  const auto inRegisters = [&](auto order) {
    auto line = LineInRegisters<T, order>::Load(state);
    IirArbStepsThrough(src, dst, len, state, line, output);
    line.Store(state);
  };
  if (simd::WithConstant<1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16>(simd::kOrNothing, state.delayLength,
                                                                                inRegisters))
    return;
  LineInMemory<T> line{state};
  IirArbStepsThrough(src, dst, len, state, line, output);
}

template <class T, class Data>
void IirArbFilter(const Data* src, Data* dst, int len, GeneralState<T>& state, int scaleFactor) {
  if (state.stepsAlone) return IirArbSteps(src, dst, len, state, scaleFactor);
  ForEachChunk(src, dst, len, [&](const Data* x, Data* y, int count) {
    if constexpr (std::same_as<T, Data>) {
      if (kArbitrary<T>.RunsOnBlocks(state.delayLength)) return IirBlkChunk(x, y, count, state);
    }
    IirArbChunk<T>(x, y, count, state, scaleFactor);
  });
}

// The direct-form history of a section, which only a Df1State keeps: after one more sample, or after a chunk.
template <class T>
void NoteSample(GeneralState<T>&, ptrdiff_t, Value<T>, Value<T>) {}
template <class T>
void NoteChunk(GeneralState<T>&, ptrdiff_t, SamplePair<T>, SamplePair<T>) {}

inline void NoteChunk(Df1State& state, ptrdiff_t index, SamplePair<double> x, SamplePair<double> y) {
  x.Store(state.df1Line + kDf1Values * index);
  y.Store(state.df1Line + kDf1Values * index + 2);
}
inline void NoteSample(Df1State& state, ptrdiff_t index, Value<double> x, Value<double> y) {
  const double* history = state.df1Line + kDf1Values * index;
  NoteChunk(state, index, {ValueAt(history, 1), x}, {ValueAt(history, 3), y});
}

// One section over a chunk, from src to y and on to the output stage. Data is the type of the whole filter's signal.
template <class Data, class T, class In, class Out, class Record>
void SectionPasses(const In* src, T* y, int len, Record& state, ptrdiff_t index, Output<T, Out> output) {
  const Section<T> section(state, index);
  const int rest = len - kSectionOrder;
  FeedForwardPass(src, state.workBuffer, rest, section.fwdTaps, kSectionOrder);
  const auto lastInputs = SamplePair<T>::Load(src + rest), first = section.FirstOutputs(SamplePair<T>::Load(src));
  first.Store(y);
  output.Store(0, first.older);
  output.Store(1, first.newer);
  if constexpr (std::same_as<Data, double>) {
    SectionRecursivePass_64f(state.workBuffer, y, rest, section.recTaps);
  } else {
    RecursivePass(state.workBuffer, y, rest, section.recTaps, kSectionOrder, output);
  }
  const auto lastOutputs = SamplePair<T>::Load(y + rest);
  section.SetLine(lastInputs, lastOutputs);
  NoteChunk(state, index, lastInputs, lastOutputs);
}

// Only the first section reads the data and only the last writes them: in between nothing is rounded or scaled.
template <class T, class Data, class Record>
void CascadePasses(const Data* src, Data* dst, int len, Record& state, Output<T, Data> output) {
  T* const y = ExactOutputs<T>(dst, state);
  const auto run = [&](const auto* input, ptrdiff_t index) {
    if (index == state.sectionCount - 1) return SectionPasses<Data>(input, y, len, state, index, output);
    SectionPasses<Data>(input, y, len, state, index, Output<T, T>{});
  };
  ptrdiff_t index = 0;
  if constexpr (std::same_as<T, float> && std::same_as<Data, float>) {
    for (; index + 2 <= state.sectionCount; index += 2) IirBqPair_32f(index == 0 ? src : y, y, len, state, index);
  }
  for (; index < state.sectionCount; ++index) index == 0 ? run(src, index) : run(y, index);
}

// Sample after sample through every section. lineOf(index) gives the delay values of section `index`.
template <class T, class Data, class Record, class LineOf, class Count>
VEK_INLINE void StepThrough(const Data* src, Data* dst, int len, Record& state, Output<T, Data> output, LineOf lineOf,
                            Count sections) {
  for (int i = 0; i < len; ++i) {
    Value<T> x = Value<T>::Load(src + i);
    const auto step = [&](ptrdiff_t index) VEK_INLINE_LAMBDA {
      auto&& line = lineOf(index);
      const Value<T> y = IirBqStep<Data>(state, index, line, x);
      NoteSample(state, index, x, y);
      x = y;
    };
    if constexpr (std::same_as<Count, int>) {
      for (ptrdiff_t index = 0; index < sections; ++index) step(index);
    } else {
      simd::Unroll<sections>(step);
    }
    if constexpr (std::same_as<T, Data>) x.Store(dst + i);
    output.Store(i, x);
  }
}

// The delay values of kSections sections stay in registers meanwhile: storing and loading them would lengthen the
// recursion.
template <int kSections, class T, class Data, class Record>
void CascadeStepsInRegisters(const Data* src, Data* dst, int len, Record& state, Output<T, Data> output) {
  std::array<SectionLine<T>, kSections> lines;
  simd::Unroll<kSections>([&](auto index) VEK_INLINE_LAMBDA {
    const LineAt<T> line{state.dlyLine + kSectionOrder * index};
    lines[index].d = {line.Get(0), line.Get(1)};
  });
  const auto inRegisters = [&](ptrdiff_t index) VEK_INLINE_LAMBDA -> SectionLine<T>& { return lines[index]; };
  StepThrough(src, dst, len, state, output, inRegisters, simd::Index<kSections>{});
  simd::Unroll<kSections>([&](auto index) VEK_INLINE_LAMBDA {
    const LineAt<T> line{state.dlyLine + kSectionOrder * index};
    line.Set(0, lines[index].Get(0));
    line.Set(1, lines[index].Get(1));
  });
}

template <class T, class Data, class Record>
void CascadeStepsInMemory(const Data* src, Data* dst, int len, Record& state, Output<T, Data> output) {
  const auto inMemory = [&](ptrdiff_t index)
                            VEK_INLINE_LAMBDA { return LineAt<T>{state.dlyLine + kSectionOrder * index}; };
  StepThrough(src, dst, len, state, output, inMemory, state.sectionCount);
}

// Up to eight real sections run in registers, and up to four complex ones, which gain little beyond.
template <class T, class Data, class Record>
void CascadeSteps(const Data* src, Data* dst, int len, Record& state, Output<T, Data> output) {
  constexpr int kMostInRegisters = ComplexElement<T> ? 4 : 8;
  const auto inRegisters = [&](auto sections) VEK_INLINE_LAMBDA {
    if constexpr (sections <= kMostInRegisters) return CascadeStepsInRegisters<sections>(src, dst, len, state, output);
    CascadeStepsInMemory(src, dst, len, state, output);
  };
  if (simd::WithConstant<1, 2, 3, 4, 5, 6, 7, 8>(simd::kOrNothing, state.sectionCount, inRegisters)) return;
  CascadeStepsInMemory(src, dst, len, state, output);
}

template <class T, class Data, class Record>
void IirBqFilter(const Data* src, Data* dst, int len, Record& state, int scaleFactor) {
  ForEachChunk(src, dst, len, [&](const Data* x, Data* y, int count) {
    const Output<T, Data> output(y, scaleFactor);
    if (WorthPasses(count, state.sectionCount)) return CascadePasses(x, y, count, state, output);
    CascadeSteps(x, y, count, state, output);
  });
}

// Direct form I on 32s data: the transposed cascade, begun from the direct-form history.
inline void IirBqDf1Filter(const int32_t* src, int32_t* dst, int len, VekIirState* record, int scaleFactor) {
  auto& state = RecordOf<Df1State>(record);
  for (ptrdiff_t index = 0; index < state.sectionCount; ++index) {
    const double* history = state.df1Line + kDf1Values * index;
    Section<double>(state, index).SetLine(SamplePair<double>::Load(history), SamplePair<double>::Load(history + 2));
  }
  IirBqFilter<double>(src, dst, len, state, scaleFactor);
}

inline void IirBqDf1Section_32f(const float* src, float* dst, int len, const float* taps, float* history) {
  const auto [b0, b1, b2, a1, a2] = simd::Load<std::array<float, kSectionTaps>>(taps);
  auto [x2, x1, y2, y1] = simd::Load<std::array<float, kDf1Values>>(history);
  for (int i = 0; i < len; ++i) {
    const float x = simd::Load<float>(src + i), y = ((b0 * x + (b2 * x2 - a2 * y2)) + b1 * x1) - a1 * y1;
    simd::Store(dst + i, y);
    x2 = x1, x1 = x, y2 = y1, y1 = y;
  }
  simd::Store(history, std::array{x2, x1, y2, y1});
}

// Direct form I on 32f data: one section after the other over the whole signal.
inline void IirBqDf1Filter(const float* src, float* dst, int len, VekIirState* record, int) {
  const auto& state = RecordOf<State<float>>(record);
  for (ptrdiff_t index = 0; index < state.sectionCount; ++index, src = dst)
    IirBqDf1Section_32f(src, dst, len, state.taps + kSectionTaps * index, state.dlyLine + kDf1Values * index);
}

}  // namespace vek::iir
