/*
 * Paints on in-memory bitmaps through their canvas and checks the pixels left behind, together
 * with the change notifications and the reported change rectangle. A typical test gets a white
 * bitmap from Surface, sets pen and brush, draws, and compares the result with a text drawing, a
 * formula over x and y, or a slower reference computed in the test. Pen, brush and pen position
 * live in the canvas and carry over from call to call, so the order of calls inside a test
 * matters, and most table-driven tests make a new bitmap for each case. Rectangles include their
 * left and top edge and exclude right and bottom throughout.
 */
#include "platform/Canvas.h"
#include "platform/Bitmap.h"

#include "PixelAssert.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr TColor Red = RGB(220, 0, 0);
constexpr TColor Blue = RGB(0, 0, 230);

// Expected pictures are drawn as text, one character a pixel.
const TLegend Legend = {{'.', clWhite}, {'#', clBlack}, {'r', Red}, {'b', Blue}, {'k', clKeyColor}};

// Rows run from top to bottom and their length gives the width, so a drawing has to have the same
// size as the surface it is compared with. Characters are looked up in Legend.
std::unique_ptr<TBitmap> Drawing(std::initializer_list<std::string_view> rows) {
    return PictureFromText(rows, Legend);
}

// A fresh bitmap, white as a new one is.
std::unique_ptr<TBitmap> Surface(int width, int height, TPixelFormat format = pf24bit) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    return bitmap;
}

// Used for failure messages alone; it tells just two formats apart, so a third one would be
// reported as pf32bit.
const char* FormatName(TPixelFormat format) {
    return format == pf24bit ? "pf24bit" : "pf32bit";
}

} // namespace

// ---- Brush rules -------------------------------------------------------------------------

TEST(Brush, ClearStyleSetsWhite) {
    TBrush brush;
    brush.SetColor(Red);
    // The colour is set first so that the style change has something to overwrite: Red must be
    // gone afterwards, not merely hidden while the brush is clear.
    brush.SetStyle(bsClear);
    EXPECT_EQ(brush.Style(), bsClear);
    EXPECT_EQ(brush.Color(), clWhite);
}

TEST(Brush, ColourWhileClearMakesSolid) {
    TBrush brush;
    brush.SetStyle(bsClear);
    // Choosing a colour on a clear brush turns it solid. Tests that want a clear brush with a
    // chosen colour therefore set the colour first and the style last.
    brush.SetColor(Red);
    EXPECT_EQ(brush.Style(), bsSolid);
    EXPECT_EQ(brush.Color(), Red);
    // Setting the style the brush already has must not reset the colour, as the switch to bsClear
    // does.
    brush.SetStyle(bsSolid);
    EXPECT_EQ(brush.Color(), Red);
}

// ---- Notifications -----------------------------------------------------------------------

