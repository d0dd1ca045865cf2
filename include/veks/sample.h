/* Up- and down-sampling without filtering. The elements travel bit for bit, NaN payloads and -0 included, so the
 * complex forms move a whole (re, im) pair as one element.
 *
 * Down: with p = *phase on entry, dst[k] = src[p + k·factor] for every p + k·factor < srcLen, and
 * *dstLen = n = ceil((srcLen - p) / factor), or 0 when p >= srcLen. *phase becomes p + n·factor - srcLen, the index
 * of the next element to keep in the following block, so a stream cut into blocks of any lengths gives what one call
 * on the whole of it gives. A phase of 0 at the start keeps the first element; any phase in [0, factor) drops that
 * many. dst has room for ceil(srcLen / factor) elements at most.
 *
 * Up: dst[k·factor + *phase] = src[k] for k < srcLen, and every other element of the srcLen·factor outputs is zero
 * (all bits clear). *dstLen = srcLen·factor. *phase is only read: every block of a stream uses the same one.
 *
 * src and dst must not overlap. Both may lie at any address.
 *
 * Returns, in this order: vekResultNullPointer for a null src, dst, dstLen or phase; vekResultBadLength for
 * srcLen < 1; vekResultBadSampleFactor for factor < 1; vekResultBadSamplePhase unless 0 <= *phase < factor; for Up,
 * vekResultSizeOverflow if srcLen·factor exceeds INT_MAX. Nothing is written then. */
#ifndef VEKS_SAMPLE_H
#define VEKS_SAMPLE_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

VekResult veksSampleDown_16s(const int16_t* src, int srcLen, int16_t* dst, int* dstLen, int factor, int* phase);
VekResult veksSampleDown_16sc(const Vek16sc* src, int srcLen, Vek16sc* dst, int* dstLen, int factor, int* phase);
VekResult veksSampleDown_32f(const float* src, int srcLen, float* dst, int* dstLen, int factor, int* phase);
VekResult veksSampleDown_32fc(const Vek32fc* src, int srcLen, Vek32fc* dst, int* dstLen, int factor, int* phase);
VekResult veksSampleDown_64f(const double* src, int srcLen, double* dst, int* dstLen, int factor, int* phase);
VekResult veksSampleDown_64fc(const Vek64fc* src, int srcLen, Vek64fc* dst, int* dstLen, int factor, int* phase);

VekResult veksSampleUp_16s(const int16_t* src, int srcLen, int16_t* dst, int* dstLen, int factor, const int* phase);
VekResult veksSampleUp_16sc(const Vek16sc* src, int srcLen, Vek16sc* dst, int* dstLen, int factor, const int* phase);
VekResult veksSampleUp_32f(const float* src, int srcLen, float* dst, int* dstLen, int factor, const int* phase);
VekResult veksSampleUp_32fc(const Vek32fc* src, int srcLen, Vek32fc* dst, int* dstLen, int factor, const int* phase);
VekResult veksSampleUp_64f(const double* src, int srcLen, double* dst, int* dstLen, int factor, const int* phase);
VekResult veksSampleUp_64fc(const Vek64fc* src, int srcLen, Vek64fc* dst, int* dstLen, int factor, const int* phase);

VEK_END_DECLARATIONS

#endif
