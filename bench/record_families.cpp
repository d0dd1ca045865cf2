/*
 * Builds a table that tells a driver how to exercise each family of library calls: name patterns,
 * parameter values, array sizes and hooks that fill or carry data. RecordFamilies builds the table
 * through Table on its first call and hands out the same one after that, while AreaOf sorts a
 * parameter's name into a kind of memory. The hooks of a row talk to each other through the
 * Setting map alone. A row's derive must run before its room, because several room functions read
 * values that derive stores, and At turns an absent one into 0 without complaint.
 */
#include "bench/record_families.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace exports {
namespace {

// Both ends are included, so Range(0, 12) gives 13 values; if first is above last, only `more`
// remains. The extra values go on the end as they are, neither sorted nor checked for repeats.
std::vector<double> Range(int first, int last, std::vector<double> more = {}) {
  std::vector<double> values;
  for (int n = first; n <= last; ++n) values.push_back(n);
  values.insert(values.end(), more.begin(), more.end());
  return values;
}

// Looks the name up without adding it, which matters because StableTaps takes the mere presence of
// numBq as a choice of layout. The fallback lets one formula serve rows that have different
// parameters.
double At(const Setting& setting, const std::string& name, double otherwise = 0) {
  const auto it = setting.find(name);
  return it == setting.end() ? otherwise : it->second;
}

// The element type that a code such as 16s names to a size query.
double ElementType(const std::string& code) {
  // For 16s the name looked up is vekElementType16s. A name that EnumValue does not find gives -1,
  // so a caller gets a number in either case.
  int64_t value = 0;
  return EnumValue("vekElementType" + code, value) ? double(value) : -1;
}

// Stores `value` as element n of an array of floating-point parts; the imaginary part of a complex element takes half
// of it.
void Put(const Type& type, uint8_t* data, size_t n, double value) {
  // The part size must be 4 or 8 bytes, as whatever is not 4 is written as a double. With 8-byte
  // parts and 16-byte elements, the imaginary part of element 2 goes to byte 2 * 16 + 8 = 40. The
  // copies go through memcpy, so `data` needs no particular alignment.
  for (int part = 0; part < type.parts; ++part) {
    uint8_t* at = data + n * type.size + part * type.PartSize();
    const double number = part ? value / 2 : value;
    const float single = float(number);
    if (type.PartSize() == 4)
      std::memcpy(at, &single, 4);
    else
      std::memcpy(at, &number, 8);
  }
}

// Stores position(n) as element n of an array of `count` int32 tap positions.
template <class Position>
void PutPositions(uint8_t* data, size_t count, Position position) {
  // The count is narrowed to int32 to match the type of the positions, so it must fit in one.
  // Position gets the index n and may be any callable that returns an int32.
  for (int32_t n = 0; n < int32_t(count); ++n) {
    const int32_t at = position(n);
    std::memcpy(data + 4 * n, &at, 4);
  }
}

// Draws from a grid of 2001 points: 0 gives -bound, 1000 gives 0 and 2000 gives +bound. Both ends
// can occur, so limits that build on this must hold at the bound itself.
double Small(Random& random, double bound) { return (double(random.Below(2001)) / 1000 - 1) * bound; }

// Taps of a recursive filter that stays stable, so that a stream of a few hundred samples keeps its values finite:
// a0 = 1 and feedback taps that sum to less than 1 in magnitude. For arbitrary order N, b0..bN a0..aN; for sections,
// b0 b1 b2 a0 a1 a2 each.
bool StableTaps(const std::string& name, const Setting& setting, const Type& type, uint8_t* data, size_t count,
                Random& random) {
  // Returning false before anything is written leaves the array, and the random sequence,
  // untouched for the plain data.
  if (name != "taps" || type.kind != 'f') return false;
  // Every tap gets a value between -1 and 1 first, and the branches below then overwrite those
  // that matter for stability. The feedforward taps they pass over keep these values, so this loop
  // has to come first.
  for (size_t n = 0; n < count; ++n) Put(type, data, n, Small(random, 1));
  // The presence of numBq decides the layout, not its value. A setting for an arbitrary-order
  // filter must therefore not contain the name at all.
  if (setting.count("numBq")) {
    for (size_t section = 0; section < size_t(At(setting, "numBq")); ++section) {
      // Keeps b0 between 0.125 and 0.375, so the leading tap of a section is never zero.
      Put(type, data, 6 * section, 0.25 + Small(random, 0.125));
      Put(type, data, 6 * section + 3, 1);
      // Each of the two feedback taps stays within 0.45, so together they reach at most 0.9 of a0.
      Put(type, data, 6 * section + 4, Small(random, 0.45));
      Put(type, data, 6 * section + 5, Small(random, 0.45));
    }
  } else {
    // For order 3 there are 8 taps: b0..b3 at 0 to 3, a0 at 4 and a1..a3 at 5 to 7. Each of the
    // last three stays within 0.9 / 3 = 0.3, so their sum keeps to 0.9 at any order. Order 0 skips
    // the loop and so never divides by zero.
    const size_t order = size_t(At(setting, "order"));
    // For a complex type Put makes this 1 + 0.5i. The feedback taps are also real numbers times 1
    // + 0.5i, so their ratios to a0 remain the real draws and the bound of 0.9 holds for them too.
    Put(type, data, order + 1, 1);
    for (size_t k = 1; k <= order; ++k) Put(type, data, order + 1 + k, Small(random, 0.9 / double(order)));
  }
  return true;
}

// Copies the delay line that a call gave back to the one that the next call starts from, as a stream does.
void ContinueDelayLine(const Lookup& array, int64_t) {
  const auto [from, fromBytes] = array("dlyDst");
  const auto [to, toBytes] = array("dlySrc");
  // Does nothing unless the lookup yields both arrays. The smaller of the two sizes limits the
  // copy, so neither array is overrun when they differ in length.
  if (from && to) std::memcpy(to, from, std::min(fromBytes, toBytes));
}

// A stream that hands each block at the same place moves its time back by the block's length.
void MoveTimeBack(const Lookup& array, int64_t block) {
  // Reads and writes one double, the first of the array. If a block of 100 leaves the time at
  // 100.25, the next block starts at 0.25, which keeps the fraction that the stream had reached.
  const auto [time, bytes] = array("pTime");
  if (!time) return;
  double t;
  std::memcpy(&t, time, sizeof t);
  t -= double(block);
  std::memcpy(time, &t, sizeof t);
}

// One draw serves the whole array: a start of 0, 0.25 and so on up to 1.75. Quarters are exact in
// a double, so the start itself brings in no rounding.
bool StartTime(const std::string& name, const Setting&, const Type&, uint8_t* data, size_t count, Random& random) {
  if (name != "pTime") return false;
  const double start = double(random.Below(8)) / 4;
  for (size_t n = 0; n < count; ++n) std::memcpy(data + 8 * n, &start, 8);
  return true;
}

const Area kRecord = Area::kRecord;

const std::vector<double> kFftFlags = {1, 2, 4, 8, 0};
// Each method, with each scaling in the second byte.
const std::vector<double> kCorrelationMethods = {0, 1, 2, 3, 0x100, 0x201, 0x202, 0x300};

// The element types of data and taps that a code of the Init's name, its match number `group`, gives.
std::function<void(const std::smatch&, Setting&)> TypesByName(int group) {
  // The group number is captured by value because the function outlives this call inside a table
  // row. Rows without an Init, such as Convolve, have their group in the calls pattern, so there
  // the match has to be one of that pattern.
  return [group](const std::smatch& m, Setting& s) { s["dataType"] = s["tapsType"] = ElementType(m[group].str()); };
}

// The three setups of a family of FIR filters named veks<prefix>...: single precision, on which the 16-bit calls of the
// same domain run too (the Init's type is the setting `singleType`); double precision; and real taps on complex data.
// The delay line that a block gives back is the one that the next block starts from.
std::vector<RecordFamily> FirFamily(const std::string& name, const std::string& prefix, const SettingList& settings,
                                    const std::string& singleType) {
  const std::string f = "veks" + prefix;
  // This helper refers to the arguments of FirFamily and is used only before it returns. The
  // functions it stores in a row must not do the same: the room function captures nothing, and
  // derive is moved in with its own copies.
  const auto row = [&](const std::string& init, const std::string& query, const std::string& calls,
                       std::function<void(const std::smatch&, Setting&)> derive) {
    return RecordFamily{.name = name,
                        .init = f + init,
                        .query = f + query,
                        .calls = f + calls,
                        .settings = settings,
                        .room =
                            [](const Setting& s, int64_t block) {
                              // The larger of the two rates scales the block, and a single-rate
                              // filter has neither, so its factor is 1. With up 3, down 2, a block
                              // of 100 and 21 taps, the room is 3 * 100 + 2 * 21 = 342 elements
                              // plus the spare ones.
                              const int64_t factor = int64_t(std::max(At(s, "up", 1), At(s, "down", 1)));
                              return factor * block + 2 * int64_t(At(s, "tapsLen")) + kSpareElements;
                            },
                        .block = "numIters",
                        .derive = std::move(derive),
                        .carried = {"dlySrc"},
                        .between = ContinueDelayLine};
  };
  // In the first row $2 is the optional c, so Init_32fc drives both _32fc and _16sc, and its
  // derived type comes from 32f and c joined. The mixed row has no underscore after Init, which
  // keeps it apart from the first two patterns. It derives nothing, since its data and taps differ
  // in type.
  return {row("Init_(32f)(c?)", "GetSize", "_(32f|16s)$2",
              [singleType](const std::smatch& m, Setting& s) { s[singleType] = ElementType(m[1].str() + m[2].str()); }),
          row("Init_(64fc?)", "GetSize", "_$1", TypesByName(1)),
          row("Init32f_32fc", "GetSize32f_32fc", "32f_32fc", nullptr)};
}

// Takes the rows by value so that they can be moved out one by one; their order is kept, as it is
// the order of the run.
void Append(std::vector<RecordFamily>& table, std::vector<RecordFamily> rows) {
  for (RecordFamily& row : rows) table.push_back(std::move(row));
}

// The rows in the order in which they run, and their differences are listed.
std::vector<RecordFamily> Table() {
  // The lengths of the transforms: every short one, where the kernels are chosen, and a few long ones of each kind.
  const std::vector<double> shortAndLong = Range(1, 64, {81, 96, 100, 127, 128, 210, 243, 256, 1000, 1023});
  // Eight elements for each one of the block; len adds to this only where the setting contains it.
  auto plain = [](const Setting& s, int64_t block) { return 8 * block + kSpareElements + int64_t(At(s, "len")); };
  // For calls that take their whole input at once, so the block length is ignored. The name is
  // copied into the returned function because the argument is gone by the time a row uses it.
  auto whole = [](const std::string& name) {
    return [name](const Setting& s, int64_t) { return 4 * int64_t(At(s, name)) + kSpareElements; };
  };
  // A filter is described by order or by numBq, and the absent one counts as 0, so the sum works
  // for both. Order 5 with a block of 100 gives 100 + 8 * 5 = 140 elements plus the spare ones.
  auto iirRoom = [](const Setting& s, int64_t block) {
    return block + 8 * int64_t(At(s, "order") + At(s, "numBq")) + kSpareElements;
  };
  // The families whose state lies in the memory that the default names a work buffer.
  const std::map<std::string, Area> stateInBuffer = {{"bufferSize", kRecord}, {"buffer", kRecord}};
  // The fields of a row must be named in the order in which RecordFamily declares them, or the row
  // does not compile. $1 and $2 in query and calls mean the groups of init, whatever groups calls
  // has itself: for veksFFTInit_C_32fc they are C and 32fc.
  std::vector<RecordFamily> table = {
      {.name = "FFT",
       .init = "veksFFTInit_(C|R)_(\\w+)",
       .query = "veksFFTGetSize_$1_$2",
       .calls = "veksFFT(Fwd|Inv)_\\w+_$2(_I)?",
       .settings = {{"order", Range(0, 12)}, {"flag", kFftFlags}},
       .room = [](const Setting& s, int64_t) { return 4 * (int64_t(1) << int(At(s, "order"))) + kSpareElements; }},
      {.name = "DFT",
       .init = "veksDFTInit_(C|R)_(\\w+)",
       .query = "veksDFTGetSize_$1_$2",
       .calls = "veksDFT(Fwd|Inv)_\\w+_$2",
       .settings = {{"length", shortAndLong}, {"flag", {1, 2, 4, 8}}},
       .room = whole("length")},
      {.name = "DCT",
       .init = "veksDCT(Fwd|Inv)Init_(\\w+)",
       .query = "veksDCT$1GetSize_$2",
       .calls = "veksDCT$1_$2(_I)?",
       .settings = {{"len", Range(1, 300, {512, 1000, 1023})}},
       .room = whole("len")},
      {.name = "Hilbert",
       .init = "veksHilbertInit_(\\w+)",
       .query = "veksHilbertGetSize_$1",
       .calls = "veksHilbert_$1",
       .settings = {{"len", shortAndLong}},
       .room = whole("len")},
      {.name = "WT",
       .init = "veksWT(Fwd|Inv)Init_(\\w+)",
       .query = "veksWT$1GetSize",
       .calls = "veksWT$1((Get|Set)DlyLine)?_$2",
       .settings = {{"lenLow", {1, 2, 5, 8}}, {"offsLow", {-1, 0, 1}}, {"lenHigh", {2, 6}}, {"offsHigh", {0, 3}}},
       .room = [](const Setting& s,
                  int64_t block) { return 2 * block + int64_t(At(s, "lenLow") + At(s, "lenHigh")) + kSpareElements; },
       .block = "dstLen|srcLen",
       .derive =
           [](const std::smatch& m, Setting& s) {
             // The type other than the filter's 32f: 8u32f and 32f8u name 8u.
             std::string code = m[2].str();
             // Three characters are cut off the front if the code starts with 32f, otherwise off
             // the end: 32f8u and 8u32f both leave 8u, and 16s32f leaves 16s. A plain 32f is no
             // longer than three characters and stays whole, where cutting would leave nothing.
             code = code.size() > 3 ? code.substr(code.rfind("32f") == 0 ? 3 : 0, code.size() - 3) : code;
             s["srcType"] = s["dstType"] = ElementType(code);
           }},
  };
  // All three rows carry the name FIR, so a family's name is not a unique key of the table. The
  // last argument names the setting that receives the Init's type: dataType here, tapsType for
  // FIRMR below.
  Append(table,
         FirFamily("FIR", "FIRSR", {{"tapsLen", {1, 2, 7, 18, 33, 52, 100}}, {"method", {0, 1, 2}}}, "dataType"));
  Append(table, FirFamily("FIRMR", "FIRMR",
                          {{"tapsLen", {1, 3, 8, 21, 60}},
                           {"up", {1, 2, 3}},
                           {"down", {1, 2, 5}},
                           {"upPhase", {0, 1}},
                           {"downPhase", {0, 1}}},
                          "tapsType"));
  // In the IIR row the first group is lazy so that the optional groups get their share of the
  // name. For veksIIRInit_BiQuad_DF1_32f it stays empty, $2 is _BiQuad, $3 is _DF1 and $4 is 32f;
  // a greedy group would swallow the suffixes, and calls would then be built from the wrong parts.
  Append(
      table,
      {
          {.name = "FIRLMS",
           .init = "veksFIRLMSInit(\\w+)",
           .query = "veksFIRLMSGetStateSize$1",
           .calls = "veksFIRLMS(Get\\w+|Set\\w+)?$1",
           .settings = {{"tapsLen", {1, 2, 5, 16, 33}}, {"dlyIndex", {0, 1, 3}}, {"mu", {0.001, 0.25}}},
           .room = [](const Setting& s,
                      int64_t block) { return block + 2 * int64_t(At(s, "tapsLen")) + kSpareElements; },
           .block = "len",
           .areas = stateInBuffer},
          {.name = "FIRSparse",
           .init = "veksFIRSparseInit_(\\w+)",
           .query = "veksFIRSparseGetStateSize_$1",
           .calls = "veksFIRSparse((Get|Set)DlyLine)?_$1",
           .settings = {{"nzTapsLen", {1, 2, 5, 17}}},
           .room = [](const Setting& s, int64_t block) { return block + int64_t(At(s, "order")) + kSpareElements; },
           .block = "len",
           .areas = stateInBuffer,
           // Positions 2, 5, 8, ...: the order is the last.
           .derive = [](const std::smatch&, Setting& s) { s["order"] = 2 + 3 * (At(s, "nzTapsLen") - 1); },
           .fill =
               [](const std::string& name, const Setting&, const Type&, uint8_t* data, size_t count, Random&) {
                 if (name != "nzTapPos") return false;
                 // This formula and the one in derive must change together. Five taps lie at 2, 5,
                 // 8, 11 and 14, and derive gives the order 2 + 3 * 4 = 14, the last of them.
                 PutPositions(data, count, [](int32_t n) { return 2 + 3 * n; });
                 return true;
               }},
          {.name = "IIR",
           .init = "veksIIRInit(\\w*?)(_BiQuad)?(_DF1)?_(\\w+)",
           .query = "veksIIRGetStateSize$1$2$3_$4",
           .calls = "veksIIR($1_$4(_\\w+)?|(Get|Set)DlyLine$1(_DF1)?_$4)",
           .settings = {{"order", {1, 2, 3, 4, 5, 8, 9, 13}}, {"numBq", {1, 2, 3, 5}}, {"scaleFactor", {0, 3, -2}}},
           .room = iirRoom,
           .block = "len",
           .areas = stateInBuffer,
           .fill = StableTaps},
          {.name = "IIRIIR",
           .init = "veksIIRIIRInit(\\w*)",
           .query = "veksIIRIIRGetStateSize$1",
           .calls = "veksIIRIIR($1(_I)?|(Get|Set)DlyLine$1)",
           .settings = {{"order", {1, 2, 3, 4, 6}}},
           .room = iirRoom,
           .block = "len",
           .areas = stateInBuffer,
           .fill = StableTaps},
          {.name = "IIRSparse",
           .init = "veksIIRSparseInit_(\\w+)",
           .query = "veksIIRSparseGetStateSize_$1",
           .calls = "veksIIRSparse_$1",
           .settings = {{"numCount", {1, 2, 5}}, {"denCount", {0, 1, 3}}},
           .room =
               [](const Setting& s, int64_t block) {
                 // Both orders come from derive. With numCount 5 and denCount 3 they are 8 and 3,
                 // so the room is the block plus 22 and the spare elements.
                 return block + 2 * int64_t(At(s, "numOrder") + At(s, "denOrder")) + kSpareElements;
               },
           .block = "len",
           .areas = stateInBuffer,
           // Feedforward taps at 0, 2, 4, ..., feedback at 1, 2, 3, ...
           .derive = [](const std::smatch&,
                        Setting& s) { s["numOrder"] = 2 * (At(s, "numCount") - 1), s["denOrder"] = At(s, "denCount"); },
           .fill =
               [](const std::string& name, const Setting& s, const Type& type, uint8_t* data, size_t count,
                  Random& random) {
                 const int32_t num = int32_t(At(s, "numCount")), den = int32_t(At(s, "denCount"));
                 if (name == "tapPos") {
                   // The feedforward positions come first, then the feedback ones, counted from 1
                   // again. With 5 and 3 taps the array holds 0 2 4 6 8 1 2 3, whose largest
                   // entries match the orders that derive sets.
                   PutPositions(data, count, [num](int32_t n) { return n < num ? 2 * n : n - num + 1; });
                   return true;
                 }
                 if (name != "taps") return false;
                 // The feedback taps share a total of 0.9, so three of them stay within 0.3 each.
                 // The divisor is at least 1 because denCount may be 0.
                 for (int32_t n = 0; n < int32_t(count); ++n)
                   Put(type, data, n, n < num ? Small(random, 1) : Small(random, 0.9 / std::max(den, 1)));
                 return true;
               }},
          {.name = "RandUniform",
           .init = "veksRandUniformInit_(\\w+)",
           .query = "veksRandUniformGetSize_$1",
           .calls = "veksRandUniform_$1",
           .settings = {{"low", {-3, 0}}, {"high", {5, 100}}, {"seed", {1, 4000000000}}},
           .room = plain,
           .block = "len"},
          {.name = "RandGauss",
           .init = "veksRandGaussInit_(\\w+)",
           .query = "veksRandGaussGetSize_$1",
           .calls = "veksRandGauss_$1",
           .settings = {{"mean", {0, 10}}, {"stdDev", {1, 3.5}}, {"seed", {1, 4000000000}}},
           .room = plain,
           .block = "len"},
          // Families with a work buffer that a query sizes, or with integer parameters of their own, but no record:
          // each call is a sequence of its own.
          {.name = "Convolve",
           .query = "veksConvolveGetBufferSize",
           .calls = "veksConvolve_(\\w+)",
           .settings = {{"src1Len", {1, 5, 17, 64, 300}}, {"src2Len", {1, 3, 40, 128}}, {"algType", {0, 1, 2, 3}}},
           .room = [](const Setting& s,
                      int64_t) { return 2 * int64_t(At(s, "src1Len") + At(s, "src2Len")) + kSpareElements; },
           .derive = TypesByName(1)},
          {.name = "ConvBiased",
           .calls = "veksConvBiased_\\w+",
           .settings =
               {{"src1Len", {1, 5, 64}}, {"src2Len", {1, 3, 40}}, {"dstLen", {1, 10, 100}}, {"bias", {-3, 0, 2, 50}}},
           .room =
               [](const Setting& s, int64_t) {
                 // Every array of a call gets the same number of elements, so the sum of all the
                 // lengths covers whichever is longest. Lengths of 64, 40 and 100 give 408 plus
                 // the spare elements.
                 return 2 * int64_t(At(s, "src1Len") + At(s, "src2Len") + At(s, "dstLen")) + kSpareElements;
               },
           .margin = 64},  // src2 is read from bias elements before it
          {.name = "CrossCorrNorm",
           .query = "veksCrossCorrNormGetBufferSize",
           .calls = "veksCrossCorrNorm_(\\w+)",
           .settings = {{"len1", {1, 7, 64, 200}},
                        {"len2", {1, 5, 33}},
                        {"dstLen", {1, 20, 100}},
                        {"lowLag", {-10, 0, 3}},
                        {"algType", kCorrelationMethods}},
           .room =
               [](const Setting& s, int64_t) {
                 return 2 * int64_t(At(s, "len1") + At(s, "len2") + At(s, "dstLen")) + kSpareElements;
               },
           .derive = TypesByName(1)},
          {.name = "AutoCorrNorm",
           .query = "veksAutoCorrNormGetBufferSize",
           .calls = "veksAutoCorrNorm_(\\w+)",
           .settings = {{"srcLen", {1, 7, 64, 200}}, {"dstLen", {1, 20, 100, 300}}, {"algType", kCorrelationMethods}},
           .room = [](const Setting& s,
                      int64_t) { return 2 * int64_t(At(s, "srcLen") + At(s, "dstLen")) + kSpareElements; },
           .derive = TypesByName(1)},
          {.name = "FIRGen",
           .query = "veksFIRGenGetBufferSize",
           .calls = "veksFIRGen\\w+_64f",
           .settings = {{"tapsLen", {1, 2, 5, 20, 63, 128}},
                        {"rFreq", {0.1, 0.3}},
                        {"rLowFreq", {0.05, 0.2}},
                        {"rHighFreq", {0.3, 0.45}},
                        {"winType", {0, 1, 2, 3, 4}},
                        {"doNormal", {0, 1}}},
           .room = whole("tapsLen")},
          {.name = "IIRGen",
           .query = "veksIIRGenGetBufferSize",
           .calls = "veksIIRGen\\w+_64f",
           .settings =
               {{"rFreq", {0.05, 0.2, 0.45}}, {"level", {0.5, 1, 3}}, {"order", {1, 2, 5, 12}}, {"kind", {0, 1, 2}}},
           .room = whole("order")},
          {.name = "PatternMatch",
           .query = "veksPatternMatchGetBufferSize",
           .calls = "veksPatternMatch_\\w+",
           .settings = {{"patternSize", {1, 7, 32, 65}},
                        {"srcCount", {1, 5, 20}},
                        {"patternCount", {1, 3, 9}},
                        {"hint", {0, 1, 2}}},
           .room =
               [](const Setting& s, int64_t) {
                 // Adds up the source rows, the pattern rows and one element for each pair of the
                 // two. With patternSize 7, srcCount 5 and patternCount 3, derive sets steps of 10
                 // and 7, which gives 50 + 21 + 15 = 86. Without those steps the first two
                 // products would be 0.
                 return int64_t(At(s, "srcCount") * At(s, "srcStep") + At(s, "patternCount") * At(s, "patternStep") +
                                At(s, "srcCount") * At(s, "patternCount")) +
                        kSpareElements;
               },
           // Rows a few bytes apart in the source, packed in the patterns.
           .derive =
               [](const std::smatch&, Setting& s) {
                 s["srcStep"] = At(s, "patternSize") + 3, s["patternStep"] = At(s, "patternSize");
               }},
          {.name = "FilterMedian",
           .query = "veksFilterMedianGetBufferSize",
           .calls = "veksFilterMedian_(\\w+?)(_I)?",
           .settings = {{"maskSize", {1, 2, 3, 5, 16, 33}}},
           .room = [](const Setting& s,
                      int64_t block) { return block + 2 * int64_t(At(s, "maskSize")) + kSpareElements; },
           .block = "len",
           .derive = [](const std::smatch& m, Setting& s) { s["type"] = ElementType(m[1].str()); },
           .carried = {"dlySrc"},
           .between = ContinueDelayLine},
          // Down-sampling carries its phase from block to block.
          {.name = "Sample",
           .calls = "veksSample(Up|Down)_\\w+",
           .settings = {{"factor", {1, 2, 3, 7}}},
           .room = [](const Setting& s, int64_t block) { return int64_t(At(s, "factor")) * block + kSpareElements; },
           .block = "srcLen",
           .fill =
               [](const std::string& name, const Setting& s, const Type&, uint8_t* data, size_t, Random&) {
                 if (name != "phase") return false;
                 // A factor of 1 leaves 0 as the only phase below it; larger factors start at 1,
                 // so that the first block does not begin on a kept or filled sample by default.
                 // Only the first int32 is written, and it is just the starting value, as the
                 // phase is carried from then on.
                 const int32_t phase = At(s, "factor") > 1 ? 1 : 0;
                 std::memcpy(data, &phase, 4);
                 return true;
               },
           .carried = {"phase"}},
          {.name = "FindNearest",
           .calls = "veksFindNearest(One)?_\\w+",
           .settings = {{"tableLen", {1, 2, 7, 100}}, {"value", {0, 1000, 65535}}},
           .room = [](const Setting& s, int64_t block) { return block + int64_t(At(s, "tableLen")) + kSpareElements; },
           .block = "len",
           // A table in rising order, with repeats.
           .fill =
               [](const std::string& name, const Setting&, const Type&, uint8_t* data, size_t count, Random& random) {
                 if (name != "table") return false;
                 uint16_t value = uint16_t(random.Below(100));
                 // A step may be 0, which makes the repeats, or as much as 1499. The sum is formed
                 // and capped in 64 bits before it is narrowed, so a long table levels off at
                 // 65535; wrapping round would break the rising order.
                 for (size_t n = 0; n < count;
                      ++n, value = uint16_t(std::min<uint64_t>(65535, value + random.Below(1500))))
                   std::memcpy(data + 2 * n, &value, 2);
                 return true;
               }},
          // The list of the largest values is the stream's state, in the caller's arrays.
          {.name = "TopK",
           .init = "veksTopKInit_(\\w+)",
           .query = "veksTopKGetBufferSize",
           .calls = "veksTopK_$1",
           .settings = {{"srcLen", {130}}, {"dstLen", {1, 5, 64}}, {"algorithm", {0, 1, 2}}, {"srcIndex", {0, 1000}}},
           .room = [](const Setting& s,
                      int64_t block) { return 3 * block + int64_t(At(s, "dstLen")) + kSpareElements; },
           .block = "srcLen",
           .derive = [](const std::smatch& m, Setting& s) { s["type"] = ElementType(m[1].str()); },
           .carried = {"dstValue", "dstIndex"}},
          {.name = "ResamplePolyphase",
           .init = "veksResamplePolyphaseInit_(\\w+)",
           .query = "veksResamplePolyphaseGetSize_$1",
           .calls = "veksResamplePolyphase_$1",
           .settings = {{"window", {4, 12.5}},
                        {"nStep", {16, 127}},
                        {"rollf", {0.95}},
                        {"alpha", {9.5}},
                        {"factor", {0.5, 0.77, 1, 1.5, 3}},
                        {"norm", {0.98}},
                        {"hint", {0, 2}}},
           .room = [](const Setting& s,
                      int64_t block) { return int64_t(4 * block * std::max(1.0, At(s, "factor"))) + 600; },
           .block = "len",
           .fill = StartTime,
           .carried = {"pTime"},
           .between = MoveTimeBack,
           .margin = 300},
          {.name = "ResamplePolyphaseFixed",
           .init = "veksResamplePolyphaseFixedInit_(\\w+)",
           .query = "veksResamplePolyphaseFixedGetSize_$1",
           .calls = "veksResamplePolyphase(Fixed|GetFixedFilter|SetFixedFilter)_$1",
           .settings = {{"inRate", {1, 3, 147}},
                        {"outRate", {2, 4, 160}},
                        {"len", {8, 17, 40}},
                        {"rollf", {0.95}},
                        {"alpha", {9.5}},
                        {"norm", {0.98}},
                        {"step", {8, 48}},
                        {"height", {1}},
                        {"hint", {0, 2}}},
           .room =
               [](const Setting& s, int64_t block) {
                 // Only a ratio above 1 enlarges the room: rates 147 and 160 with a block of 100
                 // give 435, then 7680 and 600 are added, 8715 in all. 48 * 160 equals the largest
                 // step times the largest outRate listed above, so look at it again when either
                 // list grows. The division relies on inRate being set, since At would give 0.
                 return int64_t(4 * double(block) * std::max(1.0, At(s, "outRate") / At(s, "inRate"))) + 48 * 160 + 600;
               },
           .block = "len",
           .fill = StartTime,
           .carried = {"pTime"},
           .between = MoveTimeBack,
           .margin = 300},
      });
  return table;
}

}  // namespace

