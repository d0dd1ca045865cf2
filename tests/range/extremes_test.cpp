// The extremes whose order the headers fix: the floating-point scans, lanes and orders of magnitude, and the
// element-wise extremes of every type, over the whole range, with infinities and NaNs, in every mode. A compare reads a
// subnormal as the mode does, and the element chosen comes out as its own bits, a zero's sign and a subnormal that
// denormals-are-zero compared as a zero included.
#include <algorithm>
#include <bit>
#include <climits>

#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

// From anywhere in the range, and one time in six a value of note: an infinity, a NaN, or a zero or a subnormal of
// either sign, which DAZ compares as a zero. Integers, half of the time, are an extreme of their type or next to one.
template <class T>
T WithSpecials(Random& random) {
  using Limits = std::numeric_limits<T>;
  if constexpr (std::integral<T>) {
    const T noted[] = {
        Limits::min(), static_cast<T>(Limits::min() + 1), Limits::max(), static_cast<T>(Limits::max() - 1), 0, 1};
    return random() % 2 ? Anywhere<T>(random) : noted[random() % std::size(noted)];
  } else {
    const T noted[] = {Limits::infinity(), Limits::quiet_NaN(), 0, Limits::denorm_min()};
    if (random() % 6) return Anywhere<T>(random);
    const T x = noted[random() % std::size(noted)];
    return random() % 2 ? -x : x;
  }
}

// A selection gives an element's own bits in every mode: a zero of its sign, and under denormals-are-zero a subnormal
// that compared as a zero. The judge sees those bits as an integer, so that nothing but the same bits passes.
template <class T>
uint64_t Selected(T x) {
  if constexpr (std::floating_point<T>) return BitsOf(x);
  if constexpr (std::integral<T>) return static_cast<uint64_t>(x);
}
inline Expected SelectedBits(uint64_t bits) { return Expected{static_cast<long double>(bits)}; }

// x as the mode compares it: under denormals-are-zero a subnormal is a zero of its sign.
template <class T>
long double Key(const CallerMode& mode, T x) {
  return Reading{.asZero = mode.ReadsAsZero()}(x);
}

template <class T>
T MagnitudeOf(T x) {
  if constexpr (std::floating_point<T>) return std::bit_cast<T>(BitsOf(x) & (~BitsOfType<T>{} >> 1));
  if constexpr (std::integral<T>) return x;
}

// The combining step of the headers: a where it compares strictly beyond b, else b.
template <class T>
struct Step {
  const CallerMode& mode;
  bool largest;
  bool Beyond(T a, T b) const {
    const long double x = Key(mode, a), y = Key(mode, b);
    return largest ? x > y : x < y;
  }
  T operator()(T a, T b) const { return Beyond(a, b) ? a : b; }
};

// The lanes of the headers, element by element.
// 32f Max, Min, MinMax: two rows of 8 from src[0], a padded head up to the 32-byte boundary, groups of 16, 8 more and
// a padded last few into the combined row, folded (i, i + 4), (i, i + 2), (0, 1).
inline float SixteenLanes(const Step<float>& c, const float* x, int len) {
  const float fill = c.largest ? -INFINITY : INFINITY;
  float a[8], b[8], row[8];
  std::fill_n(a, 8, x[0]), std::fill_n(b, 8, x[0]);
  const auto address = reinterpret_cast<uintptr_t>(x);
  int i = 0;
  if (address % 4 == 0 && address % 32 != 0)
    if (const int head = static_cast<int>(32 - address % 32) / 4; head <= len) {
      for (int j = 0; j < 8; ++j) a[j] = c(a[j], j < head ? x[j] : fill);
      i = head;
    }
  for (; len - i >= 16; i += 16)
    for (int j = 0; j < 8; ++j) a[j] = c(a[j], x[i + j]), b[j] = c(b[j], x[i + 8 + j]);
  for (int j = 0; j < 8; ++j) row[j] = c(a[j], b[j]);
  if (len - i >= 8) {
    for (int j = 0; j < 8; ++j) row[j] = c(row[j], x[i + j]);
    i += 8;
  }
  if (i < len)
    for (int j = 0; j < 8; ++j) row[j] = c(row[j], i + j < len ? x[i + j] : fill);
  for (int width = 4; width >= 1; width /= 2)
    for (int j = 0; j < width; ++j) row[j] = c(row[j], row[j + width]);
  return row[0];
}

