// Sorting and the median filter, beside the standard library and, when VEKS_BENCH_EARLIER names the libveks.so of an
// earlier build, beside that build's sorts, loaded into a namespace of its own. Every call of a sort takes the next
// array of a pool, which is made new with the timer stopped once all of its arrays have been used.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "sort/branchless_quicksort.h"
#include "tests/support/adversary.h"

namespace bench {
namespace {

// From the few elements of a packet, where the fixed cost of a call tells, to ten million.
constexpr int kSortLengths[] = {16, 100, 1000, 10000, 100000, 1000000, 10000000};
// The lengths at which the inputs of every shape are sorted.
constexpr int kShapeLengths[] = {1000, 1000000};
// Bytes are counted from 128 elements on, so their time is one pass over the array and one over a table of 256: a
// table that stays in the first-level cache, an array in the second and one beyond the last.
constexpr int kByteLengths[] = {4000, 100000, 1000000};

// A pool of noise holds distinct arrays of this many elements together, at least two of them, so that no call sorts
// an input that its branches have met before: on a single input repeated, the processor learns the branches of
// std::sort at 1000 elements and below, and it then runs several times faster than on new data.
constexpr long kPoolElements = 1 << 20;

constexpr long PoolArrays(long n) { return std::max(2l, (kPoolElements + n - 1) / n); }

constexpr long LargestPool(std::span<const int> lengths) {
  long most = 0;
  for (int n : lengths) most = std::max(most, PoolArrays(n) * n);
  return most;
}

// Only one benchmark runs at a time, and each restores its pool before it starts, so that all pools share one area,
// as large as the largest pool of the widest element.
constexpr size_t kWorkBytes = LargestPool(kSortLengths) * sizeof(double);
uint8_t* WorkArea() {
  static uint8_t* const area = Zeros<uint8_t>(kWorkBytes);
  return area;
}

// The arrays of n elements that a family sorts, one a call, made new by Refills() with the timer stopped. The arrays
// are copies of those in `source`, one after the other, which holds `distinct` of them: as many as the pool, or one
// input that every array repeats.
template <class T>
class Pool {
 public:
  Pool(const T* source, long distinct, int n) : source_(source), distinct_(distinct), n_(n) {
    if (PoolArrays(n) * n * sizeof(T) > kWorkBytes) std::abort();
  }

  T* First() const { return reinterpret_cast<T*>(WorkArea()); }
  T* Next() { return First() + n_ * next_++; }

  static Refill Refills(const std::shared_ptr<Pool>& pool) {
    return {PoolArrays(pool->n_), [pool] {
              for (long k = 0; k < PoolArrays(pool->n_); ++k)
                std::memcpy(pool->First() + k * pool->n_, pool->source_ + k % pool->distinct_ * pool->n_,
                            sizeof(T) * pool->n_);
              pool->next_ = 0;
            }};
  }

