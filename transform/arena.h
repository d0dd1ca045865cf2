// Where a descriptor's memory comes from: three bump allocators over the caller's buffers.
//
// Creation and commit run twice. The size pass runs over arenas without memory, which only count; the build pass makes
// the same requests of the caller's memory, and so never takes more than was counted. Nothing is ever given back.
#pragma once

#include <cstdint>

#include "core/record_layout.h"

namespace vek {

struct Arena {
  uintptr_t cursor = 0;  // The next free byte; without memory, the bytes counted so far.
  bool hasMemory = false;
  [[no_unique_address]] Spare<sizeof(uintptr_t) - 1> spare;  // A setup record keeps copies of its arenas.

  static Arena Over(void* memory) {
    return {.cursor = reinterpret_cast<uintptr_t>(memory), .hasMemory = memory != nullptr, .spare = {}};
  }

  // The next free byte, or null without memory.
  uint8_t* Next() const { return hasMemory ? reinterpret_cast<uint8_t*>(cursor) : nullptr; }

  // Requests are rounded up to 64 bytes, so every block is aligned as the arena's start is, and no better.
  uint8_t* Take(int64_t bytes) {
    uint8_t* const block = Next();
    cursor += RoundUp(bytes, kRecordAlignment);
    return block;
  }
};

enum ArenaPass : uint32_t { SizePass = 1, BuildPass = 2 };

struct DescriptorArenas {
  Arena* spec;  // The setup record.
  Arena* init;  // Scratch while plans are built.
  Arena* work;  // Only counted, and absent from the build pass of a setup record.
  ArenaPass mode;
};

// The arenas of a size pass, with their counts.
struct CountingArenas : DescriptorArenas {
  Arena specCount, initCount, workCount;

  CountingArenas() : DescriptorArenas{&specCount, &initCount, &workCount, SizePass} {}
  CountingArenas(const CountingArenas&) = delete;
};

}  // namespace vek
