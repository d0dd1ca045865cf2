// Sliding-window sums: the first window summed, every later one the previous plus the element that enters, minus
// the one that leaves, in single precision.
#include "simd/convert.h"
#include "stats/reduction.h"
#include "veks/stats.h"

namespace vek {
namespace {

using namespace simd;
using Floats = Vec<float>;

// Windows of 16-bit elements from this length on start their groups at the 32-byte boundary.
constexpr int kAlignedFrom = 1905;

// Groups of 16 from `from` up to `to`, 8 into each of two registers, the first of which starts as (s, 0, ...);
// their sum is folded by halves.
template <class T>
float Groups(const T* src, ptrdiff_t from, ptrdiff_t to, float s) {
  Floats a{s}, b{};
  for (ptrdiff_t k = from; k < to; k += 16) {
    a += Convert<float>(Load<Vec<T, 8>>(src + k));
    b += Convert<float>(Load<Vec<T, 8>>(src + k + 8));
  }
  return simd::SumOfHalves(a + b);
}

template <class T>
float FirstWindow(const T* src, ptrdiff_t maskSize) {
  const auto plus = [src](float s, ptrdiff_t i) VEK_INLINE_LAMBDA { return s + At(src, i); };
  if (maskSize < 16) return OneByOne(0.0f, 0, maskSize, plus);
  ptrdiff_t peel = 0;
  if (sizeof(T) == 2 && maskSize >= kAlignedFrom) {
    if (!IsAligned(src, sizeof(T))) return OneByOne(0.0f, 0, maskSize, plus);
    peel = HeadToAlignment(src);
    if (maskSize < peel + 16) return OneByOne(0.0f, 0, maskSize, plus);
  }
  const ptrdiff_t end = maskSize - (maskSize - peel) % 16;
  return OneByOne(Groups(src, peel, end, OneByOne(0.0f, 0, peel, plus)), end, maskSize, plus);
}

template <class T>
VekResult SumWindow(const T* src, float* dst, int len, int maskSize) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (maskSize < 1) return vekResultBadMaskSize;
  float s = FirstWindow(src, maskSize);
  for (ptrdiff_t i = 0;; ++i) {
    Store(dst + i, s);
    if (i + 1 == len) break;
    // The difference of two elements is exact in single precision: at most 65535.
    s += static_cast<float>(int32_t{Load<T>(src + i + maskSize)} - int32_t{Load<T>(src + i)});
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksSumWindow_8u32f(const uint8_t* src, float* dst, int len, int maskSize) {
  return vek::SumWindow(src, dst, len, maskSize);
}
VekResult veksSumWindow_16s32f(const int16_t* src, float* dst, int len, int maskSize) {
  return vek::SumWindow(src, dst, len, maskSize);
}
