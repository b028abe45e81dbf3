#pragma once
// What the machine has, and the one memory budget that loads are held to.

#include <cstdint>
#include <optional>
#include <string_view>

// Bytes of physical memory, or 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes();

// The most memory a load or a command may ask for in all: the memory available now (the
// kernel's MemAvailable, which counts the page cache it can drop, lowered to what is left
// under the process's cgroup limit), and never more than half of physical memory, so a
// hostile file is refused instead of starving the machine.
std::uint64_t MemoryBudget();
// Replaces the budget, for tests and fuzzers; 0 goes back to the machine's.
void SetMemoryBudget(std::uint64_t bytes);

// MemAvailable of a /proc/meminfo text, in bytes; nothing when the text has no such line
// (kernels before 3.14).
std::optional<std::uint64_t> MemAvailableOf(std::string_view meminfo);

// What a cgroup limit leaves: limit − usage for a limit file's text ("max" or a number of
// bytes, as memory.max and memory.limit_in_bytes hold) and a usage file's text; nothing
// when there is no limit or either text is not a number.
std::optional<std::uint64_t> CgroupLeft(std::string_view limit, std::string_view usage);
