// The source of pseudo-random words: the sum of a congruential generator and a subtract-with-borrow one.
#pragma once

#include "simd/vec.h"

namespace vek::gen {

VEK_INLINE uint32_t RandCongruentialStep(uint32_t x) { return 69069 * x + 1013904243; }
VEK_INLINE uint64_t RandCongruentialStep(uint64_t x) { return 6364136223846793005 * x + 1442695040888963407; }

// Word is uint32_t or uint64_t, and all arithmetic wraps.
template <class Word>
struct RandomWords {
  Word congruentialWord;
  Word lagWord1, lagWord2, lagWord3;  // The newest first.
  Word borrow;                        // 0 or all ones.

  // Only the lag words depend on the seed.
  static RandomWords Seeded(Word seed) {
    constexpr Word kCongruentialStart = 0x436cbae9;
    const Word second = RandCongruentialStep(seed);
    return {kCongruentialStart, seed, second, RandCongruentialStep(second), ~Word{0}};
  }

  VEK_INLINE Word RandSubtractBorrowStep() {
    constexpr Word kBorrowCost = 18;
    const Word difference = lagWord2 - lagWord3 + borrow;
    borrow = simd::AsSigned(difference) >> (8 * sizeof(Word) - 1);
    lagWord3 = lagWord2;
    lagWord2 = lagWord1;
    return lagWord1 = difference - (borrow & kBorrowCost);
  }

  // The next word, read as signed.
  VEK_INLINE double Next() {
    congruentialWord = RandCongruentialStep(congruentialWord);
    return static_cast<double>(simd::AsSigned<Word>(congruentialWord + RandSubtractBorrowStep()));
  }
};

}  // namespace vek::gen
