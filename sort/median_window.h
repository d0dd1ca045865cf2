// The order of a running median's window, and the sort of the window that a delay line starts.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>

#include "core/ordered_compare.h"
#include "simd/vec.h"
#include "sort/arrays.h"

namespace vek::sort {

// A total order, or a NaN would leave the window unsorted even after it had gone: it comes after every number. Zeros
// of either sign are equal, and so are all NaNs. The compare is an ordered one, so that a NaN in the window raises
// invalid whichever compiler builds it, as the networks' Min and Max of the small masks do.
template <class W>
bool Precedes(W a, W b) {
  return !OrderedLessEqual(b, a) && a == a;
}

// Whether a and b are one sample: the same bits. A sample that leaves the window takes its own bits with it, where a
// numeric equality would let a +0 take a -0 that stays, or under the caller's DAZ a zero take a subnormal, and the
// window would hold a sample that it never received.
template <class W>
bool SameSample(W a, W b) {
  return std::bit_cast<simd::Signed<W>>(a) == std::bit_cast<simd::Signed<W>>(b);
}

// Sorts count elements by merging runs of doubling length back and forth with scratch, which holds as many, and whose
// content is lost. The merge takes the left run's element of an equal pair first, so equal elements keep their order
// and the result is bit for bit that of an exchange of neighbours that are out of order: signed zeros and NaN payloads
// land where that sort puts them.
template <class W>
void SortWindow(Unaligned<W>* window, Unaligned<W>* scratch, ptrdiff_t count) {
  Unaligned<W>*from = window, *to = scratch;
  for (ptrdiff_t run = 1; run < count; run *= 2) {
    for (ptrdiff_t start = 0; start < count; start += 2 * run) {
      const Unaligned<W>*left = from + start, *middle = from + std::min(start + run, count),
            *end = from + std::min(start + 2 * run, count), *right = middle;
      Unaligned<W>* out = to + start;
      // A branch, which runs ahead on its guess: a choice of pointers by the compare, as clang made it, put a load, a
      // compare and a selection on the way from one element to the next, and its windows of 25 took 1.7 times
      // g++'s time on a call of 7 samples. The empty statement keeps the branch from becoming that choice.
      while (left < middle && right < end) {
        if (Precedes(right->value, left->value)) {
          *out++ = *right++;
        } else {
          asm volatile("");
          *out++ = *left++;
        }
      }
      out = std::copy(left, middle, out);
      std::copy(right, end, out);
    }
    std::swap(from, to);
  }
  if (from != window) std::copy(from, from + count, window);
}

}  // namespace vek::sort
