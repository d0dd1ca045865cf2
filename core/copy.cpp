#include "core/copy.h"

#include <array>
#include <climits>

#include "core/checks.h"
#include "core/pieces.h"
#include "simd/memory.h"
#include "vekcore.h"
#include "veks/copy.h"

namespace vek {
namespace {

using std::byte;

constexpr size_t kBackwardFrom = 16 << 10;
constexpr size_t kLargeFrom = 32 << 10;
// Below this, CopyShort's two pieces from the ends.
constexpr size_t kShortBelow = 256;
constexpr size_t kStreamAbove = 4 << 20;
constexpr size_t kChunk = 0x7fffffe0;

// Loads all kBytes before it stores any, so that the piece may overlap itself.
template <int kBytes>
VEK_INLINE void CopyPiece(const byte* src, byte* dst) {
  using V = Carrier<kBytes>;
  std::array<V, kBytes / sizeof(V)> held;
  simd::Unroll<held.size()>([&](auto i) VEK_INLINE_LAMBDA { held[i] = simd::Load<V>(src + i * sizeof(V)); });
  simd::Unroll<held.size()>([&](auto i) VEK_INLINE_LAMBDA { simd::Store(dst + i * sizeof(V), held[i]); });
}

// Copies bytes mod 2·kLargest bytes: upward from the addresses given, or downward to below them. The addresses move
// piece by piece: offsets from fixed ones made g++ 12 hold a constant for each piece on each way through, fifteen of
// them in a backward move, in registers and on a realigned stack.
template <int kLargest>
VEK_INLINE void CopyPiecesUp(const byte* src, byte* dst, size_t bytes) {
  ForEachPiece<kLargest>(bytes, [&](auto size, size_t) VEK_INLINE_LAMBDA {
    CopyPiece<size>(src, dst);
    src += size, dst += size;
  });
}
template <int kLargest>
VEK_INLINE void CopyPiecesDown(const byte* srcEnd, byte* dstEnd, size_t bytes) {
  ForEachPiece<kLargest>(bytes, [&](auto size, size_t) VEK_INLINE_LAMBDA {
    srcEnd -= size, dstEnd -= size;
    CopyPiece<size>(srcEnd, dstEnd);
  });
}

// Copies kSize to 2·kSize bytes as two pieces of kSize, one from each end, which overlap unless bytes is 2·kSize.
// Both are loaded before either is stored.
template <int kSize>
VEK_INLINE void CopyEnds(const byte* src, byte* dst, size_t bytes) {
  using V = Carrier<kSize>;
  constexpr int kCount = kSize / sizeof(V);
  std::array<V, 2 * kCount> held;
  simd::Unroll<kCount>([&](auto i) VEK_INLINE_LAMBDA {
    held[i] = simd::Load<V>(src + i * sizeof(V));
    held[kCount + i] = simd::Load<V>(src + bytes - kSize + i * sizeof(V));
  });
  simd::Unroll<kCount>([&](auto i) VEK_INLINE_LAMBDA {
    simd::Store(dst + i * sizeof(V), held[i]);
    simd::Store(dst + bytes - kSize + i * sizeof(V), held[kCount + i]);
  });
}

// Fewer than kShortBelow bytes, in the two pieces of CopyEnds; a multiple of kSmallest bytes, and at least that many.
template <int kSmallest = 1>
VEK_INLINE void CopyShort(const byte* src, byte* dst, size_t bytes) {
  ForShortEnds<kSmallest>(bytes, [=](auto size) VEK_INLINE_LAMBDA { CopyEnds<size>(src, dst, bytes); });
}

// Blocks of kBlock bytes from the start, then what is left.
template <int kBlock>
VEK_INLINE void CopyForward(const byte* src, byte* dst, size_t bytes) {
  for (; bytes >= kBlock; bytes -= kBlock, src += kBlock, dst += kBlock) CopyPiece<kBlock>(src, dst);
  if (bytes) CopyShort(src, dst, bytes);
}

// bytes is a multiple of 64.
void CopyBackwardKernel(const byte* src, byte* dst, size_t bytes) {
  for (; bytes; bytes -= 64) CopyPiece<64>(src + bytes - 64, dst + bytes - 64);
}

VEK_INLINE void CopyKernel(const byte* src, byte* dst, size_t bytes) {
  if (bytes < kShortBelow) return CopyShort(src, dst, bytes);
  if (const size_t head = simd::BytesToAlignment(dst, 32)) {
    CopyPiece<32>(src, dst);
    src += head, dst += head, bytes -= head;
  }
  if (bytes < kBackwardFrom) return CopyForward<256>(src, dst, bytes);
  if (bytes % 64) CopyPiece<64>(src + bytes - 64, dst + bytes - 64);
  CopyBackwardKernel(src, dst, bytes / 64 * 64);
}

// A forward string move in the widest unit to which both arrays can be aligned at once.
void CopyStringKernel(const byte* src, byte* dst, size_t bytes) {
  const size_t unit =
      size_t{1} << std::countr_zero(size_t(simd::Misalignment(src, 8) ^ simd::Misalignment(dst, 8)) | 8);
  const size_t head = simd::BytesToAlignment(dst, unit);
  CopyPiecesUp<4>(src, dst, head);
  src += head, dst += head, bytes -= head;
  size_t units = bytes / unit;
  RunUpward([&] {
    if (unit == 8) asm volatile("rep movsq" : "+S"(src), "+D"(dst), "+c"(units) : : "memory");
    if (unit == 4) asm volatile("rep movsl" : "+S"(src), "+D"(dst), "+c"(units) : : "memory");
    if (unit == 2) asm volatile("rep movsw" : "+S"(src), "+D"(dst), "+c"(units) : : "memory");
    if (unit == 1) asm volatile("rep movsb" : "+S"(src), "+D"(dst), "+c"(units) : : "memory");
  });
  CopyPiecesUp<4>(src, dst, bytes % unit);
}

// bytes is a multiple of 64, and so is dst.
void CopyStreamKernel(const byte* src, byte* dst, size_t bytes) {
  for (size_t i = 0; i < bytes; i += 64) {
    const auto low = simd::Load<Carrier<32>>(src + i), high = simd::Load<Carrier<32>>(src + i + 32);
    simd::Stream(dst + i, low);
    simd::Stream(dst + i + 32, high);
  }
}

void CopyLargeDriver(const byte* src, byte* dst, size_t bytes) {
  if (bytes < kLargeFrom) return CopyKernel(src, dst, bytes);

  int cache;
  if (bytes > kStreamAbove && vekGetMaxCacheSizeB(&cache) == 0 && static_cast<int64_t>(bytes) >= cache / 2)
    return CopyStreaming(src, dst, bytes);

  // Going forward with dst just above src within a page, each load would wait for a store that only seems to alias it.
  if (static_cast<size_t>(simd::Misalignment(dst, 4096) - simd::Misalignment(src, 4096)) >= 160)
    return CopyStringKernel(src, dst, bytes);
  const size_t tail = simd::Misalignment(dst + bytes, 64), head = (bytes - tail) % 64;
  CopyPiecesUp<32>(src + bytes - tail, dst + bytes - tail, tail);
  CopyBackwardKernel(src + head, dst + head, bytes - tail - head);
  CopyPiecesUp<32>(src, dst, head);
}

[[gnu::noinline]] void CopyInChunks(const byte* src, byte* dst, size_t bytes) {
  for (; bytes > INT_MAX; bytes -= kChunk, src += kChunk, dst += kChunk) CopyLargeDriver(src, dst, kChunk);
  CopyLargeDriver(src, dst, bytes);
}

void MoveBackward(const byte* src, byte* dst, size_t bytes) {
  if (bytes >= 128) {
    const size_t tail = simd::Misalignment(dst + bytes, 32);
    CopyPiecesDown<16>(src + bytes, dst + bytes, tail);
    for (bytes -= tail; bytes >= 128; bytes -= 128) CopyPiece<128>(src + bytes - 128, dst + bytes - 128);
  }
  CopyPiecesDown<64>(src + bytes, dst + bytes, bytes);
}

void MoveForward(const byte* src, byte* dst, size_t bytes) {
  if (bytes >= kLargeFrom) return CopyStringKernel(src, dst, bytes);
  // The copy kernel stores ahead of where it has read, but by less than this distance.
  if (bytes < kBackwardFrom && std::bit_cast<uintptr_t>(src) - std::bit_cast<uintptr_t>(dst) > 256)
    return CopyKernel(src, dst, bytes);
  const size_t head = bytes < 128 ? 0 : simd::BytesToAlignment(dst, 32);
  CopyPiecesUp<16>(src, dst, head);
  CopyForward<128>(src + head, dst + head, bytes - head);
}

template <class T>
VekResult CheckedCopy(const T* src, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // A short copy here rather than behind a call, which it would feel.
  const size_t bytes = size_t(len) * sizeof(T);
  if (bytes < kShortBelow) {
    CopyShort<sizeof(T)>(reinterpret_cast<const byte*>(src), reinterpret_cast<byte*>(dst), bytes);
  } else {
    CopyBytes(src, dst, bytes);
  }
  return vekResultOk;
}

// A move of kShortBelow bytes or more, reached by a jump: g++ 12 gives a function that returns after a call a frame
// aligned to 32 bytes once it holds a vector of that size, as the short move beside the call does. The code is
// pinned, since clang 16 would otherwise call this and then return the constant itself.
[[gnu::noinline, gnu::flatten]] VekResult MoveLong(const void* src, void* dst, size_t bytes) {
  MoveBytes(src, dst, bytes);
  return simd::Pin(vekResultOk);
}

template <class T>
VekResult CheckedMove(const T* src, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // A short move here rather than behind a call, as a short copy: its two pieces are loaded before either is stored,
  // so they may overlap.
  const size_t bytes = size_t(len) * sizeof(T);
  if (bytes >= kShortBelow) return MoveLong(src, dst, bytes);
  CopyShort<sizeof(T)>(reinterpret_cast<const byte*>(src), reinterpret_cast<byte*>(dst), bytes);
  return vekResultOk;
}

}  // namespace

void CopyStreaming(const byte* src, byte* dst, size_t bytes) {
  const size_t head = simd::BytesToAlignment(dst, 64), tail = (bytes - head) % 64;
  CopyPiecesUp<32>(src, dst, head);
  CopyStreamKernel(src + head, dst + head, bytes - head - tail);
  CopyPiecesUp<32>(src + bytes - tail, dst + bytes - tail, tail);
  simd::StoreFence();
}

void CopyBytes(const void* src, void* dst, size_t bytes) {
  if (bytes >= kLargeFrom) return CopyInChunks(static_cast<const byte*>(src), static_cast<byte*>(dst), bytes);
  CopyKernel(static_cast<const byte*>(src), static_cast<byte*>(dst), bytes);
}

void MoveBytes(const void* src, void* dst, size_t bytes) {
  if (std::bit_cast<uintptr_t>(src) < std::bit_cast<uintptr_t>(dst))
    return MoveBackward(static_cast<const byte*>(src), static_cast<byte*>(dst), bytes);
  MoveForward(static_cast<const byte*>(src), static_cast<byte*>(dst), bytes);
}

}  // namespace vek

