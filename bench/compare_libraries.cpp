// Loads two builds of the library side by side and calls every export that both have with the same arguments: each
// length from 1 to 300, 1000 and 1023, each start from 0 to 7 elements past a page, in place where the header allows
// it, on data full of NaN payloads, zeros of both signs, subnormals and infinities, under the default floating-point
// mode and under DAZ and FTZ; then once at each length with every array ending where an unreadable page begins, and
// once with each pointer null. It reports every call whose result code, outputs (the whole of each array, so that a
// write past the end shows too), floating-point flags or fault differ, and every fault, and exits with 1 if there was
// any.
//
//   compare_libraries [--include DIR] [--only REGEX] [--lengths LIST] [--modes all] [--show N] OLD.so NEW.so
//
// --show sets how many differences of each export are printed (5); the rest are counted.
//
// The prototypes are read from the first library's headers (DIR, or an include/ beside or above it). Every export is
// called through one pointer type that fills the six integer and eight vector argument registers and four stack
// slots: the x86-64 calling convention passes any prototype of that many arguments in those places, so one caller
// serves every shape. What it cannot call (records, arrays of pointers, integer parameters whose meaning it does not
// know) it skips, and lists by family.
#include <dlfcn.h>
#include <immintrin.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "bench/exports.h"

namespace {

using namespace exports;

// The bits of one number of `kind` and `size` bytes. One in `rarity` is a special value; of the rest one in four is a
// small multiple of one half, where rounding ties live.
uint64_t Number(Random& random, char kind, int size, uint64_t rarity) {
  const bool special = rarity && random.Below(rarity) == 0;
  if (kind == 'f' && size == 4) {
    static const uint32_t specials[] = {0x00000000, 0x80000000, 0x7f800000, 0xff800000, 0x7fc00000,
                                        0xffc00001, 0x7fa5a5a5, 0x7fc12345, 0x00000001, 0x807fffff,
                                        0x00400000, 0x00800000, 0x7f7fffff, 0x3f800000, 0xbf800000};
    if (special) return specials[random.Below(std::size(specials))];
    if (random.Below(4) == 0) return BitsOf((int(random.Below(129)) - 64) * 0.5f);
    return (random.Next() & 0x807fffff) | uint32_t(127 - 24 + random.Below(49)) << 23;
  }
  if (kind == 'f') {
    static const uint64_t specials[] = {0,
                                        1ull << 63,
                                        0x7ff0000000000000,
                                        0xfff0000000000000,
                                        0x7ff8000000000000,
                                        0xfff8000000000001,
                                        0x7ff4a5a5a5a5a5a5,
                                        0x7ff8123456789abc,
                                        1,
                                        0x800fffffffffffff,
                                        0x0008000000000000,
                                        0x0010000000000000,
                                        0x7fefffffffffffff,
                                        0x3ff0000000000000,
                                        0xbff0000000000000};
    if (special) return specials[random.Below(std::size(specials))];
    if (random.Below(4) == 0) return BitsOf((int(random.Below(129)) - 64) * 0.5);
    return (random.Next() & 0x800fffffffffffff) | uint64_t(1023 - 40 + random.Below(81)) << 52;
  }
  if (kind == 'h') {
    static const uint16_t specials[] = {0x0000, 0x8000, 0x7c00, 0xfc00, 0x7e00, 0x7d01, 0x0001, 0x83ff, 0x3c00};
    if (special) return specials[random.Below(std::size(specials))];
    return (random.Next() & 0x83ff) | (15 - 8 + random.Below(17)) << 10;
  }
  const int bits = 8 * size;
  const uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1, top = 1ull << (bits - 1);
  if (special) {
    const uint64_t signedSpecials[] = {0, 1, mask, top, top - 1, top + 1, top - 2};  // 0 1 -1 min max min+1 max-1
    const uint64_t unsignedSpecials[] = {0, 1, 2, mask, mask - 1, top, top - 1};
    return (kind == 'i' ? signedSpecials : unsignedSpecials)[random.Below(7)];
  }
  if (random.Below(2)) return random.Next() & mask;
  const int64_t small = kind == 'i' ? int64_t(random.Below(601)) - 300 : int64_t(random.Below(301));
  return uint64_t(small) & mask;
}

// Numbers of each kind, size and rarity of special values, made once: a call's data is a stretch of them that begins at
// a random element.
class Pools {
 public:
  static constexpr uint64_t kRarities[] = {0, 32, 8, 2};

