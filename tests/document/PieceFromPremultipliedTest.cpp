// Premultiplied pixels, as a text engine draws them, made into a floating piece: each pixel's
// fate by its alpha, and the piece that floats from them, dropped as one step.

#include "document/PieceFromPremultiplied.h"

#include "PixelAssert.h"
#include "document/Document.h"
#include "document/History.h"
#include "document/ImageLayer.h"
#include "platform/Errors.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct TPixelCase {
    const char* Name;
    std::array<std::uint8_t, 4> Bgra; // premultiplied, in memory order
    TColor Expected;
};

const TPixelCase PixelCases[] = {
    {"opaque keeps its colour", {0x30, 0x60, 0xC0, 0xFF}, RGB(0xC0, 0x60, 0x30)},
    {"alpha 128 is un-premultiplied, rounded", {0x18, 0x30, 0x60, 0x80}, RGB(0xBF, 0x60, 0x30)},
    {"alpha 200 is un-premultiplied, rounded", {0x10, 0x20, 0x30, 0xC8}, RGB(0x3D, 0x29, 0x14)},
    {"alpha 127 is transparent", {0x10, 0x20, 0x30, 0x7F}, clKeyColor},
    {"alpha 0 is transparent", {0, 0, 0, 0}, clKeyColor},
    {"opaque key colour becomes black", {0x00, 0x00, 0x01, 0xFF}, clBlack},
    {"a channel past its alpha stays 255", {0xFF, 0xFF, 0xFF, 0x90}, clWhite},
};

TEST(PieceFromPremultipliedTest, EachPixelIsOpaqueOrTransparentByItsAlpha) {
    // One row of every case, with a stride longer than the row.
    const int width = int(std::size(PixelCases));
    const std::size_t stride = std::size_t(width) * 4 + 8;
    std::vector<std::uint8_t> pixels(stride * 2, 0xEE);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[std::size_t(row) * stride + std::size_t(x) * 4 + std::size_t(c)] =
                    PixelCases[x].Bgra[std::size_t(c)];
    TBitmap piece;
    PieceFromPremultiplied(pixels.data(), width, 2, stride, piece);
    ASSERT_EQ(piece.Width(), width);
    ASSERT_EQ(piece.Height(), 2);
    EXPECT_EQ(piece.PixelFormat(), pf32bit);
    for (int x = 0; x < width; ++x) {
        SCOPED_TRACE(PixelCases[x].Name);
        EXPECT_EQ(ColourText(piece.GetPixel(x, 0)), ColourText(PixelCases[x].Expected));
        EXPECT_EQ(piece.GetPixel(x, 1), PixelCases[x].Expected);
    }
    EXPECT_TRUE(PixelsAre(piece, [](int x, int) { return PixelCases[x].Expected; }));
}

TEST(PieceFromPremultipliedTest, AnAbsurdSizeIsRefusedLeavingTheTargetAsItWas) {
    TBitmap piece;
    piece.SetSize(3, 2);
    const std::uint8_t pixel[4] = {};
    EXPECT_THROW(PieceFromPremultiplied(pixel, MaxBitmapSide + 1, 1, 4, piece), EInvalidGraphic);
    EXPECT_EQ(piece.Width(), 3);
    EXPECT_EQ(piece.Height(), 2);
}

// The pixels float where they were placed, cutting nothing; the drop is one step that undo
// takes back and redo brings again.
TEST(PieceFromPremultipliedTest, TheFloatedPixelsDropAsOneStep) {
    TDocument document;
    TLayerStack& stack = document.Stack();
    stack.Frame().Resize(10, 8);
    stack.History().Clear();
    // Two rows of three: opaque red, half-covered blue, nothing.
    const std::uint8_t pixels[] = {0x00, 0x00, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x80, 0, 0, 0, 0,
                                   0x00, 0x00, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x80, 0, 0, 0, 0};
    document.FloatPremultiplied(pixels, 3, 2, 12, {4, 5});
    ASSERT_NE(document.Selection(), nullptr);
    EXPECT_EQ(document.Selection()->Position(), (TPoint{4, 5}));
    EXPECT_EQ(document.Selection()->Source(), nullptr);
    EXPECT_EQ(stack.History().Count(), 0u) << "floating cuts nothing";
    const auto placed = [](int x, int y) {
        if (y < 5 || y > 6 || x < 4 || x > 5)
            return clKeyColor;
        return x == 4 ? RGB(0xFF, 0, 0) : RGB(0, 0, 0xFF);
    };
    ASSERT_TRUE(document.DropSelection());
    EXPECT_EQ(document.Selection(), nullptr);
    EXPECT_EQ(stack.History().Count(), 1u);
    EXPECT_TRUE(PixelsAre(*BitmapOf(stack.GetLayer(0)->Surface()), placed));
    ASSERT_TRUE(document.Undo());
    EXPECT_TRUE(PixelsAre(*BitmapOf(stack.GetLayer(0)->Surface()), clKeyColor));
    ASSERT_TRUE(document.Redo());
    EXPECT_TRUE(PixelsAre(*BitmapOf(stack.GetLayer(0)->Surface()), placed));
}

} // namespace
