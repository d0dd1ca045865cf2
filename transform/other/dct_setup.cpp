// The sizes of a cosine transform's memory, and the building of its setup.
#include <algorithm>
#include <cmath>

#include "core/checks.h"
#include "core/fill.h"
#include "simd/memory.h"
#include "transform/other/dct.h"

namespace vek::dct {
namespace {

// These angles are the rounded constants, as the tables have always been computed.
constexpr double kPi = 3.141592653589793, kTwoPi = 6.283185307179586;

static_assert(sizeof(Record<double>) <= Traits<double>::kFixedBytes &&
              sizeof(Record<float>) <= Traits<float>::kFixedBytes);

struct FftSizes {
  int setup = 0, init = 0, work = 0;
};

// The path of a length, and where its tables and FFT lie. They follow the fixed part without gaps. Over null memory
// they are only counted, so that the size query and Init cannot disagree.
template <class T>
struct Layout {
  Path path;
  int64_t len, points = 0, fftLen = 0;
  FftSizes fft;
  RecordLayout memory;
  Record<T>* record = nullptr;
  T* cosTable = nullptr;
  Complex<T>*twiddles = nullptr, *chirp = nullptr, *filter = nullptr, *split = nullptr;
  uint8_t* fftMemory = nullptr;

  // The bytes of work buffer and of init buffer that the path needs, before the slack for aligning them.
  int64_t WorkBytes() const {
    switch (path) {
      case Path::kSmall:
        return 0;
      case Path::kDirect:
        return sizeof(T) * len;
      case Path::kPowerOfTwo:
        return sizeof(T) * len + fft.work;
      case Path::kChirp:
        return 2 * sizeof(T) * fftLen + fft.work;
    }
    return 0;
  }
  // Init runs the chirp filter's FFT with the init buffer as its work buffer.
  int64_t InitBytes() const { return path == Path::kChirp ? std::max(fft.init, fft.work) : fft.init; }
};

template <class T>
bool WithinLimits(int64_t len, Path path, int64_t maxChirp) {
  if (path == Path::kPowerOfTwo) return len <= Traits<T>::kMaxPowerOfTwo;
  if (path == Path::kChirp) return len <= maxChirp;
  return true;
}

template <class T>
[[nodiscard]] VekResult QueryFft(const Layout<T>& layout, FftSizes* sizes) {
  int* const out[] = {&sizes->setup, &sizes->init, &sizes->work};
  if (layout.path == Path::kPowerOfTwo)
    return Fft<T>::GetSize(Order(layout.len), vekFftScaleNone, vekHintDefault, out[0], out[1], out[2]);
  return Fft<Complex<T>>::GetSize(Order(layout.fftLen), vekFftScaleNone, vekHintDefault, out[0], out[1], out[2]);
}

// Places the record and the path's tables. The FFT's sizes must be known.
template <class T>
void PlaceTables(Layout<T>& layout) {
  RecordLayout& memory = layout.memory;
  if (layout.path == Path::kSmall) {
    layout.record = reinterpret_cast<Record<T>*>(memory.Take<std::byte>(Traits<T>::kFixedBytes));
    return;
  }
  layout.record =
      reinterpret_cast<Record<T>*>(memory.Take<std::byte>(RoundUp(Traits<T>::kFixedBytes, kRecordAlignment)));
  switch (layout.path) {
    case Path::kDirect:
      layout.cosTable = memory.Take<T>(4 * layout.len, 1);
      break;
    case Path::kPowerOfTwo:
      layout.twiddles = memory.Take<Complex<T>>(layout.len / 2, 1);
      break;
    case Path::kChirp:
      layout.chirp = memory.Take<Complex<T>>(layout.points, 1);
      layout.filter = memory.Take<Complex<T>>(layout.fftLen, 1);
      layout.split = memory.Take<Complex<T>>(layout.points, 1);
      layout.twiddles = memory.Take<Complex<T>>(layout.points, 1);
      break;
    case Path::kSmall:
      break;
  }
  if (layout.path != Path::kDirect) layout.fftMemory = memory.Take<uint8_t>(layout.fft.setup, 1);
}

template <class T>
Layout<T> StartLayout(int64_t len, void* memory) {
  // Member by member: as one aggregate, g++ 12 clears the whole record with a string instruction, which cost a short
  // size query a third of its time.
  Layout<T> layout;
  layout.path = ChoosePath<T>(len);
  layout.len = len;
  layout.memory = RecordLayout(memory);
  if (layout.path == Path::kChirp) {
    layout.points = ChirpPoints(len);
    layout.fftLen = ChirpFftLength(layout.points);
  }
  return layout;
}

template <class T>
VekResult GetSize(int len, int* specSize, int* initSize, int* workSize) {
  if (VekResult error = CheckLength(len)) return error;
  if (VekResult error = CheckPointers(specSize, initSize, workSize)) return error;
  Layout<T> layout = StartLayout<T>(len, nullptr);
  if (!WithinLimits<T>(len, layout.path, Traits<T>::kMaxChirpQueried)) return vekResultBadLength;
  if (layout.path == Path::kPowerOfTwo || layout.path == Path::kChirp) {
    // The FFT's answer lands in the outputs first, and stays there if it is an error.
    if (VekResult error = QueryFft(layout, &layout.fft)) {
      *specSize = layout.fft.setup, *initSize = layout.fft.init, *workSize = layout.fft.work;
      return error;
    }
  }
  PlaceTables(layout);
  const int64_t spec = layout.memory.Size(), init = layout.InitBytes() > 0 ? WithSlack(layout.InitBytes()) : 0;
  const int64_t work = layout.path == Path::kSmall ? 0 : WithSlack(layout.WorkBytes());
  return ReportSizes({{spec, specSize}, {init, initSize}, {work, workSize}});
}

void FillCosines(double step, int64_t count, auto* table) {
  for (int64_t j = 0; j < count; ++j) table[j] = std::cos(static_cast<double>(j) * step);
}

// A part is negated before it is rounded to T: clang would otherwise round and then negate, which differs in the
// directed modes.
template <class T>
Complex<T> MakeComplex(double re, double im) {
  return {static_cast<T>(simd::Pin(re)), static_cast<T>(simd::Pin(im))};
}

// The scale of the twiddles: sqrt(2/N), and half of that for the inverse, whose paired sums count each bin twice.
template <Direction kDirection>
double TwiddleScale(int64_t len) {
  const double root = kDirection == Direction::kForward ? std::sqrt(2.0) : std::sqrt(2.0) * 0.5;
  return root / std::sqrt(static_cast<double>(len));
}

template <class T, Direction kDirection>
VekResult BuildPowerOfTwo(const Layout<T>& layout, uint8_t* initBuffer, Record<T>& record) {
  const int64_t len = layout.len;
  const double step = kPi / static_cast<double>(2 * len), scale = TwiddleScale<kDirection>(len);
  Complex<T>* const twiddles = layout.twiddles;
  twiddles[0] = MakeComplex<T>(1.0 / std::sqrt(static_cast<double>(len)), 0);
  for (int64_t k = 1; k < len / 2; ++k) {
    const double angle = static_cast<double>(k) * step;
    // The product is rounded before it is negated: clang would otherwise negate a factor.
    twiddles[k] = MakeComplex<T>(-simd::Pin(std::cos(angle) * scale), std::sin(angle) * scale);
  }
  record.twiddles = twiddles;
  return Fft<T>::Init(&record.fftSetup, Order(len), vekFftScaleNone, vekHintDefault, layout.fftMemory, initBuffer);
}

// u[j] = exp(-i·pi·j/L) for j < 2L, from the sines and cosines of an eighth of the circle (a quarter for odd L).
template <class T>
void FillCircle(int64_t points, Complex<T>* u) {
  const double step = kTwoPi / static_cast<double>(2 * points);
  const auto computed = [&](int64_t j) {
    const double angle = static_cast<double>(j) * step;
    return MakeComplex<T>(std::cos(angle), -std::sin(angle));
  };
  const int64_t half = points / 2;
  int64_t j = 0;
  if (points % 2 == 0) {
    for (; j <= points / 4; ++j) u[j] = computed(j);
    for (; j <= half; ++j) u[j] = {-u[half - j].im, -u[half - j].re};
  } else {
    for (; j <= half; ++j) u[j] = computed(j);
  }
  for (; j <= points; ++j) u[j] = {-u[points - j].re, u[points - j].im};
  for (; j < 2 * points; ++j) u[j] = {u[2 * points - j].re, -u[2 * points - j].im};
}

template <class T, Direction kDirection>
VekResult BuildChirp(const Layout<T>& layout, uint8_t* initBuffer, Record<T>& record) {
  const int64_t len = layout.len, points = layout.points, fftLen = layout.fftLen;
  Complex<T>*const chirp = layout.chirp, *const filter = layout.filter;
  record.chirpFftLength = static_cast<int32_t>(fftLen);
  record.chirp = chirp, record.chirpFilter = filter, record.splitCoeffs = layout.split;
  record.twiddles = layout.twiddles;

  // The filter's place holds the circle until the chirp has been read from it.
  FillCircle<T>(points, filter);
  for (int64_t t = 0, q = 0; t < points; ++t) {
    chirp[t] = filter[q];
    q += 2 * t + 1;
    if (q >= 2 * points) q -= 2 * points;
  }
  Exported<T>::Conj(chirp, filter, points);
  Exported<T>::ZeroComplex(filter + points, fftLen - points);
  for (int64_t j = 1; j < points; ++j) filter[fftLen - j] = filter[j];

  if (VekResult error = Fft<Complex<T>>::Init(&record.fftSetup, Order(fftLen), vekFftScaleNone, vekHintDefault,
                                              layout.fftMemory, initBuffer))
    return error;
  if (VekResult error = Fft<Complex<T>>::Fwd(filter, filter, record.fftSetup, initBuffer)) return error;
  Exported<T>::MulConstant(static_cast<T>(T{1} / static_cast<T>(fftLen)), AsParts(filter), 2 * fftLen);

  const double step = kTwoPi / static_cast<double>(2 * points);
  for (int64_t j = 0; j < points; ++j) {
    const double angle = static_cast<double>(j) * step;
    layout.split[j] = kDirection == Direction::kForward
                          ? MakeComplex<T>(std::cos(angle) * 0.5, std::fma(-std::sin(angle), 0.5, 0.5))
                          : MakeComplex<T>(std::cos(angle), -std::sin(angle));
  }

  const double scale = TwiddleScale<kDirection>(len), w = kPi / static_cast<double>(2 * len);
  layout.twiddles[0] = MakeComplex<T>(1.0 / std::sqrt(static_cast<double>(len)), 0);
  for (int64_t k = 1; k < points; ++k) {
    const double angle = static_cast<double>(k) * w;
    layout.twiddles[k] = MakeComplex<T>(std::cos(angle) * scale, std::sin(angle) * scale);
  }
  return vekResultOk;
}

template <class T, Direction kDirection>
VekResult Init(VekDctSetup** setup, int len, VekHint hint, uint8_t* specMem, uint8_t* initBuffer) {
  if (VekResult error = CheckLength(len)) return error;
  if (VekResult error = CheckPointers(setup, specMem)) return error;
  Layout<T> layout = StartLayout<T>(len, specMem);
  auto* const fixed = AlignUp<uint8_t>(specMem);
  Zero(fixed, Traits<T>::kFixedBytes);
  Record<T>& record = *reinterpret_cast<Record<T>*>(fixed);
  record.hint = hint;
  record.length = len;

  if (layout.path != Path::kSmall) {
    if (!WithinLimits<T>(len, layout.path, Traits<T>::kMaxChirpBuilt)) return vekResultBadLength;
    record.scale0 = static_cast<T>(1.0 / std::sqrt(static_cast<double>(len)));
    record.scaleK = static_cast<T>(std::sqrt(2.0) / std::sqrt(static_cast<double>(len)));
    if (layout.path != Path::kDirect) {
      if (VekResult error = QueryFft(layout, &layout.fft)) return error;
      // The FFT would take a missing buffer as its scratch.
      if (layout.InitBytes() > 0 && !initBuffer) return vekResultNullPointer;
    }
    PlaceTables(layout);
    record.workBytes = static_cast<uint32_t>(layout.WorkBytes());
  }

  switch (layout.path) {
    case Path::kSmall:
      record.useSmallKernel = 1;
      break;
    case Path::kDirect:
      record.cosTable = layout.cosTable;
      FillCosines(kTwoPi / static_cast<double>(4 * len), 4 * int64_t{len}, layout.cosTable);
      break;
    case Path::kPowerOfTwo:
      if (VekResult error = BuildPowerOfTwo<T, kDirection>(layout, initBuffer, record)) return error;
      record.usePow2 = 1;
      break;
    case Path::kChirp:
      if (VekResult error = BuildChirp<T, kDirection>(layout, initBuffer, record)) return error;
      record.useChirp = 1;
      break;
  }
  record.id = RecordId<T, kDirection>();
  *setup = reinterpret_cast<VekDctSetup*>(fixed);
  return vekResultOk;
}

using enum Direction;

}  // namespace
}  // namespace vek::dct

