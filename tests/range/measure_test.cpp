// The window sums, zero crossings and counts in a range against their formulas, over the whole range of their element
// types and in every mode.
#include <bit>
#include <climits>

#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

template <class T>
struct WindowInputs {
  Placed<T> src;
  int maskSize;
};

// Window sizes from 1 past the registers of the first sum, and those at which a 16-bit window's sum may pass 2^24
// (from 512 elements of -32768) and at which its first sum starts from the 32-byte boundary.
int MaskSize(Random& random) {
  const int noted[] = {1, 2, 7, 8, 15, 16, 17, 33, 511, 512, 513, 1904, 1905, 1906, 4099};
  return random() % 2 ? noted[random() % std::size(noted)] : static_cast<int>(random() % 40) + 1;
}

// dst[i] = src[i] + ... + src[i + maskSize - 1]. The first window is summed and each later one adds an element and
// takes one away, all in single precision: exact while the magnitudes of a window and one more stay below 2^24, and
// otherwise within a rounding of the largest of them at each step taken so far.
template <class T>
void JudgeSumWindow(const char* name, VekResult (*fn)(const T*, float*, int, int)) {
  Family<float, WindowInputs<T>> family;
  family.draw = [](Random& random, int len) {
    const int maskSize = MaskSize(random);
    return WindowInputs<T>{Placed<T>(random, len + maskSize - 1), maskSize};
  };
  family.run = [=](const WindowInputs<T>& in, float* dst, int len) { return fn(in.src.data(), dst, len, in.maskSize); };
  family.formula = [](const Reading&, const WindowInputs<T>& in, int n, int, const CallerMode&) {
    long double sum = 0, largest = 0;
    for (int k = 0; k < in.maskSize; ++k) sum += in.src[n + k];
    for (int k = 0; k < n + in.maskSize; ++k)
      largest = std::max(largest, std::abs(static_cast<long double>(in.src[k])));
    const long double reach = (in.maskSize + 1) * largest;
    if (reach < 0x1p24L) return Expected{sum, 0};
    const long double error = (in.maskSize + 2 * n + 2) * reach * 0x1p-24L;
    return Expected{sum, error / 0x1p-24L};
  };
  family.describe = [](const WindowInputs<T>& in, int n) {
    return "maskSize " + std::to_string(in.maskSize) + ", window from " + Hex(in.src[n]);
  };
  family.rounds = 6;
  JudgeExport(name, Bound{.relative = 0x1p-24, .flushes = false}, family);
}

TEST(RangeMeasures, WindowSums) {
  JudgeSumWindow("veksSumWindow_8u32f", veksSumWindow_8u32f);
  JudgeSumWindow("veksSumWindow_16s32f", veksSumWindow_16s32f);
}

// c(x): 0, 1, 2 for x below, at and above zero, a NaN counting as zero.
long double Class(long double x) { return std::isnan(x) ? 1 : x < 0 ? 0 : x == 0 ? 1 : 2; }

// The measure of each kind over the pairs of a vector, as the mode reads it: a 32f product is rounded in the caller's
// mode, and below zero counts; sign bits are bits, which a reading as zero keeps.
template <class T>
long double Crossings(const Reading& read, const Placed<T>& src, int len, VekZeroCrossingType kind) {
  long double count = 0;
  for (int n = 0; n + 1 < len; ++n) {
    const T a = src[n], b = src[n + 1];
    switch (kind) {
      case vekZeroCrossingProduct:
        if constexpr (std::floating_point<T>) {
          count += read.Rounded<float>(read(a) * read(b)) < 0;
        } else {
          count += static_cast<int64_t>(a) * b < 0;
        }
        break;
      case vekZeroCrossingSignBit:
        count += std::signbit(static_cast<long double>(a)) != std::signbit(static_cast<long double>(b));
        break;
      default:
        count += std::abs(Class(read(b)) - Class(read(a)));
    }
  }
  if (kind == vekZeroCrossingHalfStep) count = std::is_integral_v<T> ? std::floor(count / 2) : count / 2;
  return count;
}

