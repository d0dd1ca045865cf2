// Uniform and gaussian pseudo-random values.
//
// A record lies at the caller's address, whatever its alignment, so a call works on a copy and stores that back.
#include "veks/random.h"

#include <cmath>

#include "core/checks.h"
#include "core/record_layout.h"
#include "gen/random_words.h"
#include "simd/convert.h"
#include "simd/memory.h"

namespace vek::gen {
namespace {

using simd::MulAdd;

// The place of an element type among 8u, 16s, 32f and 64f.
template <class T>
constexpr int kTypeIndex = std::countr_zero(sizeof(T));

// Rounded in the current mode; an integer, which must fit 32 bits, is then saturated.
template <class T>
VEK_INLINE T ToElement(double value) {
  // A result past the type's range ends at its nearest end: 300.4 converts to 300 and leaves as
  // 255 for 8u.
  if constexpr (std::integral<T>)
    return std::clamp<int>(_mm_cvtsd_si32(_mm_set_sd(value)), simd::kLowest<T>, simd::kHighest<T>);
  if constexpr (!std::integral<T>) return static_cast<T>(value);
}

// (a + b)·factor, with the sum rounded to a floating-point type. A sum that overflows is formed from the halves.
template <class T>
double SumTimes(T a, T b, double factor) {
  // Two finite floats can overflow here: 3e38 + 3e38 passes the largest float, while the halves
  // add to 3e38 and the doubled factor, a double, makes up the rest.
  if constexpr (std::floating_point<T>)
    if (std::isinf(a + b)) return (a / 2 + b / 2) * (2 * factor);
  return (a + b) * factor;
}

// A signed word w gives mean + w·scale, one word to a value. For 8u bounds 0 and 255 the mean is
// 127.5 and the scale 255·2^-32, so w = -2^31 gives 0 and w = 2^31 - 1 falls just short of 255.
template <class T>
struct UniformGenerator {
  static constexpr bool kWide = std::same_as<T, double>;
  // The types take 35 to 38 here and 39 to 42 in GaussGenerator, so no two kinds of record share a
  // number.
  static constexpr uint32_t kIdentifier = 35 + kTypeIndex<T>;
  // For 8u: 8 bytes of identifier and seed, 2 of bounds, 6 spare, 16 of mean and scale, 20 of
  // words, 4 spare, 56 in all.
  static constexpr int kBytes = kWide ? 80 : 56;
  using Words = RandomWords<std::conditional_t<kWide, uint64_t, uint32_t>>;

  uint32_t identifier, seed;
  T low, high;
  [[no_unique_address]] Spare<(8 - 2 * sizeof(T) % 8) % 8> spareAfterBounds;
  // The scale is negative where low exceeds high, which still spans the same interval.
  double mean, scale;
  Words words;
  [[no_unique_address]] Spare<kWide ? 0 : 4, 1> spareAtEnd;

  static UniformGenerator Make(T low, T high, uint32_t seed) {
    // The wide factor is slightly above 2^-64, so extreme words overshoot: for bounds 0 and 1, the
    // word -2^63 gives -2^-23, which Generate limits to 0.
    constexpr double kPerWord = kWide ? 0x1p-64 * (1 + 0x1p-22) : 0x1p-32;
    using Promoted = decltype(+low);
    // Negating low in the promoted type matters at -32768, whose negative does not fit 16 bits; as
    // int, the range up to 32767 is 65535.
    return {.identifier = kIdentifier,
            .seed = seed,
            .low = low,
            .high = high,
            .spareAfterBounds = {},
            .mean = SumTimes(low, high, 0.5),
            .scale = SumTimes<Promoted>(high, -low, kPerWord),
            .words = Words::Seeded(seed),
            .spareAtEnd = {}};
  }

  // The rounded mean and scale of a floating-point type can carry a value just past a bound.
  VEK_INLINE void Generate(T* dst, ptrdiff_t len) {
    // Init accepts the bounds in either order, so they are sorted before they serve as limits.
    const T least = std::min(low, high), most = std::max(low, high);
#pragma GCC unroll 2
    for (ptrdiff_t i = 0; i < len; ++i) {
      T value = ToElement<T>(MulAdd(scale, words.Next(), mean));
      // Integers need no such limit: their products and sums are exact in double, lie between the
      // bounds, and cannot round past a whole bound.
      if constexpr (std::floating_point<T>) value = simd::Min(most, simd::Max(least, value));
      simd::Store(dst + i, value);
    }
  }
};

// The polar method: a point (u, v) inside the unit circle gives the two deviates v·factor and u·factor.
template <class T>
struct GaussGenerator {
  // Rand compares this with the record's own number before it loads the record.
  static constexpr uint32_t kIdentifier = 39 + kTypeIndex<T>;
  static constexpr int kBytes = sizeof(T) == 8 ? 80 : sizeof(T) == 4 ? 72 : 64;

