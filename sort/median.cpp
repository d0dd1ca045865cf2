// The running median: by a network for the small masks, and from a sorted copy of the window for the others.
#include "veks/median.h"

#include <algorithm>
#include <limits>

#include "core/checks.h"
#include "core/copy.h"
#include "core/normal_range.h"
#include "core/record_layout.h"
#include "sort/arrays.h"
#include "sort/median_network.h"
#include "sort/median_window.h"

namespace vek::sort {
namespace {

// The window twice, in the caller's buffer: in ascending order, and as a ring in the order of arrival.
template <class T>
class SortedWindow {
  using W = std::conditional_t<std::integral<T>, int32_t, T>;

 public:
  // Begins with `first` and the samples before it, which are copies of it if there is no history.
  SortedWindow(int size, const T* history, T first, uint8_t* buffer)
      : size_(size), sorted_(UnalignedArray<W>(buffer)), ring_(sorted_ + size) {
    const auto arrival = [&](int k) -> W { return history && k < size - 1 ? simd::Load<T>(history + k) : first; };
    for (int k = 0; k < size; ++k) sorted_[k].value = arrival(k);
    // The ring is the sort's scratch until it is filled.
    if (history) SortWindow(sorted_, ring_, size_);
    for (int k = 0; k < size; ++k) ring_[k].value = arrival(k);
  }

  T Median() const { return sorted_[size_ / 2].value; }

  // The oldest sample leaves, and the gap moves to where the new one belongs.
  void Push(W sample) {
    const W leaving = ring_[oldest_].value;
    ring_[oldest_].value = sample;
    if (++oldest_ == size_) oldest_ = 0;

    ptrdiff_t gap = 0;
    while (!SameSample<W>(sorted_[gap].value, leaving)) ++gap;
    if (Precedes(sample, leaving)) {
      for (; gap > 0 && Precedes<W>(sample, sorted_[gap - 1].value); --gap) sorted_[gap] = sorted_[gap - 1];
    } else {
      for (; gap + 1 < size_ && Precedes<W>(sorted_[gap + 1].value, sample); ++gap) sorted_[gap] = sorted_[gap + 1];
    }
    sorted_[gap].value = sample;
  }

  // All but the oldest sample, in the order of arrival.
  void WriteHistory(T* history) const {
    for (ptrdiff_t k = 1; k < size_; ++k) simd::Store<T>(history + k - 1, ring_[(oldest_ + k) % size_].value);
  }

