/* Filters a signal and draws its spectrum before and after, in the terminal.
 *
 * Four tones and a little noise go through a low-pass FIR filter that keeps everything below an eighth of the
 * sampling rate. Each spectrum is a Hann-windowed real FFT, drawn in decibels below the loudest bin of the input. */
#include <math.h>
#include <stdio.h>
#include <veks.h>

#include "check.h"

enum { kOrder = 12, kLength = 1 << kOrder, kBins = kLength / 2 + 1, kTaps = 127 };
enum { kColumns = 64, kRows = 14, kDecibelsPerRow = 6 };

/* The magnitude of each bin of a windowed copy of x. */
static void Spectrum(const float* x, float* magnitude, const VekFftSetup* setup, uint8_t* work) {
  float* windowed = veksMalloc_32f(kLength);
  float* spectrum = veksMalloc_32f(2 * kBins);
  EXPECT(windowed && spectrum);
  CHECK(veksWinHann_32f(x, windowed, kLength));
  CHECK(veksFFTFwd_RToCCS_32f(windowed, spectrum, setup, work));
  CHECK(veksMagnitude_32fc((const Vek32fc*)spectrum, magnitude, kBins));
  veksFree(spectrum);
  veksFree(windowed);
}

/* One column for each run of bins, as high as the loudest bin in it; the bottom row is -84 dB. */
static void Plot(const char* title, const float* magnitude, float reference) {
  int height[kColumns];
  for (int c = 0; c < kColumns; ++c) {
    float loudest = 0;
    for (int k = c * (kBins - 1) / kColumns; k < (c + 1) * (kBins - 1) / kColumns; ++k)
      loudest = magnitude[k] > loudest ? magnitude[k] : loudest;
    const double decibels = 20 * log10(loudest / reference + 1e-12);
    height[c] = (int)ceil(kRows + decibels / kDecibelsPerRow);
  }
  printf("\n  %s\n", title);
  for (int row = kRows; row >= 1; --row) {
    char line[kColumns + 1];
    for (int c = 0; c < kColumns; ++c) line[c] = height[c] >= row ? '#' : ' ';
    line[kColumns] = 0;
    printf("%4d dB |%s\n", (row - kRows) * kDecibelsPerRow, line);
  }
  printf("        +%.*s\n", kColumns, "----------------------------------------------------------------");
  printf("        0%*s\n", kColumns, "half the sampling rate");
}

int main(void) {
  float* input = veksMalloc_32f(kLength);
  float* tone = veksMalloc_32f(kLength);
  float* output = veksMalloc_32f(kLength);
  float* before = veksMalloc_32f(kBins);
  float* after = veksMalloc_32f(kBins);
  EXPECT(input && tone && output && before && after);

  /* Four tones, two of them above the cut-off, and noise 60 dB down. */
  const float frequencies[] = {0.03f, 0.09f, 0.21f, 0.37f}, amplitudes[] = {1.0f, 0.5f, 0.7f, 0.3f};
  int generatorSize = 0;
  CHECK(veksRandGaussGetSize_32f(&generatorSize));
  VekRandGaussGenerator* generator = (VekRandGaussGenerator*)veksMalloc_8u(generatorSize);
  CHECK(veksRandGaussInit_32f(generator, 0.0f, 1e-3f, 1));
  CHECK(veksRandGauss_32f(input, kLength, generator));
  for (int i = 0; i < 4; ++i) {
    float phase = 0;
    CHECK(veksTone_32f(tone, kLength, amplitudes[i], frequencies[i], &phase, vekHintDefault));
    CHECK(veksAdd_32f_I(tone, input, kLength));
  }

  /* The filter: a window-method design, turned into single precision. */
  double taps64[kTaps];
  float taps[kTaps];
  int size = 0, bufferSize = 0;
  CHECK(veksFIRGenGetBufferSize(kTaps, &size));
  uint8_t* designBuffer = veksMalloc_8u(size);
  CHECK(veksFIRGenLowpass_64f(0.125, taps64, kTaps, vekWinBlackmanOpt, 1, designBuffer));
  veksFree(designBuffer);
  CHECK(veksConvert_64f32f(taps64, taps, kTaps));
  CHECK(veksFIRSRGetSize(kTaps, vekElementType32f, &size, &bufferSize));
  uint8_t* firSetup = veksMalloc_8u(size);
  uint8_t* firBuffer = veksMalloc_8u(bufferSize);
  CHECK(veksFIRSRInit_32f(taps, kTaps, vekComputeAuto, firSetup));
  CHECK(veksFIRSR_32f(input, output, kLength, firSetup, NULL, NULL, firBuffer));

  int setupSize = 0, initSize = 0, workSize = 0;
  CHECK(veksFFTGetSize_R_32f(kOrder, vekFftScaleNone, vekHintDefault, &setupSize, &initSize, &workSize));
  uint8_t* fftMemory = veksMalloc_8u(setupSize);
  uint8_t* initMemory = initSize > 0 ? veksMalloc_8u(initSize) : NULL;
  uint8_t* work = workSize > 0 ? veksMalloc_8u(workSize) : NULL;
  VekFftSetup* fft = NULL;
  CHECK(veksFFTInit_R_32f(&fft, kOrder, vekFftScaleNone, vekHintDefault, fftMemory, initMemory));
  Spectrum(input, before, fft, work);
  Spectrum(output, after, fft, work);

  float loudest = 0;
  for (int k = 0; k < kBins; ++k) loudest = before[k] > loudest ? before[k] : loudest;
  printf("%s %s: %d-tap low-pass FIR, cut-off at 1/8 of the sampling rate\n", veksGetLibVersion()->productName,
         veksGetLibVersion()->versionText, kTaps);
  Plot("before", before, loudest);
  Plot("after", after, loudest);

  /* The tones below the cut-off pass, and those above it are 60 dB down or more. */
  for (int i = 0; i < 4; ++i) {
    const int k = (int)lroundf(frequencies[i] * kLength);
    EXPECT(i < 2 ? after[k] > 0.9f * before[k] : after[k] < 1e-3f * before[k]);
  }

  veksFree(work);
  veksFree(initMemory);
  veksFree(fftMemory);
  veksFree(firBuffer);
  veksFree(firSetup);
  veksFree(generator);
  veksFree(after);
  veksFree(before);
  veksFree(output);
  veksFree(tone);
  veksFree(input);
  return 0;
}
