// The families whose exports work on a record that the caller's memory holds: a size query, an Init that builds the
// record in memory of that size, and the calls that then read it or carry a stream's state in it. One table row says
// how to drive a family; one driver, in record_driver.cpp, runs every row in both builds and compares what they do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bench/comparing.h"
#include "bench/exports.h"

namespace exports {

// Where a pointer parameter points: into the record, into the memory that Init needs only while it runs, or into a
// call's work buffer. Each is exactly as large as the size query says, and ends where an unreadable page begins.
enum class Area { kRecord, kInit, kWork };
constexpr int kAreas = 3;

// The values of a family's integer and scalar parameters that shape a record (an order, a length, a rate), by name.
using Setting = std::map<std::string, double>;
// The values that each of those parameters takes, by name.
using SettingList = std::vector<std::pair<std::string, std::vector<double>>>;

// Where the driver finds a data array of a call by name, in one build's memory, and its bytes: to carry a stream's
// state from one block to the next.
using Lookup = std::function<std::pair<uint8_t*, size_t>(const std::string& name)>;

// A row of the table, written with the names of its fields; a field left out keeps the default given here.
struct RecordFamily {
  std::string name;
  // Regular expressions that match a whole name. query and calls may use $1, $2, ... of the Init's match. Without an
  // Init each call is driven on its own, and without a query it takes no memory that a query sizes.
  std::string init = {}, query = {}, calls = {};
  // Each parameter of the query, the Init or the calls that shapes the record takes each of its values here, in every
  // combination; the calls' other scalars take the first value that the plain comparison gives them.
  SettingList settings;
  // How many elements each array of a call on such a record holds, for a block of this length (0 where the calls take
  // no block). Every array is compared whole, so that a write past its end shows.
  std::function<int64_t(const Setting&, int64_t block)> room;
  // The calls' parameter that takes the length of each block of a stream, cut unevenly (a regular expression of its
  // name); empty where a call takes its whole input at once, as a transform does.
  std::string block = {};
  // Names of pointer parameters and of the query's outputs that do not have the default meaning (see AreaOf).
  std::map<std::string, Area> areas = {};
  // Settings that follow from the others, or from the Init's name (its match).
  std::function<void(const std::smatch&, Setting&)> derive = nullptr;
  // Writes the `count` elements of an array that must hold something particular (stable taps, rising positions, a
  // starting time); false leaves it to the data of the plain comparison.
  std::function<bool(const std::string& name, const Setting&, const Type&, uint8_t* data, size_t count, Random&)> fill =
      nullptr;
  // Arrays that a stream keeps from block to block, and what the caller does to them between blocks.
  std::vector<std::string> carried = {};
  std::function<void(const Lookup&, int64_t block)> between = nullptr;
  // Elements that may be read before each array's start, for calls that read a stream's history there.
  int margin = 0;
};

const std::vector<RecordFamily>& RecordFamilies();

// What a comparison of the record families found: calls compared in all, and for each family, and the exports that it
// drove (which the plain comparison then need not list as skipped).
struct FamilyTally {
  long calls = 0, exports = 0, differences = 0;
  long succeeded = 0;  // calls that returned vekResultOk in both builds and differed in nothing
};
struct RecordTally {
  long calls = 0, differences = 0;
  std::map<std::string, FamilyTally> families;   // by the family's name
  std::set<std::string> driven, succeeded;       // succeeded: some call of it returned vekResultOk in both
  std::string differing;                         // each export that differed, with its count
  std::map<std::string, std::string> unreached;  // an export of a family that could not be driven -> why
};

// Calls every family's query, Init and calls in both libraries, as the head of compare_libraries.cpp describes, and
// prints each difference (up to `show` for each export). Only the sequences whose call or Init matches `only` run.
// The calls that `apart` asks for are counted there, and not reported.
void CompareRecords(const std::vector<Export>& exports, void* oldLibrary, void* newLibrary, const std::regex& only,
                    bool allModes, int show, Apart& apart, RecordTally& tally);

// The area that a parameter or a query output of this name stands for in `family`, or false for a plain array.
bool AreaOf(const RecordFamily& family, const std::string& name, Area& area);

}  // namespace exports
