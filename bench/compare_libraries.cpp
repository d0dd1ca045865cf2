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
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// An element type: `parts` numbers of `kind` ('f' floating, 'i' signed, 'u' unsigned, 'h' half) make one element.
struct Type {
  const char* name;
  int size;
  char kind;
  int parts;

  int PartSize() const { return size / parts; }
};
constexpr Type kTypes[] = {
    {"int8_t", 1, 'i', 1},   {"uint8_t", 1, 'u', 1},  {"int16_t", 2, 'i', 1}, {"uint16_t", 2, 'u', 1},
    {"int32_t", 4, 'i', 1},  {"uint32_t", 4, 'u', 1}, {"int", 4, 'i', 1},     {"int64_t", 8, 'i', 1},
    {"uint64_t", 8, 'u', 1}, {"float", 4, 'f', 1},    {"double", 8, 'f', 1},  {"Vek16f", 2, 'h', 1},
    {"Vek8sc", 2, 'i', 2},   {"Vek16sc", 4, 'i', 2},  {"Vek32sc", 8, 'i', 2}, {"Vek64sc", 16, 'i', 2},
    {"Vek32fc", 8, 'f', 2},  {"Vek64fc", 16, 'f', 2},
};
const Type* FindType(const std::string& name) {
  for (const Type& type : kTypes)
    if (name == type.name) return &type;
  return nullptr;
}

// The argument registers of the x86-64 calling convention, and the stack slots that are used here beyond them.
constexpr int kIntegerRegisters = 6, kVectorRegisters = 8, kStackSlots = 4;
enum Where { kInteger, kVector, kStack };
struct Slot {
  Where where;
  int index;
};

// An array of elements, a work buffer, the length, a stride in bytes, a number, or an int of a few known values.
enum class Kind { kArray, kScratch, kLength, kStride, kValue, kChoice };

// The int parameters whose meaning the name tells, with the values that they take here.
const std::map<std::string, std::vector<int64_t>> kChoices = {
    {"scaleFactor", {-7, -1, 0, 1, 4, 15, 31, 64}},  // every class: negative, zero, positive, beyond the type
    {"magnScaleFactor", {-3, 0, 2, 40}},
    {"phaseScaleFactor", {-3, 0, 5, 40}},
    {"count", {-1, 0, 1, 3, 7, 8, 15, 16, 31, 32, 63, 64}},  // of a shift
    {"maskSize", {-1, 1, 2, 3, 5, 16}},
    {"vDiv", {1, 3, -2, 0, 7, 32767}},
    {"srcBitOffset", {0, 1, 7, 12, -1}},  // counted modulo 8
    {"dstBitOffset", {0, 3, 7, 9}},
};

struct Parameter {
  Kind kind;
  const Type* type;  // of the element, or of the value
  std::string name;
  bool writable = false;
  std::vector<int64_t> values = {};  // of a choice
  std::vector<Slot> slots = {};
  int perLength = 1;  // elements of the array for each unit of the length
};

struct Export {
  std::string name, family;
  std::vector<Parameter> parameters = {};
  bool aliasable = false;  // dst may be a source of its type
  std::string skip = {};   // why it is not called
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string WithoutComments(std::string text) {
  text = std::regex_replace(text, std::regex(R"(/\*[\s\S]*?\*/)"), " ");
  text = std::regex_replace(text, std::regex(R"(//[^\n]*)"), " ");
  return std::regex_replace(text, std::regex(R"(#[^\n]*)"), " ");
}

using Enums = std::map<std::string, std::vector<int64_t>>;

// typedef enum VEK_INT32 { name = value, ... } Name;
void ReadEnums(const std::string& text, Enums& enums) {
  static const std::regex definition(R"(typedef\s+enum\s+\w*\s*\{([^}]*)\}\s*(\w+)\s*;)");
  for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it) {
    std::vector<int64_t>& values = enums[(*it)[2]];
    int64_t next = 0;
    std::stringstream entries((*it)[1].str());
    for (std::string entry; std::getline(entries, entry, ',');) {
      if (entry.find_first_not_of(" \t\n") == std::string::npos) continue;
      const size_t equals = entry.find('=');
      if (equals != std::string::npos) next = std::strtoll(entry.c_str() + equals + 1, nullptr, 0);
      values.push_back(next++);
    }
  }
}

std::string Family(const std::string& name) { return name.substr(4, name.find('_') - 4); }

