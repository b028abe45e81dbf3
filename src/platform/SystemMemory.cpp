/*
 * Works out how many bytes loads may take, from sysconf, /proc/meminfo and the cgroup files. The
 * files are read as text and parsed by functions that take only text; a missing value becomes an
 * empty result or 0, and the next source is tried. A budget set by hand bypasses all of it;
 * otherwise the smallest of available memory, cgroup remainder and half of physical memory wins.
 */
#include "platform/SystemMemory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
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

// A file that cannot be opened gives an empty text, which the parsers report as no value.
std::string Text(const char* fileName) {
    std::ifstream file(fileName);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::uint64_t> Number(std::string_view text) {
    text = Trimmed(text);
    std::uint64_t value = 0;
    // The whole text must be digits: "max", a sign or a value above 64 bits gives nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The cgroup v2 limit of this process's group, else the v1 memory controller's.
std::optional<std::uint64_t> CgroupLeftNow() {
    // Tests whether there is a value, so 0 bytes left under v2 is returned and does not fall
    // through to v1.
    if (auto left =
            CgroupLeft(Text("/sys/fs/cgroup/memory.max"), Text("/sys/fs/cgroup/memory.current")))
        return left;
    return CgroupLeft(Text("/sys/fs/cgroup/memory/memory.limit_in_bytes"),
                      Text("/sys/fs/cgroup/memory/memory.usage_in_bytes"));
}

} // namespace

std::optional<std::uint64_t> MemAvailableOf(std::string_view meminfo) {
    constexpr std::string_view Key = "MemAvailable:";
    std::size_t at = 0;
    while (at < meminfo.size()) {
        const std::size_t end = std::min(meminfo.find('\n', at), meminfo.size());
        const std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, Key.size()) != Key)
            continue;
        std::string_view value = Trimmed(line.substr(Key.size()));
        const bool kilobytes = value.size() > 3 && value.substr(value.size() - 3) == " kB";
        if (kilobytes)
            value = value.substr(0, value.size() - 3);
        const auto number = Number(value);
        // Checked before multiplying, so the product cannot wrap. "2048 kB" gives 2097152.
        if (!number || (kilobytes && *number > UINT64_MAX / 1024))
            return std::nullopt;
        return kilobytes ? *number * 1024 : *number;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> CgroupLeft(std::string_view limit, std::string_view usage) {
    const auto max = Number(limit);
    const auto used = Number(usage);
    // v1 reports "no limit" as a number near 2^63.
    if (!max || !used || *max >= (std::uint64_t(1) << 62))
        return std::nullopt;
    // Usage above the limit gives 0, meaning a limit with nothing left, and not the empty result
    // of no limit.
    return *max > *used ? *max - *used : 0;
}

std::uint64_t PhysicalMemoryBytes() {
    return Pages(_SC_PHYS_PAGES);
}

std::uint64_t MemoryBudget() {
    if (SetBudget != 0)
        return SetBudget;
    const std::uint64_t half = PhysicalMemoryBytes() / 2;
    std::uint64_t available = MemAvailableOf(Text("/proc/meminfo")).value_or(0);
    if (available == 0)
        available = Pages(_SC_AVPHYS_PAGES);
    if (available == 0)
        available = half;
    // Applied after the fallbacks, which take 0 as unknown, while 0 here is a real answer.
    if (const auto left = CgroupLeftNow())
        available = std::min(available, *left);
    return std::min(available, half);
}

void SetMemoryBudget(std::uint64_t bytes) {
    SetBudget = bytes;
}
