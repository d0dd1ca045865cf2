/* Two-band wavelet transforms on streams, and the Haar wavelet.
 *
 * Analysis (WTFwd) filters a signal with a low-pass and a high-pass filter and keeps every second output of each.
 * A band with taps h[0..L-1] and offset d >= -1 gives, over the life of its state,
 *   y[k] = h[0]·x[2k - d] + h[1]·x[2k - d - 1] + ... + h[L-1]·x[2k - d - L + 1],
 * where x counts the samples since Init (or since SetDlyLine) and x of a negative index is the delay line: zeros
 * after Init. A call takes 2·dstLen samples and writes dstLen values to each band.
 *
 * Synthesis (WTInv) upsamples each band by two (a zero after every value), filters it with its own taps and adds the
 * two. With u the band's values upsampled, output n of a band is h[0]·u[n - D] + ... + h[L-1]·u[n - D - L + 1], where
 * the delay D is the offset d, and 1 for an offset of -1. A call takes srcLen values of each band and writes 2·srcLen
 * samples; the integer forms round them to nearest even and saturate.
 *
 * The state keeps the filters, their histories and the offsets, so a signal may be fed in calls of any length: the
 * outputs are those of one call over the whole signal. The first outputs of each call are summed in double precision
 * and the rest in single precision, so an output next to a cut may differ in its last bit, as may outputs whose
 * destination lies at another address modulo 16. All arithmetic is single precision, whatever the external type.
 *
 * Ask GetSize for the bytes of a state, for the same type, lengths and offsets, and give Init a block of that many
 * bytes at any address. Init copies the taps. A state points into its own block: it cannot be moved, and it serves
 * one call at a time. The type code of a member: 32f vekElementType32f, 8u32f and 32f8u vekElementType8u, 16u32f and
 * 32f16u vekElementType16u, 16s32f and 32f16s vekElementType16s.
 *
 * The delay line of a band, as GetDlyLine writes it and SetDlyLine reads it, is the band's filter history, oldest
 * first, followed by the values still held back by its offset:
 *   analysis   L + d - 1 values (L - 2 for an offset of -1)
 *   synthesis  (L + d - 1)/2 values, rounded down (L/2 for an offset of -1)
 * A band with no values leaves its array untouched, but the pointer must not be null.
 *
 * Results, in the order they are checked:
 *   GetSize     vekResultNullPointer; vekResultBadElementType; vekResultBadLength for a length below 1, then
 *               vekResultBadWaveletOffset for an offset below -1 (both still write the size of an empty state);
 *               vekResultSizeOverflow
 *   Init        vekResultNullPointer; vekResultBadLength; vekResultBadWaveletOffset; vekResultSizeOverflow. After
 *               these last three Init has written the block's header and nothing more: its identifier, and no
 *               bands, which marks it as a state that every other function rejects.
 *   DlyLine     vekResultNullPointer for the state; vekResultRecordMismatch when it was not built by the Init of the
 *               same member; vekResultNullPointer for a delay-line array.
 *   transforms  vekResultNullPointer; vekResultRecordMismatch; vekResultBadLength for a length below 1.
 * Apart from the sizes and the header named above, nothing is written on an error. The destination must not overlap
 * the sources. */
#ifndef VEKS_WAVELET_H
#define VEKS_WAVELET_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef struct VekWtFwdSetup VekWtFwdSetup;
typedef struct VekWtInvSetup VekWtInvSetup;

VekResult veksWTFwdGetSize(VekElementType srcType, int lenLow, int offsLow, int lenHigh, int offsHigh, int* size);
VekResult veksWTInvGetSize(VekElementType dstType, int lenLow, int offsLow, int lenHigh, int offsHigh, int* size);

VekResult veksWTFwdInit_32f(VekWtFwdSetup* state, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh,
                            int lenHigh, int offsHigh);
VekResult veksWTFwdInit_8u32f(VekWtFwdSetup* state, const float* tapsLow, int lenLow, int offsLow,
                              const float* tapsHigh, int lenHigh, int offsHigh);
VekResult veksWTFwdInit_16u32f(VekWtFwdSetup* state, const float* tapsLow, int lenLow, int offsLow,
                               const float* tapsHigh, int lenHigh, int offsHigh);
VekResult veksWTFwdInit_16s32f(VekWtFwdSetup* state, const float* tapsLow, int lenLow, int offsLow,
                               const float* tapsHigh, int lenHigh, int offsHigh);
VekResult veksWTInvInit_32f(VekWtInvSetup* state, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh,
                            int lenHigh, int offsHigh);
VekResult veksWTInvInit_32f8u(VekWtInvSetup* state, const float* tapsLow, int lenLow, int offsLow,
                              const float* tapsHigh, int lenHigh, int offsHigh);
VekResult veksWTInvInit_32f16u(VekWtInvSetup* state, const float* tapsLow, int lenLow, int offsLow,
                               const float* tapsHigh, int lenHigh, int offsHigh);
VekResult veksWTInvInit_32f16s(VekWtInvSetup* state, const float* tapsLow, int lenLow, int offsLow,
                               const float* tapsHigh, int lenHigh, int offsHigh);

