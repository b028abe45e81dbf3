// The canvas on a tiled surface draws every operation with the pixels and notifications of
// TCanvas on a pf24bit bitmap: the same scripts run on both and every pixel is compared, the
// key colour standing for a transparent pixel.

#include "platform/TileCanvas.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/TileSurface.h"

#include "PixelAssert.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr TColor Red = RGB(220, 0, 0);
constexpr TColor Blue = RGB(0, 0, 230);
constexpr TColor Green = RGB(0, 160, 20);

// A graphic with key-colour, white and coloured pixels, for the copies.
const TBitmap& Graphic() {
    // Built on the first call and kept, so a reference to it stays valid. The conditions are tried
    // in order: (10, 0) takes the key colour although 10 % 7 is 3, while (3, 0) is white.
    static const auto graphic = MakePicture(37, 23, [](int x, int y) {
        if ((x + y) % 5 == 0)
            return clKeyColor;
        if (x % 7 == 3)
            return clWhite;
        return Probe(x, y);
    });
    return *graphic;
}

// The same graphic, drawn with its key-colour pixels skipped.
const TBitmap& TransparentGraphic() {
    static const auto graphic = [] {
        // A copy of its own, because setting the transparency on the shared Graphic() would also
        // change the plain draws that use it.
        auto copy = MakePicture(Graphic().Width(), Graphic().Height(),
                                [](int x, int y) { return Graphic().GetPixel(x, y); });
        copy->Transparent = true;
        copy->TransparentColor = clKeyColor;
        return copy;
    }();
    return *graphic;
}

// A brush pattern whose period crosses tile edges at every phase.
const TBitmap& Pattern() {
    // Tiles are 64 pixels a side, and 64 % 3 is 1 while 64 % 5 is 4. The next tile to the right
    // therefore starts one column further into the pattern and the next one down four rows
    // further; a pattern restarted at a tile edge would show as wrong pixels.
    static const auto pattern = MakePicture(3, 5, [](int x, int y) {
        return (x + y) % 3 == 0 ? clKeyColor : RGB(std::uint8_t(40 * x), 90, std::uint8_t(30 * y));
    });
    return *pattern;
}

// One named list of drawing calls, held twice because the two canvases are distinct types and a
// std::function has one fixed signature.
struct TScript {
    std::string Name;
    std::function<void(TCanvas&)> OnBitmap;
    std::function<void(TTileCanvas&)> OnTiles;
};

// Stores one generic lambda in both members, which compiles its body once per canvas type. A
// script can therefore use only what both canvases offer, and the two runs cannot drift apart.
template <class Draw> TScript Script(std::string name, Draw draw) {
    return {std::move(name), draw, draw};
}

