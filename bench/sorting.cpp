// Sorting and the median filter, beside the standard library. Every contender that sorts in place refills its array
// before it sorts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "bench/bench.h"

namespace bench {
namespace {

// From the few elements of a packet, where the fixed cost of a call tells, to a million.
constexpr int kSortLengths[] = {16, 64, 256, 1024, 4096, 100000, 1000000};

// The value sorts of one type, by comparison and by radix, beside std::sort.
template <class T>
void ValueSorts(const std::string& suffix, VekElementType type, VekResult (*sort)(T*, int),
                VekResult (*radix)(T*, int, uint8_t*), double low, double high) {
  for (int n : kSortLengths) {
    const T* keys = Noise<T>(n, low, high);
    T* out = Zeros<T>(n);
    const auto refilled = [=](auto sorted) {
      return [=] {
        std::memcpy(out, keys, sizeof(T) * n);
        return sorted();
      };
    };
    const Contenders standard{{"std::sort", refilled([=] { std::sort(out, out + n); })}};
    Register("SortAscend_" + suffix, n, out, n, refilled([=] { return sort(out, n); }), standard, 0);
    int size = 0;
    if (veksSortRadixGetBufferSize(n, type, &size) < 0) std::abort();
    uint8_t* buffer = Zeros<uint8_t>(size);
    Register("SortRadixAscend_" + suffix, n, out, n, refilled([=] { return radix(out, n, buffer); }), standard, 0);
  }
}

// The index sorts of floats beside std::sort of (value, position) pairs, which orders equal values by position. The
// comparison sort leaves the sorted values too, which are compared, since it may order equal values otherwise; the
// radix sort leaves only the positions, in the order of the pairs.
void IndexSorts() {
  for (int n : kSortLengths) {
    const float* keys = Noise<float>(n);
    float* out = Zeros<float>(n);
    auto* index = Zeros<int32_t>(n);
    auto* pairs = Zeros<std::pair<float, int32_t>>(n);
    const auto byPairs = [=](bool values) {
      return [=] {
        for (int i = 0; i < n; ++i) pairs[i] = {keys[i], i};
        std::sort(pairs, pairs + n);
        for (int i = 0; i < n; ++i) {
          if (values) out[i] = pairs[i].first;
          index[i] = pairs[i].second;
        }
      };
    };
    Register(
        "SortIndexAscend_32f_I", n, out, n,
        [=] {
          std::memcpy(out, keys, sizeof(float) * n);
          return veksSortIndexAscend_32f_I(out, index, n);
        },
        {{"std::sort of pairs", byPairs(true)}}, 0);

    int size = 0;
    if (veksSortRadixIndexGetBufferSize(n, vekElementType32f, &size) < 0) std::abort();
    uint8_t* buffer = Zeros<uint8_t>(size);
    Register(
        "SortRadixIndexAscend_32f", n, index, n,
        [=] { return veksSortRadixIndexAscend_32f(keys, sizeof(float), index, n, buffer); },
        {{"std::sort of pairs", byPairs(false)}}, 0);
  }
}

}  // namespace

void RegisterSorting() {
  ValueSorts<float>("32f_I", vekElementType32f, veksSortAscend_32f_I, veksSortRadixAscend_32f_I, -1, 1);
  ValueSorts<int32_t>("32s_I", vekElementType32s, veksSortAscend_32s_I, veksSortRadixAscend_32s_I, -2e9, 2e9);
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