// Both directions need the same memory.
VekResult veksDCTFwdGetSize_32f(int len, VekHint, int* specSize, int* initSize, int* workSize) {
  return vek::dct::GetSize<float>(len, specSize, initSize, workSize);
}
VekResult veksDCTInvGetSize_32f(int len, VekHint, int* specSize, int* initSize, int* workSize) {
  return vek::dct::GetSize<float>(len, specSize, initSize, workSize);
}
VekResult veksDCTFwdGetSize_64f(int len, VekHint, int* specSize, int* initSize, int* workSize) {
  return vek::dct::GetSize<double>(len, specSize, initSize, workSize);
}
VekResult veksDCTInvGetSize_64f(int len, VekHint, int* specSize, int* initSize, int* workSize) {
  return vek::dct::GetSize<double>(len, specSize, initSize, workSize);
}

VekResult veksDCTFwdInit_32f(VekDctSetup** setup, int len, VekHint hint, uint8_t* specMem, uint8_t* initMem) {
  return vek::dct::Init<float, vek::dct::kForward>(setup, len, hint, specMem, initMem);
}
VekResult veksDCTInvInit_32f(VekDctSetup** setup, int len, VekHint hint, uint8_t* specMem, uint8_t* initMem) {
  return vek::dct::Init<float, vek::dct::kInverse>(setup, len, hint, specMem, initMem);
}
VekResult veksDCTFwdInit_64f(VekDctSetup** setup, int len, VekHint hint, uint8_t* specMem, uint8_t* initMem) {
  return vek::dct::Init<double, vek::dct::kForward>(setup, len, hint, specMem, initMem);
}
VekResult veksDCTInvInit_64f(VekDctSetup** setup, int len, VekHint hint, uint8_t* specMem, uint8_t* initMem) {
  return vek::dct::Init<double, vek::dct::kInverse>(setup, len, hint, specMem, initMem);
}
