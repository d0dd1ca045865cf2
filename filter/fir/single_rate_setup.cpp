// The sizes of a single-rate filter's memory, and the building of its setup.
#include "core/checks.h"
#include "core/complex_parts.h"
#include "core/flip.h"
#include "filter/fir/element_type.h"
#include "filter/fir/fft_work.h"
#include "filter/fir/single_rate.h"
#include "filter/fir/single_rate_buffer.h"
#include "filter/fir/single_rate_kernels.h"

namespace vek::fir {
namespace {

// The tap counts from which the real kinds use TapLayout::kShifted.
constexpr int kMinShiftedTaps_32f = 32, kMinShiftedTaps_64f = 9;

constexpr int64_t ShiftedRows(int64_t tapsLen) { return (tapsLen + 16) / 8 * 8; }

// Room for the taps in any layout of their type.
template <class Tap>
int64_t ExpandedBytes(int64_t tapsLen) {
  if constexpr (std::same_as<Tap, float>) return simd::kRegisterBytes * ShiftedRows(tapsLen);
  if constexpr (std::same_as<Tap, Vek64fc>) return 2 * simd::kRegisterBytes * tapsLen;
  return RoundUp(simd::kRegisterBytes * tapsLen, kRecordAlignment);
}

template <class Real>
void Replicate(const Real* taps, ptrdiff_t count, Real* expanded) {
  for (ptrdiff_t m = 0; m < count; ++m) simd::Store(expanded + m * simd::kWidth<Real>, Broadcast(taps + m));
}

TapLayout Expand(const float* taps, ptrdiff_t count, float* rows) {
  constexpr int kLanes = simd::kWidth<float>;
  if (count < kMinShiftedTaps_32f) {
    Replicate(taps, count, rows);
    return TapLayout::kReplicated;
  }
  Zero(rows, kLanes * ShiftedRows(count));
  for (ptrdiff_t k = 0; k < count; ++k)
    for (int lane = 0; lane < kLanes; ++lane)
      rows[(k + lane) * kLanes + lane] = simd::Load<float>(taps + count - 1 - k);
  return TapLayout::kShifted;
}

TapLayout Expand(const double* taps, ptrdiff_t count, double* copies) {
  if (count < kMinShiftedTaps_64f) {
    Replicate(taps, count, copies);
    return TapLayout::kReplicated;
  }
  const ptrdiff_t copyLen = ShiftedCopyLength(count);
  Zero(copies, 2 * copyLen);
  Flip(taps, copies, count);
  Flip(taps, copies + copyLen + 1, count);
  return TapLayout::kShifted;
}

template <ComplexElement Tap>
TapLayout Expand(const Tap* taps, ptrdiff_t count, Part<Tap>* expanded) {
  for (ptrdiff_t m = 0; m < count; ++m, expanded += kComplexTapParts) {
    const auto [re, im] = simd::Load<Tap>(taps + m);
    const Part<Tap> even = std::same_as<Tap, Vek32fc> ? -im : im;
    simd::Store(expanded, std::array{re, re, re, re, even, -even, even, -even});
  }
  return TapLayout::kReplicated;
}

// Real taps filter complex data as one real sequence of twice the length, with a zero after each tap.
template <class Tap, class T>
constexpr bool kInterleaved = !std::same_as<Tap, T>;

// The FFT is more than twice as long as the taps, and at most four times.
template <class Tap, class T>
int FftOrder(int tapsLen) {
  return std::bit_width(static_cast<unsigned>(tapsLen)) + 1 + kInterleaved<Tap, T>;
}

// The areas of a setup. They follow each other without gaps.
template <class Tap>
struct SetupAreas {
  SetupAreas(uint8_t* memory, int tapsLen, int64_t fftLen, FftSizes sizes)
      : layout(memory),
        header(layout.Take<uint8_t>(kFirSetupHeaderBytes)),
        taps(layout.Take<Part<Tap>>(ExpandedBytes<Tap>(tapsLen) / sizeof(Part<Tap>))),
        fftSetup(layout.Take<uint8_t>(sizes.setup)),
        fftInit(layout.Take<uint8_t>(std::max(sizes.init, sizes.work), 1)),
        fftTaps(layout.Take<Tap>(fftLen, 1)) {}

  int64_t Size() const { return WithSlack(layout.Used(), kRecordAlignment, Slack::kLeast); }

