// What the two comparisons of compare_libraries share: the data that they fill arrays with, the values of scalars, the
// floating-point modes, and a call that survives a fault.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/exports.h"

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

// A few values for each scalar parameter, as the bits that its register holds.
std::vector<Scalar> Values(const Parameter& p, const Parameter* firstArray);

struct Mode {
  const char* name;
  uint32_t mxcsr;
};
constexpr Mode kDefaultModes[] = {{"default", 0x1f80}, {"DAZ+FTZ", 0x9fc0}};
constexpr Mode kAllModes[] = {{"default", 0x1f80},  {"DAZ+FTZ", 0x9fc0}, {"DAZ", 0x1fc0},        {"FTZ", 0x9f80},
                              {"downward", 0x3f80}, {"upward", 0x5f80},  {"toward zero", 0x7f80}};

// Runs `call` with `registers` under `mxcsr`, its flags clear; returns the result and leaves the MXCSR it left in
// `after`. A call that faults returns kCrashed, and the comparison goes on, once CatchFaults has been called.
constexpr int kCrashed = INT32_MIN;
void CatchFaults();
int Run(Call call, const Registers& registers, uint32_t mxcsr, uint32_t& after);

// The new build left fewer of the exception flags raised than the old one, and no other bit of the MXCSR differs:
// what a mend that stops a false flag leaves. With --fewer-flags such a call is counted apart, and its outputs are
// compared still, so that the mend shows that it changed nothing else.
constexpr bool FewerFlagsOnly(uint32_t oldAfter, uint32_t newAfter) {
  constexpr uint32_t kFlags = 0x3f;
  return oldAfter != newAfter && ((oldAfter ^ newAfter) & ~kFlags) == 0 && (newAfter & ~oldAfter & kFlags) == 0;
}

// What tells two runs of one call apart, each as ": what", or "" where they agree: a fault or the result code; the
// MXCSR after the call, where a call that only raised fewer flags is counted in `fewer` (when `countFewer`) and agrees;
// the first differing part of an array of `type` named `name`, `bytes` long.
std::string ResultDifference(int oldResult, int newResult);
std::string FlagDifference(uint32_t oldAfter, uint32_t newAfter, bool countFewer, long& fewer);
std::string ArrayDifference(const uint8_t* o, const uint8_t* n, size_t bytes, const Type& type,
                            const std::string& name);

// " name(n)", or " name" where n is 1 and may go without.
std::string Counted(const std::string& name, long n, bool bare);

}  // namespace exports
