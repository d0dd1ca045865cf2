// Which NaN comes out where two or more operands of one result are NaNs: the same operand's at every index, length,
// offset and in place. Each input part is either a quiet NaN whose payload names its array and index, or a finite
// number, in every mix; wherever the model gives a NaN, the output must be that one.
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/values.h"
#include "veks/add.h"
#include "veks/mul.h"
#include "veks/normalize.h"
#include "veks/polar.h"
#include "veks/powers.h"

namespace vek::test {
namespace {

template <class P>
using Bits = BitsOfType<P>;

template <class P>
std::string Hex(P value) {
  std::ostringstream text;
  text << "0x" << std::hex << BitsOf(value);
  return text.str();
}

// Part `index` of source `source` (constants are sources 6, 7 and 8): a NaN that says which it is, or a number in
// [1, 1.5), by a hash that gives every mix of NaNs among the operands of a result.
template <class P>
P Operand(int source, int index, uint32_t seed) {
  uint32_t h = source * 0x9E3779B9u ^ index * 0x85EBCA6Bu ^ (seed + 1) * 0xC2B2AE35u;
  h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12, h *= 0x297A2D39u, h ^= h >> 15;
  if (h & 1) return QuietNaN<P>(Bits<P>(source + 1) << 16 | Bits<P>(index & 0xffff));
  return P(1) + P(h >> 1 & 63) / 128;
}

// The first NaN of the operands, which come in their order of precedence; none if none is.
template <class P>
std::optional<P> First(std::initializer_list<P> operands) {
  for (const P p : operands)
    if (p != p) return p;
  return std::nullopt;
}

template <class P>
using Outputs = std::vector<std::optional<P>>;

// The parts of q·pivot at out[at] and out[at + 1]: q's part in the lane, then pivot.re, pivot.im and q's other part.
template <class P>
void Product(Outputs<P>& out, ptrdiff_t at, const P* q, const P* pivot, bool conjugatePivot = false) {
  const P re = pivot[0], im = conjugatePivot ? -pivot[1] : pivot[1];
  out[at] = First({q[0], re, im, q[1]});
  out[at + 1] = First({q[1], re, im, q[0]});
}

// One export on arrays of parts. sources[k] has parts[k] parts an element; dst is sources[inPlace] for an in-place
// form. model(sources, dst, constants, len, out) gives each part of the output its NaN, from the sources as they were
// before the call and the address of dst.
template <class P>
struct Case {
  std::string name;
  std::vector<int> parts;
  int dstParts;
  int inPlace;
  std::function<VekResult(const std::vector<P*>& sources, P* dst, const P* constants, int len)> call;
  std::function<void(const std::vector<const P*>& sources, const P* dst, const P* constants, int len, Outputs<P>& out)>
      model;
  std::vector<int> lengths = {};  // beyond 1 to 40
};

template <class P>
testing::AssertionResult Check(const Case<P>& c, int len, int offset, uint32_t seed) {
  constexpr int kAlign = 64 / sizeof(P);
  std::vector<std::vector<P>> storage, before;
  std::vector<P*> sources;
  std::vector<const P*> unchanged;
  for (size_t k = 0; k < c.parts.size(); ++k) {
    storage.emplace_back(c.parts[k] * len + 2 * kAlign);
    // From a 64-byte boundary, a different number of parts on for each array.
    P* array = storage.back().data();
    array += (kAlign - reinterpret_cast<uintptr_t>(array) / sizeof(P) % kAlign) % kAlign + offset * (k + 1) % 8;
    for (int i = 0; i < c.parts[k] * len; ++i) array[i] = Operand<P>(int(k), i, seed);
    sources.push_back(array);
    before.emplace_back(array, array + c.parts[k] * len);
  }
  for (const auto& copy : before) unchanged.push_back(copy.data());
  // The constant's parts, and a divisor that is a NaN in half the calls.
  const P constants[3] = {Operand<P>(6, 0, seed + len), Operand<P>(7, 0, seed + len),
                          seed % 2 ? Operand<P>(8, 0, 0) : P(3)};
  std::vector<P> out(c.dstParts * len + kAlign);
  P* dst = c.inPlace >= 0 ? sources[c.inPlace] : out.data() + offset * 3 % 8;
  Outputs<P> expected(c.dstParts * len);
  c.model(unchanged, dst, constants, len, expected);
  if (c.call(sources, dst, constants, len) != vekResultOk) return testing::AssertionFailure() << c.name << " refused";
  for (int i = 0; i < c.dstParts * len; ++i)
    if (expected[i] && BitsOf(dst[i]) != BitsOf(*expected[i]))
      return testing::AssertionFailure() << c.name << ": part " << i << " of " << len << ", offset " << offset
                                         << ", seed " << seed << " is " << Hex(dst[i]) << ", not " << Hex(*expected[i]);
  return testing::AssertionSuccess();
}

template <class P>
void CheckAll(const Case<P>& c) {
  std::vector<int> lengths = c.lengths;
  for (int len = 1; len <= 40; ++len) lengths.push_back(len);
  for (const int len : lengths)
    for (int offset = 0; offset < 8; ++offset)
      for (uint32_t seed = 0; seed < 4; ++seed)
        if (testing::AssertionResult same = Check(c, len, offset, seed); !same) {
          ADD_FAILURE() << same.message();
          return;  // the first difference of each export
        }
}

template <class T>
T* As(const void* p) {
  return static_cast<T*>(const_cast<void*>(p));
}

// The exports of one precision.
template <class P>
struct Exports;
template <>
struct Exports<float> {
  using Z = Vek32fc;
  static constexpr auto kMul = veksMul_32fc;
  static constexpr auto kSqr = veksSqr_32fc;
  static constexpr auto kMulReal = veksMul_32f;
  static constexpr auto kMulRealI = veksMul_32f_I;
  static constexpr auto kMulI = veksMul_32fc_I;
  static constexpr auto kMulPack = veksMulPack_32f;
  static constexpr auto kMulPackI = veksMulPack_32f_I;
  static constexpr auto kMulPackConjI = veksMulPackConj_32f_I;
  static constexpr auto kMulPerm = veksMulPerm_32f;
  static constexpr auto kMulPermI = veksMulPerm_32f_I;
  static constexpr auto kSqrI = veksSqr_32fc_I;
  static constexpr auto kAddC = veksAddC_32fc;
  static constexpr auto kAddCI = veksAddC_32fc_I;
  static constexpr auto kAddCReal = veksAddC_32f;
  static constexpr auto kAdd = veksAdd_32f;
  static constexpr auto kAddI = veksAdd_32f_I;
  static constexpr auto kAddComplex = veksAdd_32fc;
  static constexpr auto kAddProduct = veksAddProduct_32f;
  static constexpr auto kAddProductC = veksAddProductC_32f;
  static constexpr auto kNormalize = veksNormalize_32f;
  static constexpr auto kNormalizeC = veksNormalize_32fc;
  static constexpr auto kPowerSpectr = veksPowerSpectr_32fc;
  static constexpr auto kPowerSpectrSplit = veksPowerSpectr_32f;
  static constexpr int kFusedFrom = 64;  // Normalize's real elements; complex ones from twice as many
};
template <>
struct Exports<double> {
  using Z = Vek64fc;
  static constexpr auto kMul = veksMul_64fc;
  static constexpr auto kSqr = veksSqr_64fc;
  static constexpr auto kMulReal = veksMul_64f;
  static constexpr auto kMulRealI = veksMul_64f_I;
  static constexpr auto kMulI = veksMul_64fc_I;
  static constexpr auto kMulPack = veksMulPack_64f;
  static constexpr auto kMulPackI = veksMulPack_64f_I;
  static constexpr auto kMulPackConjI = veksMulPackConj_64f_I;
  static constexpr auto kMulPerm = veksMulPerm_64f;
  static constexpr auto kMulPermI = veksMulPerm_64f_I;
  static constexpr auto kSqrI = veksSqr_64fc_I;
  static constexpr auto kAddC = veksAddC_64fc;
  static constexpr auto kAddCI = veksAddC_64fc_I;
  static constexpr auto kAddCReal = veksAddC_64f;
  static constexpr auto kAdd = veksAdd_64f;
  static constexpr auto kAddI = veksAdd_64f_I;
  static constexpr auto kAddComplex = veksAdd_64fc;
  static constexpr auto kAddProduct = veksAddProduct_64f;
  static constexpr auto kAddProductC = veksAddProductC_64f;
  static constexpr auto kNormalize = veksNormalize_64f;
  static constexpr auto kNormalizeC = veksNormalize_64fc;
  static constexpr auto kPowerSpectr = veksPowerSpectr_64fc;
  static constexpr auto kPowerSpectrSplit = veksPowerSpectr_64f;
  static constexpr int kFusedFrom = 0;
};

// The packed spectra: a real bin first and, for an even length, last; the pairs between are complex.
template <class P>
void PackedProduct(const P* a, const P* b, int len, Outputs<P>& out, bool conjugate) {
  out[0] = First({a[0], b[0]});
  if (len % 2 == 0) out[len - 1] = First({a[len - 1], b[len - 1]});
  for (int at = 1; at + 1 < len; at += 2) {
    if (conjugate) {
      Product(out, at, a + at, b + at, true);
    } else {
      Product(out, at, b + at, a + at);
    }
  }
}

// The Perm spectra: the real bins 0 and, for an even length, 1, then the pairs, each lane the sum of a's part in the
// lane by b's part in it, then a's other part by b's other part.
template <class P>
void PermProduct(const P* a, const P* b, int len, Outputs<P>& out) {
  const int first = len % 2 == 0 ? 2 : 1;
  for (int i = 0; i < first; ++i) out[i] = First({a[i], b[i]});
  for (int at = first; at + 1 < len; at += 2) {
    out[at] = First({a[at], b[at], a[at + 1], b[at + 1]});
    out[at + 1] = First({a[at], b[at + 1], a[at + 1], b[at]});
  }
}

// (x - vSub)/vDiv: as x·r - q with r = 1/vDiv and q = vSub·r from the length where that formula begins, and else as
// (x - vSub)·r.
template <class P>
std::optional<P> Normalized(P x, P vSub, P vDiv, bool fused) {
  const P r = 1 / vDiv, q = vSub / vDiv;
  return fused ? First({r, x, -q}) : First({x, vSub, r});
}

template <class P>
std::vector<Case<P>> Cases() {
  using E = Exports<P>;
  using Z = typename E::Z;
  using Sources = const std::vector<P*>&;
  using Inputs = const std::vector<const P*>&;
  std::vector<Case<P>> cases;
  cases.push_back({"Mul",
                   {2, 2},
                   2,
                   -1,
                   [](Sources s, P* d, const P*, int len) { return E::kMul(As<Z>(s[0]), As<Z>(s[1]), As<Z>(d), len); },
                   [](Inputs s, const P*, const P*, int len, Outputs<P>& out) {
                     for (int i = 0; i < 2 * len; i += 2) Product(out, i, s[0] + i, s[1] + i);
                   }});
  // Real products pass on the first array's NaN, in place as well.
  const auto firstTimesSecond = [](Inputs s, const P*, const P*, int len, Outputs<P>& out) {
    for (int i = 0; i < len; ++i) out[i] = First({s[0][i], s[1][i]});
  };
  cases.push_back({"Mul real",
                   {1, 1},
                   1,
                   -1,
                   [](Sources s, P* d, const P*, int len) { return E::kMulReal(s[0], s[1], d, len); },
                   firstTimesSecond});
  cases.push_back({"Mul real in place",
                   {1, 1},
                   1,
                   1,
                   [](Sources s, P* d, const P*, int len) { return E::kMulRealI(s[0], d, len); },
                   firstTimesSecond});
  // In place, the pivot is srcDst in the whole groups of 8 from its first 32-byte boundary, and src elsewhere.
  cases.push_back({"Mul in place",
                   {2, 2},
                   2,
                   1,
                   [](Sources s, P* d, const P*, int len) { return E::kMulI(As<Z>(s[0]), As<Z>(d), len); },
                   [](Inputs s, const P* d, const P*, int len, Outputs<P>& out) {
                     const uintptr_t address = reinterpret_cast<uintptr_t>(d);
                     const int head = (32 - address % 32) % 32 / sizeof(Z);
                     const bool groups = address % sizeof(Z) == 0 && len >= head + 8;
                     for (int n = 0; n < len; ++n) {
                       const bool inGroup = groups && n >= head && n < len - (len - head) % 8;
                       Product(out, 2 * n, (inGroup ? s[0] : s[1]) + 2 * n, (inGroup ? s[1] : s[0]) + 2 * n);
                     }
                   }});
  const auto square = [](Inputs s, const P*, const P*, int len, Outputs<P>& out) {
    for (int i = 0; i < 2 * len; i += 2) Product(out, i, s[0] + i, s[0] + i);
  };
  cases.push_back({"Sqr",
                   {2},
                   2,
                   -1,
                   [](Sources s, P* d, const P*, int len) { return E::kSqr(As<Z>(s[0]), As<Z>(d), len); },
                   square});
  cases.push_back(
      {"Sqr in place", {2}, 2, 0, [](Sources, P* d, const P*, int len) { return E::kSqrI(As<Z>(d), len); }, square});
  cases.push_back(
      {"MulPack",
       {1, 1},
       1,
       -1,
       [](Sources s, P* d, const P*, int len) { return E::kMulPack(s[0], s[1], d, len); },
       [](Inputs s, const P*, const P*, int len, Outputs<P>& out) { PackedProduct(s[0], s[1], len, out, false); }});
  cases.push_back(
      {"MulPack in place",
       {1, 1},
       1,
       1,
       [](Sources s, P* d, const P*, int len) { return E::kMulPackI(s[0], d, len); },
       [](Inputs s, const P*, const P*, int len, Outputs<P>& out) { PackedProduct(s[0], s[1], len, out, false); }});
  cases.push_back(
      {"MulPackConj in place",
       {1, 1},
       1,
       1,
       [](Sources s, P* d, const P*, int len) { return E::kMulPackConjI(s[0], d, len); },
       [](Inputs s, const P*, const P*, int len, Outputs<P>& out) { PackedProduct(s[0], s[1], len, out, true); }});
  // The first array's NaN comes before the second's, with one pair as with many.
  const auto permProduct = [](Inputs s, const P*, const P*, int len, Outputs<P>& out) {
    PermProduct(s[0], s[1], len, out);
  };
  cases.push_back({"MulPerm",
                   {1, 1},
                   1,
                   -1,
                   [](Sources s, P* d, const P*, int len) { return E::kMulPerm(s[0], s[1], d, len); },
                   permProduct});
  cases.push_back({"MulPerm in place",
                   {1, 1},
                   1,
                   1,
                   [](Sources s, P* d, const P*, int len) { return E::kMulPermI(s[0], d, len); },
                   permProduct});
  // The constant's NaN comes before the array's.
  const auto plusConstant = [](Inputs s, const P*, const P* k, int len, Outputs<P>& out) {
    for (int i = 0; i < 2 * len; ++i) out[i] = First({k[i % 2], s[0][i]});
  };
  cases.push_back({"AddC",
                   {2},
                   2,
                   -1,
                   [](Sources s, P* d, const P* k, int len) {
                     return E::kAddC(As<Z>(s[0]), Z{k[0], k[1]}, As<Z>(d), len);
                   },
                   plusConstant});
  cases.push_back({"AddC in place",
                   {2},
                   2,
                   0,
                   [](Sources, P* d, const P* k, int len) {
                     return E::kAddCI(Z{k[0], k[1]}, As<Z>(d), len);
                   },
                   plusConstant});
  cases.push_back({"AddC real",
                   {1},
                   1,
                   -1,
                   [](Sources s, P* d, const P* k, int len) { return E::kAddCReal(s[0], k[0], d, len); },
                   [](Inputs s, const P*, const P* k, int len, Outputs<P>& out) {
                     for (int i = 0; i < len; ++i) out[i] = First({k[0], s[0][i]});
                   }});
  // The first array's NaN comes before the second's.
  const auto plus = [](Inputs s, const P*, const P*, int len, Outputs<P>& out) {
    for (int i = 0; i < len; ++i) out[i] = First({s[0][i], s[1][i]});
  };
  cases.push_back(
      {"Add", {1, 1}, 1, -1, [](Sources s, P* d, const P*, int len) { return E::kAdd(s[0], s[1], d, len); }, plus});
  cases.push_back(
      {"Add in place", {1, 1}, 1, 1, [](Sources s, P* d, const P*, int len) { return E::kAddI(s[0], d, len); }, plus});
  cases.push_back(
      {"Add complex",
       {2, 2},
       2,
       -1,
       [](Sources s, P* d, const P*, int len) { return E::kAddComplex(As<Z>(s[0]), As<Z>(s[1]), As<Z>(d), len); },
       [](Inputs s, const P*, const P*, int len, Outputs<P>& out) {
         for (int i = 0; i < 2 * len; ++i) out[i] = First({s[0][i], s[1][i]});
       }});
  cases.push_back({"AddProduct",
                   {1, 1, 1},
                   1,
                   2,
                   [](Sources s, P* d, const P*, int len) { return E::kAddProduct(s[0], s[1], d, len); },
                   [](Inputs s, const P*, const P*, int len, Outputs<P>& out) {
                     for (int i = 0; i < len; ++i) out[i] = First({s[0][i], s[1][i], s[2][i]});
                   }});
  cases.push_back({"AddProductC",
                   {1, 1},
                   1,
                   1,
                   [](Sources s, P* d, const P* k, int len) { return E::kAddProductC(s[0], k[0], d, len); },
                   [](Inputs s, const P*, const P* k, int len, Outputs<P>& out) {
                     for (int i = 0; i < len; ++i) out[i] = First({k[0], s[0][i], s[1][i]});
                   }});
  // Either side of the length from which the fused formula serves, where there is one.
  const int fused = E::kFusedFrom;
  const std::vector<int> realEdge = fused ? std::vector<int>{fused - 1, fused, fused + 7} : std::vector<int>{};
  const std::vector<int> complexEdge =
      fused ? std::vector<int>{2 * fused - 1, 2 * fused, 2 * fused + 3} : std::vector<int>{};
  cases.push_back({"Normalize",
                   {1},
                   1,
                   -1,
                   [](Sources s, P* d, const P* k, int len) { return E::kNormalize(s[0], d, len, k[0], k[2]); },
                   [](Inputs s, const P*, const P* k, int len, Outputs<P>& out) {
                     for (int i = 0; i < len; ++i) out[i] = Normalized(s[0][i], k[0], k[2], len >= E::kFusedFrom);
                   },
                   realEdge});
  cases.push_back({"Normalize complex",
                   {2},
                   2,
                   -1,
                   [](Sources s, P* d, const P* k, int len) {
                     return E::kNormalizeC(As<Z>(s[0]), As<Z>(d), len, Z{k[0], k[1]}, k[2]);
                   },
                   [](Inputs s, const P*, const P* k, int len, Outputs<P>& out) {
                     for (int i = 0; i < 2 * len; ++i)
                       out[i] = Normalized(s[0][i], k[i % 2], k[2], len >= 2 * E::kFusedFrom);
                   },
                   complexEdge});
  // The real part's NaN comes before the imaginary part's.
  cases.push_back({"PowerSpectr",
                   {2},
                   1,
                   -1,
                   [](Sources s, P* d, const P*, int len) { return E::kPowerSpectr(As<Z>(s[0]), d, len); },
                   [](Inputs s, const P*, const P*, int len, Outputs<P>& out) {
                     for (int i = 0; i < len; ++i) out[i] = First({s[0][2 * i], s[0][2 * i + 1]});
                   }});
  cases.push_back({"PowerSpectr of split parts",
                   {1, 1},
                   1,
                   -1,
                   [](Sources s, P* d, const P*, int len) { return E::kPowerSpectrSplit(s[0], s[1], d, len); },
                   [](Inputs s, const P*, const P*, int len, Outputs<P>& out) {
                     for (int i = 0; i < len; ++i) out[i] = First({s[0][i], s[1][i]});
                   }});
  return cases;
}

TEST(NanPrecedence, Single) {
  for (const Case<float>& c : Cases<float>()) CheckAll(c);
}

TEST(NanPrecedence, Double) {
  for (const Case<double>& c : Cases<double>()) CheckAll(c);
}

// The real factor's NaN comes before the complex one's.
TEST(NanPrecedence, RealTimesComplex) {
  const auto model = [](const std::vector<const float*>& s, const float*, const float*, int len, Outputs<float>& out) {
    for (int i = 0; i < 2 * len; ++i) out[i] = First({s[0][i / 2], s[1][i]});
  };
  CheckAll<float>({"Mul_32f32fc",
                   {1, 2},
                   2,
                   -1,
                   [](const std::vector<float*>& s, float* d, const float*, int len) {
                     return veksMul_32f32fc(s[0], As<Vek32fc>(s[1]), As<Vek32fc>(d), len);
                   },
                   model});
  CheckAll<float>({"Mul_32f32fc_I",
                   {1, 2},
                   2,
                   1,
                   [](const std::vector<float*>& s, float* d, const float*, int len) {
                     return veksMul_32f32fc_I(s[0], As<Vek32fc>(d), len);
                   },
                   model});
}

}  // namespace
}  // namespace vek::test