 private:
  ptrdiff_t size_, oldest_ = 0;
  Unaligned<W>*sorted_, *ring_;
};

// Both filters stand out of line, as calls, so that the checks and the copy of a mask of one pay for none of their
// frame: clang would otherwise merge them into the export and save six registers on every call.
template <class T>
[[gnu::noinline]] void FilterBySorting(const T* src, T* dst, int len, int mask, const T* dlySrc, T* dlyDst,
                                       uint8_t* buffer) {
  SortedWindow<T> window(mask, dlySrc, simd::Load<T>(src), buffer);
  simd::Store(dst, window.Median());
  for (int i = 1; i < len; ++i) {
    window.Push(simd::Load<T>(src + i));
    simd::Store(dst + i, window.Median());
  }
  if (dlyDst) window.WriteHistory(dlyDst);
}

// The lanes that hold a subnormal among x[0, len), told by bits, which raise no flag; len is at least 1. A vector ends
// at the last element, overlapping the one before, and a shorter array repeats an element in the spare lanes.
template <std::floating_point T>
VEK_INLINE auto SubnormalLanes(const T* x, ptrdiff_t len) {
  using V = simd::Vec<T>;
  constexpr ptrdiff_t kLanes = simd::kWidth<T>;
  const auto subnormal = [](V v) VEK_INLINE_LAMBDA {
    return MagnitudeBitsIn<1, MagnitudeBits(std::numeric_limits<T>::min())>(MagnitudeBitsOf(v));
  };
  if (len < kLanes) return subnormal(simd::LoadPartial<V>(x, len));
  auto found = subnormal(simd::Load<V>(x + len - kLanes));
  for (ptrdiff_t i = 0; i < len - kLanes; i += kLanes) found |= subnormal(simd::Load<V>(x + i));
  return found;
}

// Up to this many bytes of samples, a look for a subnormal among a call's samples costs less than a read of the
// caller's mode, whose cost grew with the length of the calls that it was timed in: at 40 floats of mask 3 the read
// took a call half as long again, the look a tenth; at 256 floats the read a quarter, the look two fifths.
inline constexpr ptrdiff_t kLookFirstBytes = 512;

// Whether the networks must select by bits: under the caller's DAZ the processor's min and max give a subnormal sample
// as a zero. Without one among the samples, they give every sample's own bits in any mode. The samples are looked at
// where the caller keeps them, before the window's copy is written: a load of a copy just written in pieces waits for
// those stores, and had cost a short call as much as the read of the mode.
template <class T>
VEK_INLINE bool NetworkByBits(const T* src, int len, int mask, const T* dlySrc) {
  if constexpr (std::floating_point<T>) {
    if (len * ptrdiff_t{sizeof(T)} <= kLookFirstBytes) {
      auto found = SubnormalLanes(src, len);
      if (dlySrc) found |= SubnormalLanes(dlySrc, mask - 1);
      if (!simd::Any(found)) return false;
    }
    return CallerReadsDenormalsAsZero();
  } else {
    return false;
  }
}

template <class T>
[[gnu::noinline]] void FilterByNetwork(const T* src, T* dst, int len, int mask, const T* dlySrc, T* dlyDst) {
  // The samples are looked at first, and the history taken, since the two delay lines may be one; and dlyDst is
  // written before src may be.
  const bool byBits = NetworkByBits(src, len, mask, dlySrc);
  // Put together in registers and stored whole, so that no call copies it and the network's loads of it wait for no
  // stores in pieces: that took a short call of FilterMedian_32f a twentieth of its time. Aligned, so that no register
  // lies across two lines, whose load waits for its store: by where the stack began, g++'s FilterMedian_32f_I of 333
  // samples took 33 or 50 ns.
  alignas(simd::kRegisterBytes) T history[kHistoryLength<T>];
  using V = simd::Vec<T>;
  constexpr ptrdiff_t kLanes = simd::kWidth<T>;
  const T first = simd::Load<T>(src);
  for (ptrdiff_t k = 0; k < std::ssize(history); k += kLanes) {
    const ptrdiff_t count = dlySrc ? std::clamp<ptrdiff_t>(mask - 1 - k, 0, kLanes) : 0;
    simd::Store(history + k,
                count ? simd::LoadPartial<V>(dlySrc + k, count, simd::spare::Fill{first}) : simd::Splat<V>(first));
  }
  if (dlyDst) {
    const int fresh = std::min(len, mask - 1), kept = mask - 1 - fresh;
    Copy(history + fresh, dlyDst, kept);
    Copy(src + len - fresh, dlyDst + kept, fresh);
  }
  using simd::Pick;
  using Network = decltype(&MedianNetwork<3, T>);
  static constexpr std::array<Network, 4> kByProcessor = {MedianNetwork<3, T>, MedianNetwork<5, T>, MedianNetwork<7, T>,
                                                          MedianNetwork<9, T>};
  constexpr Pick kExact = std::floating_point<T> ? Pick::kBits : Pick::kProcessor;
  static constexpr std::array<Network, 4> kByBits = {MedianNetwork<3, T, kExact>, MedianNetwork<5, T, kExact>,
                                                     MedianNetwork<7, T, kExact>, MedianNetwork<9, T, kExact>};
  // The blend costs the networks up to 1.4 times as long.
  (byBits ? kByBits : kByProcessor)[mask / 2 - 1](src, dst, len, history);
}

constexpr int OddMask(int maskSize) { return maskSize - 1 + maskSize % 2; }
constexpr VekResult MaskWarning(int maskSize) { return maskSize % 2 ? vekResultOk : vekResultEvenMaskReduced; }

template <class T>
VekResult FilterMedian(const T* src, T* dst, int len, int maskSize, const T* dlySrc, T* dlyDst, uint8_t* buffer) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (maskSize < 1) return vekResultBadMaskSize;
  if (VekResult error = CheckPointers(buffer)) return error;
  if (const int mask = OddMask(maskSize); mask > kLargestNetwork) {
    FilterBySorting(src, dst, len, mask, dlySrc, dlyDst, buffer);
  } else if (mask > 1) {
    FilterByNetwork(src, dst, len, mask, dlySrc, dlyDst);
  } else if (src != dst) {
    Copy(src, dst, len);
  }
  return MaskWarning(maskSize);
}

VekResult GetBufferSize(int maskSize, VekElementType type, int* size) {
  if (VekResult error = CheckPointers(size)) return error;
  if (maskSize < 1) return vekResultBadMaskSize;
  if (type != vekElementType8u && type != vekElementType16s && type != vekElementType32s && type != vekElementType32f &&
      type != vekElementType64f)
    return vekResultBadElementType;
  if (VekResult error = ReportSize(2 * sizeof(double) * OddMask(maskSize), size)) return error;
  return MaskWarning(maskSize);
}

}  // namespace
}  // namespace vek::sort