  uint32_t identifier, seed;
  T mean, stdDev;
  [[no_unique_address]] Spare<(4 - 2 * sizeof(T) % 4) % 4> spareAfterParameters;
  RandomWords<uint32_t> words;
  uint32_t cacheEmpty;  // 0 while the deviate from cachedU is still to be given out.
  // With 8u and 16s the fields before this end at byte 36, and the doubles must start at a
  // multiple of 8.
  [[no_unique_address]] Spare<sizeof(T) <= 2 ? 4 : 0, 1> spareBeforeCache;
  // The last point drawn. It carries over to the next call only while cacheEmpty is 0.
  double cachedFactor, cachedU, cachedV;

  static GaussGenerator Make(T mean, T stdDev, uint32_t seed) {
    return {.identifier = kIdentifier,
            .seed = seed,
            .mean = mean,
            .stdDev = stdDev,
            .spareAfterParameters = {},
            .words = RandomWords<uint32_t>::Seeded(seed),
            .cacheEmpty = 1,
            .spareBeforeCache = {},
            .cachedFactor = 0,
            .cachedU = 0,
            .cachedV = 0};
  }

  // Needs len of at least 1, since a pending value is stored without a test of len. From a fresh
  // record, a call for 3 values stores a pair, then v of a second point; the next call starts with
  // that point's u.
  VEK_INLINE void Generate(T* dst, ptrdiff_t len) {
    ptrdiff_t i = 0;
    if (!cacheEmpty) simd::Store(dst + i++, PendingValue());
    for (; i + 2 <= len; i += 2) {
      DrawPoint();
      simd::Store(dst + i, ValueFrom(cachedV));
      simd::Store(dst + i + 1, ValueFrom(cachedU));
    }
    // One element is left over when the rest was odd. It takes v of a new point, and cacheEmpty
    // stays 0 to hold u back.
    cacheEmpty = i == len;
    if (cacheEmpty) return;
    DrawPoint();
    simd::Store(dst + i, ValueFrom(cachedV));
  }

  VEK_INLINE void DrawPoint() {
    double square;
    // Points on or outside the unit circle are drawn again, and so is the origin, where the
    // logarithm and the division would fail. The number of words used thus varies from point to
    // point.
    do {
      // u takes the first word and v the second; swapping them changes the sequence. Both lie in
      // [-1, 1).
      cachedU = words.Next() * 0x1p-31;
      cachedV = words.Next() * 0x1p-31;
      square = MulAdd(cachedU, cachedU, cachedV * cachedV);
    } while (square >= 1 || square == 0);
    // For u = 0.3 and v = 0.4 the square is 0.25 and the factor √(2.7726 / 0.25) ≈ 3.330, so the
    // deviates are v's 1.332 and u's 0.999.
    cachedFactor = simd::Sqrt(std::log(square) * -2 / square);
  }

  // The square is at least 2^-62, so no deviate exceeds √(-2·ln 2^-62) ≈ 9.3 in magnitude. Even
  // for 16s the value stays below 340000 and fits the conversion to 32 bits.
  VEK_INLINE T Element(double a, double b) const { return ToElement<T>(MulAdd(a, b, static_cast<double>(mean))); }

  VEK_INLINE T ValueFrom(double coordinate) const { return Element(cachedFactor, coordinate * stdDev); }

  // The same product as ValueFrom(cachedU), associated in a way that depends on the type.
  VEK_INLINE T PendingValue() const {
    // The order of the products decides the last bits, so splitting a run into calls of odd length
    // can change a floating-point value slightly, though the words drawn are the same.
    if (std::same_as<T, uint8_t> || std::same_as<T, double>) return Element(cachedU * cachedFactor, stdDev);
    return Element(cachedU, cachedFactor * stdDev);
  }
};

template <class Generator>
VekResult RandGetSize(int* size) {
  // The reported size may exceed the record, as for the gaussian 32f, but must never fall short,
  // because RandInit and Rand store the whole record.
  static_assert(sizeof(Generator) <= Generator::kBytes);
  if (VekResult error = CheckPointers(size)) return error;
  *size = Generator::kBytes;
  return vekResultOk;
}

template <template <class> class Generator, class T>
VekResult RandInit(void* state, T first, T second, uint32_t seed) {
  if (VekResult error = CheckPointers(state)) return error;
  // Starting a record again with the same arguments restarts the same sequence, and drops any
  // pending deviate.
  simd::Store(state, Generator<T>::Make(first, second, seed));
  return vekResultOk;
}

template <template <class> class Generator, class T>
VekResult Rand(T* dst, int len, void* state) {
  // Every refusal comes before the first write, so dst and the record are then left as they were.
  if (VekResult error = CheckVectors(len, dst, state)) return error;
  // Another type's record may be shorter, so read no more before this holds.
  if (IdentifierOf(state) != Generator<T>::kIdentifier) return vekResultRecordMismatch;
  auto generator = simd::Load<Generator<T>>(state);
  generator.Generate(dst, len);
  // Without this the next call would repeat the same values.
  simd::Store(state, generator);
  return vekResultOk;
}

}  // namespace
}  // namespace vek::gen

