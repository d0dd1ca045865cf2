/* Counting in a range, the nearest entry of a table, zero crossings and Hamming distances. */
#ifndef VEKS_MEASURE_H
#define VEKS_MEASURE_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* CountInRange: *count = the number of src[n] with lower < src[n] < upper, both ends strict; bounds in the wrong order
 * give 0. Returns vekResultNullPointer for a null src or count, then vekResultBadLength for len < 1. */
VekResult veksCountInRange_32s(const int32_t* src, int len, int* count, int32_t lower, int32_t upper);

/* FindNearestOne: the entry of table nearest to value, and its index. table holds tableLen entries in ascending order,
 * which is not tested. At equal distances the lower entry wins; of equal entries, the last that is not above the
 * value, unless the value is at or below the first entry. FindNearest does the same for each of len values; its
 * outputs must not overlap its inputs or each other.
 *
 * Both return vekResultNullPointer for a null array, then vekResultBadLength for len < 1 or tableLen < 1. */
VekResult veksFindNearestOne_16u(uint16_t value, uint16_t* outValue, int* outIndex, const uint16_t* table,
                                 int tableLen);
VekResult veksFindNearest_16u(const uint16_t* values, uint16_t* outValues, int* outIndexes, int len,
                              const uint16_t* table, int tableLen);

typedef enum {
  vekZeroCrossingProduct = 0,  /* pairs whose product is below zero */
  vekZeroCrossingSignBit = 1,  /* pairs whose sign bits differ: +0 next to -0 counts */
  vekZeroCrossingHalfStep = 2, /* half the sum of |c(src[n+1]) - c(src[n])|, c being 0, 1, 2 for < 0, 0, > 0 */
} VekZeroCrossingType;

/* ZeroCrossing: *dst = the measure of zcType over the pairs (src[n], src[n+1]); a single element has no pair and gives
 * 0. The counts are exact and converted to single precision, which rounds them from 2^24. A 32f product is formed in
 * the caller's mode, so one that underflows to zero does not count, nor does a NaN one; under HalfStep a NaN counts as
 * zero. The 16s HalfStep measure rounds half down, 32f keeps it.
 *
 * Returns vekResultNullPointer for a null array, vekResultBadLength for len < 1, then vekResultBadMode for another
 * zcType. */
VekResult veksZeroCrossing_16s32f(const int16_t* src, int len, float* dst, VekZeroCrossingType zcType);
VekResult veksZeroCrossing_32f(const float* src, int len, float* dst, VekZeroCrossingType zcType);

/* PatternMatch: dst[i·srcCount + j] = the number of bits in which pattern i, at pattern + i·patternStep, and pattern j
 * of src, at src + j·srcStep, differ; each is patternSize bytes, and they may overlap. A distance above 65535, possible
 * beyond 8191 bytes, gives 65535. hint is 0, 1 or 2 and changes nothing. The buffer, of the size that
 * PatternMatchGetBufferSize writes (4 bytes), must be given but is not used.
 *
 * Returns vekResultNullPointer for a null array, vekResultBadStep for a step below 1, vekResultBadLength for a count
 * below 1 or patternSize outside 1 to 65535, then vekResultBadArgument for another hint. The size query checks the
 * same, but for the steps. */
VekResult veksPatternMatch_8u16u(const uint8_t* src, int srcStep, int srcCount, const uint8_t* pattern, int patternStep,
                                 int patternCount, int patternSize, uint16_t* dst, VekHint hint, uint8_t* buffer);
VekResult veksPatternMatchGetBufferSize(int srcCount, int patternCount, int patternSize, VekHint hint, int* bufferSize);

VEK_END_DECLARATIONS

#endif