TEST(CanvasNotification, OnePerPixelOperationNoneForPenAndBrush) {
    auto bitmap = Surface(6, 5);
    // Probe bitmaps hold a pattern in which Probe(x, y) gives the expected colour at a position;
    // this one is 3 by 3 to match the source rectangles used below.
    auto other = MakeProbe(3, 3, pf24bit);
    TCanvas& canvas = bitmap->Canvas();
    int changes = 0;
    bitmap->OnChange = [&](TObject*) { ++changes; };
    const TPoint points[] = {{0, 0}, {3, 3}, {5, 0}};
    struct TCase {
        const char* Name;
        std::function<void()> Run;
        // Expected calls of OnChange for one run. It is 1 even when clipping or an empty shape
        // leaves no pixel to paint, and 0 for calls that only read or only set drawing state.
        int Notifications;
    };
    // The cases share one canvas and run in this order. The first LineTo leaves the pen at (5, 4),
    // which is what gives the second one zero length. FloodFill reads its seed colour from the
    // canvas at run time, so it matches whatever the earlier cases painted there. Moving or
    // removing an entry can change what a later one tests.
    const TCase cases[] = {
        {"FillRect",
         [&] {
             canvas.FillRect({1, 1, 3, 3});
         },
         1},
        {"FillRect outside",
         [&] {
             canvas.FillRect({10, 10, 12, 12});
         },
         1},
        {"Rectangle", [&] { canvas.Rectangle(0, 0, 4, 4); }, 1},
        {"Rectangle empty", [&] { canvas.Rectangle(2, 0, 2, 4); }, 1},
        {"Ellipse", [&] { canvas.Ellipse(0, 0, 4, 4); }, 1},
        {"LineTo", [&] { canvas.LineTo(5, 4); }, 1},
        {"LineTo zero length", [&] { canvas.LineTo(5, 4); }, 1},
        {"Polyline", [&] { canvas.Polyline(points); }, 1},
        {"Polyline empty", [&] { canvas.Polyline({}); }, 1},
        {"FloodFill", [&] { canvas.FloodFill(0, 4, canvas.Pixels(0, 4)); }, 1},
        {"FloodFill outside", [&] { canvas.FloodFill(-1, 0, clWhite); }, 1},
        {"SetPixels", [&] { canvas.SetPixels(1, 1, Red); }, 1},
        {"SetPixels outside", [&] { canvas.SetPixels(6, 0, Red); }, 1},
        {"CopyRect",
         [&] {
             canvas.CopyRect({0, 0, 3, 3}, other->Canvas(), {0, 0, 3, 3});
         },
         1},
        {"BrushCopy",
         [&] {
             canvas.BrushCopy({0, 0, 3, 3}, *other, {0, 0, 3, 3}, Red);
         },
         1},
        {"BrushCopy outside",
         [&] {
             canvas.BrushCopy({9, 9, 12, 12}, *other, {0, 0, 3, 3}, Red);
         },
         1},
        {"Draw", [&] { canvas.Draw(1, 1, *other); }, 1},
        {"MoveTo", [&] { canvas.MoveTo(2, 2); }, 0},
        {"pen change",
         [&] {
             canvas.Pen = {Blue, psDot, 3};
         },
         0},
        {"brush colour", [&] { canvas.Brush.SetColor(Blue); }, 0},
        {"brush style", [&] { canvas.Brush.SetStyle(bsClear); }, 0},
        {"Pixels read", [&] { canvas.Pixels(1, 1); }, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Resetting here keeps the count to this case alone, although the handler and the canvas
        // are shared.
        changes = 0;
        c.Run();
        EXPECT_EQ(changes, c.Notifications);
    }
}

TEST(CanvasNotification, ComesAfterThePixelsChangedWithTheClippedRectangle) {
    auto bitmap = Surface(6, 5);
    TColor seen = clInvalid;
    // The handler reads the last pixel of the clipped rectangle while the notification is running.
    // A notification sent before painting would see white, and one never sent would leave
    // clInvalid.
    bitmap->OnChange = [&](TObject*) { seen = bitmap->Canvas().Pixels(5, 4); };
    bitmap->Canvas().Brush.SetColor(Red);
    bitmap->Canvas().FillRect({3, 2, 100, 100});
    EXPECT_EQ(seen, Red);
    // On the 6 by 5 bitmap the right edge 100 is cut to 6 and the bottom edge 100 to 5, while left
    // and top stay as passed.
    EXPECT_EQ(bitmap->LastChange(), (TRect{3, 2, 6, 5}));
    // A fill that misses the bitmap has to replace the previous change rectangle with an empty
    // one; keeping {3, 2, 6, 5} would report pixels that were not touched.
    bitmap->Canvas().FillRect({10, 10, 20, 20});
    EXPECT_TRUE(bitmap->LastChange().IsEmpty());
}

// ---- FillRect ----------------------------------------------------------------------------

TEST(CanvasFillRect, ClippedAtEveryEdge) {
    // After the partly clipped rectangles come one with no width, one with left and right swapped,
    // and two that begin exactly at the right and bottom edge, so their first column or row is
    // already outside. The last one spans the whole int range: its width does not fit in an int,
    // so clipping has to come before any width is computed.
    const TRect rects[] = {{1, 1, 4, 3},
                           {-3, 1, 2, 3},
                           {4, 1, 9, 3},
                           {1, -5, 3, 2},
                           {1, 3, 3, 99},
                           {-9, -9, 99, 99},
                           {2, 2, 2, 4},
                           {3, 1, 1, 4},
                           {6, 0, 8, 5},
                           {0, 5, 6, 7},
                           {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
    for (TPixelFormat format : {pf24bit, pf32bit})
        for (const TRect& rect : rects) {
            SCOPED_TRACE(testing::Message() << FormatName(format) << " rect " << rect.Left << ","
                                            << rect.Top << "," << rect.Right << "," << rect.Bottom);
            auto bitmap = Surface(6, 5, format);
            bitmap->Canvas().Brush.SetColor(Red);
            bitmap->Canvas().FillRect(rect);
            EXPECT_TRUE(PixelsAre(
                *bitmap, [&](int x, int y) { return rect.Contains(x, y) ? Red : clWhite; }));
            // The reported change is the clipped rectangle, not the requested one: {4, 1, 9, 3} on
            // this 6 by 5 bitmap gives {4, 1, 6, 3}.
            EXPECT_EQ(bitmap->LastChange(), IntersectRect(rect, bitmap->BoundsRect()));
        }
}

TEST(CanvasFillRect, ClearBrushPaintsNothing) {
    auto bitmap = Surface(4, 3);
    bitmap->Canvas().Brush.SetStyle(bsClear);
    bitmap->Canvas().FillRect({0, 0, 4, 3});
    EXPECT_TRUE(PixelsAre(*bitmap, clWhite));
}

TEST(CanvasFillRect, PatternIsTiledFromTheCanvasOrigin) {
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        SCOPED_TRACE(FormatName(format));
        // The pattern takes the format the target does not have, so tiling must also convert
        // between three and four bytes a pixel.
        auto pattern = MakeProbe(3, 2, format == pf24bit ? pf32bit : pf24bit);
        auto bitmap = Surface(9, 7, format);
        bitmap->Canvas().Brush.SetBitmap(pattern.get());
        // The left edge is no multiple of the tile width 3, which separates the two possible
        // origins. Pixel (1, 2) must be Probe(1, 0); tiling from the rectangle's own corner would
        // put Probe(0, 0) there.
        const TRect rect{1, 2, 8, 7};
        bitmap->Canvas().FillRect(rect);
        EXPECT_TRUE(PixelsAre(*bitmap, [&](int x, int y) {
            return rect.Contains(x, y) ? Probe(x % 3, y % 2) : clWhite;
        }));
    }
}

// ---- Rectangle ---------------------------------------------------------------------------

TEST(CanvasRectangle, EveryDragDirectionCoversTheSameBox) {
    const auto expected = Drawing({
        ".......",
        ".####..",
        ".#rr#..",
        ".#rr#..",
        ".####..",
        ".......",
    });
    // The same two corners in the four possible orders. Corners are sorted before the far edge is
    // excluded, so going from 5 to 1 still paints columns 1 to 4 and does not shift to 2 to 5.
    const int corners[][4] = {{1, 1, 5, 5}, {5, 5, 1, 1}, {5, 1, 1, 5}, {1, 5, 5, 1}};
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << " to " << c[2] << "," << c[3]);
        auto bitmap = Surface(7, 6);
        bitmap->Canvas().Brush.SetColor(Red);
        bitmap->Canvas().Rectangle(c[0], c[1], c[2], c[3]);
        EXPECT_TRUE(PixelsAre(*bitmap, *expected));
        EXPECT_EQ(bitmap->LastChange(), (TRect{1, 1, 5, 5}));
    }
}

// A box without width or height has no border either, so the default pen leaves no line. Compare
// the one pixel box in the next test, which does paint its pixel.
TEST(CanvasRectangle, EqualXOrEqualYDrawsNothing) {
    const int corners[][4] = {{2, 1, 2, 5}, {1, 3, 5, 3}, {3, 3, 3, 3}};
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << " to " << c[2] << "," << c[3]);
        auto bitmap = Surface(7, 6);
        bitmap->Canvas().Brush.SetColor(Red);
        bitmap->Canvas().Rectangle(c[0], c[1], c[2], c[3]);
        EXPECT_TRUE(PixelsAre(*bitmap, clWhite));
    }
}

