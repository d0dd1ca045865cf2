/* Replacing NaNs. */
#ifndef VEKS_REPLACE_NAN_H
#define VEKS_REPLACE_NAN_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* ReplaceNAN: every NaN, quiet or signalling, becomes value, bit for bit. No floating-point flag is raised, and an
 * array without a NaN is not written. Returns vekResultNullPointer for a null array, then vekResultBadLength for
 * len < 1. */
VekResult veksReplaceNAN_32f_I(float* srcDst, int len, float value);
VekResult veksReplaceNAN_64f_I(double* srcDst, int len, double value);

VEK_END_DECLARATIONS

#endif
