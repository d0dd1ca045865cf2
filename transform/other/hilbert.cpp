// The analytic signal through the DFT: the half spectrum of the real signal, its positive bins doubled and the
// negative ones cleared, and back.
#include "veks/hilbert.h"

#include <algorithm>
#include <cstring>

#include "core/checks.h"
#include "core/complex_parts.h"
#include "core/fill.h"
#include "core/record_layout.h"
#include "veks/dft.h"

namespace vek::hilbert {
namespace {

// "EAMC" in memory order.
constexpr uint32_t kTag = 0x434D4145;

// The DFTs leave the inverse scaled by 1/N and the forward as it is.
constexpr int kFlag = vekFftScaleInvByN;

// The setup's first bytes, at the caller's address, which may be odd: they are read and written whole.
struct Header {
  uint32_t tag;  // Written last by Init, and cleared first.
  int32_t length;
  int32_t workNeed;  // The largest init or work size of the two DFTs; for the record alone.
  uint32_t hint;
  VekDftSetup *complexSetup, *realSetup;
};
static_assert(sizeof(Header) == 32);

// The DFT setups follow the header, which begins at a multiple of this, and so does the work buffer.
constexpr int kBufferAlignment = 16;

Header ReadHeader(const VekHilbertSetup* spec) {
  Header header;
  std::memcpy(&header, spec, sizeof header);
  return header;
}
void WriteHeader(VekHilbertSetup* spec, const Header& header) { std::memcpy(spec, &header, sizeof header); }

struct DftSizes {
  int specC, initC, workC, specR, initR, workR;

  int BufferNeed() const { return std::max({initC, workC, initR, workR}); }
};

[[nodiscard]] VekResult QueryDfts(int len, VekHint hint, DftSizes* sizes) {
  if (VekResult error = veksDFTGetSize_C_32fc(len, kFlag, hint, &sizes->specC, &sizes->initC, &sizes->workC))
    return error;
  return veksDFTGetSize_R_32f(len, kFlag, hint, &sizes->specR, &sizes->initR, &sizes->workR);
}

// The sizes of both blocks, or what the size query refuses.
[[nodiscard]] VekResult QuerySizes(int len, VekHint hint, DftSizes* sizes, int* specSize, int* bufferSize) {
  if (VekResult error = QueryDfts(len, hint, sizes)) return error;
  const int64_t spec = WithSlack(int64_t{sizeof(Header)} + sizes->specC + sizes->specR, kBufferAlignment);
  const int64_t buffer = WithSlack(sizes->BufferNeed(), kBufferAlignment);
  return ReportSizes({{spec, specSize}, {buffer, bufferSize}});
}

VekResult GetSize(int len, VekHint hint, int* specSize, int* bufferSize) {
  if (VekResult error = CheckVectors(len, specSize, bufferSize)) return error;
  DftSizes sizes;
  return QuerySizes(len, hint, &sizes, specSize, bufferSize);
}

// The block was sized by the query, so what the query refuses is refused before anything but the header is written.
// The header is cleared first, so that a failed Init leaves no setup behind.
VekResult Init(int len, VekHint hint, VekHilbertSetup* spec, uint8_t* buffer) {
  if (VekResult error = CheckVectors(len, spec, buffer)) return error;
  Header header{
      .tag = 0, .length = len, .workNeed = 0, .hint = uint32_t(hint), .complexSetup = nullptr, .realSetup = nullptr};
  WriteHeader(spec, header);
  DftSizes sizes;
  int specSize, bufferSize;
  if (VekResult error = QuerySizes(len, hint, &sizes, &specSize, &bufferSize)) return error;
  auto* const complexSetup = AlignUp<uint8_t>(spec, kBufferAlignment) + sizeof(Header);
  header.complexSetup = reinterpret_cast<VekDftSetup*>(complexSetup);
  header.realSetup = reinterpret_cast<VekDftSetup*>(complexSetup + sizes.specC);
  header.workNeed = sizes.BufferNeed();
  WriteHeader(spec, header);
  uint8_t* const scratch = AlignUp<uint8_t>(buffer, kBufferAlignment);
  if (VekResult error = veksDFTInit_C_32fc(len, kFlag, hint, header.complexSetup, scratch)) return error;
  if (VekResult error = veksDFTInit_R_32f(len, kFlag, hint, header.realSetup, scratch)) return error;
  header.tag = kTag;
  WriteHeader(spec, header);
  return vekResultOk;
}

// Bins 1 to ceil(N/2) - 1 are doubled, and those from floor(N/2) + 1 on cleared; bin 0 and an even N's middle bin
// stay as they are.
VekResult Transform(const float* src, Vek32fc* dst, VekHilbertSetup* spec, uint8_t* buffer) {
  if (VekResult error = CheckPointers(src, dst, spec, buffer)) return error;
  if (IdentifierOf(spec) != kTag) return vekResultRecordMismatch;
  const Header header = ReadHeader(spec);
  const int len = header.length;
  if (len < 3) {
    JoinParts(src, 0.0f, dst, len);
    return vekResultOk;
  }
  uint8_t* const work = AlignUp<uint8_t>(buffer, kBufferAlignment);
  if (VekResult error = veksDFTFwd_RToCCS_32f(src, AsParts(dst), header.realSetup, work)) return error;
  const int half = len / 2, doubled = half + len % 2 - 1;
  float* const positive = AsParts(dst + 1);
  simd::MapEach(
      positive, 2 * doubled, [](auto x) VEK_INLINE_LAMBDA { return x + x; }, positive);
  Zero(dst + half + 1, doubled);
  return veksDFTInv_CToC_32fc(dst, dst, header.complexSetup, work);
}

}  // namespace
}  // namespace vek::hilbert

VekResult veksHilbertGetSize_32f32fc(int len, VekHint hint, int* specSize, int* bufferSize) {
  return vek::hilbert::GetSize(len, hint, specSize, bufferSize);
}
VekResult veksHilbertInit_32f32fc(int len, VekHint hint, VekHilbertSetup* spec, uint8_t* buffer) {
  return vek::hilbert::Init(len, hint, spec, buffer);
}
VekResult veksHilbert_32f32fc(const float* src, Vek32fc* dst, VekHilbertSetup* spec, uint8_t* buffer) {
  return vek::hilbert::Transform(src, dst, spec, buffer);
}
