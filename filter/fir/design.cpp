// FIR design by the window method. The left half is designed, and then mirrored.
#include <cmath>
#include <numbers>

#include "arith/mul_float.h"
#include "core/checks.h"
#include "core/fill.h"
#include "core/flip.h"
#include "core/record_layout.h"
#include "gen/tone.h"
#include "veks/fir_design.h"
#include "veks/window.h"

namespace vek::fir {
namespace {

using simd::Load;
using std::numbers::pi;

constexpr int kMinTaps = 5, kBufferAlignment = 16;

enum class Response { kLowpass, kHighpass, kBandpass, kBandstop };

// A design with one edge has it in both low and high.
struct Design {
  Response response;
  double low, high;
  double* taps;
  int len;

  bool Odd() const { return len % 2; }
  int Half() const { return len / 2; }
  bool IsBand() const { return response == Response::kBandpass || response == Response::kBandstop; }

  // Tap m of the left half, counted outwards: it lies t = m + 1 from the middle, or m + 1/2 if the length is even.
  double* Outwards(int m) const { return taps + Half() - 1 - m; }
};

enum class Wave { kSine, kMinusSine, kCosine };

// dst[m] = wave(2π·freq·t), from the tone generator: its phase is that of the first t, plus the wave's quarter turns.
void Sample(const Design& design, Wave wave, double freq, double* dst, int count) {
  double turns = wave == Wave::kSine ? 0.75 : wave == Wave::kMinusSine ? 0.25 : 0;
  if (design.Odd() && wave == Wave::kSine && freq >= 0.25) turns -= 1;
  double phase = design.Odd() ? (freq + turns) * (2 * pi) : (freq + 2 * turns) * pi;
  // Rounding can make a whole turn, which the generator refuses.
  if (phase >= 2 * pi) phase = 0;
  gen::PreciseTone_64f(dst, count, 1.0, freq, phase);
}

// The waves of the lower and the upper edge, whose sum is π·t times the ideal response.
std::pair<Wave, Wave> EdgeWaves(const Design& design) {
  if (design.response == Response::kLowpass) return {Wave::kSine, {}};
  if (design.response == Response::kHighpass) return {design.Odd() ? Wave::kMinusSine : Wave::kCosine, {}};
  if (design.response == Response::kBandstop && design.Odd()) return {Wave::kSine, Wave::kMinusSine};
  return {Wave::kMinusSine, Wave::kSine};
}

double CentreTap(const Design& design) {
  if (design.response == Response::kLowpass) return design.low + design.low;
  if (design.response == Response::kHighpass) return (1 - design.low) - design.low;
  const double width = design.high - design.low;
  return design.response == Response::kBandpass ? width * 2 : simd::MulAdd(-2.0, width, 1.0);
}

// A bandstop of even length is the allpass, (-1)^m / (π·t), less the bandpass.
void WriteIdealHalf(const Design& design, double* lower, double* upper) {
  const auto [lowerWave, upperWave] = EdgeWaves(design);
  Sample(design, lowerWave, design.low, lower, design.Half() + 1);
  if (design.IsBand()) Sample(design, upperWave, design.high, upper, design.Half() + 1);
  const auto numerator = [&](int m) {
    if (design.response == Response::kBandstop && !design.Odd()) return ((m % 2 ? -1 : 1) - lower[m]) - upper[m];
    return design.IsBand() ? lower[m] + upper[m] : lower[m];
  };
  double evenAngle = design.Odd() ? pi : pi / 2;
  for (int m = 0; m < design.Half(); ++m) {
    simd::Store(design.Outwards(m), numerator(m) / (m % 2 ? evenAngle + pi : evenAngle));
    if (m % 2) evenAngle += 2 * pi;
  }
  if (design.Odd()) simd::Store(design.taps + design.Half(), CentreTap(design));
}

VekResult ApplyWindow(VekWinType window, double* taps, int len) {
  if (window == vekWinBartlett) return veksWinBartlett_64f_I(taps, len);
  if (window == vekWinBlackmanOpt) return veksWinBlackmanOpt_64f_I(taps, len);
  if (window == vekWinHamming) return veksWinHamming_64f_I(taps, len);
  if (window == vekWinHann) return veksWinHann_64f_I(taps, len);
  return vekResultOk;
}

// The response of the mirrored taps at the reference frequency, apart from its sign.
double Gain(const Design& design, double* scratch) {
  const bool highpass = design.response == Response::kHighpass, bandpass = design.response == Response::kBandpass;
  if (bandpass) Sample(design, Wave::kCosine, (design.low + design.high) * 0.5, scratch, design.Half());
  double sum = 0;
  for (int m = 0; m < design.Half(); ++m) {
    const double weight = bandpass ? scratch[m] : highpass && m % 2 == 0 ? -1 : 1;
    sum += weight * Load<double>(design.Outwards(m));
  }
  if (!design.Odd()) return sum + sum;
  const double centre = Load<double>(design.taps + design.Half());
  return highpass ? (centre + sum) + sum : simd::MulAdd(2.0, sum, centre);
}

VekResult Normalise(const Design& design, double* scratch) {
  const double gain = std::abs(Gain(design, scratch));
  if (gain == 0 || std::isinf(1 / gain)) return vekResultZeroDivisorMet;
  MulCInPlace(1 / gain, design.taps, design.len - design.Half());
  return vekResultOk;
}

void Mirror(const Design& design) {
  double* right = design.taps + design.len - design.Half();
  if (design.response != Response::kHighpass || design.Odd()) return Flip(design.taps, right, design.Half());
  MapReversed(design.taps, right, design.Half(), [](auto taps) VEK_INLINE_LAMBDA { return -taps; });
}

VekResult Generate(const Design& design, VekWinType window, bool normalise, uint8_t* buffer) {
  if (VekResult error = CheckPointers(design.taps, buffer)) return error;
  if (design.len < kMinTaps || IsNanArgument(design.low) || IsNanArgument(design.high)) return vekResultBadLength;
  const bool ordered = !design.IsBand() || design.low < design.high;
  if (!(design.low > 0 && design.high < 0.5 && ordered)) return vekResultBadLength;
  RecordLayout layout(buffer, kBufferAlignment);
  double *lower = layout.Take<double>(design.Half() + 1), *upper = layout.Take<double>(design.Half() + 1);
  WriteIdealHalf(design, lower, upper);
  Zero(design.taps + design.len - design.Half(), design.Half());
  if (VekResult error = ApplyWindow(window, design.taps, design.len)) return error;
  const VekResult result = normalise ? Normalise(design, lower) : vekResultOk;
  Mirror(design);
  return result;
}

}  // namespace
}  // namespace vek::fir

