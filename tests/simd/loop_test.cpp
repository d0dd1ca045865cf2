#include "simd/loop.h"

#include <numeric>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/checks.h"
#include "simd/complex.h"
#include "simd/convert.h"
#include "tests/support/exact.h"
#include "tests/support/guarded.h"
#include "tests/support/sweep.h"

namespace vek::test {
namespace {

using namespace simd;

template <int N, class Src, class Dst>
VekResult Resize(const Src* src, Dst* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  const auto resize = [](auto x) {
    if constexpr (sizeof(Dst) < sizeof(Src)) return Narrow<Dst>(x);
    if constexpr (sizeof(Dst) >= sizeof(Src)) return Convert<Dst>(x);
  };
  Map<N>(dst, len, resize, src);
  return vekResultOk;
}

template <class Src, class Dst>
void SweepResize() {
  const SweepOptions options{.anyByteOffset = true};
  const auto oracle = [](Src x) {
    if constexpr (std::integral<Dst>) return Saturated<Dst>(x);
    if constexpr (!std::integral<Dst>) return static_cast<Dst>(x);
  };
  SWEEP_WITH(options, (Resize<0, Src, Dst>), oracle, In(), Out(), Len());
  if constexpr (sizeof(Dst) < sizeof(Src))
    SWEEP_WITH(options, (Resize<kWidth<Dst>, Src, Dst>), oracle, In(), Out(), Len());
}

TEST(Map, OperandsOfDifferentSizes) {
  SweepResize<uint8_t, uint8_t>();
  SweepResize<int8_t, int16_t>();
  SweepResize<uint8_t, float>();
  SweepResize<uint16_t, int64_t>();
  SweepResize<int16_t, double>();
  SweepResize<int32_t, double>();
  SweepResize<float, double>();
  SweepResize<int16_t, uint8_t>();
  SweepResize<int32_t, int8_t>();
  SweepResize<int32_t, uint16_t>();
  SweepResize<int64_t, int32_t>();
}

VekResult SplitParts(const Vek32fc* src, float* re, float* im, int len) {
  if (VekResult error = CheckVectors(len, src, re, im)) return error;
  const auto split = [](auto z) { return Deinterleave(z[0], z[1]); };
  Map<8>(std::pair{re, im}, len, split, src);
  return vekResultOk;
}

TEST(Map, TwoResults) {
  const auto parts = [](Vek32fc z) { return std::tuple(z.re, z.im); };
  SWEEP(SplitParts, parts, In(), Out(), Out(), Len());
}

template <class T>
void CheckSpareLanes() {
  for (int len = 1; len < 2 * kWidth<T>; ++len) {
    const GuardedArray<T> src(len);
    std::iota(src.begin(), src.end(), 1);
    ForEachBlock<2 * kWidth<T>>(len, [&](auto block, auto) {
      for (auto v : block.Load(src.data())) EXPECT_TRUE(All((v >= 1) & (v <= static_cast<T>(len)))) << len;
    });
  }
}

TEST(Map, SpareLanesRepeatRealElements) {
  CheckSpareLanes<uint8_t>();
  CheckSpareLanes<int16_t>();
  CheckSpareLanes<double>();
}

TEST(Reduce, CountsEachElementOnce) {
  for (int len = 0; len < 100; ++len) {
    const GuardedArray<int32_t> src(len);
    std::iota(src.begin(), src.end(), 1);
    const auto sums = Reduce<spare::Zero>(len, Vec<int32_t>{}, std::plus{}, std::plus{}, src.data());
    EXPECT_EQ(FoldHalves(sums, std::plus{}), len * (len + 1) / 2);
    // Blocks of three vectors, some of them past the last element.
    using Three = std::array<Vec<int32_t>, 3>;
    const auto add = [](Three a, Three b) { return Three{a[0] + b[0], a[1] + b[1], a[2] + b[2]}; };
    const Three wide = Reduce<spare::Zero, 24>(len, Three{}, add, add, src.data());
    EXPECT_EQ(FoldHalves(wide[0] + wide[1] + wide[2], std::plus{}), len * (len + 1) / 2) << len;
  }
}

template <Ends kEnds>
std::string Split(int len, int head) {
  std::string runs;
  const auto note = [&](char kind) {
    return [&runs, kind](ptrdiff_t first, ptrdiff_t count) {
      runs += kind + std::to_string(first) + '+' + std::to_string(count);
    };
  };
  ForHeadGroupsTail<kEnds>(len, head, 8, note('s'), note('g'));
  return runs;
}

TEST(HeadGroupsTail, Splits) {
  EXPECT_EQ(Split<Ends::kWhole>(21, 3), "s0+3g3+16s19+2");
  EXPECT_EQ(Split<Ends::kWhole>(16, 0), "g0+16");
  EXPECT_EQ(Split<Ends::kWhole>(2, 3), "s0+2");
}

// A piece of the head is taken only where it fits, so a head longer than the array is not cut to it.
TEST(HeadGroupsTail, SplitsEndsInPowersOfTwo) {
  EXPECT_EQ(Split<Ends::kPowersOfTwo>(21, 3), "s0+1s1+2g3+16s19+2");
  EXPECT_EQ(Split<Ends::kPowersOfTwo>(16, 0), "g0+16");
  EXPECT_EQ(Split<Ends::kPowersOfTwo>(3, 4), "s0+2s2+1");
  EXPECT_EQ(Split<Ends::kPowersOfTwo>(6, 5), "s0+1s1+4s5+1");
  EXPECT_EQ(Split<Ends::kPowersOfTwo>(15, 0), "g0+8s8+4s12+2s14+1");
}

// The heads of floats before a 32-byte boundary and of doubles before a 16-byte one, `offset` bytes past a boundary.
TEST(HeadToAlignment, FollowsThePolicyForUnalignedArrays) {
  struct Case {
    int offset;
    ptrdiff_t none, roundDown, pastBoundary;
  };
  alignas(64) static char bytes[128];
  const auto at = [](int offset) { return bytes + 64 + offset; };
  for (const Case c : {Case{0, 0, 0, 0},
                       {4, 7, 7, 7},
                       {28, 1, 1, 1},
                       {1, 0, 0, 8},
                       {3, 0, 0, 8},
                       {6, 0, 7, 7},
                       {29, 0, 1, 1},
                       {31, 0, 1, 1}}) {
    const float* f = reinterpret_cast<const float*>(at(c.offset));
    EXPECT_EQ(HeadToAlignment(f), c.none) << c.offset;
    EXPECT_EQ(HeadToAlignment<Unaligned::kRoundDown>(f), c.roundDown) << c.offset;
    EXPECT_EQ(HeadToAlignment<Unaligned::kPastBoundary>(f), c.pastBoundary) << c.offset;
    EXPECT_EQ(HeadToAlignment<Unaligned::kAllHead>(f), c.offset % 4 ? PTRDIFF_MAX : c.none) << c.offset;
  }
  for (const Case c : {Case{8, 1, 1, 1}, {3, 0, 0, 2}, {9, 0, 1, 1}, {12, 0, 1, 1}}) {
    const double* d = reinterpret_cast<const double*>(at(c.offset));
    EXPECT_EQ(HeadToAlignment(d, 16), c.none) << c.offset;
    EXPECT_EQ(HeadToAlignment<Unaligned::kRoundDown>(d, 16), c.roundDown) << c.offset;
    EXPECT_EQ(HeadToAlignment<Unaligned::kPastBoundary>(d, 16), c.pastBoundary) << c.offset;
  }
}

// Every length from 1 to 64 and a few past the unrolled loop, at an unreadable page, a byte after one, and with the
// last element just past a page boundary, so that the last block lies across two pages, out of place and in place:
// each element comes out once from its own source, whichever block stored it last.
enum class Walk { kMap, kEach };

template <int N, class Src, class Dst, Walk kWalk = Walk::kMap>
void CheckMapAtEveryLength() {
  const auto twice = [](auto x) {
    if constexpr (Vector<decltype(x)>) return x + x;
    if constexpr (!Vector<decltype(x)>) return decltype(x){x[0] + x[0], x[1] + x[1]};
  };
  const auto op = [=](auto x) {
    if constexpr (sizeof(Dst) < sizeof(Src)) return Narrow<Dst>(x);
    if constexpr (sizeof(Dst) > sizeof(Src)) return Convert<Dst>(x);
    if constexpr (sizeof(Dst) == sizeof(Src)) return twice(x);
  };
  const auto want = [](int i) { return static_cast<Dst>(sizeof(Dst) == sizeof(Src) ? 2 * (i % 50 + 1) : i % 50 + 1); };
  std::vector<int> lengths(64);
  std::iota(lengths.begin(), lengths.end(), 1);
  lengths.insert(lengths.end(), {100, 131, 300});
  enum class Where { kAtPageEnd, kByteAfterPage, kLastAfterPage };
  for (const Where where : {Where::kAtPageEnd, Where::kByteAfterPage, Where::kLastAfterPage}) {
    for (const int len : lengths) {
      const auto place = [&](int size) {
        if (where == Where::kLastAfterPage) return AtOffset(4096 + size - len * size);
        return where == Where::kAtPageEnd ? kAtPageEnd : AtOffset(1);
      };
      const Placement placement = place(int{sizeof(Src)});
      const GuardedArray<Src> src(len, placement);
      for (int i = 0; i < len; ++i) Store(src.data() + i, static_cast<Src>(i % 50 + 1));
      const GuardedArray<Dst> dst(len, place(int{sizeof(Dst)}));
      const auto map = [&](auto* out, auto* in) {
        if constexpr (kWalk == Walk::kMap) Map<N>(out, len, op, in);
        if constexpr (kWalk == Walk::kEach) MapEach<N>(out, len, op, in);
      };
      map(dst.data(), src.data());
      if constexpr (std::is_same_v<Src, Dst>) map(src.data(), src.data());
      for (int i = 0; i < len; ++i) {
        EXPECT_EQ(At(dst.data(), i), want(i)) << len << " " << i << " " << placement.Describe();
        if constexpr (std::is_same_v<Src, Dst>) {
          EXPECT_EQ(At(src.data(), i), want(i)) << "in place " << len << " " << i;
        }
      }
    }
  }
}

TEST(Map, EveryLengthWithinTheArrays) {
  CheckMapAtEveryLength<0, float, float>();
  CheckMapAtEveryLength<16, float, float>();
  CheckMapAtEveryLength<0, uint8_t, uint8_t>();
  CheckMapAtEveryLength<0, int16_t, int16_t>();
  CheckMapAtEveryLength<0, double, double>();
  CheckMapAtEveryLength<0, int16_t, float>();
  CheckMapAtEveryLength<0, int32_t, int16_t>();
  CheckMapAtEveryLength<0, uint8_t, double>();
  CheckMapAtEveryLength<0, int32_t, uint8_t>();
}

// The last block overlaps the one before it, and in place must still see the sources as they were. MapEach also takes
// two pieces of every size below a block, and the blocks after its unrolled loop one by one.
template <Walk kWalk>
void CheckEachAtEveryLength() {
  CheckMapAtEveryLength<0, float, float, kWalk>();
  CheckMapAtEveryLength<16, float, float, kWalk>();
  CheckMapAtEveryLength<0, uint8_t, uint8_t, kWalk>();
  CheckMapAtEveryLength<0, int16_t, int16_t, kWalk>();
  CheckMapAtEveryLength<0, double, double, kWalk>();
  CheckMapAtEveryLength<0, int16_t, float, kWalk>();
  CheckMapAtEveryLength<0, int32_t, int16_t, kWalk>();
  CheckMapAtEveryLength<0, uint8_t, double, kWalk>();
  CheckMapAtEveryLength<0, int32_t, uint8_t, kWalk>();
}

TEST(MapEach, EveryLengthWithinTheArrays) { CheckEachAtEveryLength<Walk::kEach>(); }

// Two pieces that cover a count from both ends: below the first rung of the climb the largest that the count holds,
// from it the smallest that covers it, none for a count below the smallest piece.
TEST(ForTwoEnds, TakesPiecesThatCover) {
  struct Case {
    size_t count;
    int piece;
  };
  const auto pieceOf = [](auto ladder, size_t count) {
    int piece = 0;
    ladder(count, [&](auto size) { piece = size; });
    return piece;
  };
  const auto bytes = [](size_t count, auto ends) { ForTwoEnds<128, 32>(count, ends); };
  for (const Case c : {Case{0, 0},
                       {1, 1},
                       {2, 2},
                       {3, 2},
                       {4, 4},
                       {15, 8},
                       {16, 16},
                       {31, 16},
                       {32, 32},
                       {64, 32},
                       {65, 64},
                       {128, 64},
                       {129, 128},
                       {255, 128}})
    EXPECT_EQ(pieceOf(bytes, c.count), c.piece) << c.count;
  const auto wide = [](size_t count, auto ends) { ForTwoEnds<128, 32, 16>(count, ends); };
  for (const Case c : {Case{8, 0}, {16, 16}, {32, 32}, {48, 32}, {240, 128}})
    EXPECT_EQ(pieceOf(wide, c.count), c.piece) << c.count;
  const auto floats = [](size_t count, auto ends) { ForTwoEnds<16, 4>(count, ends); };
  for (const Case c : {Case{1, 1}, {2, 2}, {3, 2}, {4, 4}, {8, 4}, {9, 8}, {16, 8}, {17, 16}, {22, 16}})
    EXPECT_EQ(pieceOf(floats, c.count), c.piece) << c.count;
}

// Below one block, the two pieces cover the count from both ends, and a count outside 1 to N - 1 is cut to it.
TEST(MapEach, EndPiecesCoverTheCount) {
  struct Case {
    ptrdiff_t count;
    int piece;
    ptrdiff_t second;
  };
  for (const Case c : {Case{1, 1, 0}, {2, 2, 0}, {3, 2, 1}, {4, 4, 0}, {7, 4, 3}, {0, 1, 0}, {-3, 1, 0}, {100, 4, 3}}) {
    int piece = 0;
    ptrdiff_t second = -1;
    ForEndPieces<8>(c.count, [&]<int kPiece>(EndPieces<8, kPiece> ends) { piece = kPiece, second = ends.second; });
    EXPECT_EQ(piece, c.piece) << c.count;
    EXPECT_EQ(second, c.second) << c.count;
  }
}

// Complex elements split into two arrays of parts and joined again, in pieces of up to 32 bytes of complex
// numbers, with a constant for one part.
template <class T>
void CheckPartsInPieces() {
  using Z = Complex<T>;
  constexpr int N = kWidth<T>;
  for (int len = 1; len <= 64; ++len) {
    const GuardedArray<Z> src(len), joined(len, AtOffset(1));
    const GuardedArray<T> re(len, AtOffset(2)), im(len);
    for (int i = 0; i < len; ++i) Store(src.data() + i, Z{T(i + 1), T(-i - 1)});
    MapEach<N, 2>(
        std::pair{re.data(), im.data()}, len, [](auto z) { return Deinterleave(z[0], z[1]); }, src.data());
    MapEach<N, 2>(
        joined.data(), len, [](auto a, auto b) { return Interleave(a, b); }, re.data(), T{7});
    for (int i = 0; i < len; ++i) {
      EXPECT_EQ(At(re.data(), i), T(i + 1)) << len << " " << i;
      EXPECT_EQ(At(im.data(), i), T(-i - 1)) << len << " " << i;
      EXPECT_EQ(At(joined.data(), i).re, T(i + 1)) << len << " " << i;
      EXPECT_EQ(At(joined.data(), i).im, T{7}) << len << " " << i;
    }
  }
}

TEST(MapEach, SplitsAndJoinsComplexElements) {
  CheckPartsInPieces<int16_t>();
  CheckPartsInPieces<float>();
  CheckPartsInPieces<double>();
}

// Lanes past the two pieces repeat them, so that they raise no flag of their own.
TEST(MapEach, SpareLanesRepeatRealElements) {
  for (int len = 1; len < kWidth<float>; ++len) {
    const GuardedArray<float> src(len), dst(len);
    std::iota(src.begin(), src.end(), 1.0f);
    bool inRange = true;
    ForEndPieces<kWidth<float>>(len, [&](auto pieces) {
      const auto v = pieces.Load(src.data());
      inRange = All((v >= 1) & (v <= float(len)));
    });
    EXPECT_TRUE(inRange) << len;
  }
}

// Both results of a pair in place over their own sources, as polar conversions run.
TEST(Map, TwoResultsInPlace) {
  for (int len = 1; len <= 64; ++len) {
    const GuardedArray<float> re(len), im(len, AtOffset(4));
    for (int i = 0; i < len; ++i) re[i] = i, im[i] = -i;
    const auto swap = [](auto a, auto b) { return std::pair(b + 1, a); };
    Map(std::pair{re.data(), im.data()}, len, swap, re.data(), im.data());
    for (int i = 0; i < len; ++i) {
      EXPECT_EQ(re[i], 1 - i) << len;
      EXPECT_EQ(im[i], i) << len;
    }
  }
}

// Without sources the op is a generator, whose values come in order.
TEST(Map, GeneratesInOrder) {
  for (int len = 1; len <= 64; ++len) {
    const GuardedArray<int32_t> dst(len);
    Vec<int32_t> next = Iota<Vec<int32_t>>();
    Map(dst.data(), len, [&] { return std::exchange(next, next + 8); });
    for (int i = 0; i < len; ++i) EXPECT_EQ(dst[i], i) << len;
  }
}

// A length below 1 runs no block, for the loops that take lengths from arithmetic that may go below 0.
TEST(ForEachBlock, RunsNoBlockForALengthBelowOne) {
  for (const ptrdiff_t len :
       {ptrdiff_t{0}, ptrdiff_t{-1}, ptrdiff_t{-7}, ptrdiff_t{-8}, ptrdiff_t{-33}, PTRDIFF_MIN / 2}) {
    int blocks = 0;
    ForEachBlock<8>(len, [&](auto, auto) { ++blocks; });
    ForEachBlock<8, 1>(len, [&](auto, auto) { ++blocks; });
    Map(
        static_cast<float*>(nullptr), len, [](auto x) { return x; }, static_cast<const float*>(nullptr));
    MapEach(
        static_cast<float*>(nullptr), len, [](auto x) { return x; }, static_cast<const float*>(nullptr));
    EXPECT_EQ(blocks, 0) << len;
  }
}

// The count of a short block is what its loads and stores trust, so one given outside 1 to N is cut to it.
TEST(ForEachBlock, BlocksHoldTheirCountsInRange) {
  EXPECT_EQ((Block<8, true>(0, 100).count), 8);
  EXPECT_EQ((Block<8, true>(0, 0).count), 1);
  EXPECT_EQ((Block<8, true>(0, -5).count), 1);
  EXPECT_EQ((Block<8, true>(0, 5).count), 5);
  EXPECT_EQ((Block<8, false>(16, 3).count), 8);
}

// The head and tail pieces of every length to 64 and every head to 8, stored where they were loaded.
TEST(ForEachGroup, EveryPieceWithinTheArray) {
  for (int len = 1; len <= 64; ++len) {
    for (int head = 0; head < 8; ++head) {
      const GuardedArray<int16_t> src(len), dst(len, AtOffset(2));
      std::iota(src.begin(), src.end(), 1);
      ForEachGroup<8>(len, head, [&](auto block) { block.Store(dst.data(), block.Load(src.data()) * 3); });
      for (int i = 0; i < len; ++i) EXPECT_EQ(dst[i], 3 * (i + 1)) << len << " " << head;
    }
  }
}

}  // namespace
}  // namespace vek::test