  const uint8_t* Stretch(Random& random, char kind, int size, int rarity, size_t count) {
    std::vector<uint8_t>& pool = pools_[{kind, size, rarity}];
    if (pool.empty()) {
      pool.resize(kElements * size);
      Random own{Hash(std::string(1, kind), size * 4 + rarity)};
      for (size_t n = 0; n < kElements; ++n) {
        const uint64_t bits = Number(own, kind, size, kRarities[rarity]);
        std::memcpy(&pool[n * size], &bits, size);  // little-endian
      }
    }
    return &pool[random.Below(kElements - count) * size];
  }

 private:
  static constexpr size_t kElements = 1 << 17;  // more than any array holds
  std::map<std::tuple<char, int, int>, std::vector<uint8_t>> pools_;
};

// A few values for each scalar parameter, as the bits that its register holds.

std::vector<Scalar> Values(const Parameter& p, const Parameter* firstArray) {
  std::vector<Scalar> values;
  switch (p.kind) {
    case Kind::kStride:
      for (const int64_t s : {1, 3}) values.push_back({uint64_t(s * firstArray->type->size)});
      return values;
    case Kind::kChoice:
      for (const int64_t v : p.values) values.push_back({uint64_t(v)});
      return values;
    default:
      break;
  }
  const Type& type = *p.type;
  const int part = type.PartSize();
  std::vector<uint64_t> numbers;
  if (type.kind == 'f' && part == 4) {
    for (const float v : {0.75f, -2.5f, -0.0f, 1e-40f, 1e30f}) numbers.push_back(BitsOf(v));
    numbers.push_back(0x7f800000), numbers.push_back(0x7fc00000);
  } else if (type.kind == 'f') {
    for (const double v : {0.75, -2.5, -0.0, 1e-310, 1e300}) numbers.push_back(BitsOf(v));
    numbers.push_back(0x7ff0000000000000), numbers.push_back(0x7ff8000000000000);
  } else {
    const int bits = 8 * part;
    const uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1, top = 1ull << (bits - 1);
    for (const uint64_t v : {uint64_t(0), uint64_t(1), uint64_t(7), uint64_t(-1000), mask, top, top - 1})
      numbers.push_back(v & mask);
  }
  const size_t n = numbers.size();
  for (size_t i = 0; i < n; ++i) values.push_back(Pack(type, numbers[i], numbers[(i + 3) % n]));
  return values;
}

struct Mode {
  const char* name;
  uint32_t mxcsr;
};
constexpr Mode kDefaultModes[] = {{"default", 0x1f80}, {"DAZ+FTZ", 0x9fc0}};
constexpr Mode kAllModes[] = {{"default", 0x1f80},  {"DAZ+FTZ", 0x9fc0}, {"DAZ", 0x1fc0},        {"FTZ", 0x9f80},
                              {"downward", 0x3f80}, {"upward", 0x5f80},  {"toward zero", 0x7f80}};

// Runs `call` with `registers` under `mxcsr`, its flags clear; returns the result and leaves the MXCSR it left in
// `after`.
// A call that faults returns kCrashed, and the comparison goes on.
constexpr int kCrashed = INT32_MIN;
sigjmp_buf crash;
volatile sig_atomic_t calling = 0;
void OnCrash(int signal) {
  if (calling) siglongjmp(crash, signal);
  _exit(128 + signal);
}

__attribute__((noinline)) int Run(Call call, const Registers& registers, uint32_t mxcsr, uint32_t& after) {
  volatile uint32_t saved;
  asm volatile("stmxcsr %0" : "=m"(saved));
  if (sigsetjmp(crash, 1)) {
    calling = 0;
    after = 0;
    asm volatile("ldmxcsr %0" : : "m"(saved) : "memory");
    return kCrashed;
  }
  calling = 1;
  asm volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory");
  const int result = Invoke(call, registers);
  asm volatile("stmxcsr %0" : "=m"(after) : : "memory");
  calling = 0;
  asm volatile("ldmxcsr %0" : : "m"(saved) : "memory");
  return result;
}

constexpr int kMaxLength = 1023;
// 4·len + 72 elements of 16 bytes and 7 to spare, in whole pages.
constexpr size_t kArrayBytes = ((4 * kMaxLength + 72 + 8) * 16 + 4095) / 4096 * 4096;
constexpr size_t kScratchBytes = 1 << 21;
constexpr int kMaxArrays = 8;

// The memory of one library's calls: an array per pointer parameter, each followed by a page that may not be touched,
// and one work buffer.
struct Arena {
  std::vector<uint8_t*> arrays;
  uint8_t* scratch;
  Arena() : arrays(kMaxArrays) {
    for (auto& a : arrays) {
      a = static_cast<uint8_t*>(
          mmap(nullptr, kArrayBytes + 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
      if (a == MAP_FAILED || mprotect(a + kArrayBytes, 4096, PROT_NONE)) std::perror("mmap"), std::exit(2);
    }
    scratch = static_cast<uint8_t*>(std::aligned_alloc(4096, kScratchBytes));
  }
};

struct Options {
  std::filesystem::path include;
  std::regex only{""};
  std::vector<int64_t> lengths;
  bool allModes = false;
  int show = 5;
  const char *oldPath = nullptr, *newPath = nullptr;
};

Options Parse(int argc, char** argv) {
  Options o;
  o.lengths = ParseLengths("-1-300,1000,1023", kMaxLength);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--include" && i + 1 < argc) {
      o.include = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      o.only = std::regex(argv[++i]);
    } else if (arg == "--lengths" && i + 1 < argc) {
      o.lengths = ParseLengths(argv[++i], kMaxLength);
    } else if (arg == "--show" && i + 1 < argc) {
      o.show = std::atoi(argv[++i]);
    } else if (arg == "--modes" && i + 1 < argc && std::string(argv[i + 1]) == "all") {
      o.allModes = true, ++i;
    } else if (!o.oldPath) {
      o.oldPath = argv[i];
    } else if (!o.newPath) {
      o.newPath = argv[i];
    } else {
      o.oldPath = nullptr;
      break;
    }
  }
  if (!o.oldPath || !o.newPath) {
    std::fprintf(
        stderr,
        "usage: %s [--include DIR] [--only REGEX] [--lengths 1-300,1000] [--modes all] [--show N] OLD.so NEW.so\n",
        argv[0]);
    std::exit(2);
  }
  if (o.include.empty()) o.include = IncludeBeside(o.oldPath);
  if (o.include.empty()) std::fprintf(stderr, "no include/veks beside %s; give --include\n", o.oldPath), std::exit(2);
  return o;
}

// " name(n)", or " name" where n is 1 and may go without. (Built by snprintf, where concatenation makes GCC 12 warn of
// a restrict fault that is not there.)
std::string Counted(const std::string& name, long n, bool bare) {
  char text[256];
  std::snprintf(text, sizeof text, bare && n == 1 ? " %s" : " %s(%ld)", name.c_str(), n);
  return text;
}

struct Tally {
  long calls = 0, differences = 0;
  std::string differing;  // each export that differed, with its count
};

// One call of `e` in both libraries; prints what differs.
class Comparer {
 public:
  Comparer(const Options& options) : options_(options) {}

