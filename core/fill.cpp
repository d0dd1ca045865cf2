#include "core/fill.h"

#include "core/cache_descriptors.h"
#include "core/checks.h"
#include "core/pieces.h"
#include "vekcore.h"
#include "veks/copy.h"

namespace vek {
namespace {

using std::byte;

constexpr size_t kBackwardFrom = 32 << 10;
constexpr size_t kStreamAbove = 2 << 20, kStreamSixteenAbove = 1 << 20;
constexpr size_t kZeroStringAbove = 2 << 20, kZeroByteStringAbove = 32 << 10;

// The first sizeof(V) bytes of the pattern, taken in registers. Read from the pattern's address instead, they give it a
// stack slot in g++ 12, and every fill a frame aligned to 32 bytes.
template <class V>
VEK_INLINE V FrontOf(FillPattern pattern) {
  const __m128i low = _mm256_castsi256_si128(simd::Raw(pattern));
  if constexpr (sizeof(V) == sizeof(FillPattern)) return pattern;
  if constexpr (sizeof(V) == 16) return simd::As<V>(low);
  if constexpr (sizeof(V) <= 8) return static_cast<V>(_mm_cvtsi128_si64(low));
}

template <int kBytes>
VEK_INLINE void FillPiece(FillPattern pattern, byte* dst) {
  using V = Carrier<kBytes>;
  const V front = FrontOf<V>(pattern);
  simd::Unroll<kBytes / sizeof(V)>([&](auto i) VEK_INLINE_LAMBDA { simd::Store(dst + i * sizeof(V), front); });
}

// Fills bytes mod 2·kLargest bytes.
template <int kLargest, int kSmallest = 1>
VEK_INLINE void FillPieces(FillPattern pattern, byte* dst, size_t bytes) {
  ForEachPiece<kLargest, kSmallest>(
      bytes, [=](auto size, size_t done) VEK_INLINE_LAMBDA { FillPiece<size>(pattern, dst + done); });
}

// Fewer than 256 bytes, at least kSmallest, as two pieces, one from each end. The pieces overlap, but the pattern is
// in phase at both, since bytes is a multiple of the element size and so is each piece.
template <int kSmallest>
VEK_INLINE void FillShort(FillPattern pattern, byte* dst, size_t bytes) {
  ForShortEnds<kSmallest>(bytes, [=](auto size) VEK_INLINE_LAMBDA {
    FillPiece<size>(pattern, dst);
    FillPiece<size>(pattern, dst + bytes - size);
  });
}

// The pattern as it goes on after `bytes`, for a step that may end in the middle of an element.
VEK_INLINE FillPattern Continued(FillPattern pattern, size_t bytes) {
  const FillPattern from = (simd::Iota<FillPattern>() + static_cast<uint8_t>(bytes)) & 15;
  return simd::As<FillPattern>(_mm256_shuffle_epi8(simd::Raw(pattern), simd::Raw(from)));
}

template <int kElementBytes, bool kMayGoBackward>
VEK_INLINE void FillKernel(FillPattern pattern, byte* dst, size_t bytes) {
  if (bytes < 256) return FillShort<kElementBytes>(pattern, dst, bytes);

  // With both ends done, only aligned vectors are left.
  FillPiece<32>(pattern, dst);
  FillPiece<32>(pattern, dst + bytes - 32);
  const size_t head = simd::BytesToAlignment(dst, 32);
  if constexpr (kElementBytes > 1) pattern = Continued(pattern, head);
  dst += head, bytes -= head;

  if (kMayGoBackward && bytes >= kBackwardFrom) {
    FillPieces<32, 32>(pattern, dst + bytes / 64 * 64, bytes);
    for (bytes -= bytes % 64; bytes; bytes -= 64) FillPiece<64>(pattern, dst + bytes - 64);
  } else {
    // Pinned, so that a loop of zeros does not become a call to memset.
    for (pattern = simd::Pin(pattern); bytes >= 256; bytes -= 256, dst += 256) FillPiece<256>(pattern, dst);
    FillPieces<128, 32>(pattern, dst, bytes);
  }
}

template <int kElementBytes>
constexpr size_t kStreamFrom = (kElementBytes == 16 ? kStreamSixteenAbove : kStreamAbove) + 1;

template <int kElementBytes>
bool ShouldStream(const byte* dst, size_t bytes) {
  if (bytes < kStreamFrom<kElementBytes>) return false;
  if (!simd::IsAligned(dst, std::min(kElementBytes, 8))) return false;
  int64_t cache = 0;
  if constexpr (kElementBytes == 16) {
    cache = LargestDescribedCache();
  } else if (int reported; vekGetMaxCacheSizeB(&reported) == 0) {
    cache = reported;
  }
  return cache > 0 && bytes > static_cast<size_t>(cache);
}

void ZeroStringKernel(void* dst, size_t bytes) {
  RunUpward([&] { asm volatile("rep stosb" : "+D"(dst), "+c"(bytes) : "a"(0) : "memory"); });
}

// A fill of 256 bytes or more, reached by a jump: g++ 12 gives a function that returns after a call a frame aligned to
// 32 bytes once it holds a vector of that size, as the short fill beside the call does. The code is pinned, since
// clang 16 would otherwise call this and then return the constant itself.
template <class T>
[[gnu::noinline]] VekResult SetLong(T val, T* dst, int len) {
  Fill(val, dst, len);
  return simd::Pin(vekResultOk);
}

template <class T>
VekResult CheckedSet(T val, T* dst, int len) {
  if (VekResult error = CheckVectors(len, dst)) return error;
  // A short fill here rather than behind a call, which it would feel.
  const size_t bytes = size_t(len) * sizeof(T);
  if (bytes >= 256) return SetLong(val, dst, len);
  FillShort<sizeof(T)>(PatternOf(val), reinterpret_cast<byte*>(dst), bytes);
  return vekResultOk;
}

template <class T>
VekResult CheckedZero(T* dst, int len) {
  if (VekResult error = CheckVectors(len, dst)) return error;
  if (sizeof(T) == 1 && static_cast<size_t>(len) > kZeroByteStringAbove) {
    ZeroStringKernel(dst, len);
  } else {
    Zero(dst, len);
  }
  return vekResultOk;
}

}  // namespace

void FillStreaming(FillPattern pattern, byte* dst, size_t bytes) {
  FillPiece<64>(pattern, dst);
  const size_t head = simd::BytesToAlignment(dst, 64);
  pattern = Continued(pattern, head);
  for (dst += head, bytes -= head; bytes >= 32; bytes -= 32, dst += 32) simd::Stream(dst, pattern);
  if (bytes & 16) simd::Stream(dst, simd::LowHalf(pattern));
  FillPieces<8>(pattern, dst + (bytes & 16), bytes);
  simd::StoreFence();
}

namespace {

VEK_INLINE FillPattern Widened(HalfPattern half) {
  return simd::As<FillPattern>(_mm256_broadcastsi128_si256(simd::Raw(half)));
}

// A fill large enough that it may be streamed. Out of line, so that the call that asks for the cache's size leaves the
// other paths of FillDriver without a frame.
template <int kElementBytes>
[[gnu::noinline]] void FillLarge(HalfPattern half, byte* dst, size_t bytes) {
  if (ShouldStream<kElementBytes>(dst, bytes)) return FillStreaming(Widened(half), dst, bytes);
  FillKernel<kElementBytes, kElementBytes <= 4>(Widened(half), dst, bytes);
}

}  // namespace

template <int kElementBytes>
void FillDriver(HalfPattern half, byte* dst, size_t bytes) {
  if (bytes >= kStreamFrom<kElementBytes>) return FillLarge<kElementBytes>(half, dst, bytes);
  FillKernel<kElementBytes, kElementBytes <= 4>(Widened(half), dst, bytes);
}
template void FillDriver<1>(HalfPattern, byte*, size_t);
template void FillDriver<2>(HalfPattern, byte*, size_t);
template void FillDriver<4>(HalfPattern, byte*, size_t);
template void FillDriver<8>(HalfPattern, byte*, size_t);
template void FillDriver<16>(HalfPattern, byte*, size_t);

void ZeroBytes(void* dst, size_t bytes) {
  if (bytes > kZeroStringAbove) return ZeroStringKernel(dst, bytes);
  FillKernel<1, false>(FillPattern{}, static_cast<byte*>(dst), bytes);
}

}  // namespace vek

