/*
 * Reads and changes the settings of a transform descriptor through plain functions, which
 * kDescriptorMethods gathers into one table. Pointers to members as template arguments let one
 * body serve both input and output. The functions share no state but the descriptor; new strides
 * or a changed scale call its uncommitEntry before the fields are written. Bad arguments are
 * detected before any write, so DescBadArgument leaves the descriptor as it was.
 */
#include "transform/descriptor_methods.h"

#include <algorithm>

#include "core/copy.h"

namespace vek {
namespace {

using Desc = TransformDescriptor;

// The caller's array needs room for one more number than there are triples: with two, it receives
// offset, stride, stride.
template <int64_t Desc::*kOffset, int64_t DimTriple::*kStride>
DescriptorStatus DescGetStrides(const Desc* desc, int64_t* strides) {
  *strides++ = desc->*kOffset;
  for (const DimTriple& dim : desc->dims.Triples()) *strides++ = dim.*kStride;
  return DescOk;
}

template <int64_t Desc::*kOffset, int64_t DimTriple::*kStride>
DescriptorStatus DescSetStrides(Desc* desc, const int64_t* strides) {
  // Unlike in DescSetScale, this happens even if the new strides equal the old ones.
  desc->uncommitEntry(desc);
  desc->*kOffset = *strides++;
  for (DimTriple& dim : desc->dims.Triples()) dim.*kStride = *strides++;
  return DescOk;
}

DescriptorStatus DescGetLengths(const Desc* desc, int64_t* lengths) {
  for (const DimTriple& dim : desc->dims.Triples()) *lengths++ = dim.length;
  return DescOk;
}

// With a larger buffer, the bytes past kLabelBytes stay untouched.
DescriptorStatus DescGetLabel(const Desc* desc, void* label, uint64_t bytes) {
  CopyBytes(desc->label, label, std::min<uint64_t>(bytes, kLabelBytes));
  return DescOk;
}

DescriptorStatus DescSetLabel(Desc* desc, const void* label, uint64_t bytes, int fill) {
  // Every byte of the label is rewritten, so nothing of a longer, earlier one remains. With bytes
  // at 3, indices 0 to 2 come from the caller and the rest are fill.
  for (uint64_t i = 0; i < kLabelBytes; ++i) desc->label[i] = i < bytes ? static_cast<const uint8_t*>(label)[i] : fill;
  return DescOk;
}

// Getter and setter both resolve the id here, and a null member pointer marks an unknown one.
double Desc::*ScaleField(ScaleId id) {
  if (id == ForwardScaleId) return &Desc::fwdScale;
  return id == BackwardScaleId ? &Desc::bwdScale : nullptr;
}

DescriptorStatus DescGetScale(const Desc* desc, double* scale, ScaleId id) {
  const auto field = ScaleField(id);
  if (!field) return DescBadArgument;
  *scale = desc->*field;
  return DescOk;
}

DescriptorStatus DescSetScale(Desc* desc, ScaleId id, double scale) {
  const auto field = ScaleField(id);
  if (!field) return DescBadArgument;
  // The comparison must precede the store. Setting 1.0 over 1.0 keeps a commit, while 0.5 over 1.0
  // drops it.
  if (desc->*field != scale) desc->uncommitEntry(desc);
  desc->*field = scale;
  return DescOk;
}

template <int64_t DimTriple::*kField>
DescriptorStatus DescGetBatch(const Desc* desc, int64_t* value) {
  *value = desc->Batch().*kField;
  return DescOk;
}

template <int64_t DimTriple::*kField>
DescriptorStatus DescSetBatch(Desc* desc, int64_t value) {
  desc->Batch().*kField = value;
  return DescOk;
}

DescriptorStatus DescSetCount(Desc* desc, int64_t count) {
  return count == 0 ? DescBadArgument : DescSetBatch<&DimTriple::length>(desc, count);
}

// The hook is optional: without one, the caller counts as outside any parallel region.
bool InParallelRegion(const Desc* desc) {
  return desc->services->inParallelRegion && desc->services->inParallelRegion();
}

// After a commit the limit is asked for on each call, so the answer can change: 8 workers under a
// limit of 4 give 4.
DescriptorStatus DescGetThreads(const Desc* desc, int64_t* threads) {
  if (desc->state == StateCommitted) {
    const auto limit = desc->services->workerLimit;
    *threads = limit ? std::min(desc->workerCount, limit()) : desc->workerCount;
  } else {
    *threads = InParallelRegion(desc) ? 1 : desc->requestedThreads;
  }
  return DescOk;
}

DescriptorStatus DescSetThreads(Desc* desc, int64_t threads) {
  if (threads < 0) return DescBadArgument;
  // Inside a parallel region the 1 is stored, so it still holds after the region ends. Zero is
  // accepted.
  desc->requestedThreads = InParallelRegion(desc) ? 1 : std::min<int64_t>(threads, INT32_MAX);
  return DescOk;
}

DescriptorStatus DescGetRank(const Desc* desc, int64_t* rank) {
  *rank = desc->dims.count;
  return DescOk;
}

}  // namespace

// A distance is the batch triple's stride and the count is its length, so the same templates serve
// both.
constinit const DescriptorMethods kDescriptorMethods{
    .commit = DescCommit,
    .commitAlt = DescCommit,
    .getInStrides = DescGetStrides<&Desc::inOffset, &DimTriple::inStride>,
    .getOutStrides = DescGetStrides<&Desc::outOffset, &DimTriple::outStride>,
    .setInStrides = DescSetStrides<&Desc::inOffset, &DimTriple::inStride>,
    .setOutStrides = DescSetStrides<&Desc::outOffset, &DimTriple::outStride>,
    .getLengths = DescGetLengths,
    .getLabel = DescGetLabel,
    .setLabel = DescSetLabel,
    .getScale = DescGetScale,
    .setScale = DescSetScale,
    .copy = DescCopy,
    .getInDistance = DescGetBatch<&DimTriple::inStride>,
    .getOutDistance = DescGetBatch<&DimTriple::outStride>,
    .getCount = DescGetBatch<&DimTriple::length>,
    .setInDistance = DescSetBatch<&DimTriple::inStride>,
    .setOutDistance = DescSetBatch<&DimTriple::outStride>,
    .setCount = DescSetCount,
    .getThreads = DescGetThreads,
    .setThreads = DescSetThreads,
    .getRank = DescGetRank,
};

}  // namespace vek
