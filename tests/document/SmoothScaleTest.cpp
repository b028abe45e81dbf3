// Smooth scaling of a layer: transparency as nearest neighbour decides it, colours blended
// from the opaque source pixels alone, so a picture of opaque and key-colour pixels stays one.

#include "document/SmoothScale.h"

#include "Pictures.h"
#include "PixelAssert.h"
#include "document/PictureTransform.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Opaque pixels of random colours and holes of clKeyColor, from a fixed seed.
std::unique_ptr<TBitmap> Speckled(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    return MakePicture(width, height, [&](int, int) {
        const std::uint32_t value = random();
        return value % 3 == 0 ? clKeyColor : TColor(value >> 8 & 0xFFFFFF);
    });
}

TEST(SmoothScale, TransparencyIsNearestNeighboursAndNoColourBecomesTheKey) {
    const auto source = Speckled(37, 23, 7);
    const struct {
        int width;
        int height;
    } sizes[] = {{74, 46}, {100, 61}, {37, 23}, {18, 11}, {5, 4}, {1, 1}, {200, 7}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const auto smooth = ScaledSmooth(*source, size.width, size.height);
        const auto nearest = ScaledNearest(*source, size.width, size.height);
        ASSERT_EQ(smooth->Width(), size.width);
        ASSERT_EQ(smooth->Height(), size.height);
        EXPECT_TRUE(PixelsAre(*smooth, [&](int x, int y) {
            // clInvalid stands for any colour but the key.
            return nearest->GetPixel(x, y) == clKeyColor  ? clKeyColor
                   : smooth->GetPixel(x, y) != clKeyColor ? smooth->GetPixel(x, y)
                                                          : clInvalid;
        }));
    }
}

TEST(SmoothScale, OpaqueNeighboursBlendAndTheKeyColourNever) {
    constexpr TColor Red = RGB(200, 10, 20);
    const struct {
        const char* name;
        std::initializer_list<std::string_view> source;
        TLegend legend;
        int width;
        std::vector<TColor> row;
    } cases[] = {
        // Bilinear: the target centres lie at a quarter and three quarters between two pixels.
        {"black to white, twice as wide",
         {"bw"},
         {{'b', clBlack}, {'w', clWhite}},
         4,
         {clBlack, RGB(64, 64, 64), RGB(191, 191, 191), clWhite}},
        {"a colour beside a hole keeps its colour",
         {"rk"},
         {{'r', Red}, {'k', clKeyColor}},
         4,
         {Red, Red, clKeyColor, clKeyColor}},
        // Half of red 2 rounds to the key colour's red 1: made black, as a read picture's.
        {"a blend that comes out as the key colour is black",
         {"bt"},
         {{'b', clBlack}, {'t', RGB(2, 0, 0)}},
         4,
         {clBlack, clBlack, RGB(2, 0, 0), RGB(2, 0, 0)}},
        // Shrinking counts every source pixel: the one black pixel of eight darkens both
        // halves, the one it lies in more.
        {"a one-pixel line shrunk to a quarter still shows",
         {"wwwbwwww"},
         {{'b', clBlack}, {'w', clWhite}},
         2,
         {RGB(209, 209, 209), RGB(228, 228, 228)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = PictureFromText(c.source, c.legend);
        const auto scaled = ScaledSmooth(*source, c.width, 1);
        std::vector<TColor> row;
        for (int x = 0; x < c.width; ++x)
            row.push_back(scaled->GetPixel(x, 0));
        EXPECT_EQ(row, c.row);
    }
}

TEST(SmoothScale, AnAreaOfOneColourStaysExactlyThatColour) {
    const TColor Teal = RGB(10, 120, 130);
    const auto source = MakePicture(9, 7, [&](int x, int) { return x < 4 ? clKeyColor : Teal; });
    for (const int width : {3, 9, 31}) {
        const auto scaled = ScaledSmooth(*source, width, 20);
        const auto nearest = ScaledNearest(*source, width, 20);
        EXPECT_TRUE(PixelsAre(*scaled, [&](int x, int y) {
            return nearest->GetPixel(x, y) == clKeyColor ? clKeyColor : Teal;
        })) << width;
    }
}

TEST(SmoothScale, APictureWithoutPixelsGivesTheKeyColour) {
    const TBitmap empty;
    EXPECT_TRUE(PixelsAre(*ScaledSmooth(empty, 3, 2), clKeyColor));
}

} // namespace
