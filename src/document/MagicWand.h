#pragma once
// The magic wand's search: which pixels of a picture have the colour at a point, within a
// tolerance. Transparency (clKeyColor) counts as one colour of its own: it matches only
// itself, and no colour matches it, whatever the tolerance.

#include "document/SelectionMask.h"
#include "platform/Bitmap.h"
#include "platform/Types.h"

struct TWandOptions {
    // The largest difference of any one channel (red, green or blue) that still matches.
    int Tolerance = 0;
    // Every matching pixel of the picture, not only the area joined to the point by its
    // four neighbours.
    bool Global = false;
};

// The mask (the picture's size) of the pixels of picture (pf24bit or pf32bit) that match the
// colour at seed; nothing when seed lies outside the picture.
TSelectionMask WandSelect(const TBitmap& picture, TPoint seed, const TWandOptions& options);
