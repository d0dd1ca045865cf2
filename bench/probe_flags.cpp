// Calls every plain export of one build of the library with finite data spread over the whole range of its types,
// subnormals included, and reports each call that raised invalid although no output is a NaN: a result that is right
// (an integer output never is a NaN) came with a flag that it should not have. Floating-point elements take every
// exponent of their format with equal odds, beside a few finite values of note (zeros of both signs, the smallest
// subnormal, the least and greatest normals, ±1); integers take random bits and their extremes; a floating-point scalar
// takes finite values from the whole range; a choice such as scaleFactor takes every value of its class, as
// compare_libraries gives them. With --overflow it also reports a call that raised overflow while no floating-point
// output is infinite or a NaN (such as an infinity less another), where the call rounds to nearest: rounded toward zero
// or toward an infinity, by the mode or by a rounding argument, an overflow may give the greatest finite number, which
// the data hold anyway.
//
//   probe_flags [--include DIR] [--only REGEX] [--lengths LIST] [--modes all] [--show N] [--overflow] LIB.so
//
// Each export is called at every length of LIST (1-40,64,100,257,1000 unless given), each array starting at a random
// one of the first eight elements of a page (unguarded: this looks for flags, not overruns), in place too where
// the header allows it, with every combination of its scalars (or each value once where that makes more than 16),
// under the default mode and DAZ with FTZ (--modes all for all seven), each call on data of its own from a fixed seed.
// --show sets how many calls of each export are printed (3); all are counted. It exits with 1 if any call was
// reported, a call that faults among them. The prototypes are read as compare_libraries reads them, from an include/
// beside or above the library unless --include names one.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "bench/comparing.h"
#include "bench/exports.h"
#include "bench/options.h"

namespace {

using namespace exports;

struct Options : CallOptions {
  bool overflow = false;
  const char* library = nullptr;
};

constexpr int kMaxLength = 1000;

Options Parse(int argc, char** argv) {
  Options o;
  o.lengths = ParseLengths("1-40,64,100,257,1000", kMaxLength), o.show = 3;
  CommandLine line("[--include DIR] [--only REGEX] [--lengths LIST] [--modes all] [--show N] [--overflow] LIB.so");
  o.AddTo(line, kMaxLength);
  line.Switch("--overflow", [&] { o.overflow = true; });
  o.library = line.Parse(argc, argv, 1)[0];
  o.include = IncludeOrExit(o.include, o.library);
  return o;
}

// The first page that begins in `block`, which has a page to spare: where the results of a call depend on the
// alignment of its arrays, as some do, every run then gives the same.
uint8_t* PageOf(std::vector<uint8_t>& block) {
  return reinterpret_cast<uint8_t*>((uintptr_t(block.data()) + 4095) / 4096 * 4096);
}

class Prober {
 public:
  explicit Prober(const Options& options) : options_(options) {
    for (auto& a : arrays_) a.resize(kArrayBytes + 4096);
    scratch_.resize(kScratchBytes + 4096);
  }

  // Returns the number of calls reported.
  long Probe(const Export& e, Call call, long& calls) {
    Random random{Hash(e.name, 54)};
    const Parameter* firstArray = FirstArray(e);
    const Choices choices =
        ChoicesOf(e, [firstArray, &random](const Parameter& p) { return FiniteValues(p, firstArray, random); });
    const bool unsignedLength = HasUnsignedLength(e);
    long reported = 0;
    for (const Mode& mode : Modes(options_.allModes))
      for (const int64_t len : options_.lengths)
        for (int inPlace = 0; inPlace <= (e.aliasable ? 1 : 0); ++inPlace)
          for (size_t c = 0; c < choices.combinations; ++c) {
            if (len < 0 && unsignedLength) continue;
            if (!Prepare(e, len, inPlace != 0, choices.values, choices.Pick(c), random)) continue;
            ++calls;
            uint32_t after;
            const std::string what = Run(call, registers_, mode.mxcsr, after) == kCrashed
                                         ? ": faults"
                                         : Fault(e, after & mx::kFlags, OverflowsToInfinity(mode.mxcsr, rounding_));
            if (what.empty()) continue;
            if (++reported <= options_.show) std::printf("%s\n", Describe(e, len, inPlace, mode, what).c_str());
          }
    if (reported > options_.show) std::printf("%s: %ld more\n", e.name.c_str(), reported - options_.show);
    return reported;
  }

 private:
  static constexpr size_t kArrayBytes = ArrayBytes(kMaxLength);

  // An array of a call: where it lies, and how many of its parts are outputs (none of a source).
  struct Array {
    int parameter;
    uint8_t* data;
    size_t elements;
  };

