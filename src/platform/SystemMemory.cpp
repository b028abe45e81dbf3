#include "platform/SystemMemory.h"

#include <algorithm>
#include <unistd.h>

namespace {

std::uint64_t SetBudget = 0;

std::uint64_t Pages(int name) {
    const long pages = sysconf(name);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

} // namespace

std::uint64_t PhysicalMemoryBytes() {
    return Pages(_SC_PHYS_PAGES);
}

std::uint64_t MemoryBudget() {
    if (SetBudget != 0)
        return SetBudget;
    const std::uint64_t available = Pages(_SC_AVPHYS_PAGES);
    const std::uint64_t half = PhysicalMemoryBytes() / 2;
    return std::min(available != 0 ? available : half, half);
}

void SetMemoryBudget(std::uint64_t bytes) {
    SetBudget = bytes;
}
