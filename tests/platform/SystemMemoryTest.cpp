/*
 * Covers the parsing of memory figures from text and the process-wide memory budget. The parsers
 * get literal text, so their results do not depend on the machine; the budget test compares
 * against the real memory size.
 */
#include "platform/SystemMemory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(SystemMemoryTest, MemAvailableIsReadFromMeminfo) {
    // An empty Bytes means no usable figure, which is not the same as a figure of 0.
    const struct {
        std::string Text;
        std::optional<std::uint64_t> Bytes;
    } cases[] = {
        {"MemTotal:       24000000 kB\nMemFree:          100000 kB\n"
         "MemAvailable:   16900000 kB\nBuffers:  1 kB\n",
         std::uint64_t(16900000) * 1024},
        {"MemAvailable: 0 kB", std::uint64_t(0)},
        // An old kernel has no such line: the caller falls back to free pages.
        {"MemTotal: 1000 kB\nMemFree: 500 kB\n", std::nullopt},
        {"MemAvailable:   lots kB\n", std::nullopt},
        {"MemAvailable: 99999999999999999999 kB\n", std::nullopt},
        {"XMemAvailable: 5 kB\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemAvailableOf(c.Text), c.Bytes) << c.Text;
}

TEST(SystemMemoryTest, CgroupLimitLeavesLimitMinusUsage) {
    EXPECT_EQ(CgroupLeft("4294967296\n", "1073741824\n"), std::uint64_t(3221225472));
    // Usage above the limit gives 0; a plain unsigned 1000 - 2000 would wrap to a huge value.
    EXPECT_EQ(CgroupLeft("1000\n", "2000\n"), std::uint64_t(0));
    EXPECT_EQ(CgroupLeft("max\n", "1073741824\n"), std::nullopt);
    // cgroup v1 without a limit.
    EXPECT_EQ(CgroupLeft("9223372036854771712\n", "10\n"), std::nullopt);
    EXPECT_EQ(CgroupLeft("", ""), std::nullopt);
}

TEST(SystemMemoryTest, BudgetNeverExceedsHalfOfPhysicalMemory) {
    SetMemoryBudget(0);
    const std::uint64_t budget = MemoryBudget();
    EXPECT_GT(budget, 0u);
    EXPECT_LE(budget, PhysicalMemoryBytes() / 2);
    SetMemoryBudget(12345);
    EXPECT_EQ(MemoryBudget(), 12345u);
    // The setting outlives the test, so 0 brings back the computed budget.
    SetMemoryBudget(0);
}
