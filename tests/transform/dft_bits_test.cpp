// Every bit that the exported DFT writes, in one hash for each export and placement, as the passes gave them before
// their loops were tuned. The accuracy tests hold the results to independent oracles; this one holds any change to the
// loops, the addressing or the dispatch to the roundings that those results had.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "tests/support/values.h"
#include "tests/transform/exported_kinds.h"
#include "veks/dft.h"

namespace vek::test {
namespace {

// FNV-1a over bytes.
struct Hash {
  uint64_t value = 0xcbf29ce484222325;

  void Add(const void* data, size_t bytes) {
    for (const auto* byte = static_cast<const uint8_t*>(data); bytes-- > 0; ++byte)
      value = (value ^ *byte) * 0x100000001b3;
  }
};

// Every length from 17 to 800, then longer ones: of many factors, a power of two, a prime and the cube of one.
std::vector<int> ShortLengths() {
  std::vector<int> lengths;
  for (int n = 17; n <= 800; ++n) lengths.push_back(n);
  return lengths;
}
const std::vector<int> kLongLengths = {960, 1000, 1024, 1536, 2310, 3000, 4913, 6000, 10007, 30030, 44100, 48000};

// Values in [-1, 1) with all their fraction bits in play, the same with every standard library.
template <class T>
void Fill(std::vector<T>& values, std::mt19937_64& random) {
  for (T& value : values) value = static_cast<T>(static_cast<double>(random() >> 11) * 0x1p-52 - 1);
}

template <class T>
uint64_t HashOf(const ExportedKind& kind, const Export& call, bool inPlace, const std::vector<int>& lengths) {
  Hash hash;
  std::mt19937_64 random(20261228);
  for (const int n : lengths) {
    int sizes[3];
    EXPECT_EQ(kind.getSize(n, vekFftScaleNone, vekHintDefault, &sizes[0], &sizes[1], &sizes[2]), vekResultOk);
    std::vector<uint8_t> spec(sizes[0]), init(sizes[1] + 1), work(sizes[2] + 64);
    void* setup = nullptr;
    EXPECT_EQ(kind.init(&setup, n, vekFftScaleNone, spec.data(), init.data()), vekResultOk) << n;

    // Room for any layout: 2n + 2 values in every array, sources random and destinations zero.
    const int sources = call.arrayCount / 2;
    std::vector<std::vector<T>> arrays(call.arrayCount, std::vector<T>(2 * n + 2));
    for (int a = 0; a < sources; ++a) Fill(arrays[a], random);
    std::vector<void*> pointers(call.arrayCount);
    for (int a = 0; a < call.arrayCount; ++a) pointers[a] = arrays[inPlace && a >= sources ? a - sources : a].data();

    uint8_t* const aligned = work.data() + (-reinterpret_cast<uintptr_t>(work.data()) % 64);
    EXPECT_EQ(call.call(pointers.data(), setup, sizes[2] ? aligned : nullptr), vekResultOk) << n;
    for (int a = inPlace ? 0 : sources; a < (inPlace ? sources : call.arrayCount); ++a)
      hash.Add(arrays[a].data(), arrays[a].size() * sizeof(T));
  }
  return hash.value;
}

struct Expected {
  const char* name;
  bool inPlace;
  uint64_t shortLengths, longLengths;
};

constexpr Expected kExpected[] = {
    {"veksDFTFwd_CToC_32fc", false, 0xdca0ebb7a70f6836, 0x8cf1e5c799bb261a},
    {"veksDFTFwd_CToC_32fc", true, 0x6abb2f7db1c4de3c, 0x234067dfa66e9ba3},
    {"veksDFTInv_CToC_32fc", false, 0x2d50887c07b3dd56, 0xf0c348ceaa2067c9},
    {"veksDFTInv_CToC_32fc", true, 0xf14454494c9d9e38, 0x60487a87619e57b4},
    {"veksDFTFwd_CToC_64fc", false, 0xa24c0cac007cf793, 0x08e03000279a0522},
    {"veksDFTFwd_CToC_64fc", true, 0x038b18df1b967d5c, 0x0477f10648c86fdc},
    {"veksDFTInv_CToC_64fc", false, 0x5c6a9d1ae11504cb, 0x65e556a480dc0544},
    {"veksDFTInv_CToC_64fc", true, 0x23fd7f9dcd6b4fe8, 0x211c7cd0a1cdf95e},
    {"veksDFTFwd_CToC_32f", false, 0x24cd6d1f9453a440, 0x5ff488fa0b037554},
    {"veksDFTFwd_CToC_32f", true, 0xeea450a363b0f79b, 0xcb20ccbf3445fe08},
    {"veksDFTInv_CToC_32f", false, 0x91295fd883b70012, 0xc191b35754bfd7c2},
    {"veksDFTInv_CToC_32f", true, 0x534372ca856ae611, 0x1461f2314765da7e},
    {"veksDFTFwd_CToC_64f", false, 0x27894a6491a855de, 0xcb5620a3e5fb784d},
    {"veksDFTFwd_CToC_64f", true, 0x784cede9dfc4e536, 0x2830928216a16f28},
    {"veksDFTInv_CToC_64f", false, 0x8a96c3f63d99c17d, 0xab27395b15cec4ad},
    {"veksDFTInv_CToC_64f", true, 0x0314436a10829411, 0x70afa8e3f0a39d28},
    {"veksDFTFwd_RToCCS_32f", false, 0x905f4a6b6baaecf8, 0x5e2ad81565dddc86},
    {"veksDFTFwd_RToCCS_32f", true, 0xb84c9ad17c4b7044, 0x583c11a8f7e35c6d},
    {"veksDFTInv_CCSToR_32f", false, 0x9507c7fedbcf90be, 0xf27e7aa749a12236},
    {"veksDFTInv_CCSToR_32f", true, 0x96c9cd7c32f70037, 0x34640d98eac531f9},
    {"veksDFTFwd_RToPack_32f", false, 0xa02c211af7306508, 0xe12c7dc18ef386b6},
    {"veksDFTFwd_RToPack_32f", true, 0x9e5f22f808adb8f9, 0xccfd0c3901ef9815},
    {"veksDFTInv_PackToR_32f", false, 0xf01690bc2367765c, 0x2347270a1b0b462c},
    {"veksDFTInv_PackToR_32f", true, 0x73435836f972d46d, 0x8c9564c8cd39057b},
    {"veksDFTFwd_RToPerm_32f", false, 0x51d94dbe41c30674, 0xa0e692668ea3f0b6},
    {"veksDFTFwd_RToPerm_32f", true, 0x719bc642cc35fc85, 0x8e17f7c081665f5d},
    {"veksDFTInv_PermToR_32f", false, 0x84db050652a07803, 0xcdb3ef5cf8b3fec1},
    {"veksDFTInv_PermToR_32f", true, 0x38b91631028698ce, 0x8b120aea2f7d33aa},
    {"veksDFTFwd_RToCCS_64f", false, 0x7761ec15d8baabe1, 0xf9f2f76cf86e4efa},
    {"veksDFTFwd_RToCCS_64f", true, 0x6961a1c5f5fbd996, 0xa5d93e10f050994c},
    {"veksDFTInv_CCSToR_64f", false, 0x7e9546850f9d990f, 0xdf49543a1ecc2bea},
    {"veksDFTInv_CCSToR_64f", true, 0x295a12d9e7d1b3a8, 0xaff3fa2e22b2a4de},
    {"veksDFTFwd_RToPack_64f", false, 0xb5ca9a4f506cc041, 0x1d3068b0aea02bba},
    {"veksDFTFwd_RToPack_64f", true, 0x368e8a1990d54872, 0x8a9a68a71a216c26},
    {"veksDFTInv_PackToR_64f", false, 0x299f1d8174551a67, 0xcea12dc6711c594f},
    {"veksDFTInv_PackToR_64f", true, 0x7c78c405dba4c864, 0x2960d947d616545f},
    {"veksDFTFwd_RToPerm_64f", false, 0x202ec51b88c10b0d, 0x1c6541843b2b6d6e},
    {"veksDFTFwd_RToPerm_64f", true, 0x39ca9d45ef013f26, 0x47a1931e8f6aa1d2},
    {"veksDFTInv_PermToR_64f", false, 0xf5b72f8a4f1826f0, 0xfbb33ebd43e8bb24},
    {"veksDFTInv_PermToR_64f", true, 0x921c52340df6b323, 0x681c69c7c16e4c68},
};

// Of nine points, bin 1 = i·t alone reaches output 1 as i·t·e^(2πi/9), whose real part is -(sin(2π/9)·t): the inverse
// multiplies by the conjugate root, so the product of the positive sine is rounded and then negated. Rounded down, that
// is not the product of the negated sine rounded down.
TEST(DftBits, InverseNegatesTheRoundedProductOfItsConjugateRoot) {
  constexpr int kLength = 9;
  const float sine = static_cast<float>(std::sin(2 * std::acos(-1.0L) / kLength)), t = 1 + 0x1p-20f;
  const double exact = double{sine} * t;
  const float roundedDown = DirectedProduct(sine, t, false);
  ASSERT_NE(roundedDown, exact);

  int sizes[3];
  ASSERT_EQ(veksDFTGetSize_C_32fc(kLength, vekFftScaleNone, vekHintDefault, &sizes[0], &sizes[1], &sizes[2]),
            vekResultOk);
  std::vector<uint8_t> spec(sizes[0]), init(sizes[1] + 1), work(sizes[2] + 64);
  auto* setup = reinterpret_cast<VekDftSetup*>(spec.data());
  ASSERT_EQ(veksDFTInit_C_32fc(kLength, vekFftScaleNone, vekHintDefault, setup, init.data()), vekResultOk);
  std::vector<Vek32fc> x(kLength), y(kLength);
  x[1].im = t;
  uint8_t* const aligned = work.data() + (-reinterpret_cast<uintptr_t>(work.data()) % 64);
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kDownward, [&] {
    EXPECT_EQ(veksDFTInv_CToC_32fc(x.data(), y.data(), setup, sizes[2] ? aligned : nullptr), vekResultOk);
  });
  EXPECT_TRUE(SameBits(y[1].re, -roundedDown)) << y[1].re << " against " << -roundedDown;
}

// Of N = r·m points whose last pass has radix r, x[1] = t alone is spread by the first pass over the m points that the
// last pass multiplies by the roots w^k, and each reaches output k as t·conj(w^k) with nothing added: its imaginary
// part is t·Im w^k rounded and then negated, never the product of the negated part, which the directed modes would
// round the other way. Im w^k = -sin(2πk/N), computed in double from the nearest double to 2π, and rounded to the
// precision; the roots used here are all computed ones, none a reflection of another.
TEST(DftBits, InverseTwiddlesNegateTheirRoundedProducts) {
  struct Case {
    bool single;
    int length, points;  // points: m, the radix of the first pass
  };
  // All interleaved between the passes, as odd lengths are and single precision is where m = 2 mod 4. In single
  // precision the columns left over from whole vectors repeat their twiddle in both halves of a register, outputs 5
  // and 6 of 21 points and 4 and 5 of 30, which is where clang would fold the negation into the product.
  const Case cases[] = {{true, 21, 7}, {true, 30, 6}, {false, 21, 7}};
  const auto check = [](auto zero, const Case& c, bool up) {
    using T = decltype(zero);
    const ExportedKind& kind = KindNamed(c.single ? "DFT C_32fc" : "DFT C_64fc");
    const Export& inverse = *std::ranges::find(
        kind.exports, std::string(c.single ? "veksDFTInv_CToC_32fc" : "veksDFTInv_CToC_64fc"), &Export::name);
    int sizes[3];
    ASSERT_EQ(kind.getSize(c.length, vekFftScaleNone, vekHintDefault, &sizes[0], &sizes[1], &sizes[2]), vekResultOk);
    std::vector<uint8_t> spec(sizes[0]), init(sizes[1] + 1), work(sizes[2] + 64);
    void* setup = nullptr;
    ASSERT_EQ(kind.init(&setup, c.length, vekFftScaleNone, spec.data(), init.data()), vekResultOk);
    const T t = 1 + T{0x1p-20};
    std::vector<T> x(2 * c.length), y(2 * c.length);
    x[2] = t;
    void* arrays[] = {x.data(), y.data()};
    uint8_t* const aligned = work.data() + (-reinterpret_cast<uintptr_t>(work.data()) % 64);
    RunUnderMxcsr(mxcsr::kDefault | (up ? mxcsr::kUpward : mxcsr::kDownward),
                  [&] { EXPECT_EQ(inverse.call(arrays, setup, sizes[2] ? aligned : nullptr), vekResultOk); });
    for (int k = 1; k < c.points; ++k) {
      const double angle = k * (6.283185307179586 / c.length);
      const T re = static_cast<T>(std::cos(angle)), im = static_cast<T>(-std::sin(angle));
      SCOPED_TRACE(testing::Message() << "output " << k);
      ASSERT_NE(std::fma(t, im, -(t * im)), 0) << "an exact product rounds alike both ways";
      EXPECT_TRUE(SameBits(y[2 * k], DirectedProduct(re, t, up))) << y[2 * k];
      EXPECT_TRUE(SameBits(y[2 * k + 1], -DirectedProduct(t, im, up)))
          << y[2 * k + 1] << " against " << -DirectedProduct(t, im, up);
    }
  };
  for (const Case& c : cases) {
    for (const bool up : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.length << (c.single ? " points of 32fc" : " points of 64fc")
                                      << (up ? ", rounded up" : ", rounded down"));
      if (c.single) {
        check(0.0f, c, up);
      } else {
        check(0.0, c, up);
      }
    }
  }
}

