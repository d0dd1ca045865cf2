/*
 * Checks FIR designs against the product of an ideal response and a window, both worked out in
 * long double. CheckDesign builds the expected taps and their gain, calls Design for the plain and
 * then the scaled taps, and compares each set with the expected one within 1e-9 and with its own
 * mirror image. Design takes care of the buffer query and of choosing between the calls with one
 * edge and with two. The other tests cover bands too narrow to scale, refused arguments and buffer
 * sizes.
 */
#include <climits>
#include <numbers>

#include "tests/filter/fir/defining_sums.h"
#include "tests/support/fp_state.h"
#include "veks/fir_design.h"

namespace vek::test {
namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr VekWinType kNoWindow = VekWinType(4);

// The order matters: Design takes the values below kBandpass for the designs with one edge.
enum Response { kLowpass, kHighpass, kBandpass, kBandstop };

// A design with one edge takes the upper.
VekResult Design(Response response, double low, double high, VekWinType window, bool normalise,
                 std::vector<double>& taps) {
  // The vector's size on entry is the length asked for; its contents are replaced even when the
  // call is refused.
  const int len = taps.size();
  int size = 0;
  EXPECT_EQ(veksFIRGenGetBufferSize(len, &size), vekResultOk);
  GuardedBytes buffer(size, kWorstAlignment);
  // Lengths that 3 divides, such as 6 and 63, get an array off the grid of doubles, the others one
  // that ends at a page's end.
  GuardedArray<double> dst(len, len % 3 ? kAtPageEnd : AtOffset(1));
  const auto oneEdge = response == kLowpass ? veksFIRGenLowpass_64f : veksFIRGenHighpass_64f;
  const auto twoEdges = response == kBandpass ? veksFIRGenBandpass_64f : veksFIRGenBandstop_64f;
  const VekResult result = response < kBandpass
                               ? oneEdge(high, dst.data(), len, window, normalise, buffer.data())
                               : twoEdges(low, high, dst.data(), len, window, normalise, buffer.data());
  taps = dst.Values();
  return result;
}

long double Window(VekWinType window, int n, int len) {
  const long double step = 2 * kPi / (len - 1), angle = step * n;
  if (window == vekWinBartlett) return 1 - std::abs(angle / kPi - 1);
  if (window == vekWinHamming) return 0.54L - 0.46L * std::cos(angle);
  if (window == vekWinHann) return 0.5L - 0.5L * std::cos(angle);
  // This alpha makes the weight zero at n = 1 as well as at n = 0: with 5 taps it is -0.5 and the
  // weights are 0, 0, 1, 0, 0. At 3 taps the division would be by zero.
  const long double alpha = -0.5L / (1 + std::cos(step));
  return window == vekWinBlackmanOpt ? (alpha + 1) / 2 - std::cos(angle) / 2 - alpha / 2 * std::cos(2 * angle) : 1;
}

// The ideal response t samples before the middle.
long double Ideal(Response response, double low, double high, long double t) {
  const auto lowpass = [t](long double f) { return t == 0 ? 2 * f : std::sin(2 * kPi * f * t) / (kPi * t); };
  if (response == kLowpass) return lowpass(high);
  if (response == kBandpass) return lowpass(high) - lowpass(low);
  if (response == kBandstop) return lowpass(0.5) - lowpass(high) + lowpass(low);
  // Halfway between integers, as with an even length, a difference of lowpasses would be even in t
  // and so have no gain at 0.5; the cosine form is odd in t.
  return t == std::floor(t) ? lowpass(0.5) - lowpass(high) : std::cos(2 * kPi * high * t) / (kPi * t);
}

void CheckDesign(Response response, double low, double high, VekWinType window, int len) {
  const double reference = response == kHighpass ? 0.5 : response == kBandpass ? (low + high) / 2 : 0;
  Signal want(len);
  Precise gain;
  for (int n = 0; n < len; ++n) {
    want[n] = Ideal(response, low, high, (len - 1) / 2.0L - n) * Window(window, n, len);
    gain += want[n] * std::polar(1.0L, 2 * kPi * reference * n);
  }
  std::vector<double> taps(len);
  for (bool normalise : {false, true}) {
    // A highpass from just below 0.5 has next to no gain, and scaling would only magnify its rounding.
    if (normalise && std::abs(gain) < 1e-6) continue;
    // This scales the expected taps in place, so the plain pass has to come first.
    for (Precise& tap : want) tap /= normalise ? std::abs(gain) : 1;
    ASSERT_EQ(Design(response, low, high, window, normalise, taps), vekResultOk);
    ASSERT_TRUE(Near(taps, want, 1e-9)) << "response " << response << " to " << high << ", window " << window << ", "
                                        << len << " taps";
    // Taps must mirror exactly, not within a tolerance; a highpass of even length changes sign
    // about its middle.
    const int sign = response == kHighpass && len % 2 == 0 ? -1 : 1;
    for (int n = 0; n < len; ++n) ASSERT_EQ(taps[n], sign * taps[len - 1 - n]);
  }
}

// Just below 0.25 and 0.5 the phase of the first sine rounds to a whole turn.
TEST(FirDesign, IsTheWindowedIdealResponse) {
  for (Response response : {kLowpass, kHighpass, kBandpass, kBandstop})
    for (double high : {0.1, std::nextafter(0.25, 0), 0.25, 0.45, std::nextafter(0.5, 0)})
      for (VekWinType window : {vekWinBartlett, vekWinBlackmanOpt, vekWinHamming, vekWinHann, kNoWindow})
        for (int len : {5, 6, 7, 8, 63, 200}) CheckDesign(response, 0.6 * high, high, window, len);
}

TEST(FirDesign, WarnsOfAGainOfZero) {
  int warnings = 0;
  std::vector<double> taps(6), unscaled(6);
  // Each band is one step of a double wide, so its gain can round to nothing. Where the call
  // warns, the taps must be the unscaled ones, and no tap may be infinite or NaN in either case.
  for (double low = 0.01; low < 0.49; low += 0.0001) {
    const double high = std::nextafter(low, 1);
    const VekResult result = Design(kBandpass, low, high, vekWinBartlett, true, taps);
    for (double tap : taps) ASSERT_TRUE(std::isfinite(tap)) << low;
    if (result == vekResultOk) continue;
    ++warnings;
    EXPECT_EQ(result, vekResultZeroDivisorMet);
    Design(kBandpass, low, high, vekWinBartlett, false, unscaled);
    EXPECT_EQ(taps, unscaled);
  }
  EXPECT_GT(warnings, 0);
}

TEST(FirDesign, ChecksArgumentsAndReportsSizes) {
  std::vector<double> taps(5);
  uint8_t byte = 0;
  EXPECT_EQ(veksFIRGenLowpass_64f(0, taps.data(), 4, vekWinHann, 0, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksFIRGenLowpass_64f(0.1, taps.data(), 4, vekWinHann, 0, &byte), vekResultBadLength);
  // A refusal raises no flag.
  const std::pair refused(vekResultBadLength, 0u);
  for (double bad : {0.0, 0.5, double{NAN}}) {
    EXPECT_EQ(ResultAndFlags([&] { return Design(kHighpass, 0, bad, vekWinHann, false, taps); }), refused) << bad;
    EXPECT_EQ(ResultAndFlags([&] { return Design(kBandstop, bad, 0.2, vekWinHann, false, taps); }), refused) << bad;
    EXPECT_EQ(ResultAndFlags([&] { return Design(kBandstop, 0.2, bad, vekWinHann, false, taps); }), refused) << bad;
  }
  EXPECT_EQ(Design(kBandpass, 0.2, 0.2, vekWinHann, false, taps), vekResultBadLength);
  int size = 0;
  EXPECT_EQ(veksFIRGenGetBufferSize(4, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksFIRGenGetBufferSize(4, &size), vekResultBadLength);
  EXPECT_EQ(veksFIRGenGetBufferSize(INT_MAX, &size), vekResultSizeOverflow);
  // The size is 32 bytes for each whole four taps and 48 more: 11 taps give 2 * 32 + 48 = 112.
  for (auto [len, bytes] : {std::pair(5, 80), {7, 80}, {8, 112}, {11, 112}, {12, 144}}) {
    veksFIRGenGetBufferSize(len, &size);
    EXPECT_EQ(size, bytes) << len;
  }
}

}  // namespace
}  // namespace vek::test