// 64f Max, Min: a pair from src[0], placed from src[1] where the address is 8 past a multiple of 16; groups of 8 in
// four pairs folded ((0, 1), (2, 3)); then pairs, a last element into lane 0, and (lane 1, lane 0).
inline double EightLanes(const Step<double>& c, const double* x, int len) {
  double r[2] = {x[0], x[0]};
  int i = reinterpret_cast<uintptr_t>(x) & 8 ? 1 : 0;
  if (len - i >= 8) {
    double q[4][2];
    for (auto& pair : q) pair[0] = pair[1] = x[0];
    for (; len - i >= 8; i += 8)
      for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 2; ++l) q[k][l] = c(q[k][l], x[i + 2 * k + l]);
    for (int l = 0; l < 2; ++l) r[l] = c(c(q[0][l], q[1][l]), c(q[2][l], q[3][l]));
  }
  for (const int pairs : {2, 1})
    if (len - i >= 2 * pairs)
      for (int p = 0; p < pairs; ++p, i += 2)
        for (int l = 0; l < 2; ++l) r[l] = c(r[l], x[i + l]);
  if (i < len) r[0] = c(r[0], x[i]);
  return c(r[1], r[0]);
}

// MinMaxIndx of 32f in 4 lanes, MinMax and MinMaxIndx of 64f in 2: groups of twice the lanes in two steps, the rest
// into lane 0; 4 lanes fold (2, 0), (3, 1), then (second, first), and 2 lanes (1, 0).
template <class T>
T FewLanes(const Step<T>& c, const T* x, int len) {
  constexpr int kLanes = std::same_as<T, float> ? 4 : 2;
  T r[kLanes];
  std::fill_n(r, kLanes, x[0]);
  int i = 0;
  for (; i + 2 * kLanes <= len; i += 2 * kLanes)
    for (int half = 0; half < 2; ++half)
      for (int j = 0; j < kLanes; ++j) r[j] = c(r[j], x[i + half * kLanes + j]);
  for (; i < len; ++i) r[0] = c(r[0], x[i]);
  if constexpr (kLanes == 4) return c(c(r[3], r[1]), c(r[2], r[0]));
  return c(r[1], r[0]);
}

// MaxAbs, MinAbs: W lanes (8 of 32f, 4 of 64f) from |src[0]|; from 8W elements a head up to the 32-byte boundary and
// groups of 4W, lanes taking (g[W..2W), g[0..W)) and then (g[3W..4W), g[2W..3W)); from 2W otherwise groups of 2W in
// two steps; then W at a time and the last few into the first lanes; folded (k, k + W/2) down to one.
template <class T>
T AbsLanes(const Step<T>& c, const T* x, int len) {
  constexpr int kLanes = 32 / sizeof(T);
  const auto m = [&](int n) { return MagnitudeOf(x[n]); };
  T r[kLanes];
  std::fill_n(r, kLanes, m(0));
  const auto address = reinterpret_cast<uintptr_t>(x);
  int i = 0;
  if (len >= 8 * kLanes) {
    const int head = address % 32 ? static_cast<int>(32 - address % 32) / static_cast<int>(sizeof(T)) : 0;
    for (; i < head; ++i) r[i] = c(r[i], m(i));
    for (; i + 4 * kLanes <= len; i += 4 * kLanes)
      for (int j = 0; j < kLanes; ++j) {
        const T p = c(m(i + kLanes + j), m(i + j)), q = c(m(i + 3 * kLanes + j), m(i + 2 * kLanes + j));
        r[j] = c(c(r[j], p), q);
      }
  } else if (len >= 2 * kLanes) {
    for (; i + 2 * kLanes <= len; i += 2 * kLanes)
      for (int j = 0; j < kLanes; ++j) r[j] = c(c(r[j], m(i + j)), m(i + kLanes + j));
  }
  for (; i + kLanes <= len; i += kLanes)
    for (int j = 0; j < kLanes; ++j) r[j] = c(r[j], m(i + j));
  for (int j = 0; i + j < len; ++j) r[j] = c(r[j], m(i + j));
  for (int width = kLanes / 2; width >= 1; width /= 2)
    for (int j = 0; j < width; ++j) r[j] = c(r[j], r[j + width]);
  return r[0];
}

