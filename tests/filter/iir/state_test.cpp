/*
 * Checks the state records of the ordinary filters: their sizes, the order of the argument checks,
 * which functions accept which record, and the numbers stored in them. ForEachKind runs a generic
 * lambda over the kinds of filter, and SecondOrder builds for each a state from the same six taps.
 * Most tests see a state only through the functions of its kind. The last one reads the recursion
 * weights inside the record, so it depends on the layout of iir::State.
 */
#include "filter/iir/state.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "tests/filter/iir/kinds.h"
#include "tests/filter/iir/reference.h"

namespace vek::test {
namespace {

// The sizes are compared exactly, so a change to a record's layout shows here. They need not grow
// with the order: 32f takes 6584 bytes at order 8 but 5192 at order 9. The last three rows give a
// zero-phase state as the ordinary state of the same count plus an extra part.
TEST(IirState, PublishedSizes) {
  const struct {
    SizeQuery query;
    // The count is an order for the arbitrary forms and a number of sections for the BiQuad ones.
    int count, size;
  } cases[] = {{veksIIRGetStateSize_32f, 1, 5480},
               {veksIIRGetStateSize_32f, 8, 6584},
               {veksIIRGetStateSize_32f, 9, 5192},
               {veksIIRGetStateSize32f_16s, 1, 8936},
               {veksIIRGetStateSize32f_16s, 4, 9080},
               {veksIIRGetStateSize_BiQuad_32f, 1, 4920},
               {veksIIRGetStateSize_BiQuad_32f, 2, 5096},
               {veksIIRGetStateSize32f_BiQuad_16s, 1, 9016},
               {veksIIRGetStateSize_BiQuad_DF1_32f, 1, 624},
               {veksIIRGetStateSize_32fc, 1, 12144},
               {veksIIRGetStateSize_32fc, 9, 11248},
               {veksIIRGetStateSize32fc_16sc, 4, 18544},
               {veksIIRGetStateSize_BiQuad_32fc, 1, 10496},
               {veksIIRGetStateSize32fc_BiQuad_16sc, 1, 18688},
               {veksIIRGetStateSize_64f, 1, 9936},
               {veksIIRGetStateSize_64f, 8, 11120},
               {veksIIRGetStateSize_64f, 9, 9936},
               {veksIIRGetStateSize64f_32f, 4, 18640},
               {veksIIRGetStateSize64f_16s, 9, 18128},
               {veksIIRGetStateSize_BiQuad_64f, 1, 9472},
               {veksIIRGetStateSize64f_BiQuad_32s, 1, 17664},
               {veksIIRGetStateSize64f_BiQuad_DF1_32s, 1, 16896},
               {veksIIRGetStateSize64f_BiQuad_DF1_32s, 2, 17232},
               {veksIIRGetStateSize_64fc, 1, 21072},
               {veksIIRGetStateSize_64fc, 8, 25776},
               {veksIIRGetStateSize_64fc, 9, 20880},
               {veksIIRGetStateSize64fc_32sc, 4, 35888},
               {veksIIRGetStateSize_BiQuad_64fc, 1, 19232},
               {veksIIRGetStateSize64fc_BiQuad_16sc, 1, 35616},
               {veksIIRIIRGetStateSize_32f, 1, 5480 + 8244},
               {veksIIRIIRGetStateSize64f_32f, 4, 18640 + 8416},
               {veksIIRIIRGetStateSize_64f, 1, 9936 + 16488}};
  for (const auto& c : cases) {
    int size = 0;
    EXPECT_EQ(c.query(c.count, &size), vekResultOk);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(c.query(0, nullptr), vekResultNullPointer);
    EXPECT_EQ(c.query(0, &size), vekResultBadIirOrder);
    // This count fits an int easily, but the size in bytes does not.
    EXPECT_EQ(c.query(1 << 26, &size), vekResultSizeOverflow);
    EXPECT_EQ(c.query(INT_MAX, &size), vekResultSizeOverflow);
    // The failed queries must leave the earlier size in place.
    EXPECT_EQ(size, c.size);
  }
}

// These taps serve as order 2 or as one section.
template <class Kind>
auto SecondOrder(const Kind& api, const Signal& taps = {1, 1, 1, 1, 0, 0}) {
  // The taps run b0, b1, b2, a0, a1, a2 in both forms; only the count differs. The default ones
  // make y[n] = x[n] + x[n-1] + x[n-2].
  return api.Build(FromSignal<typename Kind::Tap>(taps), api.form == kArbitrary ? 2 : 1);
}

// Most calls here break two rules at once, and the expected result shows which is checked first: a
// null pointer before an order or length of 0, and those before the contents of the taps or the
// state.
TEST(IirState, OrderOfChecks) {
  ForEachKind([]<class Kind>(const Kind& api) {
    typename Kind::Tap taps[6] = {};
    typename Kind::Data x{}, y{};
    typename Kind::Line line[4];
    uint8_t junk[4] = {};
    // Four zero bytes that are no state, so a call may not get as far as relying on its contents.
    VekIirState *state = nullptr, *const alien = reinterpret_cast<VekIirState*>(junk);
    const std::vector<VekResult> nulls{api.init(nullptr, taps, 0, nullptr, junk),
                                       api.init(&state, nullptr, 0, nullptr, junk),
                                       api.init(&state, taps, 0, nullptr, nullptr),
                                       api.getLine(nullptr, line),
                                       api.getLine(alien, nullptr),
                                       api.setLine(nullptr, line),
                                       api.Filter(&x, &y, 0, nullptr),
                                       api.Filter(nullptr, &y, 0, alien),
                                       api.Filter(&x, nullptr, 0, alien),
                                       api.Filter(nullptr, nullptr, 0, alien)};
    EXPECT_EQ(nulls, std::vector(nulls.size(), vekResultNullPointer));
    EXPECT_EQ(api.init(&state, taps, 0, nullptr, junk), vekResultBadIirOrder);
    EXPECT_EQ(api.Filter(&x, &y, 0, alien), vekResultBadLength);
    // The refused calls must not have stored a pointer.
    EXPECT_EQ(state, nullptr);

    // Sections refuse b0 = 0, except in the single-precision DF1 form, which is recognised here by
    // its size query.
    const bool acceptsZeroB0 = api.form == kArbitrary || api.getSize == veksIIRGetStateSize_BiQuad_DF1_32f;
    EXPECT_EQ(SecondOrder(api, {0, 1, 1, 1, 0, 0}).result, acceptsZeroB0 ? vekResultOk : vekResultZeroDivisor);
    // Negative zero counts as a zero a0. The result is an error, yet the state is still made, and
    // getLine accepts it.
    const auto failed = SecondOrder(api, {1, 1, 1, -0.0, 1, 1});
    EXPECT_EQ(failed.result, vekResultZeroDivisor);
    EXPECT_EQ(api.getLine(failed, line), vekResultOk);
  });
}

TEST(IirState, OnlyTheMatchingFunctionsTakeAState) {
  struct Made {
    Built<VekIirState> state;
    // Kept as void* so that functions of different types can be compared. The two addresses
    // identify what the state was made for.
    void *filter, *getLine;
  };
  std::vector<Made> all;
  ForEachKind([&](const auto& api) {
    all.push_back({SecondOrder(api), reinterpret_cast<void*>(api.inPlace), reinterpret_cast<void*>(api.getLine)});
  });
  ForEachKind([&]<class Kind>(const Kind& api) {
    const auto okIf = [](bool match) { return match ? vekResultOk : vekResultRecordMismatch; };
    // Tries each state with the functions of each kind. Filtering needs the state's own filter,
    // while the delay line functions go by the getLine address, so kinds that share it accept each
    // other's states.
    for (const Made& made : all) {
      typename Kind::Data x{};
      typename Kind::Line line[4];
      const VekResult forLine = okIf(made.getLine == reinterpret_cast<void*>(api.getLine));
      const std::array got{api.Filter(&x, &x, 1, made.state), api.getLine(made.state, line),
                           api.setLine(made.state, nullptr)};
      EXPECT_EQ(got, (std::array{okIf(made.filter == reinterpret_cast<void*>(api.inPlace)), forLine, forLine}));
    }
  });
}

TEST(IirState, SettingNoLineForgetsThePast) {
  ForEachKind([]<class Kind>(const Kind& api) {
    const auto state = SecondOrder(api);
    // The first round gives 1, 2 + 1, 4 + 2 + 1 and 8 + 4 + 2. The second repeats it only if the
    // past is gone: with 4 and 8 left in the line, its first output would be 1 + 8 + 4 = 13.
    for (int round = 0; round < 2; ++round) {
      auto data = FromSignal<typename Kind::Data>({1, 2, 4, 8});
      api.Filter(data.data(), data.data(), data.size(), state);
      EXPECT_TRUE(Close(ToSignal(data), {1, 3, 7, 14}, 0));
      api.setLine(state, nullptr);
    }
  });
}

TEST(IirState, ComplexA0WhoseSquareIsOutOfRange) {
  ForEachKind([]<class Kind>(const Kind& api) {
    if constexpr (ComplexElement<typename Kind::Tap>) {
      // Squared, these give 1e60 for float and 1e400 for double, both past the largest value, and
      // their reciprocals underflow. Dividing by |a0|² formed directly would fail, though the
      // quotient size / (i·size) is just -i.
      const long double huge = std::same_as<typename Kind::Tap, Vek32fc> ? 1e30L : 1e200L;
      for (long double size : {huge, 1 / huge}) {
        auto data = FromSignal<typename Kind::Data>({1});
        api.Filter(data.data(), data.data(), 1, SecondOrder(api, {size, 0, 0, {0, size}, 0, 0}));
        EXPECT_TRUE(Close(ToSignal(data), {{0, -1}}, 2e-7));
      }
    }
  });
}

// With a0 = 1 a section's feedback weights are c1 = -a1 and c2 = -a2, exactly. The weight of y[n - 1] in y[n + 1] is
// c1·c1 + c2, and that of y[n - 2] is c1·c2; each part is fused, in either grouping. The cases are chosen so that
// rounding a product first gives a value that no fused grouping does.
TEST(IirState, ComplexSectionLookAheadIsFused) {
  const float x = 1 + 0x1p-12f, w = 1 + 0x1p-13f;
  const float residue = std::fma(x, x, -(x * x));  // 2^-24, lost when x·x is rounded.
  ASSERT_NE(residue, 0);
  const auto init = [](Vek32fc c1, Vek32fc c2, bool data16) {
    const Vek32fc taps[6] = {{1, 0}, {0, 0}, {0, 0}, {1, 0}, {-c1.re, -c1.im}, {-c2.re, -c2.im}};
    int size = 0;
    (data16 ? veksIIRGetStateSize32fc_BiQuad_16sc : veksIIRGetStateSize_BiQuad_32fc)(1, &size);
    auto buffer = std::make_unique<uint8_t[]>(size);
    VekIirState* state = nullptr;
    const auto build = data16 ? veksIIRInit32fc_BiQuad_16sc : veksIIRInit_BiQuad_32fc;
    EXPECT_EQ(build(&state, taps, 1, nullptr, buffer.get()), vekResultOk);
    // The weights are flattened row by row, so index 4·row + lane below is the weight in y[n +
    // lane]. Row 0 belongs to y[n-1] and row 1 to y[n-2].
    const auto& rows = reinterpret_cast<const iir::State<Vek32fc>*>(state)->recTaps;
    std::vector<Vek32fc> lanes;
    for (int row = 0; row < 5; ++row)
      for (int lane = 0; lane < iir::kLookAhead; ++lane) lanes.push_back(rows[row].weight[lane]);
    return std::pair{std::move(buffer), lanes};
  };
  for (bool data16 : {false, true}) {
    // c1 = x, c2 = -round(x·x) + 3i: c1·c1 + c2 is the residue, in row 0 and in its copies in the feed rows.
    const auto [memory, lanes] = init({x, 0}, {-(x * x), 3}, data16);
    for (int at : {1, 4 * 2 + 2, 4 * 3 + 3}) {
      EXPECT_EQ(lanes[at].re, residue) << at;
      EXPECT_EQ(lanes[at].im, 3) << at;
    }
    // c1 = c2 = x + wi: the real part of c1·c2 is x·x - w·w.
    const auto [memory2, lanes2] = init({x, w}, {x, w}, data16);
    // The two groupings differ in which product is rounded. The first gives 2^-12 + 2^-24 and the
    // second 2^-12 - 2^-26, while rounding both products gives 2^-12. The assertions below make
    // sure that the three can be told apart.
    const float first = std::fma(x, x, -(w * w)), second = std::fma(-w, w, x * x);
    ASSERT_NE(x * x - w * w, first);
    ASSERT_NE(x * x - w * w, second);
    EXPECT_TRUE(lanes2[4 + 1].re == first || lanes2[4 + 1].re == second) << lanes2[4 + 1].re;
    // c1 = 0, c2 = x + wi: the weight of y[n - 2] in y[n + 2] and that of y[n - 1] in y[n + 3] are c2·c2, whose
    // real part is x·x - w·w again, each product fused.
    const auto [memory3, lanes3] = init({0, 0}, {x, w}, data16);
    for (int at : {4 + 2, 3})
      EXPECT_TRUE(lanes3[at].re == first || lanes3[at].re == second) << at << " " << lanes3[at].re;
  }
}

}  // namespace
}  // namespace vek::test
