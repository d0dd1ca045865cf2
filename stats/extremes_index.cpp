// The extremes of a vector with the first positions where they occur.
#include "stats/extreme_values.h"
#include "veks/extremes.h"

namespace vek {
namespace {

constexpr ptrdiff_t kBlock = 4096;

// 16-bit elements have no lanes wide enough for an index, so the search goes by blocks: a block whose extreme lies
// strictly beyond the running one is searched again for it, in the cache.
template <Extreme kWhich, class T>
Located<T> SearchBlocks(const T* src, ptrdiff_t len) {
  const auto extremeOf = [src](ptrdiff_t start, ptrdiff_t count)
                             VEK_INLINE_LAMBDA { return IntegerExtremes<kWhich>(src + start, count)[0]; };
  // No element lies beyond the first block's own extreme, so that block is searched at once and one block takes no
  // loop: in the loop with the others, its search cost g++'s build 2 ns a call from 17 to 200 elements on an AMD EPYC
  // of family 26 (1.3 times clang's), and clang's 1 ns.
  const ptrdiff_t first = std::min(kBlock, len);
  Located<T> best{extremeOf(0, first), 0};
  best.index = FindFirst(src, first, best.value);
  for (ptrdiff_t start = kBlock; start < len; start += kBlock) {
    const ptrdiff_t count = std::min(kBlock, len - start);
    const T extreme = extremeOf(start, count);
    if (IsBeyond<kWhich>(extreme, best.value)) best = {extreme, start + FindFirst(src + start, count, extreme)};
  }
  return best;
}

template <Extreme kWhich, class T>
VEK_INLINE Located<T> SearchIndex(const T* src, ptrdiff_t len) {
  if constexpr (std::integral<T>)
    if (len <= simd::kWidth<T>) return ExtremesInOneRegister<kWhich>(src, len)[0];
  if constexpr (sizeof(T) == 2) return SearchBlocks<kWhich>(src, len);
  if constexpr (sizeof(T) != 2) return SearchExtreme<kWhich>(src, len);
}

template <Extreme kWhich, class T>
VekResult ExtremeIndex(const T* src, int len, T* value, int* index) {
  if (VekResult error = CheckVectors(len, src, value)) return error;
  if (!index) {
    *value = ExtremeElement<kWhich>(src, len);
    return vekResultOk;
  }
  const Located<T> found = SearchIndex<kWhich>(src, len);
  *value = found.value;
  *index = static_cast<int>(found.index);
  return vekResultOk;
}

// The values as the combined value forms give them (32f in four lanes), then the first element equal to each; a NaN
// equals none, and gets index 0.
template <Pick kPick = Pick::kProcessor, class T>
VEK_INLINE std::array<T, 2> CombinedValues(const T* src, ptrdiff_t len) {
  if constexpr (std::same_as<T, float>) return FewLaneExtremes<4, kPick, Extreme::kMin, Extreme::kMax>(src, len);
  if constexpr (!std::same_as<T, float>) return MinAndMax<kPick>(src, len);
}

// Writes the values that the processor's steps gave, or under DAZ, where one of them is a zero, takes them again by
// the blend of bits. Under DAZ both compare equal to the same elements, so the indices stand.
template <class T>
[[gnu::cold, gnu::noinline]] VekResult WriteValuesUnderDaz(const T* src, ptrdiff_t len, T low, T high, T* min, T* max) {
  if (CallerReadsDenormalsAsZero()) {
    const std::array<T, 2> exact = CombinedValues<Pick::kBits>(src, len);
    low = exact[0], high = exact[1];
  }
  *min = low, *max = high;
  return UnseenOk();
}

template <class T>
VekResult MinMaxIndex(const T* src, int len, T* min, int* minIndex, T* max, int* maxIndex) {
  if (VekResult error = CheckVectors(len, src, min, max, minIndex, maxIndex)) return error;
  const auto write = [&](Located<T> low, Located<T> high) {
    *min = low.value, *minIndex = static_cast<int>(low.index);
    *max = high.value, *maxIndex = static_cast<int>(high.index);
  };
  if (std::integral<T> && len <= simd::kWidth<T>) {
    const auto [low, high] = ExtremesInOneRegister<Extreme::kMin, Extreme::kMax>(src, len);
    write(low, high);
  } else if constexpr (sizeof(T) == 4 && std::integral<T>) {
    // Lanes of these are wide enough for an index: one sequential scan carries both extremes.
    const auto [low, high] = SearchExtremes<2, Extreme::kMin, Extreme::kMax>(src, len);
    write(low, high);
  } else {
    const auto [low, high] = CombinedValues(src, len);
    const auto where = [&](T value) {
      const ptrdiff_t index = FindFirst(src, len, value);
      return static_cast<int>(index < len ? index : 0);
    };
    *minIndex = where(low), *maxIndex = where(high);
    if constexpr (std::floating_point<T>)
      if (AnyZero(std::array{low, high})) [[unlikely]]
        return WriteValuesUnderDaz(src, len, low, high, min, max);
    *min = low, *max = high;
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

using vek::Extreme;

VekResult veksMaxIndx_16s(const int16_t* src, int len, int16_t* max, int* index) {
  return vek::ExtremeIndex<Extreme::kMax>(src, len, max, index);
}
VekResult veksMaxIndx_32s(const int32_t* src, int len, int32_t* max, int* index) {
  return vek::ExtremeIndex<Extreme::kMax>(src, len, max, index);
}
VekResult veksMaxIndx_32f(const float* src, int len, float* max, int* index) {
  return vek::ExtremeIndex<Extreme::kMax>(src, len, max, index);
}
VekResult veksMaxIndx_64f(const double* src, int len, double* max, int* index) {
  return vek::ExtremeIndex<Extreme::kMax>(src, len, max, index);
}
VekResult veksMinIndx_16s(const int16_t* src, int len, int16_t* min, int* index) {
  return vek::ExtremeIndex<Extreme::kMin>(src, len, min, index);
}
VekResult veksMinIndx_32s(const int32_t* src, int len, int32_t* min, int* index) {
  return vek::ExtremeIndex<Extreme::kMin>(src, len, min, index);
}
VekResult veksMinIndx_32f(const float* src, int len, float* min, int* index) {
  return vek::ExtremeIndex<Extreme::kMin>(src, len, min, index);
}
VekResult veksMinIndx_64f(const double* src, int len, double* min, int* index) {
  return vek::ExtremeIndex<Extreme::kMin>(src, len, min, index);
}

VekResult veksMinMaxIndx_8u(const uint8_t* src, int len, uint8_t* min, int* minIndex, uint8_t* max, int* maxIndex) {
  return vek::MinMaxIndex(src, len, min, minIndex, max, maxIndex);
}
VekResult veksMinMaxIndx_16u(const uint16_t* src, int len, uint16_t* min, int* minIndex, uint16_t* max, int* maxIndex) {
  return vek::MinMaxIndex(src, len, min, minIndex, max, maxIndex);
}
VekResult veksMinMaxIndx_16s(const int16_t* src, int len, int16_t* min, int* minIndex, int16_t* max, int* maxIndex) {
  return vek::MinMaxIndex(src, len, min, minIndex, max, maxIndex);
}
VekResult veksMinMaxIndx_32u(const uint32_t* src, int len, uint32_t* min, int* minIndex, uint32_t* max, int* maxIndex) {
  return vek::MinMaxIndex(src, len, min, minIndex, max, maxIndex);
}
VekResult veksMinMaxIndx_32s(const int32_t* src, int len, int32_t* min, int* minIndex, int32_t* max, int* maxIndex) {
  return vek::MinMaxIndex(src, len, min, minIndex, max, maxIndex);
}
VekResult veksMinMaxIndx_32f(const float* src, int len, float* min, int* minIndex, float* max, int* maxIndex) {
  return vek::MinMaxIndex(src, len, min, minIndex, max, maxIndex);
}
VekResult veksMinMaxIndx_64f(const double* src, int len, double* min, int* minIndex, double* max, int* maxIndex) {
  return vek::MinMaxIndex(src, len, min, minIndex, max, maxIndex);
}