Parameter Classify(std::string text, const Enums& enums, std::string& skip) {
  text = std::regex_replace(text, std::regex(R"(\*)"), " * ");
  std::vector<std::string> words;
  std::stringstream split(text);
  for (std::string word; split >> word;) words.push_back(word);
  Parameter parameter{Kind::kValue, nullptr, words.empty() ? "" : words.back()};
  if (words.size() < 2) return skip = "an unnamed parameter", parameter;
  words.pop_back();
  const bool constant = words.front() == "const";
  if (constant) words.erase(words.begin());
  const long stars = std::count(words.begin(), words.end(), "*");
  const std::string base = words.front();
  if (words.size() != size_t(stars) + 1) return skip = "a parameter of type " + text, parameter;
  parameter.type = FindType(base);
  const std::string& name = parameter.name;
  if (stars == 1 && parameter.type) {
    parameter.writable = !constant;
    const bool scratch = base == "uint8_t" && !constant && (name == "buffer" || name == "work" || name == "pBuffer");
    parameter.kind = scratch ? Kind::kScratch : Kind::kArray;
  } else if (stars > 0) {
    skip = stars > 1 ? "arrays of pointers" : "records of type " + base;
  } else if (enums.count(base)) {
    // Each named value, and one without a name.
    parameter.kind = Kind::kChoice;
    parameter.type = FindType("int");
    parameter.values = enums.at(base);
    parameter.values.push_back(*std::max_element(parameter.values.begin(), parameter.values.end()) + 1);
  } else if (!parameter.type) {
    skip = "a parameter of type " + base;
  } else if ((name == "len" || name == "lenDst") && (base == "int" || base == "int64_t" || base == "uint32_t")) {
    parameter.kind = Kind::kLength;
  } else if (base == "int" && kChoices.count(name)) {
    parameter.kind = Kind::kChoice;
    parameter.values = kChoices.at(name);
  } else if (name == "srcStride") {
    parameter.kind = Kind::kStride;
  } else if (base == "int") {
    skip = "an int " + name;  // a count, an order or a size, with rules of its own
  }
  return parameter;
}

// Where the convention puts each eightbyte of an argument: in the next integer or vector register of its class while
// the whole argument fits, else in the next slot of the stack. False if the stack slots run out.
bool Lay(std::vector<Parameter>& parameters) {
  int used[3] = {};
  const int limit[3] = {kIntegerRegisters, kVectorRegisters, kStackSlots};
  for (Parameter& p : parameters) {
    const bool array = p.kind == Kind::kArray || p.kind == Kind::kScratch;
    const int eightbytes = array ? 1 : (p.type->size + 7) / 8;
    Where where = !array && p.type->kind == 'f' ? kVector : kInteger;
    if (used[where] + eightbytes > limit[where]) where = kStack;
    if (used[where] + eightbytes > limit[where]) return false;
    for (int k = 0; k < eightbytes; ++k) p.slots.push_back({where, used[where]++});
  }
  return true;
}

std::vector<Export> ReadExports(const std::filesystem::path& include) {
  std::vector<std::string> texts;
  Enums enums;
  for (const auto& entry : std::filesystem::directory_iterator(include / "veks")) {
    texts.push_back(ReadFile(entry.path()));
    ReadEnums(WithoutComments(texts.back()), enums);
  }
  static const std::regex prototype(R"((\w+)\s*\*?\s*\b(veks\w+)\s*\(([^;]*)\)\s*;)");
  static const std::regex sharing(R"(dst may be (src|a source|one of the sources)|are the same or do not overlap)");
  std::vector<Export> exports;
  for (const std::string& raw : texts) {
    // The rule for aliasing stands in the header's first comment.
    const std::string head = raw.substr(0, raw.find("*/"));
    const bool aliasable = std::regex_search(std::regex_replace(head, std::regex(R"(\s*\n\s*\*\s*)"), " "), sharing);
    const std::string text = WithoutComments(raw);
    for (std::sregex_iterator it(text.begin(), text.end(), prototype), end; it != end; ++it) {
      Export e{(*it)[2], Family((*it)[2])};
      e.aliasable = aliasable;
      if ((*it)[1] != "VekResult") e.skip = "no result code";
      std::stringstream list((*it)[3].str());
      for (std::string text; e.skip.empty() && std::getline(list, text, ',');)
        e.parameters.push_back(Classify(text, enums, e.skip));
      // The 24-bit formats travel as three bytes an element.
      if (std::regex_search(e.name, std::regex("24[su]")))
        for (Parameter& p : e.parameters)
          if (p.type && std::string(p.type->name) == "uint8_t") p.perLength = 3;
      if (e.skip.empty()) {
        const long lengths = std::count_if(e.parameters.begin(), e.parameters.end(),
                                           [](const Parameter& p) { return p.kind == Kind::kLength; });
        if (lengths != 1) e.skip = lengths ? "two lengths" : "no length";
        if (std::none_of(e.parameters.begin(), e.parameters.end(),
                         [](const Parameter& p) { return p.kind == Kind::kArray; }))
          e.skip = "no array";
        if (e.skip.empty() && !Lay(e.parameters)) e.skip = "too many arguments";
      }
      exports.push_back(std::move(e));
    }
  }
  std::sort(exports.begin(), exports.end(), [](const Export& a, const Export& b) { return a.name < b.name; });
  return exports;
}

