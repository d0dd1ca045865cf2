// Calls every plain export of one build of the library with finite data spread over the whole range of its types,
// subnormals included, and reports each call that raised invalid although no output is a NaN: a result that is right
// (an integer output never is a NaN) came with a flag that it should not have. Floating-point elements take every
// exponent of their format with equal odds, beside a few finite values of note (zeros of both signs, the smallest
// subnormal, the least and greatest normals, ±1); integers take random bits and their extremes; a floating-point scalar
// takes finite values from the whole range; a choice such as scaleFactor takes every value of its class, as
// compare_libraries gives them. With --overflow it also reports a call that raised overflow while no floating-point
// output is infinite.
//
//   probe_flags [--include DIR] [--only REGEX] [--lengths LIST] [--modes all] [--show N] [--overflow] LIB.so
//
// Each export is called at every length of LIST (1-40,64,100,257,1000 unless given), at a random start within eight
// elements of a page, in place too where the header allows it, with every combination of its scalars (or each value
// once where that makes more than 16), under the default mode and DAZ with FTZ (--modes all for all seven), each call
// on data of its own from a fixed seed. --show sets how many calls of each export are printed (3); all are counted. It
// exits with 1 if any call was reported. The prototypes are read as compare_libraries reads them, from an include/
// beside or above the library unless --include names one.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "bench/exports.h"

