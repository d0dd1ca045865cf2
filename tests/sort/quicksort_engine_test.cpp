// The comparison sorts against their engine written out plainly, one step at a time, bit for bit.
//
// Where the sorted bits could come out alike by another method, they must not: ties of different bits (both zeros,
// NaNs) and the index arrays show every exchange that the engine makes.
#include <algorithm>
#include <compare>
#include <cstring>
#include <numeric>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "tests/support/values.h"
#include "veks/sort.h"

namespace vek::test {
namespace {

template <class T>
class Engine {
 public:
  Engine(std::vector<T>& x, std::vector<int32_t>* indexes, bool ascending)
      : x_(x), indexes_(indexes), ascending_(ascending) {}

  void Sort() {
    struct Part {
      ptrdiff_t lo, hi;
    };
    Part stack[32];
    int depth = 1;  // Entry 0 is never used.
    Part part{0, static_cast<ptrdiff_t>(x_.size()) - 1};
    while (true) {
      if (part.hi - part.lo + 1 <= 9) {
        Select(part.lo, part.hi);
        if (depth == 1) return;
        part = stack[--depth];
        continue;
      }
      const auto [left, right] =
          std::floating_point<T> ? FloatPartition(part.lo, part.hi) : IntegerPartition(part.lo, part.hi);
      const ptrdiff_t l = left.second - left.first + 1, r = right.second - right.first + 1;
      if (l < r) {
        if (l >= 2) stack[depth++] = {right.first, right.second};
        part = l >= 2 ? Part{left.first, left.second} : Part{right.first, right.second};
      } else {
        if (r >= 2) stack[depth++] = {left.first, left.second};
        part = r >= 2 ? Part{right.first, right.second} : Part{left.first, left.second};
      }
      ASSERT_LT(depth, 32);  // The stack rule keeps within 28 entries.
    }
  }

 private:
  using Split = std::pair<std::pair<ptrdiff_t, ptrdiff_t>, std::pair<ptrdiff_t, ptrdiff_t>>;

  // Whether a belongs strictly after b, and whether it may stand before b, in the sort's order.
  bool After(T a, T b) const { return ascending_ ? a > b : a < b; }
  bool MayPrecede(T a, T b) const { return ascending_ ? a <= b : a >= b; }

  void Exchange(ptrdiff_t i, ptrdiff_t j) {
    std::swap(x_[i], x_[j]);
    if (indexes_) std::swap((*indexes_)[i], (*indexes_)[j]);
  }

  // The largest value in the order goes to the end: the value forms take its first place, the index forms its last.
  void Select(ptrdiff_t lo, ptrdiff_t hi) {
    for (ptrdiff_t end = hi; end > lo; --end) {
      ptrdiff_t place = lo;
      for (ptrdiff_t i = lo + 1; i <= end; ++i)
        if (indexes_ ? MayPrecede(x_[place], x_[i]) : After(x_[i], x_[place])) place = i;
      Exchange(place, end);
    }
  }

  // An element with its index, so that the network can be written as where each one goes.
  struct Element {
    T value;
    int32_t index;
  };
  Element Take(ptrdiff_t i) const { return {x_[i], indexes_ ? (*indexes_)[i] : 0}; }
  void Put(ptrdiff_t i, Element e) {
    x_[i] = e.value;
    if (indexes_) (*indexes_)[i] = e.index;
  }

  T IntegerPivot(ptrdiff_t lo, ptrdiff_t mid, ptrdiff_t hi) {
    if (ascending_) {
      if (x_[lo] < x_[lo + 1]) Exchange(lo, lo + 1);
      const Element a = Take(lo), m = Take(mid), h = Take(hi);
      const Element s = m.value < a.value ? m : a, b = m.value < a.value ? a : m;
      const Element first = h.value < s.value ? h : s, t = h.value < s.value ? s : h;
      const Element middle = t.value < b.value ? t : b, last = t.value < b.value ? b : t;
      Put(lo, first), Put(mid, middle), Put(hi, last);
    } else {
      if (x_[hi] < x_[hi - 1]) Exchange(hi, hi - 1);
      const Element a = Take(lo), m = Take(mid), h = Take(hi);
      const Element b = a.value < m.value ? m : a, s = a.value < m.value ? a : m;
      const Element first = h.value > b.value ? h : b, t = h.value > b.value ? b : h;
      const Element middle = t.value > s.value ? t : s, last = t.value > s.value ? s : t;
      Put(lo, first), Put(mid, middle), Put(hi, last);
    }
    return x_[mid];
  }

