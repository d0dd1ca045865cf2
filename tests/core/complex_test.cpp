/*
 * Checks the functions that split, join and conjugate complex arrays against small models of one
 * element or of the whole array, and the packed spectra against a full spectrum that is built
 * first and then packed. Each sweep takes an export, its model and a description of every argument
 * in the order of the export's parameters. Conjugate serves twice: as the model of the plain
 * conjugations and as the tool that makes the spectra symmetric.
 */
#include "veks/complex.h"

#include <gtest/gtest.h>

#include "tests/support/exact.h"
#include "tests/support/sweep.h"

namespace vek::test {
namespace {

template <class Z, class T = Part<Z>>
void SweepParts(VekResult (*split)(const Z*, T*, T*, int), auto real, auto imag, auto join, SweepOptions options = {}) {
  options.anyByteOffset = true;
  const auto parts = [](Z z) { return std::tuple(z.re, z.im); };
  SWEEP(split, parts, In(), Out(SameBits<T>), Out(SameBits<T>), Len());
  SWEEP_WITH(
      options, real, [](Z z) { return z.re; }, In(), Out(SameBits<T>), Len());
  SWEEP_WITH(
      options, imag, [](Z z) { return z.im; }, In(), Out(SameBits<T>), Len());

  const auto both = [](T re, T im) { return Z{re, im}; };
  const auto onlyReal = [](T re) { return Z{re, 0}; };
  const auto onlyImag = [](T im) { return Z{0, im}; };
  // Null is a legal source for this function, as the two sweeps below show by expecting zeros for
  // the missing part, so the general error checks are off.
  SWEEP_WITH({.checkErrors = false}, join, both, In(), In(), Out(SameBits<Z>), Len());
  SWEEP(join, onlyReal, In(), nullptr, Out(), Len());
  SWEEP(join, onlyImag, nullptr, In(), Out(), Len());
  Z z;
  // Two null sources do not hide a bad length: 0 is still reported as such, not as a null pointer.
  EXPECT_EQ(join(nullptr, nullptr, &z, 0), vekResultBadLength);
}

TEST(ComplexParts, SplitAndJoin) {
  SweepParts(veksCplxToReal_16sc, veksReal_16sc, veksImag_16sc, veksRealToCplx_16s);
  SweepParts(veksCplxToReal_32fc, veksReal_32fc, veksImag_32fc, veksRealToCplx_32f);
  SweepParts(veksCplxToReal_64fc, veksReal_64fc, veksImag_64fc, veksRealToCplx_64f, {.moreLengths = {174773}});
}

template <class Z>
Z Conjugate(Z z) {
  // The negation is done in int, so a 16-bit imaginary part of -32768 becomes 32768 and saturates
  // to 32767. The other branch must be discarded for integers, since the braces would reject its
  // int as a narrowing.
  if constexpr (std::integral<Part<Z>>) return {z.re, Saturated<Part<Z>>(-z.im)};
  if constexpr (!std::integral<Part<Z>>) return {z.re, -z.im};
}

template <class Z>
void SweepConj(VekResult (*conj)(const Z*, Z*, int), auto inPlace, auto conjFlip) {
  SWEEP(conj, Conjugate<Z>, In(), Out(SameBits<Z>), Len());
  SWEEP(inPlace, Conjugate<Z>, InOut(), Len());
  const auto mirrored = [](const Z* src, Z* dst, int len) {
    for (int n = 0; n < len; ++n) dst[n] = Conjugate(src[len - 1 - n]);
  };
  // In place, the first output would overwrite the element that the last output reads, so source
  // and destination stay apart.
  SWEEP_WITH({.sourceAsDestination = false}, conjFlip, WholeArrays{mirrored}, In(), Out(SameBits<Z>), Len());
}

TEST(Conj, EveryType) {
  SweepConj(veksConj_16sc, veksConj_16sc_I, veksConjFlip_16sc);
  SweepConj(veksConj_32fc, veksConj_32fc_I, veksConjFlip_32fc);
  SweepConj(veksConj_64fc, veksConj_64fc_I, veksConjFlip_64fc);
}

// The orders of the parts of bins 0 to n / 2. For n = 4, kCcs is re0 im0 re1 im1 re2 im2, kPack is
// re0 re1 im1 re2, and kPerm is re0 re2 re1 im1. For odd n there is no middle bin, and kPerm
// equals kPack.
enum Layout { kCcs, kPack, kPerm };

// Packs a symmetric spectrum, and expects it back from each of the three ways to call.
template <class Src, class Z>
void CheckExpansion(Layout layout, VekResult (*expand)(const Src*, Z*, int), VekResult (*inPlace)(Z*, int)) {
  for (int n = 1; n <= 80; ++n) {
    auto want = Generate<Z>(n, Mixed<Z>, n);
    for (int k = 1; 2 * k < n; ++k) want[n - k] = Conjugate(want[k]);
    std::vector<Part<Z>> packed;
    for (int k = 0; 2 * k <= n; ++k) {
      // Bins 0 and n / 2 have no mirror image. kCcs carries their imaginary parts, which must come
      // back as generated; the other layouts drop them, and zero is expected.
      const bool real = layout != kCcs && (k == 0 || 2 * k == n);
      packed.insert(layout == kPerm && 2 * k == n ? packed.begin() + 1 : packed.end(), want[k].re);
      if (real) want[k].im = 0;
      if (!real) packed.push_back(want[k].im);
    }
    const GuardedArray<Part<Z>> src(packed);
    const GuardedArray<Z> apart(n), same(n), own(n);
    // The packed parts number at most n + 2 for even n and n + 1 for odd n, so they fit in n
    // complex values even at n = 1.
    for (Z* buffer : {same.data(), own.data()}) std::copy(packed.begin(), packed.end(), AsParts(buffer));
    ASSERT_EQ(expand(reinterpret_cast<Src*>(src.data()), apart.data(), n), vekResultOk);
    ASSERT_EQ(expand(reinterpret_cast<Src*>(same.data()), same.data(), n), vekResultOk);
    ASSERT_EQ(inPlace(own.data(), n), vekResultOk);
    for (const auto* got : {&apart, &same, &own}) ASSERT_TRUE(SameValues(*got, want)) << layout << ", n = " << n;
  }
  Z z{};
  // Here the null pointer is reported ahead of the bad length.
  EXPECT_EQ(expand(nullptr, &z, 0), vekResultNullPointer);
  EXPECT_EQ(inPlace(&z, 0), vekResultBadLength);
}

TEST(Conj, ExpandsPackedSpectra) {
  CheckExpansion(kCcs, veksConjCcs_32fc, veksConjCcs_32fc_I);
  CheckExpansion(kCcs, veksConjCcs_64fc, veksConjCcs_64fc_I);
  CheckExpansion(kPack, veksConjPack_32fc, veksConjPack_32fc_I);
  CheckExpansion(kPack, veksConjPack_64fc, veksConjPack_64fc_I);
  CheckExpansion(kPerm, veksConjPerm_32fc, veksConjPerm_32fc_I);
  CheckExpansion(kPerm, veksConjPerm_64fc, veksConjPerm_64fc_I);
}

}  // namespace
}  // namespace vek::test
