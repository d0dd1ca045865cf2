// Scaled quotients of real integer vectors, through floating point and in the caller's rounding mode. Below, r is the
// processor's estimate of 1/d, and e = 1 - d·r.
#include "arith/int_quotient.h"
#include "core/checks.h"
#include "veks/div.h"

namespace vek::quotient {
namespace {

using namespace simd;

// HeadToAlignment takes its boundary in bytes, so a block of 16-bit elements needs this size,
// where the 8-bit kernel can pass kBlock itself.
constexpr int kBlockBytes16 = kBlock * sizeof(uint16_t);

// n·r·(1 + e)·(1 + e²), with every operation rounded.
struct RefinedEstimate {
  // Since r = (1 - e)/d, the product leaves n/d times 1 - e⁴. For |e| = 2^-11 that is an error of
  // 2^-44, far below a float's 24 bits, so the rounding of the steps is what remains.
  VEK_INLINE Floats operator()(Floats n, Floats d) const {
    const Floats r = ReciprocalEstimate(d), e = 1 - d * r, q0 = n * r, q1 = q0 + e * q0;
    return q1 + e * e * q1;
  }
};

// The same, fused and snapped, which puts every tie of 16-bit operands right.
struct FusedEstimate {
  // d·r is close to 1, so rounding it before the subtraction would cost e its low bits. NegMulAdd
  // forms 1 - r·d with a single rounding and keeps them.
  VEK_INLINE Floats operator()(Floats n, Floats d) const {
    const Floats r = ReciprocalEstimate(d), e = NegMulAdd(r, d, Splat<Floats>(1)), q0 = n * r, q1 = MulAdd(q0, e, q0);
    return Snapped(MulAdd(e * e, q1, q1));
  }
};

// n·r·(2 - d·r), snapped. A tie may go either way.
struct NewtonEstimate {
  // The factor 2 - d·r is 1 + e, which leaves n/d times 1 - e². Before rounding, the magnitude is
  // thus never too large, and is short by 2^-22 of itself when |e| = 2^-11.
  VEK_INLINE Floats operator()(Floats n, Floats d) const {
    const Floats r = ReciprocalEstimate(d);
    return Snapped(n * ((2 - d * r) * r));
  }
};

// Lanes 0 and 2 share a division, as do 1 and 3: 1/d0 = d2/(d0·d2). A tie may go either way.
struct PairedDivision {
  // With divisors 4 and 5 and scale 1, both lanes get 1/20, and the partner turns it into 5/20 =
  // 1/4 and 4/20 = 1/5. A zero divisor would reach its partner as 0·∞, so both of a pair must be
  // nonzero.
  VEK_INLINE Doubles operator()(Doubles n, Doubles d, double scale) const {
    const Doubles partner = ExchangeLanes<2>(d);
    return partner * (scale / (d * partner)) * n;
  }
};

template <class Dst, class Divide = TrueDivision>
using Single = SingleStep<Divide, InCurrentMode<Dst>>;
template <class Dst, class Divide = TrueDivision>
using Double = DoubleStep<Divide, InCurrentMode<Dst>>;

// The head takes true division and the blocks the estimate, so which of them an element gets
// depends on the address of dst. The returned bool becomes the warning in Div.
bool DivKernel(const uint8_t* divisors, const uint8_t* dividends, uint8_t* dst, ptrdiff_t len, int scaleFactor) {
  if (!kScaleRange<uint8_t>.Contains(scaleFactor)) return MapOutOfRange(divisors, dividends, dst, len, scaleFactor);
  return MapQuotients(divisors, dividends, dst, len, HeadToAlignment(dst, kBlock), kBlock, Single<uint8_t>{scaleFactor},
                      Single<uint8_t, RefinedEstimate>{scaleFactor});
}

bool DivKernel(const int16_t* divisors, const int16_t* dividends, int16_t* dst, ptrdiff_t len, int scaleFactor) {
  // Unless it is a tie, n·2^s/d lies at least 1/(2d) from one. Taking |e| = 2^-11, the estimate
  // misses by up to n·2^s/(d·2^22). For n = 2^15 and s = 5 that is 1/(4d), still short of the gap;
  // at s = 6 it equals it.
  constexpr int kMinEstimated = -5;
  if (!kScaleRange<int16_t>.Contains(scaleFactor)) return MapOutOfRange(divisors, dividends, dst, len, scaleFactor);
  if (scaleFactor < kMinEstimated) return MapQuotients(divisors, dividends, dst, len, Double<int16_t>{scaleFactor});
  return MapQuotients(divisors, dividends, dst, len, Single<int16_t, NewtonEstimate>{scaleFactor});
}

bool DivKernel(const int32_t* divisors, const int32_t* dividends, int32_t* dst, ptrdiff_t len, int scaleFactor) {
  // At 32 the largest quotient, 2^31, shrinks to 1/2, and at 33 to 1/4. At -62 the smallest
  // nonzero one, 1/2^31, already grows to 2^31, the limit of int32_t.
  constexpr ScaleRange kRange{-62, 32};
  if (!kRange.Contains(scaleFactor)) return MapOutOfRange(divisors, dividends, dst, len, scaleFactor);
  return MapQuotients(divisors, dividends, dst, len, Double<int32_t>{scaleFactor});
}

bool DivKernel(const int16_t* divisors, const int32_t* dividends, int16_t* dst, ptrdiff_t len, int scaleFactor) {
  // The narrower divisor and result move both ends: 2^31 scaled by 31 is still 1, and 1/2^15
  // scaled by -29 is 2^14, which fits int16_t, while -30 would give 2^15.
  constexpr ScaleRange kRange{-29, 31};
  if (!kRange.Contains(scaleFactor)) return MapOutOfRange(divisors, dividends, dst, len, scaleFactor);
  constexpr int kGroup = kLanes<Doubles>;
  // PairedDivision finds each partner within one vector, so a group has to fill every lane of
  // Doubles.
  const ptrdiff_t head = HeadToAlignment<Unaligned::kAllHead>(dst, kGroup * sizeof *dst);
  return MapQuotients(divisors, dividends, dst, len, head, kGroup, Double<int16_t>{scaleFactor},
                      Double<int16_t, PairedDivision>{scaleFactor});
}

}  // namespace

// This overload stands outside the unnamed namespace because DivRound calls it too, for
// nearest-even, after setting the rounding mode.
bool DivKernel(const uint16_t* divisors, const uint16_t* dividends, uint16_t* dst, ptrdiff_t len, int scaleFactor) {
  constexpr int kMinLengthForBlocks = 15;
  if (!kScaleRange<uint16_t>.Contains(scaleFactor)) return MapOutOfRange(divisors, dividends, dst, len, scaleFactor);
  if (!kSinglePrecisionRange16.Contains(scaleFactor))
    return MapQuotients(divisors, dividends, dst, len, Double<uint16_t>{scaleFactor});
  // A head of len leaves no blocks, so vectors of up to 14 elements go through true division
  // alone.
  const ptrdiff_t head = len < kMinLengthForBlocks ? len : HeadToAlignment(dst, kBlockBytes16);
  return MapQuotients(divisors, dividends, dst, len, head, kBlock, Single<uint16_t>{scaleFactor},
                      Single<uint16_t, FusedEstimate>{scaleFactor});
}

namespace {

using quotient::DivKernel;

// Dividend is a type of its own for the 32-bit by 16-bit case. Overload resolution on the pointer
// types picks the kernel.
template <class T, class Dividend>
VekResult Div(const T* divisors, const Dividend* dividends, T* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, divisors, dividends, dst)) return error;
  return WarnIf(DivKernel(divisors, dividends, dst, len, scaleFactor));
}