// Pen, brush and pen position carry over from call to call inside a script, so the order of its
// lines matters. Nothing carries over between scripts, as the test gives each a new bitmap and
// surface. Many coordinates lie close to 64 and 128, where tiles meet.
std::vector<TScript> Scripts() {
    return {
        Script("FillRects",
               [](auto& c) {
                   c.Brush.SetColor(Red);
                   c.FillRect({10, 5, 140, 90});
                   c.Brush.SetColor(clKeyColor);
                   c.FillRect({60, 60, 70, 300});
                   c.Brush.SetColor(Blue);
                   // Runs far past both sides and covers rows 63 and 64, the last row of one tile
                   // and the first of the next.
                   c.FillRect({-5000, 63, 5000, 65});
                   c.Brush.SetStyle(bsClear);
                   c.FillRect({0, 0, 50, 50});
               }),
        Script("Rectangles",
               [](auto& c) {
                   c.Brush.SetColor(Blue);
                   c.Pen.Color = Red;
                   c.Rectangle(3, 3, 131, 70);
                   c.Pen.Style = psDot;
                   // The left edge given, 140, is greater than the right, 20, and likewise 90 and
                   // 40, so both canvases must treat swapped corners alike.
                   c.Rectangle(140, 90, 20, 40);
                   c.Pen.Style = psClear;
                   c.Brush.SetColor(Green);
                   c.Rectangle(60, -10, 70, 500);
                   c.Pen.Style = psSolid;
                   c.Brush.SetStyle(bsClear);
                   c.Rectangle(-100000, -100000, 100000, 100000);
                   // A small frame around (64, 64), the point where four tiles meet, so each of
                   // them gets one corner of it.
                   c.Rectangle(62, 62, 66, 66);
               }),
        Script("Ellipses",
               [](auto& c) {
                   c.Brush.SetColor(Blue);
                   c.Pen.Color = Red;
                   c.Ellipse(-30, -20, 180, 150);
                   c.Pen.Style = psDot;
                   c.Brush.SetColor(clKeyColor);
                   c.Ellipse(20, 10, 110, 75);
                   c.Pen.Style = psClear;
                   c.Brush.SetColor(Green);
                   c.Ellipse(60, 60, 68, 130);
                   c.Pen.Style = psSolid;
                   c.Brush.SetStyle(bsClear);
                   // The half-width 2000000 squares to 4000000000000, more than 32 bits hold, so
                   // ellipse arithmetic in int would overflow here.
                   c.Ellipse(-2000000, -1000, 2000000, 1000);
               }),
        Script("Lines",
               [](auto& c) {
                   c.Pen.Color = Red;
                   c.MoveTo(-7, 2);
                   c.LineTo(150, 120);
                   c.LineTo(64, 0);
                   c.Pen.Style = psDot;
                   c.LineTo(0, 64);
                   c.LineTo(127, 65);
                   c.Pen.Style = psSolid;
                   c.Pen.Width = 9;
                   c.Pen.Color = clKeyColor;
                   c.LineTo(40, 40);
                   c.Pen.Color = Blue;
                   c.Pen.Width = 20;
                   // The line before ended at (40, 40), so this one has no length and only the pen
                   // width of 20 to show.
                   c.LineTo(40, 40);
                   c.LineTo(-1000000, 63);
                   // From INT_MIN to INT_MAX the distance is 4294967295, which int cannot hold, so
                   // the extent of the line has to be worked out in a wider type.
                   c.MoveTo(INT_MIN, INT_MIN);
                   c.Pen.Width = 3;
                   c.LineTo(INT_MAX, INT_MAX);
               }),
        Script("Polylines",
               [](auto& c) {
                   const TPoint points[] = {{5, 5}, {70, 8}, {66, 90}, {-30, 64}, {130, 130}};
                   c.Pen.Color = Green;
                   c.Pen.Style = psDot;
                   c.Polyline(points);
                   c.Pen.Style = psSolid;
                   c.Pen.Width = 6;
                   c.Pen.Color = Red;
                   c.Polyline(std::span<const TPoint>(points).subspan(1));
               }),
        Script("FloodFills",
               [](auto& c) {
                   c.Pen.Color = Red;
                   c.Brush.SetStyle(bsClear);
                   c.Ellipse(10, 10, 120, 80);
                   c.Brush.SetColor(Blue);
                   c.FloodFill(65, 45, clKeyColor);
                   c.Brush.SetColor(Green);
                   // The limits end at column 70 and row 66, a few pixels beyond a tile edge each
                   // way: the fill must cross into the next tile and stop inside it.
                   c.FloodFill(0, 0, clKeyColor, {0, 0, 70, 66});
                   c.Brush.SetColor(clKeyColor);
                   c.FloodFill(65, 45, Blue);
                   c.FloodFill(-1, 5, clKeyColor);
                   c.Brush.SetColor(Red);
                   // Where the canvas has a pixel at (1, 1) it is green by now, so the red to be
                   // replaced is not there.
                   c.FloodFill(1, 1, Red);
               }),
        Script("Pixels",
               [](auto& c) {
                   for (int i = 0; i < 200; i += 3)
                       c.SetPixels(i, i / 2, i % 2 ? Red : clKeyColor);
                   c.SetPixels(63, 64, clWhite);
                   c.SetPixels(-1, 0, Red);
                   c.SetPixels(0, 100000, Red);
                   // The bit above the three colour bytes is set, and both canvases must take such
                   // a value the same way.
                   c.SetPixels(10, 10, 0x01000000 | Blue);
               }),
        Script("Copies",
               [](auto& c) {
                   c.Brush.SetColor(Red);
                   c.FillRect({0, 0, 70, 40});
                   c.Draw(55, 30, Graphic());
                   // Source and target are the same canvas and overlap, 20 pixels apart each way.
                   // A copy running from the top left would read pixels it had already
                   // overwritten.
                   c.CopyRect({20, 20, 120, 80}, c, {0, 0, 100, 60});
                   // Stretches 10 x 40 pixels to 210 x 10, wider and lower at once. The copy after
                   // it has a source that starts outside the canvas.
                   c.CopyRect({-10, 50, 200, 60}, c, {30, 30, 40, 70});
                   c.CopyRect({0, 0, 30, 30}, c, {-15, -15, 15, 15});
               }),
        Script("KeyedCopies",
               [](auto& c) {
                   c.Brush.SetColor(Green);
                   c.FillRect({0, 0, 300, 300});
                   c.Brush.SetStyle(bsClear);
                   // The four BrushCopy calls pair a clear and a blue brush with white and the key
                   // colour as last argument. The third also stretches, from 25 x 15 to 60 x 90.
                   c.BrushCopy({60, 50, 97, 73}, Graphic(), Graphic().BoundsRect(), clWhite);
                   c.BrushCopy({-5, -5, 32, 18}, Graphic(), Graphic().BoundsRect(), clKeyColor);
                   c.Brush.SetColor(Blue);
                   c.BrushCopy({100, 0, 160, 90}, Graphic(), {5, 5, 30, 20}, clWhite);
                   c.BrushCopy({0, 60, 37, 83}, Graphic(), Graphic().BoundsRect(), clKeyColor);
                   c.Draw(50, 10, TransparentGraphic());
                   c.Draw(-20, 60, Graphic());
               }),
        Script("Patterns",
               [](auto& c) {
                   // The brush is given a pointer, so the pattern has to outlive its use; the
                   // static in Pattern() does.
                   c.Brush.SetBitmap(&Pattern());
                   c.FillRect({1, 2, 133, 71});
                   c.Pen.Style = psClear;
                   c.Ellipse(60, 30, 140, 120);
                   c.Pen.Style = psSolid;
                   c.Rectangle(-3, 62, 67, 200);
                   c.Brush.SetBitmap(nullptr);
               }),
    };
}