  Split IntegerPartition(ptrdiff_t lo, ptrdiff_t hi) {
    const T v = IntegerPivot(lo, lo + (hi - lo + 1) / 2, hi);
    ptrdiff_t i = lo + 1, j = hi;
    while (true) {
      while (i < j && MayPrecede(x_[i], v)) ++i;
      if (i < j)
        while (j > i && After(x_[j], v)) --j;
      if (i == j) break;
      Exchange(i, j);
    }
    ptrdiff_t q = i - 1;
    while (q > lo && x_[q] == v) --q;
    return {{lo, q}, {i, hi}};
  }

  Split FloatPartition(ptrdiff_t lo, ptrdiff_t hi) {
    const ptrdiff_t mid = lo + (hi - lo + 1) / 2;
    if (After(x_[lo], x_[hi])) Exchange(lo, hi);
    if (After(x_[mid], x_[hi])) Exchange(mid, hi);
    if (After(x_[lo], x_[mid])) Exchange(lo, mid);
    const T v = x_[mid];
    ptrdiff_t i = lo + 1, j = hi;
    while (i < j) {
      while (i < j && MayPrecede(x_[i], v)) ++i;
      if (i >= j) break;
      while (j > i && After(x_[j], v)) --j;
      if (i >= j) break;
      Exchange(i, j);
      ++i, --j;
    }
    // The choice made for NaNs: without a NaN at hi, q never stays at hi anyway.
    ptrdiff_t q = std::min(i, hi - 1), r = j;
    while (q > lo && MayPrecede(v, x_[q])) --q;
    while (r < hi && MayPrecede(x_[r], v)) ++r;
    return {{lo, q}, {r, hi}};
  }

