#include <type_traits>

#include "core/fill.h"
#include "transform/multidim/loops.h"
#include "transform/multidim/packed_row.h"

namespace vek::multidim {
namespace {

using enum RealFormat;

// The elements along dimension 0, on the real side or the complex one.
template <class E>
int64_t RowLength(const TransformLevel& top) {
  return ComplexElement<E> ? top.halfLength : top.length;
}

// The rows of a plane, or the one row of a transform of one dimension.
template <class E>
Lines<E> RowsOf(const TransformLevel& top, Volume<E> plane) {
  return plane.Along(top, RowLength<E>(top), top.nextLevel ? *top.nextLevel : top);
}

template <class T, class In, class Out>
DescriptorStatus RowPass(const Call<T>& call, Volume<In> src, Volume<Out> dst) {
  const TransformLevel& top = call.top;
  const bool writeBack = !top.nextLevel && std::is_same_v<T, double>;
  return LinePass(call.RealKernel(top), RowsOf(top, src), RowsOf(top, dst), top.nextLevel ? top.nextLevel->length : 1,
                  writeBack ? OnFailure::kWriteBack : OnFailure::kStop);
}

// Calls body(strided, contiguous) for each row of a volume and of its copy.
template <class E, class Copied>
void ForEachRow(const TransformLevel& top, Volume<E> volume, Volume<Copied> copy, const auto& body) {
  Sweep({1, &LastLevel(top)}, volume, copy, [&](auto row, auto copied) {
    body(RowsOf(top, row), copied.data);
    return DescOk;
  });
}

template <class E>
void CopyAside(const TransformLevel& top, Volume<const E> src, Volume<E> copy) {
  ForEachRow(top, src, copy, [](auto row, E* copied) { row.Gather(0, 1, copied, 0); });
}

// Takes room for the dense half spectra of `count` transforms, which no later pass of the call will then take.
template <class T>
Volume<Complex<T>> TakeHalfSpectra(Call<T>& call, int64_t count) {
  return {call.arena.template Take<Complex<T>>(WorkArena::Product(count, call.top.halfRunProduct)), DenseHalfLayout};
}

template <class T, class C = Complex<T>>
DescriptorStatus HalfDimensionPass(const Call<T>& call, const TransformLevel& level, Volume<const C> src, Volume<C> dst,
                                   int width = kBlockWidth<T>) {
  return DimensionPass(call, level, src, dst, {1, call.top.halfLength}, width);
}

// ---- Forward: dimension 0, and then the others in order.

template <class T, class C = Complex<T>>
DescriptorStatus HalfPlaneFwd(const Call<T>& call, Volume<const T> src, Volume<C> dst) {
  const TransformLevel &top = call.top, &second = *top.nextLevel;
  const DescriptorStatus status = RowPass(call, src, dst);
  if (status || second.length < 2) return status;
  const Lines<C> columns = dst.Along(second, second.length, top);
  return BlockPass(call.ComplexKernel(second), columns, columns, top.halfLength,
                   ColumnBlocks<T>(columns.distance == 1 ? kBlockWidth<T> : 1));
}

template <class T, class C = Complex<T>>
DescriptorStatus AllPlanesFwd(const Call<T>& call, Volume<const T> src, Volume<C> dst) {
  return ForEachPlane(call.top, src, dst, [&](auto from, auto to) { return HalfPlaneFwd(call, from, to); });
}

// One transform, whose data lie apart or in the padded layout.
template <class T>
DescriptorStatus Transform(const Call<T>& call, Volume<const T> src, Volume<Complex<T>> dst) {
  const TransformLevel& top = call.top;
  if (top.workingRank == 1) return RowPass(call, src, dst);
  const int width = IsInPlace(top) && top.outStride != 1 ? kBlockWidth<T> / 2 : kBlockWidth<T>;
  DescriptorStatus status = AllPlanesFwd(call, src, dst);
  for (const TransformLevel* level = top.nextLevel->nextLevel; level && !status; level = level->nextLevel)
    if (level->length != 1) status = HalfDimensionPass(call, *level, dst.ReadOnly(), dst, width);
  return status;
}

// One transform of two or three dimensions, whose data overlap: only the pass over the last leaves the buffer.
template <class T>
DescriptorStatus TransformViaBuffer(const Call<T>& call, Volume<const T> src, Volume<Complex<T>> buffer,
                                    Volume<Complex<T>> dst) {
  const TransformLevel &top = call.top, &last = LastLevel(top);
  const bool plane = top.workingRank == 2;
  if (DescriptorStatus status = plane ? RowPass(call, src, buffer) : AllPlanesFwd(call, src, buffer)) return status;
  if (last.length == 1) {
    ForEachRow(top, dst, buffer, [](auto row, auto* copied) { row.Scatter(0, 1, copied, 0); });
    return DescOk;
  }
  const bool narrow = std::is_same_v<T, double> && !plane && top.outStride != 1;
  return HalfDimensionPass(call, last, buffer.ReadOnly(), dst, narrow ? kBlockWidth<T> / 2 : kBlockWidth<T>);
}

// ---- Inverse: the last dimension, those from 2 upward, dimension 1, and dimension 0.

// The columns between the two real ones. A block of more than one must be adjacent.
template <class C>
struct InnerColumns : Lines<const C> {
  void Gather(int64_t first, int64_t count, C* buffer, int64_t pitch) const {
    ColumnGather(this->length, count, buffer, pitch, this->Line(first), this->stride);
  }
};

// Dimension 1 of a plane, into real rows that then hold packed spectra. Column 0 and the Nyquist column are spectra of
// real data themselves, whose first halves are in CCS order.
template <class T>
DescriptorStatus ColumnsInv(const Call<T>& call, Volume<const Complex<T>> src, Volume<T> rows, PackedRow row) {
  const TransformLevel &top = call.top, &second = *top.nextLevel;
  const int64_t inStep = src.stride(top), outStep = rows.stride(top);
  const auto realColumn = [&](int64_t from, int64_t to) {
    return BlockPass(call.RealKernel(second), src.Moved(from * inStep).Along(second, second.length / 2 + 1, top),
                     rows.Moved(to * outStep).Along(second, second.length, top), 1, {1});
  };

  if (DescriptorStatus status = realColumn(0, 0)) return status;
  if (row.PairCount() > 0) {
    const InnerColumns<Complex<T>> inner{src.Moved(inStep).Along(second, second.length, top)};
    const Blocking blocks{inStep == 1 && outStep == 1 ? kBlockWidth<T> : 1};
    const LineKernel kernel = call.ComplexKernel(second);
    if (DescriptorStatus status = BlockPass(kernel, inner, PairsOf(top, rows, row), row.PairCount(), blocks))
      return status;
  }
  return row.HasNyquist() ? realColumn(top.length / 2, row.Nyquist()) : DescOk;
}

// Between its two passes a plane lies in dst: in CCS order if dst is the padded src, and out of place in Perm order,
// since a row has no more room. Otherwise it lies in a temporary.
template <class T>
DescriptorStatus HalfPlaneInv(Call<T> call, Volume<const Complex<T>> src, Volume<T> dst) {
  const TransformLevel &top = call.top, &second = *top.nextLevel;
  if (second.length < 2) return RowPass(call, src, dst);

  const PackedRow row{top.length, IsInPlace(top) ? kCcs : kPerm};
  Volume<T> rows = dst;
  if (IsInPlace(top) && AsParts(src.data) != dst.data && top.length > 1) {
    rows = {call.arena.template Take<T>(2 * second.halfRunProduct), PaddedRealLayout};
    if (!rows.data) return DescNoMemory;
    Zero(rows.data, 2 * second.halfRunProduct);
  }

  const DescriptorStatus status = ColumnsInv(call, src, rows, row);
  if (status || top.length < 2) return status;
  return LinePass(call.Kernel(RealLevelKernel<T>(kInverse, row.format), top), rows.Along(top, row.Length(), second),
                  RowsOf(top, dst), second.length);
}

// One transform of three dimensions or more. The intermediate may be src, but dst only in the padded layout.
template <class T, class C = Complex<T>>
DescriptorStatus VolumeInv(const Call<T>& call, Volume<const C> src, Volume<C> between, Volume<T> dst) {
  const TransformLevel &top = call.top, &last = LastLevel(top);
  DescriptorStatus status = HalfDimensionPass(call, last, src, between);
  for (const TransformLevel* level = top.nextLevel->nextLevel; level != &last && !status; level = level->nextLevel)
    status = HalfDimensionPass(call, *level, between.ReadOnly(), between);
  if (status) return status;
  return ForEachPlane(top, between.ReadOnly(), dst, [&](auto from, auto to) { return HalfPlaneInv(call, from, to); });
}

// One transform. In place, src is in the padded layout or is a copy, and so may be overwritten.
template <class T, class C = Complex<T>>
DescriptorStatus Transform(Call<T> call, Volume<const Complex<T>> src, Volume<T> dst) {
  const TransformLevel& top = call.top;
  if (top.workingRank == 1) return RowPass(call, src, dst);
  if (top.workingRank == 2) return HalfPlaneInv(call, src, dst);
  const Volume<C> between = IsInPlace(top) ? Volume<C>{const_cast<C*>(src.data), src.stride} : TakeHalfSpectra(call, 1);
  return between.data ? VolumeInv(call, src, between, dst) : DescNoMemory;
}

// One transform of two or three dimensions, whose data overlap: the first step empties src into the buffer.
template <class T>
DescriptorStatus TransformViaBuffer(const Call<T>& call, Volume<const Complex<T>> src, Volume<Complex<T>> buffer,
                                    Volume<T> dst) {
  if (call.top.workingRank == 3) return VolumeInv(call, src, buffer, dst);
  CopyAside(call.top, src, buffer);
  return HalfPlaneInv(call, buffer.ReadOnly(), dst);
}

// ---- The batch, in either direction.

enum class Route {
  kDirect,        // No line is written before it has been read.
  kPerTransform,  // A transform's output may overlap its own input, and that of those before it.
  kCopyAside,     // Any overlap.
};

// The lowest and the highest byte of a transform, from its first.
struct Extent {
  int64_t lowest, highest;
};

template <class E>
Extent ExtentOf(const TransformLevel& top, Layout stride) {
  constexpr int64_t kSize = sizeof(E);
  Extent extent{0, kSize - 1};
  for (const TransformLevel* level = &top; level; level = level->nextLevel) {
    const int64_t reach = ((level == &top ? RowLength<E>(top) : level->length) - 1) * stride(*level) * kSize;
    (reach < 0 ? extent.lowest : extent.highest) += reach;
  }
  return extent;
}

template <class In, class Out>
Route InPlaceRoute(const TransformLevel& top, const In* in, const Out* out) {
  constexpr int64_t kIn = sizeof(In), kOut = sizeof(Out);
  const int64_t inStep = top.inDistance * kIn, outStep = top.outDistance * kOut;
  const int64_t lead = reinterpret_cast<intptr_t>(in) - reinterpret_cast<intptr_t>(out);
  const bool interleaved = (top.inDistance == 1 || top.outDistance == 1) && (ComplexElement<In> || !top.nextLevel);
  if (interleaved || lead + inStep < outStep || inStep < outStep) return Route::kCopyAside;

  // In the padded layout each row starts where its spectrum does.
  bool padded = lead == 0 && inStep == outStep && HasUnitStrides(top);
  for (const TransformLevel* level = top.nextLevel; level; level = level->nextLevel)
    padded &= level->inStride * kIn == level->outStride * kOut;
  if (padded) return Route::kDirect;

  // The distances alone do not show that transforms keep clear of each other: they may be woven together.
  const bool clear =
      top.transformCount == 1 ||
      (inStep > 0 && ExtentOf<Out>(top, OutputLayout).highest < lead + inStep + ExtentOf<In>(top, InputLayout).lowest);
  return clear && top.workingRank <= 3 ? Route::kPerTransform : Route::kCopyAside;
}

template <class T, class In, class Out>
DescriptorStatus CopyAsideBatch(Call<T> call, Volume<const In> src, Volume<Out> dst) {
  const TransformLevel& top = call.top;
  Complex<T>* const block = TakeHalfSpectra(call, top.transformCount).data;
  if (!block) return DescNoMemory;
  const auto copy = [&](int64_t t) {
    return Volume<In>{reinterpret_cast<In*>(block + t * top.halfRunProduct),
                      ComplexElement<In> ? DenseHalfLayout : PaddedRealLayout};
  };
  for (int64_t t = 0; t < top.transformCount; ++t) CopyAside(top, src.Moved(t * top.inDistance), copy(t));
  return ForEach(top.transformCount,
                 [&](int64_t t) { return Transform(call, copy(t).ReadOnly(), dst.Moved(t * top.outDistance)); });
}

template <class T, class In, class Out>
DescriptorStatus Batch(Call<T> call, const In* in, Out* out) {
  const TransformLevel& top = call.top;
  if (top.workingRank < 1 || top.transformCount < 1) return DescOk;
  const Volume<const In> src{in, InputLayout};
  const Volume<Out> dst{out, OutputLayout};
  const Route route = IsInPlace(top) ? InPlaceRoute(top, in, out) : Route::kDirect;
  if (route == Route::kCopyAside) return CopyAsideBatch(call, src, dst);

  const bool adjacent = top.length != 1 && top.inDistance == 1 && top.outDistance == 1;
  if (top.workingRank == 1 && (adjacent || route == Route::kPerTransform)) {
    const Blocking blocks =
        adjacent ? Blocking{kBlockWidth<T>} : Blocking{.width = 1, .onFailure = OnFailure::kWriteBack};
    return BlockPass(call.RealKernel(top), Lines<const In>{in, RowLength<In>(top), top.inStride, top.inDistance},
                     Lines<Out>{out, RowLength<Out>(top), top.outStride, top.outDistance}, top.transformCount, blocks);
  }

  Volume<Complex<T>> buffer{};
  if (route == Route::kPerTransform) {
    buffer = TakeHalfSpectra(call, 1);
    if (!buffer.data) return DescNoMemory;
  }
  return ForEach(top.transformCount, [&](int64_t t) {
    const Volume<const In> from = src.Moved(t * top.inDistance);
    const Volume<Out> to = dst.Moved(t * top.outDistance);
    return buffer.data ? TransformViaBuffer(call, from, buffer, to) : Transform(call, from, to);
  });
}

}  // namespace

template <class T>
DescriptorStatus HalfSpectrumLoop(const Call<T>& call, const T* in, Complex<T>* out) {
  return Batch(call, in, out);
}

template <class T>
DescriptorStatus HalfSpectrumLoop(const Call<T>& call, const Complex<T>* in, T* out) {
  return Batch(call, in, out);
}

template DescriptorStatus HalfSpectrumLoop(const Call<float>&, const float*, Vek32fc*);
template DescriptorStatus HalfSpectrumLoop(const Call<float>&, const Vek32fc*, float*);
template DescriptorStatus HalfSpectrumLoop(const Call<double>&, const double*, Vek64fc*);
template DescriptorStatus HalfSpectrumLoop(const Call<double>&, const Vek64fc*, double*);

}  // namespace vek::multidim
