#pragma once
// The memory budget of the fuzz targets that load layer files: a file that asks for much
// memory becomes a refusal, not a slow run, and stays under the fuzzer's memory limits.

#include "platform/SystemMemory.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetMemoryBudget(std::uint64_t(64) << 20);
    return 0;
}
