// The transform descriptor: one configured transform and, once a backend has committed it, the way to compute it.
//
// It is created, configured, and then committed: offered to each backend of its list until one takes it. It lives in
// the caller's memory, as does everything that it points to.
#pragma once

#include <cstdint>

#include "transform/arena.h"
#include "transform/dim_array.h"
#include "transform/status.h"
#include "veks/types.h"

namespace vek {

struct TransformDescriptor;
struct DescriptorMethods;

// The configuration codes share one numbering.
enum DescriptorState : uint32_t { StateCommitted = 30, StateUncommitted = 31 };
enum TransformDomain : uint32_t { DomainComplex = 32, DomainReal = 33 };
enum TransformPrecision : uint32_t { PrecisionSingle = 35, PrecisionDouble = 36 };
enum ComplexStorage : uint32_t { StorageInterleaved = 39, StorageSplit = 42 };
enum SpectrumStorage : uint32_t { SpectrumComplex = 39, SpectrumPacked = 40 };
enum TransformPlacement : uint32_t { PlacementInPlace = 43, PlacementOutOfPlace = 44 };
enum LongSplitMode : uint32_t { LongSplitDefault = 51, LongSplitInBuffers = 52 };
enum PackedFormat : uint32_t { PackedCcs = 54, PackedPack = 55, PackedPerm = 56 };

template <class T>
inline constexpr TransformPrecision kPrecisionOf = sizeof(T) == sizeof(float) ? PrecisionSingle : PrecisionDouble;

// Bits of a descriptor's flags, and of its options.
inline constexpr uint32_t kFlagOneDimension = 1, kFlagTwoDimensions = 2;
inline constexpr uint32_t OptionReuseInput = 16;

// Computes every transform of a committed descriptor. The four data arguments are
//   interleaved   src, dst
//   split         srcRe, srcIm, dstRe, dstIm
//   real          src, dst, a uint64_t that holds the PackedFormat
using ComputeEntry = DescriptorStatus (*)(const TransformDescriptor* desc, void* arg1, void* arg2, void* arg3,
                                          void* arg4, uint8_t* work);

// Transforms one contiguous line, for a caller that takes the descriptor as one dimension of a larger transform.
using LevelKernel = DescriptorStatus (*)(const void* src, void* dst, const TransformDescriptor* level, uint8_t* work);

// A backend is known by the address of this record. Its commit may decline, with BackendRefused.
struct BackendMethods {
  DescriptorStatus (*commit)(const BackendMethods* backend, TransformDescriptor* desc);
  DescriptorStatus (*release)(const BackendMethods* backend, TransformDescriptor* desc);
};

// Backends in the order in which they are tried, and then null.
using BackendList = const BackendMethods* const*;

// What a threading layer would offer the backends. Any member may be absent, and the library has no such layer.
struct TransformServices {
  using Chunk = DescriptorStatus (*)(int64_t worker, int64_t workerCount, const void* context);

  int (*workerLimit)() = nullptr;
  int (*defaultLimit)(int) = nullptr;
  DescriptorStatus (*parallelFor)(int64_t workerCount, Chunk chunk, const void* context) = nullptr;
  bool (*inParallelRegion)() = nullptr;
};

constexpr int ServicesDefaultLimit(int which) { return which == 1 ? 32768 : 1; }

inline constexpr uint32_t kDescriptorMagic = 0x544644;  // "DFT"
inline constexpr int kLabelBytes = 10;

// The part of the configuration that every level of a transform of several dimensions shares with the first.
struct TransformOptions {
  ComplexStorage storage = StorageInterleaved;
  SpectrumStorage spectrumStorage = SpectrumPacked;
  TransformPlacement placement = PlacementInPlace;
  PackedFormat packedFormat = PackedCcs;
  LongSplitMode longSplitMode = LongSplitDefault;
  uint32_t optionBits = 0;

  // Stored and copied; no backend reads them.
  uint32_t configCodeA = 42, configWordD = 48, configCodeE = 53, createWord = 1;
};

struct TransformDescriptor {
  // The commitment, written by the backend.
  ComputeEntry fwdCompute = nullptr, invCompute = nullptr;
  const BackendMethods* committedBackend = nullptr;
  void* backendRecord = nullptr;
  DescriptorState state = StateUncommitted;
  uint32_t dataPointerCount = 0;  // Of one compute call.
  uint32_t flags = 0;

  uint32_t magic = kDescriptorMagic;
  const DescriptorArenas* arenas = nullptr;
  BackendList backendList = nullptr;  // May be replaced before a commit.
  const DescriptorMethods* methods = nullptr;
  const TransformServices* services = nullptr;
  DescriptorStatus (*uncommitEntry)(TransformDescriptor*) = nullptr;
  void (*destroyEntry)(TransformDescriptor*) = nullptr;

