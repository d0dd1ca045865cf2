// What every benchmark shares: aligned data, and the registration of one family at one size, ours beside its peers.
#pragma once
#include <veks.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Contender {
  std::string name;
  std::function<void()> run;
};
using Contenders = std::vector<Contender>;

// Zeroed, aligned to 64 bytes and never freed. Successive arrays start at different offsets into a page, so that no
// two of them compete for the same cache sets.
void* Allocate(size_t bytes);

template <class T>
T* Zeros(size_t count) {
  return static_cast<T*>(Allocate(count * sizeof(T)));
}

// Uniform in [low, high), the same values on every run.
template <class T>
T* Noise(size_t count, double low = -1, double high = 1);

// The sizes of the element-wise families: from arrays that fit the first-level cache to arrays far beyond the last.
const std::vector<int>& Lengths();

// Lengths() and, before them, a few elements and lengths that are no multiple of a vector, for the families that also
// race a plain call.
const std::vector<int>& CallLengths();

// The plain export of the same contract (bench/plain_calls.h), which pays for a call as ours does. It has a column of
// its own in the table, and is no peer.
Contender Plain(std::function<VekResult()> call);

// The earlier build of our own library, raced by the sorts when VEKS_BENCH_EARLIER names it. It is no peer: the table
// ends in a geometric mean of its ratios apart from that of the peers'.
inline const std::string kEarlierBuild = "earlier build";

// Inputs that the calls of a family use up, such as arrays that they sort in place: `restore` makes them new, with the
// timer stopped, before the first timed call and after every `calls` calls.
struct Refill {
  long calls = 0;
  std::function<void()> restore;
};

// Registers `family` at `size`: ours, then each peer. Before that it runs the first peer and ours once on the same
// data, clearing out[0, count) in between, and compares what each leaves there: the table of ratios marks a family
// whose results differ by more than `tolerance`, relative to the peer's in the L2 norm, and one whose call of ours
// returned an error. A `refill` restores the inputs before each of those two calls as well.
template <class T>
void Register(const std::string& family, long size, T* out, size_t count, std::function<VekResult()> ours,
              const Contenders& peers, double tolerance = 1e-4, const Refill& refill = {});

// A plain loop at -O3, for families that no peer library has.
#define BENCH_LOOP(count, ...)                       \
  bench::Contender {                                 \
    "loop", [=] {                                    \
      for (int i = 0; i < (count); ++i) __VA_ARGS__; \
    }                                                \
  }

void RegisterElementwise();
void RegisterTransforms();
void RegisterMultiDim();
void RegisterFilters();
void RegisterSorting();

}  // namespace bench