VekResult veksCopy_8u(const uint8_t* src, uint8_t* dst, int len) { return vek::CheckedCopy(src, dst, len); }
VekResult veksCopy_16s(const int16_t* src, int16_t* dst, int len) { return vek::CheckedCopy(src, dst, len); }
VekResult veksCopy_16sc(const Vek16sc* src, Vek16sc* dst, int len) { return vek::CheckedCopy(src, dst, len); }
VekResult veksCopy_32s(const int32_t* src, int32_t* dst, int len) { return vek::CheckedCopy(src, dst, len); }
VekResult veksCopy_32sc(const Vek32sc* src, Vek32sc* dst, int len) { return vek::CheckedCopy(src, dst, len); }
VekResult veksCopy_32f(const float* src, float* dst, int len) { return vek::CheckedCopy(src, dst, len); }
VekResult veksCopy_32fc(const Vek32fc* src, Vek32fc* dst, int len) { return vek::CheckedCopy(src, dst, len); }
VekResult veksCopy_64s(const int64_t* src, int64_t* dst, int len) { return vek::CheckedCopy(src, dst, len); }
VekResult veksCopy_64sc(const Vek64sc* src, Vek64sc* dst, int len) { return vek::CheckedCopy(src, dst, len); }
VekResult veksCopy_64f(const double* src, double* dst, int len) { return vek::CheckedCopy(src, dst, len); }
VekResult veksCopy_64fc(const Vek64fc* src, Vek64fc* dst, int len) { return vek::CheckedCopy(src, dst, len); }

