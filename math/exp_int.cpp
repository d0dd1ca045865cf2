// Scaled exponentials of integers: min(MAX, floor(e^x·2^-scaleFactor + 1/2)), from tables for the usual scale factors.
#include <cmath>
#include <numbers>

#include "core/checks.h"
#include "core/convert_scaling.h"
#include "simd/convert.h"
#include "simd/loop.h"
#include "simd/memory.h"
#include "veks/transcendental.h"

namespace vek {
namespace {

// Values from MAX - 1/2 up give MAX. Clamping before the conversion, rather than choosing after it, leaves no
// conversion out of range for a compiler to compute ahead of the choice, which would raise invalid; and MAX itself is
// converted exactly, raising no inexact of its own.
template <class T, class Real>
constexpr T RoundHalfUp(Real value) {
  constexpr Real kLimit = Real(simd::kHighest<T>) - Real{0.5};
  return static_cast<T>((value < kLimit ? value : kLimit) + Real{0.5});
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

  // Eight lanes of 32 bits a gather: a 16-bit element is widened to its index and its entry narrowed back.
  void LookUp(const T* src, T* dst, ptrdiff_t len, int scaleFactor) const {
    const int first = FirstX(scaleFactor), last = first + kColumns - 1;
    const T* const atZero = rows_[scaleFactor + kMaxScale] - first;
    const auto entries = [=](simd::Vec<int32_t> x) VEK_INLINE_LAMBDA {
      return simd::GatherWords<sizeof(T)>(atZero, simd::Clamp(x, first, last));
    };
    simd::MapEach(
        dst, len,
        [=](auto x) VEK_INLINE_LAMBDA {
          if constexpr (sizeof(T) == 4) {
            return entries(x);
          } else {
            const auto [low, high] = simd::Unpack(x);
            return simd::Pack<int16_t>(entries(low) & 0xffff, entries(high) & 0xffff);
          }
        },
        src);
  }

 private:
  static constexpr int kColumns = sizeof(T) == 2 ? 27 : 47;
  static constexpr int FirstX(int scaleFactor) { return scaleFactor >= 0 ? -1 : -kColumns / 2; }

  // The spare column holds the upper half of the word that a gather reads at a row's last 16-bit entry.
  T rows_[2 * kMaxScale + 1][kColumns + 1] = {};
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
