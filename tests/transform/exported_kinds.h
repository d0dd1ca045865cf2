// The exported FFT and DFT, a record for each kind of setup, behind one way of calling them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/fourier.h"
#include "veks.h"

namespace vek::test {

enum class Layout { kComplex, kSplit, kReal };

// One transform. Its arrays are its sources and then its destinations; an _I form has only the first half.
struct Export {
  std::string name;
  int sign;
  Packing packing;
  int arrayCount;
  std::function<VekResult(void* const* arrays, const void* setup, uint8_t* work)> call;
};

struct ExportedKind {
  std::string name;
  bool isFft, isSingle;
  Layout layout;

  // `size` is the order or the length. A DFT's setup is its memory.
  VekResult (*getSize)(int size, int flag, VekHint, int*, int*, int*);
  std::function<VekResult(void** setup, int size, int flag, uint8_t* specMem, uint8_t* initMem)> init;
  std::vector<Export> exports;
};

const std::vector<ExportedKind>& ExportedKinds();

// By a name such as "FFT C_32fc".
const ExportedKind& KindNamed(const std::string& name);

}  // namespace vek::test
