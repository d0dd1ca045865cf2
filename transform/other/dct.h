// The cosine transforms: the setup record, the choice of a path, the layout of its tables, and the paths themselves.
#pragma once

#include <bit>
#include <cstdint>

#include "core/record_layout.h"
#include "simd/element.h"
#include "transform/fourier.h"
#include "veks/complex.h"
#include "veks/copy.h"
#include "veks/dct.h"
#include "veks/mul.h"

namespace vek::dct {

enum class Direction { kForward, kInverse };

// What the two precisions differ in, beyond their arithmetic.
template <class T>
struct Traits;

template <>
struct Traits<double> {
  static constexpr uint32_t kForwardId = 23, kInverseId = 24;
  static constexpr int kFixedBytes = 104;
  static constexpr int64_t kMaxDirect = 45;
  static constexpr int64_t kMaxPowerOfTwo = (int64_t{1} << 27) - 1;
  static constexpr int64_t kMaxChirpQueried = (int64_t{1} << 24) - 1, kMaxChirpBuilt = (int64_t{1} << 25) - 1;
};

template <>
struct Traits<float> {
  static constexpr uint32_t kForwardId = 21, kInverseId = 22;
  static constexpr int kFixedBytes = 96;
  static constexpr int64_t kMaxDirect = 35;
  static constexpr int64_t kMaxPowerOfTwo = (int64_t{1} << 28) - 1;
  static constexpr int64_t kMaxChirpQueried = (int64_t{1} << 25) - 1, kMaxChirpBuilt = (int64_t{1} << 26) - 1;
};

template <class T, Direction kDirection>
constexpr uint32_t RecordId() {
  return kDirection == Direction::kForward ? Traits<T>::kForwardId : Traits<T>::kInverseId;
}

// The setup in the caller's memory. Init writes `id` last; until then it is 0, which no transform accepts.
template <class T>
struct Record {
  uint32_t id;
  int32_t length;
  uint32_t hint;  // Kept, never used.
  uint32_t workBytes;
  T scale0;  // 1/sqrt(N)
  T scaleK;  // sqrt(2)/sqrt(N)
  uint32_t useSmallKernel, usePow2, useChirp;
  int32_t chirpFftLength;  // m
  T* cosTable;             // cos(pi·j/(2N)) for j < 4N
  Complex<T>* twiddles;    // power of two: T; chirp: D
  Complex<T>* splitCoeffs;
  Complex<T>* chirp;        // exp(-i·pi·t²/L)
  Complex<T>* chirpFilter;  // the spectrum of the conjugate chirp, over m
  VekFftSetup* fftSetup;
};

template <class T>
const Record<T>& RecordOf(const VekDctSetup* setup) {
  return *reinterpret_cast<const Record<T>*>(setup);
}

// The element-wise exports of each precision that the tables and the chirp path are built of.
template <class T>
struct Exported;
template <>
struct Exported<double> {
  static constexpr auto Conj = veksConj_64fc;
  static constexpr auto Copy = veksCopy_64f;
  static constexpr auto Mul = veksMul_64fc;
  static constexpr auto MulConstant = veksMulC_64f_I;
  static constexpr auto MulInPlace = veksMul_64fc_I;
  static constexpr auto Zero = veksZero_64f;
  static constexpr auto ZeroComplex = veksZero_64fc;
};
template <>
struct Exported<float> {
  static constexpr auto Conj = veksConj_32fc;
  static constexpr auto Copy = veksCopy_32f;
  static constexpr auto Mul = veksMul_32fc;
  static constexpr auto MulConstant = veksMulC_32f_I;
  static constexpr auto MulInPlace = veksMul_32fc_I;
  static constexpr auto Zero = veksZero_32f;
  static constexpr auto ZeroComplex = veksZero_32fc;
};

enum class Path { kSmall, kDirect, kPowerOfTwo, kChirp };

constexpr bool IsPowerOfTwo(int64_t len) { return std::has_single_bit(static_cast<uint64_t>(len)); }
constexpr int Order(int64_t len) { return std::countr_zero(static_cast<uint64_t>(len)); }

template <class T>
constexpr Path ChoosePath(int64_t len) {
  if (IsPowerOfTwo(len)) return len <= 8 ? Path::kSmall : Path::kPowerOfTwo;
  return len <= Traits<T>::kMaxDirect ? Path::kDirect : Path::kChirp;
}

// The chirp path's complex DFT has L points; its convolution m, the first power of two from 2L - 1 on.
constexpr int64_t ChirpPoints(int64_t len) { return len % 2 ? len : len / 2; }
constexpr int64_t ChirpFftLength(int64_t points) { return int64_t{1} << std::bit_width(uint64_t(2 * points - 2)); }

// The straight-line kernels of N = 1, 2, 4 and 8, by N - 1. They read every input before they write, so dst may be src.
template <class T>
using SmallKernel = void (*)(const T* src, T* dst);

template <class T, Direction kDirection>
SmallKernel<T> SmallKernelOf(int len);

}  // namespace vek::dct
