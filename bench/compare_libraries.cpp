// Loads two builds of the library side by side and calls every export that both have with the same arguments: each
// length from -1 to 300, 1000 and 1023 (a negative length and zero among them), each start from 0 to 7 elements past a
// page, in place where the header allows it, on data full of NaN payloads, zeros of both signs, subnormals and
// infinities, under the default floating-point mode and under DAZ with FTZ (all seven modes with --modes all); then
// once at each length with every array ending where an unreadable page begins, and once with each pointer null. It
// reports every call whose result code, outputs (the whole of each array, so that a write past the end shows too),
// floating-point flags or fault differ, with each of these that differs, and every fault, and exits with 1 if there was
// any.
//
//   compare_libraries [--include DIR] [--only REGEX] [--lengths LIST] [--modes all] [--show N] [--fewer-flags]
//                     [--nan-payloads] OLD.so NEW.so
//
// --show sets how many differences of each export are printed (5); the rest are counted. --fewer-flags counts apart,
// and does not report, a call after which the new build has fewer exception flags raised and nothing else differs;
// --nan-payloads one whose outputs differ only in the sign or payload of NaNs (see Apart in comparing.h).
// --only takes the exports whose names match, and for the records the calls whose name or whose Init's name matches;
// --lengths applies to the plain exports alone. Runs with different --only may go side by side, one to a core, to share
// out the work.
//
// The prototypes are read from the first library's headers (DIR, or an include/ beside or above it). Every export is
// called through one pointer type that fills the six integer and eight vector argument registers and four stack
// slots: the x86-64 calling convention passes any prototype of that many arguments in those places, so one caller
// serves every shape. What it cannot call (arrays of pointers, integer parameters whose meaning it does not know, and
// what returns no result code) it skips, and lists by family and reason at the end, with a count of the calls of
// each record family.
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "bench/comparing.h"
#include "bench/exports.h"
#include "bench/options.h"
#include "bench/record_families.h"

namespace {

using namespace exports;

constexpr int kMaxLength = 1023;
constexpr size_t kArrayBytes = ArrayBytes(kMaxLength);

// The memory of one library's calls: an array per pointer parameter, each followed by a page that may not be touched,
// and one work buffer.
struct Arena {
  uint8_t* arrays[kMaxArrays];
  uint8_t* scratch;
  Arena() {
    for (auto& a : arrays) a = Guarded(kArrayBytes);
    scratch = static_cast<uint8_t*>(std::aligned_alloc(4096, kScratchBytes));
  }
};

struct Options : CallOptions {
  bool fewerFlags = false, nanPayloads = false;
  const char *oldPath = nullptr, *newPath = nullptr;
};

Options Parse(int argc, char** argv) {
  Options o;
  o.lengths = ParseLengths("-1-300,1000,1023", kMaxLength), o.show = 5;
  CommandLine line(
      "[--include DIR] [--only REGEX] [--lengths LIST] [--modes all] [--show N] [--fewer-flags] [--nan-payloads] "
      "OLD.so NEW.so");
  o.AddTo(line, kMaxLength);
  line.Switch("--fewer-flags", [&] { o.fewerFlags = true; });
  line.Switch("--nan-payloads", [&] { o.nanPayloads = true; });
  const std::vector<const char*> libraries = line.Parse(argc, argv, 2);
  o.oldPath = libraries[0], o.newPath = libraries[1];
  o.include = IncludeOrExit(o.include, o.oldPath);
  return o;
}

struct Tally {
  long calls = 0, differences = 0;
  std::string differing;  // each export that differed, with its count
};

// One call of `e` in both libraries; prints what differs.
class Comparer {
 public:
  Comparer(const Options& options, Apart& apart) : options_(options), apart_(apart) {}