  void Compare(const Export& e, Call oldCall, Call newCall, Tally& tally) {
    std::vector<std::vector<Scalar>> scalars;
    const Parameter* firstArray = nullptr;
    for (const Parameter& p : e.parameters)
      if (p.kind == Kind::kArray && !firstArray) firstArray = &p;
    size_t product = 1, widest = 1;
    for (const Parameter& p : e.parameters) {
      const bool scalar = p.kind == Kind::kValue || p.kind == Kind::kChoice || p.kind == Kind::kStride;
      scalars.push_back(scalar ? Values(p, firstArray) : std::vector<Scalar>{{0}});
      product *= scalars.back().size(), widest = std::max(widest, scalars.back().size());
    }
    // Every combination of a few values, or, where that is too many, each value of each parameter once.
    const size_t combinations = product <= 16 ? product : widest;
    const bool unsignedLength = std::any_of(e.parameters.begin(), e.parameters.end(), [](const Parameter& p) {
      return p.kind == Kind::kLength && p.type->kind == 'u';
    });
    int reported = 0;
    const auto& modes = options_.allModes ? std::vector<Mode>(std::begin(kAllModes), std::end(kAllModes))
                                          : std::vector<Mode>(std::begin(kDefaultModes), std::end(kDefaultModes));
    for (const Mode& mode : modes)
      for (const int64_t len : options_.lengths) {
        if (len < 0 && unsignedLength) continue;
        for (int offset = 0; offset < 8; ++offset)
          for (int inPlace = 0; inPlace <= (e.aliasable ? 1 : 0); ++inPlace)
            for (size_t c = 0; c < combinations; ++c) {
              std::vector<size_t> pick(scalars.size());
              for (size_t k = 0; k < scalars.size(); ++k)
                pick[k] = product <= 16 ? c % scalars[k].size() : (c * (2 * k + 1) + k) % scalars[k].size();
              if (product <= 16)
                for (size_t k = 0, stride = 1; k < scalars.size(); stride *= scalars[k++].size())
                  pick[k] = c / stride % scalars[k].size();
              Try({e, len, offset, inPlace != 0, mode, pick}, scalars, oldCall, newCall, tally, reported);
            }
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
    const std::string difference = Run2(call, oldCall, newCall);
    if (difference.empty()) return;
    ++tally.differences;
    if (++reported <= options_.show) std::printf("%s\n", difference.c_str());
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
    const size_t room = 4 * std::max<int64_t>(call.len, 0) + 72;
    Random random{Hash(e.name, call.len * 131 + call.offset * 7 + call.inPlace + call.pick.size())};
    for (const size_t p : call.pick) random.state = random.state * 31 + p;
    const int rarity = int(random.Below(std::size(Pools::kRarities)));
    // The source that an in-place call writes over: the first of the first writable array's type.
    int alias = -1, aliased = -1;
    if (call.inPlace) {
      for (size_t p = 0; p < e.parameters.size() && alias < 0; ++p)
        if (e.parameters[p].kind == Kind::kArray && e.parameters[p].writable) alias = int(p);
      for (size_t p = 0; alias >= 0 && p < e.parameters.size() && aliased < 0; ++p)
        if (e.parameters[p].kind == Kind::kArray && !e.parameters[p].writable &&
            e.parameters[p].type == e.parameters[alias].type)
          aliased = int(p);
      if (aliased < 0 || aliased > alias) return false;
    }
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
        for (size_t k = 0; k < parameter.slots.size(); ++k)
          old_.Put(parameter.slots[k], k ? value.high : value.low),
              new_.Put(parameter.slots[k], k ? value.high : value.low);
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
      if (parameter.kind == Kind::kValue || parameter.kind == Kind::kChoice || parameter.kind == Kind::kStride) {
        std::snprintf(text, sizeof text, ", %s 0x%llx", parameter.name.c_str(), (unsigned long long)scalarText_.at(p));
        description += text;
      }
    }
    return description;
  }

