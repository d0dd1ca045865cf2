/*
 * Checks the exported FFT and DFT through the table of kinds: their argument checks, reported
 * sizes and numeric results. For a numeric check, SizesOf asks for the sizes, Prepared builds a
 * setup in areas of just those sizes, MakeExample computes the answer with a reference DFT, and
 * RunOn calls the export and hands back its output for comparison. The EveryKind tests run once
 * for each index into the table, while the Exports tests pick kinds by name for special lengths.
 * Several tests pass more than one bad argument at once, so that the result shows which check
 * comes first.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <numeric>

#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "tests/transform/exported_kinds.h"
#include "transform/fourier.h"

namespace vek::test {
namespace {

// The literal 3 that the order tests pass as a flag is none of these, and is refused with
// vekResultBadScalingFlag.
constexpr int kFlags[] = {vekFftScaleNone, vekFftScaleFwdByN, vekFftScaleInvByN, vekFftScaleBySqrtN};

using Sizes = std::array<int, 3>;
using Reals = std::vector<long double>;

// The entries are the sizes of the setup, the init buffer and the work buffer, in that order. They
// start at -1, so a caller that expects a refusal can tell whether the query wrote them. A wrong
// result is only recorded, and the sizes are returned all the same.
Sizes SizesOf(const ExportedKind& kind, int size, int flag = vekFftScaleNone, VekResult expected = vekResultOk) {
  Sizes sizes{-1, -1, -1};
  EXPECT_EQ(kind.getSize(size, flag, vekHintDefault, &sizes[0], &sizes[1], &sizes[2]), expected)
      << kind.name << ' ' << size;
  return sizes;
}

// A setup in areas of exactly the reported sizes, as badly aligned as can be. An area of size 0 is null, and the init
// buffer is gone by the time of the first transform.
struct Prepared {
  // Must stay the first member: members are initialized in order of declaration, spec and
  // workBytes take their lengths from it, and work in turn needs workBytes.
  Sizes sizes;
  GuardedBytes spec, workBytes;
  void* setup = nullptr;
  uint8_t* work;

  Prepared(const ExportedKind& kind, int size, int flag = vekFftScaleNone)
      : sizes(SizesOf(kind, size, flag)),
        spec(sizes[0], kWorstAlignment),
        workBytes(sizes[2], kWorstAlignment),
        work(sizes[2] ? workBytes.data() : nullptr) {
    GuardedBytes init(sizes[1], kWorstAlignment);
    EXPECT_EQ(kind.init(&setup, size, flag, spec.data(), sizes[1] ? init.data() : nullptr), vekResultOk);
    init.Spoil();
  }
};

// The unscaled answer of an export to some noise. Each side lists its arrays one after the other.
struct Example {
  Reals input, output;
};

// The signal 1+2i, 3+4i becomes 1, 2, 3, 4 as complex, 1, 3, 2, 4 as split, and 1, 3 as real,
// where the imaginary parts are dropped.
Reals Flatten(const Signal& signal, Layout layout) {
  const size_t n = signal.size();
  Reals reals(layout == Layout::kReal ? n : 2 * n);
  for (size_t i = 0; i < n; ++i) {
    reals[layout == Layout::kComplex ? 2 * i : i] = signal[i].real();
    if (layout != Layout::kReal) reals[layout == Layout::kComplex ? 2 * i + 1 : n + i] = signal[i].imag();
  }
  return reals;
}

// The noise is exact in single precision. An inverse gets a spectrum of its own, since a round trip would hide a fault
// that both directions share.
Example MakeExample(Layout layout, const Export& function, int n) {
  if (layout != Layout::kReal) {
    const Signal x = ToSignal(Noise<Vek32fc>(n, n));
    return {Flatten(x, layout), Flatten(ReferenceDft(x, function.sign), layout)};
  }
  const auto noise = Noise<float>(n, n);
  const Reals x(noise.begin(), noise.end());
  if (function.sign == kForwardSign)
    return {x, PackSpectrum(ReferenceDft(ToSignal(x), kForwardSign), function.packing)};

  // The inverse to real needs a spectrum with conjugate symmetry. Reading the n noise values as a
  // Perm packing yields one, which is then packed again in the form that this export takes.
  const Signal spectrum = UnpackSpectrum(x, n, Packing::kPerm);
  Reals packed = PackSpectrum(spectrum, function.packing);
  // Ccs also stores the imaginary parts of bin 0 and, for an even n, of bin n/2, which are zero
  // for a real signal. With n = 8 they are entries 1 and 9, with n = 5 only entry 1. The answer
  // below comes from `spectrum`, so an inverse that used the 77 would fail.
  if (function.packing == Packing::kCcs) packed[1] = packed[n % 2 ? 1 : n + 1] = 77;
  return {packed, Flatten(ReferenceDft(spectrum, kInverseSign), layout)};
}

// Runs an export on arrays of exactly their sizes, and returns its output.
template <class T>
Signal RunOn(const Export& function, const Prepared& prepared, const Example& example, int parts, bool inPlace) {
  const size_t inCount = example.input.size() / parts, outCount = example.output.size() / parts;
  // Varies with the length: a complex input of 13 points has 26 reals and goes to the page end,
  // one of 12 points has 24 and goes to the offset.
  const Placement placement = inCount % 3 ? kAtPageEnd : AtOffset(1);
  std::vector<GuardedArray<T>> sources, destinations;
  std::vector<std::vector<T>> inputs;
  // Room for the split layout out of place: two sources, then two destinations.
  void* arrays[4];
  for (int part = 0; part < parts; ++part) {
    inputs.emplace_back(&example.input[part * inCount], &example.input[part * inCount] + inCount);
    // The output may be longer than the input, as when n reals become a Ccs spectrum. The extra
    // room holds NaN, so a transform that took it for input would spoil its result.
    if (inPlace) inputs.back().resize(std::max(inCount, outCount), NAN);
    arrays[part] = sources.emplace_back(inputs.back(), placement).data();
    // In place, the second half repeats the first. An _I form does not look at it, and a form with
    // separate destinations gets the same arrays twice.
    arrays[parts + part] = inPlace ? arrays[part] : destinations.emplace_back(outCount, placement).data();
  }
  EXPECT_EQ(function.call(arrays, prepared.setup, prepared.work), vekResultOk);

  std::vector<T> output;
  for (int part = 0; part < parts; ++part) {
    const std::vector<T> values = (inPlace ? sources : destinations)[part].Values();
    // Cut to outCount, since an array used in place may be longer than the output, as in an
    // inverse from Ccs.
    output.insert(output.end(), values.begin(), values.begin() + outCount);
    EXPECT_TRUE(inPlace || SameValues(sources[part].Values(), inputs[part]));
  }
  return ToSignal(output);
}

// For n = 16, vekFftScaleFwdByN gives 1/16 forward and 1 inverse, vekFftScaleBySqrtN gives 1/4
// both ways, and vekFftScaleNone gives 1.
long double ScaleOf(int flag, int sign, long double n) {
  if (flag == vekFftScaleBySqrtN) return 1 / std::sqrt(n);
  return flag == (sign == kForwardSign ? vekFftScaleFwdByN : vekFftScaleInvByN) ? 1 / n : 1;
}

void CheckAgainstTheDefinition(const ExportedKind& kind, int size) {
  const int n = kind.isFft ? 1 << size : size, parts = kind.layout == Layout::kSplit ? 2 : 1;
  // The allowed error grows with the logarithm of the length. The factor 2 inside keeps it above
  // zero for one point; 8 points get 2 * 4 = 8 epsilons.
  const long double bound = 2 * (kind.isSingle ? FLT_EPSILON : DBL_EPSILON) * std::log2(2 * n);
  const auto run = kind.isSingle ? RunOn<float> : RunOn<double>;
  std::vector<Example> examples;
  // Computed once per export and without a scale, then shared by all flags and both placements;
  // ScaleOf supplies the factor for each flag.
  for (const Export& function : kind.exports) examples.push_back(MakeExample(kind.layout, function, n));

  for (int flag : kFlags) {
    const Prepared prepared(kind, size, flag);
    // A copy of the setup's bytes, compared after all the runs: transforms must leave the setup as
    // init made it.
    const std::string before(prepared.spec.data(), prepared.spec.data() + prepared.spec.size());
    for (size_t i = 0; i < examples.size(); ++i) {
      const Export& function = kind.exports[i];
      const Signal want = ToSignal(examples[i].output, ScaleOf(flag, function.sign, n));
      for (bool inPlace : {true, false}) {
        if (!inPlace && function.arrayCount == parts) continue;
        // A NaN error fails too, as it is not less than anything. The assertion leaves only this
        // function, so the caller goes on with its next size.
        ASSERT_LT(RelativeError(run(function, prepared, examples[i], parts, inPlace), want), bound)
            << function.name << ", " << n << " points, flag " << flag << (inPlace ? ", in place" : "");
      }
    }
    EXPECT_EQ(std::memcmp(before.data(), prepared.spec.data(), before.size()), 0) << "a transform wrote its setup";
  }
}

class EveryKind : public testing::TestWithParam<size_t> {
 protected:
  const ExportedKind& kind = ExportedKinds()[GetParam()];
  const int smallSize = kind.isFft ? 3 : 12;

  std::vector<const ExportedKind*> OtherKinds() const {
    std::vector<const ExportedKind*> others;
    // Compares addresses, which works because ExportedKinds returns a reference to the same table
    // each time.
    for (const ExportedKind& other : ExportedKinds())
      if (&other != &kind) others.push_back(&other);
    return others;
  }
};

// The range must match the number of kinds in the table. A test name may not hold a space, so "FFT
// C_32fc" becomes "FFT_C_32fc".
INSTANTIATE_TEST_SUITE_P(Exports, EveryKind, testing::Range<size_t>(0, 12), [](const auto& info) {
  return std::string(ExportedKinds()[info.param].name).replace(3, 1, "_");
});

TEST_P(EveryKind, MatchesTheDefinition) {
  // Orders 0 to 13 for an FFT, lengths 1 to 200 for a DFT.
  std::vector<int> sizes(kind.isFft ? 14 : 200);
  std::iota(sizes.begin(), sizes.end(), kind.isFft ? 0 : 1);
  // The edges of the factoring, the fast path's lengths, and primes on either side of the last chirp-z table entry.
  if (!kind.isFft) sizes.insert(sizes.end(), {212, 256, 291, 298, 302, 1000, 1009, 2048, 4093, 4099, 7921, 9409});
  for (int size : sizes) CheckAgainstTheDefinition(kind, size);
}

TEST_P(EveryKind, SizeQueryChecksInOrder) {
  int size = 0;
  // Always passes a bad flag and one null pointer, so the result tells how far the checks got.
  const auto withNull = [&](int n) { return kind.getSize(n, 3, vekHintDefault, &size, nullptr, &size); };
  const Sizes untouched{-1, -1, -1};
  EXPECT_EQ(SizesOf(kind, smallSize, 3, vekResultBadScalingFlag), untouched);
  if (kind.isFft) {
    // An FFT first refuses orders outside 0 to 30, then null pointers, then orders above the
    // kind's own limit, and last the flag. That limit is 28 in single and 27 in double precision,
    // and one more for real data.
    const int limit = (kind.isSingle ? 28 : 27) + (kind.layout == Layout::kReal);
    EXPECT_EQ(withNull(-1), vekResultBadFftOrder);
    EXPECT_EQ(withNull(31), vekResultBadFftOrder);
    EXPECT_EQ(withNull(30), vekResultNullPointer);
    EXPECT_EQ(SizesOf(kind, limit + 1, 3, vekResultBadFftOrder), untouched);
    EXPECT_GT(SizesOf(kind, limit)[0], 0);
  } else {
    // A DFT looks at the pointers first, then the length, then the flag.
    EXPECT_EQ(withNull(0), vekResultNullPointer);
    for (int length : {0, -5, INT_MIN, (1 << 26) + 1})
      EXPECT_EQ(SizesOf(kind, length, 3, vekResultBadLength), untouched);
    // Longer than the refused (1 << 26) + 1, yet accepted, so the limit on the length is not one
    // plain maximum. At 1 << 30 the query fails but still writes its sizes, unlike the refusals
    // above.
    EXPECT_GT(SizesOf(kind, 1 << 27)[0], 0);
    EXPECT_EQ(SizesOf(kind, 1 << 30, vekFftScaleNone, vekResultTransformFailure), (Sizes{64, 0, 0}));
  }
}

TEST_P(EveryKind, InitChecksInOrder) {
  // Sizes whose init buffer is not empty, as the last check needs a null one to be refused.
  const int large = kind.isFft ? 12 : 100;
  const GuardedBytes spec(SizesOf(kind, large)[0], kWorstAlignment);
  void* setup = nullptr;
  if (kind.isFft) {
    EXPECT_EQ(kind.init(nullptr, -1, 3, nullptr, nullptr), vekResultNullPointer);
    // Order 29, or 28 in double precision, is refused here for the real kinds as well, though
    // their size query accepts it.
    for (int order : {-1, kind.isSingle ? 29 : 28})
      EXPECT_EQ(kind.init(&setup, order, 3, nullptr, nullptr), vekResultBadFftOrder);
    EXPECT_EQ(kind.init(&setup, large, 3, nullptr, nullptr), vekResultNullPointer);
  } else {
    EXPECT_EQ(kind.init(&setup, 0, 3, nullptr, nullptr), vekResultNullPointer);
    for (int length : {0, (1 << 26) + 1})
      EXPECT_EQ(kind.init(&setup, length, 3, spec.data(), nullptr), vekResultBadLength);
    // The setup area serves as a stand-by init buffer, only to be non-null. It is sized for 100
    // points, so the call must fail before it writes beyond that.
    EXPECT_EQ(kind.init(&setup, 1 << 30, vekFftScaleNone, spec.data(), spec.data()), vekResultTransformFailure);
  }
  EXPECT_EQ(kind.init(&setup, large, 3, spec.data(), nullptr), vekResultBadScalingFlag);
  // A refused FFT init leaves the caller's pointer null. The DFT is exempt, since its setup is the
  // memory it was given.
  EXPECT_TRUE(!kind.isFft || !setup);
  EXPECT_EQ(kind.init(&setup, large, vekFftScaleNone, spec.data(), nullptr), vekResultNullPointer);
}

TEST_P(EveryKind, TransformsCheckInOrder) {
  // At these sizes a null work pointer must be refused, which does not hold for each DFT length:
  // 128 points in C_32fc accept one.
  const Prepared prepared(kind, kind.isFft ? 8 : 100);
  std::vector<double> data(1024);
  for (const Export& function : kind.exports) {
    SCOPED_TRACE(function.name);
    // Enough for four pointers, with the destinations on top of the sources. Each call below is
    // refused, so no data is transformed.
    std::array<void*, 4> arrays{&data[0], &data[512], &data[0], &data[512]}, nulls{};
    EXPECT_EQ(function.call(arrays.data(), nullptr, prepared.work), vekResultNullPointer);
    EXPECT_EQ(function.call(arrays.data(), prepared.setup, nullptr), vekResultNullPointer);
    for (int i = 0; i < function.arrayCount; ++i) {
      auto oneNull = arrays;
      oneNull[i] = nullptr;
      EXPECT_EQ(function.call(oneNull.data(), prepared.setup, prepared.work), vekResultNullPointer);
    }
    for (const ExportedKind* other : OtherKinds()) {
      const Prepared foreign(*other, 3);
      // The work pointer is null as well, so the mismatch of the setup must be found before it.
      EXPECT_EQ(function.call(arrays.data(), foreign.setup, nullptr), vekResultRecordMismatch) << other->name;
      // With null arrays too, an export of one array reports the null first, while the others look
      // at the setup before their arrays.
      EXPECT_EQ(function.call(nulls.data(), foreign.setup, nullptr),
                function.arrayCount == 1 ? vekResultNullPointer : vekResultRecordMismatch);
    }
  }
}

// The nested plan, of 2^19 points, is the FFT's large-order kind, with its own needs of init and work buffer.
TEST(Exports, ConvolveALongPrimeWithinTheReportedSizes) {
  // A chirp-z convolution needs at least 2n - 1 = 262201 points, just above 2^18 = 262144, hence
  // 2^19.
  constexpr int n = 131101;
  const Prepared prepared(KindNamed("DFT C_32fc"), n);
  const GuardedArray src(Noise<Vek32fc>(n));
  const GuardedArray<Vek32fc> dst(n);
  ASSERT_EQ(veksDFTInv_CToC_32fc(src.data(), dst.data(), static_cast<VekDftSetup*>(prepared.setup), prepared.work),
            vekResultOk);
  const Signal x = ToSignal(src);
  Signal got, want;
  // A full reference DFT would take n * n steps. The stride is 13110, so this compares 11 bins,
  // from 0 to n - 1 = 131100.
  for (int k = 0; k < n; k += n / 10) {
    got.emplace_back(dst[k].re, dst[k].im);
    want.push_back(ReferenceBin(x, k, kInverseSign));
  }
  EXPECT_LT(RelativeError(got, want), 2 * FLT_EPSILON * std::log2(2 * n));
}

TEST(Exports, ReportThePublishedSizes) {
  const struct {
    const char* kind;
    int size;
    Sizes sizes;
  } cases[] = {
      {"FFT C_64fc", 3, {2192, 0, 0}},
      {"FFT C_64f", 7, {4352, 0, 2176}},
      {"FFT C_64fc", 11, {36480, 4224, 32896}},
      {"FFT R_64f", 6, {3200, 0, 640}},
      {"FFT C_32f", 6, {3072, 0, 0}},
      {"FFT C_32fc", 10, {18432, 0, 8320}},
      {"FFT R_32f", 5, {2336, 0, 0}},
      {"FFT R_32f", 6, {2624, 0, 384}},
      // The descriptor with its triples and arenas is 1152 bytes; then come the backend's, and 64 to align.
      {"FFT C_32fc", 11, {1152 + 31872 + 64, 0, 64}},
      {"DFT C_32fc", 128, {1152 + 2048 + 64, 0, 0}},
      {"DFT C_64fc", 17, {1152 + 64 + 1344 + 64, 384, 384}},
      {"DFT R_64f", 34, {1152 + 128 + 1728 + 64, 640, 384}},
  };
  for (const auto& c : cases) EXPECT_EQ(SizesOf(KindNamed(c.kind), c.size), c.sizes) << c.kind << ' ' << c.size;
}

// The bits that an export of the fast path gives on some noise with this work pointer, after the result it returns.
std::vector<Vek32fc> FastPathOutput(const Export& function, const void* setup, uint8_t* work, int n,
                                    VekResult expected) {
  const std::vector<Vek32fc> input = Noise<Vek32fc>(n, n);
  // The filler shows whether a refused call wrote to the destination.
  const GuardedArray src(input), dst(std::vector<Vek32fc>(n, {-7, 7}));
  void* arrays[] = {src.data(), dst.data()};
  EXPECT_EQ(function.call(arrays, setup, work), expected) << function.name << " of " << n;
  if (expected != vekResultOk) {
    EXPECT_TRUE(IdenticalBits(src.Values(), input));
    EXPECT_EQ(dst[0].re, -7);
  }
  return (function.arrayCount == 1 ? src : dst).Values();
}

// The unscaled FFT and DFT of 128 to 2048 points run the fast path, whose matrix lies on the stack. They ask for no
// work buffer beyond what the FFT's published formulas give (and order 11, past them, asks for 64 bytes), and any work
// pointer gives the same bits: a null one too in the DFT, whose size is 0, while the FFT refuses a null before it
// looks at the path.
TEST(Exports, TheFastPathReadsNoWorkBuffer) {
  uint8_t* const nowhere = reinterpret_cast<uint8_t*>(uintptr_t{64});  // Below the lowest page that can be mapped.
  const std::pair<int, int> lengthsAndSetups[] = {{128, 2048}, {256, 3968}, {512, 7808}, {1024, 16000}, {2048, 31872}};
  for (auto [n, backendBytes] : lengthsAndSetups) {
    const int order = std::countr_zero(unsigned(n));
    EXPECT_EQ(SizesOf(KindNamed("DFT C_32fc"), n), (Sizes{1152 + backendBytes + 64, 0, 0}));
    // For order 10 this is 16 * 1024 + 2048 = 18432 and 8 * 1024 + 128 = 8320, as in the table of
    // published sizes.
    const Sizes ofTheFft = order <= 10 ? Sizes{16 * n + 2048, 0, 8 * n + 128} : Sizes{1152 + backendBytes + 64, 0, 64};
    EXPECT_EQ(SizesOf(KindNamed("FFT C_32fc"), order), ofTheFft);
    for (const char* name : {"FFT C_32fc", "DFT C_32fc"}) {
      const ExportedKind& kind = KindNamed(name);
      const Prepared prepared(kind, kind.isFft ? order : n);
      // At least one byte, so that the DFT, whose work size is 0, also gets a real address here.
      const GuardedBytes buffer(std::max(prepared.sizes[2], 1), kWorstAlignment);
      for (const Export& function : kind.exports) {
        SCOPED_TRACE(kind.name + " " + function.name);
        const auto given = FastPathOutput(function, prepared.setup, buffer.data(), n, vekResultOk);
        EXPECT_TRUE(IdenticalBits(FastPathOutput(function, prepared.setup, nowhere, n, vekResultOk), given));
        const VekResult withNull = kind.isFft ? vekResultNullPointer : vekResultOk;
        const auto ofNull = FastPathOutput(function, prepared.setup, nullptr, n, withNull);
        // The FFT refused the null, so its array holds no result to compare.
        if (withNull == vekResultOk) {
          EXPECT_TRUE(IdenticalBits(ofNull, given));
        }
      }
    }
  }
}

// 33554393 = 2^25 - 39 and 67108859 = 2^26 - 5 are primes. The longer 3 << 24 is accepted, as it
// has no prime factor above 3. The refusals still write sizes.
TEST(Exports, RefuseLengthsTooLongForTheChirp) {
  const Sizes none{64, 0, 0};
  EXPECT_EQ(SizesOf(KindNamed("DFT C_64fc"), 33554393, vekFftScaleNone, vekResultSizeOverflow), none);
  EXPECT_EQ(SizesOf(KindNamed("DFT R_32f"), 67108859, vekFftScaleNone, vekResultSizeOverflow), none);
  EXPECT_EQ(SizesOf(KindNamed("DFT C_64f"), (1 << 25) + 1, vekFftScaleNone, vekResultTransformFailure), none);
  EXPECT_GT(SizesOf(KindNamed("DFT C_64fc"), 3 << 24)[0], 0);
}

// Compares function addresses only; nothing is called.
TEST(Exports, AreFoundByElementType) {
  EXPECT_TRUE(Fft<Vek32fc>::Inv == veksFFTInv_CToC_32fc && Fft<double>::FwdToPerm == veksFFTFwd_RToPerm_64f &&
              Dft<Vek64fc>::Init == veksDFTInit_C_64fc && Dft<float>::GetSize == veksDFTGetSize_R_32f);
}

}  // namespace
}  // namespace vek::test
