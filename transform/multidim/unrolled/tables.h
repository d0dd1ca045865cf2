// Straight-line transforms of 2 to 64 contiguous complex doubles: the level kernels of short dimensions.
//
//   forward   y_k = levelFwdScale · Σ x_j · exp(-2πi·jk/n)
//   inverse   y_k = levelInvScale · Σ x_j · exp(+2πi·jk/n)
//
// A kernel reads nothing else of its level, ignores the work buffer and cannot fail. It needs the alignment of a double
// and reads all of src before it writes, so that src and dst may overlap in any way.
#pragma once

#include <array>

#include "transform/descriptor.h"

namespace vek {

struct UnrolledDftTables {
  static constexpr int kMinLength = 2, kMaxLength = 64;

  // Entry n - kMinLength is the kernel of length n, and a null follows the last.
  using Table = std::array<LevelKernel, kMaxLength - kMinLength + 2>;
  static const Table kForward, kInverse;
};

}  // namespace vek
