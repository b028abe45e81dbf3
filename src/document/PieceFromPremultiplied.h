#pragma once
// Premultiplied 32-bit pixels (blue, green, red, alpha in memory, as a picture drawn by a text
// engine) turned into a floating piece's pixels. Layers do not keep partial alpha yet, so this
// is the one place that decides what becomes of it: a pixel of alpha 128 or more becomes its
// colour un-premultiplied and opaque, one below becomes clKeyColor (transparent), and an
// opaque pixel of exactly clKeyColor becomes black, as an imported picture's does.

#include "platform/Bitmap.h"

#include <cstddef>
#include <cstdint>

// Makes target a pf32bit bitmap of width x height holding the converted pixels; row y of the
// source starts at pixels + y * stride. Raises EInvalidGraphic, target unchanged, for a size
// beyond the accepted limits.
void PieceFromPremultiplied(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                            TBitmap& target);
