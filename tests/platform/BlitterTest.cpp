#include "platform/Blitter.h"

#include "platform/Bitmap.h"

#include "PixelAssert.h"

#include <gtest/gtest.h>

// The picture import's copy: the target becomes a 32-bit copy of the picture's size in which
// only pixels of exactly the key colour changed, to the replacement.
TEST(CopyReplacingColor, ReplacesExactlyTheKeyColour) {
    const TLegend legend = {{'k', clKeyColor},
                            {'2', RGB(2, 0, 0)},
                            {'1', RGB(1, 0, 1)},
                            {'#', clBlack},
                            {'c', RGB(10, 20, 30)}};
    const auto picture = PictureFromText({"k21", //
                                          "#ck"},
                                         legend);
    TBitmap target;
    target.SetSize(7, 9);
    int notifications = 0;
    target.OnChange = [&notifications](TObject*) { ++notifications; };
    CopyReplacingColor(*picture, target, clKeyColor, clBlack);
    ASSERT_EQ(target.PixelFormat(), pf32bit);
    ASSERT_EQ(target.Width(), 3);
    ASSERT_EQ(target.Height(), 2);
    EXPECT_TRUE(PixelsAre(target, *PictureFromText({"#21", //
                                                    "#c#"},
                                                   legend)));
    EXPECT_GE(notifications, 1);
}
