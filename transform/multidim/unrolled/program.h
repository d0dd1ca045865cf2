// From the recipe of a length to its instructions, in the order in which they run.
#pragma once

#include "transform/multidim/unrolled/recipes.h"

namespace vek::unrolled {

struct Program {
  int size = 1;
  Instruction code[kMaxInstructions] = {};
};

// Orders a network for few live values, and drops what no output needs.
class Scheduler {
 public:
  constexpr Scheduler(const Network& network, const Values& outputs) : network_(network), loadsLeft_(outputs.size) {
    for (int k = 0; k < outputs.size; ++k) {
      // x_0 reaches every output with a plus sign, so none has a factor pending.
      if (outputs[k].factor != 1 || outputs[k].turned) __builtin_trap();
      element_[outputs[k].result] = k, isOutput_[outputs[k].result] = needed_[outputs[k].result] = true;
    }
    for (int i = network.size - 1; i > 0; --i)
      if (needed_[i]) needed_[network.code[i].a] = needed_[network.code[i].b] = true;
  }

  // Inputs are loaded when they are first used. Outputs are stored at once, but never before the last load.
  constexpr Program Run() {
    for (int i = 1; i < network_.size; ++i) {
      if (needed_[i] && network_.code[i].op != Op::kLoad) Place(i);
      while (loadsLeft_ == 0 && waitingCount_ > 0) {
        const int result = waiting_[--waitingCount_];
        program_.code[program_.size++] = {Op::kStore, position_[result], 0, 0, false, element_[result]};
      }
    }
    return program_;
  }

 private:
  constexpr int Place(int i) {
    if (i == 0 || position_[i]) return position_[i];
    Instruction instruction = network_.code[i];
    instruction.a = Place(instruction.a);
    instruction.b = Place(instruction.b);
    if (instruction.op == Op::kLoad) --loadsLeft_;
    if (isOutput_[i]) waiting_[waitingCount_++] = i;
    program_.code[program_.size] = instruction;
    return position_[i] = program_.size++;
  }

  const Network& network_;
  Program program_;
  int loadsLeft_;
  bool needed_[kMaxInstructions] = {}, isOutput_[kMaxInstructions] = {};
  int element_[kMaxInstructions] = {}, position_[kMaxInstructions] = {};
  int waiting_[kMaxPoints] = {}, waitingCount_ = 0;
};

// The forward transform of length n.
constexpr Program ProgramOf(int n) {
  Network network{n < kFirstStoredLength ? Roots::kNearest : Roots::kStored};
  Values inputs{n};
  for (int j = 0; j < n; ++j) inputs[j] = {&network, network.Load(j), 1, false, false};
  const Values outputs = Recipe(n)(inputs, 1);
  return Scheduler(network, outputs).Run();
}

}  // namespace vek::unrolled