TEST(CanvasRectangle, PenStylesAndSizes) {
    struct TCase {
        const char* Name;
        TPenStyle Pen;
        TBrushStyle Brush;
        TRect Box;
        std::unique_ptr<TBitmap> Expected;
    };
    // With box {1, 1, 5, 4} a solid pen would cover columns 1 to 4 and rows 1 to 3; a clear pen
    // gives up the last column and row, leaving columns 1 to 3 and rows 1 to 2. The dotted border
    // alternates along the ten border pixels starting with on at (1, 1), so (4, 1) is off and (4,
    // 2) is on. In the clipped case the left and top borders lie at -1, outside the surface, so
    // only the right and bottom borders show.
    const TCase cases[] = {
        {"clear pen: one less right and below, all brush",
         psClear,
         bsSolid,
         {1, 1, 5, 4},
         Drawing({".......", ".rrr...", ".rrr...", ".......", "......."})},
        {"clear pen, one pixel box: nothing",
         psClear,
         bsSolid,
         {1, 1, 2, 2},
         Drawing({".......", ".......", ".......", ".......", "......."})},
        {"dotted border, clear brush",
         psDot,
         bsClear,
         {1, 1, 5, 4},
         Drawing({".......", ".#.#...", "....#..", ".#.#...", "......."})},
        {"one pixel box is the pen",
         psSolid,
         bsSolid,
         {3, 2, 4, 3},
         Drawing({".......", ".......", "...#...", ".......", "......."})},
        {"two pixel box has no inside",
         psSolid,
         bsSolid,
         {2, 1, 4, 3},
         Drawing({".......", "..##...", "..##...", ".......", "......."})},
        {"clipped at every edge",
         psSolid,
         bsSolid,
         {-1, -1, 7, 5},
         Drawing({"rrrrrr#", "rrrrrr#", "rrrrrr#", "rrrrrr#", "#######"})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto bitmap = Surface(7, 5);
        TCanvas& canvas = bitmap->Canvas();
        canvas.Pen.Style = c.Pen;
        // Colour before style: SetColor makes a clear brush solid, so the other order would undo
        // bsClear in the dotted case and fill the inside.
        canvas.Brush.SetColor(Red);
        canvas.Brush.SetStyle(c.Brush);
        canvas.Rectangle(c.Box);
        EXPECT_TRUE(PixelsAre(*bitmap, *c.Expected));
    }
}

TEST(CanvasRectangle, ClearPenWithPatternPaintsTheWholeClientArea) {
    // The backdrop paint: a rectangle one larger than the surface, without pen.
    auto pattern = MakeProbe(8, 8, pf24bit);
    auto bitmap = Surface(13, 9, pf32bit);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Pen.Style = psClear;
    canvas.Brush.SetBitmap(pattern.get());
    // Without a pen the 14 by 10 box paints columns 0 to 12 and rows 0 to 8, exactly the 13 by 9
    // surface. Passing 13 and 9 would leave the last column and row white.
    canvas.Rectangle(0, 0, 14, 10);
    EXPECT_TRUE(PixelsAre(*bitmap, [](int x, int y) { return Probe(x % 8, y % 8); }));
}

// ---- Ellipse -----------------------------------------------------------------------------

TEST(CanvasEllipse, OutlineWithPenInsideWithBrush) {
    const auto expected = Drawing({
        ".......",
        "..###..",
        ".#rrr#.",
        ".#rrr#.",
        ".#rrr#.",
        "..###..",
        ".......",
    });
    // Like Rectangle, Ellipse accepts its corners in any order and must give the same figure
    // within columns and rows 1 to 5.
    const int corners[][4] = {{1, 1, 6, 6}, {6, 6, 1, 1}, {6, 1, 1, 6}, {1, 6, 6, 1}};
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << " to " << c[2] << "," << c[3]);
        auto bitmap = Surface(7, 7);
        bitmap->Canvas().Brush.SetColor(Red);
        bitmap->Canvas().Ellipse(c[0], c[1], c[2], c[3]);
        EXPECT_TRUE(PixelsAre(*bitmap, *expected));
    }
}

TEST(CanvasEllipse, IsSymmetricClosedAndInsideItsBox) {
    // Odd and even sides are mixed because an even side has no middle pixel, and boxes only two or
    // three pixels thick leave little or no room between the two halves of the outline.
    const TRect boxes[] = {{0, 0, 9, 6},   {1, 0, 11, 3}, {0, 0, 2, 9},
                           {2, 1, 14, 14}, {0, 5, 15, 7}, {4, 0, 5, 15}};
    for (const TRect& box : boxes) {
        SCOPED_TRACE(testing::Message() << "box " << box.Left << "," << box.Top << "," << box.Right
                                        << "," << box.Bottom);
        auto bitmap = Surface(15, 15);
        bitmap->Canvas().Brush.SetColor(Red);
        bitmap->Canvas().Ellipse(box.Left, box.Top, box.Right, box.Bottom);
        const TBitmap& b = *bitmap;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x) {
                const TColor c = b.GetPixel(x, y);
                if (!box.Contains(x, y)) {
                    EXPECT_EQ(c, clWhite) << "outside the box at " << x << ", " << y;
                    continue;
                }
                // Mirror positions inside the half-open box. For {2, 1, 14, 14} column 2 maps to 2
                // + 14 - 1 - 2 = 13, the last column covered.
                const int mx = box.Left + box.Right - 1 - x;
                const int my = box.Top + box.Bottom - 1 - y;
                EXPECT_EQ(c, b.GetPixel(mx, y)) << "left-right asymmetry at " << x << ", " << y;
                EXPECT_EQ(c, b.GetPixel(x, my)) << "top-bottom asymmetry at " << x << ", " << y;
                // The brush never touches the white outside: the outline closes the figure.
                if (c != Red)
                    continue;
                // Only the four direct neighbours are checked, so an outline that steps diagonally
                // still counts as closed. An outline pixel or another brush pixel is accepted;
                // white would mean the brush shows at the rim.
                for (const TPoint d : {TPoint{1, 0}, TPoint{-1, 0}, TPoint{0, 1}, TPoint{0, -1}}) {
                    EXPECT_NE(b.GetPixel(x + d.X, y + d.Y), clWhite)
                        << "brush next to outside at " << x << ", " << y;
                }
            }
        // The figure reaches every edge of its box.
        const auto rowHasInk = [&](int y) {
            for (int x = box.Left; x < box.Right; ++x)
                if (b.GetPixel(x, y) != clWhite)
                    return true;
            return false;
        };
        EXPECT_TRUE(rowHasInk(box.Top));
        EXPECT_TRUE(rowHasInk(box.Bottom - 1));
        // The ellipse is widest at half height, so its leftmost and rightmost points are looked
        // for in the middle row; for {0, 0, 9, 6} that is row 3. Top and bottom are searched along
        // the whole row instead.
        EXPECT_NE(b.GetPixel(box.Left, (box.Top + box.Bottom) / 2), clWhite);
        EXPECT_NE(b.GetPixel(box.Right - 1, (box.Top + box.Bottom) / 2), clWhite);
    }
}

TEST(CanvasEllipse, EqualXOrEqualYDrawsNothing) {
    auto bitmap = Surface(5, 5);
    // The two calls share one bitmap: the first has no width, the second no height, and neither
    // may leave even an outline pixel.
    bitmap->Canvas().Ellipse(2, 0, 2, 5);
    bitmap->Canvas().Ellipse(0, 3, 5, 3);
    EXPECT_TRUE(PixelsAre(*bitmap, clWhite));
}

// ---- Lines -------------------------------------------------------------------------------

