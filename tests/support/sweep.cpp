/*
 * Runs a function and its oracle on equal inputs, over many lengths and placements, and compares
 * what they leave in memory. Run builds a Sweeper, which first makes pools of inputs and then
 * turns each length into Cases. Lay gives a Case its guarded arrays, and Check lays it out twice,
 * once for the function and once for the oracle. The first mismatch ends the sweep. Stray writes
 * beside an array are reported separately, when the arrays of a Check are destroyed.
 */
#include "tests/support/sweep.h"

#include <numeric>
#include <optional>

#include "core/fp_env.h"

namespace vek::test::sweep {
namespace {

// Array::argument is an index into Operands::pointers, so it must stay below this.
constexpr int kMaxArguments = 16;
constexpr size_t kPoolElements = 1024;

// The arrays of one call. A source that is also the destination has no memory of its own.
struct Operands {
  std::vector<std::optional<GuardedBytes>> memory;
  std::array<uint8_t*, kMaxArguments> pointers{};
};

struct Case {
  int len;
  std::vector<Placement> placements;
  size_t firstInput;  // Where in the pools the inputs begin.
  int alias = -1;     // The source that is the destination too.
};

class Sweeper {
 public:
  // The pools hold 1024 elements more than the longest length, so inputs may begin at any of the
  // first 1024 and still fit. An array that isn't read gets an empty pool, which keeps the indices
  // of pools_ and arrays_ the same. The first written array becomes the destination.
  Sweeper(const Row& row, const SweepOptions& options, const std::vector<Array>& arrays, const Call& call,
          const Call& oracle)
      : row_(row), options_(options), arrays_(arrays), call_(call), oracle_(oracle), random_(row.line) {
    const auto lengths = Lengths();
    const size_t poolElements = kPoolElements + *std::max_element(lengths.begin(), lengths.end());
    for (size_t i = 0; i < arrays.size(); ++i) {
      if (arrays[i].written && destination_ < 0) destination_ = i;
      auto& pool = pools_.emplace_back(arrays[i].read ? poolElements * arrays[i].elementBytes : 0);
      for (size_t at = 0; at < pool.size(); at += arrays[i].elementBytes) arrays[i].make(random_, &pool[at]);
    }
  }

  // Wrong error codes are reported but don't stop the sweep; a failed Check does.
  void Run() {
    if (options_.checkErrors) CheckErrors();
    for (int len : Lengths()) {
      if (!Check(Alike(len, kAtPageEnd))) return;
      if (!Check(Alike(len, AtOffset(0)))) return;
      for (int i = 0; i < options_.offsetsPerLength; ++i)
        if (!Check(Scattered(len))) return;
      for (size_t i = 0; i < arrays_.size(); ++i) {
        if (!MayBeDestination(arrays_[i])) continue;
        Case inPlace = Scattered(len);
        inPlace.alias = i;
        if (!Check(inPlace)) return;
      }
    }
  }

 private:
  // Every length through two registers of the narrowest array; then, in steps that reach every remainder, past two
  // rounds of the unrolled loop; then one that goes through the pools.
  std::vector<int> Lengths() const {
    size_t narrowest = 16;
    for (const Array& array : arrays_) narrowest = std::min(narrowest, array.elementBytes);
    const int width = std::max<int>(32 / narrowest, 8);
    std::vector<int> lengths;
    // With 4-byte elements width is 8: from a minimum of 1, every length to 40, then 43, 46 and so
    // on to 79. A step of 3 shares no factor with a power of two, so no remainder is missed.
    for (int len = options_.minLength; len <= 10 * width; len += len < 5 * width ? 1 : 3) lengths.push_back(len);
    lengths.push_back(kPoolElements + 3);
    lengths.insert(lengths.end(), options_.moreLengths.begin(), options_.moreLengths.end());
    return lengths;
  }

  Case Alike(int len, Placement placement) {
    return {len, std::vector(arrays_.size(), placement), random_() % kPoolElements};
  }

  // The destination takes each of its offsets in turn, and the others fall where they may.
  Case Scattered(int len) {
    Case scattered = Alike(len, AtOffset(0));
    for (size_t i = 0; i < arrays_.size(); ++i) {
      const size_t unit = options_.anyByteOffset && random_() % 2 ? 1 : arrays_[i].partBytes;
      const size_t turn = static_cast<int>(i) == destination_ ? turn_++ : random_();
      // With parts of 4 bytes the destination goes through 0, 4, 8 up to 60 and starts over after
      // 16 turns. turn_ runs on from one length to the next, so a few cases per length still cover
      // all the offsets.
      scattered.placements[i].offset = turn * unit % 64;
    }
    return scattered;
  }

  // A destination that is also read would need two inputs in the same memory, and Lay could keep
  // only one of them. The sizes must agree because the source takes over the destination's block
  // as it is.
  bool MayBeDestination(const Array& source) const {
    if (!options_.sourceAsDestination || source.written || destination_ < 0) return false;
    const Array& destination = arrays_[destination_];
    return !destination.read && source.elementBytes == destination.elementBytes &&
           source.partBytes == destination.partBytes;
  }