template <class T>
void JudgeZeroCrossing(const char* name, VekResult (*fn)(const T*, int, float*, VekZeroCrossingType)) {
  for (const VekZeroCrossingType kind : {vekZeroCrossingProduct, vekZeroCrossingSignBit, vekZeroCrossingHalfStep}) {
    Family<float, Placed<T>> family;
    // One time in four, the elements are zeros of either sign, ±1 and the least subnormals, whose products round to
    // zero or not by the mode.
    family.draw = [](Random& random, int len) {
      if (random() % 4) return Placed<T>(random, len);
      return Placed<T>(random, len, [](Random& r) {
        const T noted[] = {T(0), T(1), static_cast<T>(-1), std::numeric_limits<T>::denorm_min()};
        const T x = noted[r() % std::size(noted)];
        return r() % 2 ? static_cast<T>(-x) : x;
      });
    };
    family.run = [=](const Placed<T>& src, float* dst, int len) { return fn(src.data(), len, dst, kind); };
    family.formula = [=](const Reading& read, const Placed<T>& src, int, int len, const CallerMode&) {
      return Expected{Crossings(read, src, len, kind), 0};
    };
    family.describe = [](const Placed<T>& src, int) { return Listed("src", src); };
    family.outputs = [](int) { return 1; };
    family.rounds = 24;
    JudgeExport(std::string(name) + " kind " + std::to_string(kind), kExact, family);
  }
}

TEST(RangeMeasures, ZeroCrossings) {
  JudgeZeroCrossing("veksZeroCrossing_16s32f", veksZeroCrossing_16s32f);
  JudgeZeroCrossing("veksZeroCrossing_32f", veksZeroCrossing_32f);
}

struct RangeInputs {
  Placed<int32_t> src;
  int32_t lower, upper;
};

// lower < src[n] < upper, both strict, the bounds from anywhere or from the elements themselves.
TEST(RangeMeasures, CountsInARange) {
  Family<int, RangeInputs> family;
  family.draw = [](Random& random, int len) {
    RangeInputs in{Placed<int32_t>(random, len), Anywhere<int32_t>(random), Anywhere<int32_t>(random)};
    if (random() % 2) in.lower = in.src[static_cast<int>(random() % len)];
    if (random() % 2) in.upper = in.src[static_cast<int>(random() % len)];
    return in;
  };
  family.run = [](const RangeInputs& in, int* dst, int len) {
    return veksCountInRange_32s(in.src.data(), len, dst, in.lower, in.upper);
  };
  family.formula = [](const Reading&, const RangeInputs& in, int, int len, const CallerMode&) {
    long double count = 0;
    for (int n = 0; n < len; ++n) count += in.lower < in.src[n] && in.src[n] < in.upper;
    return Expected{count};
  };
  family.describe = [](const RangeInputs& in, int) {
    return Inputs("lower", in.lower, "upper", in.upper) + ", " + Listed("src", in.src);
  };
  family.outputs = [](int) { return 1; };
  family.rounds = 24;
  JudgeExport("veksCountInRange_32s", kExact, family);
}

struct NearestInputs {
  Placed<uint16_t> values;
  std::vector<uint16_t> table;
};

// The entry nearest to x and its index: the first for x at or below it; otherwise of the last entry not above x and
// the next one, the nearer, the lower at equal distances.
std::pair<long double, long double> Nearest(const std::vector<uint16_t>& t, uint16_t x) {
  const int last = static_cast<int>(t.size()) - 1;
  if (x <= t[0]) return {t[0], 0};
  int lo = 0;
  while (lo < last && t[lo + 1] <= x) ++lo;
  const int index = lo < last && x - t[lo] > t[lo + 1] - x ? lo + 1 : lo;
  return {t[index], index};
}

