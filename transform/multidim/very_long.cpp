#include "transform/multidim/very_long.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/fill.h"
#include "simd/complex.h"
#include "transform/multidim/copy/line_set.h"
#include "transform/multidim/level_kernels.h"
#include "transform/multidim/passes.h"

namespace vek::multidim {
namespace {

constexpr int kTileRows = 4;
constexpr int kBitsPerWord = 64;

template <class T>
constexpr Blocking kBlocks{kVeryLongBlock<T>, Remainder::kOneBlock};

// z·W(j, k) from t(j + k) and t(j - k), or z times its conjugate for the inverse.
template <Direction kDir, class Z>
VEK_INLINE Z Twiddled(Z z, Z sum, Z difference) {
  if constexpr (kDir == kInverse) std::swap(sum, difference);
  return simd::ComplexProduct(simd::ComplexProduct(sum, simd::Conj(difference)), z);
}

// The same of one element; t points to t(0).
template <Direction kDir, class C>
VEK_INLINE C TwiddledElement(C z, const C* t, int64_t j, int64_t k) {
  const auto split = [](C c) { return simd::Split<Part<C>>{c.re, c.im}; };
  auto product = Twiddled<kDir>(split(z), split(t[j + k]), split(t[std::abs(j - k)]));
  return {product.re, product.im};
}

// Row c of src is column j + c. Twiddles a register's width of those rows from element k, into kTileRows rows of dst.
template <Direction kDir, class C>
VEK_INLINE void TwiddleTile(const C* src, int64_t srcPitch, C* dst, int64_t dstPitch, const C* t, int64_t j,
                            int64_t k) {
  using V = simd::Vec<Part<C>>;
  constexpr int kSide = simd::kWidth<C>;

  // Near the diagonal the run of t(j - k) reaches into the guard entries; beyond it, t(k - j) is read backwards.
  const bool inTable = j - k >= kTileRows - kVeryLongBlock<Part<C>>;
  simd::Unroll<kTileRows / kSide>([&](auto square) VEK_INLINE_LAMBDA {
    auto rows = LoadTransposed<C>(src + k + square * kSide, srcPitch * sizeof(C));
    simd::Unroll<kSide>([&](auto r) VEK_INLINE_LAMBDA {
      const int64_t row = k + square * kSide + r;
      const V difference =
          inTable ? simd::Load<V>(t + (j - row)) : simd::Reverse<2>(simd::Load<V>(t + (row - j - (kSide - 1))));
      simd::Store(dst + row * dstPitch, Twiddled<kDir>(rows[r], simd::Load<V>(t + j + row), difference));
    });
  });
}

// Square blocks are exchanged. Otherwise each cycle of the permutation is followed, with a bit to mark each element
// that has moved.
template <class C>
DescriptorStatus TransposeInPlace(C* data, int64_t rows, int64_t columns, WorkArena arena) {
  if (rows == columns) {
    constexpr int kSide = kVeryLongBlock<Part<C>>;
    for (int64_t top = 0; top < rows; top += kSide)
      for (int64_t left = top; left < rows; left += kSide)
        for (int64_t i = top; i < std::min(top + kSide, rows); ++i)
          for (int64_t j = std::max(left, i + 1); j < std::min(left + kSide, rows); ++j)
            std::swap(data[i * rows + j], data[j * rows + i]);
    return DescOk;
  }

  const uint64_t count = rows * columns, words = DivideRoundingUp(count, kBitsPerWord);
  uint64_t* const moved = arena.Take<uint64_t>(words);
  if (!moved) return DescNoMemory;
  Zero(moved, words);
  for (uint64_t start = 0; start < count; ++start) {
    C carried = data[start];
    for (uint64_t p = start; !(moved[p / kBitsPerWord] >> p % kBitsPerWord & 1);) {
      moved[p / kBitsPerWord] |= uint64_t{1} << p % kBitsPerWord;
      p = p % columns * rows + p / columns;
      std::swap(carried, data[p]);
    }
  }
  return DescOk;
}

// The stages of one transform.
template <class T, Direction kDir>
class FourStep {
  using C = Complex<T>;

 public:
  FourStep(const TransformLevel& level, uint8_t* work)
      : plan_(*static_cast<VeryLongPlan<T>*>(level.veryLongPlan)),
        t_(plan_.twiddles + kVeryLongBlock<T>),
        scale_(ScaleOf<T>(level, kDir)),
        arena_(work, 0, level.workBytes) {}

