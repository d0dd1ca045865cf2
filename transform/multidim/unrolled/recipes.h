// How each length is factored. In every step the first stage is named first.
#pragma once

#include "transform/multidim/unrolled/complex_steps.h"
#include "transform/multidim/unrolled/rader.h"

namespace vek::unrolled {

// Blocks in cosine and sine form

inline constexpr Block kTwelve = PrimeFactorStep<3, Prime, kFour>;
inline constexpr Block kTwoByPrime = PrimeFactorStep<2, Prime, Prime>;
inline constexpr Block kThreeByPrime = PrimeFactorStep<3, Prime, Prime>;
inline constexpr Block kTwentyFive = TwiddledStep<5, QuarterFive, Prime, 2, 1, QuarterFive>;
inline constexpr Block kTwentySeven = TwiddledStep<3, Prime, kNine<2>, 2>;
inline constexpr Block kSixtyFour = TwiddledStep<16, kSixteen, kFour, 1, 1, kFour, kNegacyclicFour>;

inline constexpr OutputBlock kOutputTwoByPrime = OutputPrimeFactor<2, OutputPrime>;
inline constexpr OutputBlock kOutputThreeByPrime = OutputPrimeFactor<3, OutputPrime>;
inline constexpr OutputBlock kOutputFour = OutputRadixTwo<OutputPrime>;

// Rader blocks. Inside a prime-factor composition the kernel's multiplier is the exponent of the stage's root.

// For odd (p - 1)/2, where one output transform serves the cosines and the sines.
template <const RaderKernel& kKernel, OutputBlock kOutput>
using OddPlan = RaderPlan<kKernel, kOutput, OutputAlternated<kOutput>>;

// For p = 13 and 29, where (p - 1)/4 is prime.
template <const RaderKernel& kKernel>
using ParityPlan = RaderPlan<kKernel, kOutputTwoByPrime, OutputByParity<OutputPrime>>;

inline constexpr Block kRader7 = Rader<OddPlan<kComputed<3, 5>, OutputPrime>, kThreeByPrime>;

template <const RaderKernel& kKernel>
inline constexpr Block kRader13 = Rader<ParityPlan<kKernel>, kTwelve>;

// Length 13 itself returns by a twiddled 2 x 6 over the bins, whose even differences are rotated as the odd ones are.
inline constexpr Block kRader13Twiddled =
    Rader<RaderPlan<kComputed<2>, OutputRadixTwo<OutputPrime>, OutputByParity<OutputPrime>>, kTwelve>;

template <const RaderKernel& kKernel, Block kTransform = Halves<kEight, NegacyclicSplit<kNegacyclicFour>>>
inline constexpr Block kRader17 =
    Rader<RaderPlan<kKernel, OutputRadixTwo<kOutputFour>, OutputRotated<kFour>>, kTransform>;

template <const RaderKernel& kKernel, Block kTransform = PrimeFactorStep<2, Prime, kNine<2>>>
inline constexpr Block kRader19 =
    Rader<RaderPlan<kKernel, OutputTwiddled<1>, OutputAlternated<OutputTwiddled<4>>>, kTransform>;

template <const RaderKernel& kKernel, OutputBlock kOutput>
inline constexpr OutputBlock kOutputOddRader =
    OutputRader<OddPlan<kKernel, kOutput>, Prime, NegacyclicAlternated<Prime>>;

template <int kMultiplier>
inline constexpr OutputBlock kOutputRader11 = kOutputOddRader<kComputed<2, kMultiplier>, OutputPrime>;

template <int kMultiplier>
inline constexpr Block kRader23 = Rader<OddPlan<kComputed<5, kMultiplier>, kOutputRader11<1>>, kTwoByPrime>;

template <const RaderKernel& kKernel>
inline constexpr Block kRader29 = Rader<ParityPlan<kKernel>, PrimeFactorStep<4, kFour, Prime>>;

template <const RaderKernel& kKernel>
inline constexpr Block kRader31 =
    Rader<OddPlan<kKernel, kOutputThreeByPrime>, PrimeFactorStep<15, kThreeByPrime, Prime>>;

// The cosines' 9-point blocks come first, so that the spectrum constants of 6 and 12 are taken into 3-point sines.
inline constexpr Block kRader37 =
    Rader<RaderPlan<kComputed<2>, OutputHalvesFirst<OutputTwiddled<2>>, OutputRotated<kNine<2>>>,
          PrimeFactorStep<4, kFour, kNine<4>>>;

inline constexpr Block kRader41 =
    Rader<RaderPlan<kComputed<6>, OutputRadixTwo<kOutputTwoByPrime>, OutputRotated<kTwoByPrime>>,
          PrimeFactorStep<5, QuarterFive, kEight>>;

// The cosines' 7-point blocks come first, so that no spectrum constant of theirs is taken into a 3-point sine.
inline constexpr Block kRader43 =
    Rader<RaderPlan<kComputed<3>, OutputPrimeFactor<7, OutputPrime>, OutputAlternated<OutputTwiddled<8>>>,
          PrimeFactorStep<2, Prime, PrimeFactorStep<7, Prime, Prime>>>;

inline constexpr Block kRader47 = Rader<OddPlan<kComputed<5>, kOutputOddRader<kComputed<5>, kOutputRader11<2>>>,
                                        PrimeFactorStep<23, kRader23<23 - 2>, Prime>>;

inline constexpr Block kFiftyTwo = PrimeFactorStep<13, kRader13<kKernel13Times4>, kFour>;
// The cosine side of 53 is two 13-point output blocks. Their negacyclic transform takes its odd values from the middle
// one, where the rotations are quarter turns, and their last products go into the outputs C - S.
inline constexpr OutputBlock kOutputRader13 =
    OutputRader<ParityPlan<kKernel13Shifted>, kTwoByPrime, NegacyclicSplit<NegacyclicAlternated<Prime>, 3>, true>;
inline constexpr Block kRader53 =
    Rader<RaderPlan<kKernel53, OutputPrimeFactor<2, kOutputRader13>, OutputRotated<kRader13<kKernel13>>>, kFiftyTwo>;

inline constexpr Block kFiftyEight = PrimeFactorStep<29, kRader29<kKernel29Times2>, Prime>;
inline constexpr OutputBlock kOutputRader29 =
    OutputRader<RaderPlan<kKernel29, kOutputTwoByPrime, OutputByParity<OutputPrime, 7>>, kTwoByPrime,
                NegacyclicRotated<Prime>>;
inline constexpr Block kRader59 = Rader<OddPlan<kKernel59, kOutputRader29>, kFiftyEight>;

inline constexpr Block kRader61 =
    Rader<RaderPlan<kKernel61, OutputPrimeFactor<2, kOutputThreeByPrime>, OutputByParity<kOutputThreeByPrime>>,
          PrimeFactorStep<12, kTwelve, Prime>>;

// Transforms of complex values

inline constexpr Transform kDftPrime = Paired<Prime>, kDftQuarterFive = Paired<QuarterFive>;
inline constexpr Transform kDft4 = Twiddled<2, kDftPrime, kDftPrime>;
inline constexpr Transform kDft8 = Twiddled<2, kDftPrime, kDft4>;
inline constexpr Transform kDft9 = Twiddled<3, kDftPrime, kDftPrime>;
inline constexpr Transform kDft16 = Twiddled<2, kDftPrime, kDft8>;

// From this length on a kernel is in cosine and sine form throughout, and uses the stored constants.
inline constexpr int kFirstStoredLength = 50;

constexpr Transform Recipe(int n) {
  // clang-format off
  switch (n) {
    case 2: case 3: case 5: case 7: case 11: return kDftPrime;
    case 4: return kDft4;
    case 6: case 14: return PrimeFactor<2, kDftPrime, kDftPrime>;
    case 8: return kDft8;
    case 9: return kDft9;
    case 10: return PrimeFactor<5, kDftQuarterFive, kDftPrime>;
    case 12: return PrimeFactor<3, kDftPrime, kDft4>;
    case 13: return Paired<kRader13Twiddled>;
    case 15: return PrimeFactor<5, kDftPrime, kDftPrime>;
    case 16: return kDft16;
    case 17: return Paired<kRader17<kComputed<3>>>;
    case 18: return PrimeFactor<9, kDft9, kDftPrime>;
    case 19: return Paired<kRader19<kComputed<2>>>;
    case 20: return PrimeFactor<5, kDftPrime, kDft4>;
    case 21: return PrimeFactor<7, kDftPrime, kDftPrime>;
    case 22: case 33: return PrimeFactor<11, kDftPrime, kDftPrime>;
    case 23: return Paired<kRader23<1>>;
    case 24: return PrimeFactor<8, kDft8, kDftPrime>;
    case 25: return Twiddled<5, kDftPrime, kDftPrime>;
    case 26: return PrimeFactor<13, Paired<kRader13<kComputed<2, 2>>>, kDftPrime>;
    case 27: return Twiddled<3, kDftPrime, kDft9>;
    case 28: case 44: return PrimeFactor<4, kDft4, kDftPrime>;
    case 29: return Paired<kRader29<kComputed<2>>>;
    case 30: return PrimeFactor<2, kDftPrime, PrimeFactor<5, kDftPrime, kDftPrime>>;
    case 31: return Paired<kRader31<kComputed<3>>>;
    case 32: return Twiddled<8, kDft8, kDft4>;
    case 34: return PrimeFactor<2, kDftPrime, Paired<kRader17<kComputed<3, 2>, kSixteen>>>;
    case 35: return PrimeFactor<5, kDftQuarterFive, kDftPrime, Paired<kRader7>>;
    case 36: return PrimeFactor<4, kDft4, kDft9>;
    case 37: return Paired<kRader37>;
    case 38: return PrimeFactor<2, kDftPrime, Paired<kRader19<kComputed<2, 2>>>>;
    case 39: return PrimeFactor<13, Paired<kRader13<kComputed<2, 3>>>, kDftPrime>;
    case 40: return PrimeFactor<8, kDft8, kDftPrime>;
    case 41: return Paired<kRader41>;
    case 42: return PrimeFactor<2, kDftPrime, PrimeFactor<7, kDftPrime, kDftPrime>>;
    case 43: return Paired<kRader43>;
    case 45: return PrimeFactor<5, kDftPrime, kDft9>;
    case 46: return PrimeFactor<23, Paired<kRader23<2>>, kDftPrime>;
    case 47: return Paired<kRader47>;
    case 48: return PrimeFactor<16, kDft16, kDftPrime>;
    case 49: return Twiddled<7, kDftPrime, kDftPrime>;

    case 50: return Paired<PrimeFactorStep<25, kTwentyFive, Prime>>;
    case 51: return Paired<PrimeFactorStep<17, kRader17<kKernel17Times5>, Prime>>;
    case 52: return Paired<kFiftyTwo>;
    case 53: return Paired<kRader53>;
    case 54: return Paired<PrimeFactorStep<2, Prime, kTwentySeven>>;
    case 55: return Paired<PrimeFactorStep<11, Prime, Prime>>;
    case 56: return Paired<PrimeFactorStep<7, Prime, kEight>>;
    case 57: return Paired<PrimeFactorStep<19, kRader19<kKernel19Times3, Halves<kNine<1, 2>, NegacyclicAlternated<kNine<1, 2>>>>,
                                           Prime>>;
    case 58: return Paired<kFiftyEight>;
    case 59: return Paired<kRader59>;
    case 60: return Paired<PrimeFactorStep<15, PrimeFactorStep<3, Prime, Prime, QuarterFive>, kFour>>;
    case 61: return Paired<kRader61>;
    case 62: return Paired<PrimeFactorStep<31, kRader31<kKernel31Times2>, Prime>>;
    case 63: return Paired<PrimeFactorStep<7, Prime, kNine<2>>>;
    case 64: return Paired<kSixtyFour>;
    default: return nullptr;
  }
  // clang-format on
}

}  // namespace vek::unrolled