VekResult veksMove_8u(const uint8_t* src, uint8_t* dst, int len) { return vek::CheckedMove(src, dst, len); }
VekResult veksMove_16s(const int16_t* src, int16_t* dst, int len) { return vek::CheckedMove(src, dst, len); }
VekResult veksMove_16sc(const Vek16sc* src, Vek16sc* dst, int len) { return vek::CheckedMove(src, dst, len); }
VekResult veksMove_32s(const int32_t* src, int32_t* dst, int len) { return vek::CheckedMove(src, dst, len); }
VekResult veksMove_32sc(const Vek32sc* src, Vek32sc* dst, int len) { return vek::CheckedMove(src, dst, len); }
VekResult veksMove_32f(const float* src, float* dst, int len) { return vek::CheckedMove(src, dst, len); }
VekResult veksMove_32fc(const Vek32fc* src, Vek32fc* dst, int len) { return vek::CheckedMove(src, dst, len); }
VekResult veksMove_64s(const int64_t* src, int64_t* dst, int len) { return vek::CheckedMove(src, dst, len); }
VekResult veksMove_64sc(const Vek64sc* src, Vek64sc* dst, int len) { return vek::CheckedMove(src, dst, len); }
VekResult veksMove_64f(const double* src, double* dst, int len) { return vek::CheckedMove(src, dst, len); }
VekResult veksMove_64fc(const Vek64fc* src, Vek64fc* dst, int len) { return vek::CheckedMove(src, dst, len); }