  void Compare(const Export& e, Call oldCall, Call newCall, Tally& tally) {
    const Parameter* firstArray = FirstArray(e);
    const Choices choices = ChoicesOf(e, [firstArray](const Parameter& p) { return Values(p, firstArray); });
    const std::vector<std::vector<Scalar>>& scalars = choices.values;
    const bool unsignedLength = HasUnsignedLength(e);
    int reported = 0;
    const std::span<const Mode> modes = Modes(options_.allModes);
    for (const Mode& mode : modes)
      for (const int64_t len : options_.lengths) {
        if (len < 0 && unsignedLength) continue;
        for (int offset = 0; offset < 8; ++offset)
          for (int inPlace = 0; inPlace <= (e.aliasable ? 1 : 0); ++inPlace)
            for (size_t c = 0; c < choices.combinations; ++c)
              Try({e, len, offset, inPlace != 0, mode, choices.Pick(c)}, scalars, oldCall, newCall, tally, reported);
      }
    // Arrays that end at a page which may not be read, with the first value of each scalar.
    for (const int64_t len : options_.lengths)
      for (int inPlace = 0; len > 0 && inPlace <= (e.aliasable ? 1 : 0); ++inPlace)
        Try({e, len, 0, inPlace != 0, modes[0], std::vector<size_t>(scalars.size()), -1, true}, scalars, oldCall,
            newCall, tally, reported);
    // Each pointer null in turn, which tells the order of the checks.
    for (size_t p = 0; p < e.parameters.size(); ++p)
      if (e.parameters[p].kind == Kind::kArray || e.parameters[p].kind == Kind::kScratch)
        Try({e, 8, 0, false, modes[0], std::vector<size_t>(scalars.size()), int(p)}, scalars, oldCall, newCall, tally,
            reported);
    if (reported > options_.show) std::printf("%s: %d more differences\n", e.name.c_str(), reported - options_.show);
    if (reported) tally.differing += Counted(e.name.substr(4), reported, false);
  }

 private:
  struct Trial;

  void Try(const Trial& call, const std::vector<std::vector<Scalar>>& scalars, Call oldCall, Call newCall, Tally& tally,
           int& reported) {
    if (!Prepare(call, scalars)) return;
    ++tally.calls;
    const Difference d = exports::Compare({oldCall, old_, oldArena_.arrays}, {newCall, new_, newArena_.arrays}, arrays_,
                                          call.e, call.mode.mxcsr, apart_);
    if (d.what.empty()) {
      apart_.payloads += d.nans;
      return;
    }
    ++tally.differences;
    if (++reported <= options_.show) std::printf("%s%s\n", Describe(call).c_str(), d.what.c_str());
  }

  struct Trial {
    const Export& e;
    int64_t len;
    int offset;
    bool inPlace;
    Mode mode;
    std::vector<size_t> pick;
    int null = -1;       // the pointer parameter passed as null, if any
    bool atEnd = false;  // each array holds len elements and ends where the untouchable page begins
  };

  // The registers of a call in each arena, and the data of its arrays in both; false if it has no in-place form.
  bool Prepare(const Trial& call, const std::vector<std::vector<Scalar>>& scalars) {
    const Export& e = call.e;
    const size_t room = Room(call.len);
    Random random{Hash(e.name, call.len * 131 + call.offset * 7 + call.inPlace + call.pick.size())};
    for (const size_t p : call.pick) random.state = random.state * 31 + p;
    const int rarity = int(random.Below(std::size(Pools::kRarities)));
    int alias = -1, aliased = -1;
    if (call.inPlace && !InPlacePair(e, alias, aliased)) return false;
    arrays_.clear();
    scalarText_.resize(e.parameters.size());
    old_.Clear(), new_.Clear();
    int index = 0;
    for (size_t p = 0; p < e.parameters.size(); ++p) {
      const Parameter& parameter = e.parameters[p];
      const Type& type = *parameter.type;
      if (parameter.kind == Kind::kScratch) {
        const size_t start = size_t(call.offset) * 3, junk = std::min(kScratchBytes - start, 65536 + 32 * room);
        std::memset(oldArena_.scratch + start, 0xa5, junk), std::memset(newArena_.scratch + start, 0xa5, junk);
        old_.Put(parameter.slots[0], uint64_t(oldArena_.scratch + start));
        new_.Put(parameter.slots[0], uint64_t(newArena_.scratch + start));
      } else if (parameter.kind == Kind::kArray) {
        if (index == kMaxArrays) std::fprintf(stderr, "%s: too many arrays\n", e.name.c_str()), std::exit(2);
        // Array k starts offset·(k + 1) elements past a page, modulo 8, so that arrays differ in alignment.
        const size_t capacity = call.atEnd ? size_t(call.len) * parameter.perLength : room;
        int slot = index;
        size_t start =
            call.atEnd ? kArrayBytes - capacity * type.size : size_t(call.offset) * (index + 1) % 8 * type.size;
        if (int(p) == alias) {
          for (const Placed& a : arrays_)
            if (a.parameter == aliased) slot = a.slot, start = a.start;
        } else {
          uint8_t* data = oldArena_.arrays[slot] + start;
          const size_t parts = capacity * type.parts;
          std::memcpy(data, pools_.Stretch(random, type.kind, type.PartSize(), rarity, parts), parts * type.PartSize());
          std::memcpy(newArena_.arrays[slot] + start, data, capacity * type.size);
          ++index;
        }
        arrays_.push_back({int(p), slot, start, capacity * type.size});
        old_.Put(parameter.slots[0], uint64_t(oldArena_.arrays[slot] + start));
        new_.Put(parameter.slots[0], uint64_t(newArena_.arrays[slot] + start));
      } else {
        const Scalar value = parameter.kind == Kind::kLength ? Scalar{uint64_t(call.len)} : scalars[p][call.pick[p]];
        old_.Put(parameter, value), new_.Put(parameter, value);
        scalarText_[p] = value.low;
      }
    }
    if (call.null >= 0) old_.Put(e.parameters[call.null].slots[0], 0), new_.Put(e.parameters[call.null].slots[0], 0);
    return true;
  }

