// Times two builds of the library against each other, export by export, in one process: each build is loaded into a
// namespace of its own (two copies of one file serve as a gauge of the noise), both are called with byte-identical
// data, and batches of calls alternate, A then B, for a number of rounds. The minimum time per call of each side over
// the rounds gives the ratio of a run; the run of the median ratio is printed, and the geometric mean of the ratios
// ends the table. A ratio above 1 means that B is faster. Each run loads both libraries anew (up to three times), so
// that no one placement of their code decides the result. A copy of libveks.so needs its libvekcore beside it.
//
//   time_libraries [--include DIR] --only REGEX [--lengths LIST] [--runs 3] [--rounds N] [--offset K] [--each-run]
//                  A.so B.so
//
// The exports are those that compare_libraries can call. The data are ordinary: floating-point elements lie in
// [0.5, 1), where a logarithm, a root, a division and an inverse sine are all defined; integers are spread over their
// whole range; a scalar is 0.75 or 3; a choice such as scaleFactor takes the value 1 (or its first value from 0 up
// where 1 is not one); a stride is one element. Arrays start 64-byte aligned, plus K elements; the two sides share
// every array that a call only reads or only writes. An in-place export (_I) gets its array back before every call: a
// batch runs over as many fresh copies, written before the batch and outside its time. A batch lasts about 30
// microseconds; unless --rounds says otherwise, the rounds fill about a quarter of a second for each export and length.
// Time is read from std::chrono::steady_clock.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "bench/exports.h"
#include "bench/options.h"

// Where no include/ lies beside A.so: the headers of the tree that this tool was built from, if the build names them.
#ifndef VEKS_HEADERS
#define VEKS_HEADERS ""
#endif

namespace {

using namespace exports;

struct Options {
  std::filesystem::path include;
  std::regex only;
  bool hasOnly = false;
  std::vector<int64_t> lengths;
  int runs = 3, rounds = 0, offset = 0;
  bool eachRun = false;
  int width = 32;  // of the name column: the longest name that it may hold
  const char *a = nullptr, *b = nullptr;
};

Options Parse(int argc, char** argv) {
  Options o;
  o.lengths = ParseLengths("23,64,100,1777", INT32_MAX);
  CommandLine line(
      "[--include DIR] --only REGEX [--lengths 23,64,100,1777] [--runs 3] [--rounds N] [--offset K] [--each-run] "
      "A.so B.so",
      "Prints, for each export and length, ns per call of A and of B and the ratio A/B (above 1: B is\n"
      "faster), from the run of the median ratio. Data: floats in [0.5, 1), integers over their range, scalars 0.75\n"
      "or 3, choices such as scaleFactor 1, in-place arrays restored before each call. --each-run prints\n"
      "every run above the line of its export and length.\n");
  line.Valued("--include", [&](const std::string& v) { o.include = v; });
  line.Valued("--only", [&](const std::string& v) { o.only = std::regex(v), o.hasOnly = true; });
  line.Valued("--lengths", [&](const std::string& v) { o.lengths = ParseLengths(v, INT32_MAX); });
  line.Valued("--runs", [&](const std::string& v) { o.runs = std::max(1, std::atoi(v.c_str())); });
  line.Valued("--rounds", [&](const std::string& v) { o.rounds = std::max(1, std::atoi(v.c_str())); });
  line.Valued("--offset", [&](const std::string& v) { o.offset = std::max(0, std::atoi(v.c_str())); });
  line.Switch("--each-run", [&] { o.eachRun = true; });
  const std::vector<const char*> libraries = line.Parse(argc, argv, 2);
  if (!o.hasOnly) line.Fail();
  o.a = libraries[0], o.b = libraries[1];
  o.lengths.erase(std::remove_if(o.lengths.begin(), o.lengths.end(), [](int64_t n) { return n < 1; }), o.lengths.end());
  o.include = IncludeOrExit(o.include, o.a, VEKS_HEADERS);
  return o;
}

struct Free {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Memory = std::unique_ptr<uint8_t[], Free>;

// Page-aligned memory of `bytes` after a lead of `lead` bytes.
Memory Allocate(size_t lead, size_t bytes) {
  auto* p = static_cast<uint8_t*>(std::aligned_alloc(4096, (lead + bytes + 4095) / 4096 * 4096));
  if (!p) std::perror("aligned_alloc"), std::exit(2);
  return Memory(p);
}

// An ordinary number of `kind` and `size` bytes: a float in [0.5, 1), or any integer.
uint64_t Ordinary(Random& random, char kind, int size) {
  const uint64_t bits = random.Next();
  if (kind == 'f' && size == 4) return 0x3f000000 | (bits & 0x7fffff);
  if (kind == 'f') return 0x3fe0000000000000 | (bits & 0xfffffffffffff);
  if (kind == 'h') return 0x3800 | (bits & 0x3ff);
  return size == 8 ? bits : bits & ((1ull << 8 * size) - 1);
}

// An array that an in-place call writes over, and the fresh copies that a batch runs on.
struct Restored {
  Slot slot;
  const uint8_t* original;
  size_t bytes, pitch, lead;
  Memory copies = nullptr;
  long capacity = 0;
  uint8_t* Copy(long j) const { return copies.get() + lead + j * pitch; }
};

// One library's side of a timing: the registers of its call, and the arrays that it writes over in place.
struct Side {
  Call call;
  Registers registers = {};
  std::vector<Restored>* restored = nullptr;