  const uint8_t* Input(const Case& c, size_t i) const { return &pools_[i][c.firstInput * arrays_[i].elementBytes]; }

  Operands Lay(const Case& c) const {
    Operands operands;
    operands.memory.resize(arrays_.size());
    for (size_t i = 0; i < arrays_.size(); ++i)
      if (static_cast<int>(i) != c.alias) operands.memory[i].emplace(c.len * arrays_[i].elementBytes, c.placements[i]);
    for (size_t i = 0; i < arrays_.size(); ++i) {
      const GuardedBytes& memory = *operands.memory[static_cast<int>(i) == c.alias ? destination_ : i];
      operands.pointers[arrays_[i].argument] = memory.data();
      // An array that isn't read keeps its junk, so an output element that the call forgets shows
      // up as a difference from the oracle's.
      if (arrays_[i].read) std::memcpy(memory.data(), Input(c, i), memory.size());
    }
    return operands;
  }

  bool Check(const Case& c) const {
    Case apart = c;
    // The oracle always works out of place. The source that shares memory in the call gets a block
    // of its own here, placed like the destination.
    if (c.alias >= 0) apart.placements[c.alias] = c.placements[destination_], apart.alias = -1;
    const Operands got = Lay(c), want = Lay(apart);
    oracle_(want.pointers.data(), c.len);

    // Taken after the oracle has run, so that only the call under test answers for a change.
    const uint32_t control = GetMxcsr() & mxcsr::kControl;
    const VekResult result = call_(got.pointers.data(), c.len);
    if ((GetMxcsr() & mxcsr::kControl) != control) return Fail(c, "changed the control bits of MXCSR");
    if (result < 0 || (result > 0 && !options_.allowWarnings)) return Fail(c, "returned " + std::to_string(result));

    for (size_t i = 0; i < arrays_.size(); ++i) {
      // A source in place has no block to compare; its memory is judged as the destination.
      if (!got.memory[i]) continue;
      const Array& array = arrays_[i];
      const uint8_t *actual = got.memory[i]->data(), *expected = want.memory[i]->data();
      // Equal bytes settle most arrays at once. Where they differ, an input has been overwritten,
      // which is a failure, while an output may still pass if match accepts each element.
      if (std::memcmp(actual, expected, c.len * array.elementBytes) == 0) continue;
      if (!array.written) return Fail(c, "changed argument " + std::to_string(array.argument + 1));
      for (int n = 0; n < c.len; ++n, actual += array.elementBytes, expected += array.elementBytes)
        if (!array.match(actual, expected))
          return Fail(c, "gave " + array.describe(actual) + ", not " + array.describe(expected) + ", at element " +
                             std::to_string(n) + DescribeInputs(c, n));
    }
    return true;
  }

  void CheckErrors() {
    const Case c = Alike(8, kAtPageEnd);
    const Operands operands = Lay(c);
    for (int len : {0, -1})
      if (call_(operands.pointers.data(), len) != vekResultBadLength) Fail(c, "accepted " + std::to_string(len));
    for (const Array& array : arrays_) {
      // A fresh copy each time, so that exactly one pointer is null and the others are good.
      auto pointers = operands.pointers;
      pointers[array.argument] = nullptr;
      if (call_(pointers.data(), c.len) != vekResultNullPointer)
        Fail(c, "accepted null as argument " + std::to_string(array.argument + 1));
    }
  }

  // Reads the pools rather than the arrays, since a call in place has already overwritten its
  // source.
  std::string DescribeInputs(const Case& c, int n) const {
    std::string text;
    for (size_t i = 0; i < arrays_.size(); ++i)
      if (arrays_[i].read)
        text += (text.empty() ? " from " : ", ") + arrays_[i].describe(Input(c, i) + n * arrays_[i].elementBytes);
    return text;
  }

  // Returns false so that Check can report and stop in one statement. The failure is placed at the
  // row's own file and line, not here.
  bool Fail(const Case& c, const std::string& what) const {
    std::string where = "len " + std::to_string(c.len) + (c.alias >= 0 ? ", in place" : "");
    for (Placement placement : c.placements) where += ", " + placement.Describe();
    ADD_FAILURE_AT(row_.file, row_.line) << row_.name << ' ' << what << " (" << where << ')';
    return false;
  }

  const Row& row_;
  const SweepOptions& options_;
  const std::vector<Array>& arrays_;
  const Call &call_, &oracle_;
  Random random_;
  std::vector<std::vector<uint8_t>> pools_;  // Each source's inputs, made once.
  int destination_ = -1;
  size_t turn_ = 0;
};

}  // namespace

void Run(const Row& row, const SweepOptions& options, const std::vector<Array>& arrays, const Call& call,
         const Call& oracle) {
  Sweeper(row, options, arrays, call, oracle).Run();
}

}  // namespace vek::test::sweep