  bool Prepare(const Export& e, int64_t len, bool inPlace, const std::vector<std::vector<Scalar>>& scalars,
               const std::vector<size_t>& pick, Random& random) {
    const size_t room = Room(len);
    int alias = -1, aliased = -1;
    if (inPlace && !InPlacePair(e, alias, aliased)) return false;
    placed_.clear();
    registers_.Clear();
    text_.clear();
    rounding_ = -1;
    int index = 0;
    for (size_t p = 0; p < e.parameters.size(); ++p) {
      const Parameter& parameter = e.parameters[p];
      const Type& type = *parameter.type;
      if (parameter.kind == Kind::kScratch) {
        std::memset(PageOf(scratch_), 0xa5, std::min(kScratchBytes, 65536 + 32 * room));
        registers_.Put(parameter.slots[0], uint64_t(PageOf(scratch_)));
      } else if (parameter.kind == Kind::kArray) {
        uint8_t* data = nullptr;
        if (int(p) == alias) {
          for (const Array& a : placed_)
            if (a.parameter == aliased) data = a.data;
        } else {
          if (index == kMaxArrays) return false;
          data = PageOf(arrays_[index++]) + random.Below(8) * type.size;
          const size_t parts = room * type.parts;
          for (size_t k = 0; k < parts; ++k) {
            const uint64_t bits = FiniteNumber(random, type.kind, type.PartSize());
            std::memcpy(data + k * type.PartSize(), &bits, type.PartSize());
          }
        }
        if (parameter.writable)
          placed_.push_back({int(p), data, room * type.parts});
        else
          placed_.push_back({int(p), data, 0});
        registers_.Put(parameter.slots[0], uint64_t(data));
      } else {
        const Scalar value = parameter.kind == Kind::kLength ? Scalar{uint64_t(len)} : scalars[p][pick[p]];
        registers_.Put(parameter, value);
        if (parameter.name == "rndMode") rounding_ = int64_t(value.low);
        if (parameter.kind != Kind::kLength) {
          char text[96];
          std::snprintf(text, sizeof text, ", %s 0x%llx", parameter.name.c_str(), (unsigned long long)value.low);
          if (parameter.slots.size() > 1)
            std::snprintf(text, sizeof text, ", %s 0x%llx:%llx", parameter.name.c_str(), (unsigned long long)value.high,
                          (unsigned long long)value.low);
          text_ += text;
        }
      }
    }
    return true;
  }

  // What is wrong with the flags of a call that left `after`, or "".
  std::string Fault(const Export& e, uint32_t after, bool overflowToInfinity) const {
    const bool overflow = options_.overflow && overflowToInfinity;
    if (!(after & (mx::kInvalidFlag | (overflow ? mx::kOverflowFlag : 0)))) return "";  // the outputs need no look
    Outputs outputs;
    for (const Array& a : placed_) {
      const Type& type = *e.parameters[a.parameter].type;
      if (type.kind != 'f' && type.kind != 'h') continue;
      outputs.floating |= a.elements > 0;
      for (size_t k = 0; k < a.elements; ++k) {
        uint64_t bits = 0;
        std::memcpy(&bits, a.data + k * type.PartSize(), type.PartSize());
        const Special special = SpecialOf(bits, type.kind, type.PartSize());
        outputs.nan |= special == Special::kNan, outputs.infinite |= special == Special::kInfinite;
      }
    }
    return FalseFlags(after, outputs, overflow);
  }

  std::string Describe(const Export& e, int64_t len, int inPlace, const Mode& mode, const std::string& what) const {
    char text[160];
    std::snprintf(text, sizeof text, "%s len %lld%s, %s mode", e.name.c_str(), (long long)len,
                  inPlace ? " in place" : "", mode.name);
    return text + text_ + what;
  }

  const Options& options_;
  std::vector<uint8_t> arrays_[kMaxArrays], scratch_;
  std::vector<Array> placed_;
  Registers registers_;
  std::string text_;
  int64_t rounding_ = -1;  // the call's VekRoundingMode argument, if it takes one
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  const std::vector<Export> exports = ReadExports(options.include);
  void* const library = Open(options.library);
  CatchFaults();

  Prober prober(options);
  long calls = 0, reported = 0, probed = 0, skipped = 0;
  std::string faulty;
  for (const Export& e : exports) {
    if (!std::regex_search(e.name, options.only)) continue;
    if (!e.skip.empty()) {
      ++skipped;
      continue;
    }
    const auto call = reinterpret_cast<Call>(dlsym(library, e.name.c_str()));
    if (!call) {
      std::printf("%s: missing from %s\n", e.name.c_str(), options.library);
      continue;
    }
    long made = 0;
    const long found = prober.Probe(e, call, made);
    ++probed, calls += made, reported += found;
    if (found) {
      char text[96];
      std::snprintf(text, sizeof text, " %s(%ld of %ld)", e.name.c_str() + 4, found, made);
      faulty += text;
    }
    std::fflush(stdout);
  }
  if (!faulty.empty()) std::printf("reported in:%s\n", faulty.c_str());
  std::printf("%ld calls of %ld exports probed in %d modes, %ld exports skipped: %ld calls reported\n", calls, probed,
              int(Modes(options.allModes).size()), skipped, reported);
  return reported ? 1 : 0;
}
