// The extremes whose order the headers fix: the floating-point indexed scans and orders of magnitude, and the
// element-wise extremes of every type, over the whole range, with infinities and NaNs, in every mode. A compare reads a
// subnormal as the mode does, and the element chosen comes out as its bits or, under denormals-are-zero, as the zero
// read of it.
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

// A scan from element 0, replacing on a strict compare of key: (the element chosen, its index).
template <class T, class Key>
std::pair<T, int> Scan(const Reading& read, const Placed<T>& src, int len, bool largest, Key key) {
  T best = src[0];
  int index = 0;
  for (int n = 1; n < len; ++n) {
    const long double a = key(read(src[n])), b = key(read(best));
    if (largest ? a > b : a < b) best = src[n], index = n;
  }
  return {best, index};
}

// Under denormals-are-zero the value of a reduction, and the pair that MaxEvery and MinEvery choose from, is the zero
// that the mode reads a subnormal element as; MaxIndx_64f and MinIndx_64f give the element itself.
constexpr Bound kReadAsZero{.ulps = 0, .flushes = false, .underDaz = UnderDaz::kAsZero};

// A reduction into the values fn writes (value, index) as doubles.
template <class T>
void JudgeIndexed(const std::string& name, std::function<VekResult(const T*, int, T*, int*)> fn,
                  std::function<std::pair<long double, long double>(const Reading&, const Placed<T>&, int)> want,
                  const Bound& bound = kReadAsZero) {
  Family<double, Placed<T>> family;
  family.draw = [](Random& random, int len) { return Placed<T>(random, len, WithSpecials<T>); };
  family.run = [=](const Placed<T>& src, double* dst, int len) {
    T value{};
    int index = -1;
    const VekResult result = fn(src.data(), len, &value, &index);
    dst[0] = value, dst[1] = index;
    return result;
  };
  family.formula = [=](const Reading& read, const Placed<T>& src, int k, int len, const CallerMode&) {
    const auto [value, index] = want(read, src, len);
    return Expected{k == 0 ? value : index};
  };
  family.describe = [](const Placed<T>& src, int) { return Listed("src", src); };
  family.outputs = [](int) { return 2; };
  family.rounds = 24;
  JudgeExport(name, bound, family);
}

// MaxIndx, MinIndx: a NaN never replaces the extreme, and one at src[0] stays.
template <class T>
void JudgeScan(const std::string& name, VekResult (*fn)(const T*, int, T*, int*), bool largest) {
  JudgeIndexed<T>(
      name, fn,
      [=](const Reading& read, const Placed<T>& src, int len) {
        const auto [value, index] = Scan(read, src, len, largest, [](long double x) { return x; });
        return std::pair<long double, long double>{read.Value(value), index};
      },
      sizeof(T) == 8 ? kExact : kReadAsZero);
}

// MaxAbsIndx, MinAbsIndx: the magnitude with its sign bit cleared, NaN elements left out, and where all are NaNs the
// starting magnitude (0 for the largest, infinity for the smallest) at index 0.
template <class T>
void JudgeMagnitudeScan(const std::string& name, VekResult (*fn)(const T*, int, T*, int*), bool largest) {
  JudgeIndexed<T>(name, fn, [=](const Reading& read, const Placed<T>& src, int len) {
    long double best = largest ? 0 : std::numeric_limits<long double>::infinity();
    int index = 0;
    bool found = false;
    for (int n = 0; n < len; ++n) {
      const long double m = std::abs(read(src[n]));
      if (std::isnan(m)) continue;
      if (!found || (largest ? m > best : m < best)) best = m, index = n, found = true;
    }
    const long double value = found ? std::abs(static_cast<long double>(read.Value(src[index]))) : best;
    return std::pair<long double, long double>{value, index};
  });
}

// The four indexed forms of one type, by its suffix.
template <class T>
void JudgeScans(const std::string& type, VekResult (*max)(const T*, int, T*, int*),
                VekResult (*min)(const T*, int, T*, int*), VekResult (*maxAbs)(const T*, int, T*, int*),
                VekResult (*minAbs)(const T*, int, T*, int*)) {
  JudgeScan<T>("veksMaxIndx_" + type, max, true);
  JudgeScan<T>("veksMinIndx_" + type, min, false);
  JudgeMagnitudeScan<T>("veksMaxAbsIndx_" + type, maxAbs, true);
  JudgeMagnitudeScan<T>("veksMinAbsIndx_" + type, minAbs, false);
}

TEST(RangeExtremes, IndexedScans) {
  JudgeScans<float>("32f", veksMaxIndx_32f, veksMinIndx_32f, veksMaxAbsIndx_32f, veksMinAbsIndx_32f);
  JudgeScans<double>("64f", veksMaxIndx_64f, veksMinIndx_64f, veksMaxAbsIndx_64f, veksMinAbsIndx_64f);
}

