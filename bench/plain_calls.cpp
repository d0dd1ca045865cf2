// The plain exports: for each, the checks in the order that ours makes them, then a loop over the elements, written
// so that the compiler can vectorize it and for no other reason.
#include "bench/plain_calls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

template <class... Pointers>
VekResult Check(int len, const Pointers*... pointers) {
  if ((!pointers || ...)) return vekResultNullPointer;
  return len < 1 ? vekResultBadLength : vekResultOk;
}

int16_t Saturate(int exact) { return int16_t(std::clamp<int>(exact, INT16_MIN, INT16_MAX)); }

// exact·2^-scaleFactor, rounded half to even and saturated, for the exact result of two 16-bit elements, which needs
// at most 31 bits; so does every step below. Each class of scale factor has a loop of its own, chosen once.
template <class Exact>
VekResult Scaled(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor, Exact exact) {
  if (VekResult error = Check(len, src1, src2, dst)) return error;
  if (scaleFactor > 30) {
    std::memset(dst, 0, sizeof(int16_t) * size_t(len));
  } else if (scaleFactor > 0) {
    const int shift = scaleFactor, half = (1 << (shift - 1)) - 1;
    for (int i = 0; i < len; ++i) {
      const int d = exact(src1[i], src2[i]);
      dst[i] = Saturate((d + ((d >> shift) & 1) + half) >> shift);
    }
  } else if (scaleFactor == 0) {
    for (int i = 0; i < len; ++i) dst[i] = Saturate(exact(src1[i], src2[i]));
  } else if (scaleFactor > -16) {
    // Saturating before the shift changes no result, and keeps it within 31 bits.
    const int shift = -scaleFactor;
    for (int i = 0; i < len; ++i) dst[i] = Saturate(Saturate(exact(src1[i], src2[i])) * (1 << shift));
  } else {
    for (int i = 0; i < len; ++i) {
      const int d = exact(src1[i], src2[i]);
      dst[i] = d > 0 ? INT16_MAX : d < 0 ? INT16_MIN : 0;
    }
  }
  return vekResultOk;
}

// The peel of a sum: the elements before the first 32-byte boundary of src, at most len.
int Peel(const float* src, int len) {
  const int misalignment = int(reinterpret_cast<uintptr_t>(src) % 32);
  return std::min(misalignment ? (32 - misalignment) / 4 : 0, len);
}

// From src[j], in double: each whole group of 4 into the lanes of (s, 0, 0, 0), the rest one at a time.
double SumByFours(const float* src, int j, int len, double s) {
  if (len - j >= 4) {
    double v[4] = {s, 0, 0, 0};
    for (; len - j >= 4; j += 4)
      for (int l = 0; l < 4; ++l) v[l] += src[j + l];
    s = (v[0] + v[2]) + (v[1] + v[3]);
  }
  for (; j < len; ++j) s += src[j];
  return s;
}

// The peel one at a time in double, then groups of 16 in four accumulators of 4 lanes, then groups of 4.
double SumInDouble(const float* src, int len) {
  const int peel = Peel(src, len);
  if (reinterpret_cast<uintptr_t>(src) % 4 || len < 16 || len < peel + 16) return SumByFours(src, 0, len, 0);
  double s = 0;
  for (int j = 0; j < peel; ++j) s += src[j];
  const int end = len - (len - peel) % 16;
  double a[16] = {s};
  for (int k = peel; k < end; k += 16)
    for (int l = 0; l < 16; ++l) a[l] += src[k + l];
  double w[4];
  for (int l = 0; l < 4; ++l) w[l] = (a[l] + a[4 + l]) + (a[8 + l] + a[12 + l]);
  return SumByFours(src, end, len, (w[0] + w[2]) + (w[1] + w[3]));
}

