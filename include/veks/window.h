/* Windows: dst[n] = w[n]*src[n], where w is a symmetric window as long as the signal, and t = 2*pi/(len - 1) below.
 *
 * Both parts of a complex sample take the same weight. A 16-bit product is formed in single precision, rounded in the
 * caller's rounding mode and saturated. dst may be src, but must not overlap it in any other way. Unless a family says
 * otherwise, the centre of an odd length is copied, not multiplied, and these return vekResultNullPointer for a null
 * array, then vekResultBadLength for len < 3.
 *
 * Except in the Kaiser window the weights come from recurrences, whose error grows with the length: up to 1000 samples
 * it is within 4e-5 for 16-bit and single-precision data, and 1e-10 for double precision, in every rounding mode. */
#ifndef VEKS_WINDOW_H
#define VEKS_WINDOW_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* WinBartlett: w[n] = 1 - |2n/(len - 1) - 1|. The end samples become +0 whatever they were.
 *
 * The 64fc weights have only single precision. From 161 samples on, the last bits of the 32f, 32fc and 64f weights can
 * depend on the address of dst modulo 32, and differ between a sample and its mirror image. */
VekResult veksWinBartlett_16s(const int16_t* src, int16_t* dst, int len);
VekResult veksWinBartlett_16sc(const Vek16sc* src, Vek16sc* dst, int len);
VekResult veksWinBartlett_32f(const float* src, float* dst, int len);
VekResult veksWinBartlett_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksWinBartlett_64f(const double* src, double* dst, int len);
VekResult veksWinBartlett_64fc(const Vek64fc* src, Vek64fc* dst, int len);
VekResult veksWinBartlett_16s_I(int16_t* srcDst, int len);
VekResult veksWinBartlett_16sc_I(Vek16sc* srcDst, int len);
VekResult veksWinBartlett_32f_I(float* srcDst, int len);
VekResult veksWinBartlett_32fc_I(Vek32fc* srcDst, int len);
VekResult veksWinBartlett_64f_I(double* srcDst, int len);
VekResult veksWinBartlett_64fc_I(Vek64fc* srcDst, int len);

/* WinBlackman: w[n] = (alpha + 1)/2 - cos(n*t)/2 - alpha*cos(2*n*t)/2, for any alpha but a NaN, which returns
 * vekResultBadArgument after the length.
 *
 * A weight is formed from terms as large as alpha, so for |alpha| above 1 its error is |alpha| times the bound above.
 * Where that error times |src[n]| passes the largest finite value, dst[n] may be an infinity although its true value
 * is finite: the end samples, whose weight is 0, among them when rounding upward or downward.
 *
 * On two distinct arrays the 32f and 32fc forms multiply the centre too, and can differ in the last bits from the forms
 * in place. */
VekResult veksWinBlackman_16s(const int16_t* src, int16_t* dst, int len, float alpha);
VekResult veksWinBlackman_16sc(const Vek16sc* src, Vek16sc* dst, int len, float alpha);
VekResult veksWinBlackman_32f(const float* src, float* dst, int len, float alpha);
VekResult veksWinBlackman_32fc(const Vek32fc* src, Vek32fc* dst, int len, float alpha);
VekResult veksWinBlackman_64f(const double* src, double* dst, int len, double alpha);
VekResult veksWinBlackman_64fc(const Vek64fc* src, Vek64fc* dst, int len, double alpha);
VekResult veksWinBlackman_16s_I(int16_t* srcDst, int len, float alpha);
VekResult veksWinBlackman_16sc_I(Vek16sc* srcDst, int len, float alpha);
VekResult veksWinBlackman_32f_I(float* srcDst, int len, float alpha);
VekResult veksWinBlackman_32fc_I(Vek32fc* srcDst, int len, float alpha);
VekResult veksWinBlackman_64f_I(double* srcDst, int len, double alpha);
VekResult veksWinBlackman_64fc_I(Vek64fc* srcDst, int len, double alpha);

/* WinBlackmanStd: WinBlackman with alpha = -0.16. */
VekResult veksWinBlackmanStd_16s(const int16_t* src, int16_t* dst, int len);
VekResult veksWinBlackmanStd_16sc(const Vek16sc* src, Vek16sc* dst, int len);
VekResult veksWinBlackmanStd_32f(const float* src, float* dst, int len);
VekResult veksWinBlackmanStd_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksWinBlackmanStd_64f(const double* src, double* dst, int len);
VekResult veksWinBlackmanStd_64fc(const Vek64fc* src, Vek64fc* dst, int len);
VekResult veksWinBlackmanStd_16s_I(int16_t* srcDst, int len);
VekResult veksWinBlackmanStd_16sc_I(Vek16sc* srcDst, int len);
VekResult veksWinBlackmanStd_32f_I(float* srcDst, int len);
VekResult veksWinBlackmanStd_32fc_I(Vek32fc* srcDst, int len);
VekResult veksWinBlackmanStd_64f_I(double* srcDst, int len);
VekResult veksWinBlackmanStd_64fc_I(Vek64fc* srcDst, int len);

/* WinBlackmanOpt: WinBlackman with alpha = -1/(2*cos(t/2))^2, which makes w[1] zero as well as w[0].
 *
 * These return vekResultBadLength for len < 4, and test that before the pointers. */