struct TSize {
    int Width, Height;
};
// In tiles of 64: exactly one; three by two with cut edge tiles (150 is 2 * 64 + 22, 97 is 64 +
// 33); narrower than one but four high; and two whole widths with a single row.
const TSize Sizes[] = {{64, 64}, {150, 97}, {3, 200}, {128, 1}};

// Where the two pictures first differ, or nothing: the surface must hold alpha 0 exactly
// where the bitmap holds the key colour and opaque pixels of its colours elsewhere.
testing::AssertionResult SameAs(const TTileSurface& surface, const TBitmap& bitmap) {
    // Compared first, because the loops below take their bounds from the bitmap and read the
    // surface with them.
    if (surface.Width() != bitmap.Width() || surface.Height() != bitmap.Height())
        return testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const std::uint8_t* p = surface.Read(x, y).Data;
            const TColor want = bitmap.GetPixel(x, y);
            std::uint32_t stored;
            std::memcpy(&stored, p, 4);
            // The whole word is compared, so a transparent pixel must have zero colour bytes as
            // well as alpha 0. Red is expected as 0xFFDC0000.
            const std::uint32_t expected = want == clKeyColor ? 0 : 0xFF000000u | PixelWord(want);
            if (stored != expected) {
                char word[16];
                std::snprintf(word, sizeof word, "%08X", stored);
                return testing::AssertionFailure()
                       << "at (" << x << ", " << y << ") the surface holds 0x" << word << " for "
                       << ColourText(want);
            }
        }
    return testing::AssertionSuccess();
}

} // namespace