// A caller asks for the size, provides that many bytes, runs the Init of the same type, and then
// draws values.
VekResult veksRandUniformGetSize_8u(int* size) {
  return vek::gen::RandGetSize<vek::gen::UniformGenerator<uint8_t>>(size);
}
VekResult veksRandUniformGetSize_16s(int* size) {
  return vek::gen::RandGetSize<vek::gen::UniformGenerator<int16_t>>(size);
}
VekResult veksRandUniformGetSize_32f(int* size) {
  return vek::gen::RandGetSize<vek::gen::UniformGenerator<float>>(size);
}
VekResult veksRandUniformGetSize_64f(int* size) {
  return vek::gen::RandGetSize<vek::gen::UniformGenerator<double>>(size);
}
VekResult veksRandUniformInit_8u(VekRandUniformGenerator* state, uint8_t low, uint8_t high, uint32_t seed) {
  return vek::gen::RandInit<vek::gen::UniformGenerator>(state, low, high, seed);
}
VekResult veksRandUniformInit_16s(VekRandUniformGenerator* state, int16_t low, int16_t high, uint32_t seed) {
  return vek::gen::RandInit<vek::gen::UniformGenerator>(state, low, high, seed);
}
VekResult veksRandUniformInit_32f(VekRandUniformGenerator* state, float low, float high, uint32_t seed) {
  return vek::gen::RandInit<vek::gen::UniformGenerator>(state, low, high, seed);
}
VekResult veksRandUniformInit_64f(VekRandUniformGenerator* state, double low, double high, uint32_t seed) {
  return vek::gen::RandInit<vek::gen::UniformGenerator>(state, low, high, seed);
}
// The element type follows from dst, so a record made by the Init of another type is refused as a
// mismatch.
VekResult veksRandUniform_8u(uint8_t* dst, int len, VekRandUniformGenerator* state) {
  return vek::gen::Rand<vek::gen::UniformGenerator>(dst, len, state);
}
VekResult veksRandUniform_16s(int16_t* dst, int len, VekRandUniformGenerator* state) {
  return vek::gen::Rand<vek::gen::UniformGenerator>(dst, len, state);
}
VekResult veksRandUniform_32f(float* dst, int len, VekRandUniformGenerator* state) {
  return vek::gen::Rand<vek::gen::UniformGenerator>(dst, len, state);
}
VekResult veksRandUniform_64f(double* dst, int len, VekRandUniformGenerator* state) {
  return vek::gen::Rand<vek::gen::UniformGenerator>(dst, len, state);
}

VekResult veksRandGaussGetSize_8u(int* size) { return vek::gen::RandGetSize<vek::gen::GaussGenerator<uint8_t>>(size); }
VekResult veksRandGaussGetSize_16s(int* size) { return vek::gen::RandGetSize<vek::gen::GaussGenerator<int16_t>>(size); }
VekResult veksRandGaussGetSize_32f(int* size) { return vek::gen::RandGetSize<vek::gen::GaussGenerator<float>>(size); }
VekResult veksRandGaussGetSize_64f(int* size) { return vek::gen::RandGetSize<vek::gen::GaussGenerator<double>>(size); }
// A stdDev of 0 gives the mean for every element, though words are still drawn.
VekResult veksRandGaussInit_8u(VekRandGaussGenerator* state, uint8_t mean, uint8_t stdDev, uint32_t seed) {
  return vek::gen::RandInit<vek::gen::GaussGenerator>(state, mean, stdDev, seed);
}
VekResult veksRandGaussInit_16s(VekRandGaussGenerator* state, int16_t mean, int16_t stdDev, uint32_t seed) {
  return vek::gen::RandInit<vek::gen::GaussGenerator>(state, mean, stdDev, seed);
}
VekResult veksRandGaussInit_32f(VekRandGaussGenerator* state, float mean, float stdDev, uint32_t seed) {
  return vek::gen::RandInit<vek::gen::GaussGenerator>(state, mean, stdDev, seed);
}
VekResult veksRandGaussInit_64f(VekRandGaussGenerator* state, double mean, double stdDev, uint32_t seed) {
  return vek::gen::RandInit<vek::gen::GaussGenerator>(state, mean, stdDev, seed);
}
// Saturation piles the tails up at the ends: mean 250, stdDev 10 and a deviate of 1.332 make
// 263.32, stored as 255.
VekResult veksRandGauss_8u(uint8_t* dst, int len, VekRandGaussGenerator* state) {
  return vek::gen::Rand<vek::gen::GaussGenerator>(dst, len, state);
}
VekResult veksRandGauss_16s(int16_t* dst, int len, VekRandGaussGenerator* state) {
  return vek::gen::Rand<vek::gen::GaussGenerator>(dst, len, state);
}
VekResult veksRandGauss_32f(float* dst, int len, VekRandGaussGenerator* state) {
  return vek::gen::Rand<vek::gen::GaussGenerator>(dst, len, state);
}
VekResult veksRandGauss_64f(double* dst, int len, VekRandGaussGenerator* state) {
  return vek::gen::Rand<vek::gen::GaussGenerator>(dst, len, state);
}
