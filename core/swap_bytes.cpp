// Reversing the bytes of each element.
#include <array>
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

// An element's first byte comes from two places ahead, and its last from two behind, which may lie in the word
// before or after. Each word is put together from those three by byte shuffles that zero the bytes they do not
// supply, joined by OR: g++ 12 made a chain of six blends of the words where clang 16 found this, and took 1.35 times
// as long.
VEK_INLINE std::array<Word, 3> SwapStep(const std::array<Word, 3>& words) {
  std::array<Word, 3> swapped;
  Unroll<3>([&](auto w) VEK_INLINE_LAMBDA {
    // The bytes of word w that come from word w + kFrom, at their place there; the others zero.
    const auto from = [&]<int kFrom>(Index<kFrom>) VEK_INLINE_LAMBDA {
      constexpr int kFirst = 16 * (w + kFrom);
      const Word pick = MakeVec<Word>([=](int lane) VEK_INLINE_LAMBDA {
        const int at = 16 * w + lane, source = at + (at % 3 == 0 ? 2 : at % 3 == 1 ? 0 : -2);
        return source >= kFirst && source < kFirst + 16 ? source - kFirst : 0x80;
      });
      return As<Word>(_mm_shuffle_epi8(Raw(words[w + kFrom]), Raw(pick)));
    };
    swapped[w] = from(Index<0>{});
    if constexpr (w > 0) swapped[w] |= from(Index<-1>{});
    if constexpr (w < 2) swapped[w] |= from(Index<1>{});
  });
  return swapped;
}

template <class Put>
VEK_INLINE void SwapTriples(const uint8_t* src, uint8_t* dst, ptrdiff_t bytes, Put put) {
  for (ptrdiff_t i = 0; i < bytes; i += kStepBytes) {
    const auto swapped = SwapStep({Load<Word>(src + i), Load<Word>(src + i + 16), Load<Word>(src + i + 32)});
    Unroll<3>([&](auto w) VEK_INLINE_LAMBDA { put(dst + i + 16 * w, swapped[w]); });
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
  // The last elements, fewer than sixteen, in one more step over words that hold only them. Each byte stored comes
  // from its own element, so no lane past the end, which the loads fill by repeating, reaches one.
  if (const ptrdiff_t rest = bytes - whole) {
    std::array<Word, 3> words{};
    Unroll<3>([&](auto w) VEK_INLINE_LAMBDA {
      const uint8_t* const from = src + whole + 16 * w;
      if (rest >= 16 * (w + 1)) {
        words[w] = Load<Word>(from);
      } else if (rest > 16 * w) {
        words[w] = LoadPartial<Word>(from, rest - 16 * w);
      }
    });
    const auto swapped = SwapStep(words);
    Unroll<3>([&](auto w) VEK_INLINE_LAMBDA { StorePartial(dst + whole + 16 * w, swapped[w], rest - 16 * w); });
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
