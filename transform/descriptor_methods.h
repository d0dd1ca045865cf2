// The table of operations through which a descriptor is configured and committed.
#pragma once

#include <cstdint>

#include "transform/descriptor.h"

namespace vek {

enum ScaleId : uint32_t { ForwardScaleId = 4, BackwardScaleId = 5 };

// New strides or a new scale uncommit the descriptor. What the other setters store waits for the next commit.
struct DescriptorMethods {
  using Desc = TransformDescriptor;

  DescriptorStatus (*commit)(Desc*);
  DescriptorStatus (*commitAlt)(Desc*);

  // An array of strides is the offset of the first element, and then a stride for each dimension.
  DescriptorStatus (*getInStrides)(const Desc*, int64_t* strides);
  DescriptorStatus (*getOutStrides)(const Desc*, int64_t* strides);
  DescriptorStatus (*setInStrides)(Desc*, const int64_t* strides);
  DescriptorStatus (*setOutStrides)(Desc*, const int64_t* strides);
  DescriptorStatus (*getLengths)(const Desc*, int64_t* lengths);

  // At most kLabelBytes move. A shorter label is padded with fill.
  DescriptorStatus (*getLabel)(const Desc*, void* label, uint64_t bytes);
  DescriptorStatus (*setLabel)(Desc*, const void* label, uint64_t bytes, int fill);

  // DescBadArgument for an unknown id.
  DescriptorStatus (*getScale)(const Desc*, double* scale, ScaleId id);
  DescriptorStatus (*setScale)(Desc*, ScaleId id, double scale);

  DescriptorStatus (*copy)(const Desc*, Desc** out, const DescriptorArenas* arenas);

  // The batch. A count of 0 is DescBadArgument.
  DescriptorStatus (*getInDistance)(const Desc*, int64_t* distance);
  DescriptorStatus (*getOutDistance)(const Desc*, int64_t* distance);
  DescriptorStatus (*getCount)(const Desc*, int64_t* count);
  DescriptorStatus (*setInDistance)(Desc*, int64_t distance);
  DescriptorStatus (*setOutDistance)(Desc*, int64_t distance);
  DescriptorStatus (*setCount)(Desc*, int64_t count);

  // The workers asked for or, once committed, those in use. A negative number is DescBadArgument.
  DescriptorStatus (*getThreads)(const Desc*, int64_t* threads);
  DescriptorStatus (*setThreads)(Desc*, int64_t threads);

  DescriptorStatus (*getRank)(const Desc*, int64_t* rank);
};

extern const DescriptorMethods kDescriptorMethods;

}  // namespace vek
