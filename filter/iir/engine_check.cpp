// The fused engines fold several steps of the recursion into one product: the block matrix of orders 1 to 8 folds a
// block, the look-ahead rows fold four outputs. Their weights are formed in double precision and rounded to the taps'.
// For poles near the unit circle those weights are large and cancel one another, so that their rounding, and that of
// the sums over them, costs far more than the one-sample steps lose; the rounded engine can even be unstable where the
// filter is not. No bound from the taps alone is both cheap and tight here, so Init measures instead: it runs the
// engine and the steps side by side on a fixed probe, beside the recursion in extended precision, and keeps the engine
// only where its error over the probe is at most kFactor times that of the steps (or of rounding the exact outputs
// once, where the steps come closer than that). A rounded engine that is unstable shows as a growing error well within
// the probe: its error starts near the precision's and must not reach kFactor times the steps' in kProbeLength
// samples.
#include "filter/iir/engine_check.h"

#include <complex>
#include <limits>

#include "core/fp_env.h"
#include "filter/iir/block.h"
#include "filter/iir/passes.h"
#include "filter/iir/steps.h"
#include "filter/iir/taps.h"

namespace vek::iir {
namespace {

constexpr int kFactor = 4;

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

// The probe: a step of 1/2, then uniform noise in [0, 1). The step shows the bias that a highpass leaves on a constant,
// the noise every frequency, and a lowpass near the unit circle finds either hard. Each part has 24 bits, so every
// type holds it exactly.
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
    return static_cast<float>(seed_ >> 8) * 0x1p-24f;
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
// state's own. Everything lives in the work buffer.
template <int kCount, class T, class Engine, class Step>
bool Compare(GeneralState<T>& state, Engine engine, Step step) {
  const int order = state.delayLength;
  static_assert((kMostProbedOrder + 1) * sizeof(Exact<T>) + (2 * (kMostProbedOrder + kCount) + kCount) * sizeof(T) <=
                kChunk * sizeof(T));
  auto* const line = reinterpret_cast<Exact<T>*>(state.workBuffer);
  T* const x = reinterpret_cast<T*>(line + order + 1);
  T* const y = x + order + kCount;
  ExactRecursion<T> exact(state, line);
  Zero(x, 2 * (order + kCount));
  Zero(state.dlyLine, order);

  Probe probe;
  std::array<Errors<T>, Probe::kSegments> errors;
  for (int segment = 0; segment < Probe::kSegments; ++segment) {
    for (int n = 0; n < Probe::kSegmentLength; n += kCount) {
      for (int i = 0; i < kCount; ++i) x[order + i] = probe.Next<T>(segment);
      engine(x, y);
      for (int i = 0; i < kCount; ++i) {
        const T stepped = step(state, Value<T>::Load(x + order + i)).First();
        errors[segment].Add(y[order + i], stepped, exact.Step(Widened(x[order + i])));
      }
      Move(x + kCount, x, order);
      Move(y + kCount, y, order);
    }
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
    return Compare<kBlockSamples<T>>(state, blocks, [](auto& s, Value<T> v) { return IirBlkStep(s, v); });
  }
  const auto lookAhead = [&](const T* x, T* y) {
    T* const work = y + order + kLookAhead;
    FeedForwardPass(x, work, kLookAhead, state.fwdTaps, order);
    RecursivePass(work, y, kLookAhead, state.recTaps, order, Output<T, T>{});
  };
  if (kind.converts)
    return Compare<kLookAhead>(state, lookAhead, [](auto& s, Value<T> v) { return IirArbStep<OtherData>(s, v); });
  return Compare<kLookAhead>(state, lookAhead, [](auto& s, Value<T> v) { return IirArbStep<T>(s, v); });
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
  // A zero divisor is Init's to report. The tables are built apart from the probe, which keeps the stack as shallow
  // as Init's own building of them.
  constexpr uint32_t kDefault = mxcsr::kDefault, kControl = mxcsr::kControl;
  const auto build = [taps, &state, kind] { return IirArbTaps(taps, state, kind); };
  if (RunGuarded<Restore::kWholeWord>(kDefault, kControl, build) != vekResultOk) return true;
  const X87Guard x87;
  return RunGuarded<Restore::kWholeWord>(kDefault, kControl, [&state, kind] { return CompareEngine(state, kind); });
}

template bool FusedEngineHolds(const float*, GeneralState<float>&, Kind);
template bool FusedEngineHolds(const double*, GeneralState<double>&, Kind);
template bool FusedEngineHolds(const Vek32fc*, GeneralState<Vek32fc>&, Kind);
template bool FusedEngineHolds(const Vek64fc*, GeneralState<Vek64fc>&, Kind);

}  // namespace vek::iir
