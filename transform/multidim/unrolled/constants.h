// The constants of the kernels.
//
// Lengths up to 49 use the doubles nearest to the exact values. Those from 50 use the stored ones here, which are
// deliberately not all the nearest: correcting them would change the last bits of the results.
#pragma once

#include <span>

#include "core/unit_root.h"
#include "transform/multidim/unrolled/network.h"

namespace vek::unrolled {

// A pair of doubles that serves both as a root of unity, cosine then sine, and as one stored
// frequency of a Rader spectrum.
struct Factor {
  double re, im;
};

// √5/4, which is also half of cos(2π/5) - cos(4π/5): (0.309 + 0.809)/2 = 0.559.
inline constexpr double kQuarterRootFive = 0.5590169943749475;

// sin(2πk/n), in the first quadrant, wherever the stored value is a neighbour of the nearest.
struct StoredSine {
  // The angle as a fraction k/n of a full turn. It needs 4k ≤ n, since AsStored folds every angle
  // into the first quadrant before comparing and would not find a larger one.
  int k, n;
  double value;
};

// Cosines are looked up here too, as sines a quarter turn on. The fractions are all different, so
// at most one entry matches and their order does not matter.
inline constexpr StoredSine kStoredSines[] = {
    {1, 9, 0.6427876096865393},    {2, 11, 0.9096319953545184},  {1, 13, 0.4647231720437685},
    {1, 15, 0.40673664307580015},  {1, 20, 0.3090169943749474},  {2, 25, 0.4817536741017153},
    {1, 26, 0.23931566428755774},  {1, 30, 0.20791169081775931}, {1, 32, 0.19509032201612825},
    {1, 36, 0.17364817766693033},  {5, 36, 0.7660444431189781},  {3, 44, 0.4154150130018864},
    {7, 54, 0.7273736415730486},   {1, 60, 0.10452846326765346}, {3, 64, 0.29028467725446233},
    {11, 100, 0.6374239897486896}, {5, 108, 0.2868032327110902}, {17, 108, 0.8354878114129365},
};

// The stored form of sine, which is the double nearest to sin(2πk/n).
constexpr double AsStored(double sine, int k, int n) {
  // The size of a sine repeats every π and is symmetric about π/2, so the angle folds to at most
  // n/2 units. For cos(2π/9), Root passes k = 13 and n = 36: halves is 26, and reduced is 36 - 26
  // = 10, the 50° whose sine is cos 40°.
  const int halves = Mod(2 * k, n), reduced = 2 * halves <= n ? halves : n - halves;  // In units of π/n.
  // Cross-multiplying compares the fractions exactly, reduced or not: 10·36 = 2·5·36 finds {5,
  // 36}. Entries are positive, so the sign comes from the computed sine.
  for (const StoredSine& stored : kStoredSines)
    if (reduced * stored.n == 2 * stored.k * n) return SignOf(sine) * stored.value;
  // Angles without an entry keep the value passed in, among them the multiples of π, which fold to
  // 0.
  return sine;
}

// exp(2πi·k/n).
constexpr Factor Root(Roots roots, int k, int n) {
  // k may be negative or exceed n, as the products of indices in Twiddled do. Each part is rounded
  // to double only after the root is formed.
  const QuadRoot exact = UnitRoot(Mod(k, n), n);
  const Factor nearest{static_cast<double>(exact.cos), static_cast<double>(exact.sin)};
  if (roots == Roots::kNearest) return nearest;
  // The cosine is looked up as sin(2πk/n + π/2) = sin(2π·(4k + n)/(4n)), so one table of sines
  // serves both parts.
  return {AsStored(nearest.re, 4 * k + n, 4 * n), AsStored(nearest.im, k, n)};
}

// The kernel of a Rader block, exp(2πi·multiplier·generator^t/p), whose spectrum rader.h defines. What is not stored
// is computed.
struct RaderKernel {
  // The tables below fill these fields by position, so a change in their order must be carried
  // through every initializer.
  int generator, multiplier = 1;
  // One double is enough, as this frequency is purely real for p = 1 mod 4 and purely imaginary
  // for p = 3 mod 4. Its size is √p/(p - 1), for 13 √13/12 = 0.30046.
  double nyquist = 0;                  // The frequency (p - 1)/2.
  // Entry i holds frequency i + 1, which makes (p - 3)/2 entries: 5 for 13 and 25 for 53. The span
  // does not own them, so they must be static arrays like those below.
  std::span<const Factor> pairs = {};  // The frequencies from 1 up to that.
  int shift = 0;                       // The inputs' order begins at generator^shift.
};

// For the lengths up to 49.
template <int kGenerator, int kMultiplier = 1>
inline constexpr RaderKernel kComputed{kGenerator, kMultiplier};

// Since 4 = 2² modulo 13, this is kSpectrum13 with frequency f rotated by 2·2πf/12. At f = 3 that
// is half a turn, which only changes the signs.
inline constexpr Factor kSpectrum13Times4[] = {
    {0.6007253775544542, 0.01549618898856501}, {0.0077058589030923885, 0.6008758031820524},
    {-0.174138601152136, 0.5751407294740031},  {-0.5794400189009605, 0.1592494132082302},
    {0.5084294662830962, 0.3203288761978802},
};
inline constexpr Factor kSpectrum13[] = {
    {0.31378278210316923, -0.512495343165873},  {0.5165207806234898, -0.3071113711590827},
    {0.174138601152136, -0.5751407294740031},   {0.15180597207438776, -0.581434482941682},
    {-0.023198211211536608, 0.600477271932665},
};
// kSpectrum13 with frequency f rotated by 2πf/12, for an order that begins one power later. At f =
// 3 that is a multiplication by i: (0.174, -0.575) becomes (0.575, 0.174).
inline constexpr Factor kSpectrum13Shifted[] = {
    {0.5279915321544382, -0.28694259545128503}, {0.5242266395265819, 0.29376443202296965},
    {0.5751407294740031, 0.174138601152136},    {0.4276340468265726, 0.422185069733452},
    {-0.2801483957347848, -0.531627677494633},
};
inline constexpr Factor kSpectrum17Times5[] = {
    {-0.43140316011432556, 0.28198637102415713}, {-0.023972509657154306, -0.51483037864984},
    {0.44074896375097317, -0.2671429410492506},  {0.40623178445333147, 0.3171761928327251},
    {0.5084274303948478, 0.08441888427414837},   {-0.3357281632671564, -0.3910391289746611},
    {0.4440524091413236, -0.26161509500750635},
};
inline constexpr Factor kSpectrum19Times3[] = {
    {0.011219473461650172, -0.48419213608836237}, {-0.18325479984409976, 0.44831415276418257},
    {0.39375928506743524, -0.28199561460730244},  {0.07686487213238881, -0.4781837436243932},
    {0.4843220016720129, 0.0003161186210583475},  {0.4733919962377183, 0.10231284930367263},
    {0.1900267704803569, -0.4454859456092568},    {0.23550164515197497, -0.4232102035221754},
};
inline constexpr Factor kSpectrum31Times2[] = {
    {0.3386491040641594, 0.15196895108646358},   {-0.2998090184681148, -0.21884316352804672},
    {0.01949833386713442, 0.3706718127322113},   {0.3665614991633792, -0.05839901633481257},
    {0.2580069240952765, -0.2668524028309882},   {0.2970284107916672, -0.22260256278927776},
    {0.2807510255436077, 0.24280988331200673},   {0.35531525594489755, 0.10737246700430114},
    {0.0085054913591443, -0.3710868286459617},   {0.3417205692768942, -0.14493043265944247},
    {-0.36539376648991023, -0.0653082934097556}, {-0.35709323166839874, -0.10130252550848425},
    {-0.33125340275376075, 0.1674782402040113},  {0.24856765991323956, -0.2756662769056707},
};
inline constexpr Factor kSpectrum53[] = {
    {0.11888864474491961, -0.2535110589592131},   {0.24715000912420815, 0.13160258300584007},
    {0.27934484277921784, -0.019204834718356507}, {0.049641770378907955, -0.27556861486307377},
    {-0.2666304705233231, -0.08550180730497196},  {0.1850908570343479, -0.21010412063116712},
    {-0.2786708556034365, -0.027293242774612772}, {0.025151133819088147, -0.2788723495284528},
    {-0.02027467783966687, -0.2792692326454941},  {-0.1406019888233496, -0.2421434442697634},
    {0.15489151598012785, -0.23326162380743873},  {0.20532068893261132, -0.19038324915848862},
    {-0.03883692555120075, 0.2772977823164762},   {0.09172503255893447, 0.26455412539963863},
    {0.26033478141417454, 0.10309300873453635},   {-0.27552946855879373, -0.04985858822323424},
    {0.27294272954157844, -0.0624870646958082},   {0.25193814696017813, -0.12218648440059574},
    {-0.26661085340441354, -0.08556295758606959}, {0.005568976607062903, -0.2799488406181661},
    {0.10175361370042747, 0.2608612063201609},    {0.17875918651855413, -0.21551686731931224},
    {-0.2795810907749542, -0.01538767510029226},  {0.04799540743714214, 0.27586012348443534},
    {0.08072191645791531, 0.26811627900458895},
};

inline constexpr RaderKernel kKernel13{2, 1, 0.3004626062886658, kSpectrum13};
// The shift by one power swaps the alternating signs of the middle frequency, hence the minus.
// Spectrum and shift belong together and must change together.
inline constexpr RaderKernel kKernel13Shifted{2, 1, -0.3004626062886658, kSpectrum13Shifted, 1};
inline constexpr RaderKernel kKernel13Times4{2, 4, 0.3004626062886658, kSpectrum13Times4};
// 5 = 3^5 modulo 17 is an odd power of the generator, which negates the middle frequency. An even
// power, as in kKernel13Times4, leaves its sign alone.
inline constexpr RaderKernel kKernel17Times5{3, 5, -0.2576941016011038, kSpectrum17Times5};
inline constexpr RaderKernel kKernel19Times3{2, 3, -0.24216105241892627, kSpectrum19Times3};
// Only the middle frequency is stored here; the pairs stay empty and are computed.
inline constexpr RaderKernel kKernel29{2, 1, 0.192327314540518};
inline constexpr RaderKernel kKernel29Times2{2, 2, -0.192327314540518};
inline constexpr RaderKernel kKernel31Times2{3, 2, 0.1855921454276674, kSpectrum31Times2};
inline constexpr RaderKernel kKernel53{2, 1, 0.1400021132553946, kSpectrum53};
inline constexpr RaderKernel kKernel59{2, 1, 0.13243354737704496};
inline constexpr RaderKernel kKernel61{2, 1, 0.1301708279317776};

}  // namespace vek::unrolled
