// The registration behind every family, and the report that ends in a table of ratios.
#include "bench/bench.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

namespace bench {

// Times our functions against peers and prints how they compare. Register stores each family and
// size in entries and hands the runs to the benchmark library; before ours is timed, its output is
// checked against the first peer's, and a mismatch goes into doubts. RatioReporter collects the
// times as runs finish and joins them with entries and doubts in Finalize, so main must register
// everything before it runs anything.
void* Allocate(size_t bytes) {
  static size_t offset;
  // Steps of 448 modulo 4096 visit 64 different offsets, all multiples of 64, before one repeats,
  // so successive buffers start at different places within a page.
  offset = (offset + 448) % 4096;
  // aligned_alloc wants a multiple of the alignment: 100 bytes at offset 448 round up to 4096.
  const size_t padded = (bytes + offset + 4095) / 4096 * 4096;
  void* block = std::aligned_alloc(4096, padded);
  if (!block) std::abort();
  // The result points inside the block, so it must not be passed to free.
  return static_cast<char*>(std::memset(block, 0, padded)) + offset;
}

template <class T>
T* Noise(size_t count, double low, double high) {
  // Each T has its own engine with the same fixed seed, so data repeats from run to run as long as
  // the calls keep their order.
  static std::mt19937_64 engine(2020);
  std::uniform_real_distribution<double> uniform(low, high);
  T* data = Zeros<T>(count);
  // Integer types truncate toward zero: a range of 0 to 256 gives bytes from 0 to 255. The range
  // must fit T, since converting a value outside it is undefined.
  std::generate_n(data, count, [&] { return static_cast<T>(uniform(engine)); });
  return data;
}
template float* Noise(size_t, double, double);
template double* Noise(size_t, double, double);
template uint8_t* Noise(size_t, double, double);
template int16_t* Noise(size_t, double, double);
template uint16_t* Noise(size_t, double, double);
template int32_t* Noise(size_t, double, double);

const std::vector<int>& Lengths() {
  static const std::vector<int> lengths{16, 64, 256, 1 << 10, 1 << 14, 1 << 18, 1 << 22};
  return lengths;
}

const std::vector<int>& CallLengths() {
  static const std::vector<int> lengths = [] {
    std::vector<int> all{1, 7, 23, 100};
    all.insert(all.end(), Lengths().begin(), Lengths().end());
    // Merged in order, the list starts 1, 7, 16, 23, 64, 100, 256.
    std::sort(all.begin(), all.end());
    return all;
  }();
  return lengths;
}

namespace {
const std::string kPlain = "plain";
}

Contender Plain(std::function<VekResult()> call) {
  return {kPlain, [call] { benchmark::DoNotOptimize(call()); }};
}

namespace {

// Every family and size in the order registered, and why the ratio of a "family/size" cannot be trusted, if it cannot.
struct Entry {
  std::string family;
  long size;

