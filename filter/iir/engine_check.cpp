// The fused engines fold several steps of the recursion into one product: the block matrix of orders 1 to 8 folds a
// block, the look-ahead rows fold four outputs. Their weights are formed in double precision and rounded to the taps'.
// For poles near the unit circle those weights are large and cancel one another, so that their rounding, and that of
// the sums over them, costs far more than the one-sample steps lose; the rounded engine can even be unstable where the
// filter is not. No bound from the taps alone is both cheap and tight here, so Init measures instead: it runs the
// engine and the steps side by side on a fixed probe, beside the recursion in a wider precision, and keeps the engine
// only where its error over each part of the probe is at most kFactor times that of the steps (or of rounding the
// exact outputs once, where the steps come closer than that). The tables are built and the sums rounded in the
// caller's mode, so the probe runs in each of the four roundings, with the tables built in it: to nearest the errors
// of the sums partly cancel, in a directed mode they add up. A rounded engine that is unstable shows as an error that
// grows from the precision's past kFactor times the steps' within the probe's 2048 samples.
#include "filter/iir/engine_check.h"

#include <complex>
#include <limits>

#include "core/fp_env.h"
#include "filter/iir/block.h"
#include "filter/iir/delay_line.h"
#include "filter/iir/passes.h"
#include "filter/iir/steps.h"
#include "filter/iir/taps.h"

namespace vek::iir {
namespace {

constexpr int kFactor = 4;
constexpr int kProbeChunk = 256;

// Wide enough that its own error is a small part of the steps': double has 29 bits more than float, the x87 unit's
// 64-bit significand 11 more than double.
template <class T>
using ExactPart = std::conditional_t<std::same_as<Part<T>, float>, double, long double>;
template <class T>
using Exact = std::conditional_t<ComplexElement<T>, std::complex<ExactPart<T>>, ExactPart<T>>;

template <class T>
Exact<T> Widened(T value) {
  if constexpr (ComplexElement<T>) return {value.re, value.im};
  if constexpr (!ComplexElement<T>) return value;
}

// The probe: a step of 1/2, then uniform noise in [-1/2, 1/2). The step shows the bias that a highpass leaves on a
// constant, the noise every frequency, and a lowpass near the unit circle finds either hard. Each part has 24 bits, so
// every type holds it exactly.
class Probe {
 public:
  static constexpr int kSegments = 2, kSegmentLength = 1024;

  template <class T>
  T Next(int segment) {
    if constexpr (ComplexElement<T>) return {Part(segment), Part(segment)};
    if constexpr (!ComplexElement<T>) return Part(segment);
  }

 private:
  float Part(int segment) {
    if (segment == 0) return 0.5f;
    seed_ = seed_ * 1664525 + 1013904223;
    return static_cast<float>(seed_ >> 8) * 0x1p-24f - 0.5f;
  }

  uint32_t seed_ = 1;
};

// The header's recursion on the state's taps, from zeros, in the wider precision.
template <class T>
class ExactRecursion {
 public:
  ExactRecursion(const State<T>& state, Exact<T>* line) : taps_(state.taps), order_(state.delayLength), d_(line) {
    for (int k = 0; k <= order_; ++k) d_[k] = 0;
  }

  Exact<T> Step(Exact<T> x) {
    const T *b = taps_, *a = b + order_;
    const Exact<T> y = Widened(b[0]) * x + d_[0];
    for (int k = 0; k < order_; ++k) d_[k] = (d_[k + 1] + Widened(b[k + 1]) * x) - Widened(a[k + 1]) * y;
    return y;
  }

 private:
  const T* taps_;
  int order_;
  Exact<T>* d_;
};

template <class T>
class Errors {
 public:
  void Add(T engine, T steps, Exact<T> exact) {
    engine_ += std::norm(Widened(engine) - exact);
    steps_ += std::norm(Widened(steps) - exact);
    signal_ += std::norm(exact);
  }

  // A NaN fails, and an infinity holds only against another.
  bool EngineHolds() const {
    constexpr ExactPart<T> kUnit = std::numeric_limits<Part<T>>::epsilon() / 2;
    return engine_ <= kFactor * kFactor * std::max(steps_, kUnit * kUnit * signal_);
  }