// The extreme of the elements (or of their magnitudes) as the mode reads them, and the first index that compares
// equal to it. Which element of a tie comes out depends on the lanes, which a zero's sign cannot show, but the zero
// read of a subnormal can: there, and wherever a NaN takes part, the value is left to the lanes, as the header says.
template <class T>
struct Extreme {
  Expected value;
  int index;
};
template <class T>
Extreme<T> LanesExtreme(const Reading& read, const Placed<T>& src, int len, bool largest, bool magnitude) {
  const auto key = [&](T x) { return magnitude ? std::abs(read(x)) : read(x); };
  long double best = key(src[0]);
  for (int n = 0; n < len; ++n) {
    if (std::isnan(key(src[n]))) return {Unjudged(), 0};
    if (largest ? key(src[n]) > best : key(src[n]) < best) best = key(src[n]);
  }
  int index = -1;
  long double value = 0;
  for (int n = 0; n < len; ++n) {
    if (key(src[n]) != best) continue;
    const long double v = static_cast<long double>(read.Value(src[n]));
    if (index >= 0 && v != value) return {Unjudged(), index};
    if (index < 0) index = n, value = magnitude ? std::abs(v) : v;
  }
  return {Expected{value}, index};
}

// Max, Min, MaxAbs, MinAbs: one value; MinMax: the smallest and the largest; MinMaxIndx: each with its index.
template <class T>
void JudgeLanes(const std::string& name, std::function<VekResult(const T*, int, double*)> run, int outputs,
                std::function<Expected(const Reading&, const Placed<T>&, int len, int k)> want) {
  Family<double, Placed<T>> family;
  family.draw = [](Random& random, int len) { return Placed<T>(random, len, WithSpecials<T>); };
  family.run = [=](const Placed<T>& src, double* dst, int len) { return run(src.data(), len, dst); };
  family.formula = [=](const Reading& read, const Placed<T>& src, int k, int len, const CallerMode&) {
    return want(read, src, len, k);
  };
  family.describe = [](const Placed<T>& src, int) { return Listed("src", src); };
  family.outputs = [=](int) { return outputs; };
  family.rounds = 24;
  JudgeExport(name, kReadAsZero, family);
}

template <class T>
void JudgeValueForms(const std::string& type, VekResult (*max)(const T*, int, T*), VekResult (*min)(const T*, int, T*),
                     VekResult (*maxAbs)(const T*, int, T*), VekResult (*minAbs)(const T*, int, T*)) {
  const auto one = [](VekResult (*fn)(const T*, int, T*)) {
    return [=](const T* src, int len, double* dst) {
      T v{};
      const VekResult result = fn(src, len, &v);
      dst[0] = v;
      return result;
    };
  };
  const auto single = [](bool largest, bool magnitude) {
    return [=](const Reading& read, const Placed<T>& src, int len, int) {
      return LanesExtreme(read, src, len, largest, magnitude).value;
    };
  };
  JudgeLanes<T>("veksMax_" + type, one(max), 1, single(true, false));
  JudgeLanes<T>("veksMin_" + type, one(min), 1, single(false, false));
  JudgeLanes<T>("veksMaxAbs_" + type, one(maxAbs), 1, single(true, true));
  JudgeLanes<T>("veksMinAbs_" + type, one(minAbs), 1, single(false, true));
}

// MinMax: the smallest and the largest; MinMaxIndx: each with the first index that compares equal to it.
template <class T>
void JudgeMinMaxForms(const std::string& type, VekResult (*minMax)(const T*, int, T*, T*),
                      VekResult (*minMaxIndx)(const T*, int, T*, int*, T*, int*)) {
  JudgeLanes<T>(
      "veksMinMax_" + type,
      [=](const T* src, int len, double* dst) {
        T low{}, high{};
        const VekResult result = minMax(src, len, &low, &high);
        dst[0] = low, dst[1] = high;
        return result;
      },
      2,
      [](const Reading& read, const Placed<T>& src, int len, int k) {
        return LanesExtreme(read, src, len, k == 1, false).value;
      });
  JudgeLanes<T>(
      "veksMinMaxIndx_" + type,
      [=](const T* src, int len, double* dst) {
        T low{}, high{};
        int lowIndex = -1, highIndex = -1;
        const VekResult result = minMaxIndx(src, len, &low, &lowIndex, &high, &highIndex);
        dst[0] = low, dst[1] = lowIndex, dst[2] = high, dst[3] = highIndex;
        return result;
      },
      4,
      [](const Reading& read, const Placed<T>& src, int len, int k) {
        const Extreme<T> e = LanesExtreme(read, src, len, k >= 2, false);
        if (e.value.unjudged) return Unjudged();
        return k % 2 == 0 ? e.value : Expected{static_cast<long double>(e.index)};
      });
}

TEST(RangeExtremes, ValuesInLanes) {
  JudgeValueForms<float>("32f", veksMax_32f, veksMin_32f, veksMaxAbs_32f, veksMinAbs_32f);
  JudgeValueForms<double>("64f", veksMax_64f, veksMin_64f, veksMaxAbs_64f, veksMinAbs_64f);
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
  Family<T, TwoArrays<T>> family;
  family.draw = [](Random& random, int len) {
    return TwoArrays<T>{Placed<T>(random, len, WithSpecials<T>), Placed<T>(random, len, WithSpecials<T>)};
  };
  family.run = [=](const TwoArrays<T>& in, T* dst, int len) {
    return fn(in.src1.data(), in.src2.data(), dst, static_cast<Length>(len));
  };
  family.formula = [=](const Reading& read, const TwoArrays<T>& in, int n, int, const CallerMode&) {
    const long double a = read(in.src1[n]), b = read(in.src2[n]);
    return Expected{static_cast<long double>(read.Value((largest ? a > b : a < b) ? in.src1[n] : in.src2[n]))};
  };
  family.describe = [](const TwoArrays<T>& in, int n) { return Inputs("src1", in.src1[n], "src2", in.src2[n]); };
  JudgeExport(name, kReadAsZero, family);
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
