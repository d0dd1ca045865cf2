// The Bartlett window: w[k] = k·inc up to the centre, with inc = 2/(len - 1).
//
// The weights are accumulated, not multiplied out, so the number of lanes and the order of the sums in each form below
// are part of the result.
#include <climits>

#include "gen/window_apply.h"
#include "veks/window.h"

namespace vek::gen {
namespace {

using simd::Iota;
using simd::Vec;

enum class Placement { kOutOfPlace, kInPlace };

// The least len - 1 at which each form takes over from the one before: blocks, blocks of twice the lanes, long.
struct Thresholds {
  int lanes, block, wideBlock, longForm;
};
constexpr int kNever = INT_MAX;

template <class T>
constexpr Thresholds ThresholdsOf(Placement placement) {
  const bool inPlace = placement == Placement::kInPlace;
  if (std::same_as<T, float>) return inPlace ? Thresholds{4, 18, 576, 928} : Thresholds{4, 18, kNever, 224};
  if (std::same_as<T, Vek32fc>) return {2, 9, 96, 216};
  if (std::same_as<T, double>) return {4, 18, kNever, inPlace ? 224 : 160};
  return {2, inPlace ? 64 : 32, kNever, kNever};
}

// The floating-point forms, each of which does every pair but the ends.
template <class T>
class Slopes {
 public:
  VEK_INLINE explicit Slopes(Windowed<T> signal) : signal_(signal), centre_((signal.len - 1) / 2) {
    using Divided = std::conditional_t<std::same_as<T, double>, double, float>;  // Single for complex doubles too.
    inc_ = 2 / static_cast<Divided>(signal.len - 1);
  }

  VEK_INLINE void SerialForm() const { Serial<Side::kBoth>({1, inc_}, signal_.PairCount()); }

  template <int kLanes>
  VEK_INLINE void BlockForm() const {
    auto weights = (Iota<Vec<F, kLanes>>() + 1) * inc_;
    ptrdiff_t k = 1;
    for (; k + kLanes <= centre_; k += kLanes, weights += kLanes * inc_) signal_.Pairs(k, weights);

    if constexpr (ComplexElement<T>) {
      Serial<Side::kBoth>({k, weights[0]}, signal_.PairCount());
    } else {
      for (F weight = weights[0]; k < signal_.PairCount(); k += 2, weight += 2 * inc_)
        Serial<Side::kBoth>({k, weight}, std::min(k + 2, signal_.PairCount()));
    }
  }

  // One half after the other, each beginning with a run that aligns its stores.
  VEK_INLINE void LongForm() const {
    LongFront();
    Serial<Side::kBoth>(LongBack(), signal_.PairCount());
  }

 private:
  using F = Real<T>;
  static constexpr int kWidth = simd::kWidth<T>;
  using Weights = Vec<F, kWidth>;
  enum class Side { kFront, kBack, kBoth };

  // The next pair to do, and its weight.
  struct Position {
    ptrdiff_t k;
    F weight;
  };

  template <Side kSide, class W>
  VEK_INLINE void Apply(ptrdiff_t k, W weights) const {
    if constexpr (kSide == Side::kFront) signal_.Front(k, weights);
    if constexpr (kSide == Side::kBack) signal_.Back(k, weights);
    if constexpr (kSide == Side::kBoth) signal_.Pairs(k, weights);
  }

  template <Side kSide>
  VEK_INLINE Position Serial(Position at, ptrdiff_t end) const {
    for (; at.k < end; ++at.k, at.weight += inc_) Apply<kSide>(at.k, at.weight);
    return at;
  }

  // Blocks of two registers while they end by `end`; then, if asked, one of a single register.
  template <Side kSide>
  VEK_INLINE Position Blocks(Position at, ptrdiff_t end, bool halfBlock) const {
    Weights outer = simd::MulAdd(Iota<Weights>(), simd::Splat<Weights>(inc_), simd::Splat<Weights>(at.weight));
    Weights inner = outer + kWidth * inc_;
    for (; at.k + 2 * kWidth <= end; at.k += 2 * kWidth, outer += 2 * kWidth * inc_, inner += 2 * kWidth * inc_) {
      Apply<kSide>(at.k, outer);
      Apply<kSide>(at.k + kWidth, inner);
    }
    if (!halfBlock || at.k + kWidth > end) return {at.k, outer[0]};
    Apply<kSide>(at.k, outer);
    return {at.k + kWidth, outer[0] + kWidth * inc_};
  }

  VEK_INLINE Vec<F, 4> FourBlock(F weight) const {
    const F third = weight + 2 * inc_;
    return Vec<F, 4>{weight, weight + inc_, third, third + inc_};
  }

  VEK_INLINE static ptrdiff_t SamplesPastAlignment(const T* sample) {
    return simd::Misalignment(sample, simd::kRegisterBytes) / sizeof(T);
  }

  VEK_INLINE Position FrontRun() const {
    ptrdiff_t count = kWidth - SamplesPastAlignment(signal_.dst + 1);
    Position at = {1, inc_};
    if constexpr (std::same_as<T, float>) {
      for (auto weights = FourBlock(inc_); at.k + 3 <= count; at.k += 4, at.weight += 4 * inc_, weights += 4 * inc_)
        signal_.Front(at.k, weights);
    } else if constexpr (ComplexElement<T>) {
      count %= kWidth;
    } else if (count == kWidth) {
      signal_.Front(1, (Iota<Weights>() + 1) * inc_);
      at = {kWidth + 1, (kWidth + 1) * inc_};
    }
    return Serial<Side::kFront>(at, 1 + count);
  }

