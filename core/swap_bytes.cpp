// Reversing the bytes of each element.
#include <utility>

#include "core/checks.h"
#include "simd/loop.h"
#include "veks/reorder.h"

namespace vek {
namespace {

using namespace simd;

constexpr int kCacheLine = 64;
constexpr int kPrefetchAhead = 256;
constexpr ptrdiff_t kStreamAbove = 512 << 10;

template <class T>
VekResult SwapBytes(const T* src, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  ForEachBlock<kWidth<T>, kCacheLine / kRegisterBytes>(len, [=](auto block, auto slot) VEK_INLINE_LAMBDA {
    if (sizeof(T) > 2 && slot == 0)
      _mm_prefetch(As<const char*>(As<uintptr_t>(src + block.offset) + kPrefetchAhead), _MM_HINT_NTA);
    block.Store(dst, As<Vec<T>>(ExchangeLanes<sizeof(T) - 1>(As<Vec<uint8_t>>(block.Load(src)))));
  });
  return vekResultOk;
}

// Sixteen elements of three bytes fill three words.
using Word = Vec<uint8_t, 16>;
constexpr int kStepBytes = 3 * sizeof(Word);

// An element's first byte comes from two places ahead, and its last from two behind.
template <class Put>
VEK_INLINE void SwapTriples(const uint8_t* src, uint8_t* dst, ptrdiff_t bytes, Put put) {
  for (ptrdiff_t i = 0; i < bytes; i += kStepBytes) {
    const Word words[] = {{}, Load<Word>(src + i), Load<Word>(src + i + 16), Load<Word>(src + i + 32), {}};
    Unroll<3>([&](auto w) VEK_INLINE_LAMBDA {
      const Word place = MakeVec<Word>([=](int lane) VEK_INLINE_LAMBDA { return (16 * w + lane) % 3; });
      const Word behind = Shuffle<16, pattern::From<14>>(words[w], words[w + 1]);
      const Word ahead = Shuffle<16, pattern::From<2>>(words[w + 1], words[w + 2]);
      put(dst + i + 16 * w, place == 0 ? ahead : place == 1 ? words[w + 1] : behind);
    });
  }
}

VekResult SwapBytes24(const uint8_t* src, uint8_t* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  const ptrdiff_t bytes = ptrdiff_t{3} * len, whole = bytes - bytes % kStepBytes;
  if (bytes > kStreamAbove && src != dst && IsAligned(src, sizeof(Word)) && IsAligned(dst, sizeof(Word))) {
    SwapTriples(src, dst, whole, [](uint8_t* to, Word word) VEK_INLINE_LAMBDA { Stream(to, word); });
    StoreFence();
  } else {
    SwapTriples(src, dst, whole, [](uint8_t* to, Word word) VEK_INLINE_LAMBDA { Store(to, word); });
  }
  for (ptrdiff_t i = whole; i < bytes; i += 3) {
    const uint8_t first = src[i];
    dst[i] = src[i + 2], dst[i + 1] = src[i + 1], dst[i + 2] = first;
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksSwapBytes_16u(const uint16_t* src, uint16_t* dst, int len) { return vek::SwapBytes(src, dst, len); }
VekResult veksSwapBytes_24u(const uint8_t* src, uint8_t* dst, int len) { return vek::SwapBytes24(src, dst, len); }
VekResult veksSwapBytes_32u(const uint32_t* src, uint32_t* dst, int len) { return vek::SwapBytes(src, dst, len); }
VekResult veksSwapBytes_64u(const uint64_t* src, uint64_t* dst, int len) { return vek::SwapBytes(src, dst, len); }
VekResult veksSwapBytes_16u_I(uint16_t* srcDst, int len) { return vek::SwapBytes(srcDst, srcDst, len); }
VekResult veksSwapBytes_24u_I(uint8_t* srcDst, int len) { return vek::SwapBytes24(srcDst, srcDst, len); }
VekResult veksSwapBytes_32u_I(uint32_t* srcDst, int len) { return vek::SwapBytes(srcDst, srcDst, len); }
VekResult veksSwapBytes_64u_I(uint64_t* srcDst, int len) { return vek::SwapBytes(srcDst, srcDst, len); }
