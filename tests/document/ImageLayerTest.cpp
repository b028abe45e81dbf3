// What a layer knows of its pixels: the bound of its non-clKeyColor pixels and which tiles
// are opaque all over, after changes through the canvas and after pixels written directly.

#include "document/ImageLayer.h"

#include "Pictures.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Taken from the class, so rects built on these two keep to the tile edges if the tile size
// changes.
constexpr int TW = TImageLayer::TileWidth;
constexpr int TH = TImageLayer::TileHeight;
// Two tile columns and a cut third, four tile rows and a cut fifth.
constexpr int W = 2 * TW + 37;
constexpr int H = 4 * TH + 5;

// The tests need only a colour that differs from clKeyColor; its exact value plays no part.
constexpr TColor Red = RGB(200, 20, 20);

// Writes colour at the pixels of rect without a change notification, as a load does.
void WriteDirectly(TImageLayer& layer, const TRect& rect, TColor colour) {
    // Right and Bottom are left out, so {9, 3, 10, 4} is the single pixel (9, 3).
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x)
            layer.PutPixel(x, y, colour);
}

TEST(ImageLayerBound, PixelsWrittenDirectlyAreFoundExactly) {
    // Single pixels and runs in the first, middle and last columns and rows, so that both
    // the vector steps and the rest of a row are looked at.
    const std::vector<std::vector<TRect>> cases = {
        {},
        {{0, 0, 1, 1}},
        {{W - 1, H - 1, W, H}},
        {{9, 3, 10, 4}},
        {{15, 9, 16, 10}},
        {{7, 2, 8, 3}, {TW - 1, 30, TW, 31}},
        {{10, 3, 11, 4}, {W - 2, 40, W - 1, 41}},
        {{0, TH, W, TH + 1}},
        {{TW + 3, 7, TW + 4, 8}, {5, 60, 6, 61}, {TW + 100, 61, TW + 101, 62}},
        {{0, 0, W, H}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        // The cases have no names, so a failure is traced by its index in the list.
        SCOPED_TRACE(c);
        TImageLayer layer(W, H);
        // Stays the empty rect for the case without writes, which is the bound a blank layer must
        // give.
        TRect expected;
        for (const TRect& rect : cases[c]) {
            WriteDirectly(layer, rect, Red);
            // The bound is one rect round all the writes: {7, 2, 8, 3} with {TW - 1, 30, TW, 31}
            // gives {7, 2, TW, 31}.
            expected = UnionRect(expected, rect);
        }
        // PutPixel tells the layer nothing, so this call has to come after the last write and
        // before Bound is asked.
        layer.PixelsReplaced();
        EXPECT_EQ(layer.Bound(), expected);
    }
}

TEST(ImageLayerBound, ChangesGrowItClearsShrinkItOnlyWhereSafe) {
    TImageLayer layer(W, H);
    EXPECT_EQ(layer.Bound(), TRect{}) << "a new layer is empty";
    struct Step {
        const char* name;
        std::function<void()> action;
        TRect bound;
    };
    // All steps act on the same layer in this order, so each expected bound builds on the one
    // before; a step added or moved changes those after it.
    const std::vector<Step> steps = {
        {"a fill",
         [&] {
             FillArea(layer.GetCanvas(), {10, 20, 50, 60}, Red);
         },
         {10, 20, 50, 60}},
        {"a second fill",
         [&] {
             // Left and right come from one fill each, 10 and 120; top 5 is the new fill's and
             // bottom 60 the first one's.
             FillArea(layer.GetCanvas(), {100, 5, 120, 30}, Red);
         },
         {10, 5, 120, 60}},
        {"an erase in the middle leaves it",
         [&] {
             // This covers the whole bound with clKeyColor, yet the bound stays: painting through
             // the canvas only grows it. Bound is thus an outer limit that may hold no other
             // pixels, and the clears below are checked on the rect alone.
             FillArea(layer.GetCanvas(), {10, 5, 120, 60}, clKeyColor);
         },
         {10, 5, 120, 60}},
        {"a clear of its middle leaves it",
         [&] {
             // Columns 10 to 19 and 110 to 119 remain on either side, so no edge of the bound can
             // move.
             layer.ClearRect({20, 0, 110, H});
         },
         {10, 5, 120, 60}},
        {"a clear of its top takes that off",
         [&] {
             // Spans the bound's full width and its top edge, so the top moves from 5 to 30. The
             // next three clears do the same for the other edges.
             layer.ClearRect({0, 0, W, 30});
         },
         {10, 30, 120, 60}},
        {"a clear of its right takes that off",
         [&] {
             layer.ClearRect({100, 0, W, H});
         },
         {10, 30, 100, 60}},
        {"a clear of its left takes that off",
         [&] {
             layer.ClearRect({0, 0, 15, H});
         },
         {15, 30, 100, 60}},
        {"a clear of its bottom takes that off",
         [&] {
             layer.ClearRect({0, 50, W, H});
         },
         {15, 30, 100, 50}},
        {"a resize keeps it inside the new size", [&] { layer.Resize(60, 40); }, {15, 30, 60, 40}},
        {"a growing resize keeps it", [&] { layer.Resize(W, H); }, {15, 30, 60, 40}},
        {"a clear of everything empties it", [&] { layer.Clear(); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        EXPECT_EQ(layer.Bound(), step.bound);
    }
}

// Each case draws on a new layer and then asks about one tile. Some also ask inside draw, before
// the last change, so that an answer kept from then would show as wrong.
TEST(ImageLayerTiles, OpaqueOnlyWithoutAnyKeyPixelInsideThePicture) {
    struct Case {
        const char* name;
        std::function<void(TImageLayer&)> draw;
        int column;
        int row;
        bool opaque;
    };
    const std::vector<Case> cases = {
        {"an empty tile", [](TImageLayer&) {}, 0, 0, false},
        {"a filled tile",
         [](TImageLayer& l) {
             FillArea(l.GetCanvas(), {0, 0, TW, TH}, Red);
         },
         0, 0, true},
        {"a filled tile with its last pixel erased",
         [](TImageLayer& l) {
             FillArea(l.GetCanvas(), {0, 0, TW, TH}, Red);
             // One key pixel is enough to make the tile not opaque, even in its last corner.
             FillArea(l.GetCanvas(), {TW - 1, TH - 1, TW, TH}, clKeyColor);
         },
         0, 0, false},
        {"a filled tile with a key pixel written directly",
         [](TImageLayer& l) {
             FillArea(l.GetCanvas(), {0, 0, W, H}, Red);
             EXPECT_TRUE(l.TileOpaque(1, 1));
             // Lands at (12, 3) within tile (1, 1), just found opaque; PixelsReplaced must then
             // make the layer look again.
             WriteDirectly(l, {TW + 12, TH + 3, TW + 13, TH + 4}, clKeyColor);
             l.PixelsReplaced();
         },
         1, 1, false},
        {"a tile filled but for one column",
         [](TImageLayer& l) {
             // Starts one pixel late, so column TW, the tile's first, keeps its key pixels.
             FillArea(l.GetCanvas(), {TW + 1, 0, 2 * TW, TH}, Red);
         },
         1, 0, false},
        {"a cut tile filled within the picture",
         [](TImageLayer& l) {
             // Only 37 x 5 pixels of this tile lie in the picture; the part beyond the edge must
             // not count as open.
             FillArea(l.GetCanvas(), {2 * TW, 4 * TH, W, H}, Red);
         },
         2, 4, true},
        {"a tile painted over after it was found opaque",
         [](TImageLayer& l) {
             FillArea(l.GetCanvas(), {0, 0, TW, TH}, Red);
             EXPECT_TRUE(l.TileOpaque(0, 0));
             FillArea(l.GetCanvas(), {5, 5, 6, 6}, clKeyColor);
         },
         0, 0, false},
        {"a tile cleared in part after it was found opaque",
         [](TImageLayer& l) {
             FillArea(l.GetCanvas(), {0, 0, TW, TH}, Red);
             EXPECT_TRUE(l.TileOpaque(0, 0));
             // Crosses a tile edge: three columns by two rows are cleared in tile (0, 0), the rest
             // in its right neighbour.
             l.ClearRect({TW - 3, 0, TW + 8, 2});
         },
         0, 0, false},
        {"a tile found open, then filled",
         [](TImageLayer& l) {
             // The opposite direction: an earlier answer of not opaque must not outlast the fill.
             EXPECT_FALSE(l.TileOpaque(1, 1));
             FillArea(l.GetCanvas(), {TW, TH, 2 * TW, 2 * TH}, Red);
         },
         1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TImageLayer layer(W, H);
        c.draw(layer);
        EXPECT_EQ(layer.TileOpaque(c.column, c.row), c.opaque);
    }
}

// A mostly blank layer drawn onto another writes only under its tiles that hold pixels: the
// other tiles stay shared with a snapshot taken before.
TEST(ImageLayer, DrawnOntoAnotherWritesOnlyUnderItsTilesThatHoldPixels) {
    TImageLayer target(300, 200);
    target.GetCanvas().Brush.SetColor(RGB(200, 30, 60));
    target.GetCanvas().FillRect({0, 0, 300, 200});
    // Taken after the fill, so that only tiles written by DrawTo stop being shared.
    const auto before = target.Surface().Share();
    TImageLayer work(300, 200);
    work.GetCanvas().Brush.SetColor(RGB(10, 120, 130));
    work.GetCanvas().FillRect({70, 70, 80, 80});
    // Both rects are the same, so pixels land where they were and the block stays at 70 to 79.
    work.DrawTo(target.GetCanvas(), {0, 0, 300, 200}, {0, 0, 300, 200});
    int written = 0;
    for (int row = 0; row < target.Surface().Rows(); ++row)
        for (int column = 0; column < target.Surface().Columns(); ++column)
            written += target.Surface().SharesTile(*before, column, row) ? 0 : 1;
    // Holds as long as the 10 x 10 block lies within one tile.
    EXPECT_EQ(written, 1);
    EXPECT_EQ(target.Pixel(75, 75), RGB(10, 120, 130));
    // Just left of the block, where work is still blank: its key pixels must not cover the target.
    EXPECT_EQ(target.Pixel(69, 75), RGB(200, 30, 60));
    EXPECT_EQ(target.Pixel(0, 0), RGB(200, 30, 60));
}

} // namespace
