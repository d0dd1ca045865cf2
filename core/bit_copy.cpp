// Copying strings of bits. A phase is the place of a bit within its byte, 0 to 7.
#include <algorithm>

#include "core/checks.h"
#include "core/copy.h"
#include "core/pieces.h"
#include "simd/memory.h"
#include "simd/scale.h"
#include "veks/copy.h"

namespace vek {
namespace {

enum BitOrder { kLowFirst, kHighFirst };

using Words = simd::Vec<uint64_t>;

// Moves bits toward the start of the string, or toward its end: in a word, or in each word of a vector.
template <BitOrder kOrder, class W>
VEK_INLINE W Earlier(W bits, int count) {
  return kOrder == kLowFirst ? simd::ShiftRight(bits, count) : simd::ShiftLeft(bits, count);
}
template <BitOrder kOrder, class W>
VEK_INLINE W Later(W bits, int count) {
  return kOrder == kLowFirst ? simd::ShiftLeft(bits, count) : simd::ShiftRight(bits, count);
}

// Between up to eight bytes as they lie in memory and the word that holds their bits in the string's order.
template <BitOrder kOrder>
uint64_t InOrder(uint64_t bytes) {
  return kOrder == kLowFirst ? bytes : __builtin_bswap64(bytes);
}
template <BitOrder kOrder>
VEK_INLINE Words InOrder(Words bytes) {
  if constexpr (kOrder == kLowFirst) return bytes;
  return simd::As<Words>(simd::ExchangeLanes<7>(simd::As<simd::Vec<uint8_t>>(bytes)));
}

// Merges count bits into one byte, leaving the rest of it. The second source byte is read only if it holds any.
template <BitOrder kOrder>
void MergeBits(const uint8_t* src, int srcPhase, uint8_t* dst, int dstPhase, int count) {
  const uint64_t window = InOrder<kOrder>(srcPhase + count > 8 ? simd::Load<uint16_t>(src) : *src);
  const uint64_t bits = InOrder<kOrder>(Later<kOrder>(Earlier<kOrder>(window, srcPhase), dstPhase));
  const uint64_t mask = InOrder<kOrder>(Later<kOrder>(~Later<kOrder>(UINT64_MAX, count), dstPhase));
  *dst = (*dst & ~mask) | (bits & mask);
}

// Fills kBytes of dst. The phase is not 0, so the bits reach into one more byte of src.
template <BitOrder kOrder, int kBytes>
VEK_INLINE void CopyShiftedWord(const uint8_t* src, int phase, uint8_t* dst) {
  using Word = std::make_unsigned_t<simd::IntOfSize<kBytes>>;
  const uint64_t word = InOrder<kOrder>(simd::Load<Word>(src)), next = InOrder<kOrder>(src[kBytes]);
  simd::Store<Word>(dst, InOrder<kOrder>(Earlier<kOrder>(word, phase) | Later<kOrder>(next, 8 * kBytes - phase)));
}

template <BitOrder kOrder>
void CopyWholeBytes(const uint8_t* src, int phase, uint8_t* dst, size_t bytes) {
  if (phase == 0) return CopyBytes(src, dst, bytes);
  // The word one byte further on brings the bits that the shift lets in: four words at a time from two loads.
  for (; bytes >= sizeof(Words); bytes -= sizeof(Words), src += sizeof(Words), dst += sizeof(Words)) {
    const Words word = InOrder<kOrder>(simd::Load<Words>(src)), next = InOrder<kOrder>(simd::Load<Words>(src + 1));
    simd::Store(dst, InOrder<kOrder>(Earlier<kOrder>(word, phase) | Later<kOrder>(next, 8 - phase)));
  }
  for (; bytes >= 8; bytes -= 8, src += 8, dst += 8) CopyShiftedWord<kOrder, 8>(src, phase, dst);
  ForEachPiece<4>(bytes, [=](auto size, size_t done) { CopyShiftedWord<kOrder, size>(src + done, phase, dst + done); });
}

template <BitOrder kOrder>
VekResult CopyBits(const uint8_t* src, int srcBitOffset, uint8_t* dst, int dstBitOffset, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (srcBitOffset < 0 || dstBitOffset < 0) return vekResultBadLength;
  int phase = srcBitOffset % 8;
  if (const int dstPhase = dstBitOffset % 8) {
    const int head = std::min(len, 8 - dstPhase);
    MergeBits<kOrder>(src, phase, dst++, dstPhase, head);
    src += (phase + head) / 8, phase = (phase + head) % 8, len -= head;
  }
  CopyWholeBytes<kOrder>(src, phase, dst, len / 8);
  if (len % 8) MergeBits<kOrder>(src + len / 8, phase, dst + len / 8, 0, len % 8);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksCopyBE_1u(const uint8_t* src, int srcBitOffset, uint8_t* dst, int dstBitOffset, int len) {
  return vek::CopyBits<vek::kLowFirst>(src, srcBitOffset, dst, dstBitOffset, len);
}
VekResult veksCopyLE_1u(const uint8_t* src, int srcBitOffset, uint8_t* dst, int dstBitOffset, int len) {
  return vek::CopyBits<vek::kHighFirst>(src, srcBitOffset, dst, dstBitOffset, len);
}
