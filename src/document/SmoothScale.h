#pragma once
// Smooth scaling of a 24-bit layer whose pixels are opaque or clKeyColor (transparent).
//
// Which target pixels are transparent is decided as nearest-neighbour scaling decides it: by
// the source pixel under the target pixel's centre, so the shapes' edges stay hard and no
// pixel is half transparent. Every opaque target pixel is a weighted mean of the opaque source
// pixels around its centre alone, so no colour bleeds in from clKeyColor: a tent filter one
// source pixel wide each side when enlarging (bilinear interpolation), as wide as a target
// pixel covers when shrinking, so that every source pixel counts. A mean that comes out as
// clKeyColor is made black, as a picture read from a file makes it.

#include "platform/Bitmap.h"

#include <memory>

// How a whole-picture scaling takes its pixels: nearest neighbour (clKeyColor and every colour
// exact) or ScaledSmooth.
enum class TResample { Nearest, Smooth };

// The source scaled to width x height (both at least 1); a source without pixels gives
// clKeyColor everywhere. Raises EOutOfMemory when the new picture's memory cannot be had.
std::unique_ptr<TBitmap> ScaledSmooth(const TBitmap& source, int width, int height);
