// FIR filters, single-rate and multirate, and IIR filters, beside liquid-dsp's.
#include <complex>  // before liquid's header, which then uses std::complex
// clang-format off
#include <liquid/liquid.h>
// clang-format on

#include <cstdint>
#include <cstdlib>

#include "bench/bench.h"

namespace bench {
namespace {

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
  for (int len : Lengths()) Iir(len);
  for (int len : {1 << 10, 1 << 14, 1 << 18}) Multirate(len);
}

}  // namespace bench