TEST(CanvasLineTo, OnePixelLinesLeaveTheirEndPoint) {
    struct TCase {
        const char* Name;
        std::vector<TPoint> Points;
        std::unique_ptr<TBitmap> Expected;
    };
    // The start is painted and the end is not, so direction matters: 1 to 5 covers columns 1 to 4,
    // while 5 to 1 covers 5 to 2. The shallow line shows the rounding, as heights 0, 0.5, 1 and
    // 1.5 become rows 0, 1, 1 and 2. In the joined stroke a corner is painted by the segment that
    // starts there. The last case is four billion pixels long, more than an int holds.
    const TCase cases[] = {
        {"horizontal", {{1, 1}, {5, 1}}, Drawing({".......", ".####..", ".......", "......."})},
        {"right to left", {{5, 1}, {1, 1}}, Drawing({".......", "..####.", ".......", "......."})},
        {"vertical", {{2, 0}, {2, 3}}, Drawing({"..#....", "..#....", "..#....", "......."})},
        {"shallow", {{0, 0}, {4, 2}}, Drawing({"#......", ".##....", "...#...", "......."})},
        {"zero length", {{3, 2}, {3, 2}}, Drawing({".......", ".......", ".......", "......."})},
        {"stroke keeps its last point unpainted",
         {{0, 3}, {3, 3}, {3, 0}, {6, 0}},
         Drawing({"...###.", "...#...", "...#...", "####..."})},
        {"clipped run far outside",
         {{-2000000000, 2}, {2000000000, 2}},
         Drawing({".......", ".......", "#######", "......."})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto bitmap = Surface(7, 4);
        TCanvas& canvas = bitmap->Canvas();
        canvas.MoveTo(c.Points[0].X, c.Points[0].Y);
        for (std::size_t i = 1; i < c.Points.size(); ++i)
            canvas.LineTo(c.Points[i].X, c.Points[i].Y);
        EXPECT_TRUE(PixelsAre(*bitmap, *c.Expected));
        // The pen moves to the requested end point even though that pixel stays unpainted, and
        // even when it lies far outside the bitmap.
        EXPECT_EQ(canvas.PenPos(), c.Points.back());
    }
}

TEST(CanvasLineTo, EveryOctantStepsOnePixelAtATime) {
    const TPoint ends[] = {{9, 2},  {9, -3}, {-9, 4}, {-8, -8}, {2, 9},
                           {-3, 9}, {4, -9}, {0, -7}, {7, 7},   {-9, 0}};
    for (const TPoint end : ends) {
        SCOPED_TRACE(testing::Message() << "to " << end.X << "," << end.Y);
        // Offsets reach at most 9 from the centre (10, 10), so the lines stay inside and the
        // neighbour reads further down stay within 0 to 20.
        auto bitmap = Surface(21, 21);
        TCanvas& canvas = bitmap->Canvas();
        canvas.MoveTo(10, 10);
        canvas.LineTo(10 + end.X, 10 + end.Y);
        // One pixel is painted for each step along the longer axis, counting the start but not the
        // end: (9, -3) paints 9 pixels.
        const int steps = std::max(std::abs(end.X), std::abs(end.Y));
        int painted = 0;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x)
                painted += bitmap->GetPixel(x, y) == clBlack;
        EXPECT_EQ(painted, steps);
        EXPECT_EQ(bitmap->GetPixel(10, 10), clBlack);
        EXPECT_EQ(bitmap->GetPixel(10 + end.X, 10 + end.Y), clWhite);
        // Every painted pixel but the first has a painted 8-neighbour nearer the start.
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x) {
                if (bitmap->GetPixel(x, y) != clBlack || (x == 10 && y == 10))
                    continue;
                // Distance here is the larger of the two axis distances from the start. Requiring
                // a painted neighbour that is strictly nearer rules out gaps, because following
                // such neighbours leads back to (10, 10) from any painted pixel.
                bool linked = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        linked =
                            linked || ((dx || dy) && bitmap->GetPixel(x + dx, y + dy) == clBlack &&
                                       std::max(std::abs(x + dx - 10), std::abs(y + dy - 10)) <
                                           std::max(std::abs(x - 10), std::abs(y - 10)));
                EXPECT_TRUE(linked) << "gap before " << x << ", " << y;
            }
    }
}

TEST(CanvasLineTo, ExtremeDiagonalIsTheMainDiagonal) {
    auto bitmap = Surface(6, 6);
    // Both differences are 2^32 - 1, which overflows an int, so the line has to be computed in a
    // wider type. Any rounding slip would show as a pixel off the x == y diagonal.
    bitmap->Canvas().MoveTo(INT_MIN, INT_MIN);
    bitmap->Canvas().LineTo(INT_MAX, INT_MAX);
    EXPECT_TRUE(PixelsAre(*bitmap, [](int x, int y) { return x == y ? clBlack : clWhite; }));
}

TEST(CanvasLineTo, DottedPenContinuesAcrossSegmentsAndMoveToRestarts) {
    auto bitmap = Surface(7, 4);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Pen.Style = psDot;
    canvas.MoveTo(0, 0);
    canvas.LineTo(5, 0); // on off on off on: the next segment starts with off at (5, 0)
    // Takes over the running pattern: (5, 0) stays blank, (5, 1) is painted and (5, 2) is blank
    // again. The shared corner counts once, as the start of this segment.
    canvas.LineTo(5, 3);
    canvas.MoveTo(0, 2);
    canvas.LineTo(3, 2);
    EXPECT_TRUE(PixelsAre(*bitmap, *Drawing({"#.#.#..", ".....#.", "#.#....", "......."})));
}

TEST(CanvasLineTo, ClearPenDrawsNothing) {
    auto bitmap = Surface(5, 5);
    bitmap->Canvas().Pen.Style = psClear;
    // The width is set so that the clear style has to suppress the wide pen as well, not only the
    // one pixel line.
    bitmap->Canvas().Pen.Width = 5;
    bitmap->Canvas().LineTo(4, 4);
    EXPECT_TRUE(PixelsAre(*bitmap, clWhite));
}

TEST(CanvasLineTo, WidePenZeroLengthLeavesARoundDot) {
    auto bitmap = Surface(7, 7);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Pen.Width = 5;
    canvas.MoveTo(3, 3);
    // A wide pen differs from a one pixel pen here: zero length still leaves its round end, a 5 by
    // 5 dot with the corner pixels missing.
    canvas.LineTo(3, 3);
    EXPECT_TRUE(PixelsAre(*bitmap, *Drawing({".......", "..###..", ".#####.", ".#####.", ".#####.",
                                             "..###..", "......."})));
    // The change rectangle has to include the pen's thickness: 3 - 2 = 1 up to 3 + 2 = 5, given as
    // 6 because the far edge is excluded.
    EXPECT_EQ(bitmap->LastChange(), (TRect{1, 1, 6, 6}));
}

