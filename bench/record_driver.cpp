// The one driver of every record family. For each Init that a family's row names, each combination of its settings and
// each mode, and each call on the record, both builds run the same sequence:
//   the size query;
//   Init, into a record and an init buffer of exactly the sizes asked for, each full of junk and ending where an
//   unreadable page begins;
//   the call, once for each block of a stream cut unevenly (1, 7, 64, 3, 130, 2 and 33), or four times where it takes
//   its input whole, with fresh data and a junk work buffer each time; arrays start at a different alignment each
//   time;
//   the call with each pointer null in turn (in the first mode);
//   every Get of the family, which reads back the state that the calls left.
// After each step the two builds must agree on the result code, the MXCSR (the flags that the step raised), every
// array whole, and the record's bytes. A record may hold pointers, into itself or into the library: a word that
// points at the same offset of the same area in both, or into a loaded object in both, counts as equal. Each step
// reports all that differs; a sequence stops at a fault or a different result code, and after its records have
// differed once (or their sizes), it compares only what the calls give back. A row without an Init drives each of its
// calls as a sequence of its own, from its query if it has one.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "bench/record_families.h"

namespace exports {
namespace {

constexpr size_t kAreaBytes = size_t(64) << 20;
constexpr size_t kArrayBytes = size_t(4) << 20;
constexpr int64_t kBlocks[] = {1, 7, 64, 3, 130, 2, 33};
constexpr uint8_t kJunk = 0xa5;
constexpr int kDiffered = INT32_MIN + 1;

// One build's memory for a sequence.
struct Side {
  void* library;
  // Where the record, the init buffer and the work buffer begin, each ending at its region's end.
  uint8_t* region[kAreas];
  uint8_t* area[kAreas];
  size_t size[kAreas] = {};
  uint8_t* arrays[kMaxArrays];
  uint64_t* out;        // where an Init stores the address of its record
  uint64_t record = 0;  // the record that the calls get
  Registers registers;

  explicit Side(void* l) : library(l) {
    for (auto& r : region) r = Guarded(kAreaBytes);
    for (auto& a : arrays) a = Guarded(kArrayBytes);
    out = reinterpret_cast<uint64_t*>(Guarded(4096));
  }
};

enum class Role { kQuery, kInit, kCall };

std::string Text(const Setting& setting) {
  std::string text;
  char item[96];
  for (const auto& [name, value] : setting) {
    std::snprintf(item, sizeof item, "%s%s %.9g", text.empty() ? "" : " ", name.c_str(), value);
    text += item;
  }
  return text;
}

// The bits of a scalar argument of `type` that holds `value`.
Scalar Convert(const Type& type, double value) {
  if (type.kind == 'f') return {type.PartSize() == 4 ? BitsOf(float(value)) : BitsOf(value)};
  const int bits = 8 * type.PartSize();
  const uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1;
  return Pack(type, uint64_t(int64_t(value)) & mask, 0);
}

bool IsPointer(const Parameter& p) {
  return p.kind == Kind::kArray || p.kind == Kind::kScratch || p.kind == Kind::kRecord;
}

class Driver {
 public:
  Driver(const std::vector<Export>& exports, void* oldLibrary, void* newLibrary, bool allModes, int show, Apart& apart,
         RecordTally& tally)
      : exports_(exports),
        old_(oldLibrary),
        new_(newLibrary),
        modes_(Modes(allModes)),
        show_(show),
        apart_(apart),
        tally_(tally) {}