// The peel in single precision, then blocks of 8192 in four single-precision accumulators of 8 lanes, each block's
// total gathered in double, then the last block and its remainder.
double SumInBlocks(const float* src, int len) {
  if (reinterpret_cast<uintptr_t>(src) % 4) return SumByFours(src, 0, len, 0);
  const int peel = Peel(src, len);
  float first = 0;
  for (int j = 0; j < peel; ++j) first += src[j];
  double d[4] = {first, 0, 0, 0};
  const auto gather = [&](const float* f) {
    for (int l = 0; l < 4; ++l) d[l] = d[l] + (double(f[l]) + double(f[4 + l]));
  };
  int k = peel;
  float a[32];
  const auto groups = [&](int count) {
    std::fill_n(a, 32, 0.0f);
    for (int end = k + 32 * count; k < end; k += 32)
      for (int l = 0; l < 32; ++l) a[l] += src[k + l];
  };
  while (len - k >= 8192) {
    groups(256);
    float f[8];
    for (int l = 0; l < 8; ++l) f[l] = (a[l] + a[16 + l]) + (a[8 + l] + a[24 + l]);
    gather(f);
  }
  const int rest = len - k;
  groups(rest / 32);
  float g[8], h[8], f[8];
  for (int l = 0; l < 8; ++l) g[l] = a[16 + l] + a[l], h[l] = a[24 + l] + a[8 + l];
  if (rest % 32 >= 16) {
    for (int l = 0; l < 8; ++l) g[l] += src[k + l], h[l] += src[k + 8 + l];
    k += 16;
  }
  for (int l = 0; l < 8; ++l) f[l] = h[l] + g[l];
  // The bits of rest mod 16, each a piece of its own size.
  const auto piece = [&](auto size) {
    if (rest & size) {
      for (int l = 0; l < size; ++l) f[l] += src[k + l];
      k += size;
    }
  };
  piece(std::integral_constant<int, 8>{}), piece(std::integral_constant<int, 4>{});
  piece(std::integral_constant<int, 2>{}), piece(std::integral_constant<int, 1>{});
  gather(f);
  return (d[0] + d[1]) + (d[2] + d[3]);
}

}  // namespace

VekResult plainCopy_32f(const float* src, float* dst, int len) {
  if (VekResult error = Check(len, src, dst)) return error;
  std::memcpy(dst, src, sizeof(float) * size_t(len));
  return vekResultOk;
}

VekResult plainConvert_16s32f(const int16_t* src, float* dst, int len) {
  if (VekResult error = Check(len, src, dst)) return error;
  for (int i = 0; i < len; ++i) dst[i] = src[i];
  return vekResultOk;
}

// A NaN element gives the level.
VekResult plainThreshold_LT_32f(const float* src, float* dst, int len, float level) {
  if (VekResult error = Check(len, src, dst)) return error;
  for (int i = 0; i < len; ++i) dst[i] = src[i] > level ? src[i] : level;
  return vekResultOk;
}

VekResult plainCplxToReal_32fc(const Vek32fc* src, float* dstRe, float* dstIm, int len) {
  if (VekResult error = Check(len, src, dstRe, dstIm)) return error;
  for (int i = 0; i < len; ++i) dstRe[i] = src[i].re, dstIm[i] = src[i].im;
  return vekResultOk;
}

// Either part may be missing, and is then zero; not both.
VekResult plainRealToCplx_32f(const float* srcRe, const float* srcIm, Vek32fc* dst, int len) {
  if (VekResult error = Check(len, dst)) return error;
  if (!srcRe && !srcIm) return vekResultNullPointer;
  for (int i = 0; i < len; ++i) dst[i] = {srcRe ? srcRe[i] : 0.0f, srcIm ? srcIm[i] : 0.0f};
  return vekResultOk;
}

VekResult plainAbs_32f(const float* src, float* dst, int len) {
  if (VekResult error = Check(len, src, dst)) return error;
  for (int i = 0; i < len; ++i) dst[i] = std::fabs(src[i]);
  return vekResultOk;
}

VekResult plainAdd_32f(const float* src1, const float* src2, float* dst, int len) {
  if (VekResult error = Check(len, src1, src2, dst)) return error;
  for (int i = 0; i < len; ++i) dst[i] = src1[i] + src2[i];
  return vekResultOk;
}

