/*
 * Turns a descriptor into a chain of levels, one for each dimension, and hands the finished chain
 * to a planner. The commit entry first undoes any earlier commit, and a recursion then creates and
 * links the further levels. At its deepest point geometry, scales and shared settings are filled
 * in for the whole chain, just before planning, because the products and the choice of the scale's
 * carrier need every level linked.
 */
#include "transform/multidim/commit.h"

#include <algorithm>
#include <bit>

#include "transform/multidim/plan.h"

namespace vek::multidim {
namespace {

constexpr int kMaxLog2Length = 31;

void SetGeometry(TransformLevel& top) {
  top.runProduct = top.halfRunProduct = 1;
  int64_t maxLength = 1, index = 0;
  TransformLevel* level = &top;
  for (const DimTriple& dim : top.dims.Triples()) {
    const uint64_t n = dim.length;  // Unsigned, because nothing bounds the products.
    level->levelIndex = index++;
    level->length = dim.length, level->inStride = dim.inStride, level->outStride = dim.outStride;
    level->halfLength = level == &top ? dim.length / 2 + 1 : dim.length;
    // For length 12 this gives 3, the power rounded down, and the next line sets the flag because
    // 12 is no power of two; length 8 gives 3 with the flag clear.
    level->log2Length = std::min<int>(std::bit_width(n), kMaxLog2Length + 1) - 1;
    level->dftPlanFlag = (n & (n - 1)) != 0;
    top.runProduct *= n;
    top.halfRunProduct *= static_cast<uint64_t>(level->halfLength);
    // The products include the level itself. Lengths 8, 6, 4 give 8, 48, 192, and for the half
    // spectrum, where only the top level is shortened, 5, 30, 120.
    level->runProduct = top.runProduct, level->halfRunProduct = top.halfRunProduct;
    maxLength = std::max(maxLength, dim.length);
    level = level->nextLevel;
  }
  for (level = &top; level; level = level->nextLevel) level->maxLength = maxLength;
}

void SetScales(TransformLevel& level, double forward, double inverse) {
  level.levelFwdScale = forward, level.levelFwdScale32 = static_cast<float>(forward);
  level.levelInvScale = inverse, level.levelInvScale32 = static_cast<float>(inverse);
}

// The shortest level above 1 carries the whole scale. The loops pass over levels of length 1.
void PlaceScales(TransformLevel& top) {
  TransformLevel* carrier = &top;
  for (TransformLevel* level = &top; level; level = level->nextLevel) {
    SetScales(*level, 1, 1);
    // With lengths 1, 8, 4 the carrier moves from the top to 8 and then to 4. Equal lengths keep
    // the earlier level, and if all are 1 the top carries the scale.
    if (level->length > 1 && (carrier->length == 1 || carrier->length > level->length)) carrier = level;
  }
  SetScales(*carrier, top.fwdScale, top.bwdScale);
}

void ShareConfiguration(TransformLevel& top) {
  const DimTriple batch = top.Batch();
  for (TransformLevel* level = &top; level; level = level->nextLevel) {
    level->workingRank = top.workingRank;
    level->transformCount = batch.length, level->inDistance = batch.inStride, level->outDistance = batch.outStride;
    level->inOffset = top.inOffset, level->outOffset = top.outOffset;
    level->options = top.options;
  }
}

using Planner = DescriptorStatus (*)(TransformLevel& top);

// Chains the levels of the dimensions from `index` on behind `last`, and then plans the whole. A size pass has no
// memory for levels: there each lives in one frame of this recursion, and is unlinked on the way out.
DescriptorStatus ChainAndPlan(TransformLevel& top, TransformLevel& last, int32_t index, Planner planner) {
  if (index >= top.workingRank) {
    SetGeometry(top);
    PlaceScales(top);
    ShareConfiguration(top);
    return planner(top);
  }

  ScratchDescriptor<> scratch;
  TransformLevel* level = &scratch;
  DescriptorStatus status = DescCreate(&level, top.precision, top.domain, 1, &top.dims.items[index].length, top.arenas);
  if (status) return status;
  last.nextLevel = level, level->parentLevel = &last;
  status = ChainAndPlan(top, *level, index + 1, planner);
  // Must wait until the planner has returned, and happens on failure as well, so that the chain
  // never points into a frame that is gone. Levels created in memory stay linked.
  if (level == &scratch) last.nextLevel = nullptr;
  return status;
}

}  // namespace

template <class T, TransformDomain kDomain>
DescriptorStatus MultiDimCommit(const BackendMethods*, TransformDescriptor* desc) {
  desc->uncommitEntry(desc);
  desc->workingRank = desc->dims.count;
  return ChainAndPlan(*desc, *desc, 1, MultiDimPlan<T, kDomain>);
}

template DescriptorStatus MultiDimCommit<float, DomainComplex>(const BackendMethods*, TransformDescriptor*);
template DescriptorStatus MultiDimCommit<float, DomainReal>(const BackendMethods*, TransformDescriptor*);
template DescriptorStatus MultiDimCommit<double, DomainComplex>(const BackendMethods*, TransformDescriptor*);
template DescriptorStatus MultiDimCommit<double, DomainReal>(const BackendMethods*, TransformDescriptor*);

}  // namespace vek::multidim