 private:
  ExactPart<T> engine_ = 0, steps_ = 0, signal_ = 0;
};

// engine(x, y) writes y[N] to y[N + kCount - 1] from x[0] to x[N + kCount - 1] and y[0] to y[N - 1]; step is the
// state's own. The look-ahead engine hands off (kHandsOff) as it does from chunk to chunk: it rebuilds the delay line
// from the last inputs and outputs, and takes N steps from it before its passes go on, which costs accuracy of its own.
// Everything lives in the work buffer.
template <int kCount, bool kHandsOff, class T, class Engine, class Step>
bool Compare(GeneralState<T>& state, Engine engine, Step step) {
  const int order = state.delayLength;
  static_assert((kMostProbedOrder + 1) * (sizeof(Exact<T>) + sizeof(T)) +
                    (2 * (kMostProbedOrder + kCount) + kCount) * sizeof(T) <=
                kChunk * sizeof(T));
  auto* const line = reinterpret_cast<Exact<T>*>(state.workBuffer);
  T* const stepsLine = reinterpret_cast<T*>(line + order + 1);
  T* const x = stepsLine + order + 1;
  T* const y = x + order + kCount;
  ExactRecursion<T> exact(state, line);
  Zero(stepsLine, order + 1);
  Zero(x, 2 * (order + kCount));
  Zero(state.dlyLine, order);
  State<T> stepping = state;
  stepping.dlyLine = stepsLine;

  // A chunk of the engine: its first steps, then whole groups. The probe's chunks are shorter than the filter's, so
  // that it hands off more often.
  const int lead = kHandsOff ? order : 0, chunk = lead + (kProbeChunk - lead) / kCount * kCount;
  constexpr int kLength = Probe::kSegments * Probe::kSegmentLength;
  Probe probe;
  std::array<Errors<T>, Probe::kSegments> errors;
  for (int n = 0; n < kLength;) {
    if (kHandsOff && n > 0 && n % chunk == 0) {
      SetLineFromInputs(state, x + order);
      AddOutputsToLine(state, y + order);
    }
    const int count = n % chunk < lead ? 1 : kCount;
    const auto segment = [&](int i) { return std::min((n + i) / Probe::kSegmentLength, Probe::kSegments - 1); };
    for (int i = 0; i < count; ++i) x[order + i] = probe.Next<T>(segment(i));
    if (count == 1) {
      step(state, Value<T>::Load(x + order)).Store(y + order);
    } else {
      engine(x, y);
    }
    for (int i = 0; i < count; ++i) {
      const T stepped = step(stepping, Value<T>::Load(x + order + i)).First();
      errors[segment(i)].Add(y[order + i], stepped, exact.Step(Widened(x[order + i])));
    }
    Move(x + count, x, order);
    Move(y + count, y, order);
    n += count;
  }
  Zero(state.dlyLine, order);
  return errors[0].EngineHolds() && errors[1].EngineHolds();
}

// Stands for data of another type than the taps, which is all that the steps ask of them.
struct OtherData {};

template <class T>
bool CompareEngine(GeneralState<T>& state, Kind kind) {
  const int order = state.delayLength;
  if (kind.RunsOnBlocks(order)) {
    const auto blocks = [&](const T* x, T* y) { IirBlkRun(x, y, y + order, kBlockSamples<T>, state); };
    return Compare<kBlockSamples<T>, false>(state, blocks, [](auto& s, Value<T> v) { return IirBlkStep(s, v); });
  }
  const auto lookAhead = [&](const T* x, T* y) {
    T* const work = y + order + kLookAhead;
    FeedForwardPass(x, work, kLookAhead, state.fwdTaps, order);
    RecursivePass(work, y, kLookAhead, state.recTaps, order, Output<T, T>{});
  };
  if (kind.converts)
    return Compare<kLookAhead, true>(state, lookAhead, [](auto& s, Value<T> v) { return IirArbStep<OtherData>(s, v); });
  return Compare<kLookAhead, true>(state, lookAhead, [](auto& s, Value<T> v) { return IirArbStep<T>(s, v); });
}

// The x87 unit as the exact recursion needs it: rounding to nearest, the whole significand, every exception masked.
// The caller's control word and flags come back afterwards.
class X87Guard {
 public:
  X87Guard() {
    asm volatile("fnstenv %0" : "=m"(saved_) : : "memory");
    SetX87ControlBits(kExtendedNearestMasked, kRoundingPrecisionMasks);
  }
  X87Guard(const X87Guard&) = delete;
  X87Guard& operator=(const X87Guard&) = delete;
  ~X87Guard() { asm volatile("fldenv %0" : : "m"(saved_) : "memory"); }

 private:
  static constexpr uint32_t kExtendedNearestMasked = 0x033f, kRoundingPrecisionMasks = 0x0f3f;
  struct {
    uint8_t bytes[28];
  } saved_;
};

}  // namespace

template <class T>
bool FusedEngineHolds(const T* taps, GeneralState<T>& state, Kind kind) {
  if (state.delayLength > kMostProbedOrder) return true;
  // The engine's tables are built in the caller's mode, and its sums are rounded in it, so each mode builds and tries
  // its own. A zero divisor is Init's to report. The tables are built apart from the probe, which keeps the stack as
  // shallow as Init's own building of them.
  const auto build = [taps, &state, kind] { return IirArbTaps(taps, state, kind); };
  const auto compare = [&state, kind] { return CompareEngine(state, kind); };
  const X87Guard x87;
  for (uint32_t rounding : {mxcsr::kNearest, mxcsr::kUpward, mxcsr::kDownward, mxcsr::kTowardZero}) {
    const uint32_t mode = mxcsr::kDefault | rounding;
    if (RunGuarded<Restore::kWholeWord>(mode, mxcsr::kControl, build) != vekResultOk) return true;
    if (!RunGuarded<Restore::kWholeWord>(mode, mxcsr::kControl, compare)) return false;
  }
  return true;
}

template bool FusedEngineHolds(const float*, GeneralState<float>&, Kind);
template bool FusedEngineHolds(const double*, GeneralState<double>&, Kind);
template bool FusedEngineHolds(const Vek32fc*, GeneralState<Vek32fc>&, Kind);
template bool FusedEngineHolds(const Vek64fc*, GeneralState<Vek64fc>&, Kind);

}  // namespace vek::iir