  void Drive(const RecordFamily& family, const std::regex& only) {
    family_ = &family;
    // Without an Init, each call that the row names is a sequence of its own, with its own query.
    const std::regex anchor(family.init.empty() ? family.calls : family.init);
    for (const Export& a : exports_) {
      std::smatch match;
      if (!std::regex_match(a.name, match, anchor)) continue;
      const Export* init = family.init.empty() ? nullptr : &a;
      const Export* query = family.query.empty() ? nullptr : Find(match.format(family.query));
      std::vector<const Export*> calls;
      if (init) {
        const std::regex callsOf(match.format(family.calls));
        for (const Export& e : exports_)
          if (&e != init && &e != query && std::regex_match(e.name, callsOf)) calls.push_back(&e);
      } else {
        calls.push_back(&a);
      }
      if (!family.query.empty() && !query) {
        tally_.unreached[a.name] = "no size query " + match.format(family.query);
        continue;
      }
      std::vector<const Export*> steps = {query, init}, run;
      for (const Export* e : steps)
        if (e && !e->laid) tally_.unreached[e->name] = e->skip;
      if (std::any_of(steps.begin(), steps.end(), [](const Export* e) { return e && !e->laid; })) continue;
      for (const Export* c : calls)
        if (!c->laid)
          tally_.unreached[c->name] = c->skip;
        else if (std::regex_search(c->name, only) || (init && std::regex_search(init->name, only)))
          run.push_back(c);
      if (run.empty()) continue;
      std::vector<const Export*> gets;
      for (const Export* e : steps)
        if (e) Count(*e);
      for (const Export* c : calls)
        if (c->laid) {
          Count(*c);
          if (init && c->name.find("Get") != std::string::npos) gets.push_back(c);
        }
      steps.insert(steps.end(), run.begin(), run.end());
      for (Setting setting : Settings(steps)) {
        if (family.derive) family.derive(match, setting);
        for (const Mode& mode : modes_)
          for (const Export* call : run) Sequence(query, init, *call, gets, setting, mode, &mode == &modes_[0]);
      }
    }
    for (const auto& [name, n] : reported_) {
      if (n > show_) std::printf("%s: %d more differences\n", name.c_str(), n - show_);
      if (n) tally_.differing += Counted(name.substr(4), n, false);
    }
    reported_.clear();
  }

 private:
  const Export* Find(const std::string& name) const {
    for (const Export& e : exports_)
      if (e.name == name) return &e;
    return nullptr;
  }

  void Count(const Export& e) {
    if (tally_.driven.insert(e.name).second) ++tally_.families[family_->name].exports;
  }

  // Every combination of the values of the settings that these exports take.
  std::vector<Setting> Settings(const std::vector<const Export*>& exports) const {
    std::vector<Setting> settings = {{}};
    for (const auto& [name, values] : family_->settings) {
      const bool taken = std::any_of(exports.begin(), exports.end(), [&](const Export* e) {
        return e && std::any_of(e->parameters.begin(), e->parameters.end(),
                                [&](const Parameter& p) { return p.name == name && !IsPointer(p); });
      });
      if (!taken) continue;
      std::vector<Setting> more;
      for (const Setting& s : settings)
        for (const double v : values) {
          more.push_back(s);
          more.back()[name] = v;
        }
      settings = std::move(more);
    }
    return settings;
  }

  bool TakesBlock(const Export& e) const {
    if (family_->block.empty()) return false;
    const std::regex block(family_->block);
    return std::any_of(e.parameters.begin(), e.parameters.end(),
                       [&](const Parameter& p) { return !IsPointer(p) && std::regex_match(p.name, block); });
  }

  void Sequence(const Export* query, const Export* init, const Export& call, const std::vector<const Export*>& gets,
                const Setting& setting, const Mode& mode, bool first) {
    mode_ = &mode;
    setting_ = &setting;
    carried_.clear();
    Random random{Hash(call.name + Text(setting), mode.mxcsr)};
    // The query, whose outputs size the areas.
    for (Side* side : {&old_, &new_})
      for (int a = 0; a < kAreas; ++a) side->area[a] = side->region[a] + kAreaBytes, side->size[a] = 0;
    placed_.clear();
    if (query) {
      Bind(*query, Role::kQuery, 0, -1, 0, random);
      if (Compare(*query, "") != 0) return;
    }
    // Each build's memory is of the size that it asked for; where the two differ, the records are not compared.
    for (const Placed& p : placed_) {
      Area area;
      if (!query || !AreaOf(*family_, query->parameters[p.parameter].name, area)) continue;
      for (Side* side : {&old_, &new_}) {
        const size_t width = query->parameters[p.parameter].type->size;
        int64_t bytes = 0;
        std::memcpy(&bytes, side->arrays[p.slot] + p.start, width);
        if (width < 8) bytes = int32_t(bytes);
        if (bytes < 0 || size_t(bytes) > kAreaBytes) {
          tally_.unreached[query->name] = "a size beyond the driver's areas";
          return;
        }
        side->size[int(area)] = size_t(bytes);
        side->area[int(area)] = side->region[int(area)] + kAreaBytes - size_t(bytes);
        std::memset(side->area[int(area)], kJunk, size_t(bytes));
      }
    }
    recordsAgree_ = old_.size[int(Area::kRecord)] == new_.size[int(Area::kRecord)];
    for (Side* side : {&old_, &new_}) *side->out = 0, side->record = uint64_t(side->area[int(Area::kRecord)]);
    if (init) {
      Bind(*init, Role::kInit, 0, -1, 0, random);
      if (Compare(*init, "") != 0) return;
      if (std::any_of(init->parameters.begin(), init->parameters.end(),
                      [](const Parameter& p) { return p.kind == Kind::kRecord && p.stars == 2; }))
        for (Side* side : {&old_, &new_}) side->record = *side->out;
    }
    // The stream, or four whole calls, each on fresh data at a new alignment.
    std::vector<int64_t> blocks(std::begin(kBlocks), std::end(kBlocks));
    const bool streamed = TakesBlock(call);
    if (!streamed) blocks = {0, 0, 0, 0};
    char where[64];
    for (size_t b = 0; b < blocks.size(); ++b) {
      std::snprintf(where, sizeof where, ", block %zu of %zu (%lld)", b + 1, blocks.size(), (long long)blocks[b]);
      Bind(call, Role::kCall, blocks[b], -1, int(b), random);
      if (Compare(call, streamed ? where : "") == kDiffered) return;
      if (streamed && family_->between)
        for (Side* side : {&old_, &new_}) family_->between(ArraysOf(*side), blocks[b]);
    }
    if (first)
      for (size_t p = 0; p < call.parameters.size(); ++p)
        if (IsPointer(call.parameters[p])) {
          Bind(call, Role::kCall, blocks[0], int(p), 0, random);
          if (Compare(call, ", " + call.parameters[p].name + " null") == kDiffered) return;
        }
    for (const Export* get : gets) {
      Bind(*get, Role::kCall, 0, -1, 0, random);
      if (Compare(*get, ", after " + call.name) == kDiffered) return;
    }
  }

