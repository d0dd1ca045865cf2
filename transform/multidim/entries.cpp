/*
 * Turns the untyped arguments of a compute call into typed pointers and passes them to the code
 * that runs the transform. ComputeEntryOf picks the function by domain and direction. That
 * function applies the offsets, decides where the output goes, and then tries a single-line
 * kernel, a two-dimensional kernel and the general loops, in that order. WorkArenaBytes sizes the
 * memory those loops take, so a change in what they take must be matched there.
 */
#include "transform/multidim/entries.h"

#include <algorithm>

#include "simd/memory.h"
#include "transform/multidim/loops.h"

namespace vek::multidim {
namespace {

// The level kernels use the work memory from its start, and the arena lies behind their part.
template <class T>
Call<T> CallOf(const TransformLevel& top, Direction direction, uint8_t* work) {
  return {top, direction, work, WorkArena(work, top.maxWorkBytes, top.workArenaBytes)};
}

// Null, from a clear flag or an empty kernel slot, sends the callers on to the loops.
LevelKernel TwoDimKernelOf(const TransformLevel& top, Direction direction) {
  if (!(top.flags & kFlagTwoDimensions)) return nullptr;
  return direction == kForward ? top.twoDimFwdKernel : top.twoDimInvKernel;
}

// In place, only a single line is written to the output argument.
bool IgnoresOutput(const TransformLevel& top) { return IsInPlace(top) && !IsSingleLine(top); }

// The offset counts elements of E, not bytes: 3 moves a Complex<float> pointer by 24 bytes.
// Callers therefore choose E to match the unit of the offset.
template <class E>
E* At(void* array, int64_t offset) {
  return static_cast<E*>(array) + offset;
}

template <class T>
DescriptorStatus ComputeSplit(const Call<T>& call, void* inRe, void* inIm, void* outRe, void* outIm) {
  const TransformLevel& top = call.top;
  const SplitArrays<T> in{At<T>(inRe, top.inOffset), At<T>(inIm, top.inOffset)};
  // In place with more than one line, outRe, outIm and outOffset are not used at all.
  SplitArrays<T> out =
      IgnoresOutput(top) ? in : SplitArrays<T>{At<T>(outRe, top.outOffset), At<T>(outIm, top.outOffset)};
  if (IsSingleLine(top)) return call.ComplexKernel(top)(&in, &out);
  if (LevelKernel plane = TwoDimKernelOf(top, call.direction)) return plane(&in, &out, &top, call.work);
  return SplitLoop(call, in, out);
}

template <class T, Direction kDir>
DescriptorStatus ComputeComplex(const TransformLevel* top, void* arg1, void* arg2, void* arg3, void* arg4,
                                uint8_t* work) {
  const Call<T> call = CallOf<T>(*top, kDir, work);
  if (IsSplit(*top)) return ComputeSplit(call, arg1, arg2, arg3, arg4);
  Complex<T>* const in = At<Complex<T>>(arg1, top->inOffset);
  Complex<T>* const out = IgnoresOutput(*top) ? in : At<Complex<T>>(arg2, top->outOffset);
  if (IsSingleLine(*top)) return call.ComplexKernel(*top)(in, out);
  if (LevelKernel plane = TwoDimKernelOf(*top, kDir)) return plane(in, out, top, work);
  return ComplexLoop(call, in, out);
}

template <class T, Direction kDir>
DescriptorStatus ComputeReal(const TransformLevel* top, void* arg1, void* arg2, void* formatCode, void*,
                             uint8_t* work) {
  // One dimension takes its format from the call, and counts both offsets in reals.
  const bool oneDimension = top->flags & kFlagOneDimension;
  if (oneDimension && !formatCode) return DescBadArgument;
  const auto format = oneDimension ? RealFormatOfCode(simd::Load<uint64_t>(formatCode)) : PlannedFormat(*top);
  if (!format) return DescBadFormat;
  // The number of reals per step of the spectrum's offset. It applies to the output going forward
  // and to the input going back: a forward half spectrum in two dimensions with outOffset 5 starts
  // 10 reals in.
  const int spectrumUnit = oneDimension || IsPacked(*top) ? 1 : 2;

  T* const in = At<T>(arg1, top->inOffset * (kDir == kInverse ? spectrumUnit : 1));
  const int64_t outOffset = top->outOffset * (kDir == kForward ? spectrumUnit : 1);
  // In place, packed data start where the input does and outOffset is ignored. A half spectrum
  // keeps its own offset from arg1, so in and out may differ even then.
  T* const out = !IgnoresOutput(*top) ? At<T>(arg2, outOffset) : IsPacked(*top) ? in : At<T>(arg1, outOffset);
  if (IsSingleLine(*top)) return RealLevelKernel<T>(kDir, *format)(in, out, top, work);
  if (LevelKernel plane = TwoDimKernelOf(*top, kDir)) return plane(in, out, top, work);

  const Call<T> call = CallOf<T>(*top, kDir, work);
  if (IsPacked(*top)) return PackedLoop(call, *format, in, out);
  return kDir == kForward ? HalfSpectrumLoop<T>(call, in, AsComplex(out))
                          : HalfSpectrumLoop<T>(call, AsComplex(in), out);
}

// The largest scratch of a pass. Each pass has one block of lines, and no block has more lines than the batch.
template <class T>
int64_t BlockBytes(const TransformLevel& top) {
  if (top.workingRank == 1 && HasUnitStrides(top) && top.inDistance != 1) return 0;
  int64_t most = 0;
  for (const TransformLevel* level = &top; level; level = level->nextLevel) {
    int64_t lines = std::clamp<int64_t>(top.transformCount, 1, kBlockWidth<T>);
    // A pass along one level has as many lines as the batch times the other lengths, capped at the
    // block width. For lengths 2, 3 and 100 and a batch of 1, the pass over 100 has 6 lines if the
    // width is at least that.
    for (const TransformLevel* other = &top; other && lines < kBlockWidth<T>; other = other->nextLevel)
      if (other != level) lines = std::min<int64_t>(WorkArena::Product(lines, other->length), kBlockWidth<T>);
    most = std::max(most, lines * ScratchPitch(WorkArena::BytesOf<Complex<T>>(level->length), 1));
  }
  return most + (IsSplit(top) ? kSplitLineAlignment : 0);
}

// The copies of the half spectrum: in place those of the batch and of a plane, and otherwise the inverse's of one
// transform.
template <class T>
int64_t HalfSpectrumBytes(const TransformLevel& top) {
  int64_t elements = 1, planeElements = 0;
  for (const TransformLevel* level = &top; level; level = level->nextLevel) {
    elements = WorkArena::Product(elements, level->halfLength);
    if (level->levelIndex == 1) planeElements = elements;
  }
  if (!IsInPlace(top)) return top.workingRank > 2 ? WorkArena::BytesOf<Complex<T>>(elements) : 0;
  // The copy of the batch and the temporary plane of an inverse can be in use together, so they
  // add up. With halfLength 5, 8 and 4 and a batch of 3, that is 480 + 40 elements. In one
  // dimension planeElements stays 0.
  return WorkArena::BytesOf<Complex<T>>(WorkArena::Product(elements, top.transformCount)) +
         WorkArena::BytesOf<Complex<T>>(planeElements);
}

}  // namespace

template <class T>
ComputeEntry ComputeEntryOf(TransformDomain domain, Direction direction) {
  // Any domain but DomainReal gets the complex entry, and any direction but kForward the inverse.
  if (domain == DomainReal) return direction == kForward ? ComputeReal<T, kForward> : ComputeReal<T, kInverse>;
  return direction == kForward ? ComputeComplex<T, kForward> : ComputeComplex<T, kInverse>;
}

template <class T>
int64_t WorkArenaBytes(const TransformLevel& top) {
  if (top.workingRank < 1 || top.transformCount < 1 || IsSingleLine(top)) return 0;
  const bool halfSpectrum = top.domain == DomainReal && !IsPacked(top);
  // The direction is not known here, so the size covers both. Packed real data need only the block
  // of lines.
  const int64_t bytes = BlockBytes<T>(top) + (halfSpectrum ? HalfSpectrumBytes<T>(top) : 0);
  // The slack is added only to a size above 0, so that 0 still means that no arena is needed.
  return bytes ? bytes + WorkArena::kSlack : 0;
}

template ComputeEntry ComputeEntryOf<float>(TransformDomain, Direction);
template ComputeEntry ComputeEntryOf<double>(TransformDomain, Direction);
template int64_t WorkArenaBytes<float>(const TransformLevel&);
template int64_t WorkArenaBytes<double>(const TransformLevel&);

}  // namespace vek::multidim
