// Cross-correlation and autocorrelation: the window of lags, the choice of method, and the ways through the FFT.
#include "core/checks.h"
#include "core/conj.h"
#include "filter/fir/alg_type.h"
#include "filter/fir/correlate_kernels.h"
#include "filter/fir/correlate_scaling.h"
#include "filter/fir/element_type.h"
#include "filter/fir/fft_work.h"
#include "veks/convolve.h"

namespace vek::fir {
namespace {

template <class T>
using Work = FftWork<T, Packing::kPack>;

// The spectrum of the operand that is conjugated. A real spectrum is conjugated by the product instead.
template <class T>
VekResult ForwardFixed(const Work<T>& work, const T* signal, int64_t len, T* spectrum, int scale) {
  if (VekResult error = work.ForwardPadded(signal, len, 0, spectrum, scale)) return error;
  if constexpr (ComplexElement<T>) Conjugate(spectrum, spectrum, work.Length());
  return vekResultOk;
}

template <class T>
void MultiplyByFixed(const T* spectrum, const T* fixed, T* product, int64_t len) {
  if constexpr (ComplexElement<T>) {
    Mul(spectrum, fixed, product, len);
  } else {
    MulPackConjOut(spectrum, fixed, product, len);
  }
}

// Applies the scaling that alg asks for. Biased scaling divides by fullTerms.
template <class T, class ScaleUnbiased>
VekResult Normalise(AlgType alg, T* lags, ptrdiff_t count, int fullTerms, ScaleUnbiased scaleUnbiased) {
  if (alg.Scaling() == vekCorrScalingBiased) ScaleEvenly(lags, count, fullTerms);
  if (alg.Scaling() == vekCorrScalingUnbiased) scaleUnbiased();
  return alg.CheckScaling();
}

// Cross-correlation.

constexpr int kCrossArrays = 2;

// The requested lags at which the vectors overlap.
struct LagWindow {
  LagWindow(int64_t len1, int64_t len2, int64_t dstLen, int64_t lowLag)
      : len1(len1),
        len2(len2),
        skipped(std::clamp<int64_t>(1 - len1 - lowLag, 0, dstLen)),
        firstLag(std::max(lowLag, 1 - len1)),
        count(std::clamp<int64_t>(len2 - firstLag, 0, dstLen - skipped)) {}

  int64_t Shorter() const { return std::min(len1, len2); }
  int64_t Longer() const { return std::max(len1, len2); }

  // How many of all the overlapping lags lie before the window.
  int64_t Place() const { return firstLag + len1 - 1; }

  template <class T>
  bool UsesFft(AlgType alg) const {
    constexpr int kThreshold = std::same_as<T, float> ? 384 : std::same_as<T, Vek32fc> ? 256 : 512;
    if (alg.Method() != vekComputeAuto) return alg.UsesFft(false);
    // The ratio is formed only where the method is left to it, since it raises inexact; the shorter length comes
    // through AfterChecks, so that clang cannot form it ahead of the test.
    const float shorter = static_cast<float>(AfterChecks(Shorter()));
    return shorter * static_cast<float>(count) / static_cast<float>(Longer()) >= kThreshold;
  }