TEST(TileCanvas, DrawsTheBitmapCanvasPixelsAndNotifications) {
    for (const TSize size : Sizes)
        for (const TScript& script : Scripts()) {
            SCOPED_TRACE(script.Name + " on " + std::to_string(size.Width) + " x " +
                         std::to_string(size.Height));
            TBitmap bitmap;
            bitmap.SetSize(size.Width, size.Height);
            // A new surface is blank, so the bitmap has to start in the key colour to match it.
            // This comes before OnChange is set, which keeps the fill out of the recorded changes.
            FillArea(bitmap.Canvas(), bitmap.BoundsRect(), clKeyColor);
            TTileSurface surface(size.Width, size.Height);
            std::vector<TRect> bitmapChanges;
            std::vector<TRect> surfaceChanges;
            // LastChange() is read inside the handler, since the next operation replaces it.
            // Comparing the two lists then checks the number, the order and the extent of the
            // notifications.
            bitmap.OnChange = [&](TObject*) { bitmapChanges.push_back(bitmap.LastChange()); };
            surface.OnChange = [&](TObject*) { surfaceChanges.push_back(surface.LastChange()); };

            script.OnBitmap(bitmap.Canvas());
            script.OnTiles(surface.Canvas());

            EXPECT_TRUE(SameAs(surface, bitmap));
            EXPECT_EQ(surfaceChanges, bitmapChanges);
            // Both loops start one pixel outside, and for a width of 64 the columns run -1, 4 and
            // so on to 64, which is past the right edge, so reads outside the canvas are compared
            // too.
            for (int y = -1; y <= size.Height; y += 7)
                for (int x = -1; x <= size.Width; x += 5)
                    ASSERT_EQ(surface.Canvas().Pixels(x, y), bitmap.Canvas().Pixels(x, y))
                        << "at (" << x << ", " << y << ")";
        }
}

// A figure far outside the surface changes nothing and writes no tile, yet notifies once.
TEST(TileCanvas, FiguresOutsideWriteNoTile) {
    TTileSurface surface(300, 200);
    int changes = 0;
    surface.OnChange = [&](TObject*) { ++changes; };
    TTileCanvas& canvas = surface.Canvas();
    canvas.Pen.Width = 40;
    canvas.FillRect({400, 0, 500, 100});
    canvas.Rectangle(-50, -50, -10, 300);
    canvas.Ellipse(-1000, 250, 1000, 2000);
    canvas.MoveTo(-100, -100);
    // The line comes no nearer than y = -60, and half of the 40 pixel pen still leaves it well
    // above the surface.
    canvas.LineTo(1000, -60);
    canvas.FloodFill(-1, -1, clKeyColor);
    canvas.Draw(-Graphic().Width(), 0, Graphic());
    // MoveTo draws nothing and is not counted; the other six calls notify once each, the fill with
    // its seed outside included.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(surface.TileCount(), 0u);
}

namespace {

// The pixels a tolerant fill from (x, y) reaches, found by a plain search of the four
// neighbours on the picture before the fill: the largest channel difference from the start
// pixel at most tolerance, the key colour matching only itself.
std::vector<bool> ReachedFrom(const TTileSurface& surface, int x, int y, int tolerance) {
    const int w = surface.Width();
    const int h = surface.Height();
    std::vector<TColor> colours(std::size_t(w * h));
    // Reads the picture into an array before the search. The cast is only there to reach Canvas(),
    // through which nothing is written.
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            colours[std::size_t(py * w + px)] =
                const_cast<TTileSurface&>(surface).Canvas().Pixels(px, py);
    const TColor seed = colours[std::size_t(y * w + x)];
    // Compares with the start pixel and not with the neighbour the search came from, so slow
    // gradients do not carry the fill away: from 100 at tolerance 3, 103 matches and 106 does not.
    const auto near = [&](TColor c) {
        // Without this a large tolerance would join the key colour to dark colours by its channel
        // values.
        if (c == clKeyColor || seed == clKeyColor)
            return c == seed;
        return std::abs(GetRValue(c) - GetRValue(seed)) <= tolerance &&
               std::abs(GetGValue(c) - GetGValue(seed)) <= tolerance &&
               std::abs(GetBValue(c) - GetBValue(seed)) <= tolerance;
    };
    std::vector<bool> reached(colours.size());
    std::vector<TPoint> queue{{x, y}};
    // Pixels are marked when queued, not when taken out, so each enters the queue at most once and
    // the search ends.
    reached[std::size_t(y * w + x)] = true;
    while (!queue.empty()) {
        // Taken from the back, which is depth first; the set of reached pixels is the same in
        // whatever order they are visited.
        const TPoint p = queue.back();
        queue.pop_back();
        for (const TPoint step : {TPoint{1, 0}, TPoint{-1, 0}, TPoint{0, 1}, TPoint{0, -1}}) {
            const TPoint q{p.X + step.X, p.Y + step.Y};
            if (q.X < 0 || q.Y < 0 || q.X >= w || q.Y >= h)
                continue;
            const std::size_t i = std::size_t(q.Y * w + q.X);
            if (!reached[i] && near(colours[i])) {
                reached[i] = true;
                queue.push_back(q);
            }
        }
    }
    return reached;
}

} // namespace

