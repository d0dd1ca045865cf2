/* The version of the library, and aligned memory for applications. */
#ifndef VEKS_SUPPORT_H
#define VEKS_SUPPORT_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef struct {
  int32_t majorVersion;
  int32_t minorVersion;
  int32_t updateNumber;
  int32_t revision;
  char targetCode[4]; /* The class of processor that the code is for. */
  const char* productName;
  const char* versionText;
  const char* compileDate;
} VekVersionInfo;

/* Which build is loaded. The record is constant, and belongs to the library. */
const VekVersionInfo* veksGetLibVersion(void);

/* Malloc: room for len elements, aligned to 64 bytes and not initialised. Release it with veksFree. No function needs
 * its arrays to come from here, but aligned arrays are faster.
 *
 * Returns null if len < 1, if the array would exceed 2^31 - 1 bytes, or if there is no memory. */
uint8_t* veksMalloc_8u(int len);
int8_t* veksMalloc_8s(int len);
Vek8sc* veksMalloc_8sc(int len);
uint16_t* veksMalloc_16u(int len);
int16_t* veksMalloc_16s(int len);
Vek16sc* veksMalloc_16sc(int len);
uint32_t* veksMalloc_32u(int len);
int32_t* veksMalloc_32s(int len);
Vek32sc* veksMalloc_32sc(int len);
float* veksMalloc_32f(int len);
Vek32fc* veksMalloc_32fc(int len);
int64_t* veksMalloc_64s(int len);
Vek64sc* veksMalloc_64sc(int len);
double* veksMalloc_64f(int len);
Vek64fc* veksMalloc_64fc(int len);

/* The same without the limit of 2^31 - 1 bytes. */
uint8_t* veksMalloc_8u_L(int64_t len);
int8_t* veksMalloc_8s_L(int64_t len);
Vek8sc* veksMalloc_8sc_L(int64_t len);
uint16_t* veksMalloc_16u_L(int64_t len);
int16_t* veksMalloc_16s_L(int64_t len);
Vek16sc* veksMalloc_16sc_L(int64_t len);
uint32_t* veksMalloc_32u_L(int64_t len);
int32_t* veksMalloc_32s_L(int64_t len);
Vek32sc* veksMalloc_32sc_L(int64_t len);
float* veksMalloc_32f_L(int64_t len);
Vek32fc* veksMalloc_32fc_L(int64_t len);
int64_t* veksMalloc_64s_L(int64_t len);
Vek64sc* veksMalloc_64sc_L(int64_t len);
double* veksMalloc_64f_L(int64_t len);
Vek64fc* veksMalloc_64fc_L(int64_t len);

/* Releases what a Malloc function returned. Null is accepted. */
void veksFree(void* block);

VEK_END_DECLARATIONS

#endif
