// The way back from cosine and sine sums to values, which ends a Rader block.
//
//   cyclic       out_d = Σ Re(x(s)·exp(2πi·ds/n)) over 0 ≤ s ≤ n/2, for d < n
//   negacyclic   the same over the odd s alone, for d < n/2
#pragma once

#include "transform/multidim/unrolled/sums.h"

namespace vek::unrolled {

using OutputBlock = Values (*)(const Sums&);
using NegacyclicOutputBlock = OutputBlock;

// Any prime length. A rotation or a product that feeds a 3-point block takes the block's √3/2 into its constants.
constexpr Values OutputPrime(const Sums& x) {
  const int p = x.size;
  Values out{p};
  out[0] = Total(x);
  if (p == 2) out[1] = x.half[0].cos - x.half[1].cos;
  for (int k = 1; 2 * k < p; ++k) {
    const Value cos = CosineChain(x, k);
    const Value sin = p == 3 ? Distribute(Root(cos.network->roots, 1, 3).im, false, x.half[1].sin) : SineChain(x, k);
    out[k] = cos - sin, out[p - k] = cos + sin;
  }
  return out;
}

// A first pass of `points`-point prime blocks, each over the indices start + stride·j, for the output blocks of a
// second.
template <int kPoints>
struct FirstPass {
  Sums rows[kPoints] = {};

  // The column of index 0 is its own conjugate.
  constexpr FirstPass(const Sums& x, int stride) {
    Sums column{kPoints};
    for (int j = 0; 2 * j <= kPoints; ++j) column.half[j] = x(stride * j);
    const Values totals = OutputPrime(column);
    for (int d = 0; d < kPoints; ++d) rows[d].size = x.size / kPoints, rows[d].half[0].cos = totals[d];
  }