  std::vector<T>& x_;
  std::vector<int32_t>* indexes_;
  bool ascending_;
};

template <class T>
struct Sorts {
  VekResult (*ascend)(T*, int), (*descend)(T*, int);
  VekResult (*indexAscend)(T*, int32_t*, int), (*indexDescend)(T*, int32_t*, int);
};

// A NaN with a random payload and sign.
template <class T>
T AnyNan(Random& random) {
  using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
  constexpr int kFraction = std::numeric_limits<T>::digits - 1;
  const Bits exponent = ((Bits{1} << (8 * sizeof(T) - 1 - kFraction)) - 1) << kFraction;
  const Bits fraction = (random() & ((Bits{1} << kFraction) - 1)) | Bits{1} << (random() % kFraction);
  return std::bit_cast<T>(exponent | fraction | static_cast<Bits>(random() % 2) << (8 * sizeof(T) - 1));
}

// Few distinct values, so that there are many ties; with floats, one in `nanIn` a NaN and both zeros.
template <class T>
std::vector<T> Ties(size_t len, int kinds, int nanIn, uint64_t seed) {
  return Generate<T>(
      len,
      [=](Random& random) -> T {
        if constexpr (std::floating_point<T>) {
          if (nanIn && random() % nanIn == 0) return AnyNan<T>(random);
          const T value = static_cast<T>(random() % kinds) - kinds / 2;
          return value == 0 && random() % 2 ? -value : value;
        }
        return static_cast<T>(random() % kinds);
      },
      seed);
}

template <class T>
std::vector<std::vector<T>> Inputs(size_t len) {
  const uint64_t seed = len;
  std::vector<std::vector<T>> inputs = {Ties<T>(len, 3, 0, seed), Ties<T>(len, 11, 0, seed),
                                        Generate<T>(len, Mixed<T>, seed)};
  if constexpr (std::floating_point<T>) {
    inputs.push_back(Ties<T>(len, 5, 4, seed));
    inputs.push_back(Ties<T>(len, 1 + len % 7, 2 + len % 13, seed));
  }
  // Sorted and reversed in a total order, which puts NaNs at the ends and -0 before +0: of mixed values, and of
  // three, whose small parts are in order but for their ties.
  for (const size_t from : {2, 0}) {
    auto sorted = inputs[from];
    std::ranges::sort(sorted, [](T a, T b) { return std::strong_order(a, b) < 0; });
    inputs.push_back(sorted);
    inputs.emplace_back(sorted.rbegin(), sorted.rend());
  }
  std::vector<T> organPipe(len);
  for (size_t k = 0; k < len; ++k) organPipe[k] = static_cast<T>(std::min(k, len - 1 - k) % 97);
  inputs.push_back(organPipe);
  return inputs;
}

template <class Got, class Want>
testing::AssertionResult SameBitsAll(const Got& got, const Want& want) {
  for (size_t k = 0; k < want.size(); ++k)
    if (!SameBits(got[k], want[k]))
      return testing::AssertionFailure() << "element " << k << " is " << Describe(got[k]) << ", not "
                                         << Describe(want[k]);
  return testing::AssertionSuccess();
}

// Every call, of the export and of the engine, runs in the caller's mode, in which the engine's comparisons decide.
template <class T>
void CompareWithEngine(Sorts<T> sorts, const std::vector<std::vector<T>>& inputs, uint32_t mode = mxcsr::kDefault) {
  for (const std::vector<T>& input : inputs) {
    const size_t len = input.size();
    for (const bool ascending : {true, false}) {
      SCOPED_TRACE(testing::Message() << len << " of " << sizeof(T) << " bytes, ascending " << ascending << ", MXCSR "
                                      << std::hex << mode);
      auto want = input;
      RunUnderMxcsr(mode, [&] { Engine<T>(want, nullptr, ascending).Sort(); });
      auto got = input;
      RunUnderMxcsr(mode, [&] { EXPECT_EQ((ascending ? sorts.ascend : sorts.descend)(got.data(), len), vekResultOk); });
      ASSERT_TRUE(SameBitsAll(got, want)) << "value form";

      want = input;
      std::vector<int32_t> wantIndexes(len);
      std::iota(wantIndexes.begin(), wantIndexes.end(), 0);
      RunUnderMxcsr(mode, [&] { Engine<T>(want, &wantIndexes, ascending).Sort(); });
      got = input;
      std::vector<int32_t> gotIndexes(len, -1);
      RunUnderMxcsr(mode, [&] {
        EXPECT_EQ((ascending ? sorts.indexAscend : sorts.indexDescend)(got.data(), gotIndexes.data(), len),
                  vekResultOk);
      });
      ASSERT_TRUE(SameBitsAll(got, want)) << "index form";
      ASSERT_EQ(gotIndexes, wantIndexes) << "index form";
    }
  }
}

template <class T>
void CompareWithEngine(Sorts<T> sorts, size_t len) {
  CompareWithEngine(sorts, Inputs<T>(len));
}

TEST(QuicksortEngine, EveryExportGivesTheEnginesBits) {
  std::vector<size_t> lengths(300);
  std::iota(lengths.begin(), lengths.end(), 1);
  lengths.insert(lengths.end(), {1000, 4099, 100000});
  for (size_t len : lengths) {
    CompareWithEngine<uint8_t>(
        {veksSortAscend_8u_I, veksSortDescend_8u_I, veksSortIndexAscend_8u_I, veksSortIndexDescend_8u_I}, len);
    CompareWithEngine<int16_t>(
        {veksSortAscend_16s_I, veksSortDescend_16s_I, veksSortIndexAscend_16s_I, veksSortIndexDescend_16s_I}, len);
    CompareWithEngine<uint16_t>(
        {veksSortAscend_16u_I, veksSortDescend_16u_I, veksSortIndexAscend_16u_I, veksSortIndexDescend_16u_I}, len);
    CompareWithEngine<int32_t>(
        {veksSortAscend_32s_I, veksSortDescend_32s_I, veksSortIndexAscend_32s_I, veksSortIndexDescend_32s_I}, len);
    CompareWithEngine<float>(
        {veksSortAscend_32f_I, veksSortDescend_32f_I, veksSortIndexAscend_32f_I, veksSortIndexDescend_32f_I}, len);
    CompareWithEngine<double>(
        {veksSortAscend_64f_I, veksSortDescend_64f_I, veksSortIndexAscend_64f_I, veksSortIndexDescend_64f_I}, len);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace vek::test

namespace vek::test {
namespace {

// Under denormals-are-zero a subnormal compares equal to either zero and to every other subnormal, so the engine's
// exchanges depend on the mode; no element may come out as another, as a minimum or maximum of floats would return it.
template <class T>
void CompareInEveryMode(Sorts<T> sorts) {
  std::vector<size_t> lengths(40);
  std::iota(lengths.begin(), lengths.end(), 1);
  lengths.insert(lengths.end(), {64, 65, 100, 129, 300, 1000, 5000});
  for (const uint32_t mode : kCallerModes) {
    for (const size_t len : lengths) {
      std::vector<std::vector<T>> inputs;
      for (const auto& [zeros, nans] : {std::pair{false, false}, {true, false}, {true, true}})
        inputs.push_back(Generate<T>(len, Subnormals<T>(zeros, nans), len));
      // In order in the total order, and then also under denormals-are-zero, where subnormals tie with the zeros.
      inputs.push_back(inputs[1]);
      std::ranges::sort(inputs.back(), [](T a, T b) { return std::strong_order(a, b) < 0; });
      CompareWithEngine(sorts, inputs, mode);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(QuicksortEngine, EveryExportGivesTheEnginesBitsInEveryMode) {
  CompareInEveryMode<float>(
      {veksSortAscend_32f_I, veksSortDescend_32f_I, veksSortIndexAscend_32f_I, veksSortIndexDescend_32f_I});
  CompareInEveryMode<double>(
      {veksSortAscend_64f_I, veksSortDescend_64f_I, veksSortIndexAscend_64f_I, veksSortIndexDescend_64f_I});
}

}  // namespace
}  // namespace vek::test