// Here the constant is the dividend: each result is val / src[i], unscaled. In nearest-even mode,
// val = 10 over 4 is 2.5 and gives 2.
VekResult DivCRev(const uint16_t* src, uint16_t val, uint16_t* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // An odd address counts as the even one below it.
  const ptrdiff_t head = HeadToAlignment<Unaligned::kRoundDown>(dst, kBlockBytes16);
  return WarnIf(
      MapQuotients(src, val, dst, len, head, kBlock, Single<uint16_t>{0}, Single<uint16_t, RefinedEstimate>{0}));
}

}  // namespace
}  // namespace vek::quotient

// src1 holds the divisors and src2 the dividends. The quotient is multiplied by 2^-scaleFactor, so
// 4 and 10 give 2.5 at factor 0 and 5 at -1.
VekResult veksDiv_8u_Sfs(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len, int scaleFactor) {
  return vek::quotient::Div(src1, src2, dst, len, scaleFactor);
}
VekResult veksDiv_16u_Sfs(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len, int scaleFactor) {
  return vek::quotient::Div(src1, src2, dst, len, scaleFactor);
}
VekResult veksDiv_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor) {
  return vek::quotient::Div(src1, src2, dst, len, scaleFactor);
}
VekResult veksDiv_32s_Sfs(const int32_t* src1, const int32_t* src2, int32_t* dst, int len, int scaleFactor) {
  return vek::quotient::Div(src1, src2, dst, len, scaleFactor);
}
// In place, srcDst supplies the dividends and is overwritten by the quotients.
VekResult veksDiv_8u_ISfs(const uint8_t* src, uint8_t* srcDst, int len, int scaleFactor) {
  return vek::quotient::Div(src, srcDst, srcDst, len, scaleFactor);
}
VekResult veksDiv_16u_ISfs(const uint16_t* src, uint16_t* srcDst, int len, int scaleFactor) {
  return vek::quotient::Div(src, srcDst, srcDst, len, scaleFactor);
}
VekResult veksDiv_16s_ISfs(const int16_t* src, int16_t* srcDst, int len, int scaleFactor) {
  return vek::quotient::Div(src, srcDst, srcDst, len, scaleFactor);
}
VekResult veksDiv_32s_ISfs(const int32_t* src, int32_t* srcDst, int len, int scaleFactor) {
  return vek::quotient::Div(src, srcDst, srcDst, len, scaleFactor);
}
VekResult veksDiv_32s16s_Sfs(const int16_t* src1, const int32_t* src2, int16_t* dst, int len, int scaleFactor) {
  return vek::quotient::Div(src1, src2, dst, len, scaleFactor);
}

VekResult veksDivCRev_16u(const uint16_t* src, uint16_t val, uint16_t* dst, int len) {
  return vek::quotient::DivCRev(src, val, dst, len);
}
// Unlike in the other in-place forms, srcDst holds the divisors here.
VekResult veksDivCRev_16u_I(uint16_t val, uint16_t* srcDst, int len) {
  return vek::quotient::DivCRev(srcDst, val, srcDst, len);
}
