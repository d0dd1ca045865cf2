// The single-rate filters: delay lines, the choice of method, overlap-save, and the calls that run in blocks.
#include "filter/fir/single_rate.h"

#include "arith/mul_float.h"
#include "core/checks.h"
#include "core/convert.h"
#include "core/copy.h"
#include "core/fill.h"
#include "filter/fir/fft_work.h"
#include "filter/fir/single_rate_buffer.h"
#include "filter/fir/single_rate_kernels.h"

namespace vek {

void DelayLine16sTo32f(const int16_t* src, ptrdiff_t offset, float* dst, ptrdiff_t len) {
  if (src) return ConvertToFloat(src + offset, dst, len);
  Zero(dst, len);
}

namespace fir {
namespace {

// The least counts at which vekComputeAuto takes the FFT.
struct FftThreshold {
  int tapsLen, numIters;
};
// clang-format off
template <class Tap, class T> constexpr FftThreshold kFftThreshold{};
template <> constexpr FftThreshold kFftThreshold<float, float>{52, 256};
template <> constexpr FftThreshold kFftThreshold<float, Vek32fc>{52, 128};
template <> constexpr FftThreshold kFftThreshold<double, double>{34, 512};
template <> constexpr FftThreshold kFftThreshold<Vek32fc, Vek32fc>{18, 128};
template <> constexpr FftThreshold kFftThreshold<Vek64fc, Vek64fc>{21, 256};
// clang-format on

// Consecutive samples and the delay lines on either side of them. Nothing that is written overlaps anything read.
template <class T>
struct Stretch {
  const T* src;
  T* dst;
  ptrdiff_t count;
  const T* history;  // Null for zeros.
  T* newHistory;     // Null if not wanted.
};

template <class T>
void CopyHistory(const T* history, ptrdiff_t first, T* dst, ptrdiff_t count) {
  history ? Copy(history + first, dst, count) : Zero(dst, count);
}

// The history may be the array of the new one.
template <class T>
void WriteNewHistory(const Stretch<T>& stretch, ptrdiff_t delay) {
  if (!stretch.newHistory) return;
  const ptrdiff_t fresh = std::min(delay, stretch.count), kept = delay - fresh;
  stretch.history ? Move(stretch.history + fresh, stretch.newHistory, kept) : Zero(stretch.newHistory, kept);
  Copy(stretch.src + stretch.count - fresh, stretch.newHistory + kept, fresh);
}

// The outputs that reach back into the history read a window that joins it to the source; the rest read the source.
template <class Tap, class T>
void FilterDirect(const VekFirSrSetup& setup, const Stretch<T>& stretch, uint8_t* buffer) {
  const ptrdiff_t delay = setup.tapsLen - 1, joined = std::min(delay, stretch.count);
  T* window = reinterpret_cast<T*>(buffer);
  WriteNewHistory(stretch, delay);
  CopyHistory(stretch.history, 0, window, delay);
  Copy(stretch.src, window + delay, joined);
  if (joined > 0) FirSrDirect<Tap>(setup, window, stretch.dst, joined);
  if (stretch.count > joined) FirSrDirect<Tap>(setup, stretch.src, stretch.dst + delay, stretch.count - joined);
}

// block = the circular convolution of the fftLen samples at src with the taps.
template <class Tap>
VekResult ConvolveBlock(const VekFirSrSetup& setup, const Tap* src, Tap* block) {
  const Transforms<Tap, Packing::kPerm> fft{setup.fftSetup, reinterpret_cast<uint8_t*>(block + setup.fftLen)};
  const auto* response = static_cast<const Tap*>(setup.fftTaps);
  if (VekResult error = fft.Forward(src, block)) return error;
  if constexpr (ComplexElement<Tap>) {
    MulInPlace(response, block, setup.fftLen);
  } else {
    MulPerm(response, block, block, setup.fftLen);
  }
  return fft.Inverse(block, block);
}

// The scale of the spectrum of the taps, where Init raised it into the top binade (see single_rate.h). Taps that are
// not finite spoil every output at any scale.
template <class Tap>
int TapsScale(const VekFirSrSetup& setup, int spectrumCeiling) {
  return spectrumCeiling == std::numeric_limits<Part<Tap>>::max_exponent ? setup.fftTapsScale : 0;
}

// The scales of a call through the FFT (see spectrum_scale.h): its inputs' against the spectrum of the taps, and that
// spectrum's own.
template <class Tap, class T>
Scales FftScales(const VekFirSrSetup& setup, const Stretch<T>& stretch, int spectrumCeiling) {
  if (spectrumCeiling > std::numeric_limits<Part<Tap>>::max_exponent) return {};
  const int inputs =
      std::max(FiniteCeilingOf(stretch.history, setup.tapsLen - 1), FiniteCeilingOf(stretch.src, stretch.count));
  const int order = std::countr_zero(static_cast<uint32_t>(setup.fftLen));
  return {ScaleAgainst<Part<Tap>>(inputs, spectrumCeiling, order), TapsScale<Tap>(setup, spectrumCeiling)};
}

// Overlap-save: a block is `delay` old samples, whose outputs the wrap-around spoils, and then new ones. The history
// may lie in the work area, beyond the block's first `delay` samples, or be the array of the new one, which is
// written last, once the blocks have read it. A block that is scaled is copied.
template <class Tap, class T>
VekResult FirSrFftBlock(const VekFirSrSetup& setup, const Stretch<T>& stretch, uint8_t* work) {
  const ptrdiff_t blockLen = setup.fftLen / (sizeof(T) / sizeof(Tap));
  const ptrdiff_t delay = setup.tapsLen - 1, step = blockLen - delay;
  T* block = reinterpret_cast<T*>(work);
  const auto filter = [&](const Scales& scales) {
    CopyHistory(stretch.history, 0, block, delay);
    for (ptrdiff_t done = 0; done < stretch.count; done += step) {
      const ptrdiff_t left = stretch.count - done;
      const T* input = block;
      if (done == 0) {
        CopyPadded(stretch.src, stretch.count, 0, block + delay, step);
      } else if (left < blockLen || scales.first) {
        CopyPadded(stretch.src, stretch.count, done - delay, block, blockLen);
      } else {
        input = stretch.src + done - delay;
      }
      if (scales.first) CopyScaled(block, block, blockLen, -scales.first);
      if (VekResult error = ConvolveBlock(setup, reinterpret_cast<const Tap*>(input), reinterpret_cast<Tap*>(block)))
        return error;
      CopyScaled(block + delay, stretch.dst + done, std::min(step, left), scales.Outputs());
    }
    return vekResultOk;
  };
  const int spectrum = Ceiling(AsParts(static_cast<const Tap*>(setup.fftTaps)), setup.fftLen * kParts<Tap>);
  const Scales given{0, TapsScale<Tap>(setup, spectrum)};
  const auto scales = [&] { return FftScales<Tap>(setup, stretch, spectrum); };
  const bool few = (delay + stretch.count) * kParts<T> <= kScanFirstParts;
  const VekResult result = few ? RunInRangeKnown(given, filter, scales()) : RunInRange(given, filter, scales);
  if (result) return result;
  WriteNewHistory(stretch, delay);
  return vekResultOk;
}

// Each block's outputs wait in the buffer until its inputs have been read.
template <class Tap, class T>
VekResult FilterInPlace(const VekFirSrSetup& setup, const Stretch<T>& call, bool useFft, uint8_t* buffer) {
  const SingleRateBuffer<T> areas(setup.tapsLen);
  constexpr ptrdiff_t kBlock = SingleRateBuffer<T>::kBlockBytes / sizeof(T);
  const ptrdiff_t delay = setup.tapsLen - 1;
  T *history = reinterpret_cast<T*>(buffer + areas.historyLines), *next = history + delay;
  T* outputs = reinterpret_cast<T*>(buffer + areas.block);
  CopyHistory(call.history, 0, history, delay);
  for (ptrdiff_t done = 0; done < call.count; done += kBlock) {
    const Stretch<T> block{call.src + done, outputs, std::min(kBlock, call.count - done), history, next};
    if (!useFft) {
      FilterDirect<Tap>(setup, block, buffer);
    } else if (VekResult error = FirSrFftBlock<Tap>(setup, block, buffer + areas.fft)) {
      return error;
    }
    Copy(outputs, call.dst + done, block.count);
    std::swap(history, next);
  }
  if (call.newHistory) Copy(history, call.newHistory, delay);
  return vekResultOk;
}

template <class Tap, class T>
VekResult Filter(const T* src, T* dst, int numIters, const uint8_t* memory, const T* dlySrc, T* dlyDst,
                 uint8_t* buffer) {
  if (VekResult error = CheckVectors(numIters, memory, src, dst, buffer)) return error;
  const auto& setup = *AlignUp<const VekFirSrSetup>(memory);
  constexpr FftThreshold kLeast = kFftThreshold<Tap, T>;
  const VekComputeMethod method = MethodOf<T>(setup);
  const bool useFft = method == vekComputeFft ||
                      (method == vekComputeAuto && setup.tapsLen >= kLeast.tapsLen && numIters >= kLeast.numIters);
  Stretch<T> call{src, dst, numIters, dlySrc, dlyDst};
  if (dst == src || dst == dlySrc) return FilterInPlace<Tap>(setup, call, useFft, buffer);
  if (useFft) return FirSrFftBlock<Tap>(setup, call, buffer);
  if (dlySrc && dlySrc == dlyDst) {
    T* saved = reinterpret_cast<T*>(buffer + SingleRateBuffer<T>(setup.tapsLen).historyLines);
    Copy(dlySrc, saved, setup.tapsLen - 1);
    call.history = saved;
  }
  FilterDirect<Tap>(setup, call, buffer);
  return vekResultOk;
}

// Filters 16-bit samples as T. The block area holds the converted inputs and then their outputs.
template <class T, class Sample>
VekResult Filter16(const Sample* src, Sample* dst, int numIters, const uint8_t* memory, const Sample* dlySrc,
                   Sample* dlyDst, uint8_t* buffer) {
  if (VekResult error = CheckVectors(numIters, memory, src, dst, buffer)) return error;
  const auto& setup = *AlignUp<const VekFirSrSetup>(memory);
  const SingleRateBuffer<T> areas(setup.tapsLen);
  constexpr ptrdiff_t kBlock = SingleRateBuffer<T>::kBlockBytes / (2 * sizeof(T));
  const int delay = setup.tapsLen - 1;
  T *history = reinterpret_cast<T*>(buffer + areas.historyLines), *next = history + delay;
  T *inputs = reinterpret_cast<T*>(buffer + areas.block), *outputs = inputs + kBlock;
  const auto narrow = [](const T* from, Sample* to, int count) {
    ConvertToInteger(AsParts(from), AsParts(to), count * kParts<T>, vekRoundingNearestEven, 0);
  };
  DelayLine16sTo32f(AsParts(dlySrc), 0, AsParts(history), delay * kParts<T>);
  for (ptrdiff_t done = 0; done < numIters; done += kBlock) {
    const int count = std::min(kBlock, numIters - done);
    ConvertToFloat(AsParts(src + done), AsParts(inputs), count * kParts<T>);
    FilterDirect<T>(setup, Stretch<T>{inputs, outputs, count, history, next}, buffer);
    narrow(outputs, dst + done, count);
    std::swap(history, next);
  }
  if (dlyDst) narrow(history, dlyDst, delay);
  return vekResultOk;
}

}  // namespace
}  // namespace fir
}  // namespace vek

