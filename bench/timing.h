// How time_libraries times one export of two builds against each other: the arguments of an ordinary call, set up
// with the same bytes for both, and the rounds of batches that time them. The tool itself reads the command line,
// loads the builds and prints the table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/exports.h"

namespace exports {

struct FreeMemory {
  void operator()(uint8_t* p) const;
};
using Memory = std::unique_ptr<uint8_t[], FreeMemory>;

// An array that an in-place call writes over, and the fresh copies that a batch runs on. A copy holds the whole
// array once it is made; before each batch only its first `restore` bytes are written back, as far as one call was
// seen to change them (a call on the same bytes changes the same ones). A call that changed nothing runs on one copy.
struct Restored {
  Slot slot;
  const uint8_t* original;
  size_t bytes, pitch, lead;
  size_t restore;
  Memory copies = nullptr;
  long capacity = 0;
  uint8_t* Copy(long j) const { return copies.get() + lead + (restore ? j : 0) * pitch; }
};

// One build's side of a timing: the export in that build, and the registers of its call.
struct Side {
  Call call;
  Registers registers = {};
};

// A variant of the ordinary call: a value by parameter name for the parameters that the name of the row shows, and
// the rank of the value that every other choice takes (see ChoiceValue).
struct Variant {
  std::map<std::string, double> values;
  int rank = 0;
};

// The variants of `e` that are timed, each a row: one for each value that kTimedValues gives a parameter of `e`
// (such as each mask of a median), or the ordinary call alone.
std::vector<Variant> Variants(const Export& e);
// The name of a row: the export's, and the value of each parameter that sets the variant apart.
std::string RowName(const Export& e, const Variant& v);

// The value that a choice parameter takes at `rank`: 1, if it is one of its values, then the others from 0 up, then
// the negative ones; false once the rank is past them all.
bool ChoiceValue(const Parameter& p, int rank, int64_t& value);

// The arguments of `e` at `len` for both sides, with the same bytes in each. Both read the same memory, and write the
// same where they only write (a dst) or where the array is restored before each batch (in place); an array that a
// call may read and write on (a delay line, a state) has a copy for each side. False if a choice has no value at
// the variant's rank, or if the rank is past the first and no choice takes it.
class Setup {
 public:
  bool Prepare(const Export& e, int64_t len, int offset, const Variant& variant, Side& a, Side& b);
  std::vector<Restored>& restored() { return restored_; }

 private:
  std::vector<std::vector<uint8_t>> data_;  // the bytes that both sides start from
  std::vector<Memory> memory_;
  std::vector<Restored> restored_;
};

// The ns per call of each side, and their ratio A/B, in one run.
struct Timing {
  double a, b, ratio;
};

// How long the rounds of a timing last.
struct Budget {
  int runs = 3;
  int rounds = 0;         // 0: as many as fill kBudget
  double total = 0.25e9;  // ns for both sides and every run
};

// What a timing gives: the run of the median ratio and every run; or, where a call of either side returned an error,
// `refused` and the first such result of each side (0 where that side accepted every call); `atFirstCall` if the
// very first call of either side was refused.
struct Outcome {
  bool refused = false, atFirstCall = false;
  int resultA = 0, resultB = 0;
  Timing median{};
  std::vector<Timing> runs;
};

// The export in a load of each library, and what each side's registers take in that load alone: the address of a
// setup that the load's own Init built.
struct Pair {
  Call a, b;
  std::vector<std::pair<Slot, uint64_t>> putA = {}, putB = {};
};

// Times both sides, run k calling the export in loads[k % loads.size()], from the
// registers that `setup` laid out. Every call's result is checked: one error, in the first call or in any batch,
// makes the outcome refused.
Outcome Time(Side& a, Side& b, const std::vector<Pair>& loads, std::vector<Restored>& restored, const Budget& budget);

// Times row `variant` of `e` at `len` in both builds, as Setup lays its arguments out and Time times them. A choice
// that the first call refuses at one value, such as an element type that a size query does not know, takes the
// next; the outcome is refused if every value was, or if a call was refused later.
Outcome TimeRow(const Export& e, int64_t len, int offset, Variant variant, const std::vector<Pair>& loads,
                const Budget& budget);

// Whether `e` is a filter whose call reads a setup or a state that an Init builds, and which the tool times so: FIRSR,
// whose numIters is the length, on a setup of 33 taps built directly and for the FFT (the 16-bit forms: directly);
// IIR of the data's type, on a state of order 4 and one of 4 biquads.
bool TakesSetup(const Export& e);

// The setups of a row of such a filter: for each load of each build (librariesA[k] and librariesB[k]), its query
// and its Init build one into memory that `kept` holds, and loads[k] puts its address in the place of `setup` (or
// the state's in the place of `state`). False
// with the result of the first query or Init that refuses.
bool BuildSetups(const Export& e, const Variant& variant, const std::vector<void*>& librariesA,
                 const std::vector<void*>& librariesB, std::vector<Pair>& loads, std::vector<Memory>& kept,
                 int& result);

}  // namespace exports
