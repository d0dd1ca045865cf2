// No record carries bytes of the stack. Built twice at one address from the same arguments, over a stack dirtied
// differently each time, a record comes out the same byte for byte: a byte that followed the stack could hand a
// caller's data, left there by an earlier call, to whoever reads the record.
//
// The same Inits, and the calls built on transforms, also show how deep they go into a thread's stack.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/dirty_stack.h"
#include "tests/support/guarded.h"
#include "tests/support/small_stack.h"
#include "tests/support/values.h"
#include "tests/transform/exported_kinds.h"
#include "veks.h"

namespace vek::test {
namespace {

// The bytes of a record that its queries ask for, and Init over them. Scratch is the work area that Init borrows,
// whose contents are not part of the record. A call that writes its whole record back then uses it, if there is one.
struct Recipe {
  // Named builds it from the call's name and its parameters, so a failure message says which row
  // of which family went wrong.
  std::string name;
  // As the size query reported it, or as AddTopK works it out. It is both the size of the guarded
  // block and the number of bytes compared, so a size taken from another row would spoil both.
  int bytes = 0;
  // Zero for the families whose Init borrows no work area. Their closures leave the scratch
  // argument unnamed.
  int scratchBytes = 0;
  // Runs long after the function that made the recipe has returned, and twice for each recipe. A
  // closure stored here therefore holds its taps, positions and histories by value.
  std::function<VekResult(uint8_t* record, uint8_t* scratch)> init;
  // Set by the generators alone. It gets the record that init has just built, and what it writes
  // back is part of the contents compared.
  std::function<VekResult(uint8_t* record)> use = nullptr;
  bool onTheFastPath = false;  // Init runs a transform of the fast path, which takes a larger stack.
};

using Recipes = std::vector<Recipe>;

// The offsets of the bytes that differ between the two builds.
std::vector<int> BytesThatFollowTheStack(const Recipe& recipe) {
  // One pair of blocks serves both builds, so a record that holds addresses within itself, or is
  // laid out by its own address, still gives equal bytes. Scratch is at least one byte long, which
  // lets recipes with none take the same path.
  GuardedBytes record(recipe.bytes, kWorstAlignment), scratch(std::max(recipe.scratchBytes, 1), kWorstAlignment);
  std::vector<uint8_t> built[2];
  // The two bytes are complements, 10100101 and 01011010, so they differ in every bit. A record
  // byte that copies even one bit of the dirt therefore differs between the builds.
  const uint8_t dirt[] = {0xa5, 0x5a};
  for (int i = 0; i < 2; ++i) {
    // The second build gets the same blocks as the first. Spoiling them again keeps it from
    // starting over the first build's finished record, or over scratch that the first build
    // filled.
    record.Spoil(), scratch.Spoil();
    // Starts as a code other than vekResultOk, so that a callback that never ran cannot pass for a
    // success.
    VekResult result = vekResultRecordMismatch;
    // Init runs inside the callback, since what is tested is how it behaves with its frames on the
    // dirtied stack. The taps it reads belong to the recipe's closure, so their address too is the
    // same in both builds.
    OnStackDirtiedWith(dirt[i], [&] { result = recipe.init(record.data(), scratch.data()); });
    EXPECT_EQ(result, vekResultOk) << recipe.name;
    // The stack is dirtied anew before the use, because Init's own frames have written over it by
    // then. The same byte serves for both calls, so the two builds still differ only in the dirt.
    if (recipe.use) {
      OnStackDirtiedWith(dirt[i], [&] { result = recipe.use(record.data()); });
      EXPECT_EQ(result, vekResultOk) << recipe.name << ", used";
    }
    // Taken only after the use, so it covers what that call stored back, and kept apart from the
    // block, which the next round spoils.
    built[i] = record.Contents();
  }
  std::vector<int> offsets;
  // If, say, four padding bytes at 12 came from the stack, the first build would hold 0xa5 there
  // and the second 0x5a, and the result would be 12, 13, 14 and 15. An empty result means that the
  // builds are equal.
  for (int k = 0; k < recipe.bytes; ++k)
    if (built[0][k] != built[1][k]) offsets.push_back(k);
  return offsets;
}

// Uses expectations rather than assertions, so one bad recipe does not keep the rest of the family
// from being checked.
void ExpectNoneFollowsTheStack(const Recipes& recipes) {
  for (const Recipe& recipe : recipes) {
    const std::vector<int> offsets = BytesThatFollowTheStack(recipe);
    std::string listed;
    // At most 16 offsets are listed, to keep the message short when a whole array follows the
    // stack. The count printed with them is the full one.
    for (size_t i = 0; i < std::min<size_t>(offsets.size(), 16); ++i) listed += " " + std::to_string(offsets[i]);
    EXPECT_TRUE(offsets.empty()) << recipe.name << ": " << offsets.size() << " bytes follow the stack, at" << listed;
  }
}

// Named("Hilbert", {64}) gives "Hilbert 64". Flags, hints and bools are listed as their integer
// values, so a row with a history ends in 1 and one without in 0.
std::string Named(const std::string& name, std::initializer_list<int> parameters) {
  std::string named = name;
  for (int p : parameters) named += " " + std::to_string(p);
  return named;
}

// Transforms.

struct Dct {
  // The forward and inverse calls of both precisions share these two signatures, so one loop
  // covers all four. The size and init of an entry have to be of the same call, as the first sizes
  // the block that the second fills.
  const char* name;
  VekResult (*size)(int len, VekHint hint, int* spec, int* init, int* work);
  VekResult (*init)(VekDctSetup** setup, int len, VekHint hint, uint8_t* spec, uint8_t* init);
};

Recipes Transforms() {
  Recipes recipes;
  // Each size query overwrites these. A recipe copies spec and init as it is pushed, so the next
  // query does not disturb it. The work size is asked for only because the query reports it, as
  // nothing here runs a transform.
  int spec = 0, init = 0, work = 0;
  for (const ExportedKind& kind : ExportedKinds()) {
    // Orders, or lengths: direct, powers of two, mixed radices and a chirp.
    const std::vector<int> sizes =
        kind.isFft ? std::vector<int>{0, 1, 2, 5, 7, 11, 12} : std::vector<int>{1, 2, 7, 64, 60, 97, 128, 1000, 1009};
    // Both scalings are built, because the flag is an argument of Init as well as of the size
    // query and may change what the record holds.
    for (int flag : {vekFftScaleNone, vekFftScaleInvByN}) {
      for (int size : sizes) {
        EXPECT_EQ(kind.getSize(size, flag, vekHintDefault, &spec, &init, &work), vekResultOk);
        // Size and flag are copied into the closure, but kind is held by reference. The list that
        // ExportedKinds hands out must therefore outlive the recipes.
        recipes.push_back({Named(kind.name, {size, flag}), spec, init, [=, &kind](uint8_t* record, uint8_t* scratch) {
                             // Init reports through this pointer where the setup is. The test
                             // looks at the record's bytes alone, so the pointer is dropped.
                             void* setup = nullptr;
                             return kind.init(&setup, size, flag, record, scratch);
                           }});
      }
    }
  }
  for (const Dct& dct : {Dct{"DCTFwd 32f", veksDCTFwdGetSize_32f, veksDCTFwdInit_32f},
                         Dct{"DCTInv 32f", veksDCTInvGetSize_32f, veksDCTInvInit_32f},
                         Dct{"DCTFwd 64f", veksDCTFwdGetSize_64f, veksDCTFwdInit_64f},
                         Dct{"DCTInv 64f", veksDCTInvGetSize_64f, veksDCTInvInit_64f}}) {
    for (VekHint hint : {vekHintDefault, vekHintPrecision}) {
      // Powers of two from 1 to 1024, with 12 and 100 as lengths that are not.
      for (int len : {1, 2, 8, 12, 100, 1024}) {
        EXPECT_EQ(dct.size(len, hint, &spec, &init, &work), vekResultOk);
        recipes.push_back({Named(dct.name, {len, hint}), spec, init, [=](uint8_t* record, uint8_t* scratch) {
                             VekDctSetup* setup = nullptr;
                             return dct.init(&setup, len, hint, record, scratch);
                           }});
        // The size function tells the entries apart: only the two 32f calls can take the fast
        // path, and for them the length decides. The stack depth test reads this flag to choose
        // the stack and the limit, while the byte comparison ignores it.
        recipes.back().onTheFastPath =
            dct.size == veksDCTFwdGetSize_32f || dct.size == veksDCTInvGetSize_32f ? DctTakesTheFastPath(len) : false;
      }
    }
  }
  for (int len : {1, 2, 64, 100}) {
    EXPECT_EQ(veksHilbertGetSize_32f32fc(len, vekHintDefault, &spec, &init), vekResultOk);
    // This Init takes the setup itself rather than the address of a pointer to it, so the record's
    // block is passed as the setup.
    recipes.push_back({Named("Hilbert", {len}), spec, init, [=](uint8_t* record, uint8_t* scratch) {
                         return veksHilbertInit_32f32fc(len, vekHintDefault, reinterpret_cast<VekHilbertSetup*>(record),
                                                        scratch);
                       }});
  }
  return recipes;
}

TEST(RecordsHoldNoStackBytes, Transforms) { ExpectNoneFollowsTheStack(Transforms()); }

// Wavelets.

template <class Setup>
struct Wavelet {
  // The type goes to the size query and has to be the one that init is built for, or the block
  // would be sized for another kind of element.
  const char* name;
  VekElementType type;
  VekResult (*init)(Setup* state, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh, int lenHigh,
                    int offsHigh);
};

// Setup cannot be deduced from the nested braces of the member list, so callers name it. The
// compiler then rejects a table that mixes forward and inverse Inits.
template <class Setup>
void AddWavelets(Recipes& recipes, VekResult (*size)(VekElementType, int, int, int, int, int*),
                 std::initializer_list<Wavelet<Setup>> members) {
  // The low taps are read from the start and the high ones from index 8. The longest pair, 9 and
  // 7, reaches taps[8] and taps[14], so both stay within the 16. They share taps[8], which does no
  // harm as both are only read.
  const std::vector<float> taps = Noise<float>(16);
  for (const Wavelet<Setup>& member : members) {
    // Each row is lenLow, offsLow, lenHigh, offsHigh. Only the first names its type, from which
    // the list's element type is deduced, and the others are converted to it. The rows cover a
    // single tap, equal and unequal lengths, and negative offsets on either side.
    for (auto [lenLow, offsLow, lenHigh, offsHigh] :
         {std::array{1, 0, 1, 0}, {4, 1, 4, 1}, {6, -1, 3, 0}, {9, 4, 7, -1}}) {
      int bytes = 0;
      EXPECT_EQ(size(member.type, lenLow, offsLow, lenHigh, offsHigh, &bytes), vekResultOk);
      recipes.push_back(
          {Named(member.name, {lenLow, offsLow, lenHigh, offsHigh}), bytes, 0, [=](uint8_t* record, uint8_t*) {
             // The closure owns its copy of the taps, so data() stays valid after AddWavelets
             // returns and gives the same address in both builds.
             return member.init(reinterpret_cast<Setup*>(record), taps.data(), lenLow, offsLow, taps.data() + 8,
                                lenHigh, offsHigh);
           }});
    }
  }
}

Recipes Wavelets() {
  Recipes recipes;
  // The type of a mixed call is that of its integer side, in both directions: WTFwd 8u32f and
  // WTInv 32f8u are both sized with 8u.
  AddWavelets<VekWtFwdSetup>(recipes, veksWTFwdGetSize,
                             {{"WTFwd 32f", vekElementType32f, veksWTFwdInit_32f},
                              {"WTFwd 8u32f", vekElementType8u, veksWTFwdInit_8u32f},
                              {"WTFwd 16u32f", vekElementType16u, veksWTFwdInit_16u32f},
                              {"WTFwd 16s32f", vekElementType16s, veksWTFwdInit_16s32f}});
  AddWavelets<VekWtInvSetup>(recipes, veksWTInvGetSize,
                             {{"WTInv 32f", vekElementType32f, veksWTInvInit_32f},
                              {"WTInv 32f8u", vekElementType8u, veksWTInvInit_32f8u},
                              {"WTInv 32f16u", vekElementType16u, veksWTInvInit_32f16u},
                              {"WTInv 32f16s", vekElementType16s, veksWTInvInit_32f16s}});
  return recipes;
}

TEST(RecordsHoldNoStackBytes, Wavelets) { ExpectNoneFollowsTheStack(Wavelets()); }

// FIR filters.

template <class Tap>
void AddSingleRate(Recipes& recipes, const char* name, std::function<VekResult(int, int*, int*)> size,
                   VekResult (*init)(const Tap*, int, VekComputeMethod, uint8_t*)) {
  // As many taps as the longest filter below. The shorter ones use the first len of them.
  const std::vector<Tap> taps = Noise<Tap>(300);
  for (int len : {1, 5, 64, 300}) {
    // The size query is not told the method, so one size has to hold the record of each of the
    // three. Building them all in blocks of that size puts this to the test as well.
    for (VekComputeMethod method : {vekComputeDirect, vekComputeFft, vekComputeAuto}) {
      // The buffer is for running the filter, which no recipe here does, so its size is dropped.
      int bytes = 0, buffer = 0;
      EXPECT_EQ(size(len, &bytes, &buffer), vekResultOk);
      recipes.push_back({Named(name, {len, method}), bytes, 0,
                         [=](uint8_t* record, uint8_t*) { return init(taps.data(), len, method, record); }});
    }
  }
}

// The size query takes the two factors but not the phases, while Init takes both. As in
// AddSingleRate, size is a std::function so that a closure and a plain function both fit, and Tap
// is deduced from init.
template <class Tap>
void AddMultirate(Recipes& recipes, const char* name, std::function<VekResult(int, int, int, int*, int*)> size,
                  VekResult (*init)(const Tap*, int, int, int, int, int, uint8_t*)) {
  const std::vector<Tap> taps = Noise<Tap>(40);
  // Each row is len, up, upPhase, down, downPhase. Each phase stays below its factor, and the last
  // row has the highest that its factors allow, 4 of 5 and 2 of 3. A len above 40 would read past
  // the taps.
  for (auto [len, up, upPhase, down, downPhase] :
       {std::array{1, 1, 0, 1, 0}, {7, 3, 1, 2, 1}, {30, 1, 0, 4, 2}, {5, 2, 1, 1, 0}, {40, 5, 4, 3, 2}}) {
    int bytes = 0, buffer = 0;
    EXPECT_EQ(size(len, up, down, &bytes, &buffer), vekResultOk);
    recipes.push_back({Named(name, {len, up, upPhase, down, downPhase}), bytes, 0, [=](uint8_t* record, uint8_t*) {
                         return init(taps.data(), len, up, upPhase, down, downPhase, record);
                       }});
  }
}

// Binds the element type, which turns the four-argument query into the three-argument one that
// AddSingleRate calls. The type passed has to match the taps of the Init it is paired with.
template <class Tap>
auto SizeOfTaps(VekElementType type) {
  return [=](int len, int* setup, int* buffer) { return veksFIRSRGetSize(len, type, setup, buffer); };
}

// Does the same for the multirate query, where the type stands between the factors and the
// outputs.
template <class Tap>
auto MultirateSizeOfTaps(VekElementType type) {
  return [=](int len, int up, int down, int* spec, int* buffer) {
    return veksFIRMRGetSize(len, up, down, type, spec, buffer);
  };
}

// The taps are float in each variant, and Dly is the type of the delay line, deduced from init.
// The index goes to the size query as well as to Init, so both have to be given the same one.
template <class Dly>
void AddLms(Recipes& recipes, const char* name, VekResult (*size)(int, int, int*),
            VekResult (*init)(VekFirLmsState**, const float*, int, const Dly*, int, uint8_t*)) {
  const std::vector<float> taps = Noise<float>(40);
  // The range fits the integer delay lines as well as the float ones.
  const std::vector<Dly> history = Generate(80, Uniform<Dly>(-100, 100));
  // The index stays below the length, and the last pair, 40 and 39, has the highest one possible.
  for (auto [len, index] : {std::pair{1, 0}, {5, 2}, {33, 0}, {40, 39}}) {
    // With a null history, nothing that the caller passes can fill the delay line, so bytes that
    // Init left to chance would show there. With a history, the path that copies it is covered.
    for (bool withHistory : {false, true}) {
      int bytes = 0;
      EXPECT_EQ(size(len, index, &bytes), vekResultOk);
      recipes.push_back({Named(name, {len, index, withHistory}), bytes, 0, [=](uint8_t* record, uint8_t*) {
                           VekFirLmsState* state = nullptr;
                           return init(&state, taps.data(), len, withHistory ? history.data() : nullptr, index, record);
                         }});
    }
  }
}

template <class Tap>
void AddSparse(Recipes& recipes, const char* name, VekResult (*size)(int, int, int*),
               VekResult (*init)(VekFirSparseState**, const Tap*, const int32_t*, int, const Tap*, uint8_t*)) {
  // The longest list of positions has 8 entries and ends at 63, hence 8 taps and 64 elements of
  // history.
  const std::vector<Tap> taps = Noise<Tap>(8), history = Noise<Tap>(64);
  // Positions rise within each list, so back() is the order of the filter.
  for (const std::vector<int32_t>& positions :
       {std::vector<int32_t>{0}, {2}, {0, 3, 17, 40}, {1, 2, 5, 6, 9, 30, 31, 63}}) {
    for (bool withHistory : {false, true}) {
      const int count = positions.size();
      int bytes = 0;
      // A filter of order 0 is sized as one of order 1.
      EXPECT_EQ(size(count, std::max(positions.back(), 1), &bytes), vekResultOk);
      // Positions is a reference to an element of a temporary list, but a copying capture copies
      // the vector it refers to. The closure therefore stays valid after the loop has ended.
      recipes.push_back({Named(name, {count, positions.back(), withHistory}), bytes, 0, [=](uint8_t* record, uint8_t*) {
                           VekFirSparseState* state = nullptr;
                           return init(&state, taps.data(), positions.data(), count,
                                       withHistory ? history.data() : nullptr, record);
                         }});
    }
  }
}

Recipes FirFilters() {
  Recipes recipes;
  AddSingleRate(recipes, "FIRSR 32f", SizeOfTaps<float>(vekElementType32f), veksFIRSRInit_32f);
  AddSingleRate(recipes, "FIRSR 32fc", SizeOfTaps<Vek32fc>(vekElementType32fc), veksFIRSRInit_32fc);
  AddSingleRate(recipes, "FIRSR 64f", SizeOfTaps<double>(vekElementType64f), veksFIRSRInit_64f);
  AddSingleRate(recipes, "FIRSR 64fc", SizeOfTaps<Vek64fc>(vekElementType64fc), veksFIRSRInit_64fc);
  // The query for real taps over complex data takes no type, so it fits as it is, without
  // SizeOfTaps. The same goes for the multirate one below.
  AddSingleRate(recipes, "FIRSR 32f_32fc", veksFIRSRGetSize32f_32fc, veksFIRSRInit32f_32fc);
  AddMultirate(recipes, "FIRMR 32f", MultirateSizeOfTaps<float>(vekElementType32f), veksFIRMRInit_32f);
  AddMultirate(recipes, "FIRMR 32fc", MultirateSizeOfTaps<Vek32fc>(vekElementType32fc), veksFIRMRInit_32fc);
  AddMultirate(recipes, "FIRMR 64f", MultirateSizeOfTaps<double>(vekElementType64f), veksFIRMRInit_64f);
  AddMultirate(recipes, "FIRMR 64fc", MultirateSizeOfTaps<Vek64fc>(vekElementType64fc), veksFIRMRInit_64fc);
  AddMultirate(recipes, "FIRMR 32f_32fc", veksFIRMRGetSize32f_32fc, veksFIRMRInit32f_32fc);
  AddLms(recipes, "FIRLMS 32f", veksFIRLMSGetStateSize_32f, veksFIRLMSInit_32f);
  AddLms(recipes, "FIRLMS 32f_16s", veksFIRLMSGetStateSize32f_16s, veksFIRLMSInit32f_16s);
  AddSparse(recipes, "FIRSparse 32f", veksFIRSparseGetStateSize_32f, veksFIRSparseInit_32f);
  AddSparse(recipes, "FIRSparse 32fc", veksFIRSparseGetStateSize_32fc, veksFIRSparseInit_32fc);
  return recipes;
}

TEST(RecordsHoldNoStackBytes, FirFilters) { ExpectNoneFollowsTheStack(FirFilters()); }

Recipes Resamplers() {
  Recipes recipes;
  for (VekHint hint : {vekHintDefault, vekHintPrecision, vekHintSpeed}) {
    // The name shows the window cut to an integer, so the row with 5.5 is listed as 5.
    for (auto [window, step] : {std::pair{2.0f, 1}, {16.0f, 32}, {5.5f, 7}}) {
      // Shared by the two queries below. The 16s recipe has copied its size before the 32f query
      // overwrites it.
      int bytes = 0;
      EXPECT_EQ(veksResamplePolyphaseGetSize_16s(window, step, &bytes, hint), vekResultOk);
      recipes.push_back({Named("Polyphase 16s", {int(window), step, hint}), bytes, 0, [=](uint8_t* record, uint8_t*) {
                           return veksResamplePolyphaseInit_16s(
                               window, step, 0.95f, 9, reinterpret_cast<VekResamplePolyphaseSetup*>(record), hint);
                         }});
      // The 32f query takes no hint, though Init does, so the same size has to serve for all three
      // hints.
      EXPECT_EQ(veksResamplePolyphaseGetSize_32f(window, step, &bytes), vekResultOk);
      recipes.push_back({Named("Polyphase 32f", {int(window), step, hint}), bytes, 0, [=](uint8_t* record, uint8_t*) {
                           return veksResamplePolyphaseInit_32f(
                               window, step, 0.95f, 9, reinterpret_cast<VekResamplePolyphaseSetup*>(record), hint);
                         }});
    }
    // Each row is the input rate, the output rate and the filter length: equal rates, up, down, a
    // ratio in lowest terms with large numbers, and 48 to 44, which has a common factor of 4.
    for (auto [in, out, len] : {std::array{1, 1, 1}, {2, 3, 20}, {3, 1, 40}, {147, 160, 50}, {48, 44, 7}}) {
      // The query also reports a filter length and a height, which Init is not given and the test
      // does not need.
      int bytes = 0, fixedLen = 0, height = 0;
      EXPECT_EQ(veksResamplePolyphaseFixedGetSize_16s(in, out, len, &bytes, &fixedLen, &height, hint), vekResultOk);
      recipes.push_back({Named("PolyphaseFixed 16s", {in, out, len, hint}), bytes, 0, [=](uint8_t* record, uint8_t*) {
                           return veksResamplePolyphaseFixedInit_16s(
                               in, out, len, 0.95f, 9, reinterpret_cast<VekResamplePolyphaseFixedSetup*>(record), hint);
                         }});
      EXPECT_EQ(veksResamplePolyphaseFixedGetSize_32f(in, out, len, &bytes, &fixedLen, &height), vekResultOk);
      recipes.push_back({Named("PolyphaseFixed 32f", {in, out, len, hint}), bytes, 0, [=](uint8_t* record, uint8_t*) {
                           return veksResamplePolyphaseFixedInit_32f(
                               in, out, len, 0.95f, 9, reinterpret_cast<VekResamplePolyphaseFixedSetup*>(record), hint);
                         }});
    }
  }
  return recipes;
}

TEST(RecordsHoldNoStackBytes, Resamplers) { ExpectNoneFollowsTheStack(Resamplers()); }

// IIR filters. The taps are b0..bN and a0..aN for an order N, or b0, b1, b2, a0, a1, a2 for each section, with every
// a0 one.

template <class Tap, class Dly, class State>
void AddIir(Recipes& recipes, const char* name, VekResult (*size)(int, int*),
            VekResult (*init)(State**, const Tap*, int, const Dly*, uint8_t*), bool sections) {
  for (int order : {1, 2, 3, 8, 13}) {
    // An order of 3 takes 2 * (3 + 1) = 8 taps as one filter, and 6 * 3 = 18 as three sections.
    // For sections, order is their number.
    const int count = sections ? 6 * order : 2 * (order + 1);
    std::vector<Tap> taps = Generate(count, Uniform<Tap>(-0.2, 0.2));
    // Visits each a0. With sections and an order of 2 there are 12 taps, and k is 3, then 9. For a
    // single filter of order 3, k is 4, and adding the count of 8 ends the loop after that one.
    for (int k = sections ? 3 : order + 1; k < count; k += sections ? 6 : count) {
      // Clearing the whole tap first makes a complex one exactly 1 + 0i. The write after it
      // reaches only the first component, and would leave the random imaginary part in place.
      taps[k] = Tap{};
      *reinterpret_cast<Part<Tap>*>(&taps[k]) = 1;
    }
    // Sized alike for a filter of order N and for N sections: 16 elements at an order of 3.
    const std::vector<Dly> history = Generate(4 * order + 4, Uniform<Dly>(-100, 100));
    for (bool withHistory : {false, true}) {
      int bytes = 0;
      EXPECT_EQ(size(order, &bytes), vekResultOk);
      recipes.push_back({Named(name, {order, withHistory}), bytes, 0, [=](uint8_t* record, uint8_t*) {
                           State* state = nullptr;
                           return init(&state, taps.data(), order, withHistory ? history.data() : nullptr, record);
                         }});
    }
  }
}

Recipes IirFilters() {
  Recipes recipes;
  AddIir(recipes, "IIR 32f", veksIIRGetStateSize_32f, veksIIRInit_32f, false);
  AddIir(recipes, "IIR 64f", veksIIRGetStateSize_64f, veksIIRInit_64f, false);
  AddIir(recipes, "IIR 32fc", veksIIRGetStateSize_32fc, veksIIRInit_32fc, false);
  AddIir(recipes, "IIR 64fc", veksIIRGetStateSize_64fc, veksIIRInit_64fc, false);
  AddIir(recipes, "IIR 32f_16s", veksIIRGetStateSize32f_16s, veksIIRInit32f_16s, false);
  AddIir(recipes, "IIR 32fc_16sc", veksIIRGetStateSize32fc_16sc, veksIIRInit32fc_16sc, false);
  AddIir(recipes, "IIR 64f_32f", veksIIRGetStateSize64f_32f, veksIIRInit64f_32f, false);
  AddIir(recipes, "IIR 64fc_32fc", veksIIRGetStateSize64fc_32fc, veksIIRInit64fc_32fc, false);
  AddIir(recipes, "IIR 64f_32s", veksIIRGetStateSize64f_32s, veksIIRInit64f_32s, false);
  AddIir(recipes, "IIR 64fc_32sc", veksIIRGetStateSize64fc_32sc, veksIIRInit64fc_32sc, false);
  AddIir(recipes, "IIR 64f_16s", veksIIRGetStateSize64f_16s, veksIIRInit64f_16s, false);
  AddIir(recipes, "IIR 64fc_16sc", veksIIRGetStateSize64fc_16sc, veksIIRInit64fc_16sc, false);
  // From here the last argument is true, which makes the taps and their count those of sections.
  // The IIRIIR rows go back to the layout of a single filter.
  AddIir(recipes, "BiQuad 32f", veksIIRGetStateSize_BiQuad_32f, veksIIRInit_BiQuad_32f, true);
  AddIir(recipes, "BiQuad 64f", veksIIRGetStateSize_BiQuad_64f, veksIIRInit_BiQuad_64f, true);
  AddIir(recipes, "BiQuad 32fc", veksIIRGetStateSize_BiQuad_32fc, veksIIRInit_BiQuad_32fc, true);
  AddIir(recipes, "BiQuad 64fc", veksIIRGetStateSize_BiQuad_64fc, veksIIRInit_BiQuad_64fc, true);
  AddIir(recipes, "BiQuad 32f_16s", veksIIRGetStateSize32f_BiQuad_16s, veksIIRInit32f_BiQuad_16s, true);
  AddIir(recipes, "BiQuad 32fc_16sc", veksIIRGetStateSize32fc_BiQuad_16sc, veksIIRInit32fc_BiQuad_16sc, true);
  AddIir(recipes, "BiQuad 64f_32f", veksIIRGetStateSize64f_BiQuad_32f, veksIIRInit64f_BiQuad_32f, true);
  AddIir(recipes, "BiQuad 64fc_32fc", veksIIRGetStateSize64fc_BiQuad_32fc, veksIIRInit64fc_BiQuad_32fc, true);
  AddIir(recipes, "BiQuad 64f_32s", veksIIRGetStateSize64f_BiQuad_32s, veksIIRInit64f_BiQuad_32s, true);
  AddIir(recipes, "BiQuad 64fc_32sc", veksIIRGetStateSize64fc_BiQuad_32sc, veksIIRInit64fc_BiQuad_32sc, true);
  AddIir(recipes, "BiQuad 64f_16s", veksIIRGetStateSize64f_BiQuad_16s, veksIIRInit64f_BiQuad_16s, true);
  AddIir(recipes, "BiQuad 64fc_16sc", veksIIRGetStateSize64fc_BiQuad_16sc, veksIIRInit64fc_BiQuad_16sc, true);
  AddIir(recipes, "BiQuad DF1 32f", veksIIRGetStateSize_BiQuad_DF1_32f, veksIIRInit_BiQuad_DF1_32f, true);
  AddIir(recipes, "BiQuad DF1 64f_32s", veksIIRGetStateSize64f_BiQuad_DF1_32s, veksIIRInit64f_BiQuad_DF1_32s, true);
  AddIir(recipes, "IIRIIR 32f", veksIIRIIRGetStateSize_32f, veksIIRIIRInit_32f, false);
  AddIir(recipes, "IIRIIR 64f_32f", veksIIRIIRGetStateSize64f_32f, veksIIRIIRInit64f_32f, false);
  AddIir(recipes, "IIRIIR 64f", veksIIRIIRGetStateSize_64f, veksIIRIIRInit_64f, false);

  // Built by hand, as this Init takes positions and two counts and so does not fit AddIir.
  const std::vector<float> taps = Noise<float>(8), history = Noise<float>(64);
  for (bool withHistory : {false, true}) {
    // The first three positions belong to one group of taps and the last two to the other,
    // matching the counts 3 and 2. Each group rises, and ends in the highest positions that the
    // size query is given, 17 and 40. Five of the eight taps are used.
    const std::vector<int32_t> positions = {0, 3, 17, 2, 40};
    int bytes = 0;
    EXPECT_EQ(veksIIRSparseGetStateSize_32f(3, 2, 17, 40, &bytes), vekResultOk);
    recipes.push_back({Named("IIRSparse 32f", {withHistory}), bytes, 0, [=](uint8_t* record, uint8_t*) {
                         VekIirSparseState* state = nullptr;
                         return veksIIRSparseInit_32f(&state, taps.data(), positions.data(), 3, 2,
                                                      withHistory ? history.data() : nullptr, record);
                       }});
  }
  return recipes;
}

TEST(RecordsHoldNoStackBytes, IirFilters) { ExpectNoneFollowsTheStack(IirFilters()); }

// Generators and the running top k.

// A generator works on a copy of its record and stores that back.
template <class T, class Generator>
void AddGenerator(Recipes& recipes, const char* name, VekResult (*size)(int*),
                  VekResult (*init)(Generator*, T, T, uint32_t), VekResult (*generate)(T*, int, Generator*), T first,
                  T second) {
  // The seed in the closure is fixed, since two builds from different seeds would differ for a
  // reason that has nothing to do with the stack.
  int bytes = 0;
  EXPECT_EQ(size(&bytes), vekResultOk);
  recipes.push_back(
      {name, bytes, 0,
       [=](uint8_t* record, uint8_t*) { return init(reinterpret_cast<Generator*>(record), first, second, 12345); },
       [=](uint8_t* record) {
         // The values drawn are dropped. The call is made for the state that it stores back into
         // the record.
         T values[5];
         return generate(values, 5, reinterpret_cast<Generator*>(record));
       }});
}

template <class T>
void AddTopK(Recipes& recipes, const char* name, VekResult (*init)(T*, int64_t*, int64_t)) {
  // Each k is odd, so with elements of four bytes the values end 4 bytes short of a multiple of 8,
  // and each record has a gap before its indices.
  for (int64_t k : {1, 3, 17}) {
    // No size query here: the record is two arrays put end to end, values and then 64-bit indices,
    // with the values rounded up to keep the indices aligned. For k = 3 and float, 12 bytes become
    // 16, and the record is 16 + 24 = 40 bytes. Bytes 12 to 15 belong to neither array, so the
    // comparison relies on Spoil leaving the same bytes there each time.
    const int values = static_cast<int>((k * sizeof(T) + 7) / 8 * 8);
    recipes.push_back({Named(name, {int(k)}), values + 8 * static_cast<int>(k), 0, [=](uint8_t* record, uint8_t*) {
                         return init(reinterpret_cast<T*>(record), reinterpret_cast<int64_t*>(record + values), k);
                       }});
  }
}

Recipes GeneratorsAndTopK() {
  Recipes recipes;
  // T is named because the plain literals would otherwise be deduced as int, against the element
  // type of the functions.
  AddGenerator<uint8_t>(recipes, "RandUniform 8u", veksRandUniformGetSize_8u, veksRandUniformInit_8u,
                        veksRandUniform_8u, 3, 200);
  AddGenerator<int16_t>(recipes, "RandUniform 16s", veksRandUniformGetSize_16s, veksRandUniformInit_16s,
                        veksRandUniform_16s, -300, 700);
  AddGenerator<float>(recipes, "RandUniform 32f", veksRandUniformGetSize_32f, veksRandUniformInit_32f,
                      veksRandUniform_32f, -1, 2);
  AddGenerator<double>(recipes, "RandUniform 64f", veksRandUniformGetSize_64f, veksRandUniformInit_64f,
                       veksRandUniform_64f, -1, 2);
  AddGenerator<uint8_t>(recipes, "RandGauss 8u", veksRandGaussGetSize_8u, veksRandGaussInit_8u, veksRandGauss_8u, 100,
                        20);
  AddGenerator<int16_t>(recipes, "RandGauss 16s", veksRandGaussGetSize_16s, veksRandGaussInit_16s, veksRandGauss_16s,
                        -30, 700);
  AddGenerator<float>(recipes, "RandGauss 32f", veksRandGaussGetSize_32f, veksRandGaussInit_32f, veksRandGauss_32f, 1,
                      2);
  AddGenerator<double>(recipes, "RandGauss 64f", veksRandGaussGetSize_64f, veksRandGaussInit_64f, veksRandGauss_64f, 1,
                       2);
  AddTopK<float>(recipes, "TopK 32f", veksTopKInit_32f);
  AddTopK<int32_t>(recipes, "TopK 32s", veksTopKInit_32s);
  return recipes;
}

TEST(RecordsHoldNoStackBytes, GeneratorsAndTopK) { ExpectNoneFollowsTheStack(GeneratorsAndTopK()); }

// How deep into the stack each family's Init, and the use after it, goes: on the smallest stack, but for the Inits that
// run a transform of the fast path, which get its stack. Each stays within the depth that the README gives it.
TEST(StackDepth, OfEveryInit) {
  struct Family {
    const char* name;
    Recipes recipes;
    // Holds for the recipes off the fast path. Those on it are held to kFastTransformDepth
    // instead.
    size_t limit;
  };
  // All recipes are made here, on the ordinary stack, so the size queries and the making of taps
  // do not count towards any depth.
  const Family families[] = {
      {"the transforms' Inits", Transforms(), kCallDepth},
      {"the wavelets' Inits", Wavelets(), kCallDepth},
      {"the FIR filters' Inits", FirFilters(), kCallDepth},
      {"the resamplers' Inits", Resamplers(), kCallDepth},
      {"the IIR filters' Inits", IirFilters(), kIirInitDepth},
      {"the generators and the top k", GeneratorsAndTopK(), kCallDepth},
  };
  for (const Family& family : families) {
    // Indexed by onTheFastPath: 0 for the recipes on the smallest stack, 1 for those on the larger
    // one. Kept together, a fast transform would break the limit of the others or hide how deep
    // they go.
    Deepest deepest[2];
    for (const Recipe& recipe : family.recipes) {
      GuardedBytes record(recipe.bytes, kWorstAlignment), scratch(std::max(recipe.scratchBytes, 1), kWorstAlignment);
      // Init starts as a failure and has to be overwritten, while use starts as a success because
      // most recipes have none.
      VekResult init = vekResultRecordMismatch, use = vekResultOk;
      // Init and use share one measurement, so the depth is that of the deeper of the two. Only
      // the calls run on the measured stack, and the check of their results waits until after it,
      // so that the test framework's own frames are not counted.
      const size_t depth = OnStackOf(recipe.onTheFastPath ? kFastTransformStack : kSmallestStack, [&] {
        init = recipe.init(record.data(), scratch.data());
        if (recipe.use) use = recipe.use(record.data());
      });
      EXPECT_TRUE(init == vekResultOk && use == vekResultOk) << recipe.name;
      deepest[recipe.onTheFastPath].Take(depth, recipe.name);
    }
    ExpectDepthWithin(family.name, deepest[0], family.limit);
    // Only the transforms have recipes on the fast path. For the other families nothing was taken
    // here, and there is no depth to check.
    if (deepest[1].depth)
      ExpectDepthWithin(std::string(family.name) + " that run the fast path", deepest[1], kFastTransformDepth);
  }
}

// The filters and the transforms built on FFTs and DFTs, at lengths that take those, on the smallest stack: none of
// them takes the fast path, whose transforms are unscaled.
TEST(StackDepth, OfTheCallsBuiltOnTransforms) {
  constexpr int kLen = 1000;
  // Room for two real signals of kLen, or one complex signal of that length. The doubles are twice
  // as many, enough for two complex signals.
  const std::vector<float> reals = Noise<float>(2 * kLen);
  const std::vector<double> doubles = Noise<double>(4 * kLen);
  std::vector<double> out(8 * kLen);
  // Work memory for each call in turn. The calls that need a record as well place it in the same
  // block, clear of the part that they work in.
  std::vector<uint8_t> buffer(1 << 22);
  const auto* src32f = reals.data();
  const auto* src32fc = reinterpret_cast<const Vek32fc*>(reals.data());
  const auto* src64fc = reinterpret_cast<const Vek64fc*>(doubles.data());
  auto* dst32f = reinterpret_cast<float*>(out.data());
  auto* dst32fc = reinterpret_cast<Vek32fc*>(out.data());
  auto* dst64fc = reinterpret_cast<Vek64fc*>(out.data());
  int size = 0, bytes = 0;
  const std::pair<const char*, std::function<VekResult()>> calls[] = {
      {"Hilbert",
       [&] {
         // The setup lies at the start of the buffer and the work area follows it, size bytes in.
         // Init's scratch is finished with once Init returns, so the transform uses the same
         // place. The query and Init run inside the measured call, so the depth covers them too.
         auto* setup = reinterpret_cast<VekHilbertSetup*>(buffer.data());
         EXPECT_EQ(veksHilbertGetSize_32f32fc(kLen, vekHintDefault, &size, &bytes), vekResultOk);
         EXPECT_EQ(veksHilbertInit_32f32fc(kLen, vekHintDefault, setup, buffer.data() + size), vekResultOk);
         return veksHilbert_32f32fc(src32f, dst32fc, setup, buffer.data() + size);
       }},
      {"Convolve 32f",
       [&] { return veksConvolve_32f(src32f, kLen, src32f + kLen, kLen, dst32f, vekComputeFft, buffer.data()); }},
      {"Convolve 64f",
       [&] {
         // The two signals are the first and second thousand of the doubles, and their full
         // convolution has 1999 results.
         return veksConvolve_64f(doubles.data(), kLen, doubles.data() + kLen, kLen, out.data(), vekComputeFft,
                                 buffer.data());
       }},
      {"CrossCorrNorm 32fc",
       [&] {
         // The floats make only kLen complex values, so each signal gets half of them, 500. The
         // 64fc call below has twice as many to draw on and uses the full length.
         return veksCrossCorrNorm_32fc(src32fc, kLen / 2, src32fc + kLen / 2, kLen / 2, dst32fc, kLen, -kLen / 2,
                                       vekComputeFft, buffer.data());
       }},
      {"CrossCorrNorm 64fc",
       [&] {
         return veksCrossCorrNorm_64fc(src64fc, kLen, src64fc + kLen, kLen, dst64fc, kLen, -kLen / 2, vekComputeFft,
                                       buffer.data());
       }},
      {"AutoCorrNorm 32fc",
       [&] { return veksAutoCorrNorm_32fc(src32fc, kLen, dst32fc, kLen / 2, vekComputeFft, buffer.data()); }},
      {"AutoCorrNorm 32f",
       [&] { return veksAutoCorrNorm_32f(src32f, kLen, dst32f, kLen / 2, vekComputeFft, buffer.data()); }},
      {"FIRSR 32fc",
       [&] {
         // The record starts halfway into the 4 MiB buffer, and the filter works from its
         // beginning. The work area must stay below 2 MiB, or it would run into the record.
         uint8_t* const setup = buffer.data() + (1 << 21);
         // The method is forced, so that the filter takes the FFT whatever vekComputeAuto would
         // choose for 100 taps.
         EXPECT_EQ(veksFIRSRInit_32fc(src32fc, 100, vekComputeFft, setup), vekResultOk);
         return veksFIRSR_32fc(src32fc, dst32fc, kLen, setup, nullptr, nullptr, buffer.data());
       }},
      {"FIRSR 32f",
       [&] {
         uint8_t* const setup = buffer.data() + (1 << 21);
         EXPECT_EQ(veksFIRSRInit_32f(src32f, 100, vekComputeFft, setup), vekResultOk);
         return veksFIRSR_32f(src32f, dst32f, kLen, setup, nullptr, nullptr, buffer.data());
       }},
  };
  Deepest deepest;
  for (const auto& [name, call] : calls) {
    VekResult result = vekResultRecordMismatch;
    // The call's result is kept and checked after returning to the ordinary stack.
    deepest.Take(OnSmallStack([&] { result = call(); }), name);
    EXPECT_EQ(result, vekResultOk) << name;
  }
  ExpectDepthWithin("the filters and transforms built on FFTs", deepest, kCallDepth);
}

}  // namespace
}  // namespace vek::test
