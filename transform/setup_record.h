// The setup record of the exported FFT and DFT: an identifier, and a committed descriptor with all that it points to.
#pragma once

#include <cstdint>

#include "core/record_layout.h"
#include "transform/descriptor.h"
#include "transform/dft/setup.h"
#include "transform/one_dim_backend.h"

namespace vek {

// It lies at a multiple of 64, and the arena `spec` follows at once: the descriptor, its triples, the arenas' own
// records and then the backend's. The arena is counted without this header; the backends leave that much of it unused.
struct SetupRecord {
  uint32_t identifier;
  const TransformDescriptor* descriptor;
};

// A kind, as far as setting it up goes.
struct SetupKind {
  DescriptorStatus (*create)(TransformDescriptor** out, int64_t length, const DescriptorArenas* arenas);
  ComplexStorage storage;
};

template <class K>
inline constexpr SetupKind kSetupKind{DescCreateOfKind<K>, K::kSplit ? StorageSplit : StorageInterleaved};

// Runs the size pass for a valid flag, and reports its counts with room to align the record, and with workSlack more.
// After a failure, or vekResultSizeOverflow, the counts are taken as 0.
VekResult SetupGetSize(SetupKind kind, int length, int flag, VekHint hint, int workSlack, int* specSize, int* initSize,
                       int* workSize);

// What the size query refuses for a length and flag, with its code; an Init asks this before it writes anything, since
// its caller's memory holds no more than the query reported.
[[nodiscard]] VekResult SetupRefusal(SetupKind kind, int length, int flag, VekHint hint);

// Runs the build pass, for a case that SetupRefusal accepts. The identifier is written whatever happens.
VekResult SetupInit(SetupKind kind, uint32_t identifier, int length, int flag, VekHint hint, SetupRecord* setup,
                    uint8_t* initMem);

[[nodiscard]] VEK_INLINE VekResult CheckSetup(const SetupRecord* setup, uint32_t identifier) {
  if (!setup) [[unlikely]]
    return vekResultNullPointer;
  if (IdentifierOf(setup) != identifier) [[unlikely]]
    return vekResultRecordMismatch;
  return vekResultOk;
}

// Null if another backend has committed the descriptor.
template <class K>
VEK_INLINE const TransformHandles<K>* HandlesOf(const TransformDescriptor* desc) {
  const void* const record = desc->backendRecord;
  return record && IdentifierOf(record) == K::kTag ? static_cast<const TransformHandles<K>*>(record) : nullptr;
}

// The way to any other backend. The arrays are those of a driver.
template <class K, Direction kDir, RealFormat kFormat>
VekResult RunThroughCompute(const TransformDescriptor* desc, uint8_t* work, const auto*... arrays) {
  void* args[4] = {const_cast<void*>(static_cast<const void*>(arrays))...};
  uint64_t format = PackedFormatOf(kFormat);
  if constexpr (K::kReal) args[2] = &format;
  const ComputeEntry compute = kDir == kForward ? desc->fwdCompute : desc->invCompute;
  return VekResultFromDescStatus(compute(desc, args[0], args[1], args[2], args[3], work));
}

}  // namespace vek
