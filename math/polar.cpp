// Floating-point phases and the conversions between Cartesian and polar form, through the vector math core.
#include "veks/polar.h"

#include "arith/mul_float.h"
#include "core/checks.h"
#include "core/complex_parts.h"
#include "core/convert.h"
#include "core/convert_scaling.h"
#include "math/chunks.h"
#include "simd/convert.h"
#include "vecmath/dispatch.h"

namespace vek {
namespace {

// The parts of one block of an interleaved array.
template <class T>
struct Scratch {
  // This makes 128 floats or 64 doubles per part, so a Scratch takes 1 KB of stack whatever the
  // type.
  static constexpr int kCount = 512 / sizeof(T);
  alignas(64) T re[kCount], im[kCount];
};

// The arctangent takes the imaginary part first, the reverse of this signature. Its result is
// returned as it is, and no CheckVectors comes before it here.
VekResult Phase(float* dst, int len, const float* re, const float* im) {
  return VecMathDispatchAtan2Std_32f(im, re, dst, len);
}
VekResult Phase(double* dst, int len, const double* re, const double* im) {
  return VecMathDispatchAtan2Std_64f(im, re, dst, len);
}

template <class T>
VekResult Phase(T* dst, int len, const Complex<T>* src) {
  // The whole arrays are checked once, before the first block, so on an error nothing is written.
  // The results of the calls for single blocks are not passed on.
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  Scratch<T> parts;
  ForEachChunk(len, parts.kCount, [&](ptrdiff_t i, int count) {
    // parts holds kCount elements of each part, so no block may be longer than that.
    SplitParts<T>(src + i, parts.re, parts.im, count);
    Phase(dst + i, count, parts.re, parts.im);
  });
  return vekResultOk;
}

// Each pass checks its own arguments, and the second runs whatever the first returned.
template <auto kMagnitude, class T, class... Sources>
VekResult CartToPolar(T* dstMagn, T* dstPhase, int len, Sources... sources) {
  // The phase pass reads the sources after dstMagn has been written in full, so dstMagn must not
  // overlap them.
  const VekResult magnitudeResult = kMagnitude(sources..., dstMagn, len);
  const VekResult phaseResult = Phase(dstPhase, len, sources...);
  // If both passes fail, the caller gets the error of the magnitudes.
  return magnitudeResult ? magnitudeResult : phaseResult;
}

template <class T>
VekResult PolarToCart(const T* srcMagn, const T* srcPhase, T* dstRe, T* dstIm, int len) {
  if (VekResult error = CheckVectors(len, srcMagn, srcPhase, dstRe, dstIm)) return error;
  // The destinations serve as the workspace: dstIm takes the sines and dstRe the cosines, and both
  // are then multiplied by the magnitudes. As srcMagn is read only after that, neither destination
  // may overlap it. A magnitude of 2 at phase 0 leaves 1 and 0 here, then 2 and 0.
  if constexpr (std::same_as<T, float>) VecMathDispatchSinCosStd_32f(srcPhase, dstIm, dstRe, len);
  if constexpr (std::same_as<T, double>) VecMathDispatchSinCosStd_64f(srcPhase, dstIm, dstRe, len);
  MulInPlace(srcMagn, dstRe, len);
  MulInPlace(srcMagn, dstIm, len);
  return vekResultOk;
}

template <class T>
VekResult PolarToCart(const T* srcMagn, const T* srcPhase, Complex<T>* dst, int len) {
  if (VekResult error = CheckVectors(len, srcMagn, srcPhase, dst)) return error;
  Scratch<T> parts;
  ForEachChunk(len, parts.kCount, [&](ptrdiff_t i, int count) {
    // With separate parts this picks the overload above, which repeats the check for each block.
    PolarToCart(srcMagn + i, srcPhase + i, parts.re, parts.im, count);
    JoinParts(parts.re, parts.im, dst + i, count);
  });
  return vekResultOk;
}

// 2^-scaleFactor, as far as its product with every 16-bit value is finite and normal.
float FixedPointUnit(int scaleFactor) { return NormalPowerOfTwo<float>(-std::clamp(scaleFactor, -112, 126)); }

// Rounds and saturates a block into its own front.
const int16_t* NarrowInPlace(float* values, int count) {
  // An element shrinks from 4 bytes to 2, so going forward no write reaches a value still to be
  // read: element 3 is read from bytes 12 to 15 and written to bytes 6 and 7. The floats are lost.
  int16_t* const narrow = reinterpret_cast<int16_t*>(values);
  // The scale factor is 0 because the units were already multiplied in.
  ConvertToInteger(values, narrow, count, vekRoundingNearestEven, 0);
  return narrow;
}

VekResult PolarToCart(const int16_t* srcMagn, const int16_t* srcPhase, Vek16sc* dst, int len, int magnScaleFactor,
                      int phaseScaleFactor) {
  if (VekResult error = CheckVectors(len, srcMagn, srcPhase, dst)) return error;
  // The clamp's ends come from the 16-bit range: 2^112 times 32768 is 2^127, still finite, and
  // 2^-126 times 1 is the smallest normal number. Factors beyond them act like the nearer end.
  const float magnUnit = FixedPointUnit(magnScaleFactor), phaseUnit = FixedPointUnit(phaseScaleFactor);
  // Phases are fixed-point radians: 100 with a phaseScaleFactor of 6 is 100/64 = 1.5625.
  const auto radians = [=](auto phase) VEK_INLINE_LAMBDA { return simd::Convert<float>(phase) * phaseUnit; };
  const auto stretch = [=](auto magn, auto cos, auto sin) VEK_INLINE_LAMBDA {
    const auto m = simd::Convert<float>(magn) * magnUnit;
    return std::array{m * cos, m * sin};
  };
  Scratch<float> parts;
  float *const re = parts.re, *const im = parts.im;
  ForEachChunk(len, parts.kCount, [&](ptrdiff_t i, int count) {
    // im holds the angles first and their sines after the next call, which saves a third buffer.
    simd::MapEach<0, 2>(im, count, radians, srcPhase + i);
    VecMathDispatchSinCosStd_32f(im, im, re, count);
    // re and im are sources and destinations at once; their order in the pair must match cos and
    // sin in stretch. A magnitude of 40 with a factor of 2 is 10, and at 1.5625 radians gives
    // about 0.08 and 10.0, stored as 0 and 10.
    simd::MapEach<0, 2>(std::pair(re, im), count, stretch, srcMagn + i, re, im);
    // Both parts are narrowed before JoinParts reads them. They are separate arrays, so it does
    // not matter which goes first.
    JoinParts(NarrowInPlace(re, count), NarrowInPlace(im, count), dst + i, count);
  });
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksPhase_32f(const float* srcRe, const float* srcIm, float* dst, int len) {
  return vek::Phase(dst, len, srcRe, srcIm);
}
VekResult veksPhase_64f(const double* srcRe, const double* srcIm, double* dst, int len) {
  return vek::Phase(dst, len, srcRe, srcIm);
}
VekResult veksPhase_32fc(const Vek32fc* src, float* dst, int len) { return vek::Phase(dst, len, src); }
VekResult veksPhase_64fc(const Vek64fc* src, double* dst, int len) { return vek::Phase(dst, len, src); }

VekResult veksCartToPolar_32f(const float* srcRe, const float* srcIm, float* dstMagn, float* dstPhase, int len) {
  return vek::CartToPolar<veksMagnitude_32f>(dstMagn, dstPhase, len, srcRe, srcIm);
}
VekResult veksCartToPolar_64f(const double* srcRe, const double* srcIm, double* dstMagn, double* dstPhase, int len) {
  return vek::CartToPolar<veksMagnitude_64f>(dstMagn, dstPhase, len, srcRe, srcIm);
}
// The single source sends the phases through the overload that works in blocks, while the
// magnitudes are taken from src directly.
VekResult veksCartToPolar_32fc(const Vek32fc* src, float* dstMagn, float* dstPhase, int len) {
  return vek::CartToPolar<veksMagnitude_32fc>(dstMagn, dstPhase, len, src);
}
VekResult veksCartToPolar_64fc(const Vek64fc* src, double* dstMagn, double* dstPhase, int len) {
  return vek::CartToPolar<veksMagnitude_64fc>(dstMagn, dstPhase, len, src);
}
VekResult veksCartToPolar_16sc_Sfs(const Vek16sc* src, int16_t* dstMagn, int16_t* dstPhase, int len,
                                   int magnScaleFactor, int phaseScaleFactor) {
  // Unlike CartToPolar, this stops at the first error and leaves dstPhase untouched. src is read
  // again for the phases, so dstMagn must not overlap it.
  if (VekResult error = veksMagnitude_16sc_Sfs(src, dstMagn, len, magnScaleFactor)) return error;
  // A negative factor gives finer steps: at -12, π is stored as 12868. At -13 it is 25736, and one
  // step further it no longer fits 16 bits.
  return veksPhase_16sc_Sfs(src, dstPhase, len, phaseScaleFactor);
}

VekResult veksPolarToCart_32f(const float* srcMagn, const float* srcPhase, float* dstRe, float* dstIm, int len) {
  return vek::PolarToCart(srcMagn, srcPhase, dstRe, dstIm, len);
}
VekResult veksPolarToCart_64f(const double* srcMagn, const double* srcPhase, double* dstRe, double* dstIm, int len) {
  return vek::PolarToCart(srcMagn, srcPhase, dstRe, dstIm, len);
}
VekResult veksPolarToCart_32fc(const float* srcMagn, const float* srcPhase, Vek32fc* dst, int len) {
  return vek::PolarToCart(srcMagn, srcPhase, dst, len);
}
VekResult veksPolarToCart_64fc(const double* srcMagn, const double* srcPhase, Vek64fc* dst, int len) {
  return vek::PolarToCart(srcMagn, srcPhase, dst, len);
}
VekResult veksPolarToCart_16sc_Sfs(const int16_t* srcMagn, const int16_t* srcPhase, Vek16sc* dst, int len,
                                   int magnScaleFactor, int phaseScaleFactor) {
  // Here too a factor s multiplies by 2^-s, so phases stored by veksCartToPolar_16sc_Sfs are read
  // back with the factor negated: 12868, stored at -12, is π again at 12.
  return vek::PolarToCart(srcMagn, srcPhase, dst, len, magnScaleFactor, phaseScaleFactor);
}
