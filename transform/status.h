// What the descriptor's operations and its backends report, and how that meets the library's result codes.
#pragma once

#include <cstdint>

#include "veks/types.h"

namespace vek {

enum DescriptorStatus : uint32_t {
  DescOk = 0,
  DescNoMemory = 1,
  DescMismatch = 2,  // Like DescBadDescriptor it has a result code, but no backend here returns it.
  DescBadArgument = 3,
  DescBadDescriptor = 5,
  DescBadFormat = 6,
  DescInternal = 7,

  // The backend does not take this configuration. Only the first of the three is an error when all decline.
  BackendRefused = 100,
  BackendRefusedQuietly = 101,
  BackendRefusedLast = 102,
};

constexpr DescriptorStatus DescStatusFromEngine(VekResult result) {
  switch (result) {
    case vekResultOk:
      return DescOk;
    case vekResultIndexOverflow:
      return DescNoMemory;
    case vekResultNullPointer:
      return DescBadArgument;
    default:
      return DescInternal;
  }
}

constexpr VekResult VekResultFromDescStatus(DescriptorStatus status) {
  // The hint keeps a successful transform out of the jump table that g++ makes of the rest.
  if (__builtin_expect(status, DescOk) == DescOk) return vekResultOk;
  if (status >= BackendRefused && status <= BackendRefusedLast) return vekResultOk;
  if (status == DescNoMemory || status == DescBadArgument || status == DescBadDescriptor) return vekResultNullPointer;
  return status == DescMismatch ? vekResultRecordMismatch : vekResultTransformFailure;
}

}  // namespace vek
