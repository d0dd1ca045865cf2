// Up-sampling by zero insertion and down-sampling with a phase. Elements are moved as opaque units of 2, 4, 8 or 16
// bytes, so one kernel per size serves the real and complex types alike.
#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/checks.h"
#include "core/copy.h"
#include "core/fill.h"
#include "core/pieces.h"
#include "simd/memory.h"
#include "veks/sample.h"

namespace vek {
namespace {

using std::byte;

template <int kBytes>
using Element = Carrier<kBytes>;

template <int kBytes>
VEK_INLINE void MoveElement(const byte* src, byte* dst) {
  simd::Store(dst, simd::Load<Element<kBytes>>(src));
}

// A register of elements of kBytes, for kBytes below 16.
template <int kBytes>
using Lanes = simd::Vec<simd::IntOfSize<kBytes>>;

// The 32 bytes of elements at from, from + stride, from + 2·stride, ..., each loaded on its own.
template <int kBytes>
VEK_INLINE __m256i StridedElements(const byte* from, int64_t stride) {
  // The unnamed T argument only selects the type to load. stride is in bytes here, while k counts
  // elements.
  const auto at = [&]<class T>(T, int64_t k) VEK_INLINE_LAMBDA { return simd::Load<T>(from + k * stride); };
  if constexpr (kBytes == 2) {
    // Elements 0 and 8 start the two halves; the seven unrolled steps then fill lanes 1 to 7 of
    // each, from elements 1 to 7 and 9 to 15.
    __m128i low = _mm_cvtsi32_si128(at(uint16_t{}, 0)), high = _mm_cvtsi32_si128(at(uint16_t{}, 8));
    // Unroll is needed rather than a plain loop because the lane index of _mm_insert_epi16 must be
    // a compile-time constant.
    simd::Unroll<7>([&](auto k) VEK_INLINE_LAMBDA {
      low = _mm_insert_epi16(low, at(uint16_t{}, k + 1), k + 1);
      high = _mm_insert_epi16(high, at(uint16_t{}, k + 9), k + 1);
    });
    return _mm256_set_m128i(high, low);
  } else if constexpr (kBytes == 4) {
    const int32_t e = 0;
    return _mm256_setr_epi32(at(e, 0), at(e, 1), at(e, 2), at(e, 3), at(e, 4), at(e, 5), at(e, 6), at(e, 7));
  } else {
    const long long e = 0;
    return _mm256_setr_epi64x(at(e, 0), at(e, 1), at(e, 2), at(e, 3));
  }
}

// Keeps src[at], src[at + factor], ... below srcLen, and leaves in *phase how far the next one lies past the end.
// kFactor is the factor when it is fixed (2), and 0 otherwise. kVector picks the vector body, which handles as many
// outputs as a register holds at once, and then the single elements that remain.
template <int kBytes, int kFactor, bool kVector>
void SampleDownKernel(const byte* src, int64_t srcLen, byte* dst, int* dstLen, int64_t factor, int* phase) {
  constexpr int kBlock = 32 / kBytes;  // Outputs per step of the body.
  // Overwriting the argument with the constant lets the loops below compile with a known stride.
  if constexpr (kFactor) factor = kFactor;
  // Both are 64 bits wide, so stepping past the end cannot overflow even when srcLen and factor
  // are near INT_MAX. If the phase is srcLen or more, no loop runs: srcLen 2, factor 5 and phase 4
  // write nothing and leave phase 2.
  int64_t at = *phase, written = 0;
  if constexpr (kVector && kBytes < 16) {
    if constexpr (kFactor == 2) {
      // A step loads 64 bytes, including the dropped element after the last kept one, so all 2 *
      // kBlock elements must lie in the source.
      for (; srcLen - at >= 2 * kBlock; at += 2 * kBlock, written += kBlock) {
        const byte* from = src + at * kBytes;
        using V = Lanes<kBytes>;
        simd::Store(dst + written * kBytes, simd::Deinterleave(simd::Load<V>(from), simd::Load<V>(from + 32))[0]);
      }
    } else {
      // Only the last element that is read, (kBlock - 1) * factor ahead, has to exist; at may then
      // land past the end. With 4-byte elements, srcLen 48, factor 3 and phase 2, at goes 2, 26,
      // 50: 16 outputs, and the new phase is 2.
      for (; srcLen - at > (kBlock - 1) * factor; at += kBlock * factor, written += kBlock)
        simd::Store(dst + written * kBytes, StridedElements<kBytes>(src + at * kBytes, factor * kBytes));
    }
  }
  // at ends less than factor past srcLen, so the phase left behind is valid for the next call.
  // With srcLen 10, factor 3 and phase 0, elements 0, 3, 6 and 9 are kept, at stops at 12 and the
  // phase becomes 2.
  for (; at < srcLen; at += factor, ++written) MoveElement<kBytes>(src + at * kBytes, dst + written * kBytes);
  *phase = static_cast<int>(at - srcLen);
  *dstLen = static_cast<int>(written);
}

// The phase is both input and output: passing the same variable to successive calls with one
// factor samples their sources as if they were joined. A bad factor or phase returns before the
// outputs are written.
template <class T>
VekResult SampleDown(const T* src, int srcLen, T* dst, int* dstLen, int factor, int* phase) {
  if (VekResult error = CheckVectors(srcLen, src, dst, dstLen, phase)) return error;
  if (factor < 1) return vekResultBadSampleFactor;
  if (*phase < 0 || *phase >= factor) return vekResultBadSamplePhase;
  constexpr int kBytes = sizeof(T);
  const auto from = reinterpret_cast<const byte*>(src);
  const auto to = reinterpret_cast<byte*>(dst);
  // The phase check leaves only 0 for factor 1, so every element is kept and the next call starts
  // at 0 again.
  if (factor == 1) {
    Copy(src, dst, srcLen);
    *dstLen = srcLen;
    *phase = 0;
  } else if (factor == 2) {
    SampleDownKernel<kBytes, 2, true>(from, srcLen, to, dstLen, 2, phase);
  } else if (srcLen < 48) {
    // The choice between this and the vector body affects speed only; both keep the same elements.
    SampleDownKernel<kBytes, 0, false>(from, srcLen, to, dstLen, factor, phase);
  } else {
    SampleDownKernel<kBytes, 0, true>(from, srcLen, to, dstLen, factor, phase);
  }
  return vekResultOk;
}

// The pairs (src[k], 0), or (0, src[k]) for phase 1, of count elements.
template <int kBytes>
void SampleUpByTwoKernel(const byte* src, int64_t count, byte* dst, int phase) {
  constexpr int kBlock = 32 / kBytes;
  int64_t k = 0;
  if constexpr (kBytes < 16) {
    using V = Lanes<kBytes>;
    for (; k + kBlock <= count; k += kBlock) {
      const V v = simd::Load<V>(src + k * kBytes);
      // The order of the operands sets the phase: the first one supplies the even outputs.
      // SampleUp has already limited the phase to 0 or 1.
      const auto pairs = phase ? simd::Interleave(V{}, v) : simd::Interleave(v, V{});
      simd::Store(dst + 2 * k * kBytes, pairs[0]);
      simd::Store(dst + 2 * k * kBytes + 32, pairs[1]);
    }
  }
  // Takes what does not fill a register, and all the elements of 16 bytes.
  for (; k < count; ++k) {
    byte* pair = dst + 2 * k * kBytes;
    simd::Store(pair + (1 - phase) * kBytes, Element<kBytes>{});
    MoveElement<kBytes>(src + k * kBytes, pair + phase * kBytes);
  }
}

// Zeroes the outputs of a block of source elements at once, which keeps them in the cache, and then puts each
// element in its place.
template <int kBytes>
void SampleUpKernel(const byte* src, int64_t count, byte* dst, int64_t factor, int phase) {
  constexpr int64_t kBlock = 16384 / kBytes;
  for (int64_t first = 0; first < count; first += kBlock) {
    const int64_t block = std::min(kBlock, count - first);
    byte* out = dst + first * factor * kBytes;
    // Must come before the elements are placed, or it would erase them. With factor 3 and phase 1,
    // sources a, b become 0, a, 0, 0, b, 0.
    ZeroBytes(out, block * factor * kBytes);
    for (int64_t k = 0; k < block; ++k)
      MoveElement<kBytes>(src + (first + k) * kBytes, out + (k * factor + phase) * kBytes);
  }
}

// The phase is only read: each source element yields a whole group of factor outputs, so the next
// call can start with the same phase.
template <class T>
VekResult SampleUp(const T* src, int srcLen, T* dst, int* dstLen, int factor, const int* phase) {
  if (VekResult error = CheckVectors(srcLen, src, dst, dstLen, phase)) return error;
  if (factor < 1) return vekResultBadSampleFactor;
  if (*phase < 0 || *phase >= factor) return vekResultBadSamplePhase;
  // The product is formed in 64 bits so that the test can see an overflow: srcLen 65536 with
  // factor 32768 gives 2^31, one more than INT_MAX, and returns before dstLen or dst is written.
  const int64_t outputs = int64_t{srcLen} * factor;
  if (outputs > INT_MAX) return vekResultSizeOverflow;
  *dstLen = static_cast<int>(outputs);
  constexpr int kBytes = sizeof(T);
  const auto from = reinterpret_cast<const byte*>(src);
  const auto to = reinterpret_cast<byte*>(dst);
  if (factor == 1) {
    Copy(src, dst, srcLen);
  } else if (factor == 2) {
    SampleUpByTwoKernel<kBytes>(from, srcLen, to, *phase);
  } else {
    SampleUpKernel<kBytes>(from, srcLen, to, factor, *phase);
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksSampleDown_16s(const int16_t* src, int srcLen, int16_t* dst, int* dstLen, int factor, int* phase) {
  return vek::SampleDown(src, srcLen, dst, dstLen, factor, phase);
}
VekResult veksSampleDown_16sc(const Vek16sc* src, int srcLen, Vek16sc* dst, int* dstLen, int factor, int* phase) {
  return vek::SampleDown(src, srcLen, dst, dstLen, factor, phase);
}
VekResult veksSampleDown_32f(const float* src, int srcLen, float* dst, int* dstLen, int factor, int* phase) {
  return vek::SampleDown(src, srcLen, dst, dstLen, factor, phase);
}
VekResult veksSampleDown_32fc(const Vek32fc* src, int srcLen, Vek32fc* dst, int* dstLen, int factor, int* phase) {
  return vek::SampleDown(src, srcLen, dst, dstLen, factor, phase);
}
VekResult veksSampleDown_64f(const double* src, int srcLen, double* dst, int* dstLen, int factor, int* phase) {
  return vek::SampleDown(src, srcLen, dst, dstLen, factor, phase);
}
// Elements of 16 bytes are moved one at a time at any factor above 1, as the kernel's vector body
// is for smaller ones.
VekResult veksSampleDown_64fc(const Vek64fc* src, int srcLen, Vek64fc* dst, int* dstLen, int factor, int* phase) {
  return vek::SampleDown(src, srcLen, dst, dstLen, factor, phase);
}

// dst must have room for srcLen * factor elements, since the zeros are written too.
VekResult veksSampleUp_16s(const int16_t* src, int srcLen, int16_t* dst, int* dstLen, int factor, const int* phase) {
  return vek::SampleUp(src, srcLen, dst, dstLen, factor, phase);
}
VekResult veksSampleUp_16sc(const Vek16sc* src, int srcLen, Vek16sc* dst, int* dstLen, int factor, const int* phase) {
  return vek::SampleUp(src, srcLen, dst, dstLen, factor, phase);
}
VekResult veksSampleUp_32f(const float* src, int srcLen, float* dst, int* dstLen, int factor, const int* phase) {
  return vek::SampleUp(src, srcLen, dst, dstLen, factor, phase);
}
VekResult veksSampleUp_32fc(const Vek32fc* src, int srcLen, Vek32fc* dst, int* dstLen, int factor, const int* phase) {
  return vek::SampleUp(src, srcLen, dst, dstLen, factor, phase);
}
VekResult veksSampleUp_64f(const double* src, int srcLen, double* dst, int* dstLen, int factor, const int* phase) {
  return vek::SampleUp(src, srcLen, dst, dstLen, factor, phase);
}
VekResult veksSampleUp_64fc(const Vek64fc* src, int srcLen, Vek64fc* dst, int* dstLen, int factor, const int* phase) {
  return vek::SampleUp(src, srcLen, dst, dstLen, factor, phase);
}
