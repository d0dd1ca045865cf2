/*
 * Sizes and builds FFT and DFT setup records by running one sequence, create then scale and
 * commit, in two passes. The size pass runs it on a scratch descriptor over counting arenas, and
 * the arena cursors become the reported sizes. The build pass runs it over the caller's memory,
 * with the plan arena starting right behind the record's header. Both must make the same requests
 * in the same order, or the build could outgrow the reported sizes.
 */
#include "transform/setup_record.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "transform/descriptor_methods.h"

namespace vek {
namespace {

// Moves the arenas from the stack into the setup record, where the descriptor can go on pointing to them. The size
// pass only counts their blocks.
void KeepArenas(TransformDescriptor* desc) {
  const DescriptorArenas& arenas = *desc->arenas;
  uint8_t* const contextBlock = arenas.spec->Take(sizeof(DescriptorArenas));
  uint8_t* const specBlock = arenas.spec->Take(sizeof(Arena));
  uint8_t* const initBlock = arenas.spec->Take(sizeof(Arena));
  // Returning before the three requests above would leave their bytes out of the count.
  if (arenas.mode == SizePass) return;
  // The arenas are copied after the requests, so the cursors of the copies already lie beyond
  // these blocks. Without the copies the descriptor would point into SetupInit's stack frame after
  // it returns.
  desc->arenas = new (contextBlock)
      DescriptorArenas{new (specBlock) Arena(*arenas.spec), new (initBlock) Arena(*arenas.init), nullptr, BuildPass};
}

// Both passes make the same requests, here and in the commit.
DescriptorStatus Create(SetupKind kind, int length, VekHint hint, const DescriptorArenas& arenas,
                        TransformDescriptor** desc) {
  if (DescriptorStatus status = kind.create(desc, length, &arenas)) return status;
  KeepArenas(*desc);
  (*desc)->hint = hint;
  (*desc)->options.storage = kind.storage;
  return DescOk;
}

// The scale has to be set before the commit. For length 4, scaling by N gives 1/4 in one
// direction, and by the square root 1/2 in both. Other flags leave the scales as they were.
DescriptorStatus ScaleAndCommit(TransformDescriptor* desc, int flag) {
  const double length = desc->dims.items[0].length;
  if (flag == vekFftScaleFwdByN) desc->fwdScale = 1 / length;
  if (flag == vekFftScaleInvByN) desc->bwdScale = 1 / length;
  if (flag == vekFftScaleBySqrtN) desc->fwdScale = desc->bwdScale = 1 / std::sqrt(length);
  return desc->methods->commit(desc);
}

VekResult Count(SetupKind kind, int length, int flag, VekHint hint, PlanSizes* counts) {
  CountingArenas arenas;
  ScratchDescriptor scratch;
  TransformDescriptor* desc = &scratch;
  DescriptorStatus status = Create(kind, length, hint, arenas, &desc);
  if (status == DescOk) status = ScaleAndCommit(desc, flag);
  if (status != DescOk) return VekResultFromDescStatus(status);

  const int64_t spec = arenas.spec->cursor, init = arenas.init->cursor, work = arenas.work->cursor;
  // Keeps kRecordAlignment in reserve below INT_MAX for the alignment slack added to the plan
  // size.
  if (std::max({spec, init, work}) > INT_MAX - kRecordAlignment) return vekResultSizeOverflow;
  *counts = {spec, init, work};
  return vekResultOk;
}

}  // namespace

VekResult SetupGetSize(SetupKind kind, int length, int flag, VekHint hint, int workSlack, int* specSize, int* initSize,
                       int* workSize) {
  PlanSizes counts;
  const VekResult result = Count(kind, length, flag, hint, &counts);
  *specSize = WithSlack(counts.plan);
  *initSize = counts.init;
  *workSize = counts.work + workSlack;
  return result;
}

VekResult SetupRefusal(SetupKind kind, int length, int flag, VekHint hint) {
  if (!IsScalingFlag(flag)) return vekResultBadScalingFlag;
  PlanSizes counts;
  return Count(kind, length, flag, hint, &counts);
}

// The descriptor is stored once creation succeeds, before the commit, whose status becomes the
// result.
VekResult SetupInit(SetupKind kind, uint32_t identifier, int length, int flag, VekHint hint, SetupRecord* setup,
                    uint8_t* initMem) {
  setup->identifier = identifier;
  Arena spec = Arena::Over(setup + 1), init = Arena::Over(initMem);
  const DescriptorArenas arenas{&spec, &init, nullptr, BuildPass};
  TransformDescriptor* desc = nullptr;
  if (DescriptorStatus status = Create(kind, length, hint, arenas, &desc)) return VekResultFromDescStatus(status);
  setup->descriptor = desc;
  return VekResultFromDescStatus(ScaleAndCommit(desc, flag));
}

}  // namespace vek
