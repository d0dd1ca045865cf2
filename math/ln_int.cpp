// Scaled logarithms of integers. Scaled down they have few values, which thresholds tell apart.
#include <array>

#include "core/checks.h"
#include "math/chunks.h"
#include "math/kernels.h"
#include "simd/loop.h"
#include "simd/scale.h"
#include "veks/transcendental.h"

namespace vek {
namespace {

using namespace simd;

// ceil(e^((k - 1/2)·2^scaleFactor)): the smallest element whose rounded result is k.
constexpr int64_t LnThreshold(int k, int scaleFactor) {
  constexpr long double kRootOfE = 1.6487212707001281468486507878L;
  long double power = 1;
  for (int halves = (2 * k - 1) << scaleFactor; halves > 0; --halves) power *= kRootOfE;
  return static_cast<int64_t>(power) + 1;
}

// The thresholds that fit in T, less one, each in every lane.
template <int kScaleFactor, Vector V>
inline constexpr auto kLnThresholds = [] {
  constexpr int kCount = [] {
    int k = 0;
    while (LnThreshold(k + 1, kScaleFactor) <= kHighest<Lane<V>>) ++k;
    return k;
  }();
  std::array<V, kCount> thresholds{};
  for (int k = 0; k < kCount; ++k) thresholds[k] = Splat<V>(static_cast<Lane<V>>(LnThreshold(k + 1, kScaleFactor) - 1));
  return thresholds;
}();

// The lanes where x > *threshold, comparing from memory. Spelled as the one instruction, since the compilers part on
// a constant that every lane shares: g++ 12 builds each in a general register and broadcasts it, three instructions
// more, and, handed a pointer instead, loads them all ahead of the loop's body and spills what does not fit.
template <Vector V>
VEK_INLINE V GreaterThanAt(V x, const V* threshold) {
  static_assert(sizeof(V) == 32 && (sizeof(Lane<V>) == 2 || sizeof(Lane<V>) == 4));
  V greater;
  if constexpr (sizeof(Lane<V>) == 2) {
    asm("vpcmpgtw %2, %1, %0" : "=x"(greater) : "x"(x), "m"(*threshold));
  } else {
    asm("vpcmpgtd %2, %1, %0" : "=x"(greater) : "x"(x), "m"(*threshold));
  }
  return greater;
}

// The sum of term(Index<k>{}) for k from kFirst to kFirst + kCount - 1, as a tree. Each partial sum is pinned: g++ 12
// otherwise gathers the whole sum into one and moves every term ahead of the first addition, which keeps all of them
// live at once and spills half.
template <int kFirst, int kCount, class Term>
VEK_INLINE auto SumAsTree(Term term) {
  if constexpr (kCount == 1) {
    return term(Index<kFirst>{});
  } else {
    return Pin(SumAsTree<kFirst, kCount / 2>(term) + SumAsTree<kFirst + kCount / 2, kCount - kCount / 2>(term));
  }
}

// round(ln(x)·2^-kScaleFactor), as the number of thresholds that x reaches, summed as a tree so that no comparison
// waits on the one before. Up to ten thresholds stay in registers and are compared as vectors; the 21 of 32 bits do
// not fit, and are compared from memory. On an AMD EPYC of family 26, timed paired in both orders against a chain of
// subtractions under clang and the comparisons from memory under g++, Ln_16s_Sfs and Ln_16s_ISfs at scale factors 0
// and 1, 7 to 4096 elements, took clang 0.95 to 1.03 of their time and g++ 0.92 to 1.1 (the least at 7 elements),
// where two copies of one build differ by 0.93 to 1.07 at short lengths.
template <int kScaleFactor, Vector V>
VEK_INLINE V RoundedLn(V x) {
  constexpr auto& kThresholds = kLnThresholds<kScaleFactor, V>;
  if constexpr (kThresholds.empty()) {
    return V{};
  } else {
    return -SumAsTree<0, kThresholds.size()>([&](auto i) VEK_INLINE_LAMBDA {
      if constexpr (kThresholds.size() <= 10) {
        return x > kThresholds[i];
      } else {
        return GreaterThanAt(x, &kThresholds[i]);
      }
    });
  }
}

// dst = ln(src), or the lowest value where there is none.
template <class T, class Op>
void MapPositive(const T* src, T* dst, ptrdiff_t len, Op ln) {
  const auto op = [=](Vec<T> x) VEK_INLINE_LAMBDA { return x > 0 ? ln(x) : Splat<Vec<T>>(kLowest<T>); };
  MapEach<0, 1>(dst, len, op, src);
}

template <class T>
void LnByKernel(const T* src, T* dst, ptrdiff_t len, int shift) {
  const int blockSize = sizeof(T) == 2 && src == dst ? 128 : 256;
  ForEachChunk(len, blockSize, [=](ptrdiff_t i, int count) { LnSfsKernel(src + i, dst + i, count, shift); });
}

void LnSfsDriver(const int32_t* src, int32_t* dst, ptrdiff_t len, int scaleFactor) {
  // Times 2^32, even ln 2 saturates.
  if (scaleFactor < 0) return LnByKernel(src, dst, len, -std::max(scaleFactor, -32));
  const int shift = std::min(scaleFactor, 31);
  MapPositive(src, dst, len, [=](Vec<int32_t> x) VEK_INLINE_LAMBDA { return ShiftRight(RoundedLn<0>(x), shift); });
}

// The results for x = 1 to 8 at the scale factors -14, -15, and -16 or less. All larger x saturate.
constexpr int16_t kLnNearSaturation[3][8] = {{0, 11357, 18000, 22713, 26369, 29356, 31882, 32767},
                                             {0, 22713, 32767, 32767, 32767, 32767, 32767, 32767},
                                             {0, 32767, 32767, 32767, 32767, 32767, 32767, 32767}};

void LnSfsDriver(const int16_t* src, int16_t* dst, ptrdiff_t len, int scaleFactor) {
  using V = Vec<int16_t>;
  constexpr int kFirstTabled = -14, kFirstAllZero = 5;
  if (scaleFactor <= kFirstTabled) {
    const auto row = Load<Vec<int16_t, 8>>(kLnNearSaturation[std::min(kFirstTabled - scaleFactor, 2)]);
    return MapPositive(src, dst, len, [=](V x) VEK_INLINE_LAMBDA {
      const V entryBytes = (Clamp(x, 1, 8) - 1) * 0x0202 + 0x0100;
      return As<V>(_mm256_shuffle_epi8(Raw(Join(row, row)), Raw(entryBytes)));
    });
  }
  if (scaleFactor < 0) return LnByKernel(src, dst, len, -scaleFactor);
  Unroll<kFirstAllZero + 1>([=]<int kScaleFactor>(Index<kScaleFactor>) {
    if (kScaleFactor == std::min(scaleFactor, int{kFirstAllZero}))
      MapPositive(src, dst, len, [](V x) VEK_INLINE_LAMBDA { return RoundedLn<kScaleFactor>(x); });
  });
}

// The warning of the first element that has no logarithm.
template <class T>
VekResult LnWarning(const T* src, ptrdiff_t len) {
  const auto least = [](Vec<T> a, Vec<T> b) VEK_INLINE_LAMBDA { return Min(a, b); };
  if (All(Reduce<spare::Real>(len, Splat<Vec<T>>(1), least, least, src) > 0)) return vekResultOk;
  while (Load<T>(src) > 0) ++src;
  return Load<T>(src) == 0 ? vekResultLogOfZero : vekResultLogOfNegative;
}

template <class T>
VekResult LnScaled(const T* src, T* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  const VekResult warning = LnWarning(src, len);
  LnSfsDriver(src, dst, len, scaleFactor);
  return warning;
}

}  // namespace
}  // namespace vek

VekResult veksLn_16s_Sfs(const int16_t* src, int16_t* dst, int len, int scaleFactor) {
  return vek::LnScaled(src, dst, len, scaleFactor);
}
VekResult veksLn_32s_Sfs(const int32_t* src, int32_t* dst, int len, int scaleFactor) {
  return vek::LnScaled(src, dst, len, scaleFactor);
}
VekResult veksLn_16s_ISfs(int16_t* srcDst, int len, int scaleFactor) {
  return vek::LnScaled(srcDst, srcDst, len, scaleFactor);
}
VekResult veksLn_32s_ISfs(int32_t* srcDst, int len, int scaleFactor) {
  return vek::LnScaled(srcDst, srcDst, len, scaleFactor);
}