  int64_t len1, len2, skipped, firstLag, count;
};

// The scales keep the spectra of src1 and src2, in this order, and their product in range.
template <class T>
VekResult CorrelateWhole(const Work<T>& work, const Scales& scales, const T* src1, const T* src2, T* dst,
                         const LagWindow& window) {
  T *fixed = work.Array(0), *sliding = work.Array(1);
  if (VekResult error = ForwardFixed(work, src1, window.len1, fixed, scales.first)) return error;
  if (VekResult error = work.ForwardPadded(src2, window.len2, 1 - window.len1, sliding, scales.second)) return error;
  MultiplyByFixed(sliding, fixed, fixed, work.Length());
  if (VekResult error = work.Inverse(fixed, sliding)) return error;
  CopyScaled(sliding + window.Place(), dst, window.count, scales.Outputs());
  return vekResultOk;
}

// The longer signal slides in blocks past the shorter. If that is src2, the blocks give the conjugates of the opposite
// lags, conjugated before they are multiplied back: in a directed rounding an output that overflows then rounds toward
// its own side, where a part negated after it would be an infinity that the mode never gives.
template <class T>
VekResult CorrelateInBlocks(const Work<T>& work, Scales scales, const T* src1, const T* src2, T* dst,
                            const LagWindow& window) {
  const bool mirrored = window.len1 >= window.len2;
  if (mirrored) std::swap(src1, src2), std::swap(scales.first, scales.second);
  const int64_t firstLag = mirrored ? 1 - window.firstLag - window.count : window.firstLag;
  const int64_t step = work.Length() - window.Shorter() + 1;
  T *fixed = work.Array(0), *block = work.Array(1);
  if (VekResult error = ForwardFixed(work, src1, window.Shorter(), fixed, scales.first)) return error;
  for (int64_t done = 0; done < window.count; done += step) {
    if (VekResult error = work.ForwardPadded(src2, window.Longer(), firstLag + done, block, scales.second))
      return error;
    MultiplyByFixed(block, fixed, block, work.Length());
    if (VekResult error = work.Inverse(block, block)) return error;
    const int64_t written = std::min(step, window.count - done);
    if constexpr (ComplexElement<T>)
      if (mirrored) Conjugate(block, block, written);
    CopyScaled(block, dst + done, written, scales.Outputs());
  }
  if (mirrored) FlipInPlace(dst, window.count);
  return vekResultOk;
}

template <class T>
VekResult CrossCorrByFft(const T* src1, const T* src2, T* dst, const LagWindow& window, uint8_t* buffer) {
  const PairPlan plan(window.len1, window.len2);
  Work<T> work;
  if (VekResult error = work.Build(plan.order, kCrossArrays, buffer)) return error;
  return RunInRange(
      {},
      [&](const Scales& scales) {
        return plan.blocked ? CorrelateInBlocks(work, scales, src1, src2, dst, window)
                            : CorrelateWhole(work, scales, src1, src2, dst, window);
      },
      [&] {
        return ScalesOfPair<Part<T>>(FiniteCeilingOf(src1, window.len1), FiniteCeilingOf(src2, window.len2),
                                     plan.order);
      });
}

// The number of terms rises by one per lag to the shorter length, stays there, and falls again.
template <class T>
void DivideByOverlap(T* lags, const LagWindow& window) {
  const int64_t plateau = std::clamp<int64_t>(window.Shorter() - 1 - window.Place(), 0, window.count);
  const int64_t falling = std::clamp<int64_t>(window.Longer() - window.Place(), 0, window.count);
  ScaleBySlope<1>(lags, plateau, window.Place() + 1, kDivide);
  ScaleEvenly(lags + plateau, falling - plateau, window.Shorter());
  ScaleFalling(lags + falling, window.count - falling, window.len2 - window.firstLag - falling);
}

template <class T>
VekResult CrossCorr(const T* src1, int len1, const T* src2, int len2, T* dst, int dstLen, int lowLag, AlgType alg,
                    uint8_t* buffer) {
  if (VekResult error = CheckVectors(std::min({len1, len2, dstLen}), src1, src2, dst)) return error;
  if (VekResult error = alg.CheckMethod()) return error;
  const LagWindow window(len1, len2, dstLen, lowLag);
  T* lags = dst + window.skipped;
  Zero(dst, window.skipped);
  Zero(lags + window.count, dstLen - window.skipped - window.count);
  if (window.count == 0) return vekResultOk;
  if (!window.UsesFft<T>(alg)) {
    CrossCorrDirect(src1, len1, src2, len2, lags, window.count, window.firstLag);
  } else if (VekResult error = CrossCorrByFft(src1, src2, lags, window, buffer)) {
    return error;
  }
  return Normalise(alg, lags, window.count, window.Shorter(), [&] { DivideByOverlap(lags, window); });
}

// The query refuses what the call does, in the same order: the scaling last, and nothing more once no lag lies in the
// full range, where the call needs no buffer.
VekResult CrossCorrBufferSize(int len1, int len2, int dstLen, int lowLag, VekElementType type, AlgType alg, int* size) {
  if (VekResult error = CheckVectors(std::min({len1, len2, dstLen}), size)) return error;
  if (VekResult error = alg.CheckMethod()) return error;
  *size = 0;
  return WithFloatingType(type, [=]<class T>(T) {
    const LagWindow window(len1, len2, dstLen, lowLag);
    if (window.count == 0) return vekResultOk;
    int bytes = 0;
    if (window.UsesFft<T>(alg))
      if (VekResult error = Work<T>::GetSize(PairPlan(len1, len2).order, kCrossArrays, &bytes)) return error;
    if (VekResult error = alg.CheckScaling()) return error;
    *size = bytes;
    return vekResultOk;
  });
}

// Autocorrelation.

// A complex spectrum needs a second array for its conjugate.
template <class T>
constexpr int kAutoArrays = kParts<T>;

template <class T>
bool AutoCorrUsesFft(AlgType alg, int lags) {
  return alg.UsesFft(lags >= (ComplexElement<T> ? 128 : 1200));
}

// At twice the signal's length no lag wraps around.
int AutoCorrOrder(int64_t len) { return CeilLog2(2 * len); }

template <class T>
VekResult AutoCorrByFft(const T* src, int len, T* dst, int count, uint8_t* buffer) {
  Work<T> work;
  if (VekResult error = work.Build(AutoCorrOrder(len), kAutoArrays<T>, buffer)) return error;
  T* spectrum = work.Array(0);
  const auto correlate = [&](const Scales& scales) {
    if (VekResult error = work.ForwardPadded(src, len, 0, spectrum, scales.first)) return error;
    if constexpr (ComplexElement<T>) {
      Conjugate(spectrum, work.Array(1), work.Length());
      Mul(work.Array(1), spectrum, spectrum, work.Length());
    } else {
      MulPackConjOut(spectrum, spectrum, spectrum, work.Length());
    }
    if (VekResult error = work.Inverse(spectrum, spectrum)) return error;
    CopyScaled(spectrum, dst, count, scales.Outputs());
    return vekResultOk;
  };
  return RunInRange({}, correlate, [&] {
    const int ceiling = FiniteCeilingOf(src, len);
    return ScalesOfPair<Part<T>>(ceiling, ceiling, work.Order());
  });
}

template <class T>
VekResult AutoCorr(const T* src, int srcLen, T* dst, int dstLen, AlgType alg, uint8_t* buffer) {
  const int count = std::min(srcLen, dstLen);
  if (VekResult error = CheckVectors(count, src, dst, buffer)) return error;
  if (VekResult error = alg.CheckMethod()) return error;
  if (!AutoCorrUsesFft<T>(alg, count)) {
    AutoCorrDirect(src, srcLen, dst, count);
  } else if (VekResult error = AutoCorrByFft(src, srcLen, dst, count, buffer)) {
    return error;
  }
  Zero(dst + count, dstLen - count);
  return Normalise(alg, dst, count, srcLen, [=] {
    if constexpr (std::same_as<T, Vek32fc>) {
      ScaleBySlope<-1>(dst, count, srcLen, kTimesReciprocal);
    } else {
      ScaleFalling(dst, count, srcLen);
    }
  });
}

// The query refuses what the call does, in the same order: the scaling last.
VekResult AutoCorrBufferSize(int srcLen, int dstLen, VekElementType type, AlgType alg, int* size) {
  const int count = std::min(srcLen, dstLen);
  if (VekResult error = CheckVectors(count, size)) return error;
  if (VekResult error = alg.CheckMethod()) return error;
  *size = 0;
  return WithFloatingType(type, [=]<class T>(T) {
    int bytes = kUnusedBufferBytes;
    if (AutoCorrUsesFft<T>(alg, count))
      if (VekResult error = Work<T>::GetSize(AutoCorrOrder(srcLen), kAutoArrays<T>, &bytes)) return error;
    if (VekResult error = alg.CheckScaling()) return error;
    *size = bytes;
    return vekResultOk;
  });
}

}  // namespace
}  // namespace vek::fir

