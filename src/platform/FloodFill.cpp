/*
 * Settles the pixel size once per call, so that the fill template runs on rows of a fixed 3 or 4
 * bytes a pixel.
 */
#include "platform/FloodFill.h"

#include "platform/Bitmap.h"
#include "platform/BitmapRows.h"

TRect FloodFillSurface(TBitmap& bitmap, int x, int y, std::uint32_t seed, std::uint32_t paint,
                       const TRect& within) {
    if (bitmap.BytesPerPixel() == 3) {
        TFixedBitmapRows<3> rows(bitmap);
        return FloodFillRows(rows, x, y, seed, paint, within);
    }
    // Any size other than 3 is taken as 4 bytes.
    TFixedBitmapRows<4> rows(bitmap);
    return FloodFillRows(rows, x, y, seed, paint, within);
}
