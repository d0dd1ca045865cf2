// The simplest correct exports of a few of the library's contracts: the checks, then the loop that g++ -O3 -mavx2
// -mfma vectorizes. They live in a shared object of their own, so that a call of one pays what a call of ours pays,
// and the ratio of the two times measures what the library's kernels add or save. Each takes the arguments of the
// export of the same name; Div_32f divides in IEEE arithmetic, where ours refines a reciprocal.
#pragma once
#include <veks/types.h>

#ifdef __cplusplus
extern "C" {
#endif

VekResult plainCopy_32f(const float* src, float* dst, int len);
VekResult plainConvert_16s32f(const int16_t* src, float* dst, int len);
VekResult plainThreshold_LT_32f(const float* src, float* dst, int len, float level);
VekResult plainCplxToReal_32fc(const Vek32fc* src, float* dstRe, float* dstIm, int len);
VekResult plainRealToCplx_32f(const float* srcRe, const float* srcIm, Vek32fc* dst, int len);
VekResult plainAbs_32f(const float* src, float* dst, int len);
VekResult plainAdd_32f(const float* src1, const float* src2, float* dst, int len);
VekResult plainMul_32f(const float* src1, const float* src2, float* dst, int len);
VekResult plainAddC_32f(const float* src, float val, float* dst, int len);
VekResult plainAdd_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor);
VekResult plainSub_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor);
VekResult plainMul_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor);
VekResult plainDiv_32f(const float* src1, const float* src2, float* dst, int len);
VekResult plainSum_32f(const float* src, int len, float* sum, VekHint hint);
VekResult plainSqr_32f(const float* src, float* dst, int len);
VekResult plainConj_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult plainThreshold_GTAbs_32f(const float* src, float* dst, int len, float level);
VekResult plainMaxEvery_32f(const float* src1, const float* src2, float* dst, uint32_t len);
VekResult plainPowerSpectr_32f(const float* srcRe, const float* srcIm, float* dst, int len);
VekResult plainConvert_32s16s(const int32_t* src, int16_t* dst, int len);

#ifdef __cplusplus
}
#endif
