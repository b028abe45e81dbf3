#pragma once
// What the machine has: the figures memory budgets are computed from.

#include <cstdint>

// Bytes of physical memory, or 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes();
