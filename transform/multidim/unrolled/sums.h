// Transforms in cosine and sine form: C(k) = Σ cos(2πjk/n)·v_j and S(k) = Σ sin(2πjk/n)·v_j.
//
// Every coefficient is real, so the two lanes of a value never meet. The transform proper is C(k) - i·S(k).
#pragma once

#include "transform/multidim/unrolled/constants.h"
#include "transform/multidim/unrolled/network.h"

namespace vek::unrolled {

// Behaves as the complex number cos + i·sin, although each part is a complex value itself.
struct SumPair {
  Value cos, sin;
};

constexpr SumPair Conj(const SumPair& x) { return {x.cos, -x.sin}; }
constexpr SumPair operator+(const SumPair& x, const SumPair& y) { return {x.cos + y.cos, x.sin + y.sin}; }
constexpr SumPair operator-(const SumPair& x, const SumPair& y) { return {x.cos - y.cos, x.sin - y.sin}; }

constexpr SumPair operator*(const Factor& c, const SumPair& x) {
  return {ProductSum(c.re * x.cos, -c.im * x.sin), ProductSum(c.im * x.cos, c.re * x.sin)};
}

// By the angle 2πk/n.
constexpr SumPair Rotate(const SumPair& x, int k, int n) { return Root(x.cos.network->roots, k, n) * x; }

// The sums of a transform at every index: that of size - k is the conjugate of that of k.
struct Sums {
  int size;
  SumPair half[kMaxPoints / 2 + 1] = {};

  constexpr SumPair operator()(int k) const {
    k = Mod(k, size);
    return 2 * k <= size ? half[k] : Conj(half[size - k]);
  }
  constexpr void Set(int k, const SumPair& x) {
    k = Mod(k, size);
    if (2 * k <= size) {
      half[k] = x;
    } else {
      half[size - k] = Conj(x);
    }
  }
};

using Block = Sums (*)(const Values&);

// The negacyclic transform of m values: the sums of length 2m at the odd indices only.
using NegacyclicBlock = Block;

// A column of pairs, and its transform Σ x_j·exp(2πi·jk/n) from one block on each of the two parts.
struct PairColumn {
  Values cos, sin;

  constexpr explicit PairColumn(int size) : cos{size}, sin{size} {}
  constexpr void Set(int j, const SumPair& x) { cos[j] = x.cos, sin[j] = x.sin; }
};

struct ColumnSums {
  Sums ofCos, ofSin;

