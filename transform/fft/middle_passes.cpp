/*
 * Runs passes chosen at run time through a compile-time table of routines, each with its radix and
 * span fixed, so that the plan alone decides both the routine and its twiddles.
 */
#include "transform/fft/middle_passes.h"

#include <algorithm>

#include "transform/fft/pass_plan.h"

namespace vek::fft {
namespace {

// By order and pass. The orders have most of them in common.
template <class T, Direction kDir>
constexpr auto kMiddlePasses = [] {
  std::array<std::array<void (*)(Runs<T>, ptrdiff_t, const T*), PassPlan::kMaxPasses>, kPassPlans<T>.size()> table{};
  Unroll<table.size()>([&](auto order) {
    // The last pass gets no entry. The maximum turns the -1 of an empty plan into 0.
    Unroll<std::max(kPassPlans<T>[order].count - 1, 0)>([&](auto i) {
      constexpr PassPlan::Entry kPass = kPassPlans<T>[decltype(order)::value].passes[i];
      table[order][i] = MiddlePass<kDir, kPass.radix, kPass.span, T>;
    });
  });
  return table;
}();

}  // namespace

// `end` must not exceed the plan's count less one, because the entries from there on are null.
// Equal bounds do nothing.
template <Direction kDir, class T>
void MiddlePasses(int order, int first, int end, Runs<T> data, ptrdiff_t count, const T* twiddles) {
  const PassPlan& plan = kPassPlans<T>[order];
  for (int pass = first; pass < end; ++pass)
    kMiddlePasses<T, kDir>[order][pass](data, count, twiddles + plan.Section(plan.passes[pass]));
}

template void MiddlePasses<kForward>(int, int, int, Runs<float>, ptrdiff_t, const float*);
template void MiddlePasses<kInverse>(int, int, int, Runs<float>, ptrdiff_t, const float*);
template void MiddlePasses<kForward>(int, int, int, Runs<double>, ptrdiff_t, const double*);
template void MiddlePasses<kInverse>(int, int, int, Runs<double>, ptrdiff_t, const double*);

}  // namespace vek::fft