// FindNearest writes the values to dst[0, len) and the indices to dst[len, 2·len); FindNearestOne is called for each
// value in turn. The tables are ascending, from anywhere in the range, with runs of equal entries.
TEST(RangeMeasures, NearestEntries) {
  for (const bool one : {false, true}) {
    Family<int64_t, NearestInputs> family;
    family.draw = [](Random& random, int len) {
      NearestInputs in{Placed<uint16_t>(random, len), std::vector<uint16_t>(random() % 12 + 1)};
      for (uint16_t& entry : in.table) entry = Anywhere<uint16_t>(random);
      if (random() % 2) in.table.insert(in.table.end(), random() % 3 + 1, in.table[0]);
      std::sort(in.table.begin(), in.table.end());
      // A third of the values lie next to an entry, and a third halfway between two, where the lower one wins.
      for (int n = 0; n < len; ++n) {
        const size_t k = random() % in.table.size(), next = std::min(k + 1, in.table.size() - 1);
        if (random() % 3 == 0) in.values[n] = in.table[k] + static_cast<int>(random() % 3) - 1;
        if (random() % 3 == 0) in.values[n] = (in.table[k] + in.table[next] + static_cast<int>(random() % 2)) / 2;
      }
      return in;
    };
    family.run = [one](const NearestInputs& in, int64_t* dst, int len) {
      std::vector<uint16_t> values(len);
      std::vector<int> indexes(len);
      const int tableLen = static_cast<int>(in.table.size());
      VekResult result = vekResultOk;
      if (one) {
        for (int n = 0; n < len && result == vekResultOk; ++n)
          result = veksFindNearestOne_16u(in.values[n], &values[n], &indexes[n], in.table.data(), tableLen);
      } else {
        result = veksFindNearest_16u(in.values.data(), values.data(), indexes.data(), len, in.table.data(), tableLen);
      }
      for (int n = 0; n < len; ++n) dst[n] = values[n], dst[len + n] = indexes[n];
      return result;
    };
    family.formula = [](const Reading&, const NearestInputs& in, int k, int len, const CallerMode&) {
      const auto [value, index] = Nearest(in.table, in.values[k % len]);
      return Expected{k < len ? value : index};
    };
    family.describe = [](const NearestInputs& in, int k) {
      std::string table = "table";
      for (const uint16_t entry : in.table) table += " " + std::to_string(entry);
      return Inputs("value", in.values[k % in.values.size()]) + ", " + table;
    };
    family.outputs = [](int len) { return 2 * len; };
    JudgeExport(one ? "veksFindNearestOne_16u" : "veksFindNearest_16u", kExact, family);
  }
}

// PatternMatch over patterns of len bytes: len % 3 + 1 of src and len % 2 + 1 patterns, at steps that may overlap
// them, of bytes from anywhere or all ones and zeros, so that from 8192 bytes the distance saturates.
struct PatternInputs {
  std::vector<uint8_t> src, pattern;
  int srcStep, patternStep;
};
int SourceCount(int len) { return len % 3 + 1; }
int PatternCount(int len) { return len % 2 + 1; }

TEST(RangeMeasures, HammingDistances) {
  Family<int64_t, PatternInputs> family;
  family.draw = [](Random& random, int len) {
    PatternInputs in{{}, {}, static_cast<int>(random() % (len + 3)) + 1, static_cast<int>(random() % (len + 3)) + 1};
    const bool opposite = random() % 4 == 0;
    const auto fill = [&](std::vector<uint8_t>& bytes, int count, int step, uint8_t all) {
      bytes.resize(static_cast<size_t>(count - 1) * step + len);
      for (uint8_t& b : bytes) b = opposite ? all : Anywhere<uint8_t>(random);
    };
    fill(in.src, SourceCount(len), in.srcStep, 0);
    fill(in.pattern, PatternCount(len), in.patternStep, 0xff);
    return in;
  };
  family.run = [](const PatternInputs& in, int64_t* dst, int len) {
    const int srcCount = SourceCount(len), patternCount = PatternCount(len);
    std::vector<uint16_t> distances(srcCount * patternCount);
    int bufferSize = 0;
    VekResult result = veksPatternMatchGetBufferSize(srcCount, patternCount, len, vekHintDefault, &bufferSize);
    if (result != vekResultOk) return result;
    std::vector<uint8_t> buffer(bufferSize);
    result = veksPatternMatch_8u16u(in.src.data(), in.srcStep, srcCount, in.pattern.data(), in.patternStep,
                                    patternCount, len, distances.data(), vekHintDefault, buffer.data());
    std::copy(distances.begin(), distances.end(), dst);
    return result;
  };
  family.formula = [](const Reading&, const PatternInputs& in, int k, int len, const CallerMode&) {
    const int i = k / SourceCount(len), j = k % SourceCount(len);
    long double bits = 0;
    for (int b = 0; b < len; ++b)
      bits += std::popcount(static_cast<unsigned>(in.pattern[i * in.patternStep + b] ^ in.src[j * in.srcStep + b]));
    return Expected{std::min(bits, 65535.0L)};
  };
  family.describe = [](const PatternInputs& in, int k) {
    return "pair " + std::to_string(k) + ", steps " + std::to_string(in.patternStep) + " and " +
           std::to_string(in.srcStep);
  };
  family.outputs = [](int len) { return SourceCount(len) * PatternCount(len); };
  family.lengths.insert(family.lengths.end(), {8191, 8192, 8193});
  family.rounds = 4;
  JudgeExport("veksPatternMatch_8u16u", kExact, family);
}

}  // namespace
}  // namespace vek::test
