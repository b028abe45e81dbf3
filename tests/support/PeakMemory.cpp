#include "PeakMemory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

// A "Name:   123 kB" line of /proc/self/status, in bytes.
std::uint64_t StatusBytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::stoull(line.substr(name.size() + 1)) * 1024;
    ADD_FAILURE() << "no " << name << " in /proc/self/status";
    return 0;
}

} // namespace

TPeakMemory::TPeakMemory() {
    // "5" sets the peak back to the current resident size (Linux 4.0 on).
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    EXPECT_TRUE(clear) << "cannot reset the peak through /proc/self/clear_refs";
    FStart = StatusBytes("VmRSS");
}

std::uint64_t TPeakMemory::Growth() const {
    const std::uint64_t peak = StatusBytes("VmHWM");
    return peak > FStart ? peak - FStart : 0;
}