  constexpr ColumnSums(Block block, const PairColumn& column) : ofCos(block(column.cos)), ofSin(block(column.sin)) {}
  constexpr SumPair operator()(int k) const {
    const SumPair c = ofCos(k), s = ofSin(k);
    return {c.cos - s.sin, c.sin + s.cos};
  }
};

// Blocks

// For an odd prime p: u_0, and at m < p/2 the pair (u_m + u_(p-m), u_m - u_(p-m)).
constexpr Sums MirrorPairs(const Values& u) {
  Sums pairs{u.size};
  pairs.half[0].cos = u[0];
  for (int m = 1; 2 * m < u.size; ++m) pairs.half[m] = {u[m] + u[u.size - m], u[m] - u[u.size - m]};
  return pairs;
}

// The three sums of a prime block over its pairs. A first value that is a pending product is fused into the total.
constexpr Value Total(const Sums& pairs) {
  const Value first = pairs.half[0].cos;
  Value sum = IsProduct(first) ? first : Value{};
  for (int m = pairs.size / 2; m > 0; --m) sum = sum + pairs.half[m].cos;
  return IsProduct(first) ? sum : first + sum;
}

constexpr Value CosineChain(const Sums& pairs, int k) {
  Value sum = Rounded(pairs.half[0].cos);
  for (int m = 1; 2 * m < pairs.size; ++m)
    sum = sum + Root(sum.network->roots, k * m, pairs.size).re * pairs.half[m].cos;
  return sum;
}

constexpr Value SineChain(const Sums& pairs, int k) {
  const Roots roots = pairs.half[1].sin.network->roots;
  Value sum = Root(roots, k, pairs.size).im * pairs.half[1].sin;
  for (int m = 2; 2 * m < pairs.size; ++m) sum = ProductSum(sum, Root(roots, k * m, pairs.size).im * pairs.half[m].sin);
  return sum;
}

// Any prime length. The one product of a 3-point sine sum is left pending, to be fused where it is used.
constexpr Sums Prime(const Values& u) {
  Sums sums{u.size};
  if (u.size == 2) {
    sums.half[0].cos = u[0] + u[1];
    sums.half[1].cos = u[0] - u[1];
    return sums;
  }
  const Sums pairs = MirrorPairs(u);
  sums.half[0].cos = Total(pairs);
  for (int k = 1; 2 * k < u.size; ++k) sums.half[k] = {CosineChain(pairs, k), SineChain(pairs, k)};
  return sums;
}

// Five points by cos(2π/5), cos(4π/5) = -1/4 ± √5/4.
constexpr Sums QuarterFive(const Values& u) {
  const Sums pairs = MirrorPairs(u);
  const Value sum = pairs.half[1].cos + pairs.half[2].cos;
  const Value middle = u[0] - 0.25 * sum, offset = kQuarterRootFive * (pairs.half[1].cos - pairs.half[2].cos);
  Sums sums{5};
  sums.half[0].cos = u[0] + sum;
  sums.half[1] = {middle + offset, SineChain(pairs, 1)};
  sums.half[2] = {middle - offset, SineChain(pairs, 2)};
  return sums;
}

// Steps

// n = kFirst·second, coprime. The input map is j = kFirst·j1 + second·j2, and the output index is known by its
// residues. kOfTotals takes the first blocks' C(0).
template <int kFirst, Block kFirstBlock, Block kSecondBlock, Block kOfTotals = kSecondBlock>
constexpr Sums PrimeFactorStep(const Values& v) {
  const int n = v.size, second = n / kFirst;
  Sums rows[kMaxPoints / kFirst] = {}, sums{n};
  for (int j = 0; j < second; ++j) rows[j] = kFirstBlock(Gather(v, kFirst * j, second, kFirst));

  for (int k2 = 0; 2 * k2 <= kFirst; ++k2) {
    PairColumn column(second);
    for (int j = 0; j < second; ++j) column.Set(j, rows[j].half[k2]);
    if (k2 == 0 || 2 * k2 == kFirst) {
      const Sums ofCos = (k2 == 0 ? kOfTotals : kSecondBlock)(column.cos);
      for (int k = k2; k < n; k += kFirst) sums.Set(k, ofCos(k));
    } else {
      const ColumnSums both(kSecondBlock, column);
      for (int k = k2; k < n; k += kFirst) sums.Set(k, both(k));
    }
  }
  return sums;
}

// The sums of length 2m from the half-length sequences v_q + v_(q+m) and v_q - v_(q+m).
constexpr Sums JoinHalves(Block even, const Values& sums, NegacyclicBlock odd, const Values& differences) {
  const Sums ofSums = even(sums);
  Sums joined = odd(differences);
  for (int k = 0; 2 * k <= sums.size; ++k) joined.half[2 * k] = ofSums.half[k];
  return joined;
}

template <Block kEven, NegacyclicBlock kOdd>
constexpr Sums Halves(const Values& v) {
  const int m = v.size / 2;
  Values sums{m}, differences{m};
  for (int q = 0; q < m; ++q) sums[q] = v[q] + v[q + m], differences[q] = v[q] - v[q + m];
  return JoinHalves(kEven, sums, kOdd, differences);
}

constexpr Sums NegacyclicTwo(const Values& v) {
  Sums sums{4};
  sums.half[1] = {v[0], v[1]};
  return sums;
}

// Odd m: with alternating signs the transform is a cyclic one, read backwards.
template <Block kBlock>
constexpr Sums NegacyclicAlternated(const Values& v) {
  const int m = v.size;
  Values alternated{m};
  for (int q = 0; q < m; ++q) alternated[q] = Alternate(q) * v[q];
  const Sums cyclic = kBlock(alternated);
  Sums sums{2 * m};
  for (int f = 1; f <= m; f += 2) sums.half[f] = Conj(cyclic((m - f) / 2));
  return sums;
}

// Even m: the pairs (v_q, v_(q+m/2)) are rotated by πq/m, and their transform gives the indices 1 mod 4.
template <Block kBlock>
constexpr Sums NegacyclicRotated(const Values& v) {
  const int m = v.size;
  PairColumn column(m / 2);
  for (int q = 0; q < m / 2; ++q) column.Set(q, Rotate({v[q], v[q + m / 2]}, q, 2 * m));
  const ColumnSums both(kBlock, column);
  Sums sums{2 * m};
  for (int k = 0; k < m / 2; ++k) sums.Set(4 * k + 1, both(k));
  return sums;
}

// Even m: the even and the odd values are transformed apart, and the latter's sums rotated. The odd values are taken
// from kFirstOdd on, those past the end with their sign changed (v_(q+m) = -v_q); from m/2, when that is odd, every
// rotation is a quarter turn and costs nothing.
template <NegacyclicBlock kHalf, int kFirstOdd = 1>
constexpr Sums NegacyclicSplit(const Values& v) {
  const int m = v.size;
  Values odds{m / 2};
  for (int r = 0; r < m / 2; ++r) {
    const int q = kFirstOdd + 2 * r;
    odds[r] = q < m ? v[q] : -v[q - m];
  }
  const Sums even = kHalf(Gather(v, 0, 2, m / 2)), odd = kHalf(odds);
  Sums sums{2 * m};
  for (int f = 1; 2 * f <= m; f += 2) {
    const SumPair rotated = Rotate(odd(f), kFirstOdd * f, 2 * m);
    sums.Set(f, even(f) + rotated);
    sums.Set(f + m, even(f) - rotated);
  }
  return sums;
}

inline constexpr Block kFour = Halves<Prime, NegacyclicTwo>;
inline constexpr NegacyclicBlock kNegacyclicFour = NegacyclicRotated<Prime>;
inline constexpr Block kEight = Halves<kFour, kNegacyclicFour>;
inline constexpr Block kSixteen = Halves<kEight, NegacyclicRotated<kFour>>;

// Decimation in time: kPoints-point blocks on the residue classes, rotations, then blocks across the classes.
// Of a first block's indices ±k, kMember·k is the one that is rotated, and class b begins at the value kStep·b.
// kOfTotals takes the index 0, and kOfMiddles the index kPoints/2 of even blocks, which has no partner.
template <int kPoints, Block kFirstBlock, Block kSecondBlock, int kMember, int kStep = 1,
          Block kOfTotals = kSecondBlock, NegacyclicBlock kOfMiddles = nullptr>
constexpr Sums TwiddledStep(const Values& v) {
  const int n = v.size, classes = n / kPoints;
  Sums rows[kMaxPoints / kPoints] = {}, sums{n};
  Values totals{classes}, middles{classes};
  for (int b = 0; b < classes; ++b) {
    rows[b] = kFirstBlock(Gather(v, kStep * b, classes, kPoints));
    totals[b] = rows[b].half[0].cos, middles[b] = rows[b].half[kPoints / 2].cos;
  }

  const Sums ofTotals = kOfTotals(totals);
  for (int m = 0; 2 * m <= classes; ++m) sums.Set(kPoints * m, ofTotals(kStep * m));

  for (int k = 1; 2 * k < kPoints; ++k) {
    const int member = kMember * k;
    PairColumn column(classes);
    for (int b = 0; b < classes; ++b) column.Set(b, Rotate(rows[b](member), kStep * b * member, n));
    const ColumnSums both(kSecondBlock, column);
    for (int m = 0; m < classes; ++m) sums.Set(member + kPoints * m, both(kStep * m));
  }

  if constexpr (kPoints % 2 == 0) {
    const Sums ofMiddles = kOfMiddles(middles);
    for (int f = 1; f < classes; f += 2) sums.Set(kPoints / 2 * f, ofMiddles(f));
  }
  return sums;
}

// The member 2 gives the angles 4π/9 and 8π/9; so does the member 1 of the classes 0, 2, 4.
template <int kMember, int kClassStep = 1>
inline constexpr Block kNine = TwiddledStep<3, Prime, Prime, kMember, kClassStep>;

}  // namespace vek::unrolled
