/* A Butterworth low-pass IIR filter: designed, then run on tones whose gains are known in closed form.
 *
 * The design maps the analogue filter to the sampled one by the bilinear transform, so the gain of order N at a
 * frequency f, for the cut-off fc, is 1/sqrt(1 + (tan(pi*f)/tan(pi*fc))^(2N)). */
#include <math.h>
#include <stdio.h>
#include <veks.h>

#include "check.h"

enum { kOrder = 4, kLength = 8000, kSettled = 4000 };
static const double kCutoff = 0.05, kPi = 3.14159265358979323846;

/* The amplitude of a tone, from its mean square over a whole number of periods. */
static double Amplitude(const float* x, int len) {
  double sum = 0;
  for (int n = 0; n < len; ++n) sum += (double)x[n] * x[n];
  return sqrt(2 * sum / len);
}

int main(void) {
  /* b0..bN, then a0..aN. The passband level is for Chebyshev filters only. */
  double taps[2 * kOrder + 2];
  int designSize = 0;
  CHECK(veksIIRGenGetBufferSize(kOrder, &designSize));
  uint8_t* designBuffer = veksMalloc_8u(designSize);
  CHECK(veksIIRGenLowpass_64f(kCutoff, 0, kOrder, taps, vekIirDesignButterworth, designBuffer));
  veksFree(designBuffer);

  /* Taps and arithmetic in double precision, data in single. */
  int stateSize = 0;
  CHECK(veksIIRGetStateSize64f_32f(kOrder, &stateSize));
  uint8_t* stateBuffer = veksMalloc_8u(stateSize);
  float* signal = veksMalloc_32f(kLength);
  EXPECT(stateBuffer && signal);

  const double frequencies[] = {0.01, kCutoff, 0.2};
  for (int i = 0; i < 3; ++i) {
    const double f = frequencies[i];
    /* A fresh state for each tone: a null delay line starts from silence. */
    VekIirState* state = NULL;
    CHECK(veksIIRInit64f_32f(&state, taps, kOrder, NULL, stateBuffer));
    float phase = 0;
    CHECK(veksTone_32f(signal, kLength, 1.0f, (float)f, &phase, vekHintDefault));
    CHECK(veksIIR64f_32f_I(signal, kLength, state));

    const double gain = Amplitude(signal + kSettled, kLength - kSettled);
    const double want = 1 / sqrt(1 + pow(tan(kPi * f) / tan(kPi * kCutoff), 2 * kOrder));
    printf("f = %.2f: gain %.5f (%.1f dB), in closed form %.5f\n", f, gain, 20 * log10(gain), want);
    EXPECT(fabs(gain - want) < 0.01 * want);
  }

  veksFree(signal);
  veksFree(stateBuffer);
  return 0;
}