// Every shape of call, as the registers see it.
using Call = int (*)(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, __m128, __m128, __m128, __m128, __m128,
                     __m128, __m128, __m128, int64_t, int64_t, int64_t, int64_t);

// A namespace of its own for each build, so that two libraries of one soname, and their libvekcore, load side by side.
void* Open(const char* path) {
  void* handle = dlmopen(LM_ID_NEWLM, path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) std::fprintf(stderr, "%s\n", dlerror()), std::exit(2);
  return handle;
}

// SplitMix64: the same stream for the same seed, on every run.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  uint64_t Below(uint64_t n) { return Next() % n; }
};

uint64_t Hash(const std::string& text, uint64_t seed) {
  for (const char c : text) seed = (seed ^ uint8_t(c)) * 0x100000001B3;
  return seed;
}

template <class T>
uint64_t BitsOf(T value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);  // little-endian
  return bits;
}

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
struct Scalar {
  uint64_t low, high = 0;  // the two eightbytes of a 16-byte value
};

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
  for (size_t i = 0; i < n; ++i) {
    const uint64_t re = numbers[i], im = numbers[(i + 3) % n];
    if (type.parts == 1) {
      // A narrow integer travels extended to 32 bits, as the convention asks of the caller.
      const int bits = 8 * part;
      const bool negative = type.kind == 'i' && bits < 64 && (re >> (bits - 1) & 1);
      values.push_back({negative ? re | ~((1ull << bits) - 1) : re});
    } else if (part == 8) {
      values.push_back({re, im});
    } else {
      values.push_back({re | im << (8 * part)});
    }
  }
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

__attribute__((noinline)) int Run(Call call, const int64_t* g, const __m128* v, const int64_t* s, uint32_t mxcsr,
                                  uint32_t& after) {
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
  const int result =
      call(g[0], g[1], g[2], g[3], g[4], g[5], v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], s[0], s[1], s[2], s[3]);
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

std::vector<int64_t> ParseLengths(const std::string& list) {
  std::vector<int64_t> lengths;
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');) {
    const size_t dash = item.find('-', 1);
    const int64_t first = std::stoll(item),
                  last = dash == std::string::npos ? first : std::stoll(item.substr(dash + 1));
    for (int64_t n = first; n <= std::min<int64_t>(last, kMaxLength); ++n) lengths.push_back(n);
  }
  return lengths;
}

Options Parse(int argc, char** argv) {
  Options o;
  o.lengths = ParseLengths("-1-300,1000,1023");
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--include" && i + 1 < argc) {
      o.include = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      o.only = std::regex(argv[++i]);
    } else if (arg == "--lengths" && i + 1 < argc) {
      o.lengths = ParseLengths(argv[++i]);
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
  if (o.include.empty()) {
    const auto dir = std::filesystem::absolute(o.oldPath).parent_path();
    for (const auto& candidate : {dir / "include", dir.parent_path() / "include", dir / "../../include"})
      if (std::filesystem::exists(candidate / "veks")) o.include = candidate;
    if (o.include.empty()) std::fprintf(stderr, "no include/veks beside %s; give --include\n", o.oldPath), std::exit(2);
  }
  return o;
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
    if (reported) tally.differing += " " + e.name.substr(4) + "(" + std::to_string(reported) + ")";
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
    const int oldResult = Run(oldCall, old_.ints.data(), old_.vecs, old_.stack, call.mode.mxcsr, oldAfter);
    const int newResult = Run(newCall, new_.ints.data(), new_.vecs, new_.stack, call.mode.mxcsr, newAfter);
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

  struct Registers {
    std::array<int64_t, kIntegerRegisters> ints;
    __m128 vecs[kVectorRegisters];
    int64_t stack[kStackSlots];

    void Clear() {
      ints.fill(0), std::fill(std::begin(vecs), std::end(vecs), _mm_setzero_ps()), std::fill_n(stack, kStackSlots, 0);
    }
    void Put(Slot slot, uint64_t bits) {
      if (slot.where == kVector)
        vecs[slot.index] = _mm_castsi128_ps(_mm_cvtsi64_si128(int64_t(bits)));
      else
        (slot.where == kInteger ? ints.data() : stack)[slot.index] = int64_t(bits);
    }
  };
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
    for (const auto& [family, n] : families)
      list += " " + family + (n > 1 ? "(" + std::to_string(n) + ")" : ""), count += n;
    std::printf("skipped %d for %s:%s\n", count, reason.c_str(), list.c_str());
    skippedExports += count;
  }
  if (!tally.differing.empty()) std::printf("differences in:%s\n", tally.differing.c_str());
  std::printf("%ld calls of %ld exports compared in %zu modes, %ld exports skipped, %ld missing: %ld differences\n",
              tally.calls, compared, options.allModes ? std::size(kAllModes) : std::size(kDefaultModes), skippedExports,
              missing, tally.differences);
  return tally.differences ? 1 : 0;
}