VekResult plainMul_32f(const float* src1, const float* src2, float* dst, int len) {
  if (VekResult error = Check(len, src1, src2, dst)) return error;
  for (int i = 0; i < len; ++i) dst[i] = src1[i] * src2[i];
  return vekResultOk;
}

// Adding a zero of either sign copies, so that -0 and signalling NaNs keep their bits.
VekResult plainAddC_32f(const float* src, float val, float* dst, int len) {
  if (VekResult error = Check(len, src, dst)) return error;
  if (val == 0) return plainCopy_32f(src, dst, len);
  for (int i = 0; i < len; ++i) dst[i] = src[i] + val;
  return vekResultOk;
}

VekResult plainAdd_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor) {
  return Scaled(src1, src2, dst, len, scaleFactor, [](int a, int b) { return a + b; });
}

VekResult plainSub_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor) {
  return Scaled(src1, src2, dst, len, scaleFactor, [](int a, int b) { return b - a; });
}

VekResult plainMul_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor) {
  return Scaled(src1, src2, dst, len, scaleFactor, [](int a, int b) { return a * b; });
}

// src2 / src1, warning of a zero divisor.
VekResult plainDiv_32f(const float* src1, const float* src2, float* dst, int len) {
  if (VekResult error = Check(len, src1, src2, dst)) return error;
  int zeros = 0;
  for (int i = 0; i < len; ++i) {
    dst[i] = src2[i] / src1[i];
    zeros |= src1[i] == 0;
  }
  return zeros ? vekResultZeroDivisorMet : vekResultOk;
}

VekResult plainSum_32f(const float* src, int len, float* sum, VekHint hint) {
  if (VekResult error = Check(len, src, sum)) return error;
  *sum = float(hint == vekHintSpeed ? SumInBlocks(src, len) : SumInDouble(src, len));
  return vekResultOk;
}

VekResult plainSqr_32f(const float* src, float* dst, int len) {
  if (VekResult error = Check(len, src, dst)) return error;
  for (int i = 0; i < len; ++i) dst[i] = src[i] * src[i];
  return vekResultOk;
}

VekResult plainConj_32fc(const Vek32fc* src, Vek32fc* dst, int len) {
  if (VekResult error = Check(len, src, dst)) return error;
  for (int i = 0; i < len; ++i) dst[i] = {src[i].re, -src[i].im};
  return vekResultOk;
}

// A NaN element gives the level.
VekResult plainThreshold_GTAbs_32f(const float* src, float* dst, int len, float level) {
  if (VekResult error = Check(len, src, dst)) return error;
  if (level < 0) return vekResultNegativeLevel;
  for (int i = 0; i < len; ++i) {
    const float below = src[i] < level ? src[i] : level;
    dst[i] = below > -level ? below : -level;
  }
  return vekResultOk;
}

VekResult plainMaxEvery_32f(const float* src1, const float* src2, float* dst, uint32_t len) {
  if (VekResult error = Check(len == 0 ? 0 : 1, src1, src2, dst)) return error;
  for (uint32_t i = 0; i < len; ++i) dst[i] = src1[i] > src2[i] ? src1[i] : src2[i];
  return vekResultOk;
}

// The square of the real part is not rounded.
VekResult plainPowerSpectr_32f(const float* srcRe, const float* srcIm, float* dst, int len) {
  if (VekResult error = Check(len, srcRe, srcIm, dst)) return error;
  for (int i = 0; i < len; ++i) dst[i] = std::fma(srcRe[i], srcRe[i], srcIm[i] * srcIm[i]);
  return vekResultOk;
}

VekResult plainConvert_32s16s(const int32_t* src, int16_t* dst, int len) {
  if (VekResult error = Check(len, src, dst)) return error;
  for (int i = 0; i < len; ++i) dst[i] = int16_t(std::clamp<int32_t>(src[i], INT16_MIN, INT16_MAX));
  return vekResultOk;
}
