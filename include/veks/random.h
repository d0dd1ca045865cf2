/* Pseudo-random values, for test signals and simulation. They are predictable, and unfit for cryptography.
 *
 * GetSize reports the bytes of a generator. Init builds one in that much memory, of any alignment, and accepts any
 * parameters. Each generating call writes len values and advances the generator; the same seed and parameters always
 * give the same sequence. A generator holds no pointers, so a copy of its bytes continues from the same place.
 *
 * Values are computed in double precision, then rounded to the element type in the caller's rounding mode.
 *
 * Errors, in this order: vekResultNullPointer; vekResultBadLength for len < 1; vekResultRecordMismatch for a generator
 * of another family or element type. */
#ifndef VEKS_RANDOM_H
#define VEKS_RANDOM_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef struct VekRandUniformGenerator VekRandUniformGenerator;
typedef struct VekRandGaussGenerator VekRandGaussGenerator;

/* RandUniform: values spread evenly between low and high, either of which may be the larger. Both bounds can occur; in
 * the integer types each does half as often as a value between them. How a sequence is split into calls changes
 * nothing. */
VekResult veksRandUniformGetSize_8u(int* size);
VekResult veksRandUniformGetSize_16s(int* size);
VekResult veksRandUniformGetSize_32f(int* size);
VekResult veksRandUniformGetSize_64f(int* size);
VekResult veksRandUniformInit_8u(VekRandUniformGenerator* state, uint8_t low, uint8_t high, uint32_t seed);
VekResult veksRandUniformInit_16s(VekRandUniformGenerator* state, int16_t low, int16_t high, uint32_t seed);
VekResult veksRandUniformInit_32f(VekRandUniformGenerator* state, float low, float high, uint32_t seed);
VekResult veksRandUniformInit_64f(VekRandUniformGenerator* state, double low, double high, uint32_t seed);
VekResult veksRandUniform_8u(uint8_t* dst, int len, VekRandUniformGenerator* state);
VekResult veksRandUniform_16s(int16_t* dst, int len, VekRandUniformGenerator* state);
VekResult veksRandUniform_32f(float* dst, int len, VekRandUniformGenerator* state);
VekResult veksRandUniform_64f(double* dst, int len, VekRandUniformGenerator* state);

/* RandGauss: normally distributed values, each within 9.3 standard deviations of the mean before it is rounded to the
 * element type; integers are saturated. The values come in pairs, and splitting a pair between two calls can move its
 * second value by a rounding of its distance from the mean. */
VekResult veksRandGaussGetSize_8u(int* size);
VekResult veksRandGaussGetSize_16s(int* size);
VekResult veksRandGaussGetSize_32f(int* size);
VekResult veksRandGaussGetSize_64f(int* size);
VekResult veksRandGaussInit_8u(VekRandGaussGenerator* state, uint8_t mean, uint8_t stdDev, uint32_t seed);
VekResult veksRandGaussInit_16s(VekRandGaussGenerator* state, int16_t mean, int16_t stdDev, uint32_t seed);
VekResult veksRandGaussInit_32f(VekRandGaussGenerator* state, float mean, float stdDev, uint32_t seed);
VekResult veksRandGaussInit_64f(VekRandGaussGenerator* state, double mean, double stdDev, uint32_t seed);
VekResult veksRandGauss_8u(uint8_t* dst, int len, VekRandGaussGenerator* state);
VekResult veksRandGauss_16s(int16_t* dst, int len, VekRandGaussGenerator* state);
VekResult veksRandGauss_32f(float* dst, int len, VekRandGaussGenerator* state);
VekResult veksRandGauss_64f(double* dst, int len, VekRandGaussGenerator* state);

VEK_END_DECLARATIONS

#endif