VekResult veksSet_8u(uint8_t val, uint8_t* dst, int len) { return vek::CheckedSet(val, dst, len); }
VekResult veksSet_16s(int16_t val, int16_t* dst, int len) { return vek::CheckedSet(val, dst, len); }
VekResult veksSet_16sc(Vek16sc val, Vek16sc* dst, int len) { return vek::CheckedSet(val, dst, len); }
VekResult veksSet_32s(int32_t val, int32_t* dst, int len) { return vek::CheckedSet(val, dst, len); }
VekResult veksSet_32sc(Vek32sc val, Vek32sc* dst, int len) { return vek::CheckedSet(val, dst, len); }
VekResult veksSet_32f(float val, float* dst, int len) { return vek::CheckedSet(val, dst, len); }
VekResult veksSet_32fc(Vek32fc val, Vek32fc* dst, int len) { return vek::CheckedSet(val, dst, len); }
VekResult veksSet_64s(int64_t val, int64_t* dst, int len) { return vek::CheckedSet(val, dst, len); }
VekResult veksSet_64sc(Vek64sc val, Vek64sc* dst, int len) { return vek::CheckedSet(val, dst, len); }
VekResult veksSet_64f(double val, double* dst, int len) { return vek::CheckedSet(val, dst, len); }
VekResult veksSet_64fc(Vek64fc val, Vek64fc* dst, int len) { return vek::CheckedSet(val, dst, len); }

VekResult veksZero_8u(uint8_t* dst, int len) { return vek::CheckedZero(dst, len); }
VekResult veksZero_16s(int16_t* dst, int len) { return vek::CheckedZero(dst, len); }
VekResult veksZero_16sc(Vek16sc* dst, int len) { return vek::CheckedZero(dst, len); }
VekResult veksZero_32s(int32_t* dst, int len) { return vek::CheckedZero(dst, len); }
VekResult veksZero_32sc(Vek32sc* dst, int len) { return vek::CheckedZero(dst, len); }
VekResult veksZero_32f(float* dst, int len) { return vek::CheckedZero(dst, len); }
VekResult veksZero_32fc(Vek32fc* dst, int len) { return vek::CheckedZero(dst, len); }
VekResult veksZero_64s(int64_t* dst, int len) { return vek::CheckedZero(dst, len); }
VekResult veksZero_64sc(Vek64sc* dst, int len) { return vek::CheckedZero(dst, len); }
VekResult veksZero_64f(double* dst, int len) { return vek::CheckedZero(dst, len); }
VekResult veksZero_64fc(Vek64fc* dst, int len) { return vek::CheckedZero(dst, len); }
