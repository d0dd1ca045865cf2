// The same from C++: a DFT of a length that is not a power of two, whose setup is the caller's block, typed as the
// header declares it.
#include <vekcore.h>
#include <veks.h>

#include <cmath>
#include <cstdio>

int main() {
  const int length = 12, bin = 3;
  const double pi = std::acos(-1.0);
  int specSize = 0, initSize = 0, workSize = 0;
  if (veksDFTGetSize_R_32f(length, vekFftScaleNone, vekHintDefault, &specSize, &initSize, &workSize) != vekResultOk)
    return 1;
  auto* setup = static_cast<VekDftSetup*>(vekMalloc(specSize));
  auto* init = static_cast<uint8_t*>(vekMalloc(initSize > 0 ? initSize : 1));
  auto* work = static_cast<uint8_t*>(vekMalloc(workSize > 0 ? workSize : 1));
  float signal[length], spectrum[length + 2];
  for (int n = 0; n < length; ++n) signal[n] = static_cast<float>(std::cos(2 * pi * bin * n / length));
  bool ok = setup && init && work &&
            veksDFTInit_R_32f(length, vekFftScaleNone, vekHintDefault, setup, init) == vekResultOk &&
            veksDFTFwd_RToCCS_32f(signal, spectrum, setup, work) == vekResultOk;
  // A cosine of amplitude 1 gives N/2 in its bin, and nothing elsewhere.
  for (int k = 0; ok && k <= length / 2; ++k) {
    const float want = k == bin ? length / 2.0f : 0.0f;
    ok = std::fabs(spectrum[2 * k] - want) < 1e-4f && std::fabs(spectrum[2 * k + 1]) < 1e-4f;
  }
  vekFree(work);
  vekFree(init);
  vekFree(setup);
  if (!ok) std::fprintf(stderr, "The DFT of a cosine is not a single bin\n");
  return !ok;
}