using vek::fir::AlgType;

VekResult veksCrossCorrNormGetBufferSize(int len1, int len2, int dstLen, int lowLag, VekElementType dataType,
                                         int algType, int* bufferSize) {
  return vek::fir::CrossCorrBufferSize(len1, len2, dstLen, lowLag, dataType, AlgType(algType), bufferSize);
}
VekResult veksCrossCorrNorm_32f(const float* src1, int len1, const float* src2, int len2, float* dst, int dstLen,
                                int lowLag, int algType, uint8_t* buffer) {
  return vek::fir::CrossCorr(src1, len1, src2, len2, dst, dstLen, lowLag, AlgType(algType), buffer);
}
VekResult veksCrossCorrNorm_32fc(const Vek32fc* src1, int len1, const Vek32fc* src2, int len2, Vek32fc* dst, int dstLen,
                                 int lowLag, int algType, uint8_t* buffer) {
  return vek::fir::CrossCorr(src1, len1, src2, len2, dst, dstLen, lowLag, AlgType(algType), buffer);
}
VekResult veksCrossCorrNorm_64f(const double* src1, int len1, const double* src2, int len2, double* dst, int dstLen,
                                int lowLag, int algType, uint8_t* buffer) {
  return vek::fir::CrossCorr(src1, len1, src2, len2, dst, dstLen, lowLag, AlgType(algType), buffer);
}
VekResult veksCrossCorrNorm_64fc(const Vek64fc* src1, int len1, const Vek64fc* src2, int len2, Vek64fc* dst, int dstLen,
                                 int lowLag, int algType, uint8_t* buffer) {
  return vek::fir::CrossCorr(src1, len1, src2, len2, dst, dstLen, lowLag, AlgType(algType), buffer);
}

VekResult veksAutoCorrNormGetBufferSize(int srcLen, int dstLen, VekElementType dataType, int algType, int* bufferSize) {
  return vek::fir::AutoCorrBufferSize(srcLen, dstLen, dataType, AlgType(algType), bufferSize);
}
VekResult veksAutoCorrNorm_32f(const float* src, int srcLen, float* dst, int dstLen, int algType, uint8_t* buffer) {
  return vek::fir::AutoCorr(src, srcLen, dst, dstLen, AlgType(algType), buffer);
}
VekResult veksAutoCorrNorm_32fc(const Vek32fc* src, int srcLen, Vek32fc* dst, int dstLen, int algType,
                                uint8_t* buffer) {
  return vek::fir::AutoCorr(src, srcLen, dst, dstLen, AlgType(algType), buffer);
}
VekResult veksAutoCorrNorm_64f(const double* src, int srcLen, double* dst, int dstLen, int algType, uint8_t* buffer) {
  return vek::fir::AutoCorr(src, srcLen, dst, dstLen, AlgType(algType), buffer);
}
VekResult veksAutoCorrNorm_64fc(const Vek64fc* src, int srcLen, Vek64fc* dst, int dstLen, int algType,
                                uint8_t* buffer) {
  return vek::fir::AutoCorr(src, srcLen, dst, dstLen, AlgType(algType), buffer);
}
