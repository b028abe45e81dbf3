#pragma once
// Whole-picture comparisons for EXPECT_TRUE / ASSERT_TRUE. A failure names the first pixel
// that differs, row by row from the top, with its place and both colours, and how many
// pixels differ in all.

#include "Pictures.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

// "(r, g, b)", or "invalid" for clInvalid.
std::string ColourText(TColor colour);

// Every pixel of actual is expected(x, y). A 32-bit picture must also keep 0xFF in every
// pixel's fourth byte, which the screen takes as opaque.
testing::AssertionResult PixelsAre(const TBitmap& actual, const TPixelRule& expected);
// One colour everywhere.
testing::AssertionResult PixelsAre(const TBitmap& actual, TColor everywhere);
// The same size and the same colours; the formats may differ.
testing::AssertionResult PixelsAre(const TBitmap& actual, const TBitmap& expected);

// Readable rectangles and points in gtest's messages.
void PrintTo(const TRect& rect, std::ostream* out);
void PrintTo(const TPoint& point, std::ostream* out);