// Across tile edges, on a picture of near and far colours and transparent pixels; tolerance 0
// is the exact fill, and a paint colour that itself matches still ends.
TEST(TileCanvas, FloodFillWithinATolerance) {
    const TColor base = RGB(100, 120, 140);
    // The largest channel differences from base are 0, 3, 5 and 30 in the first row, then 4 and
    // 140 after the key colour. Tolerance 3 thus adds one colour to base, 5 adds two more, 30 a
    // fourth, and 255 the black but not the key colour.
    const TColor palette[] = {
        base,       RGB(103, 120, 140), RGB(100, 115, 141), RGB(100, 120, 170),
        clKeyColor, RGB(96, 124, 136),  RGB(0, 0, 0)};
    struct TCase {
        TPoint Seed;
        int Tolerance;
        TColor Paint;
    };
    // RGB(101, 121, 139) is within 1 of base, so painted pixels still match the start colour and
    // the fill must not take them up again. The seeds at (3, 3) start on the key colour.
    for (const TCase& c :
         {TCase{{70, 40}, 0, Red}, TCase{{70, 40}, 3, Red}, TCase{{70, 40}, 5, RGB(101, 121, 139)},
          TCase{{70, 40}, 30, Blue}, TCase{{70, 40}, 255, Green}, TCase{{3, 3}, 255, Red},
          TCase{{3, 3}, 0, Blue}}) {
        SCOPED_TRACE(testing::Message()
                     << "tolerance " << c.Tolerance << " from " << c.Seed.X << ", " << c.Seed.Y);
        TTileSurface surface(150, 90);
        // The same start value for each case gives the same picture each time. Unsigned overflow
        // wraps by definition, and the colour is taken from the upper bits because the low bits of
        // such a generator repeat quickly.
        std::uint32_t random = 7;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x) {
                random = random * 1103515245u + 12345u;
                surface.Canvas().SetPixels(x, y, palette[(random >> 16) % 7]);
            }
        // The generated picture could hold any palette colour at the seed, so the start colour is
        // set here.
        surface.Canvas().SetPixels(c.Seed.X, c.Seed.Y, c.Seed.X == 3 ? clKeyColor : base);
        // The expected area and the old pixels must both be taken before the fill changes the
        // picture.
        const std::vector<bool> reached = ReachedFrom(surface, c.Seed.X, c.Seed.Y, c.Tolerance);
        std::vector<TColor> before;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                before.push_back(surface.Canvas().Pixels(x, y));
        surface.Canvas().Brush.SetColor(c.Paint);
        surface.Canvas().FloodFill(c.Seed.X, c.Seed.Y, surface.Canvas().Pixels(c.Seed.X, c.Seed.Y),
                                   surface.BoundsRect(), c.Tolerance);
        // Grows to the smallest rectangle around the reached pixels: (3, 3) and (4, 5) would give
        // {3, 3, 5, 6}. LastChange() must match it exactly, neither the limits passed in nor whole
        // tiles. The seed is reached in every case, so it does not stay empty.
        TRect painted;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x) {
                const std::size_t i = std::size_t(y * surface.Width() + x);
                ASSERT_EQ(surface.Canvas().Pixels(x, y), reached[i] ? c.Paint : before[i])
                    << "at (" << x << ", " << y << ")";
                if (reached[i])
                    painted = UnionRect(painted, {x, y, x + 1, y + 1});
            }
        EXPECT_EQ(surface.LastChange(), painted);
    }
}