// The first index whose element compares equal to value, or 0 (a NaN equals none).
template <class T>
int FirstEqual(const CallerMode& mode, const Placed<T>& src, int len, T value) {
  for (int n = 0; n < len; ++n)
    if (Key(mode, src[n]) == Key(mode, value)) return n;
  return 0;
}

// A reduction whose outputs run(src, len, dst) writes as integers (the bits of a value, or an index), judged against
// want(mode, src, len, k).
template <class T>
void JudgeSelection(const std::string& name, int outputs,
                    std::function<VekResult(const T* src, int len, uint64_t* dst)> run,
                    std::function<uint64_t(const CallerMode& mode, const Placed<T>& src, int len, int k)> want) {
  Family<uint64_t, Placed<T>> family;
  family.draw = [](Random& random, int len) { return Placed<T>(random, len, WithSpecials<T>); };
  family.run = [=](const Placed<T>& src, uint64_t* dst, int len) { return run(src.data(), len, dst); };
  family.formula = [=](const Reading&, const Placed<T>& src, int k, int len, const CallerMode& mode) {
    return SelectedBits(want(mode, src, len, k));
  };
  family.describe = [](const Placed<T>& src, int) { return Listed("src", src); };
  family.outputs = [=](int) { return outputs; };
  family.rounds = 24;
  JudgeExport(name, kExact, family);
}

// A value form, or an index form given value and index pointers, as run by JudgeSelection.
template <class T>
std::function<VekResult(const T*, int, uint64_t*)> WithValue(VekResult (*fn)(const T*, int, T*)) {
  return [=](const T* src, int len, uint64_t* dst) {
    T value{};
    const VekResult result = fn(src, len, &value);
    dst[0] = Selected(value);
    return result;
  };
}
template <class T>
std::function<VekResult(const T*, int, uint64_t*)> WithIndex(VekResult (*fn)(const T*, int, T*, int*)) {
  return [=](const T* src, int len, uint64_t* dst) {
    T value{};
    int index = -1;
    const VekResult result = fn(src, len, &value, &index);
    dst[0] = Selected(value), dst[1] = static_cast<uint64_t>(index);
    return result;
  };
}

// MaxIndx, MinIndx: a scan from element 0 that a later element replaces on a strict compare, so a NaN never
// replaces it and one at src[0] stays; the element at the index. MaxAbsIndx, MinAbsIndx: the same of the magnitudes,
// from 0 (Max) or infinity (Min), NaNs left out: the magnitude at the index, or where every element is a NaN the
// starting magnitude at index 0.
template <class T>
void JudgeScans(const std::string& type, VekResult (*max)(const T*, int, T*, int*),
                VekResult (*min)(const T*, int, T*, int*), VekResult (*maxAbs)(const T*, int, T*, int*),
                VekResult (*minAbs)(const T*, int, T*, int*)) {
  for (const bool largest : {true, false}) {
    JudgeSelection<T>((largest ? "veksMaxIndx_" : "veksMinIndx_") + type, 2, WithIndex(largest ? max : min),
                      [=](const CallerMode& mode, const Placed<T>& src, int len, int k) {
                        const Step<T> step{mode, largest};
                        int index = 0;
                        for (int n = 1; n < len; ++n)
                          if (step.Beyond(src[n], src[index])) index = n;
                        return k == 0 ? Selected(src[index]) : index;
                      });
    JudgeSelection<T>((largest ? "veksMaxAbsIndx_" : "veksMinAbsIndx_") + type, 2, WithIndex(largest ? maxAbs : minAbs),
                      [=](const CallerMode& mode, const Placed<T>& src, int len, int k) {
                        const Step<T> step{mode, largest};
                        T best = largest ? T{0} : std::numeric_limits<T>::infinity();
                        int index = -1;
                        for (int n = 0; n < len; ++n) {
                          const T m = MagnitudeOf(src[n]);
                          if (std::isnan(m)) continue;
                          if (index < 0 || step.Beyond(m, best)) best = m, index = n;
                        }
                        return k == 0 ? Selected(best) : std::max(index, 0);
                      });
  }
}

