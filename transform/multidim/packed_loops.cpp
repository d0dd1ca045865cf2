// In two dimensions every row holds its packed spectrum. The one or two real columns of that are packed spectra along
// dimension 1 in turn, and each pair of columns between them is a complex spectrum.
#include <type_traits>

#include "transform/multidim/loops.h"
#include "transform/multidim/packed_row.h"
#include "transform/multidim/row_blocks.h"

namespace vek::multidim {
namespace {

using enum RealFormat;

template <class T>
LineKernel KernelOfFormat(const Call<T>& call, const TransformLevel& level, RealFormat format) {
  return call.Kernel(RealLevelKernel<T>(call.direction, format), level);
}

// The reals that the real kernel of a level reads, and those that it writes.
struct LineLengths {
  int64_t in, out;
};

LineLengths LengthsOf(const TransformLevel& level, RealFormat format, Direction direction) {
  const int64_t n = level.length, packed = PackedRow{n, format}.Length();
  return direction == kForward ? LineLengths{n, packed} : LineLengths{packed, n};
}

template <class T>
DescriptorStatus LineBatch(const Call<T>& call, RealFormat format, const T* in, T* out) {
  const TransformLevel& top = call.top;
  const int64_t outDistance = OutputDistanceOf(top);
  const bool adjacent = top.length != 1 && top.inDistance == 1 && outDistance == 1;

  // In place a line has room for the longer form, which most routes move both ways.
  LineLengths lengths = LengthsOf(top, format, call.direction);
  if (IsInPlace(top) && (adjacent || std::is_same_v<T, float>))
    lengths.in = lengths.out = PackedRow{top.length, format}.Length();

  const LineKernel kernel = KernelOfFormat(call, top, format);
  const Lines<const T> src{in, lengths.in, top.inStride, top.inDistance};
  const Lines<T> dst{out, lengths.out, OutputLayoutOf(top)(top), outDistance};
  if (adjacent) return RowBlockDispatch(kernel, RealRows<const T>{src}, RealRows<T>{dst}, top.transformCount);
  return LinePass(kernel, src, dst, top.transformCount,
                  std::is_same_v<T, double> ? OnFailure::kWriteBack : OnFailure::kStop);
}

// Dimension 0 of a plane.
template <class T>
DescriptorStatus RowPass(const Call<T>& call, RealFormat format, Volume<const T> src, Volume<T> dst) {
  const TransformLevel &top = call.top, &second = *top.nextLevel;
  const LineLengths lengths = LengthsOf(top, format, call.direction);
  return LinePass(KernelOfFormat(call, top, format), src.Along(top, lengths.in, second),
                  dst.Along(top, lengths.out, second), second.length);
}

// Dimension 1 of a plane whose rows are in one format in src and perhaps in another in dst.
template <class T>
struct ColumnPasses {
  const Call<T>& call;
  Volume<const T> src;
  PackedRow srcRow;
  Volume<T> dst;
  PackedRow dstRow;

  DescriptorStatus RealColumns() const {
    const DescriptorStatus status = RealColumn(0, 0);
    return status || !srcRow.HasNyquist() ? status : RealColumn(srcRow.Nyquist(), dstRow.Nyquist());
  }

  DescriptorStatus RealColumn(int64_t from, int64_t to) const {
    const TransformLevel &top = call.top, &second = *top.nextLevel;
    const LineLengths lengths = LengthsOf(second, srcRow.format, call.direction);
    return BlockPass(call.RealKernel(second), src.Moved(from * src.stride(top)).Along(second, lengths.in, top),
                     dst.Moved(to * dst.stride(top)).Along(second, lengths.out, top), 1, {1});
  }

  DescriptorStatus Pairs() const {
    if (srcRow.PairCount() == 0) return DescOk;
    return RowBlockDispatch(call.ComplexKernel(*call.top.nextLevel), PairsOf(call.top, src, srcRow),
                            PairsOf(call.top, dst, dstRow), srcRow.PairCount());
  }
};

template <class T>
DescriptorStatus PackedPlaneFwd(const Call<T>& call, RealFormat format, Volume<const T> src, Volume<T> dst) {
  if (DescriptorStatus status = RowPass(call, format, src, dst)) return status;
  if (call.top.nextLevel->length < 2) return DescOk;
  const PackedRow row{call.top.length, format};
  const ColumnPasses<T> columns{call, dst.ReadOnly(), row, dst, row};
  if (DescriptorStatus status = columns.RealColumns()) return status;
  return columns.Pairs();
}

template <class T>
DescriptorStatus PackedPlaneInv(const Call<T>& call, RealFormat format, Volume<const T> src, Volume<T> dst) {
  const TransformLevel& top = call.top;
  if (top.nextLevel->length < 2) return RowPass(call, format, src, dst);

  // Out of place, a row of dst has no room for CCS.
  const RealFormat between = format == kCcs && !IsInPlace(top) ? kPerm : format;
  const ColumnPasses<T> columns{call, src, {top.length, format}, dst, {top.length, between}};
  if (DescriptorStatus status = columns.Pairs()) return status;
  if (DescriptorStatus status = columns.RealColumns()) return status;
  return top.length < 2 ? DescOk : RowPass(call, between, dst.ReadOnly(), dst);
}

}  // namespace

template <class T>
DescriptorStatus PackedLoop(const Call<T>& call, RealFormat format, const T* in, T* out) {
  const TransformLevel& top = call.top;
  if (top.transformCount < 1) return DescOk;
  if (top.workingRank == 1) return LineBatch(call, format, in, out);
  if (top.workingRank != 2) return DescBadFormat;

  const auto plane = call.direction == kForward ? PackedPlaneFwd<T> : PackedPlaneInv<T>;
  return ForEach(top.transformCount, [&](int64_t t) {
    return plane(call, format, {in + t * top.inDistance, InputLayout},
                 {out + t * OutputDistanceOf(top), OutputLayoutOf(top)});
  });
}

template DescriptorStatus PackedLoop(const Call<float>&, RealFormat, const float*, float*);
template DescriptorStatus PackedLoop(const Call<double>&, RealFormat, const double*, double*);

}  // namespace vek::multidim