VekResult veksFilterMedianGetBufferSize(int maskSize, VekElementType type, int* bufferSize) {
  return vek::sort::GetBufferSize(maskSize, type, bufferSize);
}

VekResult veksFilterMedian_8u(const uint8_t* src, uint8_t* dst, int len, int maskSize, const uint8_t* dlySrc,
                              uint8_t* dlyDst, uint8_t* buffer) {
  return vek::sort::FilterMedian(src, dst, len, maskSize, dlySrc, dlyDst, buffer);
}
VekResult veksFilterMedian_16s(const int16_t* src, int16_t* dst, int len, int maskSize, const int16_t* dlySrc,
                               int16_t* dlyDst, uint8_t* buffer) {
  return vek::sort::FilterMedian(src, dst, len, maskSize, dlySrc, dlyDst, buffer);
}
VekResult veksFilterMedian_32s(const int32_t* src, int32_t* dst, int len, int maskSize, const int32_t* dlySrc,
                               int32_t* dlyDst, uint8_t* buffer) {
  return vek::sort::FilterMedian(src, dst, len, maskSize, dlySrc, dlyDst, buffer);
}
VekResult veksFilterMedian_32f(const float* src, float* dst, int len, int maskSize, const float* dlySrc, float* dlyDst,
                               uint8_t* buffer) {
  return vek::sort::FilterMedian(src, dst, len, maskSize, dlySrc, dlyDst, buffer);
}
VekResult veksFilterMedian_64f(const double* src, double* dst, int len, int maskSize, const double* dlySrc,
                               double* dlyDst, uint8_t* buffer) {
  return vek::sort::FilterMedian(src, dst, len, maskSize, dlySrc, dlyDst, buffer);
}
VekResult veksFilterMedian_8u_I(uint8_t* srcDst, int len, int maskSize, const uint8_t* dlySrc, uint8_t* dlyDst,
                                uint8_t* buffer) {
  return vek::sort::FilterMedian(srcDst, srcDst, len, maskSize, dlySrc, dlyDst, buffer);
}
VekResult veksFilterMedian_16s_I(int16_t* srcDst, int len, int maskSize, const int16_t* dlySrc, int16_t* dlyDst,
                                 uint8_t* buffer) {
  return vek::sort::FilterMedian(srcDst, srcDst, len, maskSize, dlySrc, dlyDst, buffer);
}
VekResult veksFilterMedian_32s_I(int32_t* srcDst, int len, int maskSize, const int32_t* dlySrc, int32_t* dlyDst,
                                 uint8_t* buffer) {
  return vek::sort::FilterMedian(srcDst, srcDst, len, maskSize, dlySrc, dlyDst, buffer);
}
VekResult veksFilterMedian_32f_I(float* srcDst, int len, int maskSize, const float* dlySrc, float* dlyDst,
                                 uint8_t* buffer) {
  return vek::sort::FilterMedian(srcDst, srcDst, len, maskSize, dlySrc, dlyDst, buffer);
}
VekResult veksFilterMedian_64f_I(double* srcDst, int len, int maskSize, const double* dlySrc, double* dlyDst,
                                 uint8_t* buffer) {
  return vek::sort::FilterMedian(srcDst, srcDst, len, maskSize, dlySrc, dlyDst, buffer);
}