 private:
  const T* source_;
  long distinct_, n_, next_ = 0;
};

// The export `name` of the earlier build, or null.
template <class Function>
Function* Earlier(const std::string& name) {
  static void* const library = [] {
    const char* path = std::getenv("VEKS_BENCH_EARLIER");
    return path ? dlmopen(LM_ID_NEWLM, path, RTLD_NOW | RTLD_LOCAL) : nullptr;
  }();
  return library ? reinterpret_cast<Function*>(dlsym(library, name.c_str())) : nullptr;
}

// An input made against the pivot rule by McIlroy's adversary, run against the quicksort of single elements, which
// chooses its pivots as the vector one does.
std::vector<int> AgainstThePivotRule(int len) {
  vek::test::Adversary adversary(len);
  vek::sort::SortBranchless<vek::sort::Order::kAscending>(
      vek::sort::UnalignedArray<vek::test::Adversary::Element>(adversary.elements_.data()), len);
  return adversary.Frozen();
}

// The inputs that callers have besides noise, as the rank of element i of n; ranks fit every type from 16 bits on once
// scaled into its range.
struct Shape {
  const char* name;
  std::function<std::vector<int64_t>(int64_t n)> ranks;
};
std::vector<int64_t> Ranks(int64_t n, const std::function<int64_t(int64_t)>& rank) {
  std::vector<int64_t> ranks(n);
  for (int64_t i = 0; i < n; ++i) ranks[i] = rank(i);
  return ranks;
}
const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes{
      {"sorted", [](int64_t n) { return Ranks(n, [](int64_t i) { return i; }); }},
      {"reversed", [](int64_t n) { return Ranks(n, [=](int64_t i) { return n - i; }); }},
      {"organ pipe", [](int64_t n) { return Ranks(n, [=](int64_t i) { return std::min(i, n - i); }); }},
      {"sorted tail",
       [](int64_t n) { return Ranks(n, [=](int64_t i) { return i < n * 9 / 10 ? i : i - n * 9 / 10; }); }},
      {"interleaved", [](int64_t n) { return Ranks(n, [=](int64_t i) { return i % 2 ? n - i : i; }); }},
      {"sawtooth 4", [](int64_t n) { return Ranks(n, [](int64_t i) { return i % 4; }); }},
      {"16 sorted runs",
       [](int64_t n) { return Ranks(n, [=](int64_t i) { return i % std::max<int64_t>(1, n / 16); }); }},
      {"1% swapped", [](int64_t n) { return Ranks(n, [=](int64_t i) { return i % 100 == 7 ? n - i : i; }); }},
      {"5 values", [](int64_t n) { return Ranks(n, [](int64_t i) { return i * 7919 % 5; }); }},
      {"adversary",
       [](int64_t n) {
         const std::vector<int> values = AgainstThePivotRule(static_cast<int>(n));
         return std::vector<int64_t>(values.begin(), values.end());
       }},
  };
  return shapes;
}

template <class T>
T* FromRanks(const std::vector<int64_t>& ranks) {
  const int64_t n = static_cast<int64_t>(ranks.size());
  T* data = Zeros<T>(n);
  // Integers of 1 and 2 bytes hold the ranks scaled down into their range where they do not fit it, with ties where
  // there must be, so that a shape of few values keeps them.
  int64_t values = INT64_MAX;
  if constexpr (sizeof(T) < 4) values = int64_t{std::numeric_limits<T>::max()} + 1;
  const int64_t divisor = *std::max_element(ranks.begin(), ranks.end()) / values + 1;
  for (int64_t i = 0; i < n; ++i) data[i] = static_cast<T>(ranks[i] / divisor);
  return data;
}

template <class T>
struct Sorts {
  std::string suffix;
  VekElementType type;
  VekResult (*sort)(T*, int);
  VekResult (*radix)(T*, int, uint8_t*);
  double low, high;
  // Where the radix sort's time depends on the shape, as a count's does on its runs of one value, it races on every
  // shape; elsewhere on noise alone.
  bool radixOnShapes = false;
};

// Ours at one length on the arrays of `source` (see Pool), beside std::sort, and beside the earlier build as a family
// of its own.
template <class T>
void RaceSorts(const Sorts<T>& sorts, const std::string& input, int n, const T* source, long distinct) {
  const auto pool = std::make_shared<Pool<T>>(source, distinct, n);
  const Refill refill = Pool<T>::Refills(pool);
  T* const out = pool->First();
  const auto onNext = [=](auto sort) { return [=] { return sort(pool->Next()); }; };
  const Contenders standard{{"std::sort", onNext([=](T* keys) { std::sort(keys, keys + n); })}};
  const std::string value = "SortAscend_" + sorts.suffix + input, radix = "SortRadixAscend_" + sorts.suffix + input;
  const auto ours = onNext([=](T* keys) { return sorts.sort(keys, n); });
  Register(value, n, out, n, ours, standard, 0, refill);
  if (auto* earlier = Earlier<VekResult(T*, int)>("veks" + value.substr(0, value.find(' '))))
    Register(value + " vs earlier", n, out, n, ours, {{kEarlierBuild, onNext([=](T* keys) { earlier(keys, n); })}}, 0,
             refill);
  if (!input.empty() && !sorts.radixOnShapes) return;
  int size = 0;
  if (veksSortRadixGetBufferSize(n, sorts.type, &size) < 0) std::abort();
  uint8_t* buffer = Zeros<uint8_t>(size);
  const auto oursRadix = onNext([=](T* keys) { return sorts.radix(keys, n, buffer); });
  Register(radix, n, out, n, oursRadix, standard, 0, refill);
  if (auto* earlier = Earlier<VekResult(T*, int, uint8_t*)>("veks" + radix.substr(0, radix.find(' '))))
    Register(radix + " vs earlier", n, out, n, oursRadix,
             {{kEarlierBuild, onNext([=](T* keys) { earlier(keys, n, buffer); })}}, 0, refill);
}

// The value sorts of one type on noise at every length, and on every shape at a few.
template <class T>
void ValueSorts(const Sorts<T>& sorts, std::span<const int> lengths = kSortLengths,
                std::span<const int> shapeLengths = kShapeLengths) {
  const T* noise = Noise<T>(LargestPool(lengths), sorts.low, sorts.high);
  for (int n : lengths) RaceSorts(sorts, "", n, noise, PoolArrays(n));
  for (const Shape& shape : Shapes())
    for (int n : shapeLengths) RaceSorts(sorts, std::string(" ") + shape.name, n, FromRanks<T>(shape.ranks(n)), 1);
}

// The index sorts of floats beside std::sort of (value, position) pairs, which orders equal values by position. The
// comparison sort leaves the sorted values too, which are compared, since it may order equal values otherwise; the
// radix sort leaves only the positions, in the order of the pairs.
void IndexSorts() {
  const float* noise = Noise<float>(LargestPool(kSortLengths));
  for (int n : kSortLengths) {
    const auto pool = std::make_shared<Pool<float>>(noise, PoolArrays(n), n);
    auto* index = Zeros<int32_t>(n);
    auto* pairs = Zeros<std::pair<float, int32_t>>(n);
    const auto byPairs = [=](bool values) {
      return [=] {
        float* keys = pool->Next();
        for (int i = 0; i < n; ++i) pairs[i] = {keys[i], i};
        std::sort(pairs, pairs + n);
        for (int i = 0; i < n; ++i) {
          if (values) keys[i] = pairs[i].first;
          index[i] = pairs[i].second;
        }
      };
    };
    Register(
        "SortIndexAscend_32f_I", n, pool->First(), n, [=] { return veksSortIndexAscend_32f_I(pool->Next(), index, n); },
        {{"std::sort of pairs", byPairs(true)}}, 0, Pool<float>::Refills(pool));

    int size = 0;
    if (veksSortRadixIndexGetBufferSize(n, vekElementType32f, &size) < 0) std::abort();
    uint8_t* buffer = Zeros<uint8_t>(size);
    Register(
        "SortRadixIndexAscend_32f", n, index, n,
        [=] { return veksSortRadixIndexAscend_32f(pool->Next(), sizeof(float), index, n, buffer); },
        {{"std::sort of pairs", byPairs(false)}}, 0, Pool<float>::Refills(pool));
  }
}

}  // namespace

