#include "bench/comparing.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace exports {
namespace {

// The bits of the fraction of a floating-point number of `size` bytes.
constexpr int MantissaBits(int size) { return size == 8 ? 52 : size == 4 ? 23 : 10; }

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

}  // namespace

const uint8_t* Pools::Stretch(Random& random, char kind, int size, int rarity, size_t count) {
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

uint64_t FiniteNumber(Random& random, char kind, int size) {
  if (kind == 'f' || kind == 'h') {
    const int bits = 8 * size, mantissa = MantissaBits(size), top = bits - 1 - mantissa;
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

namespace {

// The values of a stride, one or three elements of the first array, or of a choice, each of its own; false for any
// other parameter.
bool FixedValues(const Parameter& p, const Parameter* firstArray, std::vector<Scalar>& values) {
  switch (p.kind) {
    case Kind::kStride:
      for (const int64_t s : {1, 3}) values.push_back({uint64_t(s * firstArray->type->size)});
      return true;
    case Kind::kChoice:
      for (const int64_t v : p.values) values.push_back({uint64_t(v)});
      return true;
    default:
      return false;
  }
}

// A value of `type` for each of `numbers`, which takes the number three further on as its imaginary part.
std::vector<Scalar> Paired(const Type& type, const std::vector<uint64_t>& numbers) {
  std::vector<Scalar> values;
  const size_t n = numbers.size();
  for (size_t i = 0; i < n; ++i) values.push_back(Pack(type, numbers[i], numbers[(i + 3) % n]));
  return values;
}

}  // namespace

std::vector<Scalar> Values(const Parameter& p, const Parameter* firstArray) {
  std::vector<Scalar> values;
  if (FixedValues(p, firstArray, values)) return values;
  const Type& type = *p.type;
  const int part = type.PartSize();
  std::vector<uint64_t> numbers;
  // Besides a few ordinary values, the edges of the range: a subnormal, the least normal and the largest finite
  // value, and 2^±(emax/2), whose squares lie at the bottom and near the top of the normal range.
  if (type.kind == 'f' && part == 4) {
    for (const float v : {0.75f, -2.5f, -0.0f, 1e-40f, 1e30f, 0x1p-126f, 0x1.fffffep+127f, 0x1p-63f, 0x1p+63f})
      numbers.push_back(BitsOf(v));
    numbers.push_back(0x7f800000), numbers.push_back(0x7fc00000);
  } else if (type.kind == 'f') {
    for (const double v : {0.75, -2.5, -0.0, 1e-310, 1e300, 0x1p-1022, 0x1.fffffffffffffp+1023, 0x1p-511, 0x1p+511})
      numbers.push_back(BitsOf(v));
    numbers.push_back(0x7ff0000000000000), numbers.push_back(0x7ff8000000000000);
  } else {
    const int bits = 8 * part;
    const uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1, top = 1ull << (bits - 1);
    for (const uint64_t v : {uint64_t(0), uint64_t(1), uint64_t(7), uint64_t(-1000), mask, top, top - 1})
      numbers.push_back(v & mask);
  }
  return Paired(type, numbers);
}

std::vector<Scalar> FiniteValues(const Parameter& p, const Parameter* firstArray, Random& random) {
  std::vector<Scalar> values;
  if (FixedValues(p, firstArray, values)) return values;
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
  return Paired(type, numbers);
}

Choices ChoicesOf(const Export& e, const std::function<std::vector<Scalar>(const Parameter&)>& valuesOf) {
  Choices choices;
  for (const Parameter& p : e.parameters) {
    choices.values.push_back(IsScalar(p) ? valuesOf(p) : std::vector<Scalar>{{0}});
    choices.counts.push_back(choices.values.back().size());
  }
  choices.combinations = CountCombinations(choices.counts);
  return choices;
}

namespace {

sigjmp_buf crash;
volatile sig_atomic_t calling = 0;
void OnCrash(int signal) {
  if (calling) siglongjmp(crash, signal);
  _exit(128 + signal);
}

}  // namespace

void CatchFaults() {
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(signal, OnCrash);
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

uint8_t* Guarded(size_t bytes) {
  auto* base = static_cast<uint8_t*>(
      mmap(nullptr, bytes + 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  if (base == MAP_FAILED || mprotect(base + bytes, 4096, PROT_NONE)) std::perror("mmap"), std::exit(2);
  return base;
}

Special SpecialOf(uint64_t bits, char kind, size_t size) {
  if (kind != 'f' && kind != 'h') return Special::kNone;
  const int sign = 8 * int(size) - 1, mantissa = MantissaBits(int(size));
  const uint64_t magnitude = bits & ((1ull << sign) - 1), infinity = ((1ull << (sign - mantissa)) - 1) << mantissa;
  return magnitude > infinity ? Special::kNan : magnitude == infinity ? Special::kInfinite : Special::kNone;
}

std::string FalseFlags(uint32_t flags, const Outputs& outputs, bool overflowToInfinity) {
  std::string what;
  if ((flags & mx::kInvalidFlag) && !outputs.nan) what += ": invalid with no NaN output";
  if (overflowToInfinity && (flags & mx::kOverflowFlag) && outputs.floating && !outputs.infinite && !outputs.nan)
    what += ": overflow with no infinite or NaN output";
  if (what.empty()) return what;
  char text[32];
  std::snprintf(text, sizeof text, " (flags 0x%02x)", flags & mx::kFlags);
  return what + text;
}

bool OverflowsToInfinity(uint32_t mxcsr, int64_t rounding) {
  int64_t even = -1, away = -1;
  EnumValue("vekRoundingNearestEven", even), EnumValue("vekRoundingHalfAwayFromZero", away);
  return (mxcsr & mx::kRounding) == mx::kNearest && (rounding < 0 || rounding == even || rounding == away);
}

namespace {

std::string ResultDifference(int oldResult, int newResult) {
  // A fault is reported even where both builds have it.
  if (oldResult == kCrashed || newResult == kCrashed)
    return oldResult != kCrashed ? ": faults now" : newResult != kCrashed ? ": no longer faults" : ": faults in both";
  if (oldResult == newResult) return "";
  char text[64];
  std::snprintf(text, sizeof text, ": result %d, now %d", oldResult, newResult);
  return text;
}

std::string FlagDifference(uint32_t oldAfter, uint32_t newAfter, Apart& apart) {
  if (apart.fewerFlags && FewerFlagsOnly(oldAfter, newAfter)) return ++apart.fewer, "";
  if (oldAfter == newAfter) return "";
  char text[64];
  std::snprintf(text, sizeof text, ": MXCSR 0x%04x after the call, now 0x%04x", oldAfter, newAfter);
  return text;
}

// The first part of two arrays of `type` that differs, as ": name part ...", or "" where they agree. With
// `skipNans`, a part that is a NaN in both is passed over, and `nans` tells whether there was one.
std::string ArrayDifference(const uint8_t* o, const uint8_t* n, size_t bytes, const Type& type, const std::string& name,
                            bool skipNans, bool& nans) {
  if (!std::memcmp(o, n, bytes)) return "";
  const size_t size = type.PartSize();
  for (size_t at = 0; at < bytes; at += size) {
    if (!std::memcmp(o + at, n + at, size)) continue;
    uint64_t was = 0, is = 0;
    std::memcpy(&was, o + at, size), std::memcpy(&is, n + at, size);
    if (skipNans && SpecialOf(was, type.kind, size) == Special::kNan &&
        SpecialOf(is, type.kind, size) == Special::kNan) {
      nans = true;
      continue;
    }
    char text[256];
    std::snprintf(text, sizeof text, ": %s part %zu (element %zu) 0x%llx, now 0x%llx", name.c_str(), at / size,
                  at / type.size, (unsigned long long)was, (unsigned long long)is);
    return text;
  }
  return "";
}

}  // namespace

Difference Compare(const Build& old, const Build& now, const std::vector<Placed>& arrays, const Export& e,
                   uint32_t mxcsr, Apart& apart) {
  uint32_t oldAfter, newAfter;
  Difference d;
  d.result = Run(old.call, old.registers, mxcsr, oldAfter);
  const int newResult = Run(now.call, now.registers, mxcsr, newAfter);
  d.what = ResultDifference(d.result, newResult);
  d.resultDiffers = !d.what.empty();
  d.faulted = d.result == kCrashed || newResult == kCrashed;
  if (d.faulted) return d;
  d.what += FlagDifference(oldAfter, newAfter, apart);
  for (const Placed& a : arrays) {
    const Parameter& parameter = e.parameters[a.parameter];
    d.what += ArrayDifference(old.regions[a.slot] + a.start, now.regions[a.slot] + a.start, a.bytes, *parameter.type,
                              parameter.name, apart.nanPayloads, d.nans);
  }
  return d;
}

std::string Counted(const std::string& name, long n, bool bare) {
  // Built by snprintf, where concatenation makes GCC 12 warn of a restrict fault that is not there.
  char text[256];
  std::snprintf(text, sizeof text, bare && n == 1 ? " %s" : " %s(%ld)", name.c_str(), n);
  return text;
}

}  // namespace exports