// Reference for the wide pen: a brute-force test of every pixel, distance <= w / 2, measured
// from the pixel's integer coordinate for odd widths and from its centre for even ones.
bool NearSegment(TPoint a, TPoint b, int width, int x, int y) {
    // Everything is doubled so that half pixels stay whole numbers: o is 1 for even widths, moving
    // the measured point to the pixel centre, and 0 for odd ones. The test distance <= w / 2 then
    // becomes doubled distance <= w. The coordinate differences are still taken in int before
    // widening, so this function suits only small coordinates like those in the tests here.
    const std::int64_t o = 1 - width % 2;
    const std::int64_t dx = b.X - a.X, dy = b.Y - a.Y;
    const std::int64_t px = 2 * (x - a.X) + o, py = 2 * (y - a.Y) + o;
    // Projection of the pixel onto the segment, scaled by twice its length. At or below 0 the
    // nearest point is a, and from 2 * length2 on it is b; those two branches form the round ends.
    // A zero-length segment gives 0 and takes the first branch, so b is not needed.
    const std::int64_t along = px * dx + py * dy;
    const std::int64_t length2 = dx * dx + dy * dy;
    const std::int64_t w2 = std::int64_t(width) * width;
    if (along <= 0)
        return px * px + py * py <= w2;
    if (along >= 2 * length2) {
        const std::int64_t qx = 2 * (x - b.X) + o, qy = 2 * (y - b.Y) + o;
        return qx * qx + qy * qy <= w2;
    }
    // The cross product is the doubled perpendicular distance times the segment length, so
    // comparing squares avoids both root and division. For (5, 6) to (20, 6) with width 5, pixel
    // (10, 8) gives 60 * 60 = 3600 <= 25 * 225 = 5625 and is inside; pixel (10, 9) gives 90 * 90 =
    // 8100 and is outside.
    const std::int64_t cross = px * dy - py * dx;
    return cross * cross <= w2 * length2;
}

TEST(CanvasLineTo, WidePenBandIsExactlyItsWidthAcross) {
    for (const int width : {2, 5, 20}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        auto bitmap = Surface(40, 40);
        TCanvas& canvas = bitmap->Canvas();
        canvas.Pen = {Red, psSolid, width};
        canvas.MoveTo(5, 20);
        canvas.LineTo(30, 20);
        int across = 0;
        // Column 17 lies between the end points, so the round ends play no part in the count. For
        // width 20 the painted rows are 10 to 29: even widths cannot be centred on row 20 and take
        // the extra row above it.
        for (int y = 0; y < 40; ++y)
            across += bitmap->GetPixel(17, y) == Red;
        EXPECT_EQ(across, width);
    }
}

TEST(CanvasLineTo, WidePenPaintsTheBandWithRoundEnds) {
    struct TCase {
        TPoint A, B;
        int Width;
    };
    // Besides ordinary slopes the list has a segment drawn backwards, one with both ends outside
    // the bitmap, a single point with a wide pen, one shorter than its pen is wide, and one
    // starting in the bitmap's corner, where part of the band is cut off.
    const TCase cases[] = {
        {{5, 6}, {20, 6}, 5},     {{5, 6}, {20, 11}, 5},  {{20, 3}, {4, 19}, 4},
        {{12, 2}, {12, 20}, 2},   {{3, 3}, {21, 17}, 20}, {{-6, 8}, {30, 14}, 20},
        {{11, 11}, {11, 11}, 20}, {{7, 4}, {9, 5}, 3},    {{0, 0}, {23, 1}, 6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A.X << "," << c.A.Y << " to " << c.B.X << "," << c.B.Y
                                        << " width " << c.Width);
        auto bitmap = Surface(24, 22);
        TCanvas& canvas = bitmap->Canvas();
        canvas.Pen = {Red, psSolid, c.Width};
        canvas.MoveTo(c.A.X, c.A.Y);
        canvas.LineTo(c.B.X, c.B.Y);
        EXPECT_TRUE(PixelsAre(*bitmap, [&](int x, int y) {
            return NearSegment(c.A, c.B, c.Width, x, y) ? Red : clWhite;
        }));
    }
}

TEST(CanvasLineTo, WidePenFarOutsideCostsOnlyTheBitmap) {
    auto bitmap = Surface(8, 6);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Pen = {Red, psSolid, 3};
    // The round ends are far away, so only the straight band of rows 1 to 3 crosses the bitmap.
    // Walking along the line would take four billion steps, so the work has to be bounded by the
    // bitmap.
    canvas.MoveTo(-2000000000, 2);
    canvas.LineTo(2000000000, 2);
    EXPECT_TRUE(PixelsAre(*bitmap, [](int, int y) { return y >= 1 && y <= 3 ? Red : clWhite; }));
}

TEST(CanvasPolyline, NotClosedOneNotificationPenUnchanged) {
    auto bitmap = Surface(7, 6);
    TCanvas& canvas = bitmap->Canvas();
    int changes = 0;
    bitmap->OnChange = [&](TObject*) { ++changes; };
    // Parks the pen at a position that is not among the points, so that the check below can tell
    // whether Polyline moved it.
    canvas.MoveTo(6, 5);
    // Two segments and no line back from (5, 4) to (1, 1). As with LineTo, the final point (5, 4)
    // stays unpainted, and the whole call counts as one change.
    const TPoint points[] = {{1, 1}, {5, 1}, {5, 4}};
    canvas.Polyline(points);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(canvas.PenPos(), (TPoint{6, 5}));
    EXPECT_TRUE(PixelsAre(
        *bitmap, *Drawing({".......", ".#####.", ".....#.", ".....#.", ".......", "......."})));
}

