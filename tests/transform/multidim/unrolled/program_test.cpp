// What the outputs do not show: that a network is the intended one, and the late digits of its constants.
#include "transform/multidim/unrolled/program.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fourier.h"
#include "transform/multidim/unrolled/tables.h"

namespace vek::unrolled {
namespace {

// Checks the instruction lists behind the unrolled transforms without running them. One test
// counts operations by kind, one recomputes the spectra of the prime-length kernels from their
// generator, multiplier and shift, and one bounds the error of the stored sines. The last compares
// constants: Listed recomputes the expected magnitudes in long double, ListedFor picks them by
// length, HeldBy collects what a program contains and Near sets the tolerance. That comparison
// runs both ways, so a missing constant fails as well as an extra one.
TEST(UnrolledProgram, OperationCounts) {
  // Length, sums, products with those by the scale, fused operations. At 53 the products are a ceiling: the sine
  // transforms of its two cosine-side 13-point blocks, arranged from the middle value of their odd class, turn by
  // quarter turns alone, and the network needs four products fewer than the count gives.
  const std::array<int, 4> budgets[] = {
      {50, 262, 122, 140}, {51, 348, 132, 156}, {52, 332, 108, 132}, {53, 559, 243, 349}, {54, 280, 146, 154},
      {55, 235, 102, 291}, {56, 288, 87, 134},  {57, 363, 180, 297}, {58, 416, 170, 310}, {59, 720, 352, 690},
      {60, 324, 96, 108},  {61, 505, 191, 317}, {62, 458, 180, 296}, {63, 296, 139, 254}, {64, 384, 130, 76}};
  for (const auto& budget : budgets) {
    const int n = budget[0];
    const Program program = ProgramOf(n);
    // The fold joins one comparison per argument with ||, so count(kAdd, kSub) is a single total
    // for both. Trading an addition for a subtraction therefore leaves the budget met.
    const auto count = [&](auto... ops) -> int {
      return std::count_if(program.code, program.code + program.size,
                           [=](const Instruction& instruction) { return ((instruction.op == ops) || ...); });
    };
    EXPECT_EQ(count(Op::kAdd, Op::kSub), budget[1]) << n;
    if (n == 53) {
      EXPECT_LE(count(Op::kMul, Op::kStore), budget[2]) << n;
    } else {
      EXPECT_EQ(count(Op::kMul, Op::kStore), budget[2]) << n;
    }
    EXPECT_EQ(count(Op::kMulAdd, Op::kMulSub, Op::kNegMulAdd), budget[3]) << n;
    // This is the number of pairs k, n - k whose members differ: 25 for n = 51, but 24 for n = 50,
    // where 0 and 25 are their own partners.
    EXPECT_EQ(count(Op::kExchange), (n - 1) / 2) << n;
  }
}

TEST(UnrolledProgram, SpectraFollowTheirRule) {
  constexpr long double kPi = std::numbers::pi_v<long double>;
  const std::pair<int, RaderKernel> kernels[] = {{13, kKernel13},       {13, kKernel13Shifted}, {13, kKernel13Times4},
                                                 {17, kKernel17Times5}, {19, kKernel19Times3},  {29, kKernel29},
                                                 {29, kKernel29Times2}, {31, kKernel31Times2},  {53, kKernel53},
                                                 {59, kKernel59},       {61, kKernel61}};
  for (const auto& [p, kernel] : kernels) {
    // p is odd, so this is (p - 1) / 2, half the number of nonzero residues: 6 for p = 13.
    const int m = p / 2;
    const RaderSpectrum spectrum = SpectrumOf(kernel, p);
    for (int f = 1; f <= m; ++f) {
      test::Precise want;
      // k runs through multiplier·generator^t, reduced mod p at each step. The generator to the
      // power m is -1 mod p, so after m steps the cosine repeats and the sine changes sign. Over
      // the whole cycle of 2m steps the cosines thus have only even frequencies and the sines only
      // odd ones, which is why the parity of f picks the function and half the cycle is enough.
      // The last frequency has half the weight of the others: for p = 13 it is 1/3 up to f = 5 and
      // 1/6 at f = 6.
      for (int t = 0, k = kernel.multiplier; t < m; ++t, k = k * kernel.generator % p)
        want += (f % 2 ? std::sin(2 * kPi * k / p) : std::cos(2 * kPi * k / p)) *
                std::polar((f < m ? 2.0L : 1.0L) / m, kPi * (kernel.shift - t) * f / m);
      EXPECT_NEAR(spectrum.at[f].re, want.real(), 4e-16) << p << " at " << f;
      EXPECT_NEAR(spectrum.at[f].im, want.imag(), 4e-16) << p << " at " << f;
    }
  }
}

TEST(UnrolledProgram, StoredSinesAreNeighboursOfTheNearest) {
  for (const auto& [k, n, value] : kStoredSines) {
    // The sine is taken in long double and rounded once to double on assignment.
    const double nearest = std::sin(2 * std::numbers::pi_v<long double> * k / n);
    // nextafter returns its second argument when both are equal, so this accepts the nearest
    // double itself and either of its two neighbours, and nothing further away.
    EXPECT_EQ(std::nextafter(value, nearest), nearest) << k << '/' << n;
    EXPECT_EQ(Root(Roots::kNearest, k, n).im, nearest);
    // The sine is odd, so the negative index must give the table's own value with its sign turned,
    // even where that value is not the nearest double.
    EXPECT_EQ(Root(Roots::kStored, -k, n).im, -value);
  }
}

// The magnitudes that each length's description lists: cosines and sines, Rader multipliers, and products of two stored
// doubles, which are held as the double product. For the lengths from 50 the listed values are given digit for digit.
class Listed {
 public:
  // Signs are dropped here, so callers may pass cosines and sines of any quadrant. Near relies on
  // it too, since its relative bound would be negative for a negative value.
  Listed& Values(std::initializer_list<long double> values) {
    for (long double v : values) values_.push_back(std::abs(v));
    return *this;
  }
  Listed& Halves() { return Values({0.5L, kHalfRootThree}); }
  // |cos| and |sin| of 2πk/n, each also times √3/2 if asked.
  Listed& CosSin(int k, int n, bool alsoTimesHalfRootThree = false) {
    const long double angle = 2 * kPi * k / n;
    Values({std::cos(angle), std::sin(angle)});
    if (alsoTimesHalfRootThree) TimesHalfRootThree({std::cos(angle), std::sin(angle)});
    return *this;
  }
  // 1/L, √p/L and 2·Re r_s, 2·Im r_s for 0 < s < L/2, with r_s = (1/L)·Σ_q w^(v·g^q)·exp(-2πi·sq/L) and w the p-th
  // root; those of the listed s also times √3/2.
  Listed& Rader(int p, int g, int v, std::initializer_list<int> alsoTimesHalfRootThree = {}) {
    const int L = p - 1;
    // These are the two ends that the loop leaves out. At s = 0 the sum runs over every p-th root
    // but 1 and gives -1, hence 1/L. At s = L/2 it is the quadratic Gauss sum, whose magnitude is
    // √p.
    Values({1.0L / L, std::sqrt(static_cast<long double>(p)) / L});
    for (int s = 1; 2 * s < L; ++s) {
      std::complex<long double> r = 0;
      // Starting from v, the powers of g pass once through all L nonzero residues, provided that g
      // is a primitive root of p. Another g would repeat some residues and miss others.
      for (int q = 0, power = v % p; q < L; ++q, power = power * g % p)
        r += std::polar(1.0L / L, -2 * kPi * power / p) * std::polar(1.0L, -2 * kPi * s * q / L);
      Values({2 * r.real(), 2 * r.imag()});
      if (std::ranges::count(alsoTimesHalfRootThree, s)) TimesHalfRootThree({2 * r.real(), 2 * r.imag()});
    }
    return *this;
  }
  // The constants of a p-point Rader block in cosine and sine form with generator g and multiplier mu: 1/(p-1), the
  // Nyquist constant, and the parts of c(F) = (2/M)·Σ k_t·exp(-πi·tF/M) for 0 < F < M, where k_t is the cosine of
  // 2π·mu·g^t/p for even F (c_s at F = 2s) and its sine for odd F (c'_f); those of the listed F also times √3/2.
  Listed& Spectrum(int p, int g, int mu, std::initializer_list<int> alsoTimesHalfRootThree = {}) {
    const int M = (p - 1) / 2;
    std::vector<long double> cosines, sines;
    for (int t = 0, power = mu; t < M; ++t, power = power * g % p)
      cosines.push_back(std::cos(2 * kPi * power / p)), sines.push_back(std::sin(2 * kPi * power / p));
    long double nyquist = 0;
    // At F = M the factor exp(-πi·t) is just an alternating sign, so the term is real and is
    // weighted 1/M, not 2/M. The parity of M picks the function as the parity of F does below:
    // cosines for p = 17, where M = 8, and sines for p = 19, where M = 9. Its magnitude is
    // √p/(p-1), the same as in Rader.
    for (int t = 0; t < M; ++t) nyquist += (t % 2 ? -1 : 1) * (M % 2 ? sines[t] : cosines[t]) / M;
    // The M cosines sum to -1/2, so their mean has the magnitude 1/(2M), which is 1/(p-1).
    Values({1.0L / (p - 1), nyquist});
    for (int F = 1; F < M; ++F) {
      std::complex<long double> c = 0;
      for (int t = 0; t < M; ++t) c += std::polar(2.0L / M * (F % 2 ? sines[t] : cosines[t]), -kPi * t * F / M);
      Values({c.real(), c.imag()});
      if (std::ranges::count(alsoTimesHalfRootThree, F)) TimesHalfRootThree({c.real(), c.imag()});
    }
    return *this;
  }
  Listed& TimesHalfRootThree(std::initializer_list<long double> values) {
    // Both factors are rounded to double before they are multiplied, and the product is rounded
    // again. √3/2 times itself becomes 0.7499999999999999 in this way and not 0.75, as the digits
    // given for length 52 show.
    for (long double v : values) values_.push_back(std::abs(double(kHalfRootThree) * double(v)));
    return *this;
  }