namespace {

using namespace exports;

constexpr uint32_t kInvalid = 0x01, kOverflow = 0x08, kFlags = 0x3f;

struct Mode {
  const char* name;
  uint32_t mxcsr;
};
constexpr Mode kModes[] = {{"default", 0x1f80},  {"DAZ+FTZ", 0x9fc0}, {"DAZ", 0x1fc0},        {"FTZ", 0x9f80},
                           {"downward", 0x3f80}, {"upward", 0x5f80},  {"toward zero", 0x7f80}};

struct Options {
  std::filesystem::path include;
  std::regex only{""};
  std::vector<int64_t> lengths;
  bool allModes = false, overflow = false;
  int show = 3;
  const char* library = nullptr;
};

constexpr int kMaxLength = 1000;

Options Parse(int argc, char** argv) {
  Options o;
  o.lengths = ParseLengths("1-40,64,100,257,1000", kMaxLength);
  const std::map<std::string, std::function<void(const char*)>> valued = {
      {"--include", [&](const char* v) { o.include = v; }},
      {"--only", [&](const char* v) { o.only = std::regex(v); }},
      {"--lengths", [&](const char* v) { o.lengths = ParseLengths(v, kMaxLength); }},
      {"--show", [&](const char* v) { o.show = std::atoi(v); }},
      {"--modes", [&](const char* v) { o.allModes = std::string(v) == "all"; }},
  };
  bool extra = false;
  for (int i = 1; i < argc; ++i) {
    const auto option = valued.find(argv[i]);
    if (option != valued.end() && i + 1 < argc)
      option->second(argv[++i]);
    else if (std::string(argv[i]) == "--overflow")
      o.overflow = true;
    else
      extra |= o.library != nullptr, o.library = argv[i];
  }
  if (!o.library || extra) {
    std::fprintf(stderr,
                 "usage: %s [--include DIR] [--only REGEX] [--lengths 1-40,64,100,257,1000] [--modes all] [--show N] "
                 "[--overflow] LIB.so\n",
                 argv[0]);
    std::exit(2);
  }
  o.include = IncludeOrExit(o.include, o.library);
  return o;
}

// The bits of one finite number of `kind` and `size` bytes, from the whole range of its format.
uint64_t FiniteNumber(Random& random, char kind, int size) {
  if (kind == 'f' || kind == 'h') {
    const int bits = 8 * size, mantissa = size == 8 ? 52 : size == 4 ? 23 : 10, top = bits - 1 - mantissa;
    const uint64_t sign = random.Below(2) << (bits - 1), maxExponent = (1ull << top) - 1;
    const uint64_t fraction = random.Next() & ((1ull << mantissa) - 1), bias = maxExponent >> 1;
    switch (random.Below(16)) {
      case 0:
        return sign;  // ±0
      case 1:
        return sign | 1;  // the smallest subnormal
      case 2:
        return sign | 1ull << mantissa;  // the least normal
      case 3:
        return sign | ((maxExponent << mantissa) - 1);  // the greatest finite
      case 4:
        return sign | bias << mantissa;  // ±1
      default:
        return sign | random.Below(maxExponent) << mantissa | fraction;
    }
  }
  const int bits = 8 * size;
  const uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1, top = 1ull << (bits - 1);
  if (random.Below(4)) return random.Next() & mask;
  const uint64_t extremes[] = {0, 1, mask, top, top - 1};
  return extremes[random.Below(std::size(extremes))];
}

// Finite values for a scalar parameter, as its register holds them.
std::vector<Scalar> FiniteValues(const Parameter& p, const Parameter* firstArray, Random& random) {
  std::vector<Scalar> values;
  if (p.kind == Kind::kStride) {
    for (const int64_t s : {1, 3}) values.push_back({uint64_t(s * firstArray->type->size)});
    return values;
  }
  if (p.kind == Kind::kChoice) {
    for (const int64_t v : p.values) values.push_back({uint64_t(v)});
    return values;
  }
  const Type& type = *p.type;
  std::vector<uint64_t> numbers;
  if (type.kind == 'f' && type.PartSize() == 4) {
    for (const float v : {0.75f, -2.5f, 1e-40f, 3e38f}) numbers.push_back(BitsOf(v));
  } else if (type.kind == 'f') {
    for (const double v : {0.75, -2.5, 1e-310, 1.7e308}) numbers.push_back(BitsOf(v));
  } else {
    for (const uint64_t v : {uint64_t(0), uint64_t(1), uint64_t(7)}) numbers.push_back(v);
  }
  for (int k = 0; k < 3; ++k) numbers.push_back(FiniteNumber(random, type.kind, type.PartSize()));
  const size_t n = numbers.size();
  const uint64_t mask = type.PartSize() == 8 ? ~0ull : (1ull << 8 * type.PartSize()) - 1;
  for (size_t i = 0; i < n; ++i) values.push_back(Pack(type, numbers[i] & mask, numbers[(i + 3) % n] & mask));
  return values;
}

// Whether a part of `type` holds a NaN, or an infinity.
bool IsNanPart(const Type& type, uint64_t bits) {
  const int size = type.PartSize();
  const uint64_t exponent = size == 8 ? 0x7ff0000000000000 : size == 4 ? 0x7f800000 : 0x7c00;
  const uint64_t magnitude = bits & (size == 8 ? ~(1ull << 63) : (1ull << (8 * size - 1)) - 1);
  return magnitude > exponent;
}
bool IsInfinitePart(const Type& type, uint64_t bits) {
  const int size = type.PartSize();
  const uint64_t exponent = size == 8 ? 0x7ff0000000000000 : size == 4 ? 0x7f800000 : 0x7c00;
  return (bits & (size == 8 ? ~(1ull << 63) : (1ull << (8 * size - 1)) - 1)) == exponent;
}

const char* calling = "";
void OnFault(int signal) {
  static const char text[] = "fault in ";
  [[maybe_unused]] ssize_t written = write(2, text, sizeof text - 1);
  written = write(2, calling, std::strlen(calling));
  written = write(2, "\n", 1);
  _exit(128 + signal);
}

// Runs a call under `mxcsr` with its flags clear, and returns the MXCSR that it leaves.
__attribute__((noinline)) uint32_t FlagsOf(Call call, const Registers& registers, uint32_t mxcsr) {
  uint32_t saved, after;
  asm volatile("stmxcsr %0" : "=m"(saved));
  asm volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory");
  Invoke(call, registers);
  asm volatile("stmxcsr %0" : "=m"(after) : : "memory");
  asm volatile("ldmxcsr %0" : : "m"(saved) : "memory");
  return after;
}

class Prober {
 public:
  explicit Prober(const Options& options) : options_(options) {
    for (auto& a : arrays_) a.resize(kArrayBytes + 4096);
    scratch_.resize(kScratchBytes);
  }

