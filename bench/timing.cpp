#include "bench/timing.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>

// The batch loop is one function, never inlined into its callers nor cloned, so that both sides run the very same
// instructions.
#ifdef __clang__
#define ONE_COPY [[gnu::noinline]]
#else
#define ONE_COPY [[gnu::noipa]]
#endif

namespace exports {
namespace {

// The values that a row gives a parameter, by name, where the ordinary value would be refused or would time a
// trivial case: a tone or a triangle takes a frequency below 0.5, and a median of mask 1 is a copy, so each of the
// median's two ways is timed (masks up to 9 by a network, larger ones by a sorted window).
const std::map<std::string, std::vector<double>> kTimedValues = {
    {"rFreq", {0.1}},
    {"maskSize", {3, 25}},
};

constexpr double kBatchFloor = 20e3, kBatchAim = 30e3;  // ns
constexpr double kSetupTaps = 33;

// The filters whose call reads a setup or a state that an Init builds, and the type of their taps, from the name of
// the call: FIRSR's (32f_32fc for real taps on complex data, and the 16-bit forms on the setups of 32f and 32fc), and
// IIR's on taps of the data's type.
enum class Maker { kNone, kFir, kIir };
Maker MakerOf(const std::string& call, std::string& type) {
  static const std::regex fir("veksFIRSR(32f_32fc|_(16s|32f|64f)(c?))"), iir("veksIIR_(32f|64f)(c?)(_I)?");
  std::smatch m;
  if (std::regex_match(call, m, fir))
    return type = m[1] == "32f_32fc" ? "32f_32fc" : (m[2] == "16s" ? "32f" : m[2].str()) + m[3].str(), Maker::kFir;
  if (std::regex_match(call, m, iir)) return type = m[1].str() + m[2].str(), Maker::kIir;
  return Maker::kNone;
}

// The bytes of taps of `type` (32f_32fc: real ones) with these real parts and imaginary parts of `imaginary` times
// them.
std::vector<uint8_t> Taps(const std::string& type, const std::vector<double>& values, double imaginary) {
  const Type* t = FindType(type == "32f" || type == "32f_32fc" ? "float"
                           : type == "64f"                     ? "double"
                           : type == "32fc"                    ? "Vek32fc"
                                                               : "Vek64fc");
  std::vector<uint8_t> bytes(values.size() * t->size);
  for (size_t n = 0; n < values.size(); ++n)
    for (int part = 0; part < t->parts; ++part) {
      const double value = values[n] * (part ? imaginary : 1.0);
      const float single = float(value);
      std::memcpy(&bytes[n * t->size + part * t->PartSize()],
                  t->PartSize() == 4 ? static_cast<const void*>(&single) : &value, t->PartSize());
    }
  return bytes;
}
constexpr long kCopyBytes = 64l << 20;  // at most, for the fresh copies of a batch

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

// Makes the copies of each restored array ready for a batch of `calls`: new ones whole, the others as far as a call
// changes them.
void Ready(std::vector<Restored>& restored, long calls) {
  for (Restored& r : restored) {
    const long needed = r.restore ? calls : 1;
    if (r.capacity < needed) {
      r.copies = Allocate(r.lead, size_t(needed) * r.pitch), r.capacity = needed;
      for (long j = 0; j < needed; ++j) std::memcpy(r.Copy(j), r.original, r.bytes);
    } else if (r.restore) {
      for (long j = 0; j < calls; ++j) std::memcpy(r.Copy(j), r.original, r.restore);
    }
  }
}

// Nanoseconds for `calls` calls of `call`, each on fresh copies of the restored arrays; `worst` is the lowest result
// of them. The arguments are copied into this function's frame, so that both sides read them from the same
// addresses: in the registers of two objects apart, a few bytes of the one side's may fall where the library's own
// stores land modulo 4096, and cost that side a fraction of a nanosecond a call.
ONE_COPY double Batch(Call call, const Registers& arguments, std::vector<Restored>& restored, long calls, int& worst) {
  Ready(restored, calls);
  Registers registers = arguments;
  int lowest = 0;
  const auto start = std::chrono::steady_clock::now();
  if (restored.empty()) {
    for (long j = 0; j < calls; ++j) lowest = std::min(lowest, Invoke(call, registers));
  } else {
    for (long j = 0; j < calls; ++j) {
      for (const Restored& r : restored) registers.Put(r.slot, uint64_t(r.Copy(j)));
      lowest = std::min(lowest, Invoke(call, registers));
    }
  }
  const auto end = std::chrono::steady_clock::now();
  worst = lowest;
  return std::chrono::duration<double, std::nano>(end - start).count();
}

// The bytes of each restored array that one call of either side changes, from the start, in whole cache lines; false
// with the results if a first call returns an error.
bool FindRestore(Side& a, Side& b, std::vector<Restored>& restored, Outcome& outcome) {
  for (Restored& r : restored) r.restore = r.bytes, r.capacity = 0;
  std::vector<size_t> changed(restored.size(), 0);
  for (Side* side : {&a, &b}) {
    int result;
    Batch(side->call, side->registers, restored, 1, result);
    (side == &a ? outcome.resultA : outcome.resultB) = result;
    for (size_t k = 0; k < restored.size(); ++k) {
      const Restored& r = restored[k];
      for (size_t at = r.bytes; at > changed[k]; --at)
        if (r.Copy(0)[at - 1] != r.original[at - 1]) changed[k] = at;
    }
  }
  for (size_t k = 0; k < restored.size(); ++k)
    restored[k].restore = std::min(restored[k].bytes, (changed[k] + 63) / 64 * 64);
  return outcome.resultA >= 0 && outcome.resultB >= 0;
}

}  // namespace

void FreeMemory::operator()(uint8_t* p) const { std::free(p); }

std::vector<Variant> Variants(const Export& e) {
  std::string type;
  switch (MakerOf(e.name, type)) {
    case Maker::kFir:
      if (e.name.find("16s") != std::string::npos) return {{{{"tapsLen", kSetupTaps}, {"method", 1}}}};
      return {{{{"tapsLen", kSetupTaps}, {"method", 1}}}, {{{"tapsLen", kSetupTaps}, {"method", 2}}}};
    case Maker::kIir:
      return {{{{"order", 4}}}, {{{"numBq", 4}}}};
    case Maker::kNone:
      break;
  }
  std::vector<Variant> variants = {{}};
  for (const Parameter& p : e.parameters) {
    const auto timed = kTimedValues.find(p.name);
    if (!IsScalar(p) || timed == kTimedValues.end()) continue;
    std::vector<Variant> more;
    for (const Variant& v : variants)
      for (const double value : timed->second) {
        more.push_back(v);
        more.back().values[p.name] = value;
      }
    variants = std::move(more);
  }
  return variants;
}

std::string RowName(const Export& e, const Variant& v) {
  std::string name = e.name;
  char text[64];
  for (const auto& [parameter, value] : v.values)
    if (parameter != "tapsLen" && (!kTimedValues.count(parameter) || kTimedValues.at(parameter).size() > 1))
      std::snprintf(text, sizeof text, "(%s=%g)", parameter.c_str(), value), name += text;
  return name;
}

bool ChoiceValue(const Parameter& p, int rank, int64_t& value) {
  std::vector<int64_t> order;
  if (std::count(p.values.begin(), p.values.end(), 1)) order.push_back(1);
  for (const int64_t v : p.values)
    if (v >= 0 && v != 1) order.push_back(v);
  for (const int64_t v : p.values)
    if (v < 0) order.push_back(v);
  if (rank < 0 || size_t(rank) >= order.size()) return false;
  value = order[size_t(rank)];
  return true;
}

bool Setup::Prepare(const Export& e, int64_t len, int offset, const Variant& variant, Side& a, Side& b) {
  data_.clear(), memory_.clear(), restored_.clear();
  // The in-place forms, _I, _ISfs and the like, and _I_L with a 64-bit length.
  const bool inPlace = std::regex_search(e.name, std::regex("_I([A-Z]\\w*|_L)?$"));
  const size_t room = Room(len);  // as compare_libraries gives
  Random random{Hash(e.name, uint64_t(len))};
  const Parameter* firstArray = FirstArray(e);
  a.registers.Clear(), b.registers.Clear();
  int index = 0;
  bool ranked = false;  // a choice took the value of the variant's rank
  for (const Parameter& p : e.parameters) {
    if (p.kind == Kind::kRecord) continue;  // the state that BuildSetups puts in its place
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
      if (restored) restored_.push_back({p.slots[0], data_.back().data(), bytes, (bytes + 127) / 64 * 64, lead, bytes});
    } else {
      Scalar value{0};
      const auto given = variant.values.find(p.name);
      if (p.kind == Kind::kLength || (p.name == "numIters" && TakesSetup(e))) {
        value = {uint64_t(len)};
      } else if (p.kind == Kind::kStride) {
        value = {uint64_t(firstArray->type->size)};
      } else if (p.name == "alpha" && e.family == "WinKaiser") {
        // A usual window, of beta 8, at every length: a fixed alpha takes beta past its range from a few hundred
        // samples on.
        const double alpha = 16.0 / double(std::max<int64_t>(len - 1, 1));
        value = {type.PartSize() == 4 ? BitsOf(float(alpha)) : BitsOf(alpha)};
      } else if (given != variant.values.end()) {
        const int part = type.PartSize();
        value = Pack(type,
                     type.kind == 'f' ? (part == 4 ? BitsOf(float(given->second)) : BitsOf(given->second))
                                      : uint64_t(int64_t(given->second)),
                     0);
      } else if (p.kind == Kind::kChoice) {
        int64_t choice;
        if (!ChoiceValue(p, variant.rank, choice)) return false;
        value = {uint64_t(choice)}, ranked = true;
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
  // Past the first rank, a call without a choice has no other value to take.
  return ranked || variant.rank == 0;
}

Outcome Time(Side& a, Side& b, const std::vector<Pair>& loads, std::vector<Restored>& restored, const Budget& budget) {
  Outcome outcome;
  const auto refused = [&](int resultA, int resultB) {
    outcome.refused = true;
    if (!outcome.resultA) outcome.resultA = resultA;
    if (!outcome.resultB) outcome.resultB = resultB;
    return outcome;
  };
  const auto load = [&](const Pair& pair) {
    a.call = pair.a, b.call = pair.b;
    for (const auto& [slot, bits] : pair.putA) a.registers.Put(slot, bits);
    for (const auto& [slot, bits] : pair.putB) b.registers.Put(slot, bits);
  };
  load(loads[0]);
  if (!FindRestore(a, b, restored, outcome))
    return outcome.atFirstCall = true, refused(outcome.resultA, outcome.resultB);
  // Enough calls for a batch of about kBatchAim in the faster side, and no more copies than kCopyBytes holds.
  long calls = 1, most = 1l << 30;
  for (const Restored& r : restored)
    if (r.restore) most = std::max(1l, std::min<long>(most, kCopyBytes / long(r.pitch)));
  int resultA, resultB;
  for (;;) {
    const double t = std::min(Batch(a.call, a.registers, restored, calls, resultA),
                              Batch(b.call, b.registers, restored, calls, resultB));
    if (resultA < 0 || resultB < 0) return refused(resultA, resultB);
    if (t >= kBatchFloor || calls >= most) break;
    calls = std::min(most, std::max(calls * 2, long(std::ceil(calls * kBatchAim / std::max(t, 1.0)))));
  }
  const double batch = std::max(Batch(a.call, a.registers, restored, calls, resultA),
                                Batch(b.call, b.registers, restored, calls, resultB));
  const int rounds =
      budget.rounds ? budget.rounds : int(std::clamp(budget.total / (2 * budget.runs * batch), 6.0, 300.0));
  for (int run = 0; run < budget.runs; ++run) {
    load(loads[size_t(run) % loads.size()]);
    // The first calls of a fresh load.
    Batch(a.call, a.registers, restored, calls, resultA), Batch(b.call, b.registers, restored, calls, resultB);
    double bestA = INFINITY, bestB = INFINITY;
    // The sides take turns at going first in a round, so that neither always follows the other.
    for (int round = 0; round < rounds; ++round) {
      for (const bool first : {true, false}) {
        int worst;
        if ((round % 2 == 0) == first) {
          bestA = std::min(bestA, Batch(a.call, a.registers, restored, calls, worst));
          if (worst < 0) return refused(worst, 0);
        } else {
          bestB = std::min(bestB, Batch(b.call, b.registers, restored, calls, worst));
          if (worst < 0) return refused(0, worst);
        }
      }
    }
    outcome.runs.push_back({bestA / double(calls), bestB / double(calls), bestA / bestB});
  }
  // The run of the median ratio (of an even number of runs, the lower of the two middle ones).
  std::vector<Timing> sorted = outcome.runs;
  std::sort(sorted.begin(), sorted.end(), [](const Timing& x, const Timing& y) { return x.ratio < y.ratio; });
  outcome.median = sorted[(sorted.size() - 1) / 2];
  return outcome;
}

Outcome TimeRow(const Export& e, int64_t len, int offset, Variant variant, const std::vector<Pair>& loads,
                const Budget& budget) {
  Outcome outcome;
  for (variant.rank = 0;; ++variant.rank) {
    Side a{loads[0].a}, b{loads[0].b};
    Setup setup;
    if (!setup.Prepare(e, len, offset, variant, a, b)) break;
    outcome = Time(a, b, loads, setup.restored(), budget);
    if (!outcome.atFirstCall) break;
  }
  return outcome;
}

bool TakesSetup(const Export& e) {
  std::string type;
  return e.laid && MakerOf(e.name, type) != Maker::kNone;
}

bool BuildSetups(const Export& e, const Variant& variant, const std::vector<void*>& librariesA,
                 const std::vector<void*>& librariesB, std::vector<Pair>& loads, std::vector<Memory>& kept,
                 int& result) {
  std::string type;
  const bool fir = MakerOf(e.name, type) == Maker::kFir;
  const auto target = std::find_if(e.parameters.begin(), e.parameters.end(),
                                   [](const Parameter& p) { return p.name == "setup" || p.name == "state"; });
  const auto value = [&](const char* name) { return int(variant.values.at(name)); };
  const bool biquads = !fir && variant.values.count("numBq");
  const int n = fir ? value("tapsLen") : biquads ? value("numBq") : value("order");
  std::vector<double> values;
  if (fir) {
    values.assign(size_t(n), 1.0 / n);  // and an imaginary part of half that
  } else if (biquads) {
    // Each section (1 - z^-1/2)^2 below, of gain 1 at DC.
    for (int k = 0; k < n; ++k) values.insert(values.end(), {1.0 / 12, 1.0 / 12, 1.0 / 12, 1, -1, 0.25});
  } else {
    // (1 - z^-1/2)^4 below, of gain 1 at DC.
    values = {0.0125, 0.0125, 0.0125, 0.0125, 0.0125, 1, -2, 1.5, -0.5, 0.0625};
    if (n != 4) return result = -1, false;
  }
  const std::vector<uint8_t> taps = Taps(type, values, fir ? 0.5 : 0);
  const std::string query = fir       ? type == "32f_32fc" ? "veksFIRSRGetSize32f_32fc" : "veksFIRSRGetSize"
                            : biquads ? "veksIIRGetStateSize_BiQuad_" + type
                                      : "veksIIRGetStateSize_" + type;
  const std::string init = fir       ? type == "32f_32fc" ? "veksFIRSRInit32f_32fc" : "veksFIRSRInit_" + type
                           : biquads ? "veksIIRInit_BiQuad_" + type
                                     : "veksIIRInit_" + type;
  int64_t dataType = 0;
  if (fir && type != "32f_32fc" && !EnumValue("vekElementType" + type, dataType)) return result = -1, false;
  for (size_t k = 0; k < loads.size(); ++k)
    for (const bool sideA : {true, false}) {
      void* library = (sideA ? librariesA : librariesB)[k];
      void* const queried = dlsym(library, query.c_str());
      void* const initialised = dlsym(library, init.c_str());
      if (!queried || !initialised) return result = -1, false;
      int size = 0, bufferSize = 0;
      if (!fir)
        result = reinterpret_cast<int (*)(int, int*)>(queried)(n, &size);
      else if (type == "32f_32fc")
        result = reinterpret_cast<int (*)(int, int*, int*)>(queried)(n, &size, &bufferSize);
      else
        result = reinterpret_cast<int (*)(int, int, int*, int*)>(queried)(n, int(dataType), &size, &bufferSize);
      if (result < 0) return false;
      // A FIR call's work buffer is the tool's, of kScratchBytes at least.
      if (bufferSize > int(kScratchBytes)) return result = -1, false;
      kept.push_back(Allocate(0, size_t(size)));
      uint8_t* const memory = kept.back().get();
      uint64_t address = uint64_t(memory);
      if (fir) {
        result = reinterpret_cast<int (*)(const uint8_t*, int, int, uint8_t*)>(initialised)(taps.data(), n,
                                                                                            value("method"), memory);
      } else {
        void* state = nullptr;
        result = reinterpret_cast<int (*)(void**, const uint8_t*, int, const void*, uint8_t*)>(initialised)(
            &state, taps.data(), n, nullptr, memory);
        address = uint64_t(state);
      }
      if (result < 0) return false;
      (sideA ? loads[k].putA : loads[k].putB).push_back({target->slots[0], address});
    }
  return true;
}

}  // namespace exports