  RecordLayout layout;
  uint8_t* header;
  Part<Tap>* taps;
  uint8_t *fftSetup, *fftInit;
  Tap* fftTaps;
};

// The bytes of a setup and of a buffer for any method, or what refuses them.
template <class Tap, class T>
[[nodiscard]] VekResult MemorySizes(int tapsLen, FftSizes* sizes, int* setupSize, int* bufferSize) {
  const int order = FftOrder<Tap, T>(tapsLen);
  if (VekResult error = QueryFft<Tap>(order, sizes)) return error;
  const int64_t fftLen = int64_t{1} << order;
  const int64_t setupBytes = SetupAreas<Tap>(nullptr, tapsLen, fftLen, *sizes).Size();
  const int64_t bufferBytes = SingleRateBuffer<T>(tapsLen).fft + sizeof(Tap) * fftLen + sizes->work;
  return ReportSizes({{setupBytes, setupSize}, {bufferBytes, bufferSize}});
}

template <class Tap, class T>
VekResult GetSize(int tapsLen, int* setupSize, int* bufferSize) {
  if (VekResult error = CheckLength(tapsLen)) return error;
  if (VekResult error = CheckPointers(setupSize, bufferSize)) return error;
  FftSizes sizes;
  return MemorySizes<Tap, T>(tapsLen, &sizes, setupSize, bufferSize);
}

// fftTaps = the spectrum of the taps divided by 2^scale.
template <class Tap, class T>
VekResult SpectrumOfTaps(const Tap* taps, int scale, const SetupAreas<Tap>& areas, const VekFirSrSetup& setup) {
  if constexpr (kInterleaved<Tap, T>) {
    JoinParts(taps, Tap{0}, AsComplex(areas.fftTaps), setup.tapsLen);
    Zero(areas.fftTaps + 2 * setup.tapsLen, setup.fftLen - 2 * setup.tapsLen);
  } else {
    CopyPadded(taps, setup.tapsLen, 0, areas.fftTaps, setup.fftLen);
  }
  if (scale) CopyScaled(areas.fftTaps, areas.fftTaps, setup.fftLen, -scale);
  return Transforms<Tap, Packing::kPerm>{setup.fftSetup, setup.fftInitBuffer}.Forward(areas.fftTaps, areas.fftTaps);
}

// A spectrum that passes the range is made again from the taps brought below 1 and raised into the top binade, by
// which the filters know it; one that lies there already is kept, with a scale of 0. Taps that are not finite spoil it
// at any scale.
template <class Tap, class T>
VekResult TransformTaps(const Tap* taps, int order, const SetupAreas<Tap>& areas, VekFirSrSetup& setup) {
  constexpr int kTop = std::numeric_limits<Part<Tap>>::max_exponent;
  setup.fftLen = 1 << order;
  setup.fftSetupMem = areas.fftSetup;
  setup.fftInitBuffer = areas.fftInit;
  setup.fftTaps = areas.fftTaps;
  if (VekResult error = BuildFft<Tap>(order, setup.fftSetupMem, setup.fftInitBuffer, &setup.fftSetup)) return error;
  const ptrdiff_t parts = setup.fftLen * kParts<Tap>;
  const auto transform = [&](const Scales& scales) {
    if (VekResult error = SpectrumOfTaps<Tap, T>(taps, scales.first, areas, setup)) return error;
    const int ceiling = Ceiling(AsParts(areas.fftTaps), parts);
    if (scales.first) {
      CopyScaled(areas.fftTaps, areas.fftTaps, setup.fftLen, kTop - ceiling);
      setup.fftTapsScale = scales.first - (kTop - ceiling);
    } else if (ceiling == kTop) {
      setup.fftTapsScale = 0;
    }
    return vekResultOk;
  };
  return RunInRange({}, transform, [&] {
    const int ceiling = Ceiling(AsParts(taps), setup.tapsLen * kParts<Tap>);
    return Scales{ceiling > kTop || ceiling == kNoParts ? 0 : ceiling};
  });
}

template <class Tap, class T = Tap>
VekResult Init(const Tap* taps, int tapsLen, VekComputeMethod method, uint8_t* memory) {
  if (VekResult error = CheckLength(tapsLen)) return error;
  if (VekResult error = CheckPointers(taps, memory)) return error;
  if (method < vekComputeAuto || method > vekComputeFft) return vekResultBadMethod;
  // The memory was sized by the query, which answers for every method: what it refuses, Init refuses unwritten.
  FftSizes sizes;
  int setupSize, bufferSize;
  if (VekResult error = MemorySizes<Tap, T>(tapsLen, &sizes, &setupSize, &bufferSize)) return error;
  const int order = FftOrder<Tap, T>(tapsLen);

  const SetupAreas<Tap> areas(memory, tapsLen, int64_t{1} << order, sizes);
  auto& setup = *reinterpret_cast<VekFirSrSetup*>(areas.header);
  setup.tapsLen = tapsLen;
  setup.taps = areas.taps;
  if constexpr (ComplexElement<T>) {
    setup.complexMethod = method;
    if constexpr (kInterleaved<Tap, T>) {
      Flip(taps, areas.taps, tapsLen);
    } else {
      Expand(taps, tapsLen, areas.taps);
    }
  } else {
    setup.method = method;
    setup.tapLayout = Expand(taps, tapsLen, areas.taps);
  }
  return method == vekComputeDirect ? vekResultOk : TransformTaps<Tap, T>(taps, order, areas, setup);
}

}  // namespace
}  // namespace vek::fir

VekResult veksFIRSRGetSize(int tapsLen, VekElementType dataType, int* setupSize, int* bufferSize) {
  if (VekResult error = vek::CheckLength(tapsLen)) return error;
  return vek::fir::WithFloatingType(
      dataType, [=]<class T>(T) { return vek::fir::GetSize<T, T>(tapsLen, setupSize, bufferSize); });
}
VekResult veksFIRSRGetSize32f_32fc(int tapsLen, int* setupSize, int* bufferSize) {
  return vek::fir::GetSize<float, Vek32fc>(tapsLen, setupSize, bufferSize);
}

VekResult veksFIRSRInit_32f(const float* taps, int tapsLen, VekComputeMethod method, uint8_t* setup) {
  return vek::fir::Init(taps, tapsLen, method, setup);
}
VekResult veksFIRSRInit_32fc(const Vek32fc* taps, int tapsLen, VekComputeMethod method, uint8_t* setup) {
  return vek::fir::Init(taps, tapsLen, method, setup);
}
VekResult veksFIRSRInit_64f(const double* taps, int tapsLen, VekComputeMethod method, uint8_t* setup) {
  return vek::fir::Init(taps, tapsLen, method, setup);
}
VekResult veksFIRSRInit_64fc(const Vek64fc* taps, int tapsLen, VekComputeMethod method, uint8_t* setup) {
  return vek::fir::Init(taps, tapsLen, method, setup);
}
VekResult veksFIRSRInit32f_32fc(const float* taps, int tapsLen, VekComputeMethod method, uint8_t* setup) {
  return vek::fir::Init<float, Vek32fc>(taps, tapsLen, method, setup);
}
