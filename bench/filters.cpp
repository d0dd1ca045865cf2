// FIR filters, single-rate and multirate, and IIR filters, beside liquid-dsp's.
#include <complex>  // before liquid's header, which then uses std::complex
// clang-format off
#include <liquid/liquid.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include <benchmark/benchmark.h>

#include "bench/bench.h"

namespace bench {
namespace {

// The highest order that the library designs.
constexpr int kMaxDesignOrder = 12;

// Single-rate FIR filters of a few taps to many, on a block from the first-level cache to beyond the last. Ours
// chooses between the direct form and the FFT by its own thresholds.
void Fir(int tapsLen, int len) {
  float *taps = Noise<float>(tapsLen), *in = Noise<float>(len), *out = Zeros<float>(len);
  int setupSize = 0, bufferSize = 0;
  if (veksFIRSRGetSize(tapsLen, vekElementType32f, &setupSize, &bufferSize) < 0) std::abort();
  uint8_t *setup = Zeros<uint8_t>(setupSize), *buffer = Zeros<uint8_t>(bufferSize);
  if (veksFIRSRInit_32f(taps, tapsLen, vekComputeAuto, setup) < 0) std::abort();
  firfilt_rrrf direct = firfilt_rrrf_create(taps, tapsLen);
  // liquid's block filter takes a fixed block; this one fits every length used here.
  constexpr int kBlock = 2048;
  fftfilt_rrrf blocks = fftfilt_rrrf_create(taps, tapsLen, kBlock);
  Register("FIRSR_32f " + std::to_string(tapsLen) + " taps", len, out, len,
           [=] { return veksFIRSR_32f(in, out, len, setup, nullptr, nullptr, buffer); },
           {{"liquid firfilt",
             [=] {
               firfilt_rrrf_reset(direct);
               firfilt_rrrf_execute_block(direct, in, len, out);
             }},
            {"liquid fftfilt", [=] {
               fftfilt_rrrf_reset(blocks);
               for (int i = 0; i < len; i += kBlock) fftfilt_rrrf_execute(blocks, in + i, out + i);
             }}});
}

// A cascade of four second-order sections: b0 b1 b2 a0 a1 a2 for each.
void Iir(int len) {
  constexpr int kSections = 4;
  static float taps[kSections * 6], b[kSections * 3], a[kSections * 3];
  for (int k = 0; k < kSections; ++k) {
    const float section[6] = {0.2f, 0.4f, 0.2f, 1.0f, -0.5f, 0.2f + 0.1f * k};
    for (int j = 0; j < 3; ++j)
      taps[6 * k + j] = b[3 * k + j] = section[j], taps[6 * k + 3 + j] = a[3 * k + j] = section[3 + j];
  }
  float *in = Noise<float>(len), *out = Zeros<float>(len);
  int size = 0;
  if (veksIIRGetStateSize_BiQuad_32f(kSections, &size) < 0) std::abort();
  uint8_t* buffer = Zeros<uint8_t>(size);
  VekIirState* state = nullptr;
  if (veksIIRInit_BiQuad_32f(&state, taps, kSections, nullptr, buffer) < 0) std::abort();
  iirfilt_rrrf cascade = iirfilt_rrrf_create_sos(b, a, kSections);
  Register(
      "IIR_32f 4 biquads", len, out, len,
      [=] {
        veksIIRSetDlyLine_32f(state, nullptr);
        return veksIIR_32f(in, out, len, state);
      },
      {{"liquid iirfilt",
        [=] {
          iirfilt_rrrf_reset(cascade);
          iirfilt_rrrf_execute_block(cascade, in, len, out);
        }}},
      1e-3);
}

// The header's recursion, the transposed direct form II, one sample at a time: what a caller would write for a filter
// of arbitrary order.
template <class T>
void TransposedLoop(const T* taps, int order, const T* in, T* out, int len) {
  T line[kMaxDesignOrder] = {};
  const T *b = taps, *a = taps + order + 1;
  for (int n = 0; n < len; ++n) {
    const T x = in[n], y = b[0] * x + line[0];
    for (int k = 0; k + 1 < order; ++k) line[k] = line[k + 1] + b[k + 1] * x - a[k + 1] * y;
    line[order - 1] = b[order] * x - a[order] * y;
    out[n] = y;
  }
}

// A lowpass of arbitrary order from the library's own design, its taps rounded to T. A Butterworth filter of order 4
// at 0.2 has poles far enough inside the unit circle for the fast engines; the Chebyshev filters, of high order or a
// low cut-off, have poles near it. tolerance is the range judge's bound and the loop's own error: 33 times the loop's
// error on 2^14 samples of noise, and no less than 32 roundings.
template <class T>
void IirOfOrder(VekIirDesignKind kind, int order, double freq, double level, int len, double tolerance) {
  int designSize = 0;
  if (veksIIRGenGetBufferSize(order, &designSize) < 0) std::abort();
  double designed[2 * kMaxDesignOrder + 2];
  if (veksIIRGenLowpass_64f(freq, level, order, designed, kind, Zeros<uint8_t>(designSize)) < 0) std::abort();
  T* taps = Zeros<T>(2 * order + 2);
  for (int k = 0; k < 2 * order + 2; ++k) taps[k] = static_cast<T>(designed[k]);
  constexpr bool kSingle = std::is_same_v<T, float>;
  const auto getSize = kSingle ? veksIIRGetStateSize_32f : veksIIRGetStateSize_64f;
  VekResult (*init)(VekIirState**, const T*, int, const T*, uint8_t*);
  VekResult (*setLine)(VekIirState*, const T*);
  VekResult (*filter)(const T*, T*, int, VekIirState*);
  if constexpr (kSingle) {
    init = veksIIRInit_32f, setLine = veksIIRSetDlyLine_32f, filter = veksIIR_32f;
  } else {
    init = veksIIRInit_64f, setLine = veksIIRSetDlyLine_64f, filter = veksIIR_64f;
  }
  T *in = Noise<T>(len), *out = Zeros<T>(len);
  int size = 0;
  if (getSize(order, &size) < 0) std::abort();
  VekIirState* state = nullptr;
  if (init(&state, taps, order, nullptr, Zeros<uint8_t>(size)) < 0) std::abort();
  const auto ours = [=] {
    setLine(state, nullptr);
    return filter(in, out, len, state);
  };
  char family[80];
  std::snprintf(family, sizeof family, "IIR_%s %s order %d at %g", kSingle ? "32f" : "64f",
                kind == vekIirDesignButterworth ? "Butterworth" : "Chebyshev", order, freq);
  Contenders peers{{"loop", [=] { TransposedLoop(taps, order, in, out, len); }}};
  if constexpr (kSingle) {
    iirfilt_rrrf direct = iirfilt_rrrf_create(taps, order + 1, taps + order + 1, order + 1);
    peers.push_back({"liquid iirfilt", [=] {
                       iirfilt_rrrf_reset(direct);
                       iirfilt_rrrf_execute_block(direct, in, len, out);
                     }});
  }
  Register(family, len, out, len, ours, peers, tolerance);
}

// Init of an arbitrary-order form or of a zero-phase one, which chooses between the fast engines and the one-sample
// steps from the taps, at orders 2, 12 and 128. The N poles lie evenly at radius 0.9995 (A = 1 + 0.9995^N z^-N),
// whose response dies away too slowly for Init to cut its work short: its longest. The loop divides the taps by a0,
// which is the least that any Init does.
template <class Handle, class T>
void IirInit(const char* name, VekResult (*getSize)(int, int*),
             VekResult (*init)(Handle**, const T*, int, const T*, uint8_t*), int order) {
  using Part = std::conditional_t<sizeof(T) == 4 || std::is_same_v<T, Vek32fc>, float, double>;
  const int count = 2 * order + 2;
  double* values = Noise<double>(count);
  T *taps = Zeros<T>(count), *divided = Zeros<T>(count);
  for (int k = 0; k < count; ++k) {
    const double value = k <= order ? values[k] : k == order + 1 ? 1 : k == count - 1 ? std::pow(0.9995, order) : 0;
    if constexpr (std::is_floating_point_v<T>) taps[k] = static_cast<T>(value);
    if constexpr (!std::is_floating_point_v<T>) taps[k] = {static_cast<Part>(value), static_cast<Part>(0.3 * value)};
  }
  int size = 0;
  if (getSize(order, &size) < 0) std::abort();
  uint8_t* buffer = Zeros<uint8_t>(size);
  const auto ours = [=] {
    Handle* state = nullptr;
    return init(&state, taps, order, nullptr, buffer);
  };
  const auto loop = [=] {
    for (int k = 0; k < count; ++k) {
      if constexpr (std::is_floating_point_v<T>) divided[k] = taps[k] / taps[order + 1];
      if constexpr (!std::is_floating_point_v<T>) divided[k] = {taps[k].re / taps[order + 1].re, taps[k].im};
    }
    benchmark::DoNotOptimize(divided);
  };
  Register(std::string(name) + " order " + std::to_string(order), order, buffer, 0, ours, {{"loop", loop}});
}

// Polyphase decimation and interpolation by 4 with 64 taps; len counts the outputs of the one, the inputs of the
// other.
void Multirate(int len) {
  constexpr int kTaps = 64, kFactor = 4;
  float *taps = Noise<float>(kTaps), *in = Noise<float>(len * kFactor), *out = Zeros<float>(len * kFactor);
  const auto ours = [=](int up, int down, int iterations) -> std::function<VekResult()> {
    int setupSize = 0, bufferSize = 0;
    if (veksFIRMRGetSize(kTaps, up, down, vekElementType32f, &setupSize, &bufferSize) < 0) std::abort();
    uint8_t *setup = Zeros<uint8_t>(setupSize), *buffer = Zeros<uint8_t>(bufferSize);
    if (veksFIRMRInit_32f(taps, kTaps, up, 0, down, 0, setup) < 0) std::abort();
    return [=] { return veksFIRMR_32f(in, out, iterations, setup, nullptr, nullptr, buffer); };
  };
  firdecim_rrrf decimator = firdecim_rrrf_create(kFactor, taps, kTaps);
  firinterp_rrrf interpolator = firinterp_rrrf_create(kFactor, taps, kTaps);
  Register("FIRMR_32f down 4", len, out, len, ours(1, kFactor, len), {{"liquid firdecim", [=] {
                                                                         firdecim_rrrf_reset(decimator);
                                                                         firdecim_rrrf_execute_block(decimator, in, len,
                                                                                                     out);
                                                                       }}});
  Register("FIRMR_32f up 4", len, out, len * kFactor, ours(kFactor, 1, len), {{"liquid firinterp", [=] {
                                                                                 firinterp_rrrf_reset(interpolator);
                                                                                 firinterp_rrrf_execute_block(
                                                                                     interpolator, in, len, out);
                                                                               }}});
}

}  // namespace

void RegisterFilters() {
  for (int tapsLen : {16, 64, 1024})
    for (int len : {1 << 12, 1 << 16, 1 << 20}) Fir(tapsLen, len);
  for (int len : Lengths()) {
    Iir(len);
    IirOfOrder<float>(vekIirDesignButterworth, 4, 0.2, 0, len, 3e-6);
    IirOfOrder<float>(vekIirDesignChebyshevI, 6, 0.05, 1, len, 0.16);
    IirOfOrder<double>(vekIirDesignButterworth, 4, 0.2, 0, len, 5e-15);
    IirOfOrder<double>(vekIirDesignChebyshevI, 8, 0.02, 0.5, len, 3.2e-5);
    IirOfOrder<double>(vekIirDesignChebyshevI, 12, 0.05, 0.5, len, 6.5e-4);
  }
  for (int len : {1 << 10, 1 << 14, 1 << 18}) Multirate(len);
  for (int order : {2, 12, 128}) {
    IirInit("IIRInit_32f", veksIIRGetStateSize_32f, veksIIRInit_32f, order);
    IirInit("IIRInit_64f", veksIIRGetStateSize_64f, veksIIRInit_64f, order);
    IirInit("IIRInit_32fc", veksIIRGetStateSize_32fc, veksIIRInit_32fc, order);
    IirInit("IIRInit_64fc", veksIIRGetStateSize_64fc, veksIIRInit_64fc, order);
    IirInit("IIRInit32f_16s", veksIIRGetStateSize32f_16s, veksIIRInit32f_16s, order);
    IirInit("IIRInit32fc_16sc", veksIIRGetStateSize32fc_16sc, veksIIRInit32fc_16sc, order);
    IirInit("IIRInit64f_32f", veksIIRGetStateSize64f_32f, veksIIRInit64f_32f, order);
    IirInit("IIRInit64fc_32fc", veksIIRGetStateSize64fc_32fc, veksIIRInit64fc_32fc, order);
    IirInit("IIRInit64f_32s", veksIIRGetStateSize64f_32s, veksIIRInit64f_32s, order);
    IirInit("IIRInit64fc_32sc", veksIIRGetStateSize64fc_32sc, veksIIRInit64fc_32sc, order);
    IirInit("IIRInit64f_16s", veksIIRGetStateSize64f_16s, veksIIRInit64f_16s, order);
    IirInit("IIRInit64fc_16sc", veksIIRGetStateSize64fc_16sc, veksIIRInit64fc_16sc, order);
    IirInit("IIRIIRInit_32f", veksIIRIIRGetStateSize_32f, veksIIRIIRInit_32f, order);
    IirInit("IIRIIRInit64f_32f", veksIIRIIRGetStateSize64f_32f, veksIIRIIRInit64f_32f, order);
    IirInit("IIRIIRInit_64f", veksIIRIIRGetStateSize_64f, veksIIRIIRInit_64f, order);
  }
}

}  // namespace bench