TEST(CanvasPolyline, DottedOutlineContinuesAroundCorners) {
    auto bitmap = Surface(6, 5);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Pen.Style = psDot;
    // Listing the first point again at the end closes the outline. The sides are 4 pixels long, so
    // the corners fall on steps 0, 4, 8 and 12 of the alternating pattern and are painted.
    const TPoint points[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    canvas.Polyline(points);
    EXPECT_TRUE(PixelsAre(*bitmap, *Drawing({"#.#.#.", "......", "#...#.", "......", "#.#.#."})));
}

// ---- Flood fill --------------------------------------------------------------------------

TEST(CanvasFloodFill, StopsAtOtherColoursAndAtDiagonals) {
    auto bitmap = Surface(7, 5);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Pen.Color = Blue;
    canvas.MoveTo(3, 0);
    // The end point (3, 5) is below the last row, so rows 0 to 4 are painted and the blue wall has
    // no hole at the bottom.
    canvas.LineTo(3, 5);
    canvas.SetPixels(5, 2, clBlack);
    canvas.SetPixels(6, 1, clBlack); // (6, 1) touches (5, 2) diagonally only
    canvas.SetPixels(4, 2, clBlack);
    canvas.Brush.SetColor(Red);
    // Fills only the connected black pixels (4, 2) and (5, 2); black (6, 1) remains because
    // diagonal contact does not connect.
    canvas.FloodFill(5, 2, clBlack);
    EXPECT_TRUE(
        PixelsAre(*bitmap, *Drawing({"...b...", "...b..#", "...brr.", "...b...", "...b..."})));
    canvas.FloodFill(1, 1, clWhite);
    EXPECT_TRUE(
        PixelsAre(*bitmap, *Drawing({"rrrb...", "rrrb..#", "rrrbrr.", "rrrb...", "rrrb..."})));
    // The change rectangle bounds the pixels that were filled, here columns 0 to 2 left of the
    // wall, rather than the whole surface.
    EXPECT_EQ(bitmap->LastChange(), (TRect{0, 0, 3, 5}));
}

TEST(CanvasFloodFill, DoesNothingWhenNothingMatches) {
    struct TCase {
        const char* Name;
        int X, Y;
        TColor Seed;
        TColor Brush;
    };
    // On this 5 by 4 surface x = 5 and y = 4 are the first positions outside. When brush and seed
    // colour are equal the fill must stop at once, because painting would not mark a pixel as
    // done. No pixel on the surface has the colour clInvalid, so that seed cannot match.
    const TCase cases[] = {
        {"left of the canvas", -1, 2, clWhite, Red},
        {"right of the canvas", 5, 2, clWhite, Red},
        {"below the canvas", 2, 4, clWhite, Red},
        {"above the canvas", 2, -1, clWhite, Red},
        {"seed colour not at the point", 2, 2, Blue, Red},
        {"brush colour is the seed colour", 2, 2, clWhite, clWhite},
        {"invalid seed colour", 2, 2, clInvalid, Red},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto bitmap = Surface(5, 4);
        int changes = 0;
        bitmap->OnChange = [&](TObject*) { ++changes; };
        bitmap->Canvas().Brush.SetColor(c.Brush);
        bitmap->Canvas().FloodFill(c.X, c.Y, c.Seed);
        EXPECT_TRUE(PixelsAre(*bitmap, clWhite));
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(bitmap->LastChange().IsEmpty());
    }
}

TEST(CanvasFloodFill, MatchesAReferenceFillOnMazes) {
    for (TPixelFormat format : {pf24bit, pf32bit})
        for (std::uint32_t seed : {1u, 7u, 12345u, 99991u}) {
            SCOPED_TRACE(testing::Message() << FormatName(format) << " maze " << seed);
            const int w = 41, h = 29;
            auto bitmap = Surface(w, h, format);
            std::uint32_t state = seed;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Unsigned arithmetic wraps at 2^32 by definition, so a seed gives the same
                    // maze on every platform and a failure can be repeated. The top eight bits
                    // then decide: 100 of 256 values, about 39 percent, make a wall.
                    state = state * 1664525u + 1013904223u;
                    if ((state >> 24) < 100)
                        bitmap->PutPixel(x, y, clBlack);
                }
            const int sx = 20, sy = 14;
            // The start may have become a wall; clearing it guarantees that the seed colour
            // matches and the fill begins.
            bitmap->PutPixel(sx, sy, clWhite);
            // Reference: breadth-first over the 4 neighbours.
            std::vector<bool> reached(std::size_t(w * h), false);
            std::queue<TPoint> queue;
            queue.push({sx, sy});
            reached[std::size_t(sy * w + sx)] = true;
            while (!queue.empty()) {
                const TPoint p = queue.front();
                queue.pop();
                for (const TPoint d : {TPoint{1, 0}, TPoint{-1, 0}, TPoint{0, 1}, TPoint{0, -1}}) {
                    const int x = p.X + d.X, y = p.Y + d.Y;
                    // The range checks come first so that neither the vector nor the bitmap is
                    // read outside its bounds.
                    if (x >= 0 && x < w && y >= 0 && y < h && !reached[std::size_t(y * w + x)] &&
                        bitmap->GetPixel(x, y) == clWhite) {
                        // Marked when queued rather than when taken out, so a pixel with several
                        // reached neighbours enters the queue only once.
                        reached[std::size_t(y * w + x)] = true;
                        queue.push({x, y});
                    }
                }
            }
            // The snapshot is taken before the fill because the same bitmap is then painted;
            // unreached pixels, walls and enclosed white alike, must keep these colours.
            const std::vector<TColor> before = PixelsOf(*bitmap);
            bitmap->Canvas().Brush.SetColor(Red);
            bitmap->Canvas().FloodFill(sx, sy, clWhite);
            EXPECT_TRUE(PixelsAre(*bitmap, [&](int x, int y) {
                return reached[std::size_t(y * w + x)] ? Red : before[std::size_t(y * w + x)];
            }));
        }
}

TEST(CanvasFloodFill, HugeAreaNeedsNoRecursion) {
    auto bitmap = Surface(4000, 4000);
    TCanvas& canvas = bitmap->Canvas();
    // A comb of walls makes the fill wind through the whole surface.
    canvas.Brush.SetColor(clBlack);
    // Walls stand at columns 2, 6, 10 and so on. Those with x % 8 == 2 leave a gap only in the
    // bottom row, the others only in the top row, so the fill runs down one lane and up the next.
    // The last wall, x = 3998, is open at the top, so (3999, 3999) is reached only after the whole
    // way. A recursive call per pixel would nest far too deep on such a path.
    for (int x = 2; x < 4000; x += 4) {
        canvas.FillRect({x, x % 8 == 2 ? 0 : 1, x + 1, x % 8 == 2 ? 3999 : 4000});
    }
    canvas.Brush.SetColor(Red);
    canvas.FloodFill(0, 0, clWhite);
    EXPECT_EQ(canvas.Pixels(0, 0), Red);
    EXPECT_EQ(canvas.Pixels(3999, 3999), Red);
    EXPECT_EQ(canvas.Pixels(3, 2000), Red);
    EXPECT_EQ(canvas.Pixels(2, 2000), clBlack);
    EXPECT_EQ(bitmap->LastChange(), (TRect{0, 0, 4000, 4000}));
}

// ---- Pixels ------------------------------------------------------------------------------

TEST(CanvasPixels, OutsideReadsInvalidAndWritesNothing) {
    auto bitmap = Surface(4, 3);
    TCanvas& canvas = bitmap->Canvas();
    // Includes x equal to the width and y equal to the height, the first positions past the end,
    // and the int limits, for which an offset computed before the range check would overflow.
    const TPoint outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, INT_MAX}};
    for (const TPoint p : outside) {
        SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
        EXPECT_EQ(canvas.Pixels(p.X, p.Y), clInvalid);
        canvas.SetPixels(p.X, p.Y, Red);
        EXPECT_TRUE(bitmap->LastChange().IsEmpty());
    }
    EXPECT_TRUE(PixelsAre(*bitmap, clWhite));
    // The last valid pixel shows that the bounds check does not cut off one too many; its change
    // rectangle is one pixel in size.
    canvas.SetPixels(3, 2, Red);
    EXPECT_EQ(canvas.Pixels(3, 2), Red);
    EXPECT_EQ(bitmap->LastChange(), (TRect{3, 2, 4, 3}));
}