  Lookup ArraysOf(Side& side) {
    return [this, &side](const std::string& name) -> std::pair<uint8_t*, size_t> {
      for (const Placed& p : placed_)
        if (bound_->parameters[p.parameter].name == name) return {side.arrays[p.slot] + p.start, p.bytes};
      return {nullptr, 0};
    };
  }

  // The registers of a call in both builds, and the data of its arrays: a block of `block` elements, arrays `offset`
  // elements past their usual start, parameter `null` null.
  void Bind(const Export& e, Role role, int64_t block, int null, int offset, Random& random) {
    bound_ = &e;
    placed_.clear();
    old_.registers.Clear(), new_.registers.Clear();
    const std::regex blockName(family_->block.empty() ? "$^" : family_->block);
    const int rarity = int(random.Below(std::size(Pools::kRarities)));
    const Parameter* firstArray = FirstArray(e);
    int slot = 0;
    for (size_t k = 0; k < e.parameters.size(); ++k) {
      const Parameter& p = e.parameters[k];
      Area area;
      if (p.kind == Kind::kRecord) {
        old_.registers.Put(p.slots[0], p.stars == 2 ? uint64_t(old_.out) : old_.record);
        new_.registers.Put(p.slots[0], p.stars == 2 ? uint64_t(new_.out) : new_.record);
      } else if (IsPointer(p) && role != Role::kQuery && AreaOf(*family_, p.name, area)) {
        if (area == Area::kWork)
          for (Side* side : {&old_, &new_}) std::memset(side->area[int(area)], kJunk, side->size[int(area)]);
        const bool record = area == Area::kRecord && role == Role::kCall;
        old_.registers.Put(p.slots[0], record ? old_.record : uint64_t(old_.area[int(area)]));
        new_.registers.Put(p.slots[0], record ? new_.record : uint64_t(new_.area[int(area)]));
      } else if (IsPointer(p)) {
        if (slot == kMaxArrays) std::fprintf(stderr, "%s: too many arrays\n", e.name.c_str()), std::exit(2);
        // An array that a stream carries keeps its place and its size (that of the longest block) from call to call,
        // and no other array takes its place.
        const Type& type = *p.type;
        const bool carried =
            std::find(family_->carried.begin(), family_->carried.end(), p.name) != family_->carried.end();
        const int64_t longest = *std::max_element(std::begin(kBlocks), std::end(kBlocks));
        const size_t count = size_t(family_->room(*setting_, carried ? longest : block)) * p.perLength;
        const auto kept = carried_.find(p.name);
        const auto taken = [&](int s) {
          return std::any_of(carried_.begin(), carried_.end(),
                             [&](const auto& c) { return c.first != p.name && c.second.slot == s; });
        };
        while (taken(slot)) ++slot;
        Placed placed{int(k), slot++, 0, count * type.size};
        if (kept != carried_.end() && kept->second.bytes == placed.bytes) {
          placed.slot = kept->second.slot, placed.start = kept->second.start;
        } else {
          placed.start = (size_t(family_->margin) + size_t(offset) * (placed.slot + 1) % 8) * type.size;
          uint8_t* data = old_.arrays[placed.slot] + placed.start - size_t(family_->margin) * type.size;
          const size_t all = count + 2 * size_t(family_->margin);
          if (all * type.size + 8 * type.size > kArrayBytes)
            std::fprintf(stderr, "%s: arrays too long\n", e.name.c_str()), std::exit(2);
          std::memcpy(data, pools_.Stretch(random, type.kind, type.PartSize(), rarity, all * type.parts),
                      all * type.size);
          if (family_->fill) family_->fill(p.name, *setting_, type, data + family_->margin * type.size, count, random);
          std::memcpy(new_.arrays[placed.slot] + placed.start - size_t(family_->margin) * type.size, data,
                      all * type.size);
          if (carried) carried_[p.name] = placed;
        }
        placed_.push_back(placed);
        old_.registers.Put(p.slots[0], uint64_t(old_.arrays[placed.slot] + placed.start));
        new_.registers.Put(p.slots[0], uint64_t(new_.arrays[placed.slot] + placed.start));
      } else {
        Scalar value;
        const auto set = setting_->find(p.name);
        if (role == Role::kCall && block > 0 && std::regex_match(p.name, blockName))
          value = {uint64_t(block)};
        else if (set != setting_->end())
          value = Convert(*p.type, set->second);
        else if (p.kind == Kind::kChoice)
          value = {uint64_t(p.values[0])};
        else
          value = Values(p, firstArray)[0];
        old_.registers.Put(p, value), new_.registers.Put(p, value);
      }
    }
    if (null >= 0)
      old_.registers.Put(e.parameters[null].slots[0], 0), new_.registers.Put(e.parameters[null].slots[0], 0);
  }

