// First-pass butterflies of 4, 8 and 16 points that take a register to themselves and end up in Blocks, with far fewer
// shuffles than butterflies side by side would need.
//
// in(j) is input j in every pair of lanes. Two values of the butterfly, written (a, b), alternate through a register.
// Products by ±1 are exact, so they add or subtract lane by lane and round like the plain sums.
#pragma once

#include <array>

#include "transform/dft/butterflies.h"

namespace vek::dft {

template <class V>
inline constexpr int kBlockLanes = simd::kLanes<V> / 2;

// N outputs in order.
template <class V, int N>
using Blocks = std::array<Block<V>, N / kBlockLanes<V>>;

template <class V>
VEK_INLINE V Alternating(double first, double second) {
  return simd::MakeVec<V>([=](int lane) VEK_INLINE_LAMBDA { return lane / 2 % 2 ? second : first; });
}

// (a + b, a - b)
template <class V>
VEK_INLINE V SumBesideDifference(V a, V b) {
  return AddProduct(a, b, Alternating<V>(1, -1));
}

// The lanes that make (a, b) into the Block a, b, a, b. kSwapped is 1 to swap the parts of b, and 2 to swap those of
// both. Floats have the pair in either half, and so need no move between halves.
template <class V, int kSwapped>
constexpr int BlockLane(int lane) {
  const int part = lane / kBlockLanes<V>, second = lane % 2;
  const int ownHalf = kBlockLanes<V> == 4 ? 4 * part : 0;
  return ownHalf + 2 * second + (part ^ (second + kSwapped > 1));
}

// From (a, b) and (c, d): a + c, b + Turn(d), a - c, b - Turn(d). With kTurnBoth, c is turned too.
template <Direction kDir, bool kTurnBoth = false, class V>
VEK_INLINE Blocks<V, 4> CombinePairs(V left, V right) {
  constexpr int kHalf = kBlockLanes<V>;
  Block<V> plain{simd::Shuffle<2 * kHalf, BlockLane<V, 0>>(left, left)};
  Block<V> swapped{simd::Shuffle<2 * kHalf, BlockLane<V, 1 + kTurnBoth>>(right, right)};
  return Collect<4 / kHalf>([&](int block) VEK_INLINE_LAMBDA {
    return AddProduct(plain, swapped, simd::MakeVec<V>([=](int lane) VEK_INLINE_LAMBDA {
                        const int k = block * kHalf + lane % kHalf;
                        const bool negatedByTurn = (kTurnBoth || k % 2) && (lane >= kHalf) == (kDir == kForward);
                        return negatedByTurn != (k >= 2) ? -1 : 1;
                      }));
  });
}

// The twiddles e^(-2πi·k·kStep/16) of a Block that begins at output kFirst.
template <class V, int kStep, int kFirst>
VEK_INLINE Split<V> SixteenthRoots() {
  constexpr auto kAngles = Collect<kBlockLanes<V>>([](int i) { return Angle<16>((kFirst + i) * kStep); });
  return {simd::MakeVec<V>([&](int lane) VEK_INLINE_LAMBDA { return kAngles[lane % kBlockLanes<V>].cos; }),
          simd::MakeVec<V>([&](int lane) VEK_INLINE_LAMBDA { return 0 - kAngles[lane % kBlockLanes<V>].sin; })};
}

// The product form: N/4 transforms of 4 points, full products with the roots (even by 1), then transforms across them.
template <int N, Direction kDir, class In>
VEK_INLINE auto ProductBlocks(In in) {
  using V = decltype(in(0));
  constexpr int kColumns = N / 4, kPerColumn = 4 / kBlockLanes<V>;
  auto columns = Collect<kColumns>([&](int q) VEK_INLINE_LAMBDA {
    return CombinePairs<kDir>(SumBesideDifference(in(q), in(q + N / 2)),
                              SumBesideDifference(in(q + N / 4), in(q + 3 * N / 4)));
  });
  if constexpr (N == 4) {
    return columns[0];
  } else {
    Blocks<V, N> y;
    Unroll<kPerColumn>([&]<int kBlock>(Index<kBlock>) VEK_INLINE_LAMBDA {
      auto row = SimpleButterfly<kDir>(Collect<kColumns>([&]<int q>(Index<q>) VEK_INLINE_LAMBDA {
        if (q == 0) return columns[q][kBlock];
        return Twiddled<kDir>(columns[q][kBlock], SixteenthRoots<V, 16 / N * q, kBlock * kBlockLanes<V>>());
      }));
      Unroll<kColumns>([&](int r) VEK_INLINE_LAMBDA { y[r * kPerColumn + kBlock] = row[r]; });
    });
    return y;
  }
}

// ReducedButterfly of 8 doubles, to the bit. Its names for the values are on the right.
template <Direction kDir, class In>
VEK_INLINE Blocks<Vec<double>, 8> ReducedBlocks(In in) {
  using V = Vec<double>;
  const auto firstAndSecond = [](V a, V b) VEK_INLINE_LAMBDA -> V { return _mm256_blend_pd(a, b, 0b1100); };
  const V e01 = SumBesideDifference(in(0), in(4));                                     // (e0, e1)
  const V e23 = SumBesideDifference(in(6), in(2));                                     // (e2, e3)
  const V o01 = SumBesideDifference(in(1), in(5));                                     // (o0, o1)
  const V o23 = SumBesideDifference(in(7), in(3)) * Alternating<V>(1, kCosQuarterPi);  // (o2, o3/√2)
  const V plus = AddProduct(o23, o01, Alternating<V>(1, kCosQuarterPi));               // (o0 + o2, p[0])
  const V minus = AddProduct(o23, o01, Alternating<V>(-1, -kCosQuarterPi));            // (o2 - o0, p[1])
  const V mixed = firstAndSecond(e23, plus);

  auto outer = CombinePairs<Opposite(kDir)>(e01 + mixed, firstAndSecond(plus, minus + e23));         // y 0, 1, 4, 7
  auto inner = CombinePairs<Opposite(kDir), true>(e01 - mixed, firstAndSecond(minus, minus - e23));  // y 2, 3, 6, 5
  return {outer[0], inner[0], Block<V>{_mm256_blend_pd(outer[1].parts, inner[1].parts, 0b1010)},
          Block<V>{_mm256_blend_pd(inner[1].parts, outer[1].parts, 0b1010)}};
}

}  // namespace vek::dft