TEST(DftBits, AreThoseOfEveryExportAsTheyStood) {
  const std::vector<int> shortLengths = ShortLengths();
  for (const ExportedKind& kind : ExportedKinds()) {
    if (kind.isFft) continue;
    for (const Export& call : kind.exports) {
      for (const bool inPlace : {false, true}) {
        const auto hashOf = [&](const std::vector<int>& lengths) {
          return kind.isSingle ? HashOf<float>(kind, call, inPlace, lengths)
                               : HashOf<double>(kind, call, inPlace, lengths);
        };
        const uint64_t shortHash = hashOf(shortLengths), longHash = hashOf(kLongLengths);
        const Expected* expected = nullptr;
        for (const Expected& e : kExpected)
          if (call.name == e.name && inPlace == e.inPlace) expected = &e;
        const auto listed = [&](uint64_t hash) {
          char text[24];
          std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(hash));
          return std::string(text);
        };
        if (!expected) {
          ADD_FAILURE() << "{\"" << call.name << "\", " << (inPlace ? "true" : "false") << ", " << listed(shortHash)
                        << ", " << listed(longHash) << "},";
          continue;
        }
        EXPECT_EQ(listed(shortHash), listed(expected->shortLengths)) << call.name << (inPlace ? " in place" : "");
        EXPECT_EQ(listed(longHash), listed(expected->longLengths)) << call.name << (inPlace ? " in place" : "");
      }
    }
  }
}

}  // namespace
}  // namespace vek::test