  const std::vector<long double>& values() const { return values_; }

 private:
  static constexpr long double kPi = std::numbers::pi_v<long double>;
  static constexpr long double kHalfRootThree = std::numbers::sqrt3_v<long double> / 2;
  // Repeats may stand here, since the test only asks whether some entry is near enough.
  std::vector<long double> values_;
};

// The helpers append to l through their capture and return it for chaining, so a case may call
// them as statements or within its return. A length without a case gets an empty list, and then
// fails as soon as its program holds a nonzero constant.
Listed ListedFor(int n) {
  Listed l;
  // Three angles are enough for seven points: k and 7 - k have the same cosine and opposite sines.
  // The same holds for the five angles of 11 and the two of 5.
  const auto sevens = [&] { return l.CosSin(1, 7).CosSin(2, 7).CosSin(3, 7); };
  const auto elevens = [&] { return l.CosSin(1, 11).CosSin(2, 11).CosSin(3, 11).CosSin(4, 11).CosSin(5, 11); };
  const auto fives = [&] { return l.CosSin(1, 5).CosSin(2, 5); };
  // The 5-point cosines in sum and difference form: half of cos 72° + cos 144° is -1/4, and half
  // of their difference is √5/4. The two sines stay as they are.
  const auto quarterFive = [&] {
    return l.Values({0.25L, std::sqrt(5.0L) / 4})
        .Values({std::sin(2 * std::numbers::pi_v<long double> / 5), std::sin(4 * std::numbers::pi_v<long double> / 5)});
  };
  const auto thirteens = [&](int v) {
    return l.Rader(13, 2, v).Halves().TimesHalfRootThree({0.5L, std::numbers::sqrt3_v<long double> / 2});
  };
  const long double rootHalf = std::numbers::sqrt2_v<long double> / 2;
  switch (n) {
    case 2:
    case 4:
      // The empty list is a claim in itself: these two programs may hold no constant but zero.
      return l;
    case 3:
    case 6:
    case 12:
      return l.Halves();
    case 5:
    case 20:
      fives();
      return l;
    case 7:
    case 14:
    case 28:
      sevens();
      return l;
    case 8:
      return l.Values({rootHalf});
    case 9:
      return l.CosSin(1, 9).CosSin(2, 9).Halves();
    case 10:
      quarterFive();
      return l;
    case 11:
    case 22:
    case 44:
      elevens();
      return l;
    case 13:
      return thirteens(1);
    case 15:
    case 30:
      fives();
      return l.Halves();
    case 16:
      // 3/16 of a turn needs no entry, since its cosine and sine are those of 1/16 exchanged.
      return l.CosSin(1, 16).Values({rootHalf});
    case 17:
      return l.Rader(17, 3, 1).CosSin(1, 16).Values({rootHalf});
    case 18:
      return l.CosSin(2, 9).CosSin(4, 9).Halves();
    case 19:
      return l.Rader(19, 2, 1, {3, 6}).CosSin(1, 9, true).CosSin(2, 9, true).CosSin(4, 9, true).Halves();
    case 21:
    case 42:
      sevens();
      return l.Halves();
    case 23:
      elevens();
      fives();
      // A Rader block of p points rests on transforms of p - 1 points. Here 22 is 2·11 and 10 is
      // 2·5, so the constants of 11 and of 5 points are listed beside those of 23.
      return l.Rader(23, 5, 1).Rader(11, 2, 1);
    case 24:
      return l.Values({rootHalf}).Halves();
    case 25:
      fives();
      // The exponents are the products j·k for j = 1, 2 and k = 1 to 4, each taken once. Length 49
      // follows the same pattern with j = 1 to 3 and k = 1 to 6.
      for (int e : {1, 2, 3, 4, 6, 8}) l.CosSin(e, 25);
      return l;
    case 26:
      // The multiplier is the cofactor n/p: a prime-factor index map turns the root of the p-point
      // block into its power n/p. Lengths 34, 38 and 46 also pass 2, length 39 passes 3 and length
      // 35 passes 5.
      return thirteens(2);
    case 27:
      // 3/27 and 6/27 are missing because they are the angles 1/9 and 2/9 listed next.
      for (int e : {1, 2, 4, 5, 7, 8}) l.CosSin(e, 27);
      return l.CosSin(1, 9).CosSin(2, 9).Halves();
    case 29:
      sevens();
      return l.Rader(29, 2, 1);
    case 31:
      fives();
      return l.Rader(31, 3, 1, {5, 10}).Halves();
    case 32:
      return l.CosSin(1, 32).CosSin(1, 16).CosSin(3, 32).Values({rootHalf});
    case 33:
      elevens();
      return l.Halves();
    case 34:
      return l.Rader(17, 3, 2).CosSin(1, 16).Values({rootHalf});
    case 35:
      quarterFive();
      sevens();
      return l.Rader(7, 3, 5, {1, 2}).Halves();
    case 36:
      return l.CosSin(1, 9).CosSin(4, 9).Halves();
    case 37:
      return l.Rader(37, 2, 1, {6, 12}).CosSin(1, 9).CosSin(2, 9, true).CosSin(4, 9, true).Halves();
    case 38:
      return l.Rader(19, 2, 2, {3, 6}).CosSin(1, 9, true).CosSin(2, 9, true).CosSin(4, 9, true).Halves();
    case 39:
      return thirteens(3);
    case 40:
      fives();
      return l.Values({rootHalf});
    case 41:
      quarterFive();
      fives();
      return l.Rader(41, 6, 1).Values({rootHalf}).CosSin(1, 40).CosSin(3, 40);
    case 43:
      sevens();
      return l.Rader(43, 3, 1, {7}).Halves().CosSin(1, 42).CosSin(2, 42).CosSin(5, 42).CosSin(10, 42);
    case 45:
      fives();
      return l.Halves().CosSin(1, 9).CosSin(4, 9);
    case 46:
      elevens();
      fives();
      return l.Rader(23, 5, 2).Rader(11, 2, 1);
    case 47:
      elevens();
      fives();
      // The chain goes one level deeper than that of 23, as 46 is 2·23. The blocks of 23 and of 11
      // points each appear with two multipliers, and each multiplier gives its own set of
      // constants.
      return l.Rader(47, 5, 1).Rader(23, 5, 21).Rader(23, 5, 1).Rader(11, 2, 1).Rader(11, 2, 2);
    case 48:
      return l.CosSin(1, 16).Values({rootHalf}).Halves();
    case 49:
      sevens();
      for (int e : {1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 15, 18}) l.CosSin(e, 49);
      return l;
    case 50:
      fives();
      // These are the exponents of length 25, each doubled.
      for (int e : {2, 4, 6, 8, 12, 16}) l.CosSin(e, 25);
      return l.Values({0.25L, std::sqrt(5.0L) / 4});
    case 51:
      return l.Halves().CosSin(1, 16).Values({rootHalf}).Spectrum(17, 3, 5);
    case 54:
      for (int e = 2; e <= 16; e += 2) l.CosSin(e, 27);
      return l.Halves();
    case 55:
      elevens();
      fives();
      return l;
    case 56:
      sevens();
      return l.Values({rootHalf});
    case 57:
      return l.Halves().CosSin(1, 9, true).CosSin(2, 9, true).CosSin(4, 9, true).Spectrum(19, 2, 3, {3, 6});
    case 58:
      sevens();
      return l.Spectrum(29, 2, 2);
    case 59:
      sevens();
      return l.Spectrum(59, 2, 1).Spectrum(29, 2, 2).Spectrum(29, 2, 1).Values(
          {0.2611422483574161,  0.04426402609688462,  0.015691052751184438, 0.2644019076085336,  0.2507047860557156,
           0.08544991592874651, 0.2644507481861327,   0.014845190038075134, 0.08505303139228909, 0.25083970924567406,
           0.13243354737704496, 0.017241379310344827, 0.32982976629854144,  0.19791793485411824, 0.07274108340629193,
           0.3777140697119294,  0.03571428571428571,  0.192327314540518,    0.21129297752958615, 0.3214256699769812,
           0.08704827659303983, 0.37467556794599116,  0.26708213584302615,  0.2768145884649086,  0.3714454456857386,
           0.09993730310946128});
    case 60:
      fives();
      return l.Halves().Values({0.25L, std::sqrt(5.0L) / 4});
    case 61:
      fives();
      return l.Halves()
          .TimesHalfRootThree({0.5L, std::numbers::sqrt3_v<long double> / 2})
          .Spectrum(61, 2, 1)
          .CosSin(1, 60)
          .CosSin(7, 60)
          .CosSin(11, 60)
          .CosSin(13, 60)
          .Values({0.016666666666666666, 0.1301708279317776,  0.20457446421174472,  0.16101883855703128,
                   0.2579582990715622,   0.03514674548068726, 0.005558934851007713, 0.26028230062972013,
                   0.15497780918795065,  0.209188088659658,   0.23576264945389142,  0.11042531820311541,
                   0.23142536106401948,  0.11924797706529858, 0.9945218953682733,   0.10452846326765346,
                   0.7431448254773942,   0.6691306063588582,  0.40673664307580015,  0.9135454576426009,
                   0.20791169081775931,  0.9781476007338057,  0.7499999999999999,   0.4330127018922193});
    case 62:
      fives();
      return l.Halves().Spectrum(31, 3, 2, {5, 10});
    case 63:
      sevens();
      return l.Halves().CosSin(2, 9).CosSin(4, 9);
    case 64:
      // An eighth of the circle is enough: beyond m = 8 the same magnitudes return with cosine and
      // sine exchanged. At m = 8 both are √2/2, so that value needs no entry of its own.
      for (int m = 1; m <= 8; ++m) l.CosSin(m, 64);
      return l;
    case 52:
      return l.Values({0.5, 0.8660254037844386, 0.08333333333333333, 0.3004626062886658, 0.0077058589030923885,
                       0.6008758031820524, 0.5794400189009605, 0.1592494132082302, 0.6007253775544542,
                       0.01549618898856501, 0.174138601152136, 0.5751407294740031, 0.5084294662830962,
                       0.3203288761978802, 0.7499999999999999, 0.4330127018922193});
    case 53:
      // The first block repeats the list of length 52 digit for digit, 52 being 53 - 1. A change
      // to the values shared by the two must be made in both places.
      return l
          .Values({0.5, 0.8660254037844386, 0.08333333333333333, 0.3004626062886658, 0.0077058589030923885,
                   0.6008758031820524, 0.5794400189009605, 0.1592494132082302, 0.6007253775544542, 0.01549618898856501,
                   0.174138601152136, 0.5751407294740031, 0.5084294662830962, 0.3203288761978802, 0.7499999999999999,
                   0.4330127018922193})
          .Values({0.24715000912420815, 0.13160258300584007, 0.049641770378907955, 0.27556861486307377,
                   0.1850908570343479,  0.21010412063116712, 0.025151133819088147, 0.2788723495284528,
                   0.1406019888233496,  0.2421434442697634,  0.20532068893261132,  0.19038324915848862,
                   0.09172503255893447, 0.26455412539963863, 0.27552946855879373,  0.04985858822323424,
                   0.25193814696017813, 0.12218648440059574, 0.005568976607062903, 0.2799488406181661,
                   0.17875918651855413, 0.21551686731931224, 0.04799540743714214,  0.27586012348443534,
                   0.11888864474491961, 0.2535110589592131,  0.27934484277921784,  0.019204834718356507,
                   0.2666304705233231,  0.08550180730497196, 0.2786708556034365,   0.027293242774612772,
                   0.02027467783966687, 0.2792692326454941,  0.15489151598012785,  0.23326162380743873,
                   0.03883692555120075, 0.2772977823164762,  0.26033478141417454,  0.10309300873453635,
                   0.27294272954157844, 0.0624870646958082,  0.26661085340441354,  0.08556295758606959,
                   0.10175361370042747, 0.2608612063201609,  0.2795810907749542,   0.01538767510029226,
                   0.08072191645791531, 0.26811627900458895, 0.5165207806234898,   0.3071113711590827,
                   0.15180597207438776, 0.581434482941682,   0.31378278210316923,  0.512495343165873,
                   0.174138601152136,   0.5751407294740031,  0.023198211211536608, 0.600477271932665,
                   0.5242266395265819,  0.29376443202296965, 0.4276340468265726,   0.422185069733452,
                   0.5279915321544382,  0.28694259545128503, 0.5751407294740031,   0.174138601152136,
                   0.2801483957347848,  0.531627677494633,   0.992708874098054,    0.970941817426052,
                   0.9350162426854148,  0.8854560256532099,  0.8229838658936564,   0.7485107481711011,
                   0.6631226582407952,  0.5680647467311558,  0.4647231720437685,   0.3546048870425356,
                   0.23931566428755774, 0.12053668025532305, 0.019230769230769232, 0.1400021132553946});
    default:
      return l;
  }
}

// The constant magnitudes of a program, without repeats.
std::vector<double> HeldBy(int n) {
  const Program program = ProgramOf(n);
  std::vector<double> held;
  // Zero constants are skipped, since no list contains a zero and each would be reported as held
  // but not listed.
  for (int i = 0; i < program.size; ++i)
    if (program.code[i].constant != 0) held.push_back(program.code[i].constant);
  std::ranges::sort(held);
  // unique drops only neighbours that are equal, hence the sort before it. Doubles that differ in
  // the last digit both stay, and each must find its own match.
  held.erase(std::unique(held.begin(), held.end()), held.end());
  return held;
}

// The values below 50 are the nearest doubles of their formulas, within two units in the last place; those from 50 on
// are stored, and lie within 3e-16 of their formulas where none is given digit for digit.
bool Near(int n, long double a, long double b) {
  // b is the listed value. Below the first stored length the bound shrinks with it, so b = 0.25
  // allows about 1.1e-16; from that length on the bound is the same for large and small constants.
  return std::abs(a - b) <= (n < kFirstStoredLength ? 2 * std::numeric_limits<double>::epsilon() * b : 3e-16L);
}

TEST(UnrolledProgram, ConstantsAreTheListedSets) {
  for (int n = UnrolledDftTables::kMinLength; n <= UnrolledDftTables::kMaxLength; ++n) {
    SCOPED_TRACE(testing::Message() << "length " << n);
    // The vector must be copied here: values() returns a reference into the temporary that
    // ListedFor gives, which is gone at the end of this statement.
    const std::vector<long double> listed = ListedFor(n).values();
    const std::vector<double> held = HeldBy(n);
    for (double c : held)
      EXPECT_TRUE(std::ranges::any_of(listed, [&](long double v) { return Near(n, c, v); }))
          << "held, not listed: " << c;
    // Without this second pass a list could keep entries that its program no longer uses.
    for (long double v : listed)
      EXPECT_TRUE(std::ranges::any_of(held, [&](double c) { return Near(n, c, v); }))
          << "listed, not held: " << static_cast<double>(v);
  }
}

}  // namespace
}  // namespace vek::unrolled
