// Conversions between integer types.
#include "core/checks.h"
#include "core/convert_scaling.h"
#include "core/fill.h"
#include "simd/loop.h"
#include "simd/scale.h"
#include "veks/convert.h"

namespace vek {
namespace {

using namespace simd;

// dst = scale(src), saturated. scale works on signed lanes twice as wide as Dst.
template <class Src, class Dst, class Scale>
void MapNarrowing(const Src* src, Dst* dst, ptrdiff_t len, Scale scale) {
  const auto narrow = [=](auto x) VEK_INLINE_LAMBDA {
    // Sources as narrow as Dst are widened first, so that scale gets the lanes it needs; wider
    // ones already fill such lanes, and two registers of them make one of Dst.
    if constexpr (sizeof(Src) == sizeof(Dst)) {
      const auto wide = Unpack(x);
      return Pack<Dst>(scale(wide[0]), scale(wide[1]));
    } else {
      return Narrow<Dst>(std::array{scale(x[0]), scale(x[1])});
    }
  };
  MapEach<kWidth<Dst>, 2>(dst, len, narrow, src);
}

template <class Src, class Dst>
VekResult ChangeWidth(const Src* src, Dst* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // The types alone pick the branch. Widening holds every value, so it needs no saturation.
  if constexpr (sizeof(Dst) > sizeof(Src)) {
    MapEach(
        dst, len, [](auto x) VEK_INLINE_LAMBDA { return Convert<Dst>(x); }, src);
  } else if constexpr (sizeof(Dst) == sizeof(Src)) {
    // Only negative values lie outside the unsigned range: -5 becomes 0, and 127 keeps its bits.
    MapEach(
        dst, len, [](Vec<Src> x) VEK_INLINE_LAMBDA { return AsUnsigned(Max(x, Vec<Src>{})); }, src);
  } else {
    MapNarrowing(src, dst, len, ScaleByOne{});
  }
  return vekResultOk;
}

// Divides by 2^count, count at least 1, in a way picked once for the whole array. From 16s to 8s,
// counts up to 15 shift, 16 may need only a comparison, and from 17 on all is zero, since even
// -32768 / 2^17 = -0.25 rounds to 0.
template <class Src, class Dst>
VEK_INLINE void NarrowDown(const Src* src, Dst* dst, ptrdiff_t len, VekRoundingMode mode, int count) {
  using V = Vec<Wider<Dst>>;
  // An 8-bit source sits in 16-bit lanes, so it can shift by its full 8 bits, and has to: 255 /
  // 256 rounds to 1 unless the mode truncates. From 9 on, 255 / 512 is below half.
  if (count < kLaneBits<V> && count <= kLaneBits<Src>) {
    WithRounding(mode, [=]<VekRoundingMode kMode>(Rounding<kMode>) {
      MapNarrowing(src, dst, len, [=](V x) VEK_INLINE_LAMBDA { return ShiftRightRounded<kMode>(x, count); });
    });
  } else if (count == kLaneBits<Src> && mode != vekRoundingTowardZero && mode != vekRoundingNearestEven) {
    // Only the lowest value comes to half a unit. It rounds to -1, which is what a comparison gives.
    MapNarrowing(src, dst, len, [](V x) VEK_INLINE_LAMBDA { return As<V>(x == kLowest<Lane<V>>); });
  } else {
    Zero(dst, len);
  }
}

template <class Src, class Dst>
VEK_INLINE VekResult NarrowScaled(const Src* src, Dst* dst, int len, VekRoundingMode mode, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (scaleFactor > 0) {
    NarrowDown(src, dst, len, mode, sizeof(Src) == 8 ? std::min(scaleFactor, 63) : scaleFactor);
  } else if (scaleFactor == 0) {
    MapNarrowing(src, dst, len, ScaleByOne{});
  } else {
    // A shift by the width of Dst already saturates all but 0, as 1·2^8 = 256 does for int8_t, so
    // a larger one adds nothing. Clamping before the negation also keeps INT_MIN from overflowing.
    MapNarrowing(src, dst, len, ScaleUp<Dst>{-std::max(scaleFactor, -kLaneBits<Dst>)});
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksConvert_8s16s(const int8_t* src, int16_t* dst, int len) { return vek::ChangeWidth(src, dst, len); }
VekResult veksConvert_16s32s(const int16_t* src, int32_t* dst, int len) { return vek::ChangeWidth(src, dst, len); }
VekResult veksConvert_8s8u(const int8_t* src, uint8_t* dst, int len) { return vek::ChangeWidth(src, dst, len); }
VekResult veksConvert_32s16s(const int32_t* src, int16_t* dst, int len) { return vek::ChangeWidth(src, dst, len); }

// Saturation follows rounding: 255 with scaleFactor 1 is 127.5, which rounds to 128 and is stored
// as 127.
VekResult veksConvert_8u8s_Sfs(const uint8_t* src, int8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::NarrowScaled(src, dst, len, rndMode, scaleFactor);
}
VekResult veksConvert_16s8s_Sfs(const int16_t* src, int8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::NarrowScaled(src, dst, len, rndMode, scaleFactor);
}
VekResult veksConvert_64s32s_Sfs(const int64_t* src, int32_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::NarrowScaled(src, dst, len, rndMode, scaleFactor);
}
// Ties go to even: with scaleFactor 1, both 3 and 5 become 2.
VekResult veksConvert_32s16s_Sfs(const int32_t* src, int16_t* dst, int len, int scaleFactor) {
  return vek::NarrowScaled(src, dst, len, vekRoundingNearestEven, scaleFactor);
}