// ---- Copies ------------------------------------------------------------------------------

struct TCopyCase {
    const char* Name;
    // Dest is in target coordinates and Src in source coordinates. The entries of EdgeCopies keep
    // both the same size, because Copied maps positions by a plain shift and knows no stretching.
    TRect Dest;
    TRect Src;
};

// Equal-size copies at every edge of target and source, including rectangles reaching
// past both.
const TCopyCase EdgeCopies[] = {
    {"inside", {1, 1, 4, 3}, {2, 1, 5, 3}},
    {"past the target's left", {-2, 1, 3, 3}, {0, 0, 5, 2}},
    {"past the target's right", {5, 0, 9, 2}, {1, 1, 5, 3}},
    {"past the target's top", {0, -3, 3, 2}, {0, 0, 3, 5}},
    {"past the target's bottom", {2, 3, 5, 7}, {0, 0, 3, 4}},
    {"past the source's left", {1, 1, 4, 4}, {-2, 0, 1, 3}},
    {"past the source's right", {0, 0, 4, 3}, {4, 1, 8, 4}},
    {"past the source's top", {2, 0, 5, 5}, {0, -3, 3, 2}},
    {"past the source's bottom", {0, 1, 6, 4}, {0, 3, 6, 6}},
    {"past everything", {-3, -3, 10, 10}, {-4, -2, 9, 11}},
    {"wholly outside the target", {20, 20, 23, 22}, {0, 0, 3, 2}},
    {"wholly outside the source", {0, 0, 3, 2}, {-9, -9, -6, -7}},
};

// What a copy of source's src onto dest must leave at (x, y) of a target that held before;
// key pixels of the source are skipped, or replaced when replace is not clInvalid.
TColor Copied(const TBitmap& source, const TCopyCase& c, int x, int y, TColor before,
              TColor key = clInvalid, TColor replace = clInvalid) {
    if (!c.Dest.Contains(x, y))
        return before;
    // Offset within Dest carried over to Src. For "past the source's left", target (1, 1) maps to
    // source (-2, 0), which does not exist, so it keeps its old colour; target (3, 1) maps to
    // source (0, 0).
    const int sx = c.Src.Left + x - c.Dest.Left;
    const int sy = c.Src.Top + y - c.Dest.Top;
    if (!source.BoundsRect().Contains(sx, sy))
        return before;
    const TColor value = source.GetPixel(sx, sy);
    // With the default key clInvalid this lets the source pixels through unchanged, which is the
    // plain CopyRect rule.
    if (value != key)
        return value;
    return replace == clInvalid ? before : replace;
}

TEST(CanvasCopyRect, OneToOneClippedAtEveryEdgeInEveryFormat) {
    for (TPixelFormat from : {pf24bit, pf32bit})
        for (TPixelFormat to : {pf24bit, pf32bit})
            for (const TCopyCase& c : EdgeCopies) {
                SCOPED_TRACE(testing::Message()
                             << FormatName(from) << " to " << FormatName(to) << ", " << c.Name);
                auto source = MakeProbe(6, 5, from);
                auto target = Surface(6, 5, to);
                target->Canvas().CopyRect(c.Dest, source->Canvas(), c.Src);
                EXPECT_TRUE(PixelsAre(
                    *target, [&](int x, int y) { return Copied(*source, c, x, y, clWhite); }));
                if (to == pf32bit) {
                    // Fourth byte of pixel (3, 2) at four bytes a pixel. It must be 0xFF whether
                    // the copy wrote that pixel or clipping left it alone, also when the source
                    // has only three bytes a pixel to give.
                    EXPECT_EQ(target->ScanLine(2)[4 * 3 + 3], 0xFF);
                }
            }
}

TEST(CanvasCopyRect, DifferentSizesStretchByNearestNeighbour) {
    auto source = MakeProbe(3, 2, pf24bit);
    auto target = Surface(8, 6, pf32bit);
    // Twice the size in both directions, so a source pixel becomes a 2 by 2 block starting at (1,
    // 1).
    target->Canvas().CopyRect({1, 1, 7, 5}, source->Canvas(), {0, 0, 3, 2});
    EXPECT_TRUE(PixelsAre(*target, [](int x, int y) {
        return x >= 1 && x < 7 && y >= 1 && y < 5 ? Probe((x - 1) / 2, (y - 1) / 2) : clWhite;
    }));
    auto small = Surface(2, 1, pf24bit);
    // Shrinking samples at the centre of the target pixel: columns 0.5 * 3 / 2 = 0.75 and 1.5 * 3
    // / 2 = 2.25 give source columns 0 and 2, and row 0.5 * 2 = 1 gives source row 1. Sampling at
    // the left top corner would pick columns 0 and 1 of row 0.
    small->Canvas().CopyRect({0, 0, 2, 1}, source->Canvas(), {0, 0, 3, 2});
    EXPECT_EQ(small->GetPixel(0, 0), Probe(0, 1));
    EXPECT_EQ(small->GetPixel(1, 0), Probe(2, 1));
}

TEST(CanvasCopyRect, OverlappingCopyOnItselfReadsTheOldPixels) {
    auto bitmap = MakeProbe(6, 5, pf24bit);
    // The target is the source moved by one pixel right and down. Copying in place from the top
    // left would read pixels already overwritten and smear Probe(0, 0) along the diagonal, so (2,
    // 2) would not become Probe(1, 1).
    bitmap->Canvas().CopyRect({1, 1, 6, 5}, bitmap->Canvas(), {0, 0, 5, 4});
    EXPECT_TRUE(PixelsAre(*bitmap, [](int x, int y) {
        return x >= 1 && y >= 1 ? Probe(x - 1, y - 1) : Probe(x, y);
    }));
}

TEST(CanvasBrushCopy, SkipsExactlyTheKeyColour) {
    struct TCase {
        const char* Name;
        TColor Source;
        bool Copied;
    };
    // The other colours differ from the key by a small step in one channel, or by more, so a
    // comparison that ignores a channel or allows a tolerance would drop a pixel that has to be
    // copied.
    const TCase cases[] = {
        {"key (1, 0, 0)", RGB(1, 0, 0), false},
        {"black (0, 0, 0)", RGB(0, 0, 0), true},
        {"red 2 (2, 0, 0)", RGB(2, 0, 0), true},
        {"red 1 blue 1 (1, 0, 1)", RGB(1, 0, 1), true},
        {"red 1 green 1 (1, 1, 0)", RGB(1, 1, 0), true},
        {"white", clWhite, true},
    };
    for (TPixelFormat to : {pf24bit, pf32bit})
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << FormatName(to) << ", " << c.Name);
            auto source = Surface(3, 2, pf24bit);
            source->PutPixel(1, 1, c.Source);
            auto target = MakeProbe(3, 2, to);
            // A clear brush leaves the target showing where the source has the key colour; a solid
            // one would paint there instead.
            target->Canvas().Brush.SetStyle(bsClear);
            target->Canvas().BrushCopy({0, 0, 3, 2}, *source, {0, 0, 3, 2}, clKeyColor);
            EXPECT_EQ(target->GetPixel(1, 1), c.Copied ? c.Source : Probe(1, 1));
            EXPECT_EQ(target->GetPixel(0, 0), clWhite);
            // The source must come out unchanged, so masking may not be done by altering its
            // pixels.
            EXPECT_EQ(source->GetPixel(1, 1), c.Source);
        }
}

