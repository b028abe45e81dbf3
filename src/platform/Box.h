#pragma once
// Rectangles in 64-bit coordinates for the canvas, copy and fill code, and their clipping
// to a picture.

#include "platform/Bitmap.h"
#include "platform/Types.h"

#include <algorithm>
#include <cstdint>

// A rectangle in 64-bit coordinates, Right and Bottom exclusive, so that corner arithmetic
// on 32-bit input never overflows.
struct TBox {
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int64_t Right = 0;
    std::int64_t Bottom = 0;
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

// The part of box inside a picture of width x height pixels.
inline TRect ClipToSize(std::int64_t width, std::int64_t height, const TBox& box) {
    const TBox clipped{std::max<std::int64_t>(box.Left, 0), std::max<std::int64_t>(box.Top, 0),
                       std::min<std::int64_t>(box.Right, width),
                       std::min<std::int64_t>(box.Bottom, height)};
    if (clipped.IsEmpty())
        return {};
    return {int(clipped.Left), int(clipped.Top), int(clipped.Right), int(clipped.Bottom)};
}

inline TRect ClipTo(const TBitmap& bitmap, const TBox& box) {
    return ClipToSize(bitmap.Width(), bitmap.Height(), box);
}

inline TRect ClipTo(const TBitmap& bitmap, const TRect& rect) {
    return ClipTo(bitmap, TBox{rect.Left, rect.Top, rect.Right, rect.Bottom});
}
