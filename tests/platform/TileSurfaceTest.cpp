// The tiled surface: blank tiles cost nothing, shared tiles are copied on their first write
// and only then, each tile knows what it holds, and the key colour is alpha 0.

#include "platform/TileSurface.h"
#include "platform/Bitmap.h"
#include "platform/Errors.h"
#include "platform/OutOfMemoryFault.h"
#include "platform/TileCanvas.h"

#include "PixelAssert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr TColor Red = RGB(220, 0, 0);

// The raw pixel word with its alpha, without the conversion to a TColor that a canvas read makes.
// Red is held as 0xFFDC0000.
std::uint32_t StoredWord(const TTileSurface& surface, int x, int y) {
    std::uint32_t word;
    std::memcpy(&word, surface.Read(x, y).Data, 4);
    return word;
}

// Every pixel of the surface as a 24-bit bitmap.
std::unique_ptr<TBitmap> Picture(const TTileSurface& surface) {
    // Transparent pixels arrive as the key colour. The bitmap has pixels of its own, so it serves
    // as a record that later writes to the surface cannot change.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(surface.Width(), surface.Height());
    surface.CopyTo(*bitmap, 0, 0, surface.BoundsRect());
    return bitmap;
}

// Leaves the brush of the surface's canvas set to this colour.
void Fill(TTileSurface& surface, const TRect& rect, TColor colour) {
    surface.Canvas().Brush.SetColor(colour);
    surface.Canvas().FillRect(rect);
}

// Asks for a rectangle of one pixel at the tile's top left corner, {64, 64, 65, 65} for tile (1,
// 1), so just that tile is visited. The content reported is that of the whole tile, not of the
// pixel.
TTileContent ContentAt(const TTileSurface& surface, int column, int row) {
    const int side = TTileSurface::TileSide;
    TTileContent content{};
    surface.ForEachTile({column * side, row * side, column * side + 1, row * side + 1},
                        [&](const TTilePart& part) { content = part.Content; });
    return content;
}

} // namespace

TEST(TileSurface, BlankTilesCostNoMemory) {
    TTileSurface surface(16384, 16384);
    EXPECT_EQ(surface.TileCount(), 0u);
    // The limit of 2 MiB leaves 32 bytes for each of the 65536 tiles, whereas the pixels at four
    // bytes each would take 1 GiB.
    EXPECT_LT(surface.MemoryBytes(), std::size_t(2) << 20);
    EXPECT_EQ(surface.Canvas().Pixels(16383, 16383), clKeyColor);
    std::size_t parts = 0;
    surface.ForEachTile(surface.BoundsRect(), [&](const TTilePart& part) {
        parts += part.Content == TTileContent::Empty ? 1 : 0;
    });
    // 16384 / 64 is 256 tiles each way, so blank tiles are visited as well, not skipped.
    EXPECT_EQ(parts, 256u * 256u);
    Fill(surface, {100, 100, 101, 101}, Red);
    EXPECT_EQ(surface.TileCount(), 1u);
}

// A picture copied in (a loaded layer) costs only the tiles it draws on, however many
// transparent pixels it holds, and a tile it makes wholly transparent is blank again.
TEST(TileSurface, CopyingInKeepsOnlyTilesWithPixels) {
    TBitmap picture;
    picture.SetSize(300, 200);
    picture.Canvas().Brush.SetColor(clKeyColor);
    picture.Canvas().FillRect(picture.BoundsRect());
    picture.Canvas().Brush.SetColor(Red);
    // Columns 130 to 139 and rows 70 to 74 lie inside the single tile (2, 1).
    picture.Canvas().FillRect({130, 70, 140, 75});
    TTileSurface surface(300, 200);
    // Gives tile (0, 0) pixels that the copy then makes transparent; if that tile were kept, the
    // count below would be 2.
    Fill(surface, {0, 0, 64, 64}, Red);
    surface.CopyFrom(0, 0, picture, picture.BoundsRect());
    EXPECT_EQ(surface.TileCount(), 1u);
    EXPECT_TRUE(PixelsAre(*Picture(surface), picture));
}

