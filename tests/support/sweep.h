// One line that puts an export through the faults that vector code really has:
//
//   SWEEP(veksSub_32f, [](float a, float b) { return b - a; }, In(), In(), Out(), Len());
//   SWEEP(veksAddC_16s_ISfs, oracle, int16_t{7}, InOut(), Len(), scaleFactor);
//
// After the oracle come the call's arguments, with In, Out and InOut for its arrays and Len for their length. The
// oracle takes one element of each array that is read and returns the result, or a tuple of them if there are several.
//
// The sweep runs every length up to past the unrolled width, with the arrays at every misalignment and against
// unreadable pages, and again with a source as the destination. It checks the results, that the sources and the
// floating-point control bits are unchanged, and that a null array and a length below 1 get their errors.
#pragma once

#include <array>
#include <functional>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "veks/types.h"

#define SWEEP(function, ...) ::vek::test::Sweep({#function, __FILE__, __LINE__}, {}, function, __VA_ARGS__)
#define SWEEP_WITH(options, function, ...) \
  ::vek::test::Sweep({#function, __FILE__, __LINE__}, options, function, __VA_ARGS__)

namespace vek::test {

struct SweepOptions {
  std::vector<int> moreLengths = {};  // Beyond the usual ones: those around a threshold.
  int minLength = 1;
  bool sourceAsDestination = true;
  bool anyByteOffset = false;  // Also place arrays at addresses that are no multiple of their parts' size.
  bool allowWarnings = false;
  bool checkErrors = true;
  int offsetsPerLength = 3;  // Fewer make a table with many rows cheaper.
};

struct Default {};

// An array argument. `make` is a Generator, by default Mixed; `match(got, want)` is by default SameValue.
template <bool kRead, bool kWritten, class Make, class Match>
struct ArrayArgument {
  Make make;
  Match match;
};
template <class Make = Default>
ArrayArgument<true, false, Make, Default> In(Make make = {}) {
  return {make, {}};
}
template <class Match = Default>
ArrayArgument<false, true, Default, Match> Out(Match match = {}) {
  return {{}, match};
}
template <class Make = Default, class Match = Default>
ArrayArgument<true, true, Make, Match> InOut(Make make = {}, Match match = {}) {
  return {make, match};
}
struct Len {};

// An oracle for results that depend on position or address. It is called like the export itself, on arrays that are
// aligned like the export's, and returns nothing.
template <class Model>
struct WholeArrays {
  Model model;
};
template <class Model>
WholeArrays(Model) -> WholeArrays<Model>;

// What follows takes a row's types away, so that the sweep itself is compiled once.
namespace sweep {

struct Row {
  const char* name;
  const char* file;
  int line;
};

struct Array {
  int argument;
  bool read, written;
  size_t elementBytes, partBytes;
  std::function<void(Random&, void* element)> make;
  std::function<bool(const void* got, const void* want)> match;
  std::string (*describe)(const void* element);
};

// Runs the export or the oracle. The pointers are indexed by argument.
using Call = std::function<VekResult(uint8_t* const* pointers, int len)>;

void Run(const Row& row, const SweepOptions& options, const std::vector<Array>& arrays, const Call& call,
         const Call& oracle);

template <class T>
T Read(const void* element) {
  T value;
  std::memcpy(&value, element, sizeof value);
  return value;
}

template <class Argument>
inline constexpr bool kIsRead = false;
template <bool kWritten, class Make, class Match>
inline constexpr bool kIsRead<ArrayArgument<true, kWritten, Make, Match>> = true;
template <class Argument>
inline constexpr bool kIsWritten = false;
template <bool kRead, class Make, class Match>
inline constexpr bool kIsWritten<ArrayArgument<kRead, true, Make, Match>> = true;

template <class Parameter>
using ElementOf = std::remove_const_t<std::remove_pointer_t<Parameter>>;

template <class Parameter, class Argument>
void AddArray(std::vector<Array>& arrays, int index, const Argument& argument) {
  if constexpr (kIsRead<Argument> || kIsWritten<Argument>) {
    using T = ElementOf<Parameter>;
    Array array{index, kIsRead<Argument>, kIsWritten<Argument>, sizeof(T), alignof(T), {}, {}, {}};
    array.make = [=](Random& random, void* element) {
      T value{};
      if constexpr (!std::same_as<decltype(argument.make), Default>) {
        value = argument.make(random);
      } else if constexpr (kIsRead<Argument>) {
        value = Mixed<T>(random);
      }
      std::memcpy(element, &value, sizeof value);
    };
    array.match = [=](const void* got, const void* want) {
      if constexpr (std::same_as<decltype(argument.match), Default>) {
        return SameValue(Read<T>(got), Read<T>(want));
      } else {
        return argument.match(Read<T>(got), Read<T>(want));
      }
    };
    array.describe = [](const void* element) { return Describe(Read<T>(element)); };
    arrays.push_back(array);
  }
}

template <class Parameter, class Argument>
Parameter Bind(const Argument& argument, uint8_t* pointer, int len) {
  if constexpr (kIsRead<Argument> || kIsWritten<Argument>) {
    return reinterpret_cast<Parameter>(pointer);
  } else if constexpr (std::same_as<Argument, Len>) {
    return len;
  } else {
    return argument;
  }
}

// Element n of an argument as a tuple of one, or of none if the argument does not take part.
template <class Parameter, bool kTakesPart>
auto InputAt(const uint8_t* pointer, int n) {
  if constexpr (kTakesPart) return std::tuple(Read<ElementOf<Parameter>>(pointer + n * sizeof(ElementOf<Parameter>)));
  if constexpr (!kTakesPart) return std::tuple();
}
template <class Parameter, bool kTakesPart>
auto OutputAt(uint8_t* pointer, int n) {
  using T = ElementOf<Parameter>;
  struct Slot {
    uint8_t* element;
    void operator=(T value) const { std::memcpy(element, &value, sizeof value); }
  };
  if constexpr (kTakesPart) return std::tuple(Slot{pointer + n * sizeof(T)});
  if constexpr (!kTakesPart) return std::tuple();
}

template <class... Parameters, class Oracle, class... Arguments, size_t... kIndex>
void Prepare(const Row& row, const SweepOptions& options, VekResult (*function)(Parameters...), const Oracle& oracle,
             std::index_sequence<kIndex...>, const Arguments&... arguments) {
  std::vector<Array> arrays;
  (AddArray<Parameters>(arrays, kIndex, arguments), ...);
  const auto call = [&](uint8_t* const* pointers, int len) {
    return function(Bind<Parameters>(arguments, pointers[kIndex], len)...);
  };
  const auto expect = [&](uint8_t* const* pointers, int len) {
    if constexpr (requires { oracle.model; }) {
      oracle.model(Bind<Parameters>(arguments, pointers[kIndex], len)...);
    } else {
      for (int n = 0; n < len; ++n) {
        auto outputs = std::tuple_cat(OutputAt<Parameters, kIsWritten<Arguments>>(pointers[kIndex], n)...);
        const auto result =
            std::apply(oracle, std::tuple_cat(InputAt<Parameters, kIsRead<Arguments>>(pointers[kIndex], n)...));
        if constexpr (std::tuple_size_v<decltype(outputs)> == 1) {
          std::get<0>(outputs) = result;
        } else {
          outputs = result;
        }
      }
    }
    return vekResultOk;
  };
  Run(row, options, arrays, call, expect);
}

}  // namespace sweep

template <class... Parameters, class Oracle, class... Arguments>
void Sweep(const sweep::Row& row, const SweepOptions& options, VekResult (*function)(Parameters...),
           const Oracle& oracle, const Arguments&... arguments) {
  static_assert(sizeof...(Parameters) == sizeof...(Arguments), "give one argument for each parameter");
  sweep::Prepare(row, options, function, oracle, std::index_sequence_for<Arguments...>{}, arguments...);
}

}  // namespace vek::test
