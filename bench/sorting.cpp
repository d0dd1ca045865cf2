// Sorting and the median filter, beside the standard library. Every contender refills its array before it sorts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bench/bench.h"

namespace bench {

void RegisterSorting() {
  for (int n : Lengths()) {
    const float* keys = Noise<float>(n);
    float* out = Zeros<float>(n);
    const auto refilled = [=](auto sort) {
      return [=] {
        std::memcpy(out, keys, sizeof(float) * n);
        return sort();
      };
    };
    const Contenders standard{{"std::sort", refilled([=] { std::sort(out, out + n); })}};
    Register("SortAscend_32f_I", n, out, n, refilled([=] { return veksSortAscend_32f_I(out, n); }), standard, 0);

    int size = 0;
    if (veksSortRadixGetBufferSize(n, vekElementType32f, &size) < 0) std::abort();
    uint8_t* buffer = Zeros<uint8_t>(size);
    Register("SortRadixAscend_32f_I", n, out, n, refilled([=] { return veksSortRadixAscend_32f_I(out, n, buffer); }),
             standard, 0);
  }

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