// Partial alpha reads by the key colour's rule, through a pixel read and a copy to a bitmap
// alike (whose row copy has a vector path): below 128 the key colour, else the colour at full
// strength; the key colour's value held opaque reads black.
TEST(TileSurface, PartialAlphaReadsByTheKeyRule) {
    // The bytes are blue, green, red and alpha, with the colour already multiplied by alpha.
    // Reading divides it out again: at alpha 0x80 a green of 0x40 gives 64 * 255 / 128, rounded to
    // 128, and a red of 1 gives 2. Alpha 0x7F is 127, just below the limit.
    const struct {
        std::uint8_t Stored[4];
        TColor Read;
    } cases[] = {
        {{0, 0, 0x7F, 0x7F}, clKeyColor},
        {{0, 0x40, 0x80, 0x80}, RGB(255, 128, 0)},
        {{10, 20, 30, 0xFF}, RGB(30, 20, 10)},
        {{0, 0, 1, 0xFF}, clBlack},
        {{0, 0, 1, 0x80}, RGB(2, 0, 0)},
        {{0, 0, 0, 0}, clKeyColor},
        {{0xC8, 0xC8, 0xC8, 0xC8}, RGB(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Stored));
        TTileSurface surface(40, 2);
        // Forty equal pixels let the copy be checked at the start, the middle and the end of a
        // row.
        for (int x = 0; x < 40; ++x)
            std::memcpy(surface.Write(x, 1).Data, c.Stored, 4);
        EXPECT_EQ(surface.Canvas().Pixels(3, 1), c.Read);
        TBitmap copy;
        copy.SetPixelFormat(pf32bit);
        copy.SetSize(40, 2);
        surface.CopyTo(copy, 0, 0, surface.BoundsRect());
        for (int x : {0, 17, 39})
            EXPECT_EQ(copy.GetPixel(x, 1), c.Read) << x;
    }
}

// Written on either side, a shared surface leaves the other as it was; the tiles the write
// did not reach stay shared.
TEST(TileSurface, SharingCopiesOnlyTheTilesWritten) {
    // Each write stays inside tile (1, 0), columns 64 to 127 and rows 0 to 63, and changes the
    // pixel at (70, 10); the checks below rely on both. The last one reads from tile (0, 0), which
    // must stay shared all the same.
    const std::function<void(TTileSurface&)> writes[] = {
        [](TTileSurface& s) {
            Fill(s, {70, 10, 80, 20}, clKeyColor);
        },
        [](TTileSurface& s) { s.Canvas().SetPixels(70, 10, clWhite); },
        [](TTileSurface& s) {
            s.Canvas().Brush.SetColor(clWhite);
            s.Canvas().FloodFill(100, 30, Red, {64, 0, 128, 64});
        },
        [](TTileSurface& s) {
            s.Canvas().CopyRect({70, 0, 90, 20}, s.Canvas(), {0, 0, 20, 20});
        },
    };
    for (const bool writeOriginal : {true, false})
        for (std::size_t i = 0; i < std::size(writes); ++i) {
            SCOPED_TRACE("write " + std::to_string(i) +
                         (writeOriginal ? " on the original" : " on the snapshot"));
            TTileSurface original(200, 100);
            Fill(original, {0, 0, 200, 100}, Red);
            // The white corner gives the CopyRect case something other than red to bring to (70,
            // 10).
            Fill(original, {0, 0, 20, 20}, clWhite);
            const auto before = Picture(original);
            const auto snapshot = original.Share();
            TTileSurface& written = writeOriginal ? original : *snapshot;
            const TTileSurface& kept = writeOriginal ? *snapshot : original;
            writes[i](written);
            EXPECT_TRUE(PixelsAre(*Picture(kept), *before));
            // Makes sure the write took effect, as one that did nothing would pass the check
            // above.
            EXPECT_NE(Picture(written)->GetPixel(70, 10), Red);
            for (int row = 0; row < original.Rows(); ++row)
                for (int column = 0; column < original.Columns(); ++column)
                    EXPECT_EQ(original.SharesTile(*snapshot, column, row), column != 1 || row != 0)
                        << "tile " << column << ", " << row;
        }
}