  void Ready(long copies) {
    for (Restored& r : *restored) {
      if (r.capacity < copies) r.copies = Allocate(r.lead, copies * r.pitch), r.capacity = copies;
      for (long j = 0; j < copies; ++j) std::memcpy(r.Copy(j), r.original, r.bytes);
    }
  }

  // Nanoseconds for `calls` calls; `result` is that of the last.
  double Batch(long calls, int& result) {
    Ready(calls);
    int last = 0;
    const auto start = std::chrono::steady_clock::now();
    if (restored->empty()) {
      for (long j = 0; j < calls; ++j) last = Invoke(call, registers);
    } else {
      for (long j = 0; j < calls; ++j) {
        for (const Restored& r : *restored) registers.Put(r.slot, uint64_t(r.Copy(j)));
        last = Invoke(call, registers);
      }
    }
    const auto end = std::chrono::steady_clock::now();
    result = last;
    return std::chrono::duration<double, std::nano>(end - start).count();
  }
};

// The arguments of `e` at `len` for both sides, with the same bytes in each. Both read the same memory, and write the
// same where they only write (a dst) or where the array is restored before each batch (in place); an array that a
// call may read and write on (a delay line, a state) has a copy for each side.
class Setup {
 public:
  Setup(const Export& e, int64_t len, int offset, Side& a, Side& b) {
    // The in-place forms, _I, _ISfs and the like, and _I_L with a 64-bit length.
    const bool inPlace = std::regex_search(e.name, std::regex("_I([A-Z]\\w*|_L)?$"));
    const size_t room = Room(len);  // as compare_libraries gives
    Random random{Hash(e.name, uint64_t(len))};
    const Parameter* firstArray = FirstArray(e);
    a.registers.Clear(), b.registers.Clear();
    a.restored = b.restored = &restored_;
    int index = 0;
    for (const Parameter& p : e.parameters) {
      const Type& type = *p.type;
      if (p.kind == Kind::kArray || p.kind == Kind::kScratch) {
        // Array k starts k·1088 bytes into a page (a multiple of 64 that keeps arrays apart modulo the page), plus the
        // offset.
        const bool scratch = p.kind == Kind::kScratch;
        const size_t lead = size_t(index++) * 1088 % 4096 + (scratch ? 0 : size_t(offset) * type.size);
        const size_t bytes = scratch ? std::max<size_t>(kScratchBytes, 16 * room) : room * type.size;
        data_.emplace_back(bytes);
        if (!scratch)
          for (size_t i = 0; i < bytes; i += type.PartSize()) {
            const uint64_t bits = Ordinary(random, type.kind, type.PartSize());
            std::memcpy(&data_.back()[i], &bits, type.PartSize());
          }
        const bool restored = inPlace && p.writable && !scratch;
        const bool shared = !p.writable || scratch || restored || p.name.rfind("dst", 0) == 0;
        for (Side* side : {&a, &b}) {
          if (side == &a || !shared) {
            memory_.push_back(Allocate(lead, bytes));
            std::memcpy(memory_.back().get() + lead, data_.back().data(), bytes);
          }
          side->registers.Put(p.slots[0], uint64_t(memory_.back().get() + lead));
        }
        if (restored) restored_.push_back({p.slots[0], data_.back().data(), bytes, (bytes + 127) / 64 * 64, lead});
      } else {
        Scalar value{0};
        if (p.kind == Kind::kLength) {
          value = {uint64_t(len)};
        } else if (p.kind == Kind::kStride) {
          value = {uint64_t(firstArray->type->size)};
        } else if (p.kind == Kind::kChoice) {
          const auto& v = p.values;
          const auto natural = std::find_if(v.begin(), v.end(), [](int64_t x) { return x >= 0; });
          value = {uint64_t(std::count(v.begin(), v.end(), 1) ? 1 : natural != v.end() ? *natural : v.front())};
        } else {
          const int part = type.PartSize();
          const uint64_t number = type.kind == 'f'   ? (part == 4 ? BitsOf(0.75f) : BitsOf(0.75))
                                  : type.kind == 'h' ? 0x3a00
                                                     : 3;
          value = Pack(type, number, number);
        }
        a.registers.Put(p, value), b.registers.Put(p, value);
      }
    }
  }

