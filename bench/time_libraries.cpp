// Times two builds of the library against each other, export by export, in one process: each build is loaded into a
// namespace of its own (two copies of one file serve as a gauge of the noise), both are called with byte-identical
// data, and batches of calls alternate, the sides taking turns at going first in a round, for a number of rounds. The
// minimum time per call of each side over the rounds gives the ratio of a run; the run of the median ratio is printed,
// and the geometric mean of the ratios ends the table. Each run calls the export in a load of its own of both
// libraries (up to three), so that no one placement of their code decides the result. A copy of libveks.so needs its
// libvekcore beside it.
//
//   time_libraries [--include DIR] --only REGEX [--lengths LIST] [--runs 3] [--rounds N] [--offset K] [--each-run]
//                  A.so B.so
//
// Reading it: A/B is A's time over B's, so that above 1 B is faster: 1.25 means that A takes a quarter longer. A row
// is worth reading only beyond what two copies of one build show, in both orders. On a 15-core AMD EPYC of family 26,
// with other programs building on the machine, two copies gave over 4144 rows (every export at 7, 48, 333 and 4096) a
// geometric mean of 1.000 in each order, 16 to 53 rows beyond 5 %, 4 to 19 beyond 10 %, and one or two beyond 1.25.
// Two kinds of row lie beyond: a copy of the file that ran one short call in two or three times the time in either
// slot, where a third copy ran as the first (the placement of a file's pages can decide a short call), and, in some
// processes, a few neighbouring rows of a few nanoseconds a call up to a third apart in one order alone. So time a
// pair in both orders, A B and then B A, and read a row that shows in both, as r and about 1/r; and time it again
// with fresh copies of the files.
//
// Both sides run the one batch loop, out of line, with their arguments copied to one place in its frame: where each
// side had its own copy of the loop, or read its arguments from its own object, the placement of the one against the
// other's stores favoured a side by up to a fifth of a short call, the same in both orders.
//
// The exports are those that compare_libraries can call. The data are ordinary: floating-point elements lie in
// [0.5, 1), where a logarithm, a root, a division and an inverse sine are all defined; integers are spread over their
// whole range; a scalar is 0.75 or 3, a frequency rFreq 0.1, the Kaiser window's alpha that of a beta of 8; a choice
// such as scaleFactor takes the value 1 (or its first value from 0 up where 1 is not one, and the next where the call
// refuses that one); a mask, maskSize, is a row of its own for each of 3 and 25, named as
// veksFilterMedian_32f(maskSize=3); a stride is one element. A single-rate FIR filter, FIRSR, runs numIters samples
// of the length on a setup of 33 taps that each load's own Init builds, a row for each method, named as
// veksFIRSR_32f(method=1) (1 direct, 2 through the FFT; the 16-bit forms only directly). An IIR filter of the data's
// type runs on a state that each side's Init builds in each load, of order 4 and of 4 biquads, each a lowpass of
// poles at 1/2 and of gain 1, named as veksIIR_32f(order=4) and veksIIR_32f(numBq=4); the state carries on from call
// to call, as in a stream. Arrays start 64-byte aligned,
// plus K elements; the two sides share every array that a call only reads or only writes. An in-place export (_I) gets
// its array back before every call: a batch runs over as many fresh copies, written before the batch and outside its
// time, as far as one call was seen to change them (a call that changes nothing runs on one copy). A batch lasts about
// 30 microseconds; unless
// --rounds says otherwise, the rounds fill about a quarter of a second for each export and length. Time is read from
// std::chrono::steady_clock.
//
// Every call's result is checked. A row whose call returns an error, at its first call or in any batch, is not
// timed: it prints as REFUSED, on the error stream too, and the tool then exits with 1.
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
#include "bench/timing.h"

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
      "or 3, rFreq 0.1, choices such as scaleFactor 1, a row for each mask of 3 and 25, in-place arrays restored\n"
      "before each call. A row whose call returns an error prints as REFUSED, and the exit status is then 1.\n"
      "--each-run prints every run above the line of its export and length.\n");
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
    if (std::regex_search(e.name, options.only))
      for (const Variant& v : Variants(e)) options.width = std::max(options.width, int(RowName(e, v).size()));
  const int width = options.width;
  const Budget budget{options.runs, options.rounds};
  std::printf("%-*s %9s %12s %12s %8s\n", width, "export", "length", "A ns/call", "B ns/call", "A/B");
  std::vector<double> ratios;
  double lowest = INFINITY, highest = 0;
  int uncallable = 0, missing = 0, refused = 0;  // what was not timed, counted for the summary
  const auto start = std::chrono::steady_clock::now();
  for (const Export& e : exports) {
    if (!std::regex_search(e.name, options.only)) continue;
    if (!e.skip.empty() && !TakesSetup(e)) {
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
    for (const Variant& variant : Variants(e)) {
      const std::string row = RowName(e, variant);
      for (const int64_t len : options.lengths) {
        std::vector<Pair> prepared = loads;
        std::vector<Memory> setups;
        Outcome outcome;
        if (TakesSetup(e) && !BuildSetups(e, variant, librariesA, librariesB, prepared, setups, outcome.resultA))
          outcome.refused = true, outcome.resultB = outcome.resultA;
        else
          outcome = TimeRow(e, len, options.offset, variant, prepared, budget);
        if (outcome.refused) {
          std::printf("%-*s %9lld REFUSED: result %d in A, %d in B\n", width, row.c_str(), (long long)len,
                      outcome.resultA, outcome.resultB);
          std::fprintf(stderr, "%s at %lld: a timed call returned an error (%d in A, %d in B)\n", row.c_str(),
                       (long long)len, outcome.resultA, outcome.resultB);
          ++refused;
          continue;
        }
        if (options.eachRun)
          for (const Timing& r : outcome.runs)
            std::printf("%-*s %9s %12.2f %12.2f %8.3f\n", width, "  a run", "", r.a, r.b, r.ratio);
        const Timing& t = outcome.median;
        std::printf("%-*s %9lld %12.2f %12.2f %8.3f\n", width, row.c_str(), (long long)len, t.a, t.b, t.ratio);
        std::fflush(stdout);
        ratios.push_back(t.ratio), lowest = std::min(lowest, t.ratio), highest = std::max(highest, t.ratio);
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (uncallable || missing)
    std::printf("not timed: %d exports that take records or arguments that it cannot fill, %d missing from a library\n",
                uncallable, missing);
  if (refused)
    std::printf("REFUSED: %d rows whose calls returned an error, every choice tried; they are not in the mean\n",
                refused);
  if (ratios.empty()) return std::printf("nothing timed\n"), 1;
  double logs = 0;
  for (const double r : ratios) logs += std::log(r);
  std::printf("geometric mean of %zu ratios A/B: %.3f (from %.3f to %.3f), median of %d runs, %.1f s\n", ratios.size(),
              std::exp(logs / double(ratios.size())), lowest, highest, options.runs, seconds);
  return refused ? 1 : 0;
}
