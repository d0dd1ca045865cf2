// The FFT as filters, convolutions and correlations use it: only the inverse is scaled, so that the inverse of a
// product of spectra is the circular convolution.
#pragma once

#include <algorithm>
#include <bit>

#include "core/copy.h"
#include "core/fill.h"
#include "core/record_layout.h"
#include "filter/fir/spectrum_scale.h"
#include "transform/fourier.h"

namespace vek::fir {

struct FftSizes {
  int setup = 0, init = 0, work = 0;
};

template <class T>
[[nodiscard]] VekResult QueryFft(int order, FftSizes* sizes) {
  return Fft<T>::GetSize(order, vekFftScaleInvByN, vekHintDefault, &sizes->setup, &sizes->init, &sizes->work);
}

template <class T>
[[nodiscard]] VekResult BuildFft(int order, uint8_t* memory, uint8_t* initBuffer, VekFftSetup** setup) {
  return Fft<T>::Init(setup, order, vekFftScaleInvByN, vekHintDefault, memory, initBuffer);
}

// The layout of a real signal's spectrum. A complex signal has only one.
enum class Packing { kPerm, kPack };

template <class T, Packing kPacking>
struct Transforms {
  const VekFftSetup* setup;
  uint8_t* work;

  [[nodiscard]] VekResult Forward(const T* src, T* dst) const {
    if constexpr (ComplexElement<T>) {
      return Fft<T>::Fwd(src, dst, setup, work);
    } else {
      return (kPacking == Packing::kPerm ? Fft<T>::FwdToPerm : Fft<T>::FwdToPack)(src, dst, setup, work);
    }
  }

  [[nodiscard]] VekResult Inverse(const T* src, T* dst) const {
    if constexpr (ComplexElement<T>) {
      return Fft<T>::Inv(src, dst, setup, work);
    } else {
      return (kPacking == Packing::kPerm ? Fft<T>::InvFromPerm : Fft<T>::InvFromPack)(src, dst, setup, work);
    }
  }
};

// block[p] = signal[start + p], and zero where that lies outside the signal.
template <class T>
void CopyPadded(const T* signal, int64_t signalLen, int64_t start, T* block, int64_t blockLen) {
  const int64_t before = std::max<int64_t>(-start, 0);
  const int64_t count = std::min(signalLen - start, blockLen) - before;
  Zero(block, before);
  Copy(signal + (start + before), block + before, count);
  Zero(block + before + count, blockLen - before - count);
}

constexpr int CeilLog2(int64_t count) { return std::bit_width(static_cast<uint64_t>(count - 1)); }

// How two signals are convolved or correlated: in one transform, or if their lengths are far apart in blocks whose
// length follows the shorter.
struct PairPlan {
  static constexpr int kBlockedRatio = 3;

  PairPlan(int64_t len1, int64_t len2)
      : blocked(std::max(len1, len2) >= kBlockedRatio * std::min(len1, len2)),
        order(blocked ? CeilLog2(2 * std::min(len1, len2)) + 1 : CeilLog2(len1 + len2 - 1)) {}

  bool blocked;
  int order;
};

// The work buffer of a call that builds its own FFT: the transforms' memory, then one or two arrays of `len` elements.
template <class T, Packing kPacking>
class FftWork : public Transforms<T, kPacking> {
 public:
  // Sets *size to 0 on failure.
  [[nodiscard]] static VekResult GetSize(int order, int arrays, int* size) {
    *size = 0;
    RecordLayout layout;
    if (VekResult error = FftWork().LayOut(order, arrays, layout)) return error;
    return ReportSize(RoundUp(layout.Size(), kRecordAlignment), size);
  }

  [[nodiscard]] VekResult Build(int order, int arrays, uint8_t* buffer) {
    RecordLayout layout(buffer);
    if (VekResult error = LayOut(order, arrays, layout)) return error;
    if (!buffer) return vekResultNullPointer;
    VekFftSetup* built = nullptr;
    const VekResult result = BuildFft<T>(order, setupMemory_, initBuffer_, &built);
    this->setup = built;
    return result;
  }

  int64_t Length() const { return len_; }
  int Order() const { return std::countr_zero(static_cast<uint64_t>(len_)); }
  T* Array(int index) const { return arrays_ + index * len_; }

  // The spectrum of the stretch of a signal that begins at `start`, with zeros beyond the signal's ends, divided by
  // 2^scale.
  [[nodiscard]] VekResult ForwardPadded(const T* signal, int64_t signalLen, int64_t start, T* spectrum,
                                        int scale = 0) const {
    CopyPadded(signal, signalLen, start, spectrum, len_);
    if (scale) CopyScaled(spectrum, spectrum, len_, -scale);
    return this->Forward(spectrum, spectrum);
  }

 private:
  VekResult LayOut(int order, int arrays, RecordLayout& layout) {
    FftSizes sizes;
    if (VekResult error = QueryFft<T>(order, &sizes)) return error;
    len_ = int64_t{1} << order;
    setupMemory_ = layout.Take<uint8_t>(sizes.setup);
    initBuffer_ = layout.Take<uint8_t>(sizes.init);
    this->work = layout.Take<uint8_t>(sizes.work);
    arrays_ = layout.Take<T>(arrays * len_);
    return vekResultOk;
  }

  uint8_t *setupMemory_, *initBuffer_;
  T* arrays_;
  int64_t len_;
};

}  // namespace vek::fir
