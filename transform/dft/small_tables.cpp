/*
 * Builds the tables that lead from a length to its straight-line kernel, for each pairing of float
 * or double with a direction. MakeTable fills one table per data layout during constant
 * initialisation, so a lookup needs no set-up call and does not depend on the order of static
 * initialisers.
 */
#include "transform/dft/small_tables.h"

#include <bit>

#include "transform/dft/small_kernels.h"
#include "transform/fft/small_kernels.h"

namespace vek {
namespace {

// The powers of two come from the FFT. A kernel's `factor` is deduced from the table that it goes into.
template <class Table, template <class, Direction, int> class Fft, template <class, Direction, int> class Dft, class T,
          Direction kDir>
constexpr Table MakeTable() {
  Table table{};
  simd::Unroll<kMaxSmallDftLength>([&](auto i) {
    constexpr unsigned n = i + 1;
    // Length 8 becomes FFT order 3 and length 1 order 0, whereas length 12 is passed to Dft as it
    // is.
    if constexpr (std::has_single_bit(n)) {
      table.unscaled[i] = &Fft<T, kDir, std::countr_zero(n)>::Unscaled;
      table.scaled[i] = &Fft<T, kDir, std::countr_zero(n)>::Scaled;
    } else {
      table.unscaled[i] = &Dft<T, kDir, n>::Run;
      table.scaled[i] = &Dft<T, kDir, n>::Run;
    }
  });
  return table;
}

}  // namespace

template <class T, Direction kDir>
constinit const DftSmallComplexTable<T> DftSmallKernelTables<T, kDir>::kComplex =
    MakeTable<DftSmallComplexTable<T>, FftSmall, dft::SmallComplex, T, kDir>();
template <class T, Direction kDir>
constinit const DftSmallSplitTable<T> DftSmallKernelTables<T, kDir>::kSplit =
    MakeTable<DftSmallSplitTable<T>, FftSmallSplit, dft::SmallSplit, T, kDir>();
template <class T, Direction kDir>
constinit const DftSmallRealTable<T> DftSmallKernelTables<T, kDir>::kReal =
    MakeTable<DftSmallRealTable<T>, FftSmallReal, dft::SmallReal, T, kDir>();

// The header declares these four extern, so its other users link against the definitions emitted
// here.
template struct DftSmallKernelTables<float, kForward>;
template struct DftSmallKernelTables<float, kInverse>;
template struct DftSmallKernelTables<double, kForward>;
template struct DftSmallKernelTables<double, kInverse>;

}  // namespace vek