VekResult veksWinBlackmanOpt_16s(const int16_t* src, int16_t* dst, int len);
VekResult veksWinBlackmanOpt_16sc(const Vek16sc* src, Vek16sc* dst, int len);
VekResult veksWinBlackmanOpt_32f(const float* src, float* dst, int len);
VekResult veksWinBlackmanOpt_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksWinBlackmanOpt_64f(const double* src, double* dst, int len);
VekResult veksWinBlackmanOpt_64fc(const Vek64fc* src, Vek64fc* dst, int len);
VekResult veksWinBlackmanOpt_16s_I(int16_t* srcDst, int len);
VekResult veksWinBlackmanOpt_16sc_I(Vek16sc* srcDst, int len);
VekResult veksWinBlackmanOpt_32f_I(float* srcDst, int len);
VekResult veksWinBlackmanOpt_32fc_I(Vek32fc* srcDst, int len);
VekResult veksWinBlackmanOpt_64f_I(double* srcDst, int len);
VekResult veksWinBlackmanOpt_64fc_I(Vek64fc* srcDst, int len);

/* WinHamming: w[n] = 0.54 - 0.46*cos(n*t). The two end samples of 16-bit data are truncated toward zero. */
VekResult veksWinHamming_16s(const int16_t* src, int16_t* dst, int len);
VekResult veksWinHamming_16sc(const Vek16sc* src, Vek16sc* dst, int len);
VekResult veksWinHamming_32f(const float* src, float* dst, int len);
VekResult veksWinHamming_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksWinHamming_64f(const double* src, double* dst, int len);
VekResult veksWinHamming_64fc(const Vek64fc* src, Vek64fc* dst, int len);
VekResult veksWinHamming_16s_I(int16_t* srcDst, int len);
VekResult veksWinHamming_16sc_I(Vek16sc* srcDst, int len);
VekResult veksWinHamming_32f_I(float* srcDst, int len);
VekResult veksWinHamming_32fc_I(Vek32fc* srcDst, int len);
VekResult veksWinHamming_64f_I(double* srcDst, int len);
VekResult veksWinHamming_64fc_I(Vek64fc* srcDst, int len);

/* WinHann: w[n] = 0.5 - 0.5*cos(n*t). */
VekResult veksWinHann_16s(const int16_t* src, int16_t* dst, int len);
VekResult veksWinHann_16sc(const Vek16sc* src, Vek16sc* dst, int len);
VekResult veksWinHann_32f(const float* src, float* dst, int len);
VekResult veksWinHann_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksWinHann_64f(const double* src, double* dst, int len);
VekResult veksWinHann_64fc(const Vek64fc* src, Vek64fc* dst, int len);
VekResult veksWinHann_16s_I(int16_t* srcDst, int len);
VekResult veksWinHann_16sc_I(Vek16sc* srcDst, int len);
VekResult veksWinHann_32f_I(float* srcDst, int len);
VekResult veksWinHann_32fc_I(Vek32fc* srcDst, int len);
VekResult veksWinHann_64f_I(double* srcDst, int len);
VekResult veksWinHann_64fc_I(Vek64fc* srcDst, int len);

/* WinKaiser: w[n] = I0(alpha*sqrt(n*(len - 1 - n)))/I0(beta), where beta = |alpha|*(len - 1)/2 and I0 is the modified
 * Bessel function of order zero. The weights are good to about five digits in every type and every rounding mode,
 * and may lie above 1 by as much: where that takes a sample past the largest finite value, it may come out infinite.
 *
 * Any len from 1 is accepted. After the length, a beta above 38 (32f, 32fc) or 308 (the others), or a NaN alpha,
 * returns vekResultKaiserAlphaTooLarge; at len 1 no alpha is refused, and the window is a copy.
 *
 * At some lengths the 16s, 16sc and 32fc forms multiply the centre by its computed weight, or do the innermost pair in
 * double precision, with 16-bit halves rounded away from zero. For beta > 88 the 16-bit forms do every pair so.
 *
 * Up to beta 88, the 16sc and 32fc forms can give other bits on two distinct arrays than in place (the _I forms, or dst
 * equal to src), at each len from 6 with len % 4 of 2 or 3: on two arrays they do the innermost pair in double
 * precision, and copy the centre, over the values of their single-precision kernel, which in place stand. The innermost
 * pair, and at len % 4 of 3 the centre, can differ in the last bit, or by one 16-bit step. */
VekResult veksWinKaiser_16s(const int16_t* src, int16_t* dst, int len, float alpha);
VekResult veksWinKaiser_16sc(const Vek16sc* src, Vek16sc* dst, int len, float alpha);
VekResult veksWinKaiser_32f(const float* src, float* dst, int len, float alpha);
VekResult veksWinKaiser_32fc(const Vek32fc* src, Vek32fc* dst, int len, float alpha);
VekResult veksWinKaiser_64f(const double* src, double* dst, int len, double alpha);
VekResult veksWinKaiser_64fc(const Vek64fc* src, Vek64fc* dst, int len, double alpha);
VekResult veksWinKaiser_16s_I(int16_t* srcDst, int len, float alpha);
VekResult veksWinKaiser_16sc_I(Vek16sc* srcDst, int len, float alpha);
VekResult veksWinKaiser_32f_I(float* srcDst, int len, float alpha);
VekResult veksWinKaiser_32fc_I(Vek32fc* srcDst, int len, float alpha);
VekResult veksWinKaiser_64f_I(double* srcDst, int len, double alpha);
VekResult veksWinKaiser_64fc_I(Vek64fc* srcDst, int len, double alpha);

VEK_END_DECLARATIONS

#endif
