// Scaled exponentials of integers: min(MAX, floor(e^x·2^-scaleFactor + 1/2)), from tables for the usual scale factors.
#include <array>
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

// A row for each scale factor: the entries of a window of x that ends in one that saturates, so that clamping x to the
// window is enough. e^x·2^-scaleFactor has at most ceil(ln(2·MAX)) values strictly between 0 and MAX, 12 for 16 bits
// and 23 for 32: a 16-bit window of 16 columns begins with an x that gives 0, and a 32-bit one of 24 with the first
// x that does not, so that three permutes of eight find its entries, where a fourth for the 0 cost a long array a
// quarter of its time. The row is looked up with shuffles that hold it in registers: a gather reads memory for each
// lane and took longer than loads one at a time.
template <class T>
class ExpSfsTable {
 public:
  static constexpr int kMaxScale = sizeof(T) == 2 ? 16 : 31;

  constexpr ExpSfsTable() {
    constexpr long double kE = std::numbers::e_v<long double>;
    for (int scaleFactor = -kMaxScale; scaleFactor <= kMaxScale; ++scaleFactor) {
      // Both walks start from x = 0, which holds the one exact half.
      T walk[2 * kReach + 1] = {};
      long double up = NormalPowerOfTwo<double>(-scaleFactor), down = up;
      for (int i = kReach; i <= 2 * kReach; ++i, up *= kE) walk[i] = RoundHalfUp<T>(up);
      for (int i = kReach; i >= 0; --i, down /= kE) walk[i] = RoundHalfUp<T>(down);
      int zero = 0;
      while (walk[zero + 1] == 0) ++zero;
      const int start = sizeof(T) == 2 ? zero : zero + 1;
      Row& row = rows_[scaleFactor + kMaxScale];
      row.first = start - kReach;
      for (int i = 0; i < kColumns; ++i) row.SetEntry(i, walk[start + i]);
    }
  }

  // Whether every window ends in an x that saturates.
  constexpr bool Saturates() const {
    for (const Row& row : rows_) {
      if (row.Entry(kColumns - 1) != simd::kHighest<T>) return false;
    }
    return true;
  }

  void LookUp(const T* src, T* dst, ptrdiff_t len, int scaleFactor) const {
    using namespace simd;
    using V = Vec<T>;
    const Row& row = rows_[scaleFactor + kMaxScale];
    const T first = static_cast<T>(row.first), last = static_cast<T>(row.first + kColumns - 1);
    if constexpr (sizeof(T) == 2) {
      // The column's upper byte, 0, picks the first entry, which is 0: so the lookup of the low bytes leaves each
      // upper byte clear, and that of the high bytes, by the column moved to the upper byte, each lower one.
      const auto low = Join(Load<Vec<uint8_t, 16>>(row.low), Load<Vec<uint8_t, 16>>(row.low));
      const auto high = Join(Load<Vec<uint8_t, 16>>(row.high), Load<Vec<uint8_t, 16>>(row.high));
      MapEach(
          dst, len,
          [=](V x) VEK_INLINE_LAMBDA {
            const V column = Clamp(x, first, last) - first;
            return As<V>(_mm256_shuffle_epi8(Raw(low), Raw(column)) | _mm256_shuffle_epi8(Raw(high), Raw(column << 8)));
          },
          src);
    } else {
      // Three tables of eight, chosen by the column's bits 3 and 4, moved to the sign bits of the blends. They begin
      // at the first x that does not give 0; x below it, at column -1, is cleared by the column's sign.
      std::array<V, 3> tables;
      for (int k = 0; k < 3; ++k) tables[k] = Load<V>(row.entries + 8 * k);
      const auto pick = [](__m256i ifClear, __m256i ifSet, V bit) VEK_INLINE_LAMBDA {
        return _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(ifClear), _mm256_castsi256_ps(ifSet), As<Vec<float>>(bit)));
      };
      MapEach(
          dst, len,
          [=](V x) VEK_INLINE_LAMBDA {
            const V column = Clamp(x, first - 1, last) - first;
            const __m256i index = Raw(column);
            const __m256i low = pick(_mm256_permutevar8x32_epi32(Raw(tables[0]), index),
                                     _mm256_permutevar8x32_epi32(Raw(tables[1]), index), column << 28);
            const __m256i entry = pick(low, _mm256_permutevar8x32_epi32(Raw(tables[2]), index), column << 27);
            return As<V>(entry) & ~(column >> 31);
          },
          src);
    }
  }

 private:
  static constexpr int kColumns = sizeof(T) == 2 ? 16 : 24;
  // The walks reach x = ±kReach, past the end of every window: the last x that gives 0 lies below
  // (kMaxScale - 1)·ln 2, and the window runs at most kColumns further.
  static constexpr int kReach = sizeof(T) == 2 ? 26 : 52;

  struct Row16 {
    uint8_t low[16], high[16];
    int first;
    constexpr int Entry(int i) const { return low[i] | high[i] << 8; }
    constexpr void SetEntry(int i, int16_t entry) {
      low[i] = static_cast<uint8_t>(entry);
      high[i] = static_cast<uint8_t>(entry >> 8);
    }
  };
  struct Row32 {
    int32_t entries[24];
    int first;
    constexpr int Entry(int i) const { return entries[i]; }
    constexpr void SetEntry(int i, int32_t entry) { entries[i] = entry; }
  };
  using Row = std::conditional_t<sizeof(T) == 2, Row16, Row32>;

  Row rows_[2 * kMaxScale + 1] = {};
};

template <class T>
constexpr ExpSfsTable<T> kExpSfsTable;
static_assert(kExpSfsTable<int16_t>.Saturates() && kExpSfsTable<int32_t>.Saturates());

// e^x·2^-scaleFactor. Where either factor could leave the range of a double, the exponents are subtracted first; the
// high part of ln 2 has 32 bits, so that its product is exact.
double ScaledExp(int x, int scaleFactor) {
  constexpr int kMaxDirectScale = 900;
  constexpr long double kLn2Hi = 0x1.62e42feep-1L, kLn2Lo = 1.9082149292705878161442656808e-10L;
  if (scaleFactor >= -kMaxDirectScale && scaleFactor <= kMaxDirectScale)
    return std::exp(x) * NormalPowerOfTwo<double>(-scaleFactor);
  return std::exp(static_cast<double>((x - scaleFactor * kLn2Hi) - scaleFactor * kLn2Lo));
}

// Out of line: inlined, clang keeps its x87 registers for the long double constants on the tables' path too.
template <class T>
[[gnu::noinline]] void ExpBeyondTables(const T* src, T* dst, int len, int scaleFactor) {
  for (int i = 0; i < len; ++i) simd::Store(dst + i, RoundHalfUp<T>(ScaledExp(simd::Load<T>(src + i), scaleFactor)));
}

template <class T>
VekResult ExpScaled(const T* src, T* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (scaleFactor >= -ExpSfsTable<T>::kMaxScale && scaleFactor <= ExpSfsTable<T>::kMaxScale) {
    kExpSfsTable<T>.LookUp(src, dst, len, scaleFactor);
  } else {
    ExpBeyondTables(src, dst, len, scaleFactor);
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
