// Composing several 24-bit rows at once onto a 32-bit row must give what a plain loop gives:
// for each pixel, the topmost row's pixel that is not the key, else the target's own. Rows of
// every length around the vector steps and stacks deeper than one pass, from seeds.

#include "platform/BlitRows.h"
#include "platform/Blitter.h"
#include "platform/PixelRows.h"
#include "platform/PixelWord.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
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

// A 1:1 copy of premultiplied pixels onto 32-bit ones gives, in every mode, what the pixel
// rules give one pixel at a time: alpha 0 reads as the key colour, any other alpha as the
// colour, and the key is skipped or replaced as the mode says.
TEST(PremultipliedRowCopy, MatchesThePixelRules) {
    std::mt19937 random(7);
    const std::uint32_t key = KeyWord(clKeyColor);
    const std::uint32_t fill = 0x123456;
    for (const TKeyMode mode : {TKeyMode::Copy, TKeyMode::Skip, TKeyMode::Replace})
        for (std::size_t count : {0u, 1u, 7u, 8u, 9u, 16u, 31u, 64u}) {
            SCOPED_TRACE(std::to_string(int(mode)) + ", " + std::to_string(count));
            std::vector<std::uint8_t> source(4 * count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t alpha = std::uint32_t(random() % 4 == 0 ? 0 : 255);
                const std::uint32_t word = random() % 5 == 0 ? key : random() & 0xFFFFFFu;
                const std::uint32_t stored = word | (alpha << 24);
                std::memcpy(source.data() + 4 * i, &stored, 4);
            }
            std::vector<std::uint8_t> target(4 * count);
            for (std::size_t i = 0; i < count; ++i)
                StorePixel(target.data() + 4 * i, 4, random() & 0xFFFFFFu);
            std::vector<std::uint8_t> expected = target;
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t value = LoadPremultiplied(source.data() + 4 * i);
                if (mode == TKeyMode::Skip && value == key)
                    continue;
                StorePixel(expected.data() + 4 * i, 4,
                           mode == TKeyMode::Replace && value == key ? fill : value);
            }
            RowCopier(mode, TStoredFormat::Premultiplied32,
                      TStoredFormat::Bgrx32)(source.data(), target.data(), count, key, fill);
            EXPECT_EQ(target, expected);
        }
}