  // Whether two words of records, at the same place in both, mean the same: equal, or pointers to the same offset of
  // the same area, or both pointers into a loaded object (its code or its tables).
  bool SameWord(uint64_t o, uint64_t n) const {
    if (o == n) return true;
    for (int a = 0; a < kAreas; ++a) {
      const uint64_t oa = uint64_t(old_.area[a]), na = uint64_t(new_.area[a]);
      if (o >= oa && o <= oa + old_.size[a] && o - oa == n - na) return true;
    }
    Dl_info info;
    return dladdr(reinterpret_cast<void*>(o), &info) && dladdr(reinterpret_cast<void*>(n), &info);
  }

  // The offset of the first byte of the records that differs, or -1. A record lies where the caller puts it, and may
  // keep a pointer at any alignment, so each 8 bytes that hold a differing byte are tried as one. Bytes inside NaNs in
  // both pass as InQuietNans says.
  int64_t RecordDifference() {
    const uint8_t *o = old_.area[int(Area::kRecord)], *n = new_.area[int(Area::kRecord)];
    const size_t size = old_.size[int(Area::kRecord)];
    for (size_t at = 0; at < size; ++at) {
      if (o[at] == n[at]) continue;
      bool pointer = false;
      for (size_t word = at < 7 ? 0 : at - 7; word <= at && word + 8 <= size && !pointer; ++word) {
        uint64_t ow, nw;
        std::memcpy(&ow, o + word, 8), std::memcpy(&nw, n + word, 8);
        if (SameWord(ow, nw)) pointer = true, at = word + 7;
      }
      if (pointer) continue;
      size_t end;
      if (!InQuietNans(o, n, size, at, end)) return int64_t(at);
      recordNans_ = true, at = end;
    }
    return -1;
  }

  // With --nan-payloads: whether the byte at `at` lies in a quiet NaN of 4 or 8 bytes in both records, aligned to its
  // size in memory as the library lays its arrays out; `end` is then the NaN's last byte. A record's delay lines and
  // work areas keep such NaNs, whose sign and payload two builds may choose apart.
  bool InQuietNans(const uint8_t* o, const uint8_t* n, size_t size, size_t at, size_t& end) const {
    if (!apart_.nanPayloads || (uintptr_t(o) - uintptr_t(n)) % 8) return false;
    for (const size_t width : {size_t{4}, size_t{8}}) {
      const size_t into = uintptr_t(o + at) % width;
      if (into > at || at - into + width > size) continue;
      uint64_t ow = 0, nw = 0;
      std::memcpy(&ow, o + at - into, width), std::memcpy(&nw, n + at - into, width);
      const uint64_t quiet = width == 4 ? 0x7fc00000u : 0x7ff8000000000000u;
      if ((ow & quiet) == quiet && (nw & quiet) == quiet) return end = at - into + width - 1, true;
    }
    return false;
  }

