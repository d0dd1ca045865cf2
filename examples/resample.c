/* 44100 Hz to 48000 Hz, by the fixed-ratio polyphase resampler, on a stream that arrives in blocks.
 *
 * The ratio reduces to 160/147: the filter is a bank of 160 phases, and each output is one dot product of a phase
 * with the input around its position. The filter is symmetric about that position, so a tone comes out at the same
 * time as it went in, only sampled more often. */
#include <math.h>
#include <stdio.h>
#include <veks.h>

#include "check.h"

enum { kInRate = 44100, kOutRate = 48000, kTapsPerPhase = 64, kSeconds = 1, kBlock = 4096 };
static const double kToneHz = 1000, kPi = 3.14159265358979323846;

int main(void) {
  int size = 0, filterLength = 0, phases = 0;
  CHECK(veksResamplePolyphaseFixedGetSize_32f(kInRate, kOutRate, kTapsPerPhase, &size, &filterLength, &phases));
  VekResamplePolyphaseFixedSetup* setup = (VekResamplePolyphaseFixedSetup*)veksMalloc_8u(size);
  EXPECT(setup);
  /* A cut-off at 0.95 of half the lower rate, and a Kaiser window with alpha = 9: some 90 dB of rejection. */
  CHECK(veksResamplePolyphaseFixedInit_32f(kInRate, kOutRate, kTapsPerPhase, 0.95f, 9.0f, setup, vekHintDefault));

  /* Each call reads half the filter's length of history before its block and as much look-ahead after it, so the
   * input lies in the middle of a buffer with that much room on either side, silent at the start and the end. */
  const int half = filterLength / 2, inputs = kSeconds * kInRate;
  float* buffer = veksMalloc_32f(half + inputs + half);
  float* output = veksMalloc_32f(kSeconds * kOutRate + kBlock);
  EXPECT(buffer && output);
  CHECK(veksZero_32f(buffer, half + inputs + half));
  float* input = buffer + half;
  float phase = 0;
  CHECK(veksTone_32f(input, inputs, 1.0f, (float)(kToneHz / kInRate), &phase, vekHintDefault));

  /* time is the position of the next output, in input samples from the start of the block. */
  double time = 0;
  int outputs = 0;
  for (int start = 0; start < inputs; start += kBlock) {
    const int count = inputs - start < kBlock ? inputs - start : kBlock;
    int written = 0;
    CHECK(veksResamplePolyphaseFixed_32f(input + start, count, output + outputs, 1.0f, &time, &written, setup));
    outputs += written;
    time -= count; /* the next block starts count samples later */
  }

  /* Away from the silent edges, output m is the tone at the time m/48000 s. */
  double error = 0;
  for (int m = kOutRate / 100; m < outputs - kOutRate / 100; ++m)
    error = fmax(error, fabs(output[m] - cos(2 * kPi * kToneHz * m / kOutRate)));
  printf("%d phases of %d taps: %d samples at %d Hz became %d at %d Hz, the tone to within %.2g\n", phases,
         filterLength, inputs, kInRate, outputs, kOutRate, error);
  EXPECT(outputs == kSeconds * kOutRate);
  EXPECT(error < 1e-3);

  veksFree(output);
  veksFree(buffer);
  veksFree(setup);
  return 0;
}
