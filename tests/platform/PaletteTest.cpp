/*
 * Checks the colour palette's two lists, the swatches and the recently used colours, through its
 * public calls. Each test builds its own TPalette, so no state passes between tests, but within a
 * test the later expectations read the lists as the earlier calls left them. The size limits are
 * reached by putting in more than fits: 40 swatches for 28 places and 13 recent colours for 12.
 */
#include "platform/Palette.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(Palette, StartsWithTheDefaultColoursAndNoRecentOnes) {
    const TPalette palette;
    ASSERT_EQ(palette.Colors().size(), TPalette::MaxColors);
    EXPECT_EQ(palette.Colors(), TPalette::DefaultColors());
    EXPECT_EQ(palette.Colors()[0], clBlack);
    EXPECT_EQ(palette.Colors()[14], clWhite);
    EXPECT_EQ(palette.Colors()[16], RGB(255, 0, 0));
    EXPECT_EQ(palette.Colors()[27], RGB(255, 128, 64));
    EXPECT_TRUE(palette.Recent().empty());
}

TEST(Palette, SetColorsKeepsTheFirst28AndAnEmptyListGivesTheDefaults) {
    TPalette palette;
    std::vector<TColor> many;
    for (std::uint8_t i = 0; i < 40; ++i)
        many.push_back(RGB(i, 0, 0));
    palette.SetColors(many);
    ASSERT_EQ(palette.Colors().size(), 28u);
    EXPECT_EQ(palette.Colors().back(), RGB(27, 0, 0));
    palette.SetColors({RGB(1, 2, 3)});
    EXPECT_EQ(palette.Colors(), std::vector<TColor>{RGB(1, 2, 3)});
    palette.SetColor(0, RGB(4, 5, 6));
    // Index 1 is past the end of the one-entry list; the call must neither add a swatch nor throw.
    palette.SetColor(1, RGB(7, 8, 9));
    EXPECT_EQ(palette.Colors(), std::vector<TColor>{RGB(4, 5, 6)}) << "no swatch 1";
    palette.SetColors({});
    EXPECT_EQ(palette.Colors(), TPalette::DefaultColors());
}

// Newest first, none twice, twelve at most.
TEST(Palette, UseKeepsTheLastTwelveDistinctColoursNewestFirst) {
    TPalette palette;
    for (std::uint8_t i = 1; i <= 13; ++i)
        EXPECT_TRUE(palette.Use(RGB(i, i, i)));
    ASSERT_EQ(palette.Recent().size(), 12u);
    EXPECT_EQ(palette.Recent().front(), RGB(13, 13, 13));
    EXPECT_EQ(palette.Recent().back(), RGB(2, 2, 2)) << "the oldest went";
    EXPECT_FALSE(palette.Use(RGB(13, 13, 13)));
    // 5 is already in the list, so it moves to the front instead of being added: the size stays 12
    // and 2 is still the last.
    EXPECT_TRUE(palette.Use(RGB(5, 5, 5)));
    ASSERT_EQ(palette.Recent().size(), 12u);
    EXPECT_EQ(palette.Recent()[0], RGB(5, 5, 5));
    EXPECT_EQ(palette.Recent()[1], RGB(13, 13, 13));
    EXPECT_EQ(std::count(palette.Recent().begin(), palette.Recent().end(), RGB(5, 5, 5)), 1);
    EXPECT_EQ(palette.Recent().back(), RGB(2, 2, 2));

    std::vector<TColor> stored = {clWhite, clBlack, clWhite};
    // The first pass gives RGB(0, 0, 0), which is clBlack again, so it is dropped and RGB(0, 1, 0)
    // comes third.
    for (std::uint8_t i = 0; i < 20; ++i)
        stored.push_back(RGB(0, i, 0));
    palette.SetRecent(stored);
    ASSERT_EQ(palette.Recent().size(), 12u);
    EXPECT_EQ(palette.Recent()[0], clWhite);
    EXPECT_EQ(palette.Recent()[1], clBlack);
    EXPECT_EQ(palette.Recent()[2], RGB(0, 1, 0));
}

TEST(Palette, StepWrapsRoundAndStartsAtAnEndFromAColourItLacks) {
    TPalette palette;
    // 20 sits at index 1 and index 3. Stepping forward from it must give 30, counted from index 1,
    // and not 40, counted from index 3.
    palette.SetColors({RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(20, 0, 0), RGB(40, 0, 0)});
    const struct {
        const char* name;
        TColor from;
        bool forward;
        TColor to;
    } cases[] = {
        {"forward", RGB(10, 0, 0), true, RGB(20, 0, 0)},
        {"back", RGB(30, 0, 0), false, RGB(20, 0, 0)},
        {"from a colour held twice, after its first swatch", RGB(20, 0, 0), true, RGB(30, 0, 0)},
        {"forward past the last", RGB(40, 0, 0), true, RGB(10, 0, 0)},
        {"back past the first", RGB(10, 0, 0), false, RGB(40, 0, 0)},
        {"a colour not there, forward", clWhite, true, RGB(10, 0, 0)},
        {"a colour not there, back", clWhite, false, RGB(40, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(palette.Step(c.from, c.forward), c.to);
    }
    palette.SetColors({clWhite});
    EXPECT_EQ(palette.Step(clWhite, true), clWhite);
    EXPECT_EQ(palette.Step(clBlack, false), clWhite);
}