TEST(TileSurface, TilesKnowWhatTheyHold) {
    TTileSurface surface(100, 70);
    TRowRun run;
    struct TCase {
        const char* Name;
        std::function<void()> Write;
        TTileContent Content;
    };
    // The cases run in order on one surface, and each starts from the tile the one before left.
    // The key colour case thus shows a fully opaque tile becoming empty again, and the half alpha
    // pixel lands on an empty tile.
    const TCase cases[] = {
        {"never written", [] {}, TTileContent::Empty},
        {"one pixel", [&] { surface.Canvas().SetPixels(3, 3, Red); }, TTileContent::Masked},
        {"all over",
         [&] {
             Fill(surface, {0, 0, 64, 64}, Red);
         },
         TTileContent::Opaque},
        {"key colour",
         [&] {
             Fill(surface, {0, 0, 64, 64}, clKeyColor);
         },
         TTileContent::Empty},
        {"half alpha",
         [&] {
             run = surface.Write(5, 5);
             const std::uint32_t half = 0x80402010;
             std::memcpy(run.Data, &half, 4);
         },
         TTileContent::Translucent},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Write();
        EXPECT_EQ(ContentAt(surface, 0, 0), c.Content);
    }
    // An edge tile counts only the pixels inside the surface.
    Fill(surface, {64, 64, 100, 70}, Red);
    // Only 36 x 6 pixels of tile (1, 1) lie inside the 100 x 70 surface. Filling those is enough
    // for Opaque, and clearing one of them below makes it Masked.
    EXPECT_EQ(ContentAt(surface, 1, 1), TTileContent::Opaque);
    Fill(surface, {99, 69, 100, 70}, clKeyColor);
    EXPECT_EQ(ContentAt(surface, 1, 1), TTileContent::Masked);
}

TEST(TileSurface, KeyColourIsTransparentBothWays) {
    struct TCase {
        TColor Colour;
        std::uint32_t Stored;
    };
    // Black, RGB(1, 0, 1) and RGB(0, 0, 1) are close to the key colour but must stay opaque. The
    // last has its 1 in blue, so a test for the key colour with red and blue swapped would show
    // here.
    const TCase cases[] = {{clKeyColor, 0},
                           {clBlack, 0xFF000000},
                           {RGB(1, 0, 1), 0xFF010001},
                           {RGB(0, 0, 1), 0xFF000001},
                           {Red, 0xFFDC0000}};
    for (const TPixelFormat format : {pf24bit, pf32bit}) {
        TBitmap source;
        source.SetPixelFormat(format);
        source.SetSize(int(std::size(cases)), 1);
        for (int i = 0; i < int(std::size(cases)); ++i)
            source.PutPixel(i, 0, cases[i].Colour);
        TTileSurface surface(70, 2);
        // Starting at column 62, two pixels fall in the first tile and three in the next, so the
        // row is split at the tile edge both on the way in and on the way back.
        surface.CopyFrom(62, 1, source, source.BoundsRect());
        TBitmap back;
        back.SetPixelFormat(format);
        back.SetSize(source.Width(), 1);
        surface.CopyTo(back, 0, 0, {62, 1, 62 + source.Width(), 2});
        for (int i = 0; i < int(std::size(cases)); ++i) {
            SCOPED_TRACE(ColourText(cases[i].Colour));
            EXPECT_EQ(StoredWord(surface, 62 + i, 1), cases[i].Stored);
            EXPECT_EQ(surface.Canvas().Pixels(62 + i, 1), cases[i].Colour);
        }
        EXPECT_TRUE(PixelsAre(back, source));
    }
}

