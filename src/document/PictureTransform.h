#pragma once
// Whole-picture transforms of a 24-bit layer: each takes a picture and returns a new one,
// leaving the source as it is, so that an undo step can keep the source unchanged. Pixels
// are moved, never mixed, so clKeyColor stays exact and transparent. Every transform raises
// EOutOfMemory when the new picture's memory cannot be had.

#include "platform/Bitmap.h"

#include <memory>

// Where the old picture sits in a new canvas size: the nine places of a 3 x 3 grid.
enum class TAnchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// The source's pixels mirrored left to right.
std::unique_ptr<TBitmap> FlippedHorizontally(const TBitmap& source);
// The source's pixels mirrored top to bottom.
std::unique_ptr<TBitmap> FlippedVertically(const TBitmap& source);
// The source turned a quarter clockwise: its width becomes the height.
std::unique_ptr<TBitmap> RotatedClockwise(const TBitmap& source);
// The source turned a quarter counter-clockwise.
std::unique_ptr<TBitmap> RotatedCounterClockwise(const TBitmap& source);
// The source turned a half turn.
std::unique_ptr<TBitmap> RotatedHalf(const TBitmap& source);
// The source scaled to width x height, each pixel taking the source pixel under its centre
// (nearest neighbour). A source without pixels gives clKeyColor everywhere.
std::unique_ptr<TBitmap> ScaledNearest(const TBitmap& source, int width, int height);
// A width x height picture of clKeyColor with the source's top-left pixel placed at
// (left, top); what falls outside is cut off. A crop is a negative offset.
std::unique_ptr<TBitmap> Reframed(const TBitmap& source, int width, int height, int left, int top);
// Where a picture of oldWidth x oldHeight lands in one of width x height placed by anchor:
// at the start, the middle (an odd difference puts the extra pixel right or below) or the
// end of each side; negative when the new size cuts that side.
TPoint AnchorOffset(TAnchor anchor, int oldWidth, int oldHeight, int width, int height);