TEST(RangeExtremes, IndexedScans) {
  JudgeScans<float>("32f", veksMaxIndx_32f, veksMinIndx_32f, veksMaxAbsIndx_32f, veksMinAbsIndx_32f);
  JudgeScans<double>("64f", veksMaxIndx_64f, veksMinIndx_64f, veksMaxAbsIndx_64f, veksMinAbsIndx_64f);
}

// Max, Min, MaxAbs, MinAbs, and the value forms of MaxIndx, MinIndx, MaxAbsIndx and MinAbsIndx given no index: the
// element that the lanes keep, NaN or zero of either sign.
template <class T>
void JudgeValueForms(const std::string& type, VekResult (*max)(const T*, int, T*), VekResult (*min)(const T*, int, T*),
                     VekResult (*maxAbs)(const T*, int, T*), VekResult (*minAbs)(const T*, int, T*),
                     VekResult (*maxIndx)(const T*, int, T*, int*), VekResult (*minIndx)(const T*, int, T*, int*)) {
  const auto noIndex = [](VekResult (*fn)(const T*, int, T*, int*)) {
    return [=](const T* src, int len, uint64_t* dst) {
      T value{};
      const VekResult result = fn(src, len, &value, nullptr);
      dst[0] = Selected(value);
      return result;
    };
  };
  for (const bool largest : {true, false}) {
    const auto lanes = [=](const CallerMode& mode, const Placed<T>& src, int len, int) {
      const Step<T> step{mode, largest};
      if constexpr (std::same_as<T, float>) return Selected(SixteenLanes(step, src.data(), len));
      if constexpr (std::same_as<T, double>) return Selected(EightLanes(step, src.data(), len));
    };
    const auto magnitudes = [=](const CallerMode& mode, const Placed<T>& src, int len, int) {
      return Selected(AbsLanes(Step<T>{mode, largest}, src.data(), len));
    };
    const std::string which = largest ? "Max" : "Min";
    JudgeSelection<T>("veks" + which + "_" + type, 1, WithValue(largest ? max : min), lanes);
    JudgeSelection<T>("veks" + which + "Indx_" + type + " without an index", 1, noIndex(largest ? maxIndx : minIndx),
                      lanes);
    JudgeSelection<T>("veks" + which + "Abs_" + type, 1, WithValue(largest ? maxAbs : minAbs), magnitudes);
  }
}

// MinMax: the smallest and the largest as the lanes keep them; MinMaxIndx: each with the first index that compares
// equal to it. Integers are exact.
template <class T>
void JudgeMinMaxForms(const std::string& type, VekResult (*minMax)(const T*, int, T*, T*),
                      VekResult (*minMaxIndx)(const T*, int, T*, int*, T*, int*)) {
  // The combined values by the layout of each form: MinMax of 32f in 16 lanes, and every other one in few.
  const auto extreme = [](const CallerMode& mode, const Placed<T>& src, int len, bool largest, bool sixteen) {
    const Step<T> step{mode, largest};
    if constexpr (std::integral<T>) {
      T best = src[0];
      for (int n = 1; n < len; ++n) best = step(src[n], best);
      return best;
    } else if constexpr (std::same_as<T, float>) {
      return sixteen ? SixteenLanes(step, src.data(), len) : FewLanes(step, src.data(), len);
    } else {
      return FewLanes(step, src.data(), len);
    }
  };
  JudgeSelection<T>(
      "veksMinMax_" + type, 2,
      [=](const T* src, int len, uint64_t* dst) {
        T low{}, high{};
        const VekResult result = minMax(src, len, &low, &high);
        dst[0] = Selected(low), dst[1] = Selected(high);
        return result;
      },
      [=](const CallerMode& mode, const Placed<T>& src, int len, int k) {
        return Selected(extreme(mode, src, len, k == 1, true));
      });
  JudgeSelection<T>(
      "veksMinMaxIndx_" + type, 4,
      [=](const T* src, int len, uint64_t* dst) {
        T low{}, high{};
        int lowIndex = -1, highIndex = -1;
        const VekResult result = minMaxIndx(src, len, &low, &lowIndex, &high, &highIndex);
        dst[0] = Selected(low), dst[1] = static_cast<uint64_t>(lowIndex);
        dst[2] = Selected(high), dst[3] = static_cast<uint64_t>(highIndex);
        return result;
      },
      [=](const CallerMode& mode, const Placed<T>& src, int len, int k) -> uint64_t {
        const T value = extreme(mode, src, len, k >= 2, false);
        return k % 2 == 0 ? Selected(value) : FirstEqual(mode, src, len, value);
      });
}