TEST(TileSurface, ResizeMakesNewPixelsTransparent) {
    TTileSurface surface(130, 130);
    Fill(surface, surface.BoundsRect(), Red);
    const auto snapshot = surface.Share();
    int changes = 0;
    surface.OnChange = [&](TObject*) { ++changes; };
    // Shrinks, repeats the same size, then grows. The repeat must not notify, hence two changes,
    // and the red cut off by the first call must not come back with the last.
    surface.SetSize(70, 100);
    surface.SetSize(70, 100);
    surface.SetSize(200, 140);
    EXPECT_EQ(changes, 2);
    const auto picture = Picture(surface);
    EXPECT_TRUE(
        PixelsAre(*picture, [](int x, int y) { return x < 70 && y < 100 ? Red : clKeyColor; }));
    EXPECT_TRUE(PixelsAre(*Picture(*snapshot), Red));
    // Red is left in columns 64 to 69 and rows 64 to 99 of this tile, the rest being transparent.
    EXPECT_EQ(ContentAt(surface, 1, 1), TTileContent::Masked);
    // Tile (0, 0) lies wholly inside 70 x 100, so no resize had a reason to copy it.
    EXPECT_TRUE(surface.SharesTile(*snapshot, 0, 0));
}

TEST(TileSurface, FailuresLeaveTheSurfaceAsItWas) {
    TTileSurface surface(100, 100);
    Fill(surface, {0, 0, 10, 10}, Red);
    const auto before = Picture(surface);
    // A negative side and one above MaxSurfaceSide are reported by the same exception as a failed
    // allocation.
    EXPECT_THROW(surface.SetSize(-1, 5), EOutOfMemory);
    EXPECT_THROW(surface.SetSize(5, MaxSurfaceSide + 1), EOutOfMemory);
    {
        // The fault lasts as long as this object, so both the fill and the resize below are
        // refused, while Share() between them has to succeed. The braces end it before the checks.
        const TOutOfMemoryFault fault(1);
        EXPECT_THROW(Fill(surface, {64, 0, 100, 100}, clWhite), EOutOfMemory);
        const auto snapshot = surface.Share();
        EXPECT_THROW(surface.SetSize(5, 5), EOutOfMemory);
    }
    EXPECT_EQ(surface.Width(), 100);
    EXPECT_TRUE(PixelsAre(*Picture(surface), *before));
}

// An operation refused part-way, after some of its tiles were written, leaves every pixel as
// it was: tiles held once, tiles shared with a snapshot and blank tiles alike.
TEST(TileSurface, OperationRefusedPartWayLeavesEveryPixel) {
    // Each operation must be large enough to be still refused at count 4 in the loop below, so a
    // smaller area here could make the expected exception fail to come.
    const std::vector<std::pair<const char*, std::function<void(TTileSurface&)>>> operations = {
        {"fill",
         [](TTileSurface& s) {
             Fill(s, {0, 0, 200, 130}, clWhite);
         }},
        {"erase",
         [](TTileSurface& s) {
             s.Erase({5, 5, 190, 120});
         }},
        {"line",
         [](TTileSurface& s) {
             s.Canvas().Pen.Width = 9;
             s.Canvas().MoveTo(0, 0);
             s.Canvas().LineTo(199, 129);
         }},
        {"flood fill",
         [](TTileSurface& s) {
             s.Canvas().Brush.SetColor(clWhite);
             s.Canvas().FloodFill(150, 100, clKeyColor);
         }},
    };
    for (const auto& [name, operation] : operations)
        for (int count = 1; count <= 4; ++count) {
            SCOPED_TRACE(std::string(name) + ", fault " + std::to_string(count));
            TTileSurface surface(200, 130);
            Fill(surface, {0, 0, 130, 70}, Red);
            const auto snapshot = surface.Share();
            // Writes into tiles (0, 0) and (1, 0), which the surface then holds alone. The other
            // red tiles stay shared with the snapshot, and column 3 and row 2 are blank, so an
            // operation meets all three kinds.
            Fill(surface, {60, 0, 70, 10}, clBlack);
            const auto before = Picture(surface);
            {
                const TOutOfMemoryFault fault(count);
                EXPECT_THROW(operation(surface), EOutOfMemory);
            }
            EXPECT_TRUE(PixelsAre(*Picture(surface), *before));
            // The black fill did not reach tile (0, 1), so it was shared before the refusal. Equal
            // pixels are not enough: the shared tile itself has to be back in place.
            EXPECT_TRUE(surface.SharesTile(*snapshot, 0, 1));
            // The refused operation goes through once the memory is there.
            operation(surface);
        }
}

