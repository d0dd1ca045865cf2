// The order in which the complex passes run: decimation in time, depth first until a block is small.
#include <array>

#include "transform/dft/mixed.h"
#include "transform/dft/passes.h"

namespace vek {
namespace dft {
namespace {

// The passes from the first to the one after `level`, each over all of `data`.
template <class T, Direction kDir, class Source>
VEK_INLINE void RunBreadthFirst(const DftPlan<T>& plan, int level, Source src, T* data, T* scratch) {
  FirstPass<T, kDir>(plan, src, data, scratch);
  for (int j = plan.lastStage; j > level; --j) InnerPass<T, kDir>(plan.stages[j], data, scratch);
}

// The signed copies of the stages after the first that have them, or null.
template <class T>
using SignedCopies = std::array<const T*, kMaxDftStages>;

// Leaves in `data` the sub-transforms that stage `level` combines.
template <class T, Direction kDir, class Source>
void PrepareStage(const DftPlan<T>& plan, int level, Source src, T* data, T* scratch, const SignedCopies<T>& copies) {
  const DftStage<T>& stage = plan.stages[level];
  if (level < plan.lastStage && IsDepthFirst(stage)) {
    const DftStage<T>& next = plan.stages[level + 1];
    for (ptrdiff_t i = 0; i < stage.radix; ++i) {
      T* const block = data + 2 * i * stage.subLength;
      PrepareStage<T, kDir>(plan, level + 1, src + i * stage.stride, block, scratch, copies);
      if (copies[level + 1]) {
        SignedInnerPass<T, kDir>(next, block, copies[level + 1]);
      } else {
        InnerPass<T, kDir>(next, block, scratch);
      }
    }
  } else {
    RunBreadthFirst<T, kDir>(plan, level, src, data, scratch);
  }
}

// A signed copy pays where its stage runs often enough to win back the cost of making it, and where it stays in the
// first level of the caches beside the data of its pass.
inline constexpr ptrdiff_t kMinSignedRuns = 8;
inline constexpr ptrdiff_t kMaxSignedCopyBytes = 16384;

// The stages after the first run once for each block of the stage before, and those of one block take the signed
// copies of their twiddles, made in `room` as far as its length allows. Without room (null) none do.
template <class T, Direction kDir, class Source>
[[gnu::noinline]] void PrepareDepthFirst(const DftPlan<T>& plan, Source src, T* data, T* scratch, T* room) {
  SignedCopies<T> copies;
  const ptrdiff_t n = BlockLength(plan.stages[0]);
  ptrdiff_t roomLength = room ? 2 * n : 0;
  for (int j = 1; j <= plan.lastStage; ++j) {
    const DftStage<T>& stage = plan.stages[j];
    const ptrdiff_t length = SignedTwiddleLength(stage);
    copies[j] = nullptr;
    if (!HasSignedPass(stage) || BlockLength(stage) * kMinSignedRuns > n ||
        length * ptrdiff_t{sizeof(T)} > kMaxSignedCopyBytes || length > roomLength)
      continue;
    FillSignedTwiddles<T, kDir>(stage, room);
    copies[j] = room;
    room += length;
    roomLength -= length;
  }
  PrepareStage<T, kDir>(plan, 0, src, data, scratch, copies);
}

// A short plan runs pass after pass, without the frame of the recursion. With `spare`, scratch is the start of a work
// buffer that holds no data, and a long plan keeps the signed copies there, with its scratch after them.
template <class T, Direction kDir, class Source, class Sink>
void Transform(const DftPlan<T>& plan, Source src, T* data, Sink dst, T* scratch, bool spare = false) {
  if (IsDepthFirst(plan.stages[0])) {
    T* const room = spare ? scratch : nullptr;
    if (spare) scratch = AlignUp<T>(room + 2 * BlockLength(plan.stages[0]));
    PrepareDepthFirst<T, kDir>(plan, src, data, scratch, room);
  } else {
    RunBreadthFirst<T, kDir>(plan, 0, src, data, scratch);
  }
  LastPass<T, kDir>(plan.stages[0], data, dst, scratch);
}

// The same with the data between passes in the work buffer, and the scratch after them.
template <class T, Direction kDir, class Source, class Sink>
void TransformThroughWork(const DftPlan<T>& plan, Source src, Sink dst, uint8_t* work) {
  T* const data = reinterpret_cast<T*>(work);
  Transform<T, kDir>(plan, src, data, dst, AlignUp<T>(data + 2 * BlockLength(plan.stages[0])));
}

}  // namespace
}  // namespace dft

template <class T, Direction kDir>
void DftMixed(const DftPlan<T>& plan, const Complex<T>* src, Complex<T>* dst, uint8_t* work) {
  const dft::Interleaved<const T> from{AsParts(src)};
  const dft::Interleaved<T> to{AsParts(dst)};
  if (src == dst) return dft::TransformThroughWork<T, kDir>(plan, from, to, work);
  dft::Transform<T, kDir>(plan, from, to.parts, to, reinterpret_cast<T*>(work), true);
}

template <class T, Direction kDir>
void DftMixedSplit(const DftPlan<T>& plan, const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, uint8_t* work) {
  dft::TransformThroughWork<T, kDir>(plan, dft::Separate<const T>{srcRe, srcIm}, dft::Separate<T>{dstRe, dstIm}, work);
}

template void DftMixed<float, kForward>(const DftPlan<float>&, const Vek32fc*, Vek32fc*, uint8_t*);
template void DftMixed<float, kInverse>(const DftPlan<float>&, const Vek32fc*, Vek32fc*, uint8_t*);
template void DftMixed<double, kForward>(const DftPlan<double>&, const Vek64fc*, Vek64fc*, uint8_t*);
template void DftMixed<double, kInverse>(const DftPlan<double>&, const Vek64fc*, Vek64fc*, uint8_t*);
template void DftMixedSplit<float, kForward>(const DftPlan<float>&, const float*, const float*, float*, float*,
                                             uint8_t*);
template void DftMixedSplit<float, kInverse>(const DftPlan<float>&, const float*, const float*, float*, float*,
                                             uint8_t*);
template void DftMixedSplit<double, kForward>(const DftPlan<double>&, const double*, const double*, double*, double*,
                                              uint8_t*);
template void DftMixedSplit<double, kInverse>(const DftPlan<double>&, const double*, const double*, double*, double*,
                                              uint8_t*);

}  // namespace vek