const std::vector<RecordFamily>& RecordFamilies() {
  // Built on the first call and kept until the program ends, so references to rows stay valid.
  // Table reads kFftFlags and kCorrelationMethods, which are themselves set up at start-up, so
  // this must not be called from the initialiser of a global in another source file.
  static const std::vector<RecordFamily> families = Table();
  return families;
}

// Names are compared exactly, upper and lower case included. When it returns false, `area` keeps
// its former value, so a caller has to test the result before using it.
bool AreaOf(const RecordFamily& family, const std::string& name, Area& area) {
  static const std::map<std::string, Area> defaults = {
      {"specSize", Area::kRecord}, {"setupSize", Area::kRecord}, {"pSize", Area::kRecord},  {"size", Area::kRecord},
      {"specMem", Area::kRecord},  {"spec", Area::kRecord},      {"pSpec", Area::kRecord},  {"setup", Area::kRecord},
      {"initSize", Area::kInit},   {"initMem", Area::kInit},     {"workSize", Area::kWork}, {"bufferSize", Area::kWork},
      {"work", Area::kWork},       {"buffer", Area::kWork}};
  // The family's own map is searched first, so its entries override the defaults. For FIRLMS
  // bufferSize means the record, while for Convolve, which has no entry of its own, it means a
  // work buffer. Names that a family does not override still reach the defaults.
  for (const auto* names : {&family.areas, &defaults}) {
    const auto it = names->find(name);
    if (it != names->end()) return area = it->second, true;
  }
  return false;
}

}  // namespace exports