// A snapshot read on another thread while the original goes on being drawn on sees the
// pixels it was taken with.
TEST(TileSurface, SnapshotReadOnAnotherThreadWhileWritten) {
    TTileSurface surface(300, 200);
    Fill(surface, {0, 0, 150, 200}, Red);
    const auto expected = Picture(surface);
    // Not const, because the reader thread lets go of the snapshot itself, so its tiles are
    // released on a different thread from the one that shared them.
    auto snapshot = surface.Share();
    std::atomic<int> passes{0};
    std::atomic<bool> done{false};
    std::atomic<bool> same{true};
    std::thread reader([&] {
        // The reader goes on until drawing is done and it has made two passes, and the drawing
        // loop goes on until one pass is finished and 50 lines are drawn. Reading and drawing thus
        // overlap, and neither side can wait for the other for ever.
        while (!done.load() || passes.load() < 2) {
            const auto seen = Picture(*snapshot);
            // Only a flag is set here; the main thread checks it after the join.
            if (!PixelsAre(*seen, *expected))
                same = false;
            ++passes;
        }
        snapshot.reset();
    });
    TTileCanvas& canvas = surface.Canvas();
    canvas.Pen.Width = 7;
    for (int i = 0; passes.load() < 1 || i < 50; ++i) {
        canvas.Pen.Color = RGB(std::uint8_t(i), 40, 90);
        // The ends move in opposite directions, so the lines all cross near the centre (150, 100)
        // and keep writing to tiles the snapshot was taken with.
        canvas.MoveTo(i % 300, 0);
        canvas.LineTo(300 - i % 300, 200);
    }
    done = true;
    reader.join();
    EXPECT_TRUE(same.load());
    EXPECT_NE(surface.Canvas().Pixels(150, 100), Red);
}

// Erasing copies no shared tile it covers whole, keeps the pixels outside the rectangle and
// leaves the other side of a share as it was.
TEST(TileSurface, EraseMakesTransparentWithoutCopyingSharedTiles) {
    // On 4 x 2 tiles: the whole surface, exactly tile (1, 0), a rectangle that cuts into six tiles
    // without covering one whole, and one that is mostly outside.
    const TRect cases[] = {{0, 0, 200, 100}, {64, 0, 128, 64}, {10, 10, 140, 70}, {-5, -5, 3, 3}};
    for (const TRect& rect : cases) {
        SCOPED_TRACE(std::to_string(rect.Left) + ", " + std::to_string(rect.Top) + ", " +
                     std::to_string(rect.Right) + ", " + std::to_string(rect.Bottom));
        TTileSurface surface(200, 100);
        Fill(surface, surface.BoundsRect(), Red);
        const auto before = Picture(surface);
        const auto snapshot = surface.Share();
        const std::size_t tiles = surface.TileCount();
        // The result is the rectangle clipped to the surface, {0, 0, 3, 3} for the last case.
        EXPECT_EQ(surface.Erase(rect), IntersectRect(rect, surface.BoundsRect()));
        EXPECT_TRUE(PixelsAre(*Picture(surface), [&](int x, int y) {
            return rect.Contains(x, y) ? clKeyColor : Red;
        }));
        EXPECT_TRUE(PixelsAre(*Picture(*snapshot), *before));
        EXPECT_LE(surface.TileCount(), tiles) << "no tile added";
        for (int row = 0; row < surface.Rows(); ++row)
            for (int column = 0; column < surface.Columns(); ++column) {
                // Edge tiles are cut to the surface, so tile (3, 1) is {192, 64, 200, 100} and
                // counts as covered when those pixels are.
                const TRect tile = IntersectRect(
                    {column * 64, row * 64, column * 64 + 64, row * 64 + 64}, surface.BoundsRect());
                // A covered tile must be empty and an untouched one still shared. Tiles covered in
                // part are checked by their pixels above.
                if (IntersectRect(tile, rect) == tile) {
                    EXPECT_EQ(ContentAt(surface, column, row), TTileContent::Empty);
                } else if (IntersectRect(tile, rect).IsEmpty()) {
                    EXPECT_TRUE(surface.SharesTile(*snapshot, column, row));
                }
            }
    }
}
