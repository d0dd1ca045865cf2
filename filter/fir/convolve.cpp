// Linear convolution: the choice of method, and the two ways through the FFT.
#include "veks/convolve.h"

#include "arith/mul_float.h"
#include "core/checks.h"
#include "filter/fir/alg_type.h"
#include "filter/fir/convolve_kernels.h"
#include "filter/fir/fft_work.h"

namespace vek::fir {
namespace {

template <class T>
using Work = FftWork<T, Packing::kPerm>;
constexpr int kArrays = 2;

bool UsesFft(AlgType alg, int64_t len1, int64_t len2) {
  constexpr int kMinOutputs = 512, kMinShorterLen = 64;
  return alg.UsesFft(len1 + len2 - 1 >= kMinOutputs && std::min(len1, len2) >= kMinShorterLen);
}

// The outputs, len1 + len2 - 1, must fit an int.
bool TooManyOutputs(int64_t len1, int64_t len2) { return len1 + len2 - 1 > INT_MAX; }

// Here x is the longer signal and h the shorter.

void ConvolveDirectly(const float* x, int64_t xLen, const float* h, int64_t hLen, float* dst, AlgType) {
  ConvolveDirect_32f(x, xLen, h, hLen, dst);
}

// The kernel sweeps its outputs once for every four taps, so the automatic method gives it chunks that stay in cache.
void ConvolveDirectly(const double* x, int64_t xLen, const double* h, int64_t hLen, double* dst, AlgType alg) {
  constexpr int kCachedLen = 4096;
  const int64_t chunk = alg.Method() == vekComputeAuto ? kCachedLen : xLen;
  Zero(dst, hLen - 1);
  for (int64_t first = 0; first < xLen; first += chunk) {
    const int64_t count = std::min(chunk, xLen - first);
    Zero(dst + first + hLen - 1, count);
    ConvolveDirect_64f(x + first, count, h, hLen, dst + first);
  }
}

// The scales keep x's spectrum, h's and their product in range (first x's, then h's).
template <class T>
VekResult MultiplyWhole(const Work<T>& work, const Scales& scales, const T* x, int64_t xLen, const T* h, int64_t hLen,
                        T* dst) {
  T *spectrum = work.Array(0), *product = work.Array(1);
  if (VekResult error = work.ForwardPadded(x, xLen, 0, spectrum, scales.first)) return error;
  if (VekResult error = work.ForwardPadded(h, hLen, 0, product, scales.second)) return error;
  MulPerm(spectrum, product, product, work.Length());
  if (VekResult error = work.Inverse(product, product)) return error;
  CopyScaled(product, dst, xLen + hLen - 1, scales.Outputs());
  return vekResultOk;
}

// The first block has no history, and is short enough not to wrap around.
template <class T>
VekResult OverlapSave(const Work<T>& work, const Scales& scales, const T* x, int64_t xLen, const T* h, int64_t hLen,
                      T* dst) {
  T *response = work.Array(0), *block = work.Array(1);
  const int64_t outputs = xLen + hLen - 1, step = work.Length() - hLen + 1;
  if (VekResult error = work.ForwardPadded(h, hLen, 0, response, scales.second)) return error;
  for (int64_t done = 0; done < outputs; done += step) {
    const int64_t history = done ? hLen - 1 : 0;
    if (VekResult error = work.ForwardPadded(x, std::min(xLen, done + step), done - history, block, scales.first))
      return error;
    MulPerm(response, block, block, work.Length());
    if (VekResult error = work.Inverse(block, block)) return error;
    CopyScaled(block + history, dst + done, std::min(step, outputs - done), scales.Outputs());
  }
  return vekResultOk;
}

template <class T>
VekResult Convolve(const T* x, int64_t xLen, const T* h, int64_t hLen, T* dst, AlgType alg, uint8_t* buffer) {
  if (VekResult error = CheckVectors(std::min(xLen, hLen), x, h, dst, buffer)) return error;
  if (VekResult error = alg.CheckMethod()) return error;
  if (TooManyOutputs(xLen, hLen)) return vekResultSizeOverflow;
  if (xLen < hLen) std::swap(x, h), std::swap(xLen, hLen);
  if (!UsesFft(alg, xLen, hLen)) {
    ConvolveDirectly(x, xLen, h, hLen, dst, alg);
    return vekResultOk;
  }
  const PairPlan plan(xLen, hLen);
  Work<T> work;
  if (VekResult error = work.Build(plan.order, kArrays, buffer)) return error;
  return RunInRange(
      {},
      [&](const Scales& scales) {
        return plan.blocked ? OverlapSave(work, scales, x, xLen, h, hLen, dst)
                            : MultiplyWhole(work, scales, x, xLen, h, hLen, dst);
      },
      [&] { return ScalesOfPair<Part<T>>(FiniteCeilingOf(x, xLen), FiniteCeilingOf(h, hLen), plan.order); });
}

VekResult GetBufferSize(int len1, int len2, VekElementType type, AlgType alg, int* size) {
  if (VekResult error = CheckVectors(std::min(len1, len2), size)) return error;
  if (VekResult error = alg.CheckMethod()) return error;
  *size = 0;
  if (type != vekElementType32f && type != vekElementType64f) return vekResultBadElementType;
  if (TooManyOutputs(len1, len2)) return vekResultSizeOverflow;
  if (!UsesFft(alg, len1, len2)) return ReportSize(kUnusedBufferBytes, size);
  const auto getSize = type == vekElementType32f ? Work<float>::GetSize : Work<double>::GetSize;
  return getSize(PairPlan(len1, len2).order, kArrays, size);
}

}  // namespace
}  // namespace vek::fir

using vek::fir::AlgType;

VekResult veksConvolveGetBufferSize(int src1Len, int src2Len, VekElementType dataType, int algType, int* bufferSize) {
  return vek::fir::GetBufferSize(src1Len, src2Len, dataType, AlgType(algType), bufferSize);
}
VekResult veksConvolve_32f(const float* src1, int src1Len, const float* src2, int src2Len, float* dst, int algType,
                           uint8_t* buffer) {
  return vek::fir::Convolve(src1, src1Len, src2, src2Len, dst, AlgType(algType), buffer);
}
VekResult veksConvolve_64f(const double* src1, int src1Len, const double* src2, int src2Len, double* dst, int algType,
                           uint8_t* buffer) {
  return vek::fir::Convolve(src1, src1Len, src2, src2Len, dst, AlgType(algType), buffer);
}
