// Every kind of transform in every style of layout, against a separable DFT in long double.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "tests/support/fourier.h"
#include "tests/support/values.h"
#include "tests/transform/multidim/planned.h"

namespace vek::test {
namespace {

// Both scales are exact in binary and differ in size and sign, so using the wrong one shows. The
// canary is exact in float too and can be compared with ==.
constexpr double kFwdScale = 0.75, kInvScale = -1.5, kCanary = 12345;

// The order matters. The packed forms come last, and their distance from kCcs is cast to a Packing
// and added to PackedCcs, so all three lists have to run in the same order.
enum class Form { kComplex, kSplit, kReal, kHalf, kCcs, kPack, kPerm };
bool IsPackedForm(Form form) { return form >= Form::kCcs; }
int PackingIndex(Form form) { return IsPackedForm(form) ? static_cast<int>(form) - static_cast<int>(Form::kCcs) : 0; }

int64_t ProductOf(const Lengths& lengths) {
  return std::accumulate(lengths.begin(), lengths.end(), int64_t{1}, std::multiplies<>());
}

// The dense spectrum of one dense transform, dimension 0 varying fastest.
Signal SpectrumOf(Signal x, const Lengths& lengths) {
  // The distance between neighbours along the current dimension. Each pass transforms the results
  // of the one before, which is what makes the DFT separable.
  size_t stride = 1;
  for (size_t n : lengths) {
    for (size_t start = 0; start < x.size(); ++start) {
      // Only places with coordinate 0 in this dimension begin a line. For lengths {4, 3} the
      // second pass has stride 4 and starts at 0 to 3.
      if (start / stride % n != 0) continue;
      Signal line(n);
      for (size_t i = 0; i < n; ++i) line[i] = x[start + i * stride];
      line = ReferenceDft(line, kForwardSign);
      for (size_t i = 0; i < n; ++i) x[start + i * stride] = line[i];
    }
    stride *= n;
  }
  return x;
}

// One side of a batch as a dense box of reals, the batch its last dimension. NaN marks a place that holds nothing.
struct Box {
  // Reals per element: 2 for complex values, whose parts are neighbours in values, and 1 for real
  // or packed ones.
  int parts;
  Lengths extents;
  std::vector<long double> values;
};

// Packs one spectrum of one or two dimensions and appends it to the box. It also sets the extents,
// to the same result for each transform of a batch, so the caller may add the batch extent only
// after the last one.
void AppendPacked(Box& box, const Signal& spectrum, const Lengths& lengths, Packing packing) {
  const int64_t n0 = lengths[0], n1 = spectrum.size() / n0;
  const auto line = [&](int64_t first, int64_t n, int64_t stride) {
    Signal values(n);
    for (int64_t i = 0; i < n; ++i) values[i] = spectrum[first + i * stride];
    return PackSpectrum(values, packing);
  };
  // The packed size is taken from the packer's own output, since it can be larger than the length.
  // With one dimension there is no packing downward and the height is 1.
  const int64_t width = line(0, n0, 1).size(), height = n1 > 1 ? line(0, n1, n0).size() : 1;
  box.extents = lengths.size() == 1 ? Lengths{width} : Lengths{width, height};

  // Each row as if it were a spectrum of its own; the columns that this takes for real are then packed downward.
  std::vector<long double> plane;
  for (int64_t j = 0; j < n1; ++j) std::ranges::copy(line(j * n0, n0, 1), std::back_inserter(plane));
  // If packing makes columns longer than n1, the rows added here hold nothing, except where
  // packColumn fills them in.
  plane.resize(width * height, NAN);
  // Column k of a real signal's spectrum is conjugate symmetric by itself when k is 0 or n0 / 2,
  // so it can be packed like a line. Its values replace the single real that each row stored at
  // this position.
  const auto packColumn = [&](int64_t k, int64_t position) {
    const auto column = line(k, n1, n0);
    for (int64_t j = 0; j < height; ++j) plane[j * width + position] = column[j];
    for (int64_t j = 0; packing == Packing::kCcs && j < n1; ++j) plane[j * width + position + 1] = 0;
  };
  packColumn(0, 0);
  // Only an even n0 has a middle column. For n0 = 6 its real part lies at 6 in CCS, at 5 in Pack
  // and at 1 in Perm.
  if (n0 % 2 == 0) packColumn(n0 / 2, packing == Packing::kCcs ? n0 : packing == Packing::kPack ? n0 - 1 : 1);
  std::ranges::copy(plane, std::back_inserter(box.values));
}

Box BoxOf(Form form, const std::vector<Signal>& transforms, const Lengths& lengths) {
  Box box{form == Form::kComplex || form == Form::kSplit || form == Form::kHalf ? 2 : 1, lengths, {}};
  if (form == Form::kHalf) box.extents[0] = lengths[0] / 2 + 1;
  for (const Signal& x : transforms) {
    if (IsPackedForm(form)) {
      AppendPacked(box, x, lengths, static_cast<Packing>(PackingIndex(form)));
      continue;
    }
    for (size_t i = 0; i < x.size(); ++i) {
      // Drops the redundant part of a half spectrum. For a first length of 5 the extent is 5 / 2 +
      // 1 = 3, and of each row the places 3 and 4 are skipped.
      if (static_cast<int64_t>(i) % lengths[0] >= box.extents[0]) continue;
      box.values.push_back(x[i].real());
      if (box.parts == 2) box.values.push_back(x[i].imag());
    }
  }
  box.extents.push_back(transforms.size());
  return box;
}

// Comparisons rely on this order: the styles from kWoven on put the batch innermost, and those
// from kTransposed on do not have dimension 0 innermost in general.
enum class Style { kDense, kGapped, kStrided, kNegative, kTransposed, kWoven, kWovenWide };
constexpr Style kStyles[] = {Style::kDense,      Style::kGapped, Style::kStrided,  Style::kNegative,
                             Style::kTransposed, Style::kWoven,  Style::kWovenWide};

// The strides of a box, and last its distance. Woven transforms are 1 or 2 apart.
Lengths StridesOf(Style style, const Lengths& extents) {
  // Lists the dimensions from innermost to outermost. Transposing reverses them but leaves the
  // batch outermost, and weaving moves the batch to the front, so {0, 1, 2} becomes {2, 0, 1}.
  std::vector<size_t> order(extents.size());
  std::iota(order.begin(), order.end(), 0);
  if (style == Style::kTransposed) std::reverse(order.begin(), order.end() - 1);
  if (style >= Style::kWoven) std::rotate(order.begin(), order.end() - 1, order.end());

  Lengths strides(extents.size());
  int64_t stride = style == Style::kStrided ? 3 : style == Style::kWovenWide ? 2 : 1;
  // Each dimension starts where the one inside it ends, plus one for the styles with gaps. Gapped
  // extents {4, 3, 2} give 1, then 1 * 4 + 1 = 5, then 5 * 3 + 1 = 16.
  for (size_t d : order) {
    strides[d] = style == Style::kNegative ? -stride : stride;
    stride = stride * extents[d] + (style == Style::kGapped || style == Style::kWovenWide);
  }
  // A single transform has no neighbour, so a distance of 0 must be accepted.
  if (extents.back() == 1) strides.back() = 0;
  return strides;
}

// A box in memory.
struct Side {
  // Held by reference, so the box has to outlive the side.
  const Box& box;
  Lengths strides;