  // ReportRuns cuts the same key out of a benchmark's name, so a family must contain no slash.
  std::string Key() const { return family + "/" + std::to_string(size); }
};
std::vector<Entry> entries;
std::map<std::string, std::string> doubts;

// `first`, if given, runs once before the first timing.
void Add(const std::string& name, std::function<void()> run, const Refill& refill, std::function<void()> first = {}) {
  // Captured by copy, because the library calls this after Add has returned, and may do so several
  // times while it settles the iteration count.
  benchmark::RegisterBenchmark(name.c_str(), [run, refill, first](benchmark::State& state) {
    if (first) first();
    // Comes after first, whose check may have overwritten the input.
    if (refill.restore) refill.restore();
    long left = refill.calls;
    for (auto _ : state) {
      // With calls at 3, iterations 1 to 3 use the first fill and the fourth restores. The count
      // then restarts at 2, since the fourth iteration uses up one call itself.
      if (refill.restore && left-- == 0) {
        state.PauseTiming();
        refill.restore();
        left = refill.calls - 1;
        state.ResumeTiming();
      }
      run();
      benchmark::ClobberMemory();
    }
  });
}

}  // namespace

template <class T>
void Register(const std::string& family, long size, T* out, size_t count, std::function<VekResult()> ours,
              const Contenders& peers, double tolerance, const Refill& refill) {
  const Entry entry{family, size};
  const std::string key = entry.Key();
  entries.push_back(entry);
  // The check runs with ours, and only if ours runs: a peer may take long to prepare (FFTW measures its plans).
  auto checked = std::make_shared<bool>(false);
  // Copies of this closure share one flag through the pointer, so the check happens once however
  // often the library enters the benchmark.
  const auto check = [=] {
    if (*checked) return;
    *checked = true;
    if (refill.restore) refill.restore();
    // The first peer is the reference, so peers must not be empty.
    peers.front().run();
    const std::vector<T> want(out, out + count);
    // Clears the peer's results, so that ours cannot pass by writing nothing. The restore has to
    // follow, as out may also be the input.
    std::fill_n(out, count, T{});
    if (refill.restore) refill.restore();
    const VekResult result = ours();
    // The tolerance is relative to the whole vector: for want {3, 4} and 0.01 the squared error
    // may reach 0.0025, so 4.04 passes and 4.06 does not. The negated comparison below also
    // catches a NaN error.
    double error = 0, norm = 0;
    for (size_t i = 0; i < count; ++i) {
      error += std::pow(double(out[i]) - double(want[i]), 2);
      norm += std::pow(double(want[i]), 2);
    }
    if (result < 0)
      doubts[key] = "ours returned " + std::to_string(result);
    else if (!(error <= tolerance * tolerance * norm))
      doubts[key] = "results differ from " + peers.front().name;
  };
  Add(
      key + "/ours", [ours] { benchmark::DoNotOptimize(ours()); }, refill, check);
  for (const Contender& peer : peers) Add(key + "/" + peer.name, peer.run, refill);
}
template void Register(const std::string&, long, float*, size_t, std::function<VekResult()>, const Contenders&, double,
                       const Refill&);
template void Register(const std::string&, long, double*, size_t, std::function<VekResult()>, const Contenders&, double,
                       const Refill&);
template void Register(const std::string&, long, uint8_t*, size_t, std::function<VekResult()>, const Contenders&,
                       double, const Refill&);
template void Register(const std::string&, long, int16_t*, size_t, std::function<VekResult()>, const Contenders&,
                       double, const Refill&);
template void Register(const std::string&, long, uint16_t*, size_t, std::function<VekResult()>, const Contenders&,
                       double, const Refill&);
template void Register(const std::string&, long, int32_t*, size_t, std::function<VekResult()>, const Contenders&,
                       double, const Refill&);
template void Register(const std::string&, long, uint32_t*, size_t, std::function<VekResult()>, const Contenders&,
                       double, const Refill&);

namespace {

// The console's report, followed by one line for each family and size: the fastest peer's time over ours, so that a
// ratio above 1 means that ours is ahead. The size is the family's length, in elements unless its name says otherwise.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Debian's benchmark package is built without NDEBUG, and its heading then warns of a DEBUG build, which a reader
  // takes for this library's.
  bool ReportContext(const Context& context) override {
    const bool ok = ConsoleReporter::ReportContext(context);
#ifdef NDEBUG
    GetErrorStream() << "(A warning above of a DEBUG build is about the benchmark library, which runs the timers; "
                        "libveks and these benchmarks are a release build.)\n";
#endif
    return ok;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregates such as means are not timings of their own, and zero iterations would divide by
      // zero below.
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      const std::string& name = run.run_name.function_name;
      // Finds the second slash: "family/1024/ours" splits into "family/1024" and "ours".
      const size_t cut = name.find('/', name.find('/') + 1);
      const double seconds = run.real_accumulated_time / double(run.iterations);
      auto& best = times_[name.substr(0, cut)][name.substr(cut + 1)];
      // A new map entry starts at 0, which stands for no time yet; repetitions then keep the
      // fastest.
      best = best > 0 ? std::min(best, seconds) : seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The ratio of the plain call stands in a column of its own, beside that of the fastest peer.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-26s %8s %-24s %12s %12s %7s %12s %7s\n", "family", "length", "fastest peer", "peer ns", "ours ns",
                "ratio", "plain ns", "plain/ours");
    // Averaging logarithms makes opposite ratios cancel: 2 and 0.5 give 1.00, not 1.25.
    double logSum = 0, plainLogSum = 0, earlierLogSum = 0;
    int count = 0, plainCount = 0, earlierCount = 0;
    for (const Entry& entry : entries) {
      const std::string key = entry.Key();
      const auto& contenders = times_[key];
      const auto ours = contenders.find("ours"), plain = contenders.find(kPlain);
      // Skips what a filter left out, or left with nothing to compare.
      if (ours == contenders.end() || contenders.size() < 2) continue;
      auto rival = contenders.end();
      // If plain is the only other contender, rival stays at end and the peer columns are left
      // blank.
      for (auto c = contenders.begin(); c != contenders.end(); ++c)
        if (c != ours && c != plain && (rival == contenders.end() || c->second < rival->second)) rival = c;
      char peer[64] = "", plainColumns[64] = "";
      if (rival != contenders.end()) {
        const double ratio = rival->second / ours->second;
        std::snprintf(peer, sizeof peer, "%-24s %12.1f %12.1f %7.2f", rival->first.c_str(), rival->second * 1e9,
                      ours->second * 1e9, ratio);
        if (rival->first == kEarlierBuild)
          earlierLogSum += std::log(ratio), ++earlierCount;
        else
          logSum += std::log(ratio), ++count;
      } else {
        std::snprintf(peer, sizeof peer, "%-24s %12s %12.1f %7s", "", "", ours->second * 1e9, "");
      }
      if (plain != contenders.end()) {
        const double ratio = plain->second / ours->second;
        std::snprintf(plainColumns, sizeof plainColumns, " %12.1f %7.2f", plain->second * 1e9, ratio);
        plainLogSum += std::log(ratio), ++plainCount;
      }
      const auto doubt = doubts.find(key);
      std::printf("%-26s %8ld %s%s%s\n", entry.family.c_str(), entry.size, peer, plainColumns,
                  doubt == doubts.end() ? "" : ("  (" + doubt->second + ")").c_str());
    }
    if (count) std::printf("geometric mean of %d ratios to the peers: %.2f\n", count, std::exp(logSum / count));
    if (earlierCount)
      std::printf("geometric mean of %d ratios to the earlier build: %.2f\n", earlierCount,
                  std::exp(earlierLogSum / earlierCount));
    if (plainCount)
      std::printf("geometric mean of %d ratios to the plain call: %.2f\n", plainCount,
                  std::exp(plainLogSum / plainCount));
  }

 private:
  // Seconds per iteration, by "family/size" and then by contender.
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  bench::RegisterElementwise();
  bench::RegisterTransforms();
  bench::RegisterMultiDim();
  bench::RegisterFilters();
  bench::RegisterSorting();
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so whatever remains stops the program before any
  // timing.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
