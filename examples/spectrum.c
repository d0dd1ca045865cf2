/* The spectrum of a noisy tone: a Hann window, a real FFT and the magnitude of each bin.
 *
 * A tone of amplitude 1 at 1000 Hz, sampled at 8000 Hz, is buried in gaussian noise of standard deviation 0.5. The
 * program finds the loudest bin and reads the tone's frequency and amplitude from it. */
#include <math.h>
#include <stdio.h>
#include <veks.h>

#include "check.h"

enum { kOrder = 12, kLength = 1 << kOrder, kBins = kLength / 2 + 1 };
static const double kRate = 8000, kToneHz = 1000;

int main(void) {
  float* signal = veksMalloc_32f(kLength);
  float* noise = veksMalloc_32f(kLength);
  float* spectrum = veksMalloc_32f(2 * kBins); /* CCS layout: N/2 + 1 complex bins */
  float* magnitude = veksMalloc_32f(kBins);
  EXPECT(signal && noise && spectrum && magnitude);

  /* The tone, then the noise added to it. The generator lives in memory of the size that it asks for. */
  float phase = 0;
  CHECK(veksTone_32f(signal, kLength, 1.0f, (float)(kToneHz / kRate), &phase, vekHintDefault));
  int generatorSize = 0;
  CHECK(veksRandGaussGetSize_32f(&generatorSize));
  VekRandGaussGenerator* generator = (VekRandGaussGenerator*)veksMalloc_8u(generatorSize);
  CHECK(veksRandGaussInit_32f(generator, 0.0f, 0.5f, 12345));
  CHECK(veksRandGauss_32f(noise, kLength, generator));
  CHECK(veksAdd_32f_I(noise, signal, kLength));

  /* The window, in place. Its weights sum to about N/2, so a tone of amplitude a gives a peak of about a*N/4. */
  CHECK(veksWinHann_32f_I(signal, kLength));

  /* A real FFT: the size query, the setup in our memory, then the transform. Buffers of size 0 may stay null. */
  int setupSize = 0, initSize = 0, workSize = 0;
  CHECK(veksFFTGetSize_R_32f(kOrder, vekFftScaleNone, vekHintDefault, &setupSize, &initSize, &workSize));
  uint8_t* setupMemory = veksMalloc_8u(setupSize);
  uint8_t* initMemory = initSize > 0 ? veksMalloc_8u(initSize) : NULL;
  uint8_t* work = workSize > 0 ? veksMalloc_8u(workSize) : NULL;
  VekFftSetup* setup = NULL;
  CHECK(veksFFTInit_R_32f(&setup, kOrder, vekFftScaleNone, vekHintDefault, setupMemory, initMemory));
  veksFree(initMemory); /* needed only by Init */
  CHECK(veksFFTFwd_RToCCS_32f(signal, spectrum, setup, work));
  CHECK(veksMagnitude_32fc((const Vek32fc*)spectrum, magnitude, kBins));

  int peak = 0;
  for (int k = 1; k < kBins; ++k)
    if (magnitude[k] > magnitude[peak]) peak = k;
  const double peakHz = peak * kRate / kLength, amplitude = magnitude[peak] / (kLength / 4.0);
  printf("loudest bin %d of %d: %.1f Hz, amplitude %.3f\n", peak, kBins, peakHz, amplitude);
  EXPECT(fabs(peakHz - kToneHz) < kRate / kLength);
  EXPECT(fabs(amplitude - 1) < 0.05);

  veksFree(work);
  veksFree(setupMemory);
  veksFree(generator);
  veksFree(magnitude);
  veksFree(spectrum);
  veksFree(noise);
  veksFree(signal);
  return 0;
}