 private:
  std::vector<std::vector<uint8_t>> data_;  // the bytes that both sides start from
  std::vector<Memory> memory_;
  std::vector<Restored> restored_;
};

// The ns per call of each side, and their ratio A/B, in one run.
struct Timing {
  double a, b, ratio;
};

constexpr double kBatchFloor = 20e3, kBatchAim = 30e3, kBudget = 0.25e9;  // ns

// The export in a load of each library.
struct Pair {
  Call a, b;
};

// Times both sides, each run calling the export in the next of the `loads`; false, with the results, if either call
// returns an error.
bool Time(Side& a, Side& b, const std::vector<Pair>& loads, const Options& options, Timing& timing, int& resultA,
          int& resultB) {
  a.Batch(1, resultA), b.Batch(1, resultB);
  if (resultA < 0 || resultB < 0) return false;
  // Enough calls for a batch of about kBatchAim in the faster side, and no more copies than 256 MiB holds.
  long calls = 1, most = 1l << 30;
  for (const Restored& r : *a.restored) most = std::max(1l, std::min<long>(most, (256l << 20) / long(r.pitch)));
  for (;;) {
    int ignored;
    const double t = std::min(a.Batch(calls, ignored), b.Batch(calls, ignored));
    if (t >= kBatchFloor || calls >= most) break;
    calls = std::min(most, std::max(calls * 2, long(std::ceil(calls * kBatchAim / std::max(t, 1.0)))));
  }
  int ignored;
  const double batch = std::max(a.Batch(calls, ignored), b.Batch(calls, ignored));
  const int rounds =
      options.rounds ? options.rounds : int(std::clamp(kBudget / (2 * options.runs * batch), 5.0, 300.0));
  std::vector<Timing> runs;
  for (int run = 0; run < options.runs; ++run) {
    a.call = loads[run % loads.size()].a, b.call = loads[run % loads.size()].b;
    a.Batch(calls, ignored), b.Batch(calls, ignored);  // the first calls of a fresh copy
    double bestA = INFINITY, bestB = INFINITY;
    for (int round = 0; round < rounds; ++round) {
      bestA = std::min(bestA, a.Batch(calls, ignored));
      bestB = std::min(bestB, b.Batch(calls, ignored));
    }
    runs.push_back({bestA / calls, bestB / calls, bestA / bestB});
  }
  if (options.eachRun)
    for (const Timing& r : runs)
      std::printf("%-*s %9s %12.2f %12.2f %8.3f\n", options.width, "  a run", "", r.a, r.b, r.ratio);
  // The run of the median ratio (of an even number of runs, the lower of the two middle ones).
  std::sort(runs.begin(), runs.end(), [](const Timing& x, const Timing& y) { return x.ratio < y.ratio; });
  timing = runs[(runs.size() - 1) / 2];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  const std::vector<Export> exports = ReadExports(options.include);
  // Each run has a load of its own of both libraries, so that no one placement of their code in memory decides the
  // median (up to three: the namespaces of a process share a small store of thread-local memory).
  std::vector<void*> librariesA, librariesB;
  for (int run = 0; run < std::min(options.runs, 3); ++run)
    librariesA.push_back(Open(options.a)), librariesB.push_back(Open(options.b));

  for (const Export& e : exports)
    if (std::regex_search(e.name, options.only)) options.width = std::max(options.width, int(e.name.size()));
  const int width = options.width;
  std::printf("%-*s %9s %12s %12s %8s\n", width, "export", "length", "A ns/call", "B ns/call", "A/B");
  std::vector<double> ratios;
  double lowest = INFINITY, highest = 0;
  int uncallable = 0, missing = 0, failed = 0;  // what was not timed, counted for the summary
  const auto start = std::chrono::steady_clock::now();
  for (const Export& e : exports) {
    if (!std::regex_search(e.name, options.only)) continue;
    if (!e.skip.empty()) {
      std::printf("%s: not timed, it has %s\n", e.name.c_str(), e.skip.c_str());
      ++uncallable;
      continue;
    }
    std::vector<Pair> loads;
    for (size_t k = 0; k < librariesA.size(); ++k)
      loads.push_back({reinterpret_cast<Call>(dlsym(librariesA[k], e.name.c_str())),
                       reinterpret_cast<Call>(dlsym(librariesB[k], e.name.c_str()))});
    if (!loads[0].a || !loads[0].b) {
      std::printf("%s: not timed, missing from %s\n", e.name.c_str(), loads[0].a ? options.b : options.a);
      ++missing;
      continue;
    }
    for (const int64_t len : options.lengths) {
      Side a{loads[0].a}, b{loads[0].b};
      const Setup setup(e, len, options.offset, a, b);
      Timing t;
      int resultA, resultB;
      if (!Time(a, b, loads, options, t, resultA, resultB)) {
        std::printf("%-*s %9lld skipped: result %d in A, %d in B\n", width, e.name.c_str(), (long long)len, resultA,
                    resultB);
        ++failed;
        continue;
      }
      std::printf("%-*s %9lld %12.2f %12.2f %8.3f\n", width, e.name.c_str(), (long long)len, t.a, t.b, t.ratio);
      std::fflush(stdout);
      ratios.push_back(t.ratio), lowest = std::min(lowest, t.ratio), highest = std::max(highest, t.ratio);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (uncallable || missing || failed)
    std::printf(
        "not timed: %d exports that take records or arguments that it cannot fill, %d missing from a library, "
        "%d calls with an error result\n",
        uncallable, missing, failed);
  if (ratios.empty()) return std::printf("nothing timed\n"), 1;
  double logs = 0;
  for (const double r : ratios) logs += std::log(r);
  std::printf("geometric mean of %zu ratios A/B: %.3f (from %.3f to %.3f), median of %d runs, %.1f s\n", ratios.size(),
              std::exp(logs / ratios.size()), lowest, highest, options.runs, seconds);
  return 0;
}
