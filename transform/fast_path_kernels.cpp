/*
 * Computes a transform of N1·N2 points as two passes of short column networks, four columns at a
 * time. The first pass leaves its results transposed in a separate matrix; the second multiplies
 * them by the twiddles and writes dst. The matrix must therefore be complete before the second
 * pass starts. FindFastPathSize hands out both passes as function pointers, instantiated for each
 * pair of factors and direction.
 */
#include "transform/fast_path_kernels.h"

#include <array>

#include "simd/memory.h"
#include "transform/fast_path_network.h"

namespace vek {
namespace {

using namespace fast_path;

template <int N1, int N2, Direction kDir>
void TransformIntoRows(const Vek32fc* src, Vek32fc* matrix) {
#pragma GCC unroll 1
  for (int column = 0; column < N2; column += kColumns, src += kColumns, matrix += kColumns * N1) {
    // A square of four outputs is transposed as soon as it is whole, which frees its registers. The counts fold away.
    std::array<Lanes, kColumns> squares[N1 / kColumns];
    // The network emits outputs q and N1 - q together, not in order, so each square counts its own
    // arrivals. With N1 = 8, output 5 of column 2 takes slot 1 of square 1 and lands at matrix[2·8
    // + 4 + 1].
    int filled[N1 / kColumns] = {};
    const auto store = [&](auto m1, Lanes value) VEK_INLINE_LAMBDA {
      constexpr int kSquare = m1 / kColumns;
      squares[kSquare][m1 % kColumns] = value;
      if (++filled[kSquare] < kColumns) return;
      auto rows = simd::Transpose(squares[kSquare]);
      simd::Unroll<kColumns>([&](auto row)
                                 VEK_INLINE_LAMBDA { simd::Store(matrix + row * N1 + kSquare * kColumns, rows[row]); });
    };
    Network<N1, kDir>([&](auto k1) VEK_INLINE_LAMBDA { return simd::LoadPinned<Lanes>(src + k1 * N2); }, store);
  }
}

// x·(c + i·s) forward, and x·(c - i·s) inverse.
template <Direction kDir>
VEK_INLINE Lanes Twiddle(Lanes x, const FastPathTwiddleBlock& block) {
  // With x = 1 + 2i, c = 0 and s = -1, cross is (-2, 1), and forward yields 2 - i.
  const Lanes cross = simd::SwapParts(x) * simd::Load<Lanes>(block.sin);
  return simd::MulAdd(x, simd::Load<Lanes>(block.cos), kDir == kForward ? -cross : cross);
}

template <int N1, int N2, Direction kDir>
void TwiddleAndTransform(const Vek32fc* matrix, Vek32fc* dst, const FastPathTwiddleBlock* twiddles) {
#pragma GCC unroll 1
  for (int column = 0; column < N1; column += kColumns, matrix += kColumns, dst += kColumns, twiddles += N2 - 1) {
    const auto load = [&](auto k2) VEK_INLINE_LAMBDA {
      const Lanes x = simd::LoadPinned<Lanes>(matrix + k2 * N1);
      // Row 0 has the factor 1 and no block, hence k2 - 1.
      return k2 == 0 ? x : Twiddle<kDir>(x, twiddles[k2 - 1]);
    };
    Network<N2, kDir>(load, [&](auto m2, Lanes value) VEK_INLINE_LAMBDA { simd::Store(dst + m2 * N1, value); });
  }
}

template <int N1, int N2>
constexpr FastPathSize kSize{N1,
                             N2,
                             {TransformIntoRows<N1, N2, kForward>, TransformIntoRows<N1, N2, kInverse>,
                              TwiddleAndTransform<N1, N2, kForward>, TwiddleAndTransform<N1, N2, kInverse>}};

// Both factors must be multiples of four, and no product may exceed kFastPathMaxLength, which
// sizes the caller's matrix.
constexpr FastPathSize FastPathSizes[] = {kSize<8, 16>, kSize<16, 16>, kSize<32, 16>, kSize<32, 32>, kSize<64, 32>};

}  // namespace

const FastPathSize* FindFastPathSize(int64_t length) {
  for (const FastPathSize& size : FastPathSizes)
    if (size.firstFactor * size.secondFactor == length) return &size;
  return nullptr;
}

}  // namespace vek
