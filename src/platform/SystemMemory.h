#pragma once
// What the machine has, and the one memory budget that loads are held to.

#include <cstdint>

// Bytes of physical memory, or 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes();

// The most memory a load may ask for in all: the memory available now, and never more than
// half of physical memory, so a hostile file is refused instead of starving the machine.
std::uint64_t MemoryBudget();
// Replaces the budget, for tests and fuzzers; 0 goes back to the machine's.
void SetMemoryBudget(std::uint64_t bytes);