  std::string Describe(const Trial& call) const {
    char text[256];
    std::snprintf(text, sizeof text, "%s len %lld offset %d%s, %s mode", call.e.name.c_str(), (long long)call.len,
                  call.offset, call.inPlace ? " in place" : "", call.mode.name);
    std::string description = text;
    if (call.null >= 0) description += ", " + call.e.parameters[call.null].name + " null";
    if (call.atEnd) description += ", arrays ending at a page";
    for (size_t p = 0; p < call.e.parameters.size(); ++p) {
      const Parameter& parameter = call.e.parameters[p];
      if (IsScalar(parameter)) {
        std::snprintf(text, sizeof text, ", %s 0x%llx", parameter.name.c_str(), (unsigned long long)scalarText_.at(p));
        description += text;
      }
    }
    return description;
  }

  const Options& options_;
  Apart& apart_;
  Arena oldArena_, newArena_;
  Registers old_, new_;
  std::vector<Placed> arrays_;
  std::vector<uint64_t> scalarText_;
  Pools pools_;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  const std::vector<Export> exports = ReadExports(options.include);
  void *const oldLibrary = Open(options.oldPath), *const newLibrary = Open(options.newPath);
  CatchFaults();

  Apart apart{options.fewerFlags, options.nanPayloads};
  RecordTally records;
  CompareRecords(exports, oldLibrary, newLibrary, options.only, options.allModes, options.show, apart, records);

  Comparer comparer(options, apart);
  Tally tally;
  long compared = 0, missing = 0;
  std::map<std::string, std::map<std::string, int>> skipped;  // reason -> family -> exports
  for (const Export& e : exports) {
    if (!std::regex_search(e.name, options.only)) continue;
    if (!e.skip.empty()) {
      if (records.driven.count(e.name)) continue;
      const auto unreached = records.unreached.find(e.name);
      ++skipped[unreached == records.unreached.end() ? e.skip : unreached->second][e.family];
      continue;
    }
    const auto oldCall = reinterpret_cast<Call>(dlsym(oldLibrary, e.name.c_str()));
    const auto newCall = reinterpret_cast<Call>(dlsym(newLibrary, e.name.c_str()));
    if (!oldCall || !newCall) {
      std::printf("%s: missing from %s\n", e.name.c_str(), oldCall ? options.newPath : options.oldPath);
      ++missing, ++tally.differences;
      continue;
    }
    comparer.Compare(e, oldCall, newCall, tally);
    if (!records.driven.count(e.name)) ++compared;
    std::fflush(stdout);
  }

  long skippedExports = 0;
  for (const auto& [reason, families] : skipped) {
    std::string list;
    int count = 0;
    for (const auto& [family, n] : families) list += Counted(family, n, true), count += n;
    std::printf("skipped %d for %s:%s\n", count, reason.c_str(), list.c_str());
    skippedExports += count;
  }
  for (const auto& [family, counts] : records.families)
    std::printf("records of %s: %ld calls (%ld succeeded) of %ld exports, %ld differences\n", family.c_str(),
                counts.calls, counts.succeeded, counts.exports, counts.differences);
  std::string failing;
  for (const std::string& name : records.driven)
    if (!records.succeeded.count(name)) failing.append(" ").append(name, 4);
  if (!failing.empty()) std::printf("driven, but never returning vekResultOk:%s\n", failing.c_str());
  const std::string differing = tally.differing + records.differing;
  if (!differing.empty()) std::printf("differences in:%s\n", differing.c_str());
  if (options.fewerFlags)
    std::printf("%ld calls agreed but for fewer exception flags raised in the new build\n", apart.fewer);
  if (options.nanPayloads) std::printf("%ld calls agreed but for the sign or payload of a NaN\n", apart.payloads);
  const size_t modes = Modes(options.allModes).size();
  std::printf("%ld calls of %ld exports compared in %zu modes, %ld exports skipped, %ld missing: %ld differences\n",
              tally.calls + records.calls, compared + long(records.driven.size()), modes, skippedExports, missing,
              tally.differences + records.differences);
  return tally.differences + records.differences ? 1 : 0;
}