TEST(RangeExtremes, ValuesInLanes) {
  JudgeValueForms<float>("32f", veksMax_32f, veksMin_32f, veksMaxAbs_32f, veksMinAbs_32f, veksMaxIndx_32f,
                         veksMinIndx_32f);
  JudgeValueForms<double>("64f", veksMax_64f, veksMin_64f, veksMaxAbs_64f, veksMinAbs_64f, veksMaxIndx_64f,
                          veksMinIndx_64f);
  JudgeMinMaxForms<float>("32f", veksMinMax_32f, veksMinMaxIndx_32f);
  JudgeMinMaxForms<double>("64f", veksMinMax_64f, veksMinMaxIndx_64f);
  JudgeMinMaxForms<uint8_t>("8u", veksMinMax_8u, veksMinMaxIndx_8u);
  JudgeMinMaxForms<uint16_t>("16u", veksMinMax_16u, veksMinMaxIndx_16u);
  JudgeMinMaxForms<int16_t>("16s", veksMinMax_16s, veksMinMaxIndx_16s);
  JudgeMinMaxForms<uint32_t>("32u", veksMinMax_32u, veksMinMaxIndx_32u);
  JudgeMinMaxForms<int32_t>("32s", veksMinMax_32s, veksMinMaxIndx_32s);
}

// MaxOrder, with its result code: of integers, the number of significant bits of the largest magnitude, the lowest
// element counting as a power of two; of floating-point elements, floor(log2 m) + 1 of the largest normal magnitude m,
// the least exponent for a subnormal one, 0 for zeros, NaNs and infinities left out and reported.
template <class T>
void JudgeOrder(const std::string& name, VekResult (*fn)(const T*, int, int*)) {
  Family<int64_t, Placed<T>> family;
  family.draw = [](Random& random, int len) { return Placed<T>(random, len, WithSpecials<T>); };
  family.run = [=](const Placed<T>& src, int64_t* dst, int len) {
    int order = INT_MIN;
    const VekResult result = fn(src.data(), len, &order);
    dst[0] = order, dst[1] = result;
    return result < 0 ? result : vekResultOk;
  };
  family.formula = [](const Reading& read, const Placed<T>& src, int k, int len, const CallerMode&) {
    using Limits = std::numeric_limits<T>;
    long double largest = 0;
    bool nonFinite = false;
    for (int n = 0; n < len; ++n) {
      if (std::isfinite(static_cast<long double>(src[n])))
        largest = std::max(largest, std::abs(read(src[n])));
      else
        nonFinite = true;
    }
    if (k == 1) return Expected{static_cast<long double>(nonFinite ? vekResultNanMet : vekResultOk)};
    if (largest == 0) return Expected{0};
    if constexpr (std::integral<T>) {
      return Expected{static_cast<long double>(std::ilogb(largest) + 1)};
    } else {
      if (largest < Limits::min()) return Expected{static_cast<long double>(Limits::min_exponent - 1)};
      return Expected{static_cast<long double>(std::ilogb(largest) + 1)};
    }
  };
  family.describe = [](const Placed<T>& src, int) { return Listed("src", src); };
  family.outputs = [](int) { return 2; };
  family.rounds = 24;
  JudgeExport(name, kExact, family);
}

TEST(RangeExtremes, Orders) {
  JudgeOrder<float>("veksMaxOrder_32f", veksMaxOrder_32f);
  JudgeOrder<double>("veksMaxOrder_64f", veksMaxOrder_64f);
  JudgeOrder<int16_t>("veksMaxOrder_16s", veksMaxOrder_16s);
  JudgeOrder<int32_t>("veksMaxOrder_32s", veksMaxOrder_32s);
}