  // The configuration.
  TransformDomain domain{};
  TransformPrecision precision{};
  int32_t rank = 0;
  DimArray dims;
  DimArray counts;  // One triple: the batch.
  int64_t inOffset = 0, outOffset = 0;
  double fwdScale = 1, bwdScale = 1;
  TransformOptions options;
  VekHint hint = vekHintDefault;
  int32_t requestedThreads = 0;
  uint8_t label[kLabelBytes] = {};

  // The working copy that a commit takes: the first dimension, the batch and the scales.
  int32_t workingRank = 0;
  int32_t workerCount = 0;
  int64_t length = 0, inStride = 0, outStride = 0;
  int64_t transformCount = 0, inDistance = 0, outDistance = 0;
  double levelFwdScale = 0, levelInvScale = 0;
  float levelFwdScale32 = 0, levelInvScale32 = 0;

  // The descriptor as one level, or dimension, of a larger transform.
  TransformDescriptor* nextLevel = nullptr;
  LevelKernel fwdKernel32 = nullptr, invKernel32 = nullptr, fwdKernel64 = nullptr, invKernel64 = nullptr;
  int64_t workBytes = 0, maxWorkBytes = 0;
  uint32_t levelWord = 0;
  void* veryLongPlan = nullptr;
  void (*veryLongCleanup)(TransformDescriptor*) = nullptr;

  // What the multi-dimensional backend adds to a level. The kernels and plans are of the descriptor's precision.
  TransformDescriptor* parentLevel = nullptr;
  int64_t levelIndex = 0, log2Length = 0, maxLength = 0;
  int64_t halfLength = 0;                      // length/2 + 1 on level 0, and the length on the others.
  int64_t runProduct = 0, halfRunProduct = 0;  // Of the lengths up to this level's; on level 0, of all.
  uint32_t dftPlanFlag = 0;
  const void *dftPlan = nullptr, *dftPlanReal = nullptr;
  LevelKernel realFwdKernel = nullptr, realInvKernel = nullptr;
  LevelKernel twoDimFwdKernel = nullptr, twoDimInvKernel = nullptr;  // If set, these replace the loops of rank 2.
  int64_t workArenaBytes = 0;                                        // Work memory that follows the maxWorkBytes.

  DimTriple& Batch() const { return *counts.items; }
};

// What a descriptor takes of the arena `spec`. The published sizes depend on it, so it does not follow the fields.
inline constexpr int kDescriptorBytes = 832;
static_assert(sizeof(TransformDescriptor) <= kDescriptorBytes);
static_assert(alignof(TransformDescriptor) <= 16, "it lies 16 bytes into a setup record");

// The record for a size pass to fill, which has no arena memory to take one from.
template <int kMaxRank = 1>
struct ScratchDescriptor : TransformDescriptor {
  DimTriple dimStorage[kMaxRank] = {}, countStorage = {};

  ScratchDescriptor() { dims.items = dimStorage, counts.items = &countStorage; }
  ScratchDescriptor(const ScratchDescriptor&) = delete;
};

// One transform of dense data, the first dimension varying fastest, with no backend list. In the size pass *out must
// point to a ScratchDescriptor already. The arenas must outlive the last commit.
DescriptorStatus DescCreate(TransformDescriptor** out, TransformPrecision precision, TransformDomain domain,
                            int32_t rank, const int64_t* lengths, const DescriptorArenas* arenas);

// An uncommitted descriptor of the same configuration, without the label and the hint. It is made in the given arenas
// and commits in them: those of a committed original still point at its plan.
DescriptorStatus DescCopy(const TransformDescriptor* desc, TransformDescriptor** out, const DescriptorArenas* arenas);

// Takes the working copy and tries the backends. Each commit takes memory anew, which the size pass must have counted.
DescriptorStatus DescCommit(TransformDescriptor* desc);

// Releases the further levels, the backend and the very long plan, where there are any.
DescriptorStatus DescUncommit(TransformDescriptor* desc);

// Ignores null.
void DescDestroy(TransformDescriptor* desc);

// For backends: the end of a successful commit, and a release that has nothing of its own to undo.
void DescInstall(const BackendMethods* backend, TransformDescriptor* desc, ComputeEntry forward, ComputeEntry inverse);
DescriptorStatus DescRelease(const BackendMethods* backend, TransformDescriptor* desc);

// The level kernels of a backend that has only compute entries.
DescriptorStatus LevelFwdThroughCompute(const void* src, void* dst, const TransformDescriptor* level, uint8_t* work);
DescriptorStatus LevelInvThroughCompute(const void* src, void* dst, const TransformDescriptor* level, uint8_t* work);

// The flag that scales the same directions as the descriptor, whatever its factors are; false if both directions are
// scaled, and differently. code may be null.
bool ClassifyScaleFactors(const TransformDescriptor* desc, VekFftScaling* code);

// Marks a descriptor of one dimension or of two in its flags, and gives it one worker.
void SetDimensionFlags(TransformDescriptor* desc);

// The hook of the very long transforms, which ignores whatever it is given.
constexpr void EmptyHook(const auto&...) {}

}  // namespace vek
