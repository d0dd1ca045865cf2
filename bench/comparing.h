// What the two comparisons of compare_libraries share, and probe_flags with them: the data that they fill arrays with,
// the values of scalars, the floating-point modes (whose control words the tools take by name from core/fp_env.h),
// guarded memory, a call that survives a fault, and the order in which two runs of a call are compared.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "bench/exports.h"
#include "core/fp_env.h"

namespace exports {

// Numbers of each kind, size and rarity of special values, made once: a call's data is a stretch of them that begins at
// a random element.
class Pools {
 public:
  static constexpr uint64_t kRarities[] = {0, 32, 8, 2};

  const uint8_t* Stretch(Random& random, char kind, int size, int rarity, size_t count);

 private:
  static constexpr size_t kElements = 1 << 17;  // more than any array holds
  std::map<std::tuple<char, int, int>, std::vector<uint8_t>> pools_;
};

// The bits of one finite number of `kind` and `size` bytes, from the whole range of its format.
uint64_t FiniteNumber(Random& random, char kind, int size);

// A few values for each scalar parameter, as the bits that its register holds.
std::vector<Scalar> Values(const Parameter& p, const Parameter* firstArray);

// Finite values for a scalar parameter, as its register holds them: a few of note and three from `random`; a stride or
// a choice takes the values that Values gives it.
std::vector<Scalar> FiniteValues(const Parameter& p, const Parameter* firstArray, Random& random);

// The values that each parameter of an export takes in its calls: those that a tool gives a scalar, and one
// placeholder for any other parameter; their counts, and the number of calls that take them (CountCombinations).
struct Choices {
  std::vector<std::vector<Scalar>> values;
  std::vector<size_t> counts;
  size_t combinations;

  // The values of call c: one index into `values` for each parameter.
  std::vector<size_t> Pick(size_t c) const { return PickCombination(counts, c); }
};
Choices ChoicesOf(const Export& e, const std::function<std::vector<Scalar>(const Parameter&)>& valuesOf);

// What the bits of a part of `kind` and `size` bytes hold: a NaN, an infinity, or anything else, as an integer's bits
// always do.
enum class Special { kNone, kInfinite, kNan };
Special SpecialOf(uint64_t bits, char kind, size_t size);

// What the floating-point outputs of a call hold: whether it has any, and whether a NaN or an infinity is among them.
struct Outputs {
  bool floating = false, nan = false, infinite = false;
};
// Flags that a right result should not have come with, as ": what (flags 0x..)", or "": invalid with no NaN output,
// and where `overflowToInfinity`, overflow with no infinite or NaN output.
std::string FalseFlags(uint32_t flags, const Outputs& outputs, bool overflowToInfinity);
// Whether a call overflows to an infinity: it rounds to nearest under `mxcsr` and by its VekRoundingMode argument
// `rounding`, if it takes one (-1 if not). Rounded toward zero or toward an infinity, an overflow may give the greatest
// finite number instead.
bool OverflowsToInfinity(uint32_t mxcsr, int64_t rounding);

struct Mode {
  const char* name;
  uint32_t mxcsr;
};
namespace mx = vek::mxcsr;
constexpr Mode kAllModes[] = {{"default", mx::kDefault},
                              {"DAZ+FTZ", mx::kDefault | mx::kDenormalsAreZero | mx::kFlushToZero},
                              {"DAZ", mx::kDefault | mx::kDenormalsAreZero},
                              {"FTZ", mx::kDefault | mx::kFlushToZero},
                              {"downward", mx::kMasks | mx::kDownward},
                              {"upward", mx::kMasks | mx::kUpward},
                              {"toward zero", mx::kMasks | mx::kTowardZero}};
// The modes of a comparison: the first two, or all seven.
inline std::span<const Mode> Modes(bool all) { return std::span(kAllModes).first(all ? std::size(kAllModes) : 2); }

// `bytes` that end where a page begins that may not be touched. Exits if they cannot be mapped.
uint8_t* Guarded(size_t bytes);

// The most arrays that a call passes, each in a guarded region of its own in each build's memory.
constexpr int kMaxArrays = 10;

// Where an array of a call lies: parameter `parameter` of the export points `start` bytes into region `slot` of each
// build's memory, at `bytes` that are compared whole.
struct Placed {
  int parameter, slot;
  size_t start, bytes;
};

// Runs `call` with `registers` under `mxcsr`, its flags clear; returns the result and leaves the MXCSR it left in
// `after`. A call that faults returns kCrashed, and the caller goes on, once CatchFaults has been called.
constexpr int kCrashed = INT32_MIN;
void CatchFaults();
int Run(Call call, const Registers& registers, uint32_t mxcsr, uint32_t& after);

// The new build left fewer of the exception flags raised than the old one, and no other bit of the MXCSR differs:
// what a mend that stops a false flag leaves.
constexpr bool FewerFlagsOnly(uint32_t oldAfter, uint32_t newAfter) {
  return oldAfter != newAfter && ((oldAfter ^ newAfter) & ~mx::kFlags) == 0 && (newAfter & ~oldAfter & mx::kFlags) == 0;
}

// The calls that a comparison counts apart instead of reporting, where it is asked to. With `fewerFlags`: those whose
// MXCSR differs only as FewerFlagsOnly says, whose outputs are compared still, so that a mend shows that it changed
// nothing else (such a call counts even where an output then differs). With `nanPayloads`: those whose outputs differ
// only where both builds give a NaN, in its sign or payload, which two compilers may choose apart wherever the library
// does not fix them; an output that differs anywhere else is reported before any NaN.
struct Apart {
  bool fewerFlags = false, nanPayloads = false;
  long fewer = 0, payloads = 0;  // the calls counted so
};

// One build's part in a call: its export, its arguments, and the regions that the arrays of the call lie in.
struct Build {
  Call call;
  const Registers& registers;
  uint8_t* const* regions;
};

// Runs a call in the old build and then in the new one under `mxcsr`, and tells everything that sets the two apart, in
// this order, each as ": what": a fault in either or a different result code; the MXCSR after the call; each array in
// turn, compared whole, by its first part that differs. After a fault nothing more is compared. `what` is empty where
// they agree, or where all that differs is counted in `apart`; `nans` then tells that an output differed only in NaNs,
// for the caller to count once it has compared what else the call left.
struct Difference {
  std::string what;
  bool faulted = false, resultDiffers = false;  // resultDiffers: a fault in either, or different result codes
  bool nans = false;
  int result = 0;  // the old build's result code
};
Difference Compare(const Build& old, const Build& now, const std::vector<Placed>& arrays, const Export& e,
                   uint32_t mxcsr, Apart& apart);

// " name(n)", or " name" where n is 1 and may go without.
std::string Counted(const std::string& name, long n, bool bare);

}  // namespace exports
