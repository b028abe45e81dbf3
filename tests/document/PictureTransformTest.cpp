// The whole-picture transforms on small pictures whose every pixel differs, checked pixel by
// pixel: flips and turns, nearest-neighbour scaling with the key colour kept exact, and a
// picture placed in a new canvas by each of the nine anchors.

#include "document/PictureTransform.h"

#include "PixelAssert.h"

#include <functional>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace {

// Six colours and the key colour, 'k', so that a transform that drops or mixes the key
// colour cannot pass.
const TLegend Legend = {{'a', RGB(10, 20, 30)}, {'b', RGB(40, 50, 60)}, {'c', RGB(70, 80, 90)},
                        {'d', RGB(15, 25, 35)}, {'e', RGB(45, 55, 65)}, {'f', RGB(75, 85, 95)},
                        {'g', RGB(11, 21, 31)}, {'h', RGB(41, 51, 61)}, {'i', RGB(71, 81, 91)},
                        {'k', clKeyColor},      {'.', clKeyColor}};

using TRows = std::vector<std::string_view>;
using TTransform = std::function<std::unique_ptr<TBitmap>(const TBitmap&)>;

// A picture written as text in Legend's letters, top row first.
std::unique_ptr<TBitmap> FromText(const TRows& rows) {
    TColourRows colours;
    for (std::string_view row : rows) {
        colours.emplace_back();
        for (char letter : row)
            colours.back().push_back(Legend.at(letter));
    }
    return PictureFromColours(colours);
}

TEST(PictureTransform, FlipsAndTurnsMoveEveryPixel) {
    const auto source = PictureFromText({"abk", "def"}, Legend);
    struct Case {
        const char* name;
        TTransform transform;
        TRows expected;
    };
    const std::vector<Case> cases = {
        {"flip horizontal", FlippedHorizontally, {"kba", "fed"}},
        {"flip vertical", FlippedVertically, {"def", "abk"}},
        {"quarter clockwise", RotatedClockwise, {"da", "eb", "fk"}},
        {"quarter counter-clockwise", RotatedCounterClockwise, {"kf", "be", "ad"}},
        {"half turn", RotatedHalf, {"fed", "kba"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = c.transform(*source);
        EXPECT_EQ(result->PixelFormat(), pf24bit);
        EXPECT_TRUE(PixelsAre(*result, *FromText(c.expected)));
    }
    // The source is left as it was.
    EXPECT_TRUE(PixelsAre(*source, *PictureFromText({"abk", "def"}, Legend)));
}

TEST(PictureTransform, NearestNeighbourScalingTakesThePixelUnderEachCentre) {
    struct Case {
        const char* name;
        TRows source;
        int width, height;
        TRows expected;
    };
    const std::vector<Case> cases = {
        {"doubled", {"ak", "bc"}, 4, 4, {"aakk", "aakk", "bbcc", "bbcc"}},
        {"halved", {"abkd", "efgh"}, 2, 1, {"fh"}},
        {"three to two", {"akc"}, 2, 1, {"ac"}},
        {"two to three", {"ak"}, 3, 1, {"akk"}},
        {"odd stretch", {"a", "k", "b"}, 2, 5, {"aa", "aa", "kk", "bb", "bb"}},
        {"same size", {"ab", "kd"}, 2, 2, {"ab", "kd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ScaledNearest(*FromText(c.source), c.width, c.height);
        EXPECT_TRUE(PixelsAre(*result, *FromText(c.expected)));
    }
}

TEST(PictureTransform, ScalingAPictureWithoutPixelsGivesTheKeyColour) {
    const TBitmap empty;
    const auto result = ScaledNearest(empty, 3, 2);
    ASSERT_EQ(result->Width(), 3);
    ASSERT_EQ(result->Height(), 2);
    EXPECT_TRUE(PixelsAre(*result, clKeyColor));
}

// Growing 2 x 2 to 4 x 4 moves the picture by 0, 1 or 2 on each side; shrinking 3 x 3 to
// 1 x 1 keeps the corner, edge or middle pixel the anchor names.
TEST(PictureTransform, EachAnchorPlacesThePictureInTheNewCanvas) {
    const auto small = PictureFromText({"ab", "cd"}, Legend);
    const auto large = PictureFromText({"abc", "def", "ghi"}, Legend);
    struct Case {
        TAnchor anchor;
        const char* name;
        TRows grown;
        char kept;
    };
    const std::vector<Case> cases = {
        {TAnchor::TopLeft, "top-left", {"ab..", "cd..", "....", "...."}, 'a'},
        {TAnchor::Top, "top", {".ab.", ".cd.", "....", "...."}, 'b'},
        {TAnchor::TopRight, "top-right", {"..ab", "..cd", "....", "...."}, 'c'},
        {TAnchor::Left, "left", {"....", "ab..", "cd..", "...."}, 'd'},
        {TAnchor::Center, "centre", {"....", ".ab.", ".cd.", "...."}, 'e'},
        {TAnchor::Right, "right", {"....", "..ab", "..cd", "...."}, 'f'},
        {TAnchor::BottomLeft, "bottom-left", {"....", "....", "ab..", "cd.."}, 'g'},
        {TAnchor::Bottom, "bottom", {"....", "....", ".ab.", ".cd."}, 'h'},
        {TAnchor::BottomRight, "bottom-right", {"....", "....", "..ab", "..cd"}, 'i'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPoint grow = AnchorOffset(c.anchor, 2, 2, 4, 4);
        EXPECT_TRUE(PixelsAre(*Reframed(*small, 4, 4, grow.X, grow.Y), *FromText(c.grown)));
        const TPoint shrink = AnchorOffset(c.anchor, 3, 3, 1, 1);
        EXPECT_TRUE(PixelsAre(*Reframed(*large, 1, 1, shrink.X, shrink.Y), Legend.at(c.kept)));
    }
}

// An odd difference leaves the extra pixel at the right (or bottom), growing or shrinking.
TEST(PictureTransform, CentreOfAnOddDifferenceLeavesTheExtraPixelRightOrBelow) {
    const auto row = PictureFromText({"abcde"}, Legend);
    const TPoint grow = AnchorOffset(TAnchor::Center, 2, 1, 5, 1);
    EXPECT_EQ(grow, (TPoint{1, 0}));
    const TPoint shrink = AnchorOffset(TAnchor::Center, 5, 1, 2, 1);
    EXPECT_EQ(shrink, (TPoint{-1, 0}));
    EXPECT_TRUE(
        PixelsAre(*Reframed(*row, 2, 1, shrink.X, shrink.Y), *PictureFromText({"bc"}, Legend)));
}

// A crop is a frame at a negative offset; parts past the source's edges are transparent.
TEST(PictureTransform, ReframingCutsAndPadsWithTheKeyColour) {
    const auto source = PictureFromText({"abc", "def", "ghi"}, Legend);
    EXPECT_TRUE(
        PixelsAre(*Reframed(*source, 2, 2, -1, -1), *PictureFromText({"ef", "hi"}, Legend)));
    EXPECT_TRUE(
        PixelsAre(*Reframed(*source, 3, 2, -2, 1), *PictureFromText({"...", "c.."}, Legend)));
    EXPECT_TRUE(PixelsAre(*Reframed(*source, 2, 2, 5, 0), clKeyColor));
    EXPECT_TRUE(PixelsAre(*Reframed(*source, 2, 2, -3, 0), clKeyColor));
}

} // namespace
