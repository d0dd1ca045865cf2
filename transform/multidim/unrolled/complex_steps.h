// Transforms of complex values to complex values: U_k = Σ u_j·w^(jk), with the root w = exp(-2πi·exponent/n).
#pragma once

#include "transform/multidim/unrolled/sums.h"

namespace vek::unrolled {

using Transform = Values (*)(const Values& u, int exponent);

// A block in cosine and sine form, closed by its output pairs C ∓ i·S. Another root only reorders them.
template <Block kBlock>
constexpr Values Paired(const Values& u, int exponent) {
  const int n = u.size;
  const Sums sums = kBlock(u);
  Values out{n};
  for (int k = 0; 2 * k <= n; ++k) {
    const SumPair pair = sums(exponent * k);
    const Value turned = Distribute(1, true, pair.sin);
    out[k] = pair.cos - turned;
    out[(n - k) % n] = pair.cos + turned;
  }
  return out;
}

// n = kFirst·second, coprime, with the map second·i1 + kFirst·i2 on both sides. kOfTotals takes the first transforms'
// U_0.
template <int kFirst, Transform kFirstStage, Transform kSecondStage, Transform kOfTotals = kSecondStage>
constexpr Values PrimeFactor(const Values& u, int exponent) {
  const int n = u.size, second = n / kFirst;
  Values out{n};
  for (int i2 = 0; i2 < second; ++i2) {
    const Values row = kFirstStage(Gather(u, kFirst * i2, second, kFirst), exponent * second % kFirst);
    for (int k1 = 0; k1 < kFirst; ++k1) out[(second * k1 + kFirst * i2) % n] = row[k1];
  }
  for (int k1 = 0; k1 < kFirst; ++k1) {
    const Transform stage = k1 == 0 ? kOfTotals : kSecondStage;
    const Values column = stage(Gather(out, second * k1, kFirst, second), exponent * kFirst % second);
    for (int k2 = 0; k2 < second; ++k2) out[(second * k1 + kFirst * k2) % n] = column[k2];
  }
  return out;
}

// v·exp(-2πi·k/n).
constexpr Value Twiddle(const Value& v, int k, int n) {
  const Factor root = Root(v.network->roots, k, n);
  return root.re * v - root.im * TimesI(v);
}

// n = kFirst·second. An odd first stage counts its frequencies from -(kFirst - 1)/2, for twiddles in conjugate pairs.
template <int kFirst, Transform kFirstStage, Transform kSecondStage>
constexpr Values Twiddled(const Values& u, int exponent) {
  constexpr int kLowest = kFirst % 2 ? -(kFirst / 2) : 0;
  const int n = u.size, second = n / kFirst;
  Values out{n};
  for (int r = 0; r < second; ++r) {
    const Values row = kFirstStage(Gather(u, r, second, kFirst), exponent % kFirst);
    for (int h = kLowest; h < kLowest + kFirst; ++h)
      out[Mod(kFirst * r + h, n)] = Twiddle(row[Mod(h, kFirst)], exponent * r * h, n);
  }
  for (int h = kLowest; h < kLowest + kFirst; ++h) {
    const Values column = kSecondStage(Gather(out, Mod(h, n), kFirst, second), exponent % second);
    for (int q = 0; q < second; ++q) out[Mod(kFirst * q + h, n)] = column[q];
  }
  return out;
}

}  // namespace vek::unrolled