// MaxEvery, MinEvery: a > b ? a : b (a < b ? a : b), a from src1 (src in place), so a tie or a NaN gives b; integers
// by their type's own order, signed or unsigned, half of them extremes or next to one.
template <class T, class Length>
void JudgeEvery(const std::string& name, std::function<VekResult(const T*, const T*, T*, Length)> fn, bool largest) {
  Family<uint64_t, TwoArrays<T>> family;
  family.draw = [](Random& random, int len) {
    return TwoArrays<T>{Placed<T>(random, len, WithSpecials<T>), Placed<T>(random, len, WithSpecials<T>)};
  };
  family.run = [=](const TwoArrays<T>& in, uint64_t* dst, int len) {
    std::vector<T> values(len);
    const VekResult result = fn(in.src1.data(), in.src2.data(), values.data(), static_cast<Length>(len));
    std::ranges::transform(values, dst, Selected<T>);
    return result;
  };
  family.formula = [=](const Reading&, const TwoArrays<T>& in, int n, int, const CallerMode& mode) {
    return SelectedBits(Selected(Step<T>{mode, largest}(in.src1[n], in.src2[n])));
  };
  family.describe = [](const TwoArrays<T>& in, int n) { return Inputs("src1", in.src1[n], "src2", in.src2[n]); };
  // And a call of 4 KiB of floats, long enough that the floating-point forms take the processor's min or max wherever
  // the caller's mode has no DAZ.
  family.lengths.push_back(1024);
  JudgeExport(name, kExact, family);
}

// MaxEvery and MinEvery of one type, by its suffix; the in-place forms see srcDst as a copy of src2.
template <class T, class Length>
void JudgeBoth(const std::string& type, VekResult (*max)(const T*, const T*, T*, Length),
               VekResult (*min)(const T*, const T*, T*, Length)) {
  JudgeEvery<T, Length>("veksMaxEvery_" + type, max, true);
  JudgeEvery<T, Length>("veksMinEvery_" + type, min, false);
}
template <class T, class Length>
void JudgeBoth(const std::string& type, VekResult (*max)(const T*, T*, Length),
               VekResult (*min)(const T*, T*, Length)) {
  const auto inPlace = [](VekResult (*fn)(const T*, T*, Length)) {
    return [=](const T* src1, const T* src2, T* dst, Length len) {
      std::copy(src2, src2 + len, dst);
      return fn(src1, dst, len);
    };
  };
  JudgeEvery<T, Length>("veksMaxEvery_" + type, inPlace(max), true);
  JudgeEvery<T, Length>("veksMinEvery_" + type, inPlace(min), false);
}

TEST(RangeExtremes, PairsOfElements) {
  JudgeBoth<uint8_t, uint32_t>("8u", veksMaxEvery_8u, veksMinEvery_8u);
  JudgeBoth<uint16_t, uint32_t>("16u", veksMaxEvery_16u, veksMinEvery_16u);
  JudgeBoth<float, uint32_t>("32f", veksMaxEvery_32f, veksMinEvery_32f);
  JudgeBoth<double, uint32_t>("64f", veksMaxEvery_64f, veksMinEvery_64f);
  JudgeBoth<uint8_t, int>("8u_I", veksMaxEvery_8u_I, veksMinEvery_8u_I);
  JudgeBoth<uint16_t, int>("16u_I", veksMaxEvery_16u_I, veksMinEvery_16u_I);
  JudgeBoth<int16_t, int>("16s_I", veksMaxEvery_16s_I, veksMinEvery_16s_I);
  JudgeBoth<int32_t, int>("32s_I", veksMaxEvery_32s_I, veksMinEvery_32s_I);
  JudgeBoth<float, int>("32f_I", veksMaxEvery_32f_I, veksMinEvery_32f_I);
  JudgeBoth<double, uint32_t>("64f_I", veksMaxEvery_64f_I, veksMinEvery_64f_I);
}

}  // namespace
}  // namespace vek::test
