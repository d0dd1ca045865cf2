/* One value of the spectrum of len samples, at rFreq cycles a sample, 0 <= rFreq < 1:
 *
 *   X = sum over k of x[k] * exp(-2*pi*i * rFreq * k)
 *
 * which is bin m of the DFT for rFreq = m/len. The double-precision forms run the second-order recurrence and return
 * exp(2*pi*i * rFreq * len) * X, which is X itself at the bins. The others sum four interleaved residue classes in
 * single precision; to all of their samples but x[0] of an odd length (32f), or to those of the last 4*floor(len/4)
 * (16s), the real forms add an imaginary part of 1.0e-7, so that zeros in give about len * 1.0e-7 out.
 *
 * The 16-bit forms multiply X by 2^-scaleFactor, scaleFactor held to -127 to 126, and round each part half to even
 * in any rounding mode, saturating it.
 *
 * Errors, in this order: vekResultNullPointer; vekResultBadLength below 1; vekResultBadBinFrequency for rFreq outside
 * [0, 1). A NaN rFreq gives NaN, or 32767 in the 16-bit forms. */
#ifndef VEKS_GOERTZEL_H
#define VEKS_GOERTZEL_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

VekResult veksGoertz_16s_Sfs(const int16_t* src, int len, Vek16sc* dst, float rFreq, int scaleFactor);
VekResult veksGoertz_16sc_Sfs(const Vek16sc* src, int len, Vek16sc* dst, float rFreq, int scaleFactor);
VekResult veksGoertz_32f(const float* src, int len, Vek32fc* dst, float rFreq);
VekResult veksGoertz_32fc(const Vek32fc* src, int len, Vek32fc* dst, float rFreq);
VekResult veksGoertz_64f(const double* src, int len, Vek64fc* dst, double rFreq);
VekResult veksGoertz_64fc(const Vek64fc* src, int len, Vek64fc* dst, double rFreq);

VEK_END_DECLARATIONS

#endif
