// What both of the tools that load two builds of the library side by side need: the prototypes of the exports, read
// from the headers at run time; one pointer type through which any of them is called; and the registers of a call.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace exports {

// An element type: `parts` numbers of `kind` ('f' floating, 'i' signed, 'u' unsigned, 'h' half) make one element.
struct Type {
  const char* name;
  int size;
  char kind;
  int parts;

  int PartSize() const { return size / parts; }
};
const Type* FindType(const std::string& name);

// The argument registers of the x86-64 calling convention, and the stack slots that are used here beyond them.
constexpr int kIntegerRegisters = 6, kVectorRegisters = 8, kStackSlots = 4;
enum Where { kInteger, kVector, kStack };
struct Slot {
  Where where;
  int index;
};

// An array of elements, a work buffer, the length, a stride in bytes, a number, an int of a few known values, or a
// record of the library's own type (`stars` 2: where an Init stores the record's address).
enum class Kind { kArray, kScratch, kLength, kStride, kValue, kChoice, kRecord };

struct Parameter {
  Kind kind;
  const Type* type;  // of the element, or of the value
  std::string name;
  bool writable = false;
  std::vector<int64_t> values = {};  // of a choice
  std::vector<Slot> slots = {};
  int perLength = 1;  // elements of the array for each unit of the length
  int stars = 0;      // of a pointer: 1, or 2 for the address of one
};

struct Export {
  std::string name, family;
  std::vector<Parameter> parameters = {};
  bool aliasable = false;  // dst may be a source of its type
  std::string skip = {};   // why the plain comparison does not call it
  bool laid = false;       // every parameter is understood and has its place in the registers
};

// A parameter that a call gives one of a few values: a number, a choice or a stride.
inline bool IsScalar(const Parameter& p) {
  return p.kind == Kind::kValue || p.kind == Kind::kChoice || p.kind == Kind::kStride;
}

// Whether the length of `e` is unsigned, and so never negative.
inline bool HasUnsignedLength(const Export& e) {
  return std::any_of(e.parameters.begin(), e.parameters.end(),
                     [](const Parameter& p) { return p.kind == Kind::kLength && p.type->kind == 'u'; });
}

// Elements that each array of a call holds beyond those that the call may touch, so that a write past its end lands in
// memory that is compared.
constexpr int64_t kSpareElements = 72;

// Elements that each array of a call at length `len` holds: 4·len, more than any export touches, and the spare ones.
constexpr size_t Room(int64_t len) { return size_t(4 * std::max<int64_t>(len, 0) + kSpareElements); }
// Bytes that hold an array of a call at any length up to `longest`, starting up to 7 elements in: Room and 8 more
// elements of 16 bytes, in whole pages.
constexpr size_t ArrayBytes(int64_t longest) { return ((Room(longest) + 8) * 16 + 4095) / 4096 * 4096; }
// Bytes of the work buffer of a call.
constexpr size_t kScratchBytes = 1 << 21;

// The first array of `e`, whose elements a stride counts in; null if it has none.
inline const Parameter* FirstArray(const Export& e) {
  for (const Parameter& p : e.parameters)
    if (p.kind == Kind::kArray) return &p;
  return nullptr;
}

// Every export declared in include/veks/*.h, sorted by name; `skip` says why one cannot be called.
std::vector<Export> ReadExports(const std::filesystem::path& include);

// The include/ beside or above a library, or an empty path.
std::filesystem::path IncludeBeside(const char* library);
// `given`, or else the include/ beside or above the library, or else `fallback`; exits if there is none.
std::filesystem::path IncludeOrExit(const std::filesystem::path& given, const char* library,
                                    const std::filesystem::path& fallback = {});

// A list such as 1-300,1000: its lengths, none above `longest`.
std::vector<int64_t> ParseLengths(const std::string& list, int64_t longest);

// Every shape of call, as the registers see it.
using Call = int (*)(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, __m128, __m128, __m128, __m128, __m128,
                     __m128, __m128, __m128, int64_t, int64_t, int64_t, int64_t);

// A namespace of its own for each build, so that two libraries of one soname, and their libvekcore, load side by side.
// Exits if the library cannot be loaded.
void* Open(const char* path);

// The value of a named constant of the headers' enumerations, such as vekElementType32f; false if there is none.
bool EnumValue(const std::string& name, int64_t& value);

// The bits that a register holds for a scalar argument.
struct Scalar {
  uint64_t low, high = 0;  // the two eightbytes of a 16-byte value
};
// A value of `type` from the bits of its real and imaginary parts.
Scalar Pack(const Type& type, uint64_t re, uint64_t im);

// The arguments of one call, in the places that the convention reads them from.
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
  // A scalar argument: its low eightbyte in the parameter's first place, the high one in the second, if it has one.
  void Put(const Parameter& p, Scalar value) {
    for (size_t k = 0; k < p.slots.size(); ++k) Put(p.slots[k], k ? value.high : value.low);
  }
};

inline int Invoke(Call call, const Registers& r) {
  const int64_t *g = r.ints.data(), *s = r.stack;
  const __m128* v = r.vecs;
  return call(g[0], g[1], g[2], g[3], g[4], g[5], v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], s[0], s[1], s[2],
              s[3]);
}

// The parameter that an in-place call writes over, the first writable array, and the source whose array it takes, the
// first read-only one of the same type before it: false if the export has no such pair.
bool InPlacePair(const Export& e, int& written, int& source);

// The scalar values that call c of `combinations` takes, one index for each parameter, of counts[k] values each: every
// combination where they make no more than 16, and each value of each parameter once otherwise.
size_t CountCombinations(const std::vector<size_t>& counts);
std::vector<size_t> PickCombination(const std::vector<size_t>& counts, size_t c);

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

inline uint64_t Hash(const std::string& text, uint64_t seed) {
  for (const char c : text) seed = (seed ^ uint8_t(c)) * 0x100000001B3;
  return seed;
}

template <class T>
uint64_t BitsOf(T value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);  // little-endian
  return bits;
}

}  // namespace exports