void RegisterSorting() {
  ValueSorts<float>({"32f_I", vekElementType32f, veksSortAscend_32f_I, veksSortRadixAscend_32f_I, -1, 1});
  ValueSorts<double>({"64f_I", vekElementType64f, veksSortAscend_64f_I, veksSortRadixAscend_64f_I, -1, 1});
  ValueSorts<int32_t>({"32s_I", vekElementType32s, veksSortAscend_32s_I, veksSortRadixAscend_32s_I, -2e9, 2e9});
  ValueSorts<int16_t>({"16s_I", vekElementType16s, veksSortAscend_16s_I, veksSortRadixAscend_16s_I, -32768, 32767});
  ValueSorts<uint16_t>({"16u_I", vekElementType16u, veksSortAscend_16u_I, veksSortRadixAscend_16u_I, 0, 65535});
  ValueSorts<uint8_t>({"8u_I", vekElementType8u, veksSortAscend_8u_I, veksSortRadixAscend_8u_I, 0, 256, true},
                      kByteLengths, kByteLengths);
  IndexSorts();

  // A median of five, as a loop over std::nth_element; the source starts a mask's length in, so that it can reach
  // back without a delay line.
  constexpr int kMask = 5;
  for (int n : Lengths()) {
    const float* keys = Noise<float>(n + kMask);
    float* out = Zeros<float>(n);
    int size = 0;
    if (veksFilterMedianGetBufferSize(kMask, vekElementType32f, &size) < 0) std::abort();
    uint8_t* buffer = Zeros<uint8_t>(size);
    Register(
        "FilterMedian_32f mask 5", n, out, n,
        [=] { return veksFilterMedian_32f(keys + kMask - 1, out, n, kMask, keys, nullptr, buffer); },
        {{"std::nth_element",
          [=] {
            for (int i = 0; i < n; ++i) {
              float window[kMask];
              std::copy_n(keys + i, kMask, window);
              std::nth_element(window, window + kMask / 2, window + kMask);
              out[i] = window[kMask / 2];
            }
          }}},
        0);
  }
}

}  // namespace bench
