/*
 * Supplies quarter-wave sine tables and the twiddle records read out of them. The coarse table is
 * a compile-time constant, while a finer one is computed by vector math routines into memory that
 * the caller owns. Either may go to the twiddle builder, which looks every root up, so the table's
 * order must not be below that of any pass.
 */
#include "transform/fft/tables.h"

#include <algorithm>
#include <numbers>

#include "core/unit_root.h"
#include "transform/fft/pass_plan.h"
#include "vecmath/dispatch.h"

namespace vek::fft {
namespace {

template <class T>
constexpr auto kStoredSines = [] {
  std::array<T, PointCount(kStoredSineOrder - 2) + 1> sines;
  for (size_t k = 0; k < sines.size(); ++k) sines[k] = static_cast<T>(UnitRoot(k, PointCount(kStoredSineOrder)).sin);
  return sines;
}();

}  // namespace

template <class T>
SineTable<T> QuarterSineTable() {
  return {kStoredSines<T>.data(), kStoredSineOrder};
}

// Past an eighth of a turn it takes the cosine of the complement, so that no angle exceeds π/4.
template <class T>
SineTable<T> FftSineTableBuild(int order, T* out) {
  // For order 5 the quarter is 8 and the eighth 4: out[0] to out[4] become sines of 0 to 4 steps,
  // and out[5] to out[8] cosines of 3 down to 0 steps, ending on 1.
  const int quarter = PointCount(order - 2), eighth = quarter / 2;
  const double step = 2 * std::numbers::pi / PointCount(order);
  for (int k = 0; k <= quarter; ++k) out[k] = static_cast<T>(step * std::min(k, quarter - k));
  T* const upper = out + eighth + 1;
  if constexpr (kIsSingle<T>) {
    VecMathDispatchSinHi_32f(out, out, eighth + 1);
    VecMathDispatchCosHi_32f(upper, upper, eighth);
  } else {
    VecMathDispatchSinHi_64f(out, out, eighth + 1);
    VecMathDispatchCosHi_64f(upper, upper, eighth);
  }
  return {out, order};
}

template <class T>
T* FftTwiddleBuild(int order, SineTable<T> sines, T* out) {
  const PassPlan& plan = kPassPlans<T>[order];
  T* record = out;
  for (int pass = 0; pass < plan.count; ++pass) {
    const auto [radix, span] = plan.passes[pass];
    const int width = std::min(span, kRunLength<T>);
    for (ptrdiff_t first = 0; first < span; first += width)
      record = sines.WriteRecord(first, width, radix - 1, OrderOf(radix * span), record);
  }
  // The end is that of the reserved area, not of the last record, so what follows has a place
  // independent of the plan.
  return out + 2 * PointCount(order);
}

template SineTable<float> QuarterSineTable();
template SineTable<double> QuarterSineTable();
template SineTable<float> FftSineTableBuild(int, float*);
template SineTable<double> FftSineTableBuild(int, double*);
template float* FftTwiddleBuild(int, SineTable<float>, float*);
template double* FftTwiddleBuild(int, SineTable<double>, double*);

}  // namespace vek::fft