  // Runs `e` as bound in both builds, and reports what differs; returns the result code, or kDiffered.
  int Compare(const Export& e, const std::string& where) {
    const auto oldCall = reinterpret_cast<Call>(dlsym(old_.library, e.name.c_str()));
    const auto newCall = reinterpret_cast<Call>(dlsym(new_.library, e.name.c_str()));
    if (!oldCall || !newCall) return Report(e, where, std::string(": missing from the ") + (oldCall ? "new" : "old"));
    const Difference d = exports::Compare({oldCall, old_.registers, old_.arrays},
                                          {newCall, new_.registers, new_.arrays}, placed_, e, mode_->mxcsr, apart_);
    ++tally_.calls, ++tally_.families[family_->name].calls;
    const std::string what = d.faulted ? d.what : d.what + RecordDifferences();
    if (d.resultDiffers) return Report(e, where, what);
    // From here on a difference is reported, and the sequence goes on, to show what follows from it.
    if (!what.empty()) return Report(e, where, what), d.result;
    if (d.nans || recordNans_) ++apart_.payloads;
    if (d.result == 0) ++tally_.families[family_->name].succeeded, tally_.succeeded.insert(e.name);
    return d.result;
  }

  // What sets the records apart, as ": what", or "": their first byte that differs, and where Init put them. Records
  // that have differed once are not compared again in the sequence.
  std::string RecordDifferences() {
    std::string what;
    char text[256];
    recordNans_ = false;
    const int64_t at = recordsAgree_ ? RecordDifference() : -1;
    if (at >= 0) {
      recordsAgree_ = false;
      std::snprintf(text, sizeof text, ": record byte %lld of %zu 0x%02x, now 0x%02x", (long long)at,
                    old_.size[int(Area::kRecord)], old_.area[int(Area::kRecord)][at],
                    new_.area[int(Area::kRecord)][at]);
      what += text;
    }
    if ((*old_.out || *new_.out) &&
        *old_.out - uint64_t(old_.area[int(Area::kRecord)]) != *new_.out - uint64_t(new_.area[int(Area::kRecord)])) {
      std::snprintf(text, sizeof text, ": the record's address is %lld bytes into its memory, now %lld",
                    (long long)(*old_.out - uint64_t(old_.area[int(Area::kRecord)])),
                    (long long)(*new_.out - uint64_t(new_.area[int(Area::kRecord)])));
      what += text;
    }
    return what;
  }

  int Report(const Export& e, const std::string& where, const std::string& what) {
    ++tally_.differences, ++tally_.families[family_->name].differences;
    if (++reported_[e.name] <= show_)
      std::printf("%s %s, %s mode%s: %s\n", e.name.c_str(), Text(*setting_).c_str(), mode_->name, where.c_str(),
                  what.c_str() + 2);
    return kDiffered;
  }

  const std::vector<Export>& exports_;
  Side old_, new_;
  const std::span<const Mode> modes_;
  const int show_;
  Apart& apart_;
  RecordTally& tally_;
  const RecordFamily* family_ = nullptr;
  const Export* bound_ = nullptr;  // the export whose arguments Bind laid out last
  const Mode* mode_ = nullptr;
  const Setting* setting_ = nullptr;
  std::vector<Placed> placed_;
  bool recordsAgree_ = true;
  bool recordNans_ = false;  // the records differed in NaNs alone in the last call
  std::map<std::string, Placed> carried_;
  std::map<std::string, int> reported_;
  Pools pools_;
};

}  // namespace

void CompareRecords(const std::vector<Export>& exports, void* oldLibrary, void* newLibrary, const std::regex& only,
                    bool allModes, int show, Apart& apart, RecordTally& tally) {
  Driver driver(exports, oldLibrary, newLibrary, allModes, show, apart, tally);
  for (const RecordFamily& family : RecordFamilies()) {
    driver.Drive(family, only);
    std::fflush(stdout);
  }
}

}  // namespace exports
