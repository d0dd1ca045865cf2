// Scaled exponentials of integers: min(MAX, floor(e^x·2^-scaleFactor + 1/2)), from tables for the usual scale factors.
#include <cmath>
#include <numbers>

#include "core/checks.h"
#include "core/convert_scaling.h"
#include "simd/convert.h"
#include "simd/memory.h"
#include "veks/transcendental.h"

namespace vek {
namespace {

template <class T, class Real>
constexpr T RoundHalfUp(Real value) {
  return value >= simd::kHighest<T> ? simd::kHighest<T> : static_cast<T>(value + Real{0.5});
}

// A row for each scale factor. It runs from an x that gives 0 to one that saturates, so that clamping x is enough.
template <class T>
class ExpSfsTable {
 public:
  static constexpr int kMaxScale = sizeof(T) == 2 ? 16 : 31;

  constexpr ExpSfsTable() {
    constexpr long double kE = std::numbers::e_v<long double>;
    for (int scaleFactor = -kMaxScale; scaleFactor <= kMaxScale; ++scaleFactor) {
      // Both walks start from x = 0, which holds the one exact half.
      const int zero = -FirstX(scaleFactor);
      T* const row = rows_[scaleFactor + kMaxScale];
      long double up = NormalPowerOfTwo<double>(-scaleFactor), down = up;
      for (int i = zero; i < kColumns; ++i, up *= kE) row[i] = RoundHalfUp<T>(up);
      for (int i = zero; i >= 0; --i, down /= kE) row[i] = RoundHalfUp<T>(down);
    }
  }

  void LookUp(const T* src, T* dst, ptrdiff_t len, int scaleFactor) const {
    const int first = FirstX(scaleFactor), last = first + kColumns - 1;
    const T* const atZero = rows_[scaleFactor + kMaxScale] - first;
    for (ptrdiff_t i = 0; i < len; ++i)
      simd::Store(dst + i, atZero[simd::Clamp<int>(simd::Load<T>(src + i), first, last)]);
  }

 private:
  static constexpr int kColumns = sizeof(T) == 2 ? 27 : 47;
  static constexpr int FirstX(int scaleFactor) { return scaleFactor >= 0 ? -1 : -kColumns / 2; }

  T rows_[2 * kMaxScale + 1][kColumns] = {};
};

template <class T>
constexpr ExpSfsTable<T> kExpSfsTable;

// e^x·2^-scaleFactor. Where either factor could leave the range of a double, the exponents are subtracted first; the
// high part of ln 2 has 32 bits, so that its product is exact.
double ScaledExp(int x, int scaleFactor) {
  constexpr int kMaxDirectScale = 900;
  constexpr long double kLn2Hi = 0x1.62e42feep-1L, kLn2Lo = 1.9082149292705878161442656808e-10L;
  if (scaleFactor >= -kMaxDirectScale && scaleFactor <= kMaxDirectScale)
    return std::exp(x) * NormalPowerOfTwo<double>(-scaleFactor);
  return std::exp(static_cast<double>((x - scaleFactor * kLn2Hi) - scaleFactor * kLn2Lo));
}

template <class T>
VekResult ExpScaled(const T* src, T* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (scaleFactor >= -ExpSfsTable<T>::kMaxScale && scaleFactor <= ExpSfsTable<T>::kMaxScale) {
    kExpSfsTable<T>.LookUp(src, dst, len, scaleFactor);
  } else {
    for (int i = 0; i < len; ++i) simd::Store(dst + i, RoundHalfUp<T>(ScaledExp(simd::Load<T>(src + i), scaleFactor)));
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksExp_16s_Sfs(const int16_t* src, int16_t* dst, int len, int scaleFactor) {
  return vek::ExpScaled(src, dst, len, scaleFactor);
}
VekResult veksExp_32s_Sfs(const int32_t* src, int32_t* dst, int len, int scaleFactor) {
  return vek::ExpScaled(src, dst, len, scaleFactor);
}
VekResult veksExp_16s_ISfs(int16_t* srcDst, int len, int scaleFactor) {
  return vek::ExpScaled(srcDst, srcDst, len, scaleFactor);
}
VekResult veksExp_32s_ISfs(int32_t* srcDst, int len, int scaleFactor) {
  return vek::ExpScaled(srcDst, srcDst, len, scaleFactor);
}
