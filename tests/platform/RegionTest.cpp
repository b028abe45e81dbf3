#include "platform/Region.h"

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include "PixelAssert.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The region's pixels in columns 0..width-1 and rows 0..height-1 as text, '#' inside.
std::string Mask(const TPolygonRegion& region, int width, int height) {
    std::string text;
    for (int y = 0; y < height; ++y) {
        if (y > 0)
            text += '\n';
        for (int x = 0; x < width; ++x)
            text += region.Contains(x, y) ? '#' : '.';
    }
    return text;
}

std::string Rows(const std::vector<const char*>& rows) {
    std::string text;
    for (const char* row : rows)
        text += (text.empty() ? "" : "\n") + std::string(row);
    return text;
}

// Row must agree with Contains everywhere, also for windows that start left of the region
// or end inside it.
void ExpectRowsAgree(const TPolygonRegion& region, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x0 : {left, left + 3, (left + right) / 2}) {
            std::vector<std::uint8_t> inside(std::size_t(right - x0), 7);
            region.Row(y, x0, inside);
            for (std::size_t i = 0; i < inside.size(); ++i)
                ASSERT_EQ(inside[i], region.Contains(x0 + int(i), y) ? 1 : 0)
                    << "at " << x0 + int(i) << ", " << y << " (window from " << x0 << ")";
        }
}

} // namespace