  // Where each value lies, in reals from the first. The imaginary array of split data is `splitGap` after the real.
  std::vector<int64_t> Positions(int64_t splitGap) const {
    // Starts with the parts of one element and repeats the whole list once per step of each
    // dimension. The order is therefore that of Box::values, and the same index serves both.
    std::vector<int64_t> positions{0};
    if (box.parts == 2) positions.push_back(splitGap ? splitGap : 1);
    for (size_t d = 0; d < strides.size(); ++d) {
      // Fixed before the list grows. Each new position is the one a full block earlier plus the
      // stride, which counts elements and is doubled for interleaved complex data.
      const size_t inner = positions.size();
      for (size_t i = inner; i < inner * box.extents[d]; ++i)
        positions.push_back(positions[i - inner] + strides[d] * (splitGap ? 1 : box.parts));
    }
    return positions;
  }
  // Elements from the lowest to the highest place, both included. Strides {1, 5} and extents {4,
  // 3} give 1 + 3 + 10 = 14. Signs do not matter.
  int64_t Span() const {
    return std::inner_product(strides.begin(), strides.end(), box.extents.begin(), int64_t{1}, std::plus<>(),
                              [](int64_t stride, int64_t n) { return std::abs(stride) * (n - 1); });
  }
};

struct Job {
  Form form;
  Lengths lengths;
  TransformPlacement placement;
  int64_t spectrumShift = 0;  // In reals: in place, the half spectrum need not start where the signal does.
};

// Lays the input out among canaries, runs one transform, compares the result with the scaled
// reference box, and then checks that nothing else was written. The two sides are named by domain,
// and the direction decides which of them is the input.
template <class K>
void ExpectTransform(const Job& job, Direction direction, const Side& signal, const Side& spectrum) {
  using T = typename K::Real;
  const bool forward = direction == kForward, inPlace = job.placement == PlacementInPlace;
  const Side &in = forward ? signal : spectrum, &out = forward ? spectrum : signal;
  // The larger span, so that the imaginary array begins past the real one on both sides.
  const int64_t splitGap = K::kSplit ? std::max(in.Span(), out.Span()) : 0;
  const auto inAt = in.Positions(splitGap), outAt = out.Positions(splitGap);

  // Both arrays have the same extent, and an even origin that is never 0.
  const int64_t lowest = std::min(std::ranges::min(inAt), std::ranges::min(outAt));
  // With a lowest position of -5 this is 7 rounded up to 8, and the lowest value lies at 3.
  const int64_t origin = RoundUp(2 - lowest, 2), shift = job.spectrumShift;
  const int64_t inOrigin = origin + (forward ? 0 : shift), outOrigin = origin + (forward ? shift : 0);
  std::vector<T> before(origin + shift + std::max(std::ranges::max(inAt), std::ranges::max(outAt)) + 1, kCanary);
  // Made while before still holds only canaries, so a separate output starts without any input in
  // it.
  const GuardedArray<T> separate(before);
  for (size_t i = 0; i < inAt.size(); ++i)
    if (!std::isnan(in.box.values[i])) before[inOrigin + inAt[i]] = in.box.values[i];
  const GuardedArray<T> src(before);
  const GuardedArray<T>& dst = inPlace ? src : separate;

  const size_t rank = job.lengths.size();
  Planned<K> planned(job.lengths, [&](TransformDescriptor& desc) {
    // Offsets are given to the descriptor in units that depend on the kind: reals for split data
    // and for real transforms of one dimension, otherwise the elements of that side. The even
    // origin and shift make the division exact.
    const auto unit = [&](const Side& side) { return K::kSplit || (K::kReal && rank == 1) ? 1 : side.box.parts; };
    for (size_t d = 0; d < rank; ++d) desc.dims.items[d] = {job.lengths[d], in.strides[d], out.strides[d]};
    desc.Batch() = {in.box.extents.back(), in.strides.back(), out.strides.back()};
    desc.inOffset = inOrigin / unit(in), desc.outOffset = outOrigin / unit(out);
    desc.fwdScale = kFwdScale, desc.bwdScale = kInvScale;
    desc.options.placement = job.placement;
    desc.options.packedFormat = job.form == Form::kHalf ? PackedPerm : PackedFormat(PackedCcs + PackingIndex(job.form));
    if (job.form == Form::kHalf) desc.options.spectrumStorage = SpectrumComplex;
  });
  // Real transforms read the packed format here at compute time, so it has to name the same
  // packing as the expected box.
  uint64_t code = PackedCcs + PackingIndex(job.form);
  ASSERT_EQ(K::kSplit ? planned.Compute(direction, src.data(), src.data() + splitGap, dst.data(), dst.data() + splitGap)
                      : planned.Compute(direction, src.data(), dst.data(), &code),
            DescOk);

  // Take the results out, and what is left must be canaries.
  const long double factor = forward ? kFwdScale : kInvScale * ProductOf(job.lengths);
  Signal got, want;
  for (size_t i = 0; i < outAt.size(); ++i) {
    if (std::isnan(out.box.values[i])) continue;
    // Putting the canary back as each result is taken leaves the array full of canaries if only
    // output places were written.
    got.push_back(std::exchange(dst[outOrigin + outAt[i]], kCanary));
    want.push_back(factor * out.box.values[i]);
  }
  ASSERT_LE(RelativeError(got, want), sizeof(T) == sizeof(float) ? 1e-5 : 1e-14);
  if (inPlace) {
    // In place, input places that the output does not cover may hold anything afterwards, so they
    // are excused from the check below.
    for (size_t i = 0; i < inAt.size(); ++i)
      if (!std::isnan(in.box.values[i])) dst[inOrigin + inAt[i]] = kCanary;
  } else {
    ASSERT_TRUE(src.Values() == before) << "the source has changed";
  }
  ASSERT_TRUE(std::ranges::all_of(dst, [](T value) { return value == kCanary; })) << "a gap has been written";
}

template <class K>
void ExpectBothDirections(const Job& job, const Side& signal, const Side& spectrum) {
  using testing::PrintToString;
  for (Direction direction : {kForward, kInverse}) {
    // An ASSERT in ExpectTransform returns only from there, so this stops the remaining layouts.
    // The description below is then added just once, for the case that failed.
    if (testing::Test::HasFailure()) return;
    ExpectTransform<K>(job, direction, signal, spectrum);
    if (testing::Test::HasFailure())
      ADD_FAILURE() << (direction == kForward ? "forward" : "inverse") << ", form " << static_cast<int>(job.form)
                    << ", placement " << job.placement << ", lengths " << PrintToString(job.lengths) << ", count "
                    << signal.box.extents.back() << ", signal strides " << PrintToString(signal.strides)
                    << ", spectrum strides " << PrintToString(spectrum.strides) << ", shift " << job.spectrumShift;
  }
}

template <class K>
void ExpectEveryLayout(Form form, const Lengths& lengths, int count) {
  std::vector<Signal> signals, spectra;
  for (int t = 0; t < count; ++t) {
    const size_t n = ProductOf(lengths);
    // The seed differs per transform, so mixing up members of a batch shows. Single-precision
    // noise is exact in both precisions, and the reference needs no allowance for rounding the
    // input.
    signals.push_back(K::kReal ? ToSignal(Noise<float>(n, t + 1)) : ToSignal(Noise<Vek32fc>(n, t + 1)));
    spectra.push_back(SpectrumOf(signals.back(), lengths));
  }
  const Box signal = BoxOf(K::kReal ? Form::kReal : form, signals, lengths), spectrum = BoxOf(form, spectra, lengths);

  for (Style spectrumStyle : kStyles) {
    const Side spectrumSide{spectrum, StridesOf(spectrumStyle, spectrum.extents)};
    for (Style signalStyle : kStyles) {
      // Rows and columns have their routes in two dimensions; beyond, a third of the pairs will do.
      if (lengths.size() > 2 && (static_cast<int>(signalStyle) - static_cast<int>(spectrumStyle)) % 3) continue;
      const Side signalSide{signal, StridesOf(signalStyle, signal.extents)};
      ExpectBothDirections<K>({form, lengths, PlacementOutOfPlace}, signalSide, spectrumSide);
      if (form == Form::kHalf) ExpectBothDirections<K>({form, lengths, PlacementInPlace}, signalSide, spectrumSide);
    }

    // The signal lies where its spectrum will. A half spectrum leaves room for that only if its rows are innermost.
    Side shared{signal, spectrumSide.strides};
    if (form == Form::kHalf) {
      if (spectrumStyle >= Style::kTransposed) continue;
      // Signal strides count reals and spectrum strides count complex values, so the outer ones
      // are doubled. A length of 6 has 4 complex values per row: dense spectrum rows are 4 apart
      // and signal rows 8, at the same address.
      for (size_t d = 1; d < shared.strides.size(); ++d) shared.strides[d] *= 2;
      ExpectBothDirections<K>({form, lengths, PlacementOutOfPlace}, shared, spectrumSide);
      if (lengths.size() > 1 || count > 1)
        ExpectBothDirections<K>({form, lengths, PlacementInPlace, 2}, shared, spectrumSide);
    }
    ExpectBothDirections<K>({form, lengths, PlacementInPlace}, shared, spectrumSide);
  }
}

struct Shape {
  Lengths lengths;
  int count;
};

// Lengths of 1 and 2, odd and even ones, and enough columns or transforms for a block and a remainder.
const Shape kShapes[] = {
    {{1}, 3},
    {{2}, 17},
    {{9}, 1},
    {{9}, 23},
    {{20}, 1},
    {{20}, 19},
    {{1, 1}, 1},
    {{1, 6}, 2},
    {{7, 1}, 2},
    {{8, 1}, 1},
    {{2, 5}, 3},
    {{5, 4}, 3},
    {{6, 3}, 1},
    {{63, 7}, 1},
    {{38, 8}, 2},
    {{3, 100}, 1},
    {{1, 1, 1}, 2},
    {{4, 6, 5}, 1},
    {{19, 2, 3}, 2},
    {{6, 3, 1}, 1},
    {{5, 3, 2, 4}, 1},
    {{4, 2, 1, 3}, 2},
    {{3, 2, 3, 2, 2}, 1},
    {{2, 1, 2, 2, 1, 2, 1, 3, 2}, 1},
};

// Runs the shapes up to a rank. Split data stops at one dimension and packed spectra at two, as
// compute refuses them beyond that with DescBadFormat.
template <class K>
void ExpectEveryShape(Form form, size_t maxRank = SIZE_MAX) {
  for (const Shape& shape : kShapes)
    if (shape.lengths.size() <= maxRank) ExpectEveryLayout<K>(form, shape.lengths, shape.count);
}

template <class T>
class Layouts : public testing::Test {};
using Precisions = testing::Types<float, double>;
TYPED_TEST_SUITE(Layouts, Precisions);

TYPED_TEST(Layouts, Complex) { ExpectEveryShape<Kind<TypeParam, FftKind::kComplex>>(Form::kComplex); }
TYPED_TEST(Layouts, Split) { ExpectEveryShape<Kind<TypeParam, FftKind::kSplit>>(Form::kSplit, 1); }
TYPED_TEST(Layouts, HalfSpectrum) { ExpectEveryShape<Kind<TypeParam, FftKind::kReal>>(Form::kHalf); }
TYPED_TEST(Layouts, Packed) {
  for (Form form : {Form::kCcs, Form::kPack, Form::kPerm}) ExpectEveryShape<Kind<TypeParam, FftKind::kReal>>(form, 2);
}

// The engines of these lengths use their work memory, which the scratch must keep clear of.
TYPED_TEST(Layouts, EnginesWithWork) {
  ExpectEveryLayout<Kind<TypeParam, FftKind::kReal>>(Form::kHalf, {4, 202}, 1);
  ExpectEveryLayout<Kind<TypeParam, FftKind::kComplex>>(Form::kComplex, {1030}, 2);
}

// Scratch lines of these lengths are padded.
TYPED_TEST(Layouts, LongPowersOfTwo) {
  // The columns are the long dimension here, so it is their lines that go through scratch.
  ExpectEveryLayout<Kind<TypeParam, FftKind::kReal>>(Form::kHalf, {18, 128}, 1);
  ExpectEveryLayout<Kind<TypeParam, FftKind::kComplex>>(Form::kComplex, {16, 128}, 1);
}

}  // namespace
}  // namespace vek::test