  DescriptorStatus Run(const C* src, C* dst) {
    if (plan_.matrixInBuffer) {
      const DescriptorStatus status = src == dst ? ColumnPassInPlace(dst) : ColumnPassToRows(src, dst);
      return status ? status : Finish(dst);
    }

    const bool claimed = !plan_.matrixBusy.exchange(true, std::memory_order_acquire);
    C* const matrix = claimed ? plan_.matrix : arena_.Take<C>(plan_.n1 * plan_.pitch2);
    if (!matrix) return DescNoMemory;
    DescriptorStatus status = ColumnPass(src, matrix);
    if (!status) status = RowPass(matrix, dst);
    if (claimed) plan_.matrixBusy.store(false, std::memory_order_release);
    return status;
  }

 private:
  // Calls stage(kernel, scratch) with the memory for a sub-descriptor's kernel and for scratchCount elements.
  DescriptorStatus WithKernel(const TransformDescriptor* sub, int64_t scratchCount, const auto& stage) const {
    WorkArena arena = arena_;
    uint8_t* const work = arena.Take<uint8_t>(sub->workBytes);
    C* const scratch = arena.Take<C>(scratchCount);
    if (!work || !scratch) return DescNoMemory;
    return stage(LineKernel{ComplexKernelOf<T>(*sub, kDir), sub, work, arena}, scratch);
  }

  // Calls body(kernel, lines, first, width) with each block of the columns of src gathered into lines of pitch1.
  DescriptorStatus ForEachColumnBlock(const C* src, const auto& body) const {
    return WithKernel(plan_.sub1, kVeryLongBlock<T> * plan_.pitch1, [&](const LineKernel& kernel, C* lines) {
      return ForEachBlock(plan_.n2, kBlocks<T>, [&](int64_t first, int64_t width) {
        StridedGather(plan_.n1, width, lines, plan_.pitch1, src + first, plan_.n2, 1);
        return body(kernel, lines, first, width);
      });
    });
  }

  // A kernel's failure does not end this pass.
  DescriptorStatus ColumnPass(const C* src, C* matrix) const {
    DescriptorStatus failures = DescOk;
    const auto block = [&](const LineKernel& kernel, C* lines, int64_t first, int64_t width) {
      failures = Combined(failures, RunBlock(kernel, lines, plan_.pitch1, width, OnFailure::kCombine));
      TwiddleTranspose(lines, first, width, matrix);
      return DescOk;
    };
    const DescriptorStatus status = ForEachColumnBlock(src, block);
    return Combined(status, failures);
  }

  DescriptorStatus ColumnPassToRows(const C* src, C* dst) const {
    return ForEachColumnBlock(src, [&](const LineKernel& kernel, C* lines, int64_t first, int64_t width) {
      return ColumnsToRows(kernel, lines, plan_.pitch1, first, width, dst);
    });
  }

  DescriptorStatus ColumnPassInPlace(C* data) const {
    if (DescriptorStatus status = TransposeInPlace(data, plan_.n1, plan_.n2, arena_)) return status;
    return WithKernel(plan_.sub1, 0, [&](const LineKernel& kernel, C*) {
      return ForEachBlock(plan_.n2, kBlocks<T>, [&](int64_t first, int64_t width) {
        return ColumnsToRows(kernel, data + first * plan_.n1, plan_.n1, first, width, data);
      });
    });
  }

  // Transforms the lines, and twiddles them into the rows of dst from `first`.
  DescriptorStatus ColumnsToRows(const LineKernel& kernel, C* lines, int64_t pitch, int64_t first, int64_t width,
                                 C* dst) const {
    if (DescriptorStatus status = RunBlock(kernel, lines, pitch, width, OnFailure::kStop)) return status;
    const int64_t n1 = plan_.n1;
    for (int64_t c = 0, j = first; c < width; ++c, ++j)
      for (int64_t k = 0; k < n1; ++k) dst[j * n1 + k] = TwiddledElement<kDir>(lines[c * pitch + k], t_, j, k);
    return DescOk;
  }