TEST(CanvasBrushCopy, SolidBrushPaintsTheKeyPixels) {
    auto source = Surface(3, 1, pf24bit);
    source->PutPixel(0, 0, clKeyColor);
    source->PutPixel(2, 0, RGB(1, 0, 1));
    auto target = Surface(3, 1, pf32bit);
    target->Canvas().Brush.SetColor(Blue);
    target->Canvas().BrushCopy({0, 0, 3, 1}, *source, {0, 0, 3, 1}, clKeyColor);
    // Legend is shared and const, so the extra character goes into a copy. The expected row reads:
    // key pixel painted with the brush, white copied, near-key colour copied.
    TLegend legend = Legend;
    legend['x'] = RGB(1, 0, 1);
    EXPECT_TRUE(PixelsAre(*target, *PictureFromText({"b.x"}, legend)));
    EXPECT_EQ(target->GetPixel(2, 0), RGB(1, 0, 1));
}

TEST(CanvasBrushCopy, ClippedAtEveryEdgeOfSourceAndTarget) {
    for (TPixelFormat to : {pf24bit, pf32bit})
        for (const TCopyCase& c : EdgeCopies) {
            SCOPED_TRACE(testing::Message() << "to " << FormatName(to) << ", " << c.Name);
            auto source = MakeProbe(6, 5, pf24bit);
            // Puts one key pixel into a row, at columns 0, 2, 4, 0 and 2, so that clipping and key
            // handling meet at different places. The expectation passes no replacement colour, so
            // Copied keeps the target's white there.
            for (int y = 0; y < 5; ++y)
                source->PutPixel((y * 2) % 6, y, clKeyColor);
            auto target = Surface(6, 5, to);
            target->Canvas().Brush.SetStyle(bsClear);
            target->Canvas().BrushCopy(c.Dest, *source, c.Src, clKeyColor);
            EXPECT_TRUE(PixelsAre(*target, [&](int x, int y) {
                return Copied(*source, c, x, y, clWhite, clKeyColor);
            }));
        }
}

TEST(CanvasBrushCopy, WideRowsMatchThePixelRule) {
    // Long rows with key pixels at irregular places and rows starting at odd offsets, so
    // that vectorised loops meet every position within their blocks and their row ends.
    auto source = MakeProbe(203, 4, pf24bit);
    for (int y = 0; y < 4; ++y)
        for (int x = y; x < 203; x += 1 + (x + y) % 7)
            source->PutPixel(x, y, clKeyColor);
    struct TCase {
        const char* Name;
        // First source column copied. A value other than 0 makes the source row begin in the
        // middle of the pixel data.
        int Offset;
        std::function<void(TCanvas&, const TRect&, const TRect&)> Copy;
        // Colour expected where the source has the key: the Blue background when skipped, the
        // brush's Red when replaced, or the key colour itself for a plain copy.
        TColor KeyBecomes;
    };
    const TCase cases[] = {
        {"clear brush skips", 0,
         [&](TCanvas& c, const TRect& d, const TRect& s) {
             c.Brush.SetStyle(bsClear);
             c.BrushCopy(d, *source, s, clKeyColor);
         },
         Blue},
        {"solid brush replaces", 5,
         [&](TCanvas& c, const TRect& d, const TRect& s) {
             c.Brush.SetColor(Red);
             c.BrushCopy(d, *source, s, clKeyColor);
         },
         Red},
        {"CopyRect copies", 3,
         [&](TCanvas& c, const TRect& d, const TRect& s) { c.CopyRect(d, source->Canvas(), s); },
         clKeyColor},
    };
    for (const TCase& c : cases)
        for (int width : {203 - c.Offset, 17, 10, 9}) {
            SCOPED_TRACE(testing::Message() << c.Name << ", width " << width);
            auto target = Surface(205, 4, pf32bit);
            // Blue marks untouched pixels. The fill comes before c.Copy because that call sets the
            // brush it needs itself.
            target->Canvas().Brush.SetColor(Blue);
            target->Canvas().FillRect(target->BoundsRect());
            // Starting at column 1 and ending at least one column before the edge leaves blue
            // pixels on both sides, so a write beyond either end of the row is noticed.
            const TRect dest{1, 0, 1 + width, 4};
            c.Copy(target->Canvas(), dest, {c.Offset, 0, c.Offset + width, 4});
            EXPECT_TRUE(PixelsAre(*target, [&](int x, int y) {
                if (!dest.Contains(x, y))
                    return Blue;
                const TColor value = source->GetPixel(x - 1 + c.Offset, y);
                return value == clKeyColor ? c.KeyBecomes : value;
            }));
            // Covers the full row, copied or not, since a block write could damage the fourth byte
            // of a neighbour. ASSERT_EQ ends the test at the first bad byte, so one fault does not
            // produce 205 messages.
            for (int x = 0; x < 205; ++x)
                ASSERT_EQ(target->ScanLine(2)[4 * x + 3], 0xFF) << "fourth byte at " << x;
        }
}

TEST(CanvasDraw, SkipsTheTransparentColourOnlyWhenTransparent) {
    auto graphic = Surface(2, 2, pf24bit);
    graphic->PutPixel(0, 0, clKeyColor);
    graphic->PutPixel(1, 1, Red);
    // The colour stays set in both rounds and only the Transparent flag changes, so the opaque
    // round shows that a transparent colour alone has no effect: the key pixel at (2, 1) is then
    // drawn like any other.
    graphic->TransparentColor = clKeyColor;
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        graphic->Transparent = transparent;
        auto target = Surface(4, 3, pf32bit);
        target->Canvas().Brush.SetColor(Blue);
        target->Canvas().FillRect({0, 0, 4, 3});
        target->Canvas().Draw(2, 1, *graphic);
        EXPECT_TRUE(PixelsAre(*target, transparent ? *Drawing({"bbbb", "bbb.", "bb.r"})
                                                   : *Drawing({"bbbb", "bbk.", "bb.r"})));
    }
}
