#include "tests/gen/window_oracles.h"
#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

// A window of one type: its export, its weight, and the length it needs.
template <class T>
struct WindowRow {
  const char* name;
  std::function<VekResult(const T* src, T* dst, int len, double alpha)> run;
  std::function<long double(int n, int len, long double alpha)> weight;
  double error;  // Of a weight, as a part of its terms' magnitude.
  int minLength = 3;
  enum class Alpha { kNone, kBlackman, kKaiser } alpha = Alpha::kNone;
};

template <class T>
struct WindowInputs {
  Placed<T> src;
  double alpha;
};

// The largest Kaiser beta = |alpha|·(len - 1)/2 that the header accepts: 38 for single precision, 308 for the rest.
template <class T>
constexpr double KaiserLimit() {
  return std::same_as<Part<T>, float> ? 38 : 308;
}

// An alpha of the Kaiser window that the header accepts, half of the time; otherwise one from anywhere, which it may
// refuse.
template <class T>
double KaiserAlpha(Random& random, int len) {
  const double limit = KaiserLimit<T>();
  if (random() % 2) return Scalar<float>(random);
  return std::uniform_real_distribution<double>(-1, 1)(random) * 2 * limit / std::max(len - 1, 1);
}

template <class T>
void JudgeWindows(const std::vector<WindowRow<T>>& rows) {
  using Alpha = typename WindowRow<T>::Alpha;
  for (const WindowRow<T>& row : rows) {
    Family<T, WindowInputs<T>> family;
    family.draw = [alpha = row.alpha](Random& random, int len) {
      WindowInputs<T> in{{random, len}, 0};
      if (alpha == Alpha::kBlackman) in.alpha = sizeof(Part<T>) == 4 ? Scalar<float>(random) : Scalar<double>(random);
      if (alpha == Alpha::kKaiser) in.alpha = KaiserAlpha<T>(random, len);
      return in;
    };
    family.run = [run = row.run](const WindowInputs<T>& in, T* dst, int len) {
      return run(in.src.data(), dst, len, in.alpha);
    };
    const bool kaiser = row.alpha == Alpha::kKaiser;
    family.formula = [row, kaiser](const Reading& read, const WindowInputs<T>& in, int n, int len, const CallerMode&) {
      const long double w = row.weight(n, len, in.alpha);
      // A weight's terms are as large as alpha, and its error with them. Where that error times a finite sample
      // passes the range, the header lets the product be an infinity, even at the ends, where the weight is 0.
      const bool blackman = row.alpha == Alpha::kBlackman;
      const long double terms = blackman ? std::max(1.0L, std::abs(in.alpha) * 1.0L) : 1;
      const double error = kaiser ? KaiserError(std::abs(in.alpha) * (len - 1) / 2) : row.error;
      // "The centre of an odd length is copied, not multiplied", unless the form multiplies it too, as some say: there
      // the alternative reading takes the product.
      const bool centre = len % 2 == 1 && n == len / 2 && !read.alternative;
      const auto part = [&](auto x) {
        const long double v = centre ? x : read(x);
        const long double bound = std::abs(v) * terms * error;
        if (centre) return Expected{v, bound / 0x1p-24L};
        if (blackman && std::isfinite(in.alpha) && std::isfinite(v) && bound > std::numeric_limits<Part<T>>::max())
          return Unjudged();
        // A Kaiser weight may lie above its value by its error, and so above 1: where that takes the product past
        // the largest finite value, the header lets it be an infinity.
        if (kaiser && std::isfinite(v) && std::abs(w * v) + bound > std::numeric_limits<Part<T>>::max())
          return Unjudged();
        return Expected{w * v, bound / 0x1p-24L};
      };
      if constexpr (ComplexElement<T>) {
        return ExpectedComplex{part(in.src[n].re), part(in.src[n].im)};
      } else {
        return part(in.src[n]);
      }
    };
    family.describe = [](const WindowInputs<T>& in, int n) { return Inputs("src", in.src[n], "alpha", in.alpha); };
    // The header refuses a Kaiser beta = |alpha|·(len - 1)/2 above its limit. A single-precision alpha is rounded
    // in the caller's mode, and beta is formed in double, so within those roundings of the limit either answer is
    // right.
    family.refusable = [kaiser](const WindowInputs<T>& in, const CallerMode&, VekResult result) {
      const int len = in.src.size();
      const long double beta = std::abs(static_cast<long double>(in.alpha)) * (len - 1) / 2;
      return kaiser && result == vekResultKaiserAlphaTooLarge && len > 1 &&
             beta > KaiserLimit<T>() * (1 - 2 * std::numeric_limits<Part<T>>::epsilon());
    };
    family.lengths.clear();
    for (const int len : RangeLengths())
      if (len >= row.minLength) family.lengths.push_back(len);
    // The scale of each output holds its error over 2^-24, so that a unit of it is the error itself. The header states
    // the bound for every mode.
    JudgeExport(row.name, Bound{.relative = 0x1p-24, .directed = InDirected::kHolds}, family);
  }
}

template <class T, class... Alpha>
std::function<VekResult(const T*, T*, int, double)> Out(VekResult (*fn)(const T*, T*, int, Alpha...)) {
  return [=](const T* src, T* dst, int len, [[maybe_unused]] double alpha) {
    return fn(src, dst, len, static_cast<Alpha>(alpha)...);
  };
}
template <class T, class... Alpha>
std::function<VekResult(const T*, T*, int, double)> In(VekResult (*fn)(T*, int, Alpha...)) {
  return [=](const T* src, T* dst, int len, [[maybe_unused]] double alpha) {
    std::copy(src, src + len, dst);
    return fn(dst, len, static_cast<Alpha>(alpha)...);
  };
}