  // Returns the number of calls reported.
  long Probe(const Export& e, Call call, long& calls) {
    Random random{Hash(e.name, 54)};
    const Parameter* firstArray = nullptr;
    for (const Parameter& p : e.parameters)
      if (p.kind == Kind::kArray && !firstArray) firstArray = &p;
    std::vector<std::vector<Scalar>> scalars;
    std::vector<size_t> counts;
    for (const Parameter& p : e.parameters) {
      const bool scalar = p.kind == Kind::kValue || p.kind == Kind::kChoice || p.kind == Kind::kStride;
      scalars.push_back(scalar ? FiniteValues(p, firstArray, random) : std::vector<Scalar>{{0}});
      counts.push_back(scalars.back().size());
    }
    const size_t combinations = CountCombinations(counts);
    const bool unsignedLength = std::any_of(e.parameters.begin(), e.parameters.end(), [](const Parameter& p) {
      return p.kind == Kind::kLength && p.type->kind == 'u';
    });
    const size_t modes = options_.allModes ? std::size(kModes) : 2;
    long reported = 0;
    calling = e.name.c_str();
    for (size_t m = 0; m < modes; ++m)
      for (const int64_t len : options_.lengths)
        for (int inPlace = 0; inPlace <= (e.aliasable ? 1 : 0); ++inPlace)
          for (size_t c = 0; c < combinations; ++c) {
            if (len < 0 && unsignedLength) continue;
            if (!Prepare(e, len, inPlace != 0, scalars, PickCombination(counts, c), random)) continue;
            ++calls;
            const uint32_t after = FlagsOf(call, registers_, kModes[m].mxcsr) & kFlags;
            const std::string what = Fault(e, after);
            if (what.empty()) continue;
            if (++reported <= options_.show) std::printf("%s\n", Describe(e, len, inPlace, kModes[m], what).c_str());
          }
    if (reported > options_.show) std::printf("%s: %ld more\n", e.name.c_str(), reported - options_.show);
    return reported;
  }

 private:
  static constexpr size_t kArrayBytes = ((4 * kMaxLength + 72 + 8) * 16 + 4095) / 4096 * 4096;
  static constexpr size_t kScratchBytes = 1 << 21;
  static constexpr int kMaxArrays = 8;

  struct Placed {
    int parameter;
    uint8_t* data;
    size_t elements;
  };

  bool Prepare(const Export& e, int64_t len, bool inPlace, const std::vector<std::vector<Scalar>>& scalars,
               const std::vector<size_t>& pick, Random& random) {
    const size_t room = 4 * std::max<int64_t>(len, 0) + 72;
    int alias = -1, aliased = -1;
    if (inPlace && !InPlacePair(e, alias, aliased)) return false;
    placed_.clear();
    registers_.Clear();
    text_.clear();
    int index = 0;
    for (size_t p = 0; p < e.parameters.size(); ++p) {
      const Parameter& parameter = e.parameters[p];
      const Type& type = *parameter.type;
      if (parameter.kind == Kind::kScratch) {
        std::memset(scratch_.data(), 0xa5, std::min(kScratchBytes, 65536 + 32 * room));
        registers_.Put(parameter.slots[0], uint64_t(scratch_.data()));
      } else if (parameter.kind == Kind::kArray) {
        uint8_t* data = nullptr;
        if (int(p) == alias) {
          for (const Placed& a : placed_)
            if (a.parameter == aliased) data = a.data;
        } else {
          if (index == kMaxArrays) return false;
          data = arrays_[index++].data() + random.Below(8) * type.size;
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
        for (size_t k = 0; k < parameter.slots.size(); ++k)
          registers_.Put(parameter.slots[k], k ? value.high : value.low);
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
  std::string Fault(const Export& e, uint32_t after) const {
    if (!(after & (kInvalid | (options_.overflow ? kOverflow : 0)))) return "";
    bool nan = false, infinite = false, floating = false;
    for (const Placed& a : placed_) {
      const Type& type = *e.parameters[a.parameter].type;
      if (type.kind != 'f' && type.kind != 'h') continue;
      floating |= a.elements > 0;
      for (size_t k = 0; k < a.elements; ++k) {
        uint64_t bits = 0;
        std::memcpy(&bits, a.data + k * type.PartSize(), type.PartSize());
        nan |= IsNanPart(type, bits), infinite |= IsInfinitePart(type, bits);
      }
    }
    std::string what;
    if ((after & kInvalid) && !nan) what += ": invalid with no NaN output";
    if (options_.overflow && (after & kOverflow) && floating && !infinite) what += ": overflow with no infinite output";
    if (!what.empty()) {
      char text[32];
      std::snprintf(text, sizeof text, " (flags 0x%02x)", after);
      what += text;
    }
    return what;
  }

  std::string Describe(const Export& e, int64_t len, int inPlace, const Mode& mode, const std::string& what) const {
    char text[160];
    std::snprintf(text, sizeof text, "%s len %lld%s, %s mode", e.name.c_str(), (long long)len,
                  inPlace ? " in place" : "", mode.name);
    return text + text_ + what;
  }

  const Options& options_;
  std::vector<uint8_t> arrays_[kMaxArrays], scratch_;
  std::vector<Placed> placed_;
  Registers registers_;
  std::string text_;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  const std::vector<Export> exports = ReadExports(options.include);
  void* const library = Open(options.library);
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(signal, OnFault);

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
              options.allModes ? int(std::size(kModes)) : 2, skipped, reported);
  return reported ? 1 : 0;
}
