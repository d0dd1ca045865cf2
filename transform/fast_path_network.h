// Straight-line transforms of N = 4, 8, ..., 64 points, on four independent columns at a time.
//
// With θ = 2π/N, the outputs q and N - q are A ∓ i·B, where A = Σ x[n]·cos(θnq) and B = Σ x[n]·sin(θnq). These sums
// have real coefficients, so nothing before the last step tells real lanes from imaginary ones. They are found by a
// split-radix recursion over x[2n], x[4n + 1] and x[4n - 1], whose rotations by ±θq are written cos·(1 ± j·tan): the
// tangent is fused into one sum and the cosine into a later one, which leaves no product on its own.
#pragma once

#include "core/unit_root.h"
#include "simd/complex.h"
#include "transform/fft/direction.h"

namespace vek::fast_path {

// One element of each of four adjacent columns.
using Lanes = simd::Vec<float>;
inline constexpr int kColumns = simd::kWidth<Vek32fc>;

template <int q, int N>
inline constexpr float kCos = UnitRoot(q, N).cos;
template <int q, int N>
inline constexpr float kTan = UnitRoot(q, N).sin / UnitRoot(q, N).cos;

// A and B of one frequency, which combine like the complex number A + j·B.
struct SumPair {
  Lanes cos, sin;
};

// The sums of the frequencies 0 to N/2. The first and the last have no B.
template <int N>
struct Sums {
  SumPair at[N / 2 + 1];

  VEK_INLINE void operator()(auto q, Lanes cos) { at[q].cos = cos; }
  VEK_INLINE void operator()(auto q, Lanes cos, Lanes sin) { at[q].cos = cos, at[q].sin = sin; }
};

// pair·(1 + j·tan)
VEK_INLINE SumPair Shear(const SumPair& pair, float tangent) {
  const Lanes tan = simd::Splat<Lanes>(tangent);
  return {simd::NegMulAdd(tan, pair.sin, pair.cos), simd::MulAdd(tan, pair.cos, pair.sin)};
}

// Turns the sums of x[4n + 1] and of x[4n - 1] into the share of all odd elements in the frequencies 1 to N/4 - 1,
// short of its cosine. Entry 0 is their share in the frequencies 0 and N/4.
template <int N>
VEK_INLINE Sums<N / 2> JoinOddElements(const Sums<N / 4>& after, const Sums<N / 4>& before) {
  Sums<N / 2> odd;
  odd(0, after.at[0].cos + before.at[0].cos, after.at[0].cos - before.at[0].cos);
  if constexpr (N >= 8) {
    const Lanes u = after.at[N / 8].cos, v = before.at[N / 8].cos;
    odd(N / 8, u + v, u - v);
    simd::Unroll<N / 8 - 1>([&](auto i) VEK_INLINE_LAMBDA {
      constexpr int q = i + 1;
      SumPair u = Shear(after.at[q], kTan<q, N>), v = Shear(before.at[q], kTan<q, N>);
      odd(q, u.cos + v.cos, u.sin - v.sin);
      odd(N / 4 - q, u.sin + v.sin, u.cos - v.cos);
    });
  }
  return odd;
}

// Passes the sums of the N elements load(kFirst + n·kStep), taken round the whole column, to emit(q, A) or
// emit(q, A, B). Working depth first keeps the fewest values waiting.
template <int N, int kFirst, int kStep>
VEK_INLINE void EmitSums(auto load, auto&& emit) {
  using simd::Index, simd::MulAdd, simd::MulSub, simd::NegMulAdd;
  constexpr int kWrap = N * (kStep < 0 ? -kStep : kStep) - 1;
  if constexpr (N == 1) {
    emit(Index<0>{}, load(Index<(kFirst & kWrap)>{}));
  } else if constexpr (N == 2) {
    const Lanes a = load(Index<(kFirst & kWrap)>{}), b = load(Index<((kFirst + kStep) & kWrap)>{});
    emit(Index<0>{}, a + b);
    emit(Index<1>{}, a - b);
  } else {
    Sums<N / 4> after, before;
    EmitSums<N / 4, kFirst + kStep, 4 * kStep>(load, after);
    EmitSums<N / 4, kFirst - kStep, -4 * kStep>(load, before);
    Sums<N / 2> odd = JoinOddElements<N>(after, before);
    Sums<N / 2> even;
    EmitSums<N / 2, kFirst, 2 * kStep>(load, even);

    emit(Index<0>{}, even.at[0].cos + odd.at[0].cos);
    emit(Index<N / 2>{}, even.at[0].cos - odd.at[0].cos);
    emit(Index<N / 4>{}, even.at[N / 4].cos, odd.at[0].sin);
    simd::Unroll<N / 4 - 1>([&](auto i) VEK_INLINE_LAMBDA {
      constexpr int q = i + 1;
      const Lanes cos = simd::Splat<Lanes>(kCos<(q <= N / 8 ? q : N / 4 - q), N>);
      const SumPair &e = even.at[q], &o = odd.at[q];
      emit(Index<q>{}, MulAdd(cos, o.cos, e.cos), MulAdd(cos, o.sin, e.sin));
      emit(Index<N / 2 - q>{}, NegMulAdd(cos, o.cos, e.cos), MulSub(cos, o.sin, e.sin));
    });
  }
}

template <int N, Direction kDir, class Store>
struct Outputs {
  Store store;

  VEK_INLINE void operator()(auto q, Lanes cos) { store(q, cos); }
  VEK_INLINE void operator()(auto q, Lanes cos, Lanes sin) {
    const Lanes swapped = simd::SwapParts(sin);
    const Lanes plus = simd::SubAdd(cos, swapped), minus = cos + simd::Conj(swapped);
    store(q, kDir == kForward ? minus : plus);
    store(simd::Index<N - q>{}, kDir == kForward ? plus : minus);
  }
};

// Calls load(n) once for each element and store(m, value) once for each output, with constant indices.
template <int N, Direction kDir, class Load, class Store>
VEK_INLINE void Network(Load load, Store store) {
  EmitSums<N, 0, 1>(load, Outputs<N, kDir, Store>{store});
}

}  // namespace vek::fast_path