VekResult veksWTFwdGetDlyLine_32f(const VekWtFwdSetup* state, float* dlyLow, float* dlyHigh);
VekResult veksWTFwdGetDlyLine_8u32f(const VekWtFwdSetup* state, float* dlyLow, float* dlyHigh);
VekResult veksWTFwdGetDlyLine_16u32f(const VekWtFwdSetup* state, float* dlyLow, float* dlyHigh);
VekResult veksWTFwdGetDlyLine_16s32f(const VekWtFwdSetup* state, float* dlyLow, float* dlyHigh);
VekResult veksWTFwdSetDlyLine_32f(VekWtFwdSetup* state, const float* dlyLow, const float* dlyHigh);
VekResult veksWTFwdSetDlyLine_8u32f(VekWtFwdSetup* state, const float* dlyLow, const float* dlyHigh);
VekResult veksWTFwdSetDlyLine_16u32f(VekWtFwdSetup* state, const float* dlyLow, const float* dlyHigh);
VekResult veksWTFwdSetDlyLine_16s32f(VekWtFwdSetup* state, const float* dlyLow, const float* dlyHigh);
VekResult veksWTInvGetDlyLine_32f(const VekWtInvSetup* state, float* dlyLow, float* dlyHigh);
VekResult veksWTInvGetDlyLine_32f8u(const VekWtInvSetup* state, float* dlyLow, float* dlyHigh);
VekResult veksWTInvGetDlyLine_32f16u(const VekWtInvSetup* state, float* dlyLow, float* dlyHigh);
VekResult veksWTInvGetDlyLine_32f16s(const VekWtInvSetup* state, float* dlyLow, float* dlyHigh);
VekResult veksWTInvSetDlyLine_32f(VekWtInvSetup* state, const float* dlyLow, const float* dlyHigh);
VekResult veksWTInvSetDlyLine_32f8u(VekWtInvSetup* state, const float* dlyLow, const float* dlyHigh);
VekResult veksWTInvSetDlyLine_32f16u(VekWtInvSetup* state, const float* dlyLow, const float* dlyHigh);
VekResult veksWTInvSetDlyLine_32f16s(VekWtInvSetup* state, const float* dlyLow, const float* dlyHigh);

/* Analysis: reads src[0 .. 2·dstLen - 1]; writes dstLow and dstHigh[0 .. dstLen - 1]. */
VekResult veksWTFwd_32f(const float* src, float* dstLow, float* dstHigh, int dstLen, VekWtFwdSetup* state);
VekResult veksWTFwd_8u32f(const uint8_t* src, float* dstLow, float* dstHigh, int dstLen, VekWtFwdSetup* state);
VekResult veksWTFwd_16u32f(const uint16_t* src, float* dstLow, float* dstHigh, int dstLen, VekWtFwdSetup* state);
VekResult veksWTFwd_16s32f(const int16_t* src, float* dstLow, float* dstHigh, int dstLen, VekWtFwdSetup* state);

/* Synthesis: reads srcLow and srcHigh[0 .. srcLen - 1]; writes dst[0 .. 2·srcLen - 1]. */
VekResult veksWTInv_32f(const float* srcLow, const float* srcHigh, int srcLen, float* dst, VekWtInvSetup* state);
VekResult veksWTInv_32f8u(const float* srcLow, const float* srcHigh, int srcLen, uint8_t* dst, VekWtInvSetup* state);
VekResult veksWTInv_32f16u(const float* srcLow, const float* srcHigh, int srcLen, uint16_t* dst, VekWtInvSetup* state);
VekResult veksWTInv_32f16s(const float* srcLow, const float* srcHigh, int srcLen, int16_t* dst, VekWtInvSetup* state);

/* The Haar wavelet, one level, with no state. The signal has len samples: P = len/2 pairs and, for odd len, a last
 * sample that goes to low[P] unchanged (scaled, in 16s). The low band has (len + 1)/2 values, the high band P: for
 * len = 1 it is not written, but must not be null.
 *   forward   high[k] = (x[2k+1] - x[2k])·0.5, then low[k] = x[2k] + high[k], each rounded
 *   inverse   x[2k] = low[k] - high[k], x[2k+1] = low[k] + high[k]
 *
 * The 16s forms scale the exact results by 2^-scaleFactor, rounded half to even and saturated, where the exact
 * forward results are the half sum and the half difference (x[2k+1] - x[2k])/2: with a scale factor of 0 an odd sum
 * rounds to even. Any scale factor is accepted.
 *
 * Returns vekResultNullPointer, then vekResultBadLength for len below 1. */
VekResult veksWTHaarFwd_32f(const float* src, int len, float* dstLow, float* dstHigh);
VekResult veksWTHaarFwd_64f(const double* src, int len, double* dstLow, double* dstHigh);
VekResult veksWTHaarFwd_16s_Sfs(const int16_t* src, int len, int16_t* dstLow, int16_t* dstHigh, int scaleFactor);
VekResult veksWTHaarInv_32f(const float* srcLow, const float* srcHigh, float* dst, int len);
VekResult veksWTHaarInv_64f(const double* srcLow, const double* srcHigh, double* dst, int len);
VekResult veksWTHaarInv_16s_Sfs(const int16_t* srcLow, const int16_t* srcHigh, int16_t* dst, int len, int scaleFactor);

VEK_END_DECLARATIONS

#endif
