// Integer quotients in a rounding mode of the caller's choice. Each precision is used only where it is exact.
#include "arith/int_quotient.h"
#include "core/checks.h"
#include "core/fp_env.h"
#include "veks/div.h"

namespace vek::quotient {
namespace {

using namespace simd;

// No quotient lies so near a tie that the rounding of this sum, in any mode, could take it across.
template <class Dst>
struct HalfAwayFromZero {
  // -2.5 becomes -3.0 and then -3, while 2.4 becomes 2.9 and then 2. The clamp has to precede the
  // conversion, which cannot represent values beyond int32_t. Truncating explicitly frees the
  // result from the current rounding mode.
  template <Floating V>
  VEK_INLINE auto operator()(V q) const {
    return TruncateToInt32(Clamp(CopySign(Abs(q) + Splat<V>(0.5), q), kLowest<Dst>, kHighest<Dst>));
  }
};

// Round decides how a quotient becomes an integer, while this function picks only the precision.
// Both paths use true division, so no estimate can shift a tie.
template <class Round, class T>
bool DivRoundKernel(const T* divisors, const T* dividends, T* dst, ptrdiff_t len, int scaleFactor) {
  // 8-bit operands stay in single precision over the whole range that DivRound admits; 16-bit ones
  // need doubles at the outer scale factors.
  if constexpr (sizeof(T) == 2) {
    if (!kSinglePrecisionRange16.Contains(scaleFactor))
      return MapQuotients(divisors, dividends, dst, len, DoubleStep<TrueDivision, Round>{scaleFactor});
  }
  return MapQuotients(divisors, dividends, dst, len, SingleStep<TrueDivision, Round>{scaleFactor});
}

template <class T>
VekResult DivRound(const T* divisors, const T* dividends, T* dst, int len, VekRoundingMode mode, int scaleFactor) {
  if (VekResult error = CheckVectors(len, divisors, dividends, dst)) return error;
  // Later code relies on this check: once half-away is handled, whatever is not nearest-even is
  // taken as toward zero.
  if (mode != vekRoundingTowardZero && mode != vekRoundingNearestEven && mode != vekRoundingHalfAwayFromZero)
    return vekResultUnsupportedRounding;
  // A signed range is one longer here, where -32768/65536 need not round to zero.
  constexpr ScaleRange kRange{kScaleRange<T>.min, kLaneBits<T>};
  // At factor 16, -32768/1 becomes -1/2, which is -1 half away from zero but 0 in the other two
  // modes. At 17 it is -1/4 and gives 0 in all three, so MapOutOfRange needs no mode.
  if (!kRange.Contains(scaleFactor)) return WarnIf(MapOutOfRange(divisors, dividends, dst, len, scaleFactor));
  // This path leaves the control word alone, as HalfAwayFromZero truncates by itself.
  if (mode == vekRoundingHalfAwayFromZero)
    return WarnIf(DivRoundKernel<HalfAwayFromZero<T>>(divisors, dividends, dst, len, scaleFactor));

  const bool nearest = mode == vekRoundingNearestEven;
  // InCurrentMode and DivKernel round as the control word says, so they must run inside the guard.
  return WarnIf(
      RunGuarded<Restore::kWholeWordIfChanged>(nearest ? mxcsr::kNearest : mxcsr::kTowardZero, mxcsr::kRounding, [=] {
        // Only the uint16_t kernel is shared, because its estimate settles every tie correctly;
        // those for the other types may not. Toward zero keeps to true division, since an estimate
        // just under 2 for 6/3 would truncate to 1.
        if constexpr (std::same_as<T, uint16_t>) {
          if (nearest) return DivKernel(divisors, dividends, dst, len, scaleFactor);
        }
        return DivRoundKernel<InCurrentMode<T>>(divisors, dividends, dst, len, scaleFactor);
      }));
}

}  // namespace
}  // namespace vek::quotient

// Divisors come first here too: src1 = 2 and src2 = 5 at factor 0 give 2.5, hence 2 toward zero, 2
// to nearest even and 3 half away from zero.
VekResult veksDiv_Round_8u_Sfs(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len, VekRoundingMode rndMode,
                               int scaleFactor) {
  return vek::quotient::DivRound(src1, src2, dst, len, rndMode, scaleFactor);
}
VekResult veksDiv_Round_16u_Sfs(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len,
                                VekRoundingMode rndMode, int scaleFactor) {
  return vek::quotient::DivRound(src1, src2, dst, len, rndMode, scaleFactor);
}
VekResult veksDiv_Round_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len,
                                VekRoundingMode rndMode, int scaleFactor) {
  return vek::quotient::DivRound(src1, src2, dst, len, rndMode, scaleFactor);
}
// srcDst is both dividends and destination, so the kernel gets the same pointer twice.
VekResult veksDiv_Round_8u_ISfs(const uint8_t* src, uint8_t* srcDst, int len, VekRoundingMode rndMode,
                                int scaleFactor) {
  return vek::quotient::DivRound(src, srcDst, srcDst, len, rndMode, scaleFactor);
}
VekResult veksDiv_Round_16u_ISfs(const uint16_t* src, uint16_t* srcDst, int len, VekRoundingMode rndMode,
                                 int scaleFactor) {
  return vek::quotient::DivRound(src, srcDst, srcDst, len, rndMode, scaleFactor);
}
VekResult veksDiv_Round_16s_ISfs(const int16_t* src, int16_t* srcDst, int len, VekRoundingMode rndMode,
                                 int scaleFactor) {
  return vek::quotient::DivRound(src, srcDst, srcDst, len, rndMode, scaleFactor);
}