using vek::fir::Response;

// Two aligned arrays of tapsLen / 2 + 1 doubles, and room to align the first.
VekResult veksFIRGenGetBufferSize(int tapsLen, int* bufferSize) {
  using vek::fir::kBufferAlignment;
  if (VekResult error = vek::CheckPointers(bufferSize)) return error;
  if (tapsLen < vek::fir::kMinTaps) return vekResultBadLength;
  return vek::ReportSize(
      vek::WithSlack(2 * vek::RoundUp((tapsLen / 2 + 1) * sizeof(double), kBufferAlignment), kBufferAlignment),
      bufferSize);
}

VekResult veksFIRGenLowpass_64f(double rFreq, double* taps, int tapsLen, VekWinType winType, int doNormal,
                                uint8_t* buffer) {
  return vek::fir::Generate({Response::kLowpass, rFreq, rFreq, taps, tapsLen}, winType, doNormal, buffer);
}
VekResult veksFIRGenHighpass_64f(double rFreq, double* taps, int tapsLen, VekWinType winType, int doNormal,
                                 uint8_t* buffer) {
  return vek::fir::Generate({Response::kHighpass, rFreq, rFreq, taps, tapsLen}, winType, doNormal, buffer);
}
VekResult veksFIRGenBandpass_64f(double rLowFreq, double rHighFreq, double* taps, int tapsLen, VekWinType winType,
                                 int doNormal, uint8_t* buffer) {
  return vek::fir::Generate({Response::kBandpass, rLowFreq, rHighFreq, taps, tapsLen}, winType, doNormal, buffer);
}
VekResult veksFIRGenBandstop_64f(double rLowFreq, double rHighFreq, double* taps, int tapsLen, VekWinType winType,
                                 int doNormal, uint8_t* buffer) {
  return vek::fir::Generate({Response::kBandstop, rLowFreq, rHighFreq, taps, tapsLen}, winType, doNormal, buffer);
}