  static constexpr ColumnSums Column(const Sums& x, int start, int stride) {
    PairColumn column(kPoints);
    for (int j = 0; j < kPoints; ++j) column.Set(j, x(start + stride * j));
    return {Prime, column};
  }
};

// The index below n1·n2 with the given residues modulo n1 and n2.
constexpr int FromResidues(int r1, int n1, int r2, int n2) {
  while (r2 % n1 != r1) r2 += n2;
  return r2;
}

// n = kFirst·second, coprime, with a prime and an odd factor. An input is known by its residues.
template <int kFirst, OutputBlock kSecondBlock>
constexpr Values OutputPrimeFactor(const Sums& x) {
  const int n = x.size, second = n / kFirst, stride = FromResidues(1, kFirst, 0, second);
  FirstPass<kFirst> pass(x, stride);
  for (int s = 1; 2 * s < second; ++s) {
    const ColumnSums column = pass.Column(x, FromResidues(0, kFirst, s, second), stride);
    for (int d = 0; d < kFirst; ++d) pass.rows[d].half[s] = column(d);
  }
  Values out{n};
  for (int d1 = 0; d1 < kFirst; ++d1) {
    const Values row = kSecondBlock(pass.rows[d1]);
    for (int d2 = 0; d2 < second; ++d2) out[(second * d1 + kFirst * d2) % n] = row[d2];
  }
  return out;
}

// n = 2·m with m odd, the m-point blocks first: the sums at the indices of each parity mod 2 form a column with the
// symmetry of a transform of its own, so that each block takes its sums as they come, and 2-point blocks end.
template <OutputBlock kBlock>
constexpr Values OutputHalvesFirst(const Sums& x) {
  const int n = x.size, m = n / 2;
  Sums even{m}, odd{m};
  for (int s = 0; 2 * s <= m; ++s)
    even.half[s] = x(FromResidues(s, m, 0, 2)), odd.half[s] = x(FromResidues(s, m, 1, 2));
  const Values fromEven = kBlock(even), fromOdd = kBlock(odd);
  Values out{n};
  for (int d = 0; d < m; ++d)
    out[2 * d % n] = fromEven[d] + fromOdd[d], out[(2 * d + m) % n] = fromEven[d] - fromOdd[d];
  return out;
}

// n = 3·p by decimation in frequency. The rotated columns are those of kFirstMember and the indices that follow it.
template <int kFirstMember>
constexpr Values OutputTwiddled(const Sums& x) {
  const int n = x.size, p = n / 3;
  FirstPass<3> pass(x, p);
  for (int s = kFirstMember; s < kFirstMember + p / 2; ++s) {
    const ColumnSums column = pass.Column(x, s, p);
    for (int d = 0; d < 3; ++d) pass.rows[d].Set(s, Rotate(column(d), s * d, n));
  }
  Values out{n};
  for (int d1 = 0; d1 < 3; ++d1) {
    const Values row = OutputPrime(pass.rows[d1]);
    for (int d2 = 0; d2 < p; ++d2) out[d1 + 3 * d2] = row[d2];
  }
  return out;
}

// n even, by decimation in frequency: the even outputs from the sums x(s) + x(s + n/2), the odd ones from the
// differences rotated by 2πs/n.
template <OutputBlock kHalf>
constexpr Values OutputRadixTwo(const Sums& x) {
  const int m = x.size / 2;
  Sums even{m}, odd{m};
  for (int s = 0; 2 * s < m; ++s) even.half[s] = x(s) + x(s + m), odd.half[s] = Rotate(x(s) - x(s + m), s, 2 * m);
  if (m % 2 == 0) even.half[m / 2].cos = x(m / 2).cos, odd.half[m / 2].cos = -x(m / 2).sin;

  const Values evenOut = kHalf(even), oddOut = kHalf(odd);
  Values out{2 * m};
  for (int d = 0; d < m; ++d) out[2 * d] = evenOut[d], out[2 * d + 1] = oddOut[d];
  return out;
}

// Negacyclic transforms to m = n/2 values

// Odd m: a cyclic transform of the sums read backwards, with alternating signs.
template <OutputBlock kBlock>
constexpr Values OutputAlternated(const Sums& x) {
  const int m = x.size / 2;
  Sums cyclic{m};
  for (int j = 0; 2 * j < m; ++j) cyclic.half[j] = Conj(x(m - 2 * j));
  Values out = kBlock(cyclic);
  for (int d = 1; d < m; d += 2) out[d] = -out[d];
  return out;
}

// m twice an odd number: the even outputs come from sums, the odd ones from rotated differences. The latter are counted
// from kFirstOdd; from m/2 the rotations are quarter turns.
template <OutputBlock kBlock, int kFirstOdd = 1>
constexpr Values OutputByParity(const Sums& x) {
  const int m = x.size / 2;
  Sums even{m}, odd{m};
  for (int f = 1; 2 * f < m; f += 2) {
    even.half[f] = x(f) + x(f + m);
    odd.half[f] = Rotate(x(f) - x(f + m), kFirstOdd * f, 2 * m);
  }
  even.half[m / 2].cos = x(m / 2).cos;
  odd.half[m / 2].cos = Rotate(x(m / 2), kFirstOdd, 4).cos;

  const Values evenOut = OutputAlternated<kBlock>(even), oddOut = OutputAlternated<kBlock>(odd);
  Values out{m};
  for (int j = 0; j < m / 2; ++j) {
    const int d = kFirstOdd + 2 * j;
    out[2 * j] = evenOut[j];
    out[d % m] = d < m ? oddOut[j] : -oddOut[j];
  }
  return out;
}

// Even m: a transform of the indices 1 mod 4, then one rotation for each two outputs m/2 apart.
template <Block kBlock>
constexpr Values OutputRotated(const Sums& x) {
  const int m = x.size / 2;
  PairColumn column(m / 2);
  for (int j = 0; j < m / 2; ++j) column.Set(j, x(4 * j + 1));
  const ColumnSums both(kBlock, column);
  Values out{m};
  for (int d = 0; d < m / 2; ++d) {
    const SumPair rotated = Rotate(both(d), d, 2 * m);
    out[d] = rotated.cos, out[d + m / 2] = -rotated.sin;
  }
  return out;
}

}  // namespace vek::unrolled
