// Composing several 24-bit rows at once onto a 32-bit row must give what a plain loop gives:
// for each pixel, the topmost row's pixel that is not the key, else the target's own. Rows of
// every length around the vector steps and stacks deeper than one pass, from seeds.

#include "platform/Blitter.h"
#include "platform/PixelWord.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

struct TOverCase {
    std::size_t count;
    std::size_t layers;
    std::uint32_t seed;
};

class OverRowsTest : public ::testing::TestWithParam<TOverCase> {};

TEST_P(OverRowsTest, MatchesPixelByPixelComposition) {
    const TOverCase c = GetParam();
    std::mt19937 random(c.seed);
    const std::uint32_t key = KeyWord(clKeyColor);
    // Each row holds the key in runs and single pixels, so every step mixes both.
    std::vector<std::vector<std::uint8_t>> rows(c.layers, std::vector<std::uint8_t>(3 * c.count));
    for (auto& row : rows)
        for (std::size_t i = 0; i < c.count; ++i) {
            const std::uint32_t word = random() % 3 == 0 ? random() & 0xFFFFFFu : key;
            StorePixel(row.data() + 3 * i, 3, word);
        }
    std::vector<std::uint8_t> target(4 * c.count);
    for (std::size_t i = 0; i < c.count; ++i)
        StorePixel(target.data() + 4 * i, 4, random() & 0xFFFFFFu);
    std::vector<std::uint8_t> expected = target;
    for (std::size_t i = 0; i < c.count; ++i)
        for (const auto& row : rows)
            if (LoadPixel(row.data() + 3 * i) != key)
                StorePixel(expected.data() + 4 * i, 4, LoadPixel(row.data() + 3 * i));
    std::vector<const std::uint8_t*> pointers;
    for (const auto& row : rows)
        pointers.push_back(row.data());
    OverRows24(target.data(), pointers.data(), pointers.size(), c.count, key);
    for (std::size_t i = 0; i < c.count; ++i)
        ASSERT_EQ(std::uint32_t(target[4 * i]) | std::uint32_t(target[4 * i + 1]) << 8 |
                      std::uint32_t(target[4 * i + 2]) << 16 |
                      std::uint32_t(target[4 * i + 3]) << 24,
                  LoadPixel(expected.data() + 4 * i) | 0xFF000000u)
            << "pixel " << i;
}

std::vector<TOverCase> Cases() {
    std::vector<TOverCase> cases;
    std::uint32_t seed = 1;
    for (const std::size_t count : {0u, 1u, 7u, 10u, 11u, 12u, 18u, 19u, 20u, 64u, 257u})
        for (const std::size_t layers : {1u, 2u, 3u, 4u, 5u, 8u, 9u})
            cases.push_back({count, layers, seed++});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Lengths, OverRowsTest, ::testing::ValuesIn(Cases()));

} // namespace
