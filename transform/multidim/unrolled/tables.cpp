/*
 * Expands an index sequence into the two constant arrays, one for each direction, that lead from a
 * length to its unrolled kernel.
 */
#include "transform/multidim/unrolled/tables.h"

#include <utility>

#include "transform/multidim/unrolled/kernels.h"

namespace vek {
namespace {

template <int kEntry>
using KernelsAt = unrolled::Kernels<kEntry + UnrolledDftTables::kMinLength>;

template <class Entries>
struct Tables;

// Entry 0 is length 2 and entry 62 is length 64, so the 63 kernels and the null exactly fill the
// array's 64 places.
template <int... kEntry>
struct Tables<std::integer_sequence<int, kEntry...>> {
  static constexpr UnrolledDftTables::Table kForward{KernelsAt<kEntry>::UnrolledDftFwd_64fc..., nullptr};
  static constexpr UnrolledDftTables::Table kInverse{KernelsAt<kEntry>::UnrolledDftInv_64fc..., nullptr};
};

using AllLengths =
    Tables<std::make_integer_sequence<int, UnrolledDftTables::kMaxLength - UnrolledDftTables::kMinLength + 1>>;

}  // namespace

constinit const UnrolledDftTables::Table UnrolledDftTables::kForward = AllLengths::kForward;
constinit const UnrolledDftTables::Table UnrolledDftTables::kInverse = AllLengths::kInverse;

}  // namespace vek
