/*
 * Checks the floating-point products of vectors, constants and packed spectra down to the last bit
 * that depends on operand order. Product fixes which factor is the pivot, meaning whose real part
 * enters the fused multiply-add unrounded, and the models choose the pivot for each form. Where
 * the choice depends on position, address or layout, a model of the whole array replaces the
 * per-element oracle. Separate tests cover signalling NaNs, exception flags and a destination that
 * overwrites the first source.
 */
#include "arith/mul_float.h"

#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"
#include "veks/mul.h"

namespace vek::test {
namespace {

template <class T>
T Product(T pivot, T q) {
  if constexpr (ComplexElement<T>) {
    // The product with pivot.re is exact inside the fma, while the one with pivot.im is rounded
    // first. Swapping the operands leaves the real part alone but can change the last bit of the
    // imaginary part.
    return {std::fma(pivot.re, q.re, -(pivot.im * q.im)), std::fma(pivot.re, q.im, pivot.im * q.re)};
  } else {
    return pivot * q;
  }
}

template <class T>
void InPlaceModel(const T* src, T* srcDst, int len) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(srcDst);
  // Counts the elements before the first 32-byte boundary. From there, whole groups of eight use
  // the destination as pivot, and the head and tail use the source. For Vek32fc at 8 bytes past a
  // boundary with len 20, head is 3, the block covers 3 to 18, and element 19 is the tail.
  const int head = (32 - address % 32) % 32 / sizeof(T);
  const bool hasBlock = address % sizeof(T) == 0 && len >= head + 8;
  for (int n = 0; n < len; ++n) {
    const bool inBlock = hasBlock && n >= head && n < len - (len - head) % 8;
    srcDst[n] = inBlock ? Product(srcDst[n], src[n]) : Product(src[n], srcDst[n]);
  }
}

TEST(MulFloat, TwoVectors) {
  const auto product = [](auto a, auto b) { return Product(b, a); };
  SWEEP(veksMul_32f, product, In(), In(), Out(), Len());
  SWEEP(veksMul_64f, product, In(), In(), Out(), Len());
  SWEEP(veksMul_32fc, product, In(), In(), Out(), Len());
  SWEEP(veksMul_64fc, product, In(), In(), Out(), Len());
  SWEEP(veksMul_32f_I, product, In(), InOut(), Len());
  SWEEP(veksMul_64f_I, product, In(), InOut(), Len());
  SWEEP(veksMul_32fc_I, WholeArrays{&InPlaceModel<Vek32fc>}, In(Uniform<Vek32fc>()), InOut(Uniform<Vek32fc>()), Len());
  SWEEP(veksMul_64fc_I, WholeArrays{&InPlaceModel<Vek64fc>}, In(Uniform<Vek64fc>()), InOut(Uniform<Vek64fc>()), Len());

  const auto scaled = [](float x, Vek32fc z) { return Vek32fc{x * z.re, x * z.im}; };
  SWEEP(veksMul_32f32fc, scaled, In(), In(), Out(), Len());
  SWEEP(veksMul_32f32fc_I, scaled, In(), InOut(), Len());
}

template <class T>
void SweepConstant(T val, auto outOfPlace, auto inPlace, auto oracle) {
  SCOPED_TRACE(Describe(val));
  const auto bound = [=](T x) -> T { return oracle(val, x); };
  SWEEP(outOfPlace, bound, In(), val, Out(), Len());
  SWEEP(inPlace, bound, val, InOut(), Len());
}

TEST(MulFloat, Constant) {
  // A zero constant yields +0 for every x, even for NaN, infinity or a negative number, where a
  // multiplication would give NaN or -0. -0.0f compares equal to 0 and takes the same path.
  const auto real = [](auto val, auto x) { return val == 0 ? 0 : val * x; };
  for (float val : {1.1f, 1.0f, -0.0f, NAN}) SweepConstant(val, veksMulC_32f, veksMulC_32f_I, real);
  for (double val : {-2.3, 1.0, 0.0}) SweepConstant(val, veksMulC_64f, veksMulC_64f_I, real);
  for (Vek32fc val : {Vek32fc{1.1f, -0.7f}, Vek32fc{0, 0}})
    SweepConstant(val, veksMulC_32fc, veksMulC_32fc_I, Product<Vek32fc>);
  SweepConstant(Vek64fc{0.1, 5.3}, veksMulC_64fc, veksMulC_64fc_I, [](auto val, auto x) { return Product(x, val); });
}

TEST(MulFloat, OneKeepsASignallingNan) {
  // Arithmetic would turn this into a quiet NaN, so multiplying by 1 has to preserve the bits,
  // which SameBits compares.
  const float src = std::numeric_limits<float>::signaling_NaN();
  float dst = 0;
  EXPECT_EQ(veksMulC_32f(&src, 1, &dst, 1), vekResultOk);
  EXPECT_TRUE(SameBits(dst, src));
}

enum Spectra { kPack, kPackConj, kPerm };

template <Spectra kKind, class T>
void SpectraModel(const T* a, const T* b, T* dst, int len) {
  for (int i = 0; i < len; ++i) {
    // Element 0 is real, and an even length has a second real element, last in the pack layouts
    // and at index 1 in kPerm. With len 6 the pairs start at 1 and 3 for pack, and at 2 and 4 for
    // perm.
    if (i == 0 || (len % 2 == 0 && i == (kKind == kPerm ? 1 : len - 1))) {
      dst[i] = a[i] * b[i];
      continue;
    }
    // Both pairs are copied before anything is written, so dst may be the same array as a or b, as
    // the in-place model requires.
    const Complex<T> s{a[i], a[i + 1]}, d{b[i], b[i + 1]};
    Complex<T> z{s.re * d.re - s.im * d.im, s.im * d.re + s.re * d.im};
    if (kKind == kPack) z = Product(s, d);
    if (kKind == kPackConj) z = Product({d.re, -d.im}, s);
    dst[i] = z.re;
    dst[++i] = z.im;
  }
}

template <Spectra kKind, class T>
void SweepSpectra(VekResult (*outOfPlace)(const T*, const T*, T*, int), VekResult (*inPlace)(const T*, T*, int)) {
  const auto inPlaceModel = [](const T* src, T* srcDst, int len) { SpectraModel<kKind>(src, srcDst, srcDst, len); };
  // kPack is not swept with a source as destination because its pivot then changes, which a test
  // of its own covers. ConjOut returns vekResultOk whatever it is given, so error checks would
  // fail for it.
  const SweepOptions options{.sourceAsDestination = kKind != kPack, .checkErrors = kKind != kPackConj};
  SWEEP_WITH(options, outOfPlace, WholeArrays{(&SpectraModel<kKind, T>)}, In(), In(), Out(), Len());
  SWEEP(inPlace, WholeArrays{inPlaceModel}, In(), InOut(), Len());
}

template <class T>
VekResult ConjOut(const T* src1, const T* src2, T* dst, int len) {
  MulPackConjOut(src1, src2, dst, len);
  return vekResultOk;
}

TEST(MulPacked, EveryLayout) {
  SweepSpectra<kPack>(veksMulPack_32f, veksMulPack_32f_I);
  SweepSpectra<kPack>(veksMulPack_64f, veksMulPack_64f_I);
  SweepSpectra<kPerm>(veksMulPerm_32f, veksMulPerm_32f_I);
  SweepSpectra<kPerm>(veksMulPerm_64f, veksMulPerm_64f_I);
  SweepSpectra<kPackConj>(ConjOut<float>, veksMulPackConj_32f_I);
  SweepSpectra<kPackConj>(ConjOut<double>, veksMulPackConj_64f_I);
}

// A last pair (1, 1) by (inf, 0) is (inf, inf), with no flag; nor may the lanes beside a single pair raise one.
template <Spectra kKind, class T>
void ExpectNoFlags(VekResult (*product)(const T*, const T*, T*, int)) {
  constexpr T kInf = std::numeric_limits<T>::infinity();
  for (int len = 3; len <= 6; ++len) {
    // The last pair starts one element earlier when a real element follows it: for len 6 at 3 in
    // the pack layout and at 4 in kPerm.
    const int pair = kKind == kPack && len % 2 == 0 ? len - 3 : len - 2;
    for (int infiniteSource = 0; infiniteSource < 2; ++infiniteSource) {
      std::vector<T> a(len, 1), b(len, 1), dst(len);
      std::vector<T>& infinite = infiniteSource ? b : a;
      infinite[pair] = kInf, infinite[pair + 1] = 0;
      SCOPED_TRACE(testing::Message() << "len " << len << ", infinity in source " << infiniteSource + 1);
      EXPECT_EQ(ResultAndFlags([&] { return product(a.data(), b.data(), dst.data(), len); }),
                std::pair(vekResultOk, 0u));
      EXPECT_EQ(dst[pair], kInf);
      EXPECT_EQ(dst[pair + 1], kInf);
    }
  }
}

TEST(MulPacked, ShortSpectraRaiseNoFlags) {
  ExpectNoFlags<kPerm>(veksMulPerm_32f);
  ExpectNoFlags<kPerm>(veksMulPerm_64f);
  ExpectNoFlags<kPack>(veksMulPack_32f);
  ExpectNoFlags<kPack>(veksMulPack_64f);
}

TEST(MulPacked, PivotSwapsWhenTheFirstSourceIsOverwritten) {
  constexpr int kLen = 64;
  auto a = Noise<float>(kLen, 1), b = Noise<float>(kLen, 2), want = a;
  // The model gets b first, making b the pivot although a is the first source of the call. It must
  // run before the call, which overwrites a.
  SpectraModel<kPack>(b.data(), a.data(), want.data(), kLen);
  EXPECT_EQ(veksMulPack_32f(a.data(), b.data(), a.data(), kLen), vekResultOk);
  EXPECT_TRUE(SameValues(a, want));
}

}  // namespace
}  // namespace vek::test
