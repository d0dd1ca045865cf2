/*
 * Creates, copies, commits and tears down transform descriptors. Creation and copying take the
 * record and its dimension arrays from the arenas, and the size pass follows the same path with
 * the caller's scratch record, so that both passes count alike. DescCommit refreshes the working
 * fields and offers the descriptor to its backends, which can record success through DescInstall;
 * DescUncommit undoes that, and DescDestroy runs it before releasing the arrays.
 */
#include "transform/descriptor.h"

#include <new>

#include "core/fill.h"
#include "transform/descriptor_methods.h"

namespace vek {
namespace {

constexpr TransformServices kServices{.defaultLimit = ServicesDefaultLimit};

// A descriptor with every field at its default, or null without memory. The size pass counts one, and uses scratch.
TransformDescriptor* TakeDescriptor(TransformDescriptor* const* scratch, const DescriptorArenas* arenas) {
  // Taken before the pass is tested, so that the size pass counts it too.
  uint8_t* const memory = arenas->spec->Take(kDescriptorBytes);
  if (arenas->mode == SizePass) return *scratch;
  if (!memory) return nullptr;
  // Also clears the bytes beyond the fields, which the constructor leaves alone.
  ZeroBytes(memory, kDescriptorBytes);
  return new (memory) TransformDescriptor;
}

void TakeWorkingCopy(TransformDescriptor* desc) {
  desc->levelFwdScale = desc->fwdScale;
  desc->levelInvScale = desc->bwdScale;
  desc->levelFwdScale32 = static_cast<float>(desc->fwdScale);
  desc->levelInvScale32 = static_cast<float>(desc->bwdScale);
  desc->workingRank = desc->dims.count;
  // With rank 0 there is no first item to read.
  if (desc->dims.count > 0) {
    const DimTriple& first = desc->dims.items[0];
    desc->length = first.length, desc->inStride = first.inStride, desc->outStride = first.outStride;
  }
  const DimTriple& batch = desc->Batch();
  desc->transformCount = batch.length, desc->inDistance = batch.inStride, desc->outDistance = batch.outStride;
  desc->workerCount = 1;
}

void ClearCommitment(TransformDescriptor* desc) {
  desc->fwdCompute = desc->invCompute = nullptr;
  desc->state = StateUncommitted;
}

}  // namespace

DescriptorStatus DescCreate(TransformDescriptor** out, TransformPrecision precision, TransformDomain domain,
                            int32_t rank, const int64_t* lengths, const DescriptorArenas* arenas) {
  TransformDescriptor* const desc = TakeDescriptor(out, arenas);
  if (!desc) return DescNoMemory;
  if (DimArrayAlloc(&desc->dims, rank, arenas) || DimArrayAlloc(&desc->counts, 1, arenas)) {
    // uncommitEntry is still null in a new record, so this releases the arrays and nothing else.
    DescDestroy(desc);
    return DescNoMemory;
  }

  uint64_t stride = 1;  // Unsigned, because nothing bounds the product.
  // Lengths 4, 3 and 5 give strides 1, 4 and 12.
  for (int32_t i = 0; i < rank; ++i) {
    desc->dims.items[i] = {lengths[i], static_cast<int64_t>(stride), static_cast<int64_t>(stride)};
    stride *= lengths[i];
  }
  desc->Batch() = {1, 0, 0};

  desc->arenas = arenas;
  desc->methods = &kDescriptorMethods;
  desc->services = &kServices;
  desc->uncommitEntry = DescUncommit;
  desc->destroyEntry = DescDestroy;
  desc->domain = domain;
  desc->precision = precision;
  desc->rank = rank;
  *out = desc;
  return DescOk;
}

DescriptorStatus DescCopy(const TransformDescriptor* desc, TransformDescriptor** out, const DescriptorArenas* arenas) {
  TransformDescriptor* const copy = TakeDescriptor(out, arenas);
  if (!copy) return DescNoMemory;
  if (DimArrayCopy(&copy->dims, desc->dims, DimCopyWhole, arenas) ||
      DimArrayCopy(&copy->counts, desc->counts, DimCopyWhole, arenas)) {
    DescDestroy(copy);
    return DescNoMemory;
  }

  using D = TransformDescriptor;
  const auto copyFields = [&](auto... field) { ((copy->*field = desc->*field), ...); };
  // Fields not named in these lists keep the defaults of a new record, so a new configuration
  // field must be added here to be copied.
  copyFields(&D::magic, &D::backendList, &D::methods, &D::services, &D::uncommitEntry, &D::destroyEntry);
  copyFields(&D::domain, &D::precision, &D::rank, &D::inOffset, &D::outOffset, &D::fwdScale, &D::bwdScale, &D::options,
             &D::requestedThreads);
  copyFields(&D::dataPointerCount, &D::workingRank, &D::transformCount, &D::inDistance, &D::outDistance);
  copy->arenas = arenas;
  *out = copy;
  return DescOk;
}

DescriptorStatus DescCommit(TransformDescriptor* desc) {
  // Repeated at each commit, so it picks up configuration changes made since the last one.
  TakeWorkingCopy(desc);

  // A failure moves on to the next backend as a refusal does.
  DescriptorStatus status = DescOk;
  for (BackendList backend = desc->backendList; backend && *backend; ++backend) {
    status = (*backend)->commit(*backend, desc);
    if (status == DescOk) break;
  }
  // Only the last status survives: if one backend runs out of memory and the next refuses, the
  // caller sees DescBadArgument. An empty list leaves DescOk.
  return status == BackendRefused ? DescBadArgument : status;
}

DescriptorStatus DescUncommit(TransformDescriptor* desc) {
  // With DescDestroy as its entry, the next level first uncommits itself, and so the levels beyond
  // it.
  if (desc->nextLevel) desc->nextLevel->destroyEntry(desc->nextLevel);
  desc->nextLevel = nullptr;

  const BackendMethods* const backend = desc->committedBackend;
  // Must come before committedBackend is cleared, because DescRelease compares against it. The
  // returned status is ignored.
  if (backend && backend->release) backend->release(backend, desc);
  desc->committedBackend = nullptr;

  if (desc->veryLongPlan && desc->veryLongCleanup) {
    // Runs while both pointers are still set, so it can find the plan.
    desc->veryLongCleanup(desc);
    desc->veryLongPlan = nullptr;
    desc->veryLongCleanup = nullptr;
  }

  desc->workBytes = desc->maxWorkBytes = 0;
  desc->levelWord = 0;
  desc->flags &= ~kFlagOneDimension;
  ClearCommitment(desc);
  return DescOk;
}

void DescDestroy(TransformDescriptor* desc) {
  if (!desc) return;
  if (desc->uncommitEntry) desc->uncommitEntry(desc);
  DimArrayRelease(&desc->dims);
  DimArrayRelease(&desc->counts);
}

void DescInstall(const BackendMethods* backend, TransformDescriptor* desc, ComputeEntry forward, ComputeEntry inverse) {
  desc->committedBackend = backend;
  desc->fwdCompute = forward;
  desc->invCompute = inverse;
  desc->state = StateCommitted;
}

DescriptorStatus DescRelease(const BackendMethods* backend, TransformDescriptor* desc) {
  // A backend that does not hold the commitment gets an error and changes nothing.
  if (desc->committedBackend != backend) return DescInternal;
  ClearCommitment(desc);
  return DescOk;
}

DescriptorStatus LevelFwdThroughCompute(const void* src, void* dst, const TransformDescriptor* level, uint8_t*) {
  // The compute entry takes pointers to non-const, hence the cast. The caller's work memory is not
  // passed on: the entry gets null.
  return level->fwdCompute(level, const_cast<void*>(src), dst, nullptr, nullptr, nullptr);
}

DescriptorStatus LevelInvThroughCompute(const void* src, void* dst, const TransformDescriptor* level, uint8_t*) {
  return level->invCompute(level, const_cast<void*>(src), dst, nullptr, nullptr, nullptr);
}

bool ClassifyScaleFactors(const TransformDescriptor* desc, VekFftScaling* code) {
  const bool forward = desc->fwdScale != 1, inverse = desc->bwdScale != 1;
  // Factors 0.5 and 0.25 fail here with code untouched; 0.5 both ways gives vekFftScaleBySqrtN,
  // and 0.25 forward alone gives vekFftScaleFwdByN.
  if (forward && inverse && desc->fwdScale != desc->bwdScale) return false;
  if (code && forward) *code = inverse ? vekFftScaleBySqrtN : vekFftScaleFwdByN;
  if (code && !forward) *code = inverse ? vekFftScaleInvByN : vekFftScaleNone;
  return true;
}

void SetDimensionFlags(TransformDescriptor* desc) {
  // Both bits are cleared first, so a rank of 3 or more leaves neither set.
  desc->flags &= ~(kFlagOneDimension | kFlagTwoDimensions);
  if (desc->workingRank == 1) desc->flags |= kFlagOneDimension;
  if (desc->workingRank == 2) desc->flags |= kFlagTwoDimensions;
  desc->workerCount = 1;
}

}  // namespace vek