  VEK_INLINE void LongFront() const {
    if (!signal_.InPlace()) {
      // The last block may run past the centre: what it leaves there is written again.
      Blocks<Side::kFront>(FrontRun(), centre_ + 2 * kWidth - 1, false);
      return;
    }
    Position at = Blocks<Side::kFront>(FrontRun(), centre_, !ComplexElement<T>);
    if (at.k + 4 <= centre_) {
      signal_.Front(at.k, FourBlock(at.weight));
      at = {at.k + 4, at.weight + 4 * inc_};
    }
    Serial<Side::kFront>(at, centre_);
  }

  VEK_INLINE Position LongBack() const {
    const Position afterRun = Serial<Side::kBack>({1, inc_}, 1 + SamplesPastAlignment(signal_.dst + signal_.len - 1));
    return Serial<Side::kBack>(Blocks<Side::kBack>(afterRun, centre_, true), centre_);
  }

  Windowed<T> signal_;
  ptrdiff_t centre_;  // The centre sample, or the first of the middle pair.
  F inc_;
};

template <class T>
VEK_INLINE void WinBartlettKernel(Windowed<T> signal, Placement placement) {
  constexpr Thresholds kInPlace = ThresholdsOf<T>(Placement::kInPlace);
  const Thresholds from = ThresholdsOf<T>(placement);
  const ptrdiff_t n = signal.len - 1;
  Slopes<T> slopes(signal);
  signal.ZeroEnds();
  if (n < from.block) return slopes.SerialForm();
  if constexpr (kInPlace.longForm != kNever)
    if (n >= from.longForm) return slopes.LongForm();
  if constexpr (kInPlace.wideBlock != kNever)
    if (n >= from.wideBlock) return slopes.template BlockForm<2 * kInPlace.lanes>();
  slopes.template BlockForm<kInPlace.lanes>();
}

// Four pairs a step, from the ends: real data on four progressions, complex data on two.
template <class T>
void WinBartlettKernel_16s(Windowed<T> signal) {
  const float inc = 2 / static_cast<double>(signal.len - 1);
  ptrdiff_t k = 0;
  if constexpr (ComplexElement<T>) {
    Vec<float, 2> weights = {0, inc};
    for (; k + 4 <= signal.PairCount(); k += 4, weights = (weights + 2 * inc) + 2 * inc)
      signal.Pairs(k, simd::Join(weights, weights + 2 * inc));
    signal.LastPairs(k, simd::Join(weights, weights + 2 * inc));
  } else {
    auto weights = Iota<Vec<float, 4>>() * inc;
    for (; k + 4 <= signal.PairCount(); k += 4, weights += 4 * inc) signal.Pairs(k, weights);
    for (float weight = weights[0]; k < signal.PairCount(); ++k, weight += inc) signal.Pairs(k, weight);
  }
}

template <class T>
VekResult WinBartlett(const T* src, T* dst, int len, Placement placement) {
  if (VekResult error = CheckWindow(src, dst, len)) return error;
  const Windowed<T> signal{src, dst, len};
  if constexpr (std::integral<Part<T>>) {
    WinBartlettKernel_16s(signal);
  } else {
    WinBartlettKernel(signal, placement);
  }
  signal.CopyCentre();
  return vekResultOk;
}

template <class T>
VekResult WinBartlett(T* srcDst, int len) {
  return WinBartlett(srcDst, srcDst, len, Placement::kInPlace);
}

// Complex doubles keep their out-of-place thresholds even on a single array.
template <class T>
VekResult WinBartlett(const T* src, T* dst, int len) {
  if (src == dst && !std::same_as<T, Vek64fc>) return WinBartlett(dst, len);
  return WinBartlett(src, dst, len, Placement::kOutOfPlace);
}

}  // namespace
}  // namespace vek::gen

VekResult veksWinBartlett_16s(const int16_t* src, int16_t* dst, int len) {
  return vek::gen::WinBartlett(src, dst, len);
}
VekResult veksWinBartlett_16sc(const Vek16sc* src, Vek16sc* dst, int len) {
  return vek::gen::WinBartlett(src, dst, len);
}
VekResult veksWinBartlett_32f(const float* src, float* dst, int len) { return vek::gen::WinBartlett(src, dst, len); }
VekResult veksWinBartlett_32fc(const Vek32fc* src, Vek32fc* dst, int len) {
  return vek::gen::WinBartlett(src, dst, len);
}
VekResult veksWinBartlett_64f(const double* src, double* dst, int len) { return vek::gen::WinBartlett(src, dst, len); }
VekResult veksWinBartlett_64fc(const Vek64fc* src, Vek64fc* dst, int len) {
  return vek::gen::WinBartlett(src, dst, len);
}
VekResult veksWinBartlett_16s_I(int16_t* srcDst, int len) { return vek::gen::WinBartlett(srcDst, len); }
VekResult veksWinBartlett_16sc_I(Vek16sc* srcDst, int len) { return vek::gen::WinBartlett(srcDst, len); }
VekResult veksWinBartlett_32f_I(float* srcDst, int len) { return vek::gen::WinBartlett(srcDst, len); }
VekResult veksWinBartlett_32fc_I(Vek32fc* srcDst, int len) { return vek::gen::WinBartlett(srcDst, len); }
VekResult veksWinBartlett_64f_I(double* srcDst, int len) { return vek::gen::WinBartlett(srcDst, len); }
VekResult veksWinBartlett_64fc_I(Vek64fc* srcDst, int len) { return vek::gen::WinBartlett(srcDst, len); }
