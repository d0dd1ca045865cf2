// The Jaehne chirp: magn·sin(k·n²), with k = π/(2·len).
#include "arith/mul_float.h"
#include "core/checks.h"
#include "core/ordered_compare.h"
#include "gen/sample.h"
#include "simd/loop.h"
#include "vecmath/dispatch.h"
#include "veks/convert.h"
#include "veks/generate.h"

namespace vek::gen {
namespace {

// Fills an array with a sine whose phase grows with the square of the index, so that its frequency
// rises along the array. Jaehne works block by block in a scratch buffer: SquarePhases writes the
// phases, the sine from JaehneTraits replaces them in place, and StoreScaled applies the magnitude
// and writes the block out.
constexpr int kScratchBytes = 1024;

template <class T>
struct JaehneTraits;
template <>
struct JaehneTraits<uint8_t> {
  static constexpr auto kSin = VecMathDispatchSinStd_32f;
  static constexpr auto kConvert = veksConvert_32f8u_Sfs;
};
template <>
struct JaehneTraits<uint16_t> {
  static constexpr auto kSin = VecMathDispatchSinStd_32f;
  static constexpr auto kConvert = veksConvert_32f16u_Sfs;
};
template <>
struct JaehneTraits<int16_t> {
  static constexpr auto kSin = VecMathDispatchSinStd_32f;
  static constexpr auto kConvert = veksConvert_32f16s_Sfs;
};
// Computed in double, because a float cannot hold every int32 exactly.
template <>
struct JaehneTraits<int32_t> {
  static constexpr auto kSin = VecMathDispatchSinStd_64f;
  static constexpr auto kConvert = veksConvert_64f32s_Sfs;
};
// The floating-point types have no kConvert: StoreScaled writes their products straight to dst.
template <>
struct JaehneTraits<float> {
  static constexpr auto kSin = VecMathDispatchSinHi_32f;
};
template <>
struct JaehneTraits<double> {
  static constexpr auto kSin = VecMathDispatchSinHi_64f;
};

// Fills whole registers, up to the first multiple of their width from count on.
template <class F>
void SquarePhases(F k, int first, F* phases, int count) {
  constexpr int kWidth = simd::kWidth<F>;
  for (int i = 0; i < count; i += kWidth) {
    const auto n = simd::Convert<F>(first + i + simd::Iota<simd::Vec<int32_t, kWidth>>());
    // Multiplied from the left, k·n stays below π/2 before the second factor. With len 4, k = π/8
    // and the phases are 0, 0.39, 1.57 and 3.53.
    simd::Store(phases + i, k * n * n);
  }
}

template <class T>
void StoreScaled(Real<T>* sines, Real<T> magn, T* dst, int count) {
  if constexpr (std::floating_point<T>) {
    const auto scaled = [](auto sine, auto m) { return m * sine; };
    simd::MapEach(dst, count, scaled, sines, magn);
  } else {
    if constexpr (std::is_signed_v<T>) {
      MulCInPlace(magn, sines, count);
    } else {
      // An unsigned type cannot hold the negative half, so the sine is raised to magn·(sin + 1),
      // between 0 and 2·magn. With magn 100 and len 4 the results are 100, 138, 200 and 62.
      const auto lifted = [](auto sine, auto m) { return simd::MulAdd(sine, m, m); };
      simd::MapEach(sines, count, lifted, sines, magn);
    }
    // Rounding comes after the scaling; a bare sine would round to -1, 0 or 1.
    JaehneTraits<T>::kConvert(sines, dst, count, vekRoundingNearestEven, 0);
  }
}

template <class T>
VekResult Jaehne(T* dst, int len, T magn) {
  using F = Real<T>;
  if (VekResult error = CheckVectors(len, dst)) return error;
  if (OrderedLess(static_cast<F>(magn), F{0})) return vekResultNegativeMagnitude;
  // A single sample is 0 for the unsigned types too, where the lift would give magn.
  if (len == 1) {
    simd::Store(dst, T{});
    return vekResultOk;
  }

  // 256 floats or 128 doubles. It must stay a multiple of the register width, as SquarePhases
  // writes past count up to a whole register.
  constexpr ptrdiff_t kBlock = kScratchBytes / sizeof(F);
  alignas(simd::kRegisterBytes) F scratch[kBlock];
  const F k = kPi / 2 / len;
  for (ptrdiff_t first = 0; first < len; first += kBlock) {
    const int count = std::min(kBlock, len - first);
    // Phases come from the absolute index, so no error is carried from block to block. 600 floats
    // take blocks of 256, 256 and 88.
    SquarePhases(k, first, scratch, count);
    JaehneTraits<T>::kSin(scratch, scratch, count);
    StoreScaled(scratch, magn, dst + first, count);
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek::gen

VekResult veksVectorJaehne_8u(uint8_t* dst, int len, uint8_t magn) { return vek::gen::Jaehne(dst, len, magn); }
VekResult veksVectorJaehne_16u(uint16_t* dst, int len, uint16_t magn) { return vek::gen::Jaehne(dst, len, magn); }
VekResult veksVectorJaehne_16s(int16_t* dst, int len, int16_t magn) { return vek::gen::Jaehne(dst, len, magn); }
VekResult veksVectorJaehne_32s(int32_t* dst, int len, int32_t magn) { return vek::gen::Jaehne(dst, len, magn); }
VekResult veksVectorJaehne_32f(float* dst, int len, float magn) { return vek::gen::Jaehne(dst, len, magn); }
VekResult veksVectorJaehne_64f(double* dst, int len, double magn) { return vek::gen::Jaehne(dst, len, magn); }
