/* A low-pass FIR filter designed by the window method, then run on a stream that arrives in blocks.
 *
 * The stream holds two tones: one at 0.02 of the sampling rate, below the cut-off of 0.1, and one at 0.3, far above
 * it. After the filter only the first is left, delayed by half the filter's length. */
#include <math.h>
#include <stdio.h>
#include <veks.h>

#include "check.h"

enum { kTaps = 63, kLength = 8192, kBlock = 500 };
static const double kCutoff = 0.1, kPass = 0.02, kStop = 0.3;

int main(void) {
  /* The design writes double-precision taps; the filter below takes single precision. */
  double taps64[kTaps];
  float taps[kTaps];
  int designSize = 0;
  CHECK(veksFIRGenGetBufferSize(kTaps, &designSize));
  uint8_t* designBuffer = veksMalloc_8u(designSize);
  CHECK(veksFIRGenLowpass_64f(kCutoff, taps64, kTaps, vekWinHamming, 1, designBuffer));
  veksFree(designBuffer);
  CHECK(veksConvert_64f32f(taps64, taps, kTaps));

  int setupSize = 0, bufferSize = 0;
  CHECK(veksFIRSRGetSize(kTaps, vekElementType32f, &setupSize, &bufferSize));
  uint8_t* setup = veksMalloc_8u(setupSize);
  uint8_t* buffer = veksMalloc_8u(bufferSize);
  CHECK(veksFIRSRInit_32f(taps, kTaps, vekComputeAuto, setup));

  float* pass = veksMalloc_32f(kLength);
  float* input = veksMalloc_32f(kLength);
  float* output = veksMalloc_32f(kLength);
  EXPECT(setup && buffer && pass && input && output);
  float phase = 0;
  CHECK(veksTone_32f(pass, kLength, 1.0f, (float)kPass, &phase, vekHintDefault));
  phase = 0;
  CHECK(veksTone_32f(input, kLength, 1.0f, (float)kStop, &phase, vekHintDefault));
  CHECK(veksAdd_32f_I(pass, input, kLength));

  /* The delay line carries the last kTaps - 1 inputs from one block to the next; it starts as silence. The last block
   * is shorter than the others. */
  float delay[kTaps - 1] = {0};
  for (int start = 0; start < kLength; start += kBlock) {
    const int count = kLength - start < kBlock ? kLength - start : kBlock;
    CHECK(veksFIRSR_32f(input + start, output + start, count, setup, delay, delay, buffer));
  }

  /* Past the first kTaps outputs, the output is the pass tone, half the filter later. */
  double error = 0;
  for (int n = kTaps; n < kLength; ++n) error = fmax(error, fabs(output[n] - pass[n - kTaps / 2]));
  printf("%d taps, %d blocks: the output is the pass tone to within %.2g\n", kTaps, (kLength + kBlock - 1) / kBlock,
         error);
  EXPECT(error < 0.01);

  veksFree(output);
  veksFree(input);
  veksFree(pass);
  veksFree(buffer);
  veksFree(setup);
  return 0;
}
