#include "platform/Blitter.h"

#include "platform/Bitmap.h"

#include <gtest/gtest.h>

// The picture import's copy: the target becomes a 32-bit copy of the picture's size in which
// only pixels of exactly the key colour changed, to the replacement.
TEST(CopyReplacingColor, ReplacesExactlyTheKeyColour) {
    const TColor row0[] = {clKeyColor, RGB(2, 0, 0), RGB(1, 0, 1)};
    const TColor row1[] = {clBlack, RGB(10, 20, 30), clKeyColor};
    TBitmap picture;
    picture.SetSize(3, 2);
    for (int x = 0; x < 3; ++x) {
        picture.PutPixel(x, 0, row0[x]);
        picture.PutPixel(x, 1, row1[x]);
    }
    TBitmap target;
    target.SetSize(7, 9);
    int notifications = 0;
    target.OnChange = [&notifications](TObject*) { ++notifications; };
    CopyReplacingColor(picture, target, clKeyColor, clBlack);
    ASSERT_EQ(target.PixelFormat(), pf32bit);
    ASSERT_EQ(target.Width(), 3);
    ASSERT_EQ(target.Height(), 2);
    const TColor want0[] = {clBlack, RGB(2, 0, 0), RGB(1, 0, 1)};
    const TColor want1[] = {clBlack, RGB(10, 20, 30), clBlack};
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(target.GetPixel(x, 0), want0[x]) << "at " << x << ", 0";
        EXPECT_EQ(target.GetPixel(x, 1), want1[x]) << "at " << x << ", 1";
    }
    EXPECT_GE(notifications, 1);
}