const auto kBartlett = [](int n, int len, long double) { return 1 - std::abs(2.0L * n / (len - 1) - 1); };
const auto kBlackmanStd = [](int n, int len, long double) { return Blackman(n, len, -0.16L); };
const auto kBlackmanOpt = [](int n, int len, long double) { return Blackman(n, len, -0.5L / (1 + Cosine(1, len))); };
const auto kHamming = [](int n, int len, long double) { return 0.54L - 0.46L * Cosine(n, len); };
const auto kHann = [](int n, int len, long double) { return (1 - Cosine(n, len)) / 2; };

// "Within 4e-5 for 16-bit and single-precision data, and 1e-10 for double precision"; the 64fc Bartlett weights have
// only single precision.
constexpr double kSingle = 4e-5, kDouble = 1e-10;

TEST(RangeWindow, SinglePrecision) {
  using Row = WindowRow<float>;
  JudgeWindows<float>({
      {"veksWinBartlett_32f", Out(veksWinBartlett_32f), kBartlett, kSingle},
      {"veksWinBartlett_32f_I", In(veksWinBartlett_32f_I), kBartlett, kSingle},
      {"veksWinBlackman_32f", Out(veksWinBlackman_32f), Blackman, kSingle, 3, Row::Alpha::kBlackman},
      {"veksWinBlackman_32f_I", In(veksWinBlackman_32f_I), Blackman, kSingle, 3, Row::Alpha::kBlackman},
      {"veksWinBlackmanStd_32f", Out(veksWinBlackmanStd_32f), kBlackmanStd, kSingle},
      {"veksWinBlackmanOpt_32f_I", In(veksWinBlackmanOpt_32f_I), kBlackmanOpt, kSingle, 4},
      {"veksWinHamming_32f", Out(veksWinHamming_32f), kHamming, kSingle},
      {"veksWinHann_32f_I", In(veksWinHann_32f_I), kHann, kSingle},
      {"veksWinKaiser_32f", Out(veksWinKaiser_32f), KaiserWeight, kSingle, 1, Row::Alpha::kKaiser},
      {"veksWinKaiser_32f_I", In(veksWinKaiser_32f_I), KaiserWeight, kSingle, 1, Row::Alpha::kKaiser},
  });
  using ComplexRow = WindowRow<Vek32fc>;
  JudgeWindows<Vek32fc>({
      {"veksWinBartlett_32fc", Out(veksWinBartlett_32fc), kBartlett, kSingle},
      {"veksWinBlackman_32fc", Out(veksWinBlackman_32fc), Blackman, kSingle, 3, ComplexRow::Alpha::kBlackman},
      {"veksWinBlackman_32fc_I", In(veksWinBlackman_32fc_I), Blackman, kSingle, 3, ComplexRow::Alpha::kBlackman},
      {"veksWinBlackmanOpt_32fc", Out(veksWinBlackmanOpt_32fc), kBlackmanOpt, kSingle, 4},
      {"veksWinHamming_32fc_I", In(veksWinHamming_32fc_I), kHamming, kSingle},
      {"veksWinHann_32fc", Out(veksWinHann_32fc), kHann, kSingle},
      {"veksWinKaiser_32fc", Out(veksWinKaiser_32fc), KaiserWeight, kSingle, 1, ComplexRow::Alpha::kKaiser},
      {"veksWinKaiser_32fc_I", In(veksWinKaiser_32fc_I), KaiserWeight, kSingle, 1, ComplexRow::Alpha::kKaiser},
  });
}

TEST(RangeWindow, DoublePrecision) {
  using Row = WindowRow<double>;
  JudgeWindows<double>({
      {"veksWinBartlett_64f", Out(veksWinBartlett_64f), kBartlett, kDouble},
      {"veksWinBlackman_64f", Out(veksWinBlackman_64f), Blackman, kDouble, 3, Row::Alpha::kBlackman},
      {"veksWinBlackman_64f_I", In(veksWinBlackman_64f_I), Blackman, kDouble, 3, Row::Alpha::kBlackman},
      {"veksWinBlackmanStd_64f_I", In(veksWinBlackmanStd_64f_I), kBlackmanStd, kDouble},
      {"veksWinBlackmanOpt_64f", Out(veksWinBlackmanOpt_64f), kBlackmanOpt, kDouble, 4},
      {"veksWinHamming_64f", Out(veksWinHamming_64f), kHamming, kDouble},
      {"veksWinHann_64f", Out(veksWinHann_64f), kHann, kDouble},
      {"veksWinKaiser_64f", Out(veksWinKaiser_64f), KaiserWeight, kDouble, 1, Row::Alpha::kKaiser},
  });
  using ComplexRow = WindowRow<Vek64fc>;
  JudgeWindows<Vek64fc>({
      {"veksWinBartlett_64fc_I", In(veksWinBartlett_64fc_I), kBartlett, kSingle},
      {"veksWinBlackman_64fc", Out(veksWinBlackman_64fc), Blackman, kDouble, 3, ComplexRow::Alpha::kBlackman},
      {"veksWinBlackmanStd_64fc", Out(veksWinBlackmanStd_64fc), kBlackmanStd, kDouble},
      {"veksWinHamming_64fc", Out(veksWinHamming_64fc), kHamming, kDouble},
      {"veksWinHann_64fc_I", In(veksWinHann_64fc_I), kHann, kDouble},
      {"veksWinKaiser_64fc", Out(veksWinKaiser_64fc), KaiserWeight, kDouble, 1, ComplexRow::Alpha::kKaiser},
  });
}

}  // namespace
}  // namespace vek::test
