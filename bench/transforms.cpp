// Fourier transforms: the power-of-two FFT and the DFT of any length, complex and real, and the DCT, beside FFTW's
// measured plans.
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "bench/bench.h"

namespace bench {
namespace {

// The setup, init and work areas of one transform, from its size query.
struct Areas {
  uint8_t *setup, *init, *work;
};
Areas AreasOf(int setupSize, int initSize, int workSize) {
  return {Zeros<uint8_t>(setupSize), Zeros<uint8_t>(initSize), Zeros<uint8_t>(workSize)};
}

void Check(VekResult result) {
  if (result < 0) std::abort();
}

// Measuring an FFTW plan overwrites its arrays, so a peer's plan is made on its first call, which then fills the
// input with `fill`.
std::function<void()> PlannedOnFirstCall(std::function<std::function<void()>()> plan, std::function<void()> fill) {
  auto execute = std::make_shared<std::function<void()>>();
  return [=] {
    if (!*execute) *execute = plan(), fill();
    (*execute)();
  };
}

// FFTW's forward transform of `length` points, complex (interleaved) or real to half complex.
template <class T>
std::function<void()> Fftw(bool real, int length, T* in, T* out, std::function<void()> fill) {
  return PlannedOnFirstCall(
      [=]() -> std::function<void()> {
        if constexpr (sizeof(T) == 4) {
          auto* c = reinterpret_cast<fftwf_complex*>(out);
          const fftwf_plan plan =
              real ? fftwf_plan_dft_r2c_1d(length, in, c, FFTW_MEASURE)
                   : fftwf_plan_dft_1d(length, reinterpret_cast<fftwf_complex*>(in), c, FFTW_FORWARD, FFTW_MEASURE);
          return [plan] { fftwf_execute(plan); };
        } else {
          auto* c = reinterpret_cast<fftw_complex*>(out);
          const fftw_plan plan =
              real ? fftw_plan_dft_r2c_1d(length, in, c, FFTW_MEASURE)
                   : fftw_plan_dft_1d(length, reinterpret_cast<fftw_complex*>(in), c, FFTW_FORWARD, FFTW_MEASURE);
          return [plan] { fftw_execute(plan); };
        }
      },
      fill);
}

using Query = std::function<VekResult(int*, int*, int*)>;
using Init = std::function<const void*(const Areas&)>;
template <class T>
using Forward = std::function<VekResult(const T*, T*, const void*, uint8_t*)>;

// One forward transform of n points: the size query, Init over areas of those sizes, then the transform, which is
// registered beside FFTW's. A real transform writes the CCS layout, which is FFTW's half-complex output.
template <class T>
void Transform(const std::string& family, int n, bool real, Query query, Init init, Forward<T> forward) {
  const size_t inCount = real ? n : 2 * n, outCount = real ? n / 2 * 2 + 2 : 2 * n;
  T *in = Zeros<T>(inCount), *out = Zeros<T>(outCount);
  const T* noise = Noise<T>(inCount);
  auto fftw = Fftw<T>(real, n, in, out, [=] { std::copy_n(noise, inCount, in); });
  int setupSize, initSize, workSize;
  Check(query(&setupSize, &initSize, &workSize));
  const Areas areas = AreasOf(setupSize, initSize, workSize);
  const void* setup = init(areas);
  Register(
      family, n, out, outCount, [=] { return forward(in, out, setup, areas.work); }, {{"FFTW", fftw}},
      sizeof(T) == 4 ? 1e-4 : 1e-10);
}

const Vek32fc* Complex(const float* data) { return reinterpret_cast<const Vek32fc*>(data); }
const Vek64fc* Complex(const double* data) { return reinterpret_cast<const Vek64fc*>(data); }
Vek32fc* Complex(float* data) { return reinterpret_cast<Vek32fc*>(data); }
Vek64fc* Complex(double* data) { return reinterpret_cast<Vek64fc*>(data); }

constexpr int kFlag = vekFftScaleNone;
constexpr VekHint kHint = vekHintDefault;

// FFTs of 2^order points. Init places the setup a little way into its memory, and says where.
void FftFamilies(int order) {
  const int n = 1 << order;
  const auto setupOf = [order](auto init) {
    return [=](const Areas& a) {
      VekFftSetup* setup = nullptr;
      Check(init(&setup, order, kFlag, kHint, a.setup, a.init));
      return static_cast<const void*>(setup);
    };
  };
  const auto fft = [](const void* setup) { return static_cast<const VekFftSetup*>(setup); };
  Transform<float>(
      "FFTFwd_CToC_32fc", n, false,
      [=](int* s, int* i, int* w) { return veksFFTGetSize_C_32fc(order, kFlag, kHint, s, i, w); },
      setupOf(veksFFTInit_C_32fc),
      [=](const float* in, float* out, const void* setup, uint8_t* work) {
        return veksFFTFwd_CToC_32fc(Complex(in), Complex(out), fft(setup), work);
      });
  Transform<double>(
      "FFTFwd_CToC_64fc", n, false,
      [=](int* s, int* i, int* w) { return veksFFTGetSize_C_64fc(order, kFlag, kHint, s, i, w); },
      setupOf(veksFFTInit_C_64fc),
      [=](const double* in, double* out, const void* setup, uint8_t* work) {
        return veksFFTFwd_CToC_64fc(Complex(in), Complex(out), fft(setup), work);
      });
  Transform<float>(
      "FFTFwd_RToCCS_32f", n, true,
      [=](int* s, int* i, int* w) { return veksFFTGetSize_R_32f(order, kFlag, kHint, s, i, w); },
      setupOf(veksFFTInit_R_32f),
      [=](const float* in, float* out, const void* setup, uint8_t* work) {
        return veksFFTFwd_RToCCS_32f(in, out, fft(setup), work);
      });
}

// DFTs of any length. Init builds the setup at the start of its memory.
void DftFamilies(int n) {
  const auto setupOf = [n](auto init) {
    return [=](const Areas& a) {
      Check(init(n, kFlag, kHint, reinterpret_cast<VekDftSetup*>(a.setup), a.init));
      return static_cast<const void*>(a.setup);
    };
  };
  const auto dft = [](const void* setup) { return static_cast<const VekDftSetup*>(setup); };
  Transform<float>(
      "DFTFwd_CToC_32fc", n, false,
      [=](int* s, int* i, int* w) { return veksDFTGetSize_C_32fc(n, kFlag, kHint, s, i, w); },
      setupOf(veksDFTInit_C_32fc),
      [=](const float* in, float* out, const void* setup, uint8_t* work) {
        return veksDFTFwd_CToC_32fc(Complex(in), Complex(out), dft(setup), work);
      });
  Transform<double>(
      "DFTFwd_CToC_64fc", n, false,
      [=](int* s, int* i, int* w) { return veksDFTGetSize_C_64fc(n, kFlag, kHint, s, i, w); },
      setupOf(veksDFTInit_C_64fc),
      [=](const double* in, double* out, const void* setup, uint8_t* work) {
        return veksDFTFwd_CToC_64fc(Complex(in), Complex(out), dft(setup), work);
      });
  Transform<float>(
      "DFTFwd_RToCCS_32f", n, true,
      [=](int* s, int* i, int* w) { return veksDFTGetSize_R_32f(n, kFlag, kHint, s, i, w); },
      setupOf(veksDFTInit_R_32f),
      [=](const float* in, float* out, const void* setup, uint8_t* work) {
        return veksDFTFwd_RToCCS_32f(in, out, dft(setup), work);
      });
}

// The orthonormal DCT of type II. FFTW's leaves out the factors s(k)/2, which its peer applies after it, as a caller
// would.
void Dct(int n) {
  float *in = Zeros<float>(n), *out = Zeros<float>(n);
  const float* noise = Noise<float>(n);
  const auto fftw = PlannedOnFirstCall(
      [=]() -> std::function<void()> {
        const fftwf_plan plan = fftwf_plan_r2r_1d(n, in, out, FFTW_REDFT10, FFTW_MEASURE);
        const float scale = std::sqrt(0.5f / n), first = scale * std::sqrt(0.5f);
        return [=] {
          fftwf_execute(plan);
          out[0] *= first;
          for (int k = 1; k < n; ++k) out[k] *= scale;
        };
      },
      [=] { std::copy_n(noise, n, in); });
  int setupSize, initSize, workSize;
  Check(veksDCTFwdGetSize_32f(n, kHint, &setupSize, &initSize, &workSize));
  const Areas areas = AreasOf(setupSize, initSize, workSize);
  VekDctSetup* setup = nullptr;
  Check(veksDCTFwdInit_32f(&setup, n, kHint, areas.setup, areas.init));
  Register("DCTFwd_32f", n, out, n, [=] { return veksDCTFwd_32f(in, out, setup, areas.work); }, {{"FFTW", fftw}});
}

}  // namespace

void RegisterTransforms() {
  // From a few kilobytes to far beyond the last-level cache.
  for (int order : {6, 10, 14, 18, 22}) FftFamilies(order);
  // Small factors, a prime, a mix of radices, and the length of a second of sound.
  for (int length : {60, 1000, 1009, 3000, 44100, 1000000}) DftFamilies(length);
  for (int length : {64, 1000, 1024, 44100, 1 << 16, 1 << 20}) Dct(length);
}

}  // namespace bench