  // Twiddles the lines into the columns of the matrix from `first`.
  void TwiddleTranspose(const C* lines, int64_t first, int64_t width, C* matrix) const {
    constexpr int kSide = simd::kWidth<C>;
    const int64_t n1 = plan_.n1, pitch1 = plan_.pitch1, pitch2 = plan_.pitch2;
    const int64_t tiledRows = n1 / kTileRows * kTileRows, tiledColumns = width / kSide * kSide;
    const C* const t = t_;
    for (int64_t k = 0; k < tiledRows; k += kTileRows)
      for (int64_t c = 0; c < tiledColumns; c += kSide)
        TwiddleTile<kDir>(lines + c * pitch1, pitch1, matrix + first + c, pitch2, t, first + c, k);
    for (int64_t c = 0; c < width; ++c)
      for (int64_t k = c < tiledColumns ? tiledRows : 0; k < n1; ++k)
        matrix[k * pitch2 + first + c] = TwiddledElement<kDir>(lines[c * pitch1 + k], t, first + c, k);
  }

  // Transforms and scales lines of pitch2, and scatters them as the columns of dst from `first`.
  DescriptorStatus RowsToColumns(const LineKernel& kernel, C* lines, int64_t first, int64_t width, C* dst) const {
    for (C* line = lines; line != lines + width * plan_.pitch2; line += plan_.pitch2) {
      if (DescriptorStatus status = kernel(line, line)) return status;
      LevelScale(plan_.n2, scale_, line);
    }
    StridedScatter(plan_.n2, width, lines, plan_.pitch2, dst + first, plan_.n1, 1);
    return DescOk;
  }

  DescriptorStatus RowPass(C* matrix, C* dst) const {
    return WithKernel(plan_.sub2, 0, [&](const LineKernel& kernel, C*) {
      return ForEachBlock(plan_.n1, kBlocks<T>, [&](int64_t first, int64_t width) {
        return RowsToColumns(kernel, matrix + first * plan_.pitch2, first, width, dst);
      });
    });
  }

  // The row stage on data that hold the twiddled matrix transposed.
  DescriptorStatus Finish(C* data) const {
    const int64_t scratchCount = std::min<int64_t>(plan_.n1, kVeryLongBlock<T>) * plan_.pitch2;
    return WithKernel(plan_.sub2, scratchCount, [&](const LineKernel& kernel, C* lines) {
      return ForEachBlock(plan_.n1, kBlocks<T>, [&](int64_t first, int64_t width) {
        StridedGather(plan_.n2, width, lines, plan_.pitch2, data + first, plan_.n1, 1);
        return RowsToColumns(kernel, lines, first, width, data);
      });
    });
  }

  VeryLongPlan<T>& plan_;
  const C* t_;
  T scale_;
  WorkArena arena_;
};

template <class T, Direction kDir>
DescriptorStatus VeryLongCompute(const void* src, void* dst, const TransformLevel* level, uint8_t* work) {
  if (IsInPlace(*level)) dst = const_cast<void*>(src);
  return FourStep<T, kDir>(*level, work).Run(static_cast<const Complex<T>*>(src), static_cast<Complex<T>*>(dst));
}

}  // namespace

template <class T>
LevelKernel VeryLongKernel(Direction direction) {
  return direction == kForward ? VeryLongCompute<T, kForward> : VeryLongCompute<T, kInverse>;
}

// The stages use the same memory in turn, and only a matrix outlasts them.
template <class T>
int64_t VeryLongWorkBytes(const VeryLongPlan<T>& plan) {
  constexpr auto kBytes = WorkArena::BytesOf<uint8_t>, kElements = WorkArena::BytesOf<Complex<T>>;
  const int64_t columns = kBytes(plan.sub1->workBytes) + kElements(kVeryLongBlock<T> * plan.pitch1);
  const int64_t rows = kBytes(plan.sub2->workBytes);
  if (!plan.matrixInBuffer) return WorkArena::kSlack + kElements(plan.n1 * plan.pitch2) + std::max(columns, rows);

  const int64_t finish = rows + kElements(std::min<int64_t>(plan.n1, kVeryLongBlock<T>) * plan.pitch2);
  const int64_t marks = WorkArena::BytesOf<uint64_t>(DivideRoundingUp(plan.n1 * plan.n2, kBitsPerWord));
  return WorkArena::kSlack + std::max({marks, columns, finish});
}

template LevelKernel VeryLongKernel<float>(Direction);
template LevelKernel VeryLongKernel<double>(Direction);
template int64_t VeryLongWorkBytes(const VeryLongPlan<float>&);
template int64_t VeryLongWorkBytes(const VeryLongPlan<double>&);

}  // namespace vek::multidim
