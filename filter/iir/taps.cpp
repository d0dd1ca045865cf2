#include "filter/iir/taps.h"

#include <cmath>

#include "filter/iir/block.h"

namespace vek::iir {
namespace {

// The caller gives a section's a0 too.
constexpr int kGivenSectionTaps = kSectionTaps + 1;
constexpr int kSectionA0 = 3;

template <class T>
bool IsZero(const T* tap) {
  const T t = simd::Load<T>(tap);
  if constexpr (ComplexElement<T>) return t.re == 0 && t.im == 0;
  if constexpr (!ComplexElement<T>) return t == 0;
}

// Taps are multiplied by the reciprocal of a0. That of a 32fc is formed and applied in double precision.
template <std::floating_point T>
Value<T> Reciprocal(T a0) {
  return Value<T>::Repeat(1 / a0);
}
Value<Vek64fc> Reciprocal(Vek64fc a0) {
  // An a0 whose square is out of range is first scaled, exactly.
  const auto norm = [](Vek64fc z) { return z.re * z.re + z.im * z.im; };
  const double scale = std::isnormal(norm(a0)) ? 1 : norm(a0) < 1 ? 0x1p600 : 0x1p-600;
  const Vek64fc z{a0.re * scale, a0.im * scale};
  return Value<Vek64fc>::Repeat({z.re / norm(z) * scale, -z.im / norm(z) * scale});
}
Value<Vek64fc> Reciprocal(Vek32fc narrow) {
  const auto a0 = Cast<Vek64fc>(narrow);
  const double scale = 1 / (a0.re * a0.re + a0.im * a0.im);
  return Value<Vek64fc>::Repeat({a0.re * scale, -a0.im * scale});
}

template <class T>
T Normalised(const T* tap, T a0) {
  const auto reciprocal = Reciprocal(a0);
  return Cast<T>((decltype(reciprocal)::Load(tap) * reciprocal).First());
}

// The sections of a 32fc cascade stay in single precision, unless |a0|² is beyond it.
template <class T>
T NormalisedInSection(const T* tap, T a0) {
  if constexpr (std::same_as<T, Vek32fc>) {
    const float norm = static_cast<float>(simd::MulAdd(double{a0.re}, double{a0.re}, double{a0.im} * a0.im));
    const T reciprocal = std::isnormal(norm) ? T{a0.re / norm, -a0.im / norm} : Cast<T>(Reciprocal(a0).First());
    return FusedProduct(Value<T>::Repeat(reciprocal), ValueAt(tap, 0)).First();
  } else {
    return Normalised(tap, a0);
  }
}

template <class T>
T Negated(const T* tap) {
  return (-ValueAt(tap, 0)).First();
}

template <class T>
using Weights = std::array<T, kLookAhead>;

template <class T>
void SetRow(RecRow<T>& row, const Weights<T>& weights) {
  for (int lane = 0; lane < kLookAhead; ++lane) row.Set(lane, weights[lane]);
}

// The weights of y[n - lag] in y[n] to y[n + 3], for the feedback taps a[1] to a[order].
template <bool kFused, class T>
Weights<T> LookAhead(const T* a, int order, int lag) {
  // The negated tap is formed before it is multiplied: clang would otherwise subtract the rounded product instead,
  // which rounds the other way in the directed modes.
  const auto c = [=](int k) { return k <= order ? Value<T>{simd::Pin((-ValueAt(a, k)).v)} : Value<T>{}; };
  const auto plusDirect = [=](Value<T> sum, int k) { return k <= order ? sum + c(k) : sum; };
  const auto plus = [](Value<T> sum, Value<T> x, Value<T> y) { return kFused ? MulAdd(x, y, sum) : sum + x * y; };
  const Value<T> g0 = c(lag);
  if constexpr (kFused && ComplexElement<T>) {
    // A complex section's table is fused throughout: each weight is its direct tap with every product fused into it.
    const auto fused = [=](Value<T> sum, int k, Value<T> g) { return k <= order ? MulAdd(c(k), g, sum) : sum; };
    const Value<T> g1 = fused(c(lag + 1), 1, g0);
    const Value<T> g2 = fused(fused(c(lag + 2), 2, g0), 1, g1);
    const Value<T> g3 = fused(fused(fused(c(lag + 3), 3, g0), 2, g1), 1, g2);
    return {g0.First(), g1.First(), g2.First(), g3.First()};
  } else {
    // The real table keeps the first product of each weight rounded.
    const Value<T> g1 = plusDirect(c(1) * g0, lag + 1);
    const Value<T> g2 = plusDirect(plus(c(2) * g0, c(1), g1), lag + 2);
    const Value<T> g3 = plusDirect(plus(plus(c(2) * g1, c(1), g2), c(3), g0), lag + 3);
    return {g0.First(), g1.First(), g2.First(), g3.First()};
  }
}

// The rows of the feed-forward values hold the impulse response of the feedback, which is 1 and then the weights of
// y[n - 1]. The 32fc kernel adds the values themselves, so there the 1 is left out.
template <class T>
void SetFeedRows(RecRow<T>* rows, const Weights<T>& ofNewest) {
  for (int row = 0; row < RecRowCount<T>(0); ++row) {
    Weights<T> weights{};
    if constexpr (!ComplexElement<T>) weights[row] = 1;
    std::copy_n(ofNewest.begin(), kLookAhead - 1 - row, weights.begin() + row + 1);
    SetRow(rows[row], weights);
  }
}

template <bool kFused, class T>
void BuildLookAhead(const T* a, int order, RecRow<T>* rows) {
  for (int lag = 1; lag <= order; ++lag) SetRow(rows[lag - 1], LookAhead<kFused>(a, order, lag));
  SetFeedRows(rows + order, LookAhead<kFused>(a, order, 1));
}

// The same table for a real single-precision section, from closed forms.
void BuildSectionLookAhead_32f(const float* given, float c1, float c2, RecRow<float>* rows) {
  const float reciprocal = 1 / simd::Load<float>(given + kSectionA0), a2 = simd::Load<float>(given + kSectionA0 + 2);
  const float h2 = simd::MulAdd(c1, c1, c2);
  const float h3 = -(simd::MulSub(reciprocal, a2, h2) * c1);
  const Weights<float> ofNewest{c1, h2, h3, simd::MulAdd(h2, c2, c1 * h3)};
  SetRow(rows[0], ofNewest);
  SetRow<float>(rows[1], {c2, c1 * c2, h2 * c2, simd::MulAdd(c2, c2, h2 * c2) * c1});
  SetFeedRows(rows + kSectionOrder, ofNewest);
}

template <class T>
void BuildSectionTables(const T* given, State<T>& state, ptrdiff_t index) {
  const T *b = state.taps + kSectionTaps * index, *a = b + kSectionOrder;
  const T c1 = Negated(a + 1), c2 = Negated(a + 2);
  for (int k = 0; k <= kSectionOrder; ++k) state.fwdTaps[(kSectionOrder + 1) * index + k].Set(b[k]);
  static_cast<SectionRow<T>*>(state.bqTaps)[index].Set(b[0], b[1], b[2], c1, c2);
  RecRow<T>* rows = state.recTaps + RecRowCount<T>(kSectionOrder) * index;
  if constexpr (std::same_as<T, float>) {
    BuildSectionLookAhead_32f(given, c1, c2, rows);
  } else {
    BuildLookAhead<std::same_as<T, Vek32fc>>(a, kSectionOrder, rows);
  }
}

// Stores normalise(tap, a0) for the five taps of each section, up to the first whose a0, or b0, is zero.
template <class T, class Normalise>
VekResult NormaliseSections(const T* given, State<T>& state, bool refuseZeroB0, Normalise normalise) {
  T* taps = state.taps;
  for (int index = 0; index < state.sectionCount; ++index, given += kGivenSectionTaps) {
    if (IsZero(given + kSectionA0) || (refuseZeroB0 && IsZero(given))) return vekResultZeroDivisor;
    for (int k = 0; k < kGivenSectionTaps; ++k)
      if (k != kSectionA0) *taps++ = normalise(given + k, simd::Load<T>(given + kSectionA0));
  }
  return vekResultOk;
}

}  // namespace

template <class T>
VekResult IirArbTaps(const T* taps, State<T>& state, Kind kind) {
  const int order = state.delayLength;
  const T* denominator = taps + order + 1;
  if (IsZero(denominator)) return vekResultZeroDivisor;
  T *b = state.taps, *a = b + order;
  for (int k = 0; k <= order; ++k) b[k] = Normalised(taps + k, simd::Load<T>(denominator));
  for (int k = 1; k <= order; ++k) a[k] = Normalised(denominator + k, simd::Load<T>(denominator));

  if (kind.RunsOnBlocks(order)) {
    IirBlkMatrices(state);
    return vekResultOk;
  }
  for (int k = 0; k <= order; ++k) state.fwdTaps[k].Set(b[k]);
  BuildLookAhead<std::same_as<T, float>>(a, order, state.recTaps);
  if constexpr (ComplexElement<T>) {
    constexpr int kTaps = StepGroup<T>::kTaps;
    const StepTable<T> table(state.bqTaps);
    table.b0->Set(b[0]);
    for (int k = 0; k < order; ++k) table.groups[k / kTaps].Set(k % kTaps, b[k + 1], Negated(a + k + 1));
  }
  return vekResultOk;
}

template <class T>
VekResult IirBqTaps(const T* taps, State<T>& state) {
  if (VekResult error = NormaliseSections(taps, state, true, NormalisedInSection<T>)) return error;
  for (ptrdiff_t index = 0; index < state.sectionCount; ++index)
    BuildSectionTables(taps + kGivenSectionTaps * index, state, index);
  return vekResultOk;
}

VekResult IirBqDf1Taps_32f(const float* taps, State<float>& state) {
  return NormaliseSections(taps, state, false, [](const float* tap, float a0) {
    return a0 == 1 ? simd::Load<float>(tap) : Normalised(tap, a0);
  });
}

template VekResult IirArbTaps(const float*, State<float>&, Kind);
template VekResult IirArbTaps(const double*, State<double>&, Kind);
template VekResult IirArbTaps(const Vek32fc*, State<Vek32fc>&, Kind);
template VekResult IirArbTaps(const Vek64fc*, State<Vek64fc>&, Kind);
template VekResult IirBqTaps(const float*, State<float>&);
template VekResult IirBqTaps(const double*, State<double>&);
template VekResult IirBqTaps(const Vek32fc*, State<Vek32fc>&);
template VekResult IirBqTaps(const Vek64fc*, State<Vek64fc>&);

}  // namespace vek::iir
