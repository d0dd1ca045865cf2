/* The extremes of a vector: its largest and smallest elements, the first positions where they occur, and the order of
 * magnitude of the largest.
 *
 * The vector is read and never written, and nothing is allocated. Every function returns vekResultNullPointer for a
 * null pointer, checked in the order of the arguments, then vekResultBadLength for len < 1, unless it says otherwise.
 *
 * Floating-point elements compare as the caller's mode reads them: under denormals-are-zero a subnormal compares as a
 * zero of its sign, and so ties with the zeros. Whichever element the rules below choose comes out as its own bits, in
 * every mode: a subnormal unchanged, a zero with its own sign.
 */
#ifndef VEKS_EXTREMES_H
#define VEKS_EXTREMES_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Max, Min: the largest or the smallest element. MinMax: both, the smallest into min and the largest into max.
 *
 * Integers compare by their type's own order, signed or unsigned. Floating-point elements are combined two at a time by
 * "a where a > b (a < b for the minimum), else b", so a tie or a NaN gives b. Without NaNs that is the extreme; which
 * of +0 and -0 comes out, and whether a NaN survives, depends on the lanes each element meets in, and so on the
 * address of src:
 *   32f    16 lanes in two rows of 8, all starting as src[0]. Elements up to the first 32-byte boundary (when src is a
 *          multiple of 4 and that head fits in len) go into the first row, whose other lanes are combined with the
 *          fill: -inf for the maximum, +inf for the minimum. Then groups of 16, 8 into each row; the rows are combined,
 *          first into second; 8 more, then the padded last few, go into the result row, whose lanes are combined
 *          lane i with lane i + 4, then i with i + 2, then 0 with 1. So one NaN gives -inf from Max.
 *   64f    Max, Min: a pair of lanes from src[0]; placement starts at src[1] when the address is 8 or more past a
 *          multiple of 16. Groups of 8 go by pairs into four pairs, folded as ((0, 1), (2, 3)); then pairs, and a last
 *          element into lane 0; the result is (lane 1, lane 0). MinMax: a pair from src[0], taking pairs from src[0],
 *          the odd last element into lane 0, and the result (lane 1, lane 0). */
VekResult veksMax_16s(const int16_t* src, int len, int16_t* max);
VekResult veksMax_32s(const int32_t* src, int len, int32_t* max);
VekResult veksMax_32f(const float* src, int len, float* max);
VekResult veksMax_64f(const double* src, int len, double* max);
VekResult veksMin_16s(const int16_t* src, int len, int16_t* min);
VekResult veksMin_32s(const int32_t* src, int len, int32_t* min);
VekResult veksMin_32f(const float* src, int len, float* min);
VekResult veksMin_64f(const double* src, int len, double* min);
VekResult veksMinMax_8u(const uint8_t* src, int len, uint8_t* min, uint8_t* max);
VekResult veksMinMax_16u(const uint16_t* src, int len, uint16_t* min, uint16_t* max);
VekResult veksMinMax_16s(const int16_t* src, int len, int16_t* min, int16_t* max);
VekResult veksMinMax_32u(const uint32_t* src, int len, uint32_t* min, uint32_t* max);
VekResult veksMinMax_32s(const int32_t* src, int len, int32_t* min, int32_t* max);
VekResult veksMinMax_32f(const float* src, int len, float* min, float* max);
VekResult veksMinMax_64f(const double* src, int len, double* min, double* max);

/* MaxIndx, MinIndx: the largest or the smallest element and the first index where it occurs. MinMaxIndx: both, with
 * their indices.
 *
 * MaxIndx and MinIndx give what a sequential scan gives: the running extreme starts as src[0] at index 0, and
 * src[n] replaces it only when strictly greater (smaller). So a NaN never becomes the extreme, a NaN at src[0] is
 * kept with index 0, and of equal values, +0 and -0 included, the first is kept. value is the element at index. A
 * null index is allowed: the call is then Max or Min, with their results.
 *
 * MinMaxIndx of 8u, 16u, 16s and 64f takes its values as MinMax does; that of 32f combines in four lanes, taking groups
 * of 8 from src[0] in two steps of 4 and the odd last elements into lane 0, and folds lanes (2, 0) and (3, 1), then
 * (the second, the first). Each index is then the first element that compares equal to its value, or 0 for a NaN.
 * The 32s and 32u forms scan as MaxIndx does. All five pointers must be valid; they are checked in the order src, min,
 * max, minIndex, maxIndex. */
VekResult veksMaxIndx_16s(const int16_t* src, int len, int16_t* max, int* index);
VekResult veksMaxIndx_32s(const int32_t* src, int len, int32_t* max, int* index);
VekResult veksMaxIndx_32f(const float* src, int len, float* max, int* index);
VekResult veksMaxIndx_64f(const double* src, int len, double* max, int* index);
VekResult veksMinIndx_16s(const int16_t* src, int len, int16_t* min, int* index);
VekResult veksMinIndx_32s(const int32_t* src, int len, int32_t* min, int* index);
VekResult veksMinIndx_32f(const float* src, int len, float* min, int* index);
VekResult veksMinIndx_64f(const double* src, int len, double* min, int* index);
VekResult veksMinMaxIndx_8u(const uint8_t* src, int len, uint8_t* min, int* minIndex, uint8_t* max, int* maxIndex);
VekResult veksMinMaxIndx_16u(const uint16_t* src, int len, uint16_t* min, int* minIndex, uint16_t* max, int* maxIndex);
VekResult veksMinMaxIndx_16s(const int16_t* src, int len, int16_t* min, int* minIndex, int16_t* max, int* maxIndex);
VekResult veksMinMaxIndx_32u(const uint32_t* src, int len, uint32_t* min, int* minIndex, uint32_t* max, int* maxIndex);
VekResult veksMinMaxIndx_32s(const int32_t* src, int len, int32_t* min, int* minIndex, int32_t* max, int* maxIndex);
VekResult veksMinMaxIndx_32f(const float* src, int len, float* min, int* minIndex, float* max, int* maxIndex);
VekResult veksMinMaxIndx_64f(const double* src, int len, double* min, int* minIndex, double* max, int* maxIndex);

/* MaxOrder: the order of magnitude of the largest |src[n]|. For integers, its number of significant bits (0 for 0;
 * -32768 and -2^31 count as 2^15 and 2^31). For floating point, its biased exponent less 126 (32f) or 1022 (64f):
 * floor(log2 m) + 1 for a normal m, -126 or -1022 for a subnormal one, 0 for zeros. NaNs and infinities take no part;
 * if there are any, the order of the other elements is written and vekResultNanMet returned.
 *
 * The length is checked first: len < 1 gives vekResultBadLength, then a null pointer vekResultNullPointer. */
VekResult veksMaxOrder_16s(const int16_t* src, int len, int* order);
VekResult veksMaxOrder_32s(const int32_t* src, int len, int* order);
VekResult veksMaxOrder_32f(const float* src, int len, int* order);
VekResult veksMaxOrder_64f(const double* src, int len, int* order);

VEK_END_DECLARATIONS

#endif
