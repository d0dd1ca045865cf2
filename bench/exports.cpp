#include "bench/exports.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <regex>
#include <sstream>

namespace exports {
namespace {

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
std::map<std::string, int64_t> constants;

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
      std::stringstream name(entry.substr(0, equals));
      std::string word;
      if (name >> word) constants[word] = next;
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
  // A pointer that is itself const reads as "T * const *".
  const long consts = std::count(words.begin() + 1, words.end(), "const");
  words.erase(std::remove(words.begin() + 1, words.end(), "const"), words.end());
  const long stars = std::count(words.begin(), words.end(), "*");
  const std::string base = words.front();
  parameter.stars = int(stars);
  if (words.size() != size_t(stars) + 1) return skip = "a parameter of type " + text, parameter;
  parameter.type = FindType(base);
  const std::string& name = parameter.name;
  if (stars == 1 && parameter.type) {
    parameter.writable = !constant;
    const bool scratch = base == "uint8_t" && !constant && (name == "buffer" || name == "work" || name == "pBuffer");
    parameter.kind = scratch ? Kind::kScratch : Kind::kArray;
  } else if (stars > 0 && !consts && base.rfind("Vek", 0) == 0 && !parameter.type) {
    parameter.kind = Kind::kRecord;
    parameter.writable = !constant;
    skip = stars > 1 ? "arrays of pointers" : "records of type " + base;
  } else if (stars > 0) {
    skip = stars > 1 || consts ? "arrays of pointers" : "records of type " + base;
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
    p.slots.clear();
    const bool array = p.kind == Kind::kArray || p.kind == Kind::kScratch || p.kind == Kind::kRecord;
    const int eightbytes = array ? 1 : (p.type->size + 7) / 8;
    Where where = !array && p.type->kind == 'f' ? kVector : kInteger;
    if (used[where] + eightbytes > limit[where]) where = kStack;
    if (used[where] + eightbytes > limit[where]) return false;
    for (int k = 0; k < eightbytes; ++k) p.slots.push_back({where, used[where]++});
  }
  return true;
}

}  // namespace

bool EnumValue(const std::string& name, int64_t& value) {
  const auto it = constants.find(name);
  if (it == constants.end()) return false;
  value = it->second;
  return true;
}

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
      // Every parameter is read, although the first that the plain comparison cannot fill gives it its reason to skip
      // the export: the records' driver fills more of them.
      std::stringstream list((*it)[3].str());
      bool understood = true;
      for (std::string text; std::getline(list, text, ',');) {
        std::string why;
        e.parameters.push_back(Classify(text, enums, why));
        if (!why.empty() && e.skip.empty()) e.skip = why;
        understood =
            understood && (why.empty() || e.parameters.back().kind == Kind::kRecord || why.rfind("an int ", 0) == 0);
      }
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
        e.laid = e.skip.empty();
      }
      if (!e.laid && (*it)[1] == "VekResult" && understood) e.laid = Lay(e.parameters);
      exports.push_back(std::move(e));
    }
  }
  std::sort(exports.begin(), exports.end(), [](const Export& a, const Export& b) { return a.name < b.name; });
  return exports;
}

std::filesystem::path IncludeBeside(const char* library) {
  const auto dir = std::filesystem::absolute(library).parent_path();
  std::filesystem::path include;
  for (const auto& candidate : {dir / "include", dir.parent_path() / "include", dir / "../../include"})
    if (std::filesystem::exists(candidate / "veks")) include = candidate;
  return include;
}

std::filesystem::path IncludeOrExit(const std::filesystem::path& given, const char* library,
                                    const std::filesystem::path& fallback) {
  std::filesystem::path include = given.empty() ? IncludeBeside(library) : given;
  if (include.empty()) include = fallback;
  if (include.empty()) std::fprintf(stderr, "no include/veks beside %s; give --include\n", library), std::exit(2);
  return include;
}

std::vector<int64_t> ParseLengths(const std::string& list, int64_t longest) {
  std::vector<int64_t> lengths;
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');) {
    const size_t dash = item.find('-', 1);
    const int64_t first = std::stoll(item),
                  last = dash == std::string::npos ? first : std::stoll(item.substr(dash + 1));
    for (int64_t n = first; n <= std::min<int64_t>(last, longest); ++n) lengths.push_back(n);
  }
  return lengths;
}

// A namespace of its own for each build, so that two libraries of one soname, and their libvekcore, load side by side.
void* Open(const char* path) {
  void* handle = dlmopen(LM_ID_NEWLM, path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) std::fprintf(stderr, "%s\n", dlerror()), std::exit(2);
  return handle;
}

bool InPlacePair(const Export& e, int& written, int& source) {
  written = source = -1;
  const std::vector<Parameter>& ps = e.parameters;
  for (size_t p = 0; p < ps.size() && written < 0; ++p)
    if (ps[p].kind == Kind::kArray && ps[p].writable) written = int(p);
  for (size_t p = 0; written >= 0 && p < ps.size() && source < 0; ++p)
    if (ps[p].kind == Kind::kArray && !ps[p].writable && ps[p].type == ps[written].type) source = int(p);
  return source >= 0 && source < written;
}

size_t CountCombinations(const std::vector<size_t>& counts) {
  size_t product = 1, widest = 1;
  for (const size_t n : counts) product *= n, widest = std::max(widest, n);
  return product <= 16 ? product : widest;
}

std::vector<size_t> PickCombination(const std::vector<size_t>& counts, size_t c) {
  size_t product = 1;
  for (const size_t n : counts) product *= n;
  std::vector<size_t> pick(counts.size());
  for (size_t k = 0, stride = 1; k < counts.size(); stride *= counts[k++]) {
    if (product <= 16) {
      pick[k] = c / stride % counts[k];
      continue;
    }
    // Parameter k steps through its values by a stride of its own, so that they do not all move together; the
    // stride is prime to their count, so that the first calls, as many as the widest parameter has values, take
    // each of them.
    size_t step = 2 * k + 1;
    while (std::gcd(step, counts[k]) != 1) step += 2;
    pick[k] = (c * step + k) % counts[k];
  }
  return pick;
}

Scalar Pack(const Type& type, uint64_t re, uint64_t im) {
  const int part = type.PartSize();
  if (type.parts == 1) {
    // A narrow integer travels extended to 32 bits, as the convention asks of the caller.
    const int bits = 8 * part;
    const bool negative = type.kind == 'i' && bits < 64 && (re >> (bits - 1) & 1);
    return {negative ? re | ~((1ull << bits) - 1) : re};
  }
  if (part == 8) return {re, im};
  return {re | im << (8 * part)};
}

}  // namespace exports