  std::string Run2(const Trial& call, Call oldCall, Call newCall) {
    uint32_t oldAfter, newAfter;
    const int oldResult = Run(oldCall, old_, call.mode.mxcsr, oldAfter);
    const int newResult = Run(newCall, new_, call.mode.mxcsr, newAfter);
    char text[256];
    if (oldResult == kCrashed || newResult == kCrashed) {
      // A fault is reported even where both builds have it.
      return Describe(call) + (oldResult != kCrashed   ? ": faults now"
                               : newResult != kCrashed ? ": no longer faults"
                                                       : ": faults in both");
    }
    if (oldResult != newResult) {
      std::snprintf(text, sizeof text, ": result %d, now %d", oldResult, newResult);
      return Describe(call) + text;
    }
    if (oldAfter != newAfter) {
      std::snprintf(text, sizeof text, ": MXCSR 0x%04x after the call, now 0x%04x", oldAfter, newAfter);
      return Describe(call) + text;
    }
    for (const auto& a : arrays_) {
      const uint8_t *o = oldArena_.arrays[a.slot] + a.start, *n = newArena_.arrays[a.slot] + a.start;
      if (!std::memcmp(o, n, a.bytes)) continue;
      const Parameter& parameter = call.e.parameters[a.parameter];
      const size_t size = parameter.type->PartSize();
      size_t at = 0;
      while (!std::memcmp(o + at, n + at, size)) at += size;
      uint64_t was = 0, is = 0;
      std::memcpy(&was, o + at, size), std::memcpy(&is, n + at, size);
      std::snprintf(text, sizeof text, ": %s part %zu (element %zu) 0x%llx, now 0x%llx", parameter.name.c_str(),
                    at / size, at / parameter.type->size, (unsigned long long)was, (unsigned long long)is);
      return Describe(call) + text;
    }
    return "";
  }

  struct Placed {
    int parameter, slot;
    size_t start, bytes;
  };
  const Options& options_;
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
  signal(SIGSEGV, OnCrash), signal(SIGBUS, OnCrash), signal(SIGFPE, OnCrash), signal(SIGILL, OnCrash);

  Comparer comparer(options);
  Tally tally;
  long compared = 0, missing = 0;
  std::map<std::string, std::map<std::string, int>> skipped;  // reason -> family -> exports
  for (const Export& e : exports) {
    if (!std::regex_search(e.name, options.only)) continue;
    if (!e.skip.empty()) {
      ++skipped[e.skip][e.family];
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
    ++compared;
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
  if (!tally.differing.empty()) std::printf("differences in:%s\n", tally.differing.c_str());
  std::printf("%ld calls of %ld exports compared in %zu modes, %ld exports skipped, %ld missing: %ld differences\n",
              tally.calls, compared, options.allModes ? std::size(kAllModes) : std::size(kDefaultModes), skippedExports,
              missing, tally.differences);
  return tally.differences ? 1 : 0;
}
