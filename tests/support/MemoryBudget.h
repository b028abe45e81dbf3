#pragma once
// A memory budget for as long as one of these lives; the machine's own comes back after,
// also when a test ends early.

#include "platform/SystemMemory.h"

#include <cstdint>

class TMemoryBudget {
public:
    explicit TMemoryBudget(std::uint64_t bytes) { SetMemoryBudget(bytes); }
    ~TMemoryBudget() { SetMemoryBudget(0); }
    TMemoryBudget(const TMemoryBudget&) = delete;
    TMemoryBudget& operator=(const TMemoryBudget&) = delete;
};
