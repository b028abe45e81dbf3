// A snapshot (TBitmap::Share) shares the pixel memory with its bitmap until one of them is
// written: every way of writing pixels leaves the other one as it was.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

#include "PixelAssert.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace {

constexpr TColor Crimson = RGB(200, 30, 60);

// Name labels a failure through SCOPED_TRACE, and Apply changes the bitmap it is given in place.
struct TWrite {
    std::string Name;
    std::function<void(TBitmap&)> Apply;
};

// One row per kind of write: raw rows, single pixels, canvas operations, size and format
// changes, and a whole new picture read from a stream.
std::vector<TWrite> Writes() {
    // Coordinates and sizes here assume the 6 by 4 bitmap both write tests pass in: ScanLine(2) is
    // one of rows 0 to 3, and LineTo(5, 3) aims at the last pixel.
    return {
        {"ScanLine", [](TBitmap& b) { b.ScanLine(2)[0] = 0x11; }},
        {"PutPixel", [](TBitmap& b) { b.PutPixel(1, 1, Crimson); }},
        {"Pixels", [](TBitmap& b) { b.Canvas().SetPixels(3, 0, Crimson); }},
        {"FillRect",
         [](TBitmap& b) {
             b.Canvas().Brush.SetColor(Crimson);
             b.Canvas().FillRect({1, 1, 4, 3});
         }},
        {"LineTo",
         [](TBitmap& b) {
             b.Canvas().Pen.Color = Crimson;
             b.Canvas().MoveTo(0, 0);
             b.Canvas().LineTo(5, 3);
         }},
        {"Ellipse", [](TBitmap& b) { b.Canvas().Ellipse(0, 0, 6, 4); }},
        {"CopyRect",
         [](TBitmap& b) {
             const auto other = MakePicture(6, 4, Solid(Crimson));
             b.Canvas().CopyRect({0, 0, 3, 3}, other->Canvas(), {0, 0, 3, 3});
         }},
        {"Draw",
         [](TBitmap& b) {
             const auto other = MakePicture(2, 2, Solid(Crimson));
             b.Canvas().Draw(1, 1, *other);
         }},
        {"FloodFill",
         [](TBitmap& b) {
             b.Canvas().Brush.SetColor(Crimson);
             // The colour passed is read from the start pixel itself, so the fill matches there
             // whatever the picture holds.
             b.Canvas().FloodFill(0, 0, b.GetPixel(0, 0));
         }},
        {"shrink", [](TBitmap& b) { b.SetSize(3, 2); }},
        {"shrink and grow",
         [](TBitmap& b) {
             b.SetSize(3, 2);
             // Back at 6 by 4, the size no longer shows that anything happened, so the first test
             // has to find the change in the pixels.
             b.SetSize(6, 4);
         }},
        {"grow", [](TBitmap& b) { b.SetSize(9, 7); }},
        {"format",
         [](TBitmap& b) { b.SetPixelFormat(b.PixelFormat() == pf24bit ? pf32bit : pf24bit); }},
        {"read",
         [](TBitmap& b) {
             TMemoryStream stream;
             MakePicture(5, 5, Solid(Crimson))->SaveToStream(stream);
             // Saving leaves the position at the end of the data, so it goes back to 0 for the
             // load to find the picture.
             stream.SetPosition(0);
             b.LoadFromStream(stream);
         }},
    };
}

class BitmapShare : public testing::TestWithParam<TPixelFormat> {};

TEST_P(BitmapShare, SnapshotKeepsItsPixelsAfterEveryKindOfWriteToTheOriginal) {
    // Each write gets a fresh original and snapshot, since a pair separated by one write could
    // prove nothing about the next.
    for (const TWrite& write : Writes()) {
        SCOPED_TRACE(write.Name);
        const auto original = MakeProbe(6, 4, GetParam());
        const std::vector<TColor> before = PixelsOf(*original);
        const auto snapshot = original->Share();
        // Without this, a Share that copied at once would pass all the checks below.
        EXPECT_TRUE(snapshot->SharesPixels());
        write.Apply(*original);
        EXPECT_FALSE(snapshot->SharesPixels());
        // The size is asserted before the pixels are compared; a mismatch ends the test, remaining
        // writes included.
        ASSERT_EQ(snapshot->Width(), 6);
        ASSERT_EQ(snapshot->Height(), 4);
        EXPECT_EQ(snapshot->PixelFormat(), GetParam());
        EXPECT_TRUE(PixelsAre(*snapshot, [](int x, int y) { return Probe(x, y); }));
        // The write itself took effect on the original.
        EXPECT_TRUE(original->Width() != 6 || original->Height() != 4 ||
                    original->PixelFormat() != GetParam() || PixelsOf(*original) != before);
    }
}

TEST_P(BitmapShare, OriginalKeepsItsPixelsAfterEveryKindOfWriteToTheSnapshot) {
    for (const TWrite& write : Writes()) {
        SCOPED_TRACE(write.Name);
        const auto original = MakeProbe(6, 4, GetParam());
        const auto snapshot = original->Share();
        write.Apply(*snapshot);
        // The question is put to the bitmap that was not written, which must now hold its memory
        // alone.
        EXPECT_FALSE(original->SharesPixels());
        EXPECT_TRUE(PixelsAre(*original, [](int x, int y) { return Probe(x, y); }));
    }
}

// Reading through a const bitmap never copies: the memory stays shared.
TEST_P(BitmapShare, ReadingKeepsTheMemoryShared) {
    const auto original = MakeProbe(6, 4, GetParam());
    const auto snapshot = original->Share();
    // The const reference selects the reading ScanLine; on a non-const bitmap the call counts as a
    // write, as in the first row of Writes.
    const TBitmap& reader = *original;
    // The row addresses are compared, not the colours, so equal copies would fail.
    EXPECT_EQ(reader.ScanLine(1), std::as_const(*snapshot).ScanLine(1));
    EXPECT_EQ(reader.GetPixel(2, 3), Probe(2, 3));
    EXPECT_TRUE(original->SharesPixels());
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapShare, testing::Values(pf24bit, pf32bit),
                         [](const auto& format) {
                             // The suffix ends each test's name, so it must be unique and made of
                             // letters, digits or underscores.
                             return format.param == pf24bit ? "pf24" : "pf32";
                         });

} // namespace
