/*
 * Runs complex transforms of any rank and batch by breaking them into passes of one-dimensional
 * kernels. The interleaved entry picks a route: some batches of adjacent transforms go level by
 * level, a single dimension goes to a line batch, and the rest are done one transform at a time.
 * There the first pass carries the data from input to output, and each later pass works on the
 * output alone. The split entry handles one dimension only and drives the kernel itself.
 */
#include <type_traits>

#include "transform/multidim/loops.h"

namespace vek::multidim {
namespace {

// Lines shorter than this are worth moving in groups.
constexpr int kGroupedLengthLimit = 1024, kGroupSize = 4;

// The lines in a block of the pass along `level`, whose columns lie `distance` apart.
template <class T>
int ColumnWidth(const Call<T>& call, const TransformLevel& level, int64_t distance) {
  constexpr int kFull = kBlockWidth<T>;
  // The order of the tests matters. Adjacent columns take the full width whatever the type, and
  // other columns of floats take half. For doubles out of place it is full again, while in place
  // dimension 1 goes column by column and later ones halve the width only for the inverse.
  if (distance == 1) return kFull;
  if (std::is_same_v<T, float>) return kFull / 2;
  if (!IsInPlace(call.top)) return kFull;
  if (level.levelIndex == 1) return 1;
  return call.direction == kInverse ? kFull / 2 : kFull;
}

// The longest run of levels below `level` whose points are evenly spaced, so that one pass takes them all as columns.
ColumnRun PackedPrefix(const TransformLevel& top, const TransformLevel& level, Layout stride) {
  ColumnRun run{1, top.length};
  for (const TransformLevel* next = top.nextLevel; next != &level; next = next->nextLevel) {
    // With lengths 8, 6, 4 and strides 1, 8, 48, a pass along a fourth dimension gets 3 levels and
    // 192 columns. Were the second stride 10, the run would end at once with 1 level and 8
    // columns.
    if (stride(*next) != stride(top) * run.columns) break;
    run = {run.levels + 1, next->runProduct};
  }
  return run;
}

// Dimensions 0 and 1 of one plane; the second in the output.
template <class T, class C = Complex<T>>
DescriptorStatus PlanePass(const Call<T>& call, Volume<const C> src, Volume<C> dst) {
  const TransformLevel &top = call.top, &second = *top.nextLevel;
  const DescriptorStatus status = LinePass(call.ComplexKernel(top), src.Along(top, top.length, second),
                                           dst.Along(top, top.length, second), second.length);
  // A second dimension of length 1 needs no pass: its transform changes nothing, and PlaceScales
  // gives it no scale.
  if (status || second.length < 2) return status;
  const Lines<C> columns = dst.Along(second, second.length, top);
  return BlockPass(call.ComplexKernel(second), columns, columns, top.length,
                   ColumnBlocks<T>(ColumnWidth(call, second, columns.distance)));
}

// One transform of two dimensions or more.
template <class T, class C = Complex<T>>
DescriptorStatus Transform(const Call<T>& call, Volume<const C> src, Volume<C> dst) {
  const TransformLevel& top = call.top;
  DescriptorStatus status = ForEachPlane(top, src, dst, [&](auto from, auto to) { return PlanePass(call, from, to); });
  for (const TransformLevel* level = top.nextLevel->nextLevel; level && !status; level = level->nextLevel) {
    if (level->length == 1) continue;
    status = DimensionPass(call, *level, dst.ReadOnly(), dst, PackedPrefix(top, *level, dst.stride),
                           ColumnWidth(call, *level, dst.stride(top)));
  }
  return status;
}

// Transforms that are 1 apart are adjacent columns, along every level.
template <class T, class C = Complex<T>>
DescriptorStatus LevelBatchPass(const Call<T>& call, const TransformLevel& level, Volume<const C> src, Volume<C> dst) {
  return Sweep({0, &LastLevel(level), &level}, src, dst, [&](auto from, auto to) {
    return BlockPass(call.ComplexKernel(level), Lines<const C>{from.data, level.length, from.stride(level), 1},
                     Lines<C>{to.data, level.length, to.stride(level), 1}, call.top.transformCount, ColumnBlocks<T>());
  });
}

// A batch of one dimension. Out of place, a side with stride 1 may serve as the scratch.
template <class T, class C = Complex<T>>
DescriptorStatus LineBatch(const Call<T>& call, Lines<C> src, Lines<C> dst) {
  const TransformLevel& top = call.top;
  const LineKernel kernel = call.ComplexKernel(top);
  const int64_t count = top.transformCount;
  if (IsInPlace(top) || HasUnitStrides(top)) return LinePass(kernel, src, dst, count);

  const Blocking groups{top.length < kGroupedLengthLimit ? kGroupSize : 1, Remainder::kSingly, OnFailure::kCombine,
                        kRecordAlignment};
  // Gathers each group straight into its final lines and transforms it there, so no separate
  // scratch is needed.
  if (dst.stride == 1) {
    return ForEachBlock(count, groups, [&](int64_t first, int64_t width) {
      src.Gather(first, width, dst.Line(first), dst.distance);
      return RunBlock(kernel, dst.Line(first), dst.distance, width, groups.onFailure);
    });
  }
  // The mirror case overwrites the input, hence the option. Scattering is skipped for a group
  // whose kernels failed.
  if (src.stride == 1 && (top.options.optionBits & OptionReuseInput)) {
    return ForEachBlock(count, groups, [&](int64_t first, int64_t width) {
      const DescriptorStatus status = RunBlock(kernel, src.Line(first), src.distance, width, groups.onFailure);
      if (!status) dst.Scatter(first, width, src.Line(first), src.distance);
      return status;
    });
  }
  return BlockPass(kernel, src, dst, count, groups);
}

}  // namespace

template <class T>
DescriptorStatus ComplexLoop(const Call<T>& call, Complex<T>* in, Complex<T>* out) {
  using C = Complex<T>;
  const TransformLevel& top = call.top;
  // An empty batch succeeds without touching either array.
  if (top.workingRank < 1 || top.transformCount < 1) return DescOk;
  const Volume<const C> src{in, InputLayout};
  const Volume<C> dst{out, OutputLayoutOf(top)};
  const int64_t outDistance = OutputDistanceOf(top);

  // A length of 1 at the top is left to the routes below. The second dimension, if there is one,
  // runs within the output, as its input is the result of the first pass.
  if (top.inDistance == 1 && outDistance == 1 && top.length != 1 && top.workingRank <= 2) {
    const DescriptorStatus status = LevelBatchPass(call, top, src, dst);
    return status || !top.nextLevel ? status : LevelBatchPass(call, *top.nextLevel, dst.ReadOnly(), dst);
  }
  // Must come before the loop below, as Transform takes a second level for granted.
  if (top.workingRank == 1) {
    return LineBatch(call, Lines<C>{in, top.length, top.inStride, top.inDistance},
                     Lines<C>{out, top.length, dst.stride(top), outDistance});
  }
  return ForEach(top.transformCount,
                 [&](int64_t t) { return Transform(call, src.Moved(t * top.inDistance), dst.Moved(t * outDistance)); });
}

template <class T>
DescriptorStatus SplitLoop(const Call<T>& call, SplitArrays<T> in, SplitArrays<T> out) {
  const TransformLevel& top = call.top;
  if (top.workingRank != 1) return DescBadFormat;
  const int64_t n = top.length, outStride = OutputLayoutOf(top)(top), outDistance = OutputDistanceOf(top);
  LineKernel kernel = call.ComplexKernel(top);

  SplitArrays<T> scratch{};
  if (outStride != 1) {
    // With a = kSplitLineAlignment / sizeof(T), im starts at least n + 1 and at most n + a values
    // in, so its n values end within the 2n + a taken here. Only a strided output needs this, and
    // one pair of lines then serves the whole batch.
    scratch.re = kernel.arena.template Take<T>(2 * n + kSplitLineAlignment / sizeof(T));
    if (!scratch.re) return DescNoMemory;
    scratch.im = AlignUp<T>(scratch.re + n + 1, kSplitLineAlignment);
  }

  return ForEach(top.transformCount, [&](int64_t t) {
    const SplitArrays<T> src{in.re + t * top.inDistance, in.im + t * top.inDistance};
    SplitArrays<T> dst{out.re + t * outDistance, out.im + t * outDistance};
    if (top.inStride == 1 && outStride == 1) return kernel(&src, &dst);

    // An output line with stride 1 serves as the working copy itself: the gather fills it, and the
    // kernel then runs in place on it.
    SplitArrays<T> line = outStride == 1 ? dst : scratch;
    for (auto part : {&SplitArrays<T>::re, &SplitArrays<T>::im})
      StridedGather(n, 1, line.*part, 0, src.*part, top.inStride, 0);
    const DescriptorStatus status = kernel(&line, &line);
    if (outStride != 1)
      for (auto part : {&SplitArrays<T>::re, &SplitArrays<T>::im})
        StridedScatter(n, 1, line.*part, 0, dst.*part, outStride, 0);
    return status;
  });
}

template DescriptorStatus ComplexLoop(const Call<float>&, Vek32fc*, Vek32fc*);
template DescriptorStatus ComplexLoop(const Call<double>&, Vek64fc*, Vek64fc*);
template DescriptorStatus SplitLoop(const Call<float>&, SplitArrays<float>, SplitArrays<float>);
template DescriptorStatus SplitLoop(const Call<double>&, SplitArrays<double>, SplitArrays<double>);

}  // namespace vek::multidim
