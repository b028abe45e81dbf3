/*
 * Turns the comparison of a whole picture into one gtest result. The overloads that take a colour
 * or a second bitmap only put their expectation into a rule from coordinates to colours and pass
 * it on; the rule-based overload does the scanning. The PrintTo functions are found by gtest when
 * it prints a rectangle or a point.
 */
#include "PixelAssert.h"

#include <cstdint>

std::string ColourText(TColor colour) {
    if (colour == clInvalid)
        return "invalid";
    return "(" + std::to_string(GetRValue(colour)) + ", " + std::to_string(GetGValue(colour)) +
           ", " + std::to_string(GetBValue(colour)) + ")";
}

testing::AssertionResult PixelsAre(const TBitmap& actual, const TPixelRule& expected) {
    std::int64_t wrong = 0;
    int firstX = 0, firstY = 0;
    TColor firstGot = 0, firstWant = 0;
    std::int64_t opaqueWrong = 0;
    int opaqueX = 0, opaqueY = 0;
    // The scan goes on after a mismatch, since the message gives the total. A picture without
    // pixels passes.
    for (int y = 0; y < actual.Height(); ++y) {
        const std::uint8_t* row = actual.ScanLine(y);
        for (int x = 0; x < actual.Width(); ++x) {
            const TColor got = actual.GetPixel(x, y);
            const TColor want = expected(x, y);
            // The count goes up at each mismatch, but only the first enters the block: with (3, 0)
            // and (1, 2) wrong, it ends at 2 and the place stays (3, 0).
            if (got != want && wrong++ == 0) {
                firstX = x;
                firstY = y;
                firstGot = got;
                firstWant = want;
            }
            // The format is tested first because only 32-bit rows have four bytes a pixel; for x =
            // 2 the byte read is 11.
            if (actual.PixelFormat() == pf32bit && row[4 * x + 3] != 0xFF && opaqueWrong++ == 0) {
                opaqueX = x;
                opaqueY = y;
            }
        }
    }
    if (wrong > 0)
        return testing::AssertionFailure()
               << "pixel (" << firstX << ", " << firstY << ") is " << ColourText(firstGot)
               << " instead of " << ColourText(firstWant) << "; " << wrong << " of "
               << std::int64_t(actual.Width()) * actual.Height() << " pixels differ";
    if (opaqueWrong > 0)
        return testing::AssertionFailure()
               << "the fourth byte of pixel (" << opaqueX << ", " << opaqueY << ") is not 255; "
               << opaqueWrong << " pixels have another";
    return testing::AssertionSuccess();
}

testing::AssertionResult PixelsAre(const TBitmap& actual, TColor everywhere) {
    return PixelsAre(actual, Solid(everywhere));
}

testing::AssertionResult PixelsAre(const TBitmap& actual, const TBitmap& expected) {
    // Sizes come first: the scan covers only actual's area, so a smaller actual could match a
    // corner of expected, and a larger one would read past expected's edge.
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return testing::AssertionFailure()
               << "the picture is " << actual.Width() << " x " << actual.Height() << " instead of "
               << expected.Width() << " x " << expected.Height();
    return PixelsAre(actual, [&expected](int x, int y) { return expected.GetPixel(x, y); });
}

void PrintTo(const TRect& rect, std::ostream* out) {
    *out << "{" << rect.Left << ", " << rect.Top << ", " << rect.Right << ", " << rect.Bottom
         << "}";
}

void PrintTo(const TPoint& point, std::ostream* out) {
    *out << "(" << point.X << ", " << point.Y << ")";
}