// Each outline's pixels as a mask from the origin, and Row agreeing with Contains over a
// window around it. Centres lying exactly on a slanted edge follow the axis rule: inside on
// the left, outside on the right. Parts enclosed twice are outside; outlines that enclose no
// area hold nothing.
TEST(PolygonRegion, OutlinesHoldTheirMaskAndRowsAgree) {
    struct TCase {
        const char* Name;
        std::vector<TPoint> Points;
        std::vector<const char*> Mask;
        TRect RowWindow;
    };
    const std::vector<const char*> nothing(6, "......");
    const std::vector<TCase> cases{
        {"worked example",
         {{2, 2}, {6, 2}, {6, 5}, {2, 5}, {2, 2}},
         {"........", "........", "..####..", "..####..", "..####..", "........", "........"},
         {-2, 0, 9, 7}},
        {"triangle with a slanted edge",
         {{0, 0}, {3, 0}, {0, 3}},
         {"##..", "#...", "....", "...."},
         {-1, -1, 5, 5}},
        {"diamond",
         {{3, 0}, {6, 3}, {3, 6}, {0, 3}},
         {"..#....", ".###...", "#####..", "#####..", ".###...", "..#....", "......."},
         {-1, -1, 8, 8}},
        {"two overlapping squares traced as one outline",
         {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {3, 3}, {9, 3}, {9, 9}, {3, 9}, {3, 3}},
         {"######....", "######....", "######....", "###...###.", "###...###.", "###...###.",
          "...######.", "...######.", "...######.", ".........."},
         {-2, -1, 11, 11}},
        {"no points", {}, nothing, {0, 0, 6, 6}},
        {"one point", {{3, 3}}, nothing, {0, 0, 6, 6}},
        {"one point three times", {{3, 3}, {3, 3}, {3, 3}}, nothing, {0, 0, 6, 6}},
        {"a line there and back", {{1, 1}, {5, 1}, {1, 1}}, nothing, {0, 0, 6, 6}},
        {"an open vertical line", {{2, 0}, {2, 5}}, nothing, {0, 0, 6, 6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPolygonRegion region(c.Points);
        const int width = int(std::string_view(c.Mask.front()).size());
        EXPECT_EQ(Mask(region, width, int(c.Mask.size())), Rows(c.Mask));
        ExpectRowsAgree(region, c.RowWindow.Left, c.RowWindow.Top, c.RowWindow.Right,
                        c.RowWindow.Bottom);
    }
}

TEST(PolygonRegion, RectangleCoversLeftTopButNotRightBottom) {
    struct TCase {
        TRect Rect;
        bool Clockwise;
    };
    const TCase cases[] = {
        {{0, 0, 1, 1}, true},
        {{-3, -2, 2, 4}, false},
        {{-65535, -65535, 65535, 65535}, true},
        {{-2000000000, 5, 2000000000, 9}, false},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, true},
    };
    for (const TCase& c : cases) {
        const TRect& r = c.Rect;
        SCOPED_TRACE(testing::Message() << r.Left << "," << r.Top << "," << r.Right << ","
                                        << r.Bottom << (c.Clockwise ? " clockwise" : ""));
        std::vector<TPoint> points{
            {r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
        if (!c.Clockwise)
            std::swap(points[1], points[3]);
        const TPolygonRegion region(points);
        for (const TPoint p : {TPoint{r.Left, r.Top}, TPoint{r.Right - 1, r.Top},
                               TPoint{r.Left, r.Bottom - 1}, TPoint{r.Right - 1, r.Bottom - 1}})
            EXPECT_TRUE(region.Contains(p.X, p.Y)) << p.X << ", " << p.Y;
        std::vector<TPoint> outside;
        if (r.Left > INT_MIN)
            outside.push_back({r.Left - 1, r.Top});
        if (r.Top > INT_MIN)
            outside.push_back({r.Left, r.Top - 1});
        outside.push_back({r.Right, r.Top});
        outside.push_back({r.Left, r.Bottom});
        for (const TPoint p : outside)
            EXPECT_FALSE(region.Contains(p.X, p.Y)) << p.X << ", " << p.Y;
    }
}

// A pentagram: its inner pentagon is enclosed twice.
TEST(PolygonRegion, APentagramLeavesItsInnerPentagonOut) {
    const TPoint star[] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
    const TPolygonRegion stars(star);
    EXPECT_FALSE(stars.Contains(20, 22));
    EXPECT_TRUE(stars.Contains(20, 5));
    EXPECT_TRUE(stars.Contains(5, 15));
    ExpectRowsAgree(stars, -1, -1, 42, 40);
}

namespace {

constexpr TColor PieceColour = RGB(200, 10, 30);
constexpr TColor SourceColour = RGB(20, 110, 230);

// A one-coloured picture drawn as text: 'o' for its colour, '.' for clKeyColor.
std::unique_ptr<TBitmap> KeyMask(TColor colour, std::initializer_list<std::string_view> rows) {
    return PictureFromText(rows, {{'o', colour}, {'.', clKeyColor}});
}

} // namespace

// The piece of a 5 x 4 box lifted from (2, 2) keeps the shape's 4 x 3 pixels; with a source
// to cut from, exactly those pixels become clKeyColor there, one notification each.
TEST(MaskPolygon, KeepsTheShapeAndCutsItFromTheSource) {
    const std::vector<TPoint> points{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
    const auto shape = KeyMask(PieceColour, {"oooo.", "oooo.", "oooo.", "....."});
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "with cut" : "without cut");
        const auto piece = MakePicture(5, 4, Solid(PieceColour));
        const auto source = MakePicture(8, 7, Solid(SourceColour));
        int notifications = 0;
        source->OnChange = [&notifications](TObject*) { ++notifications; };
        MaskPolygon(*piece, points, cut ? &source->Canvas() : nullptr, {2, 2});
        EXPECT_TRUE(PixelsAre(*piece, *shape));
        const auto cutSource =
            KeyMask(SourceColour, {"oooooooo", "oooooooo", "oo....oo", "oo....oo", "oo....oo",
                                   "oooooooo", "oooooooo"});
        const auto wholeSource = MakePicture(8, 7, Solid(SourceColour));
        EXPECT_TRUE(PixelsAre(*source, cut ? *cutSource : *wholeSource));
        EXPECT_EQ(notifications, cut ? 12 : 0);
    }
}

// A shape reaching past the source's edge cuts only what lies inside the source.
TEST(MaskPolygon, CutsNothingOutsideTheSource) {
    const std::vector<TPoint> points{{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}};
    const auto piece = MakePicture(4, 3, Solid(clBlack));
    const auto source = MakePicture(3, 2, Solid(clWhite));
    MaskPolygon(*piece, points, &source->Canvas(), {1, 1});
    EXPECT_TRUE(PixelsAre(*source, *KeyMask(clWhite, {"ooo", "o.."})));
}
