// The extremes of integer vectors and of their magnitudes against a sequential scan, over the whole range of each
// type and in every mode.
#include <climits>

#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

// Elements from anywhere in the range of T, or, half of the time, from a few values of note, so that ties are
// common: the extremes, their neighbours, 0 and ±1. Of a signed type, the lowest and the highest have equal
// saturated magnitudes.
template <class T>
T WithTies(Random& random) {
  using Limits = std::numeric_limits<T>;
  const T noted[] = {
      Limits::min(),     static_cast<T>(Limits::min() + 1), Limits::max(), static_cast<T>(Limits::max() - 1), 0, 1,
      static_cast<T>(-1)};
  return random() % 2 ? Anywhere<T>(random) : noted[random() % std::size(noted)];
}

// The first index of the largest (or smallest) key, scanning from element 0 and replacing only on a strict change.
template <class T, class Key>
std::pair<long double, long double> Scan(const Placed<T>& src, int len, Key key, bool largest) {
  long double best = key(src[0]), index = 0;
  for (int n = 1; n < len; ++n)
    if (largest ? key(src[n]) > best : key(src[n]) < best) best = key(src[n]), index = n;
  return {best, index};
}

// The name of an Indx form: veksMaxIndx_16s of veksMax_16s.
std::string Indexed(const std::string& name) {
  const size_t type = name.find('_');
  return name.substr(0, type) + "Indx" + name.substr(type);
}

template <class T>
long double Itself(T x) {
  return x;
}
// |x| saturated to T.
template <class T>
long double Magnitude(T x) {
  return std::min<long double>(std::abs(static_cast<long double>(x)), std::numeric_limits<T>::max());
}

// A reduction into kOutputs integers, which run writes to out; want gives output k from the scans.
template <class T, int kOutputs>
void JudgeScan(const std::string& name, std::function<VekResult(const T*, int, int64_t*)> run,
               std::function<long double(const Placed<T>& src, int len, int k)> want) {
  Family<int64_t, Placed<T>> family;
  family.draw = [](Random& random, int len) { return Placed<T>(random, len, WithTies<T>); };
  family.run = [=](const Placed<T>& src, int64_t* dst, int len) { return run(src.data(), len, dst); };
  family.formula = [=](const Reading&, const Placed<T>& src, int k, int len, const CallerMode&) {
    return Expected{want(src, len, k)};
  };
  family.describe = [](const Placed<T>& src, int) { return Listed("src", src); };
  family.outputs = [](int) { return kOutputs; };
  family.rounds = 24;
  JudgeExport(name, kExact, family);
}

// Max or Min alone, and MaxIndx or MinIndx: the value and its first index, of the elements or of their magnitudes
// (MaxAbs, MinAbs), whose ties are taken on saturated magnitudes.
template <class T>
void JudgeOneExtreme(const std::string& name, VekResult (*value)(const T*, int, T*),
                     VekResult (*indexed)(const T*, int, T*, int*), bool largest, long double (*key)(T) = Itself<T>) {
  JudgeScan<T, 1>(
      name,
      [=](const T* src, int len, int64_t* out) {
        T v{};
        const VekResult result = value(src, len, &v);
        out[0] = v;
        return result;
      },
      [=](const Placed<T>& src, int len, int) { return Scan(src, len, key, largest).first; });
  JudgeScan<T, 2>(
      Indexed(name),
      [=](const T* src, int len, int64_t* out) {
        T v{};
        int index = -1;
        const VekResult result = indexed(src, len, &v, &index);
        out[0] = v, out[1] = index;
        return result;
      },
      [=](const Placed<T>& src, int len, int k) {
        const auto [best, index] = Scan(src, len, key, largest);
        return k == 0 ? best : index;
      });
}

TEST(RangeIntegerExtremes, ValuesAndIndices) {
  JudgeOneExtreme<int16_t>("veksMax_16s", veksMax_16s, veksMaxIndx_16s, true);
  JudgeOneExtreme<int32_t>("veksMax_32s", veksMax_32s, veksMaxIndx_32s, true);
  JudgeOneExtreme<int16_t>("veksMin_16s", veksMin_16s, veksMinIndx_16s, false);
  JudgeOneExtreme<int32_t>("veksMin_32s", veksMin_32s, veksMinIndx_32s, false);
}

TEST(RangeIntegerExtremes, Magnitudes) {
  JudgeOneExtreme<int16_t>("veksMaxAbs_16s", veksMaxAbs_16s, veksMaxAbsIndx_16s, true, Magnitude<int16_t>);
  JudgeOneExtreme<int16_t>("veksMinAbs_16s", veksMinAbs_16s, veksMinAbsIndx_16s, false, Magnitude<int16_t>);
  JudgeOneExtreme<int32_t>("veksMaxAbs_32s", veksMaxAbs_32s, veksMaxAbsIndx_32s, true, Magnitude<int32_t>);
  JudgeOneExtreme<int32_t>("veksMinAbs_32s", veksMinAbs_32s, veksMinAbsIndx_32s, false, Magnitude<int32_t>);
}

}  // namespace
}  // namespace vek::test