VekResult veksFIRSR_32f(const float* src, float* dst, int numIters, const uint8_t* setup, const float* dlySrc,
                        float* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter<float>(src, dst, numIters, setup, dlySrc, dlyDst, buffer);
}
VekResult veksFIRSR_32fc(const Vek32fc* src, Vek32fc* dst, int numIters, const uint8_t* setup, const Vek32fc* dlySrc,
                         Vek32fc* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter<Vek32fc>(src, dst, numIters, setup, dlySrc, dlyDst, buffer);
}
VekResult veksFIRSR_64f(const double* src, double* dst, int numIters, const uint8_t* setup, const double* dlySrc,
                        double* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter<double>(src, dst, numIters, setup, dlySrc, dlyDst, buffer);
}
VekResult veksFIRSR_64fc(const Vek64fc* src, Vek64fc* dst, int numIters, const uint8_t* setup, const Vek64fc* dlySrc,
                         Vek64fc* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter<Vek64fc>(src, dst, numIters, setup, dlySrc, dlyDst, buffer);
}
VekResult veksFIRSR32f_32fc(const Vek32fc* src, Vek32fc* dst, int numIters, const uint8_t* setup, const Vek32fc* dlySrc,
                            Vek32fc* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter<float>(src, dst, numIters, setup, dlySrc, dlyDst, buffer);
}
VekResult veksFIRSR_16s(const int16_t* src, int16_t* dst, int numIters, const uint8_t* setup, const int16_t* dlySrc,
                        int16_t* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter16<float>(src, dst, numIters, setup, dlySrc, dlyDst, buffer);
}
VekResult veksFIRSR_16sc(const Vek16sc* src, Vek16sc* dst, int numIters, const uint8_t* setup, const Vek16sc* dlySrc,
                         Vek16sc* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter16<Vek32fc>(src, dst, numIters, setup, dlySrc, dlyDst, buffer);
}
