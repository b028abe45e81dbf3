#pragma once
// The surface fill behind TCanvas::FloodFill.

#include "platform/Types.h"

#include <cstdint>

class TBitmap;

// Gives every pixel of word seed inside within that is connected 4-neighbourly to (x, y)
// through such pixels the word paint (pixel words as in PixelWord.h). Does nothing unless
// (x, y) is inside the bitmap and within and of seed, and paint differs from seed. Needs no
// recursion, however large the area. Returns the rectangle painted.
TRect FloodFillSurface(TBitmap& bitmap, int x, int y, std::uint32_t seed, std::uint32_t paint,
                       const TRect& within);
