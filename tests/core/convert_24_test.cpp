/*
 * Checks the conversions between packed 24-bit samples and 32-bit integers or floats. Unpack and
 * Pack wrap the exports so that the sweeps see one three-byte Sample per element, while the length
 * goes through unchanged as a count of samples. The models work in wider arithmetic, clamp to the
 * 24-bit range and turn the result into bytes with SampleOf.
 */
#include <gtest/gtest.h>

#include "tests/core/rounding_oracle.h"
#include "tests/support/exact.h"
#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"
#include "veks/convert.h"

namespace vek::test {
namespace {

using Sample = std::array<uint8_t, 3>;

constexpr int kSignedLow = -(1 << 23), kSpan = 1 << 24;

// The low byte comes first and the bits above 24 are dropped, so negative values come out in two's
// complement: -2 is fe ff ff.
Sample SampleOf(int64_t value) { return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16)}; }

// The exports, with arrays of samples in place of arrays of bytes.
template <auto kUnpack, class Dst>
VekResult Unpack(const Sample* src, Dst* dst, int len) {
  return kUnpack(reinterpret_cast<const uint8_t*>(src), dst, len);
}
template <auto kPack, class Src>
VekResult Pack(const Src* src, Sample* dst, int len, int scaleFactor) {
  return kPack(src, reinterpret_cast<uint8_t*>(dst), len, scaleFactor);
}

TEST(Convert24, Unpacks) {
  const auto any = [](Random& random) { return SampleOf(random()); };
  const auto asUnsigned = [](Sample s) { return s[0] + 256 * s[1] + 65536 * s[2]; };
  // The top bit of the last byte is the sign: bytes 0, 0, 128 make 8388608 - 16777216 = -8388608.
  // Each 24-bit value is exact as a float, so the same models serve the float exports.
  const auto asSigned = [=](Sample s) { return asUnsigned(s) - (s[2] >= 128 ? kSpan : 0); };
  SWEEP((Unpack<veksConvert_24s32s, int32_t>), asSigned, In(any), Out(), Len());
  SWEEP((Unpack<veksConvert_24s32f, float>), asSigned, In(any), Out(), Len());
  SWEEP((Unpack<veksConvert_24u32u, uint32_t>), asUnsigned, In(any), Out(), Len());
  SWEEP((Unpack<veksConvert_24u32f, float>), asUnsigned, In(any), Out(), Len());
}

template <class Word>
void SweepIntegers(VekResult (*pack)(const Word*, Sample*, int, int), int64_t low) {
  for (int sf : ScaleFactors(24, 32)) {
    SCOPED_TRACE(sf);
    const auto packed = [=](Word x) {
      // From 32 up every result is zero, even for 0xffffffff, which 2^32 scales to just under 1.
      return SampleOf(sf >= 32 ? 0 : std::clamp(Scaled<int64_t>(x, sf), low, low + kSpan - 1));
    };
    SWEEP(pack, packed, In(), Out(), Len(), sf);
  }
}

TEST(Convert24, PacksIntegers) {
  SweepIntegers(Pack<veksConvert_32s24s_Sfs, int32_t>, kSignedLow);
  SweepIntegers(Pack<veksConvert_32u24u_Sfs, uint32_t>, 0);
}

void SweepFloats(VekResult (*pack)(const float*, Sample*, int, int), int low) {
  const int high = low + kSpan - 1;
  for (int sf : {INT_MIN, -127, -1, 0, 3, 126, 127, INT_MAX}) {
    SCOPED_TRACE(sf);
    const auto model = [=](const float* src, Sample* dst, int len, int) {
      // Scale factors below -127 act as -127, which also keeps INT_MIN from being negated; from
      // 127 up the factor is zero.
      const long double factor = sf >= 127 ? 0 : std::ldexp(1.0L, -std::max(sf, -127));
      for (int n = 0; n < len; ++n) {
        // A NaN gives the lowest value in arrays shorter than 128. In longer ones it gives the
        // highest value in the body and 0 in the last 8 + len % 8 elements: for 135 samples, the
        // body ends at 120.
        const int nan = len < 128 ? low : n < len - 8 - len % 8 ? high : 0;
        dst[n] = SampleOf(std::isnan(src[n]) ? nan : RoundedProduct(src[n], factor, vekRoundingNearestEven, low, high));
      }
    };
    SWEEP_WITH((SweepOptions{.moreLengths = {127, 128, 135, 136}}), pack, WholeArrays{model}, In(NearTies<float>(sf)),
               Out(), Len(), sf);
  }
}

TEST(Convert24, PacksFloats) {
  SweepFloats(Pack<veksConvert_32f24s_Sfs, float>, kSignedLow);
  SweepFloats(Pack<veksConvert_32f24u_Sfs, float>, 0);
}

TEST(Convert24, OnlyTheBodyOfALongArrayHeedsTheCallersRounding) {
  for (int len : {127, 128}) {
    const std::vector<float> src(len, 2.7f);
    std::vector<Sample> dst(len);
    RunUnderMxcsr(mxcsr::kMasks | mxcsr::kTowardZero,
                  [&] { Pack<veksConvert_32f24s_Sfs>(src.data(), dst.data(), len, 0); });
    // Truncation shows as 2 in the first 120 of 128 elements; the tail and the whole of the
    // shorter array still round 2.7 to 3.
    for (int n = 0; n < len; ++n) ASSERT_EQ(dst[n], SampleOf(len == 128 && n < 120 ? 2 : 3)) << n << " of " << len;
  }
}

}  // namespace
}  // namespace vek::test
