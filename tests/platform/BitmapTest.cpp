/*
 * Exercises bitmap sizing, reshaping, pixel format conversion and change notification. The
 * parameterised tests run once with 24-bit and once with 32-bit pixels; where old content matters
 * they start from a picture whose colours come from a function of x and y, then compare against
 * that function, with the brush colour expected in pixels a resize added. The last test drives one
 * bitmap through a table of steps and compares the callback count and the last reported rectangle
 * after each.
 */
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include "PixelAssert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

class BitmapFormat : public testing::TestWithParam<TPixelFormat> {};

TEST_P(BitmapFormat, NewBitmapSizedBeforeUseIsWhite) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(GetParam());
    bitmap.SetWidth(5);
    bitmap.SetHeight(3);
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 3);
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, so the stride has to
    // be at least 16.
    EXPECT_EQ(bitmap.Stride() % 4, 0u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bitmap.Canvas().Pixels(x, y), clWhite) << "at " << x << ", " << y;
}

TEST_P(BitmapFormat, ResizeKeepsTopLeftAndFillsNewPixelsWithBrush) {
    auto bitmap = MakeProbe(4, 3, GetParam());
    bitmap->Canvas().Brush.SetColor(RGB(200, 0, 50));
    bitmap->SetSize(6, 2); // loses row 2
    bitmap->SetSize(6, 4); // row 2 comes back as brush colour, not as the old pixels
    ASSERT_EQ(bitmap->Width(), 6);
    ASSERT_EQ(bitmap->Height(), 4);
    EXPECT_TRUE(PixelsAre(
        *bitmap, [](int x, int y) { return x < 4 && y < 2 ? Probe(x, y) : RGB(200, 0, 50); }));
}

// A window dragged smaller and larger reshapes within the memory the bitmap holds: rows move
// in place, narrower and wider, and sizes without columns or rows come and go.
TEST_P(BitmapFormat, ReshapesThroughManySizesKeepTheSharedTopLeft) {
    auto bitmap = MakeProbe(7, 5, GetParam());
    const TColor fill = RGB(200, 0, 50);
    bitmap->Canvas().Brush.SetColor(fill);
    // A pixel survives only if every size so far covered it, so these hold running minimums: 5 x 4
    // and then 6 x 5 still keeps 5 x 4. After 0 x 0 nothing is kept, and the final 7 x 5 must be
    // all brush colour.
    int keptW = 7;
    int keptH = 5;
    const std::pair<int, int> sizes[] = {{5, 4}, {6, 5}, {3, 5}, {9, 2}, {0, 3},
                                         {0, 0}, {4, 0}, {7, 5}, {2, 6}, {7, 5}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        bitmap->SetSize(w, h);
        keptW = std::min(keptW, w);
        keptH = std::min(keptH, h);
        ASSERT_EQ(bitmap->Width(), w);
        ASSERT_EQ(bitmap->Height(), h);
        ASSERT_TRUE(PixelsAre(
            *bitmap, [&](int x, int y) { return x < keptW && y < keptH ? Probe(x, y) : fill; }));
    }
}

TEST_P(BitmapFormat, ConversionKeepsColours) {
    const TPixelFormat from = GetParam();
    const TPixelFormat to = from == pf24bit ? pf32bit : pf24bit;
    auto bitmap = MakeProbe(5, 3, from);
    bitmap->SetPixelFormat(to);
    ASSERT_EQ(bitmap->PixelFormat(), to);
    ASSERT_EQ(bitmap->BytesPerPixel(), to == pf24bit ? 3 : 4);
    // Also checks the fourth byte of every 32-bit pixel.
    EXPECT_TRUE(PixelsAre(*bitmap, Probe));
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapFormat, testing::Values(pf24bit, pf32bit),
                         [](const auto& format) {
                             return std::string(format.param == pf24bit ? "pf24bit" : "pf32bit");
                         });

TEST(Bitmap, NotifiesOnlyRealChanges) {
    TBitmap bitmap;
    int changes = 0;
    bitmap.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &bitmap);
        ++changes;
    };
    struct TStep {
        const char* Name;
        std::function<void()> Run;
        int Notifications;
        TRect LastChange;
    };
    // The steps share one bitmap and depend on their order. A step that changes nothing leaves the
    // rectangle of the last real change in place, and the first reports height 0 because only the
    // width is set by then.
    const TStep steps[] = {
        {"SetWidth new", [&] { bitmap.SetWidth(4); }, 1, {0, 0, 4, 0}},
        {"SetWidth same", [&] { bitmap.SetWidth(4); }, 0, {0, 0, 4, 0}},
        {"SetHeight new", [&] { bitmap.SetHeight(3); }, 1, {0, 0, 4, 3}},
        {"SetHeight same", [&] { bitmap.SetHeight(3); }, 0, {0, 0, 4, 3}},
        {"SetSize both", [&] { bitmap.SetSize(2, 2); }, 1, {0, 0, 2, 2}},
        {"SetSize same", [&] { bitmap.SetSize(2, 2); }, 0, {0, 0, 2, 2}},
        {"SetPixelFormat same", [&] { bitmap.SetPixelFormat(pf24bit); }, 0, {0, 0, 2, 2}},
        {"SetPixelFormat new", [&] { bitmap.SetPixelFormat(pf32bit); }, 1, {0, 0, 2, 2}},
        {"brush change", [&] { bitmap.Canvas().Brush.SetColor(clBlack); }, 0, {0, 0, 2, 2}},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        // The count starts again for each step, while LastChange carries over.
        changes = 0;
        step.Run();
        EXPECT_EQ(changes, step.Notifications);
        EXPECT_EQ(bitmap.LastChange(), step.LastChange);
    }
}
