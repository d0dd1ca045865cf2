/* The types and codes that all families share. */
#ifndef VEKS_TYPES_H
#define VEKS_TYPES_H

#include <stdint.h>

/* An enumeration is 32 bits wide, and any int may be passed for it. Each function says what it makes of the values
 * that have no name. */
#ifdef __cplusplus
#define VEK_INT32 : int32_t
#define VEK_BEGIN_DECLARATIONS _Pragma("GCC visibility push(default)") extern "C" {
#define VEK_END_DECLARATIONS \
  }                          \
  _Pragma("GCC visibility pop")
#else
#define VEK_INT32
#define VEK_BEGIN_DECLARATIONS
#define VEK_END_DECLARATIONS
#endif

/* Complex numbers, named for the type code of the functions that take them. An array of them is laid out like an
 * array of twice as many real numbers. */
/* clang-format off */
typedef struct { int8_t re, im; } Vek8sc;
typedef struct { int16_t re, im; } Vek16sc;
typedef struct { int32_t re, im; } Vek32sc;
typedef struct { int64_t re, im; } Vek64sc;
typedef struct { float re, im; } Vek32fc;
typedef struct { double re, im; } Vek64fc;
/* clang-format on */

/* The bits of an IEEE 754 half-precision number. */
typedef uint16_t Vek16f;

/* What a call came to. A negative value is an error, found before any output was written unless the family says
 * otherwise. A positive value is a warning: every output has been written. */
typedef enum VEK_INT32 {
  vekResultOk = 0,

  vekResultZeroDivisorMet = 2,  /* An element was divided by zero. */
  vekResultNegativeSqrtArg = 3, /* The square root of a negative element was taken. */
  vekResultZeroInverted = 4,    /* A zero element was inverted. */
  vekResultEvenMaskReduced = 5, /* An even median mask was made one shorter. */
  vekResultLogOfZero = 7,
  vekResultLogOfNegative = 8,
  vekResultNanMet = 9,
  vekResultOverflow = 12,
  vekResultUnderflow = 17,

  vekResultTransformFailure = -2, /* No transform of this configuration can be built. */
  vekResultSizeOverflow = -4,     /* A size does not fit its result. */
  vekResultBadArgument = -5,
  vekResultBadLength = -6,
  vekResultBadMode = -7,
  vekResultNullPointer = -8,
  vekResultIndexOverflow = -9,
  vekResultZeroDivisor = -10,    /* A constant divisor is zero. */
  vekResultRecordMismatch = -13, /* The record was not built by the matching Init function. */
  vekResultBadRoundingMode = -14,
  vekResultBadStep = -16,
  vekResultBadFftOrder = -17,
  vekResultBadScalingFlag = -18,
  vekResultLevelsCrossed = -19, /* The lower threshold lies above the upper one. */
  vekResultNegativeLevel = -20,
  vekResultBadIirOrder = -25,
  vekResultBadTapCount = -26,
  vekResultBadBinFrequency = -27,
  vekResultBadMultiratePhase = -28,
  vekResultBadMultirateFactor = -29,
  vekResultBadSamplePhase = -30,
  vekResultBadSampleFactor = -31,
  vekResultNegativeShift = -32,
  vekResultBadMaskSize = -33,
  vekResultBadWaveletOffset = -35,
  vekResultNegativeMagnitude = -38,
  vekResultKaiserAlphaTooLarge = -39,
  vekResultBadTriangleAsymmetry = -40,
  vekResultBadTrianglePhase = -41,
  vekResultBadTriangleFrequency = -42,
  vekResultBadTriangleMagnitude = -43,
  vekResultBadTonePhase = -44,
  vekResultBadToneFrequency = -45,
  vekResultBadToneMagnitude = -46,
  vekResultBadChannelCount = -47,
  vekResultBadChannelNumber = -53,
  vekResultBadElementType = -59,
  vekResultBadTapPositions = -194,
  vekResultBadDesignOrder = -206,
  vekResultBadCutoffFrequency = -208,
  vekResultBadPassbandLevel = -209,
  vekResultUnsupportedRounding = -213,
  vekResultBadMethod = -228,
  vekResultSignalTooShort = -234
} VekResult;

/* Names an element type to a size query. Each query takes its own subset. */
typedef enum VEK_INT32 {
  vekElementType8u = 1,
  vekElementType16u = 5,
  vekElementType16s = 7,
  vekElementType32u = 9,
  vekElementType32s = 11,
  vekElementType32f = 13,
  vekElementType32fc = 14,
  vekElementType64u = 15,
  vekElementType64s = 17,
  vekElementType64f = 19,
  vekElementType64fc = 20,
} VekElementType;

typedef enum VEK_INT32 {
  vekRoundingTowardZero = 0,
  vekRoundingNearestEven = 1,
  vekRoundingHalfAwayFromZero = 2,
} VekRoundingMode;

/* Chooses between two ways to the same result, in the families that have two. */
typedef enum VEK_INT32 {
  vekHintDefault = 0,
  vekHintSpeed = 1,
  vekHintPrecision = 2,
} VekHint;

/* Which elements a threshold replaces: those below the level, or those above it. */
typedef enum VEK_INT32 {
  vekRelationLess = 0,
  vekRelationGreater = 4,
} VekRelation;

/* The normalisation of a Fourier transform of N points. */
typedef enum VEK_INT32 {
  vekFftScaleFwdByN = 1,  /* The forward transform divides by N. */
  vekFftScaleInvByN = 2,  /* The inverse transform divides by N. */
  vekFftScaleBySqrtN = 4, /* Both divide by the square root of N. */
  vekFftScaleNone = 8
} VekFftScaling;

/* How a convolution, a correlation or a FIR filter is computed: the low byte of its method argument. */
typedef enum VEK_INT32 {
  vekComputeAuto = 0, /* Whichever is faster at these sizes. */
  vekComputeDirect = 1,
  vekComputeFft = 2,
} VekComputeMethod;

/* The normalisation of a correlation: the second byte of its method argument. */
typedef enum VEK_INT32 {
  vekCorrScalingNone = 0,
  vekCorrScalingBiased = 0x100,  /* Every lag is divided by the signal's length. */
  vekCorrScalingUnbiased = 0x200 /* Each lag is divided by its number of overlapping samples. */
} VekCorrScaling;

#endif
