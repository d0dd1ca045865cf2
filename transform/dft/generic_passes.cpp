// The complex passes of the primes above 13. They fuse nothing.
#include "transform/dft/batches.h"
#include "transform/dft/passes.h"
#include "transform/dft/root_sums.h"

namespace vek::dft {
namespace {

// One column, or with Blocked one group of them, at a time: the scratch has room for no more.
template <Direction kDir, Summation kSummation, class T, class Source, class Sink>
void GenericColumns(const DftStage<T>& stage, Source src, Sink dst, T* scratch) {
  // Blocked data keeps several columns in one register, so they have to be transformed together.
  constexpr int kColumns = std::is_same_v<Source, Blocked<const T>> ? kBlockWidth<T> : 1;
  const ptrdiff_t p = stage.radix, m = stage.subLength;
  // In blocks, m must be a multiple of kColumns; GenericPass sees to that by testing subLength.
  for (ptrdiff_t column = 0; column < m; column += kColumns) {
    // Twiddles are stored group by group, p to a column. With p = 17 and one column at a time, leg
    // 3 of column 2 finds its twiddle at 2 * 17 + 3 = 37.
    const Source twiddles = Source{stage.twiddles} + column * p;
    const auto in = [&](ptrdiff_t j) VEK_INLINE_LAMBDA {
      // The legs of a column lie m apart. In a block, column 0 shares its register with others and
      // is multiplied along with them.
      auto x = LoadAt(src + (j * m + column));
      // On its own, column 0 is not multiplied.
      return kColumns == 1 && column == 0 ? x : TwiddledUnfused<kDir>(x, LoadTwiddle(twiddles + j * kColumns));
    };
    // Outputs go to the same p indices that the inputs came from, so a column never overwrites
    // another's input when src and dst are the same memory.
    const auto out = [&](ptrdiff_t k, auto y) VEK_INLINE_LAMBDA { StoreAt(dst + (k * m + column), y); };
    // Input 0 takes no twiddle and is handed over as loaded.
    GenericButterfly<kDir, kSummation>(p, stage.rootTable, scratch, LoadAt(src + column), in, in, out, out);
  }
}

}  // namespace

template <class T, Direction kDir, class Source>
void GenericFirstPass(const DftPlan<T>& plan, Source src, T* dst, T* scratch) {
  // The entry after the last stage describes the first pass itself: its radix is the prime, and
  // its root table serves the butterflies. The last stage proper gives the number of butterflies
  // in a block.
  const DftStage<T>& pass = plan.stages[plan.lastStage + 1];
  const ptrdiff_t p = pass.radix, legStep = FirstPassLegStep(plan);
  // The output step is p, not 2 * p as for the kernels that store through a plain pointer, because
  // Interleaved advances by whole elements. The spectra are interleaved whatever the layout of the
  // source.
  ForEachFirstPassBatch<1>(plan, 0, plan.stages[plan.lastStage].radix, p, [&](auto sample, auto spectrum) {
    GenericTransform<kDir, false>(p, pass.rootTable, scratch, src + sample[0], legStep,
                                  Interleaved<T>{dst} + spectrum[0]);
  });
}

template <class T, Direction kDir, class Sink>
void GenericPass(const DftStage<T>& stage, const T* src, Sink dst, T* scratch) {
  constexpr Summation kBlockSummation = std::is_same_v<T, float> ? Summation::kFromFirst : Summation::kFirstLast;
  // The length of the sub-transforms decides how the data from the pass before is laid out, so it
  // must be read by the same test: in blocks if IsBlocked holds, else interleaved.
  if (!IsBlocked<T>(stage.subLength)) {
    GenericColumns<kDir, kColumnSummation<T>>(stage, Interleaved<const T>{src}, dst, scratch);
  } else if constexpr (std::is_same_v<Sink, Interleaved<T>>) {
    // The sink is viewed as blocks over the same parts, so the output keeps the layout of the
    // input.
    GenericColumns<kDir, kBlockSummation>(stage, Blocked<const T>{src}, Blocked<T>{dst.parts}, scratch);
  } else {
    // A Separate sink takes the blocks as they are, real parts to one array and imaginary parts to
    // the other.
    GenericColumns<kDir, kBlockSummation>(stage, Blocked<const T>{src}, dst, scratch);
  }
}

// The template bodies are visible only in this file, so each combination used elsewhere needs its
// line here to link.
template void GenericFirstPass<float, kForward>(const DftPlan<float>&, Interleaved<const float>, float*, float*);
template void GenericFirstPass<float, kInverse>(const DftPlan<float>&, Interleaved<const float>, float*, float*);
template void GenericFirstPass<double, kForward>(const DftPlan<double>&, Interleaved<const double>, double*, double*);
template void GenericFirstPass<double, kInverse>(const DftPlan<double>&, Interleaved<const double>, double*, double*);
template void GenericFirstPass<float, kForward>(const DftPlan<float>&, Separate<const float>, float*, float*);
template void GenericFirstPass<float, kInverse>(const DftPlan<float>&, Separate<const float>, float*, float*);
template void GenericFirstPass<double, kForward>(const DftPlan<double>&, Separate<const double>, double*, double*);
template void GenericFirstPass<double, kInverse>(const DftPlan<double>&, Separate<const double>, double*, double*);
template void GenericPass<float, kForward>(const DftStage<float>&, const float*, Interleaved<float>, float*);
template void GenericPass<float, kInverse>(const DftStage<float>&, const float*, Interleaved<float>, float*);
template void GenericPass<double, kForward>(const DftStage<double>&, const double*, Interleaved<double>, double*);
template void GenericPass<double, kInverse>(const DftStage<double>&, const double*, Interleaved<double>, double*);
template void GenericPass<float, kForward>(const DftStage<float>&, const float*, Separate<float>, float*);
template void GenericPass<float, kInverse>(const DftStage<float>&, const float*, Separate<float>, float*);
template void GenericPass<double, kForward>(const DftStage<double>&, const double*, Separate<double>, double*);
template void GenericPass<double, kInverse>(const DftStage<double>&, const double*, Separate<double>, double*);

}  // namespace vek::dft
