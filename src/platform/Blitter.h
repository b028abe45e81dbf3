#pragma once
// Copies of pixel rectangles between bitmaps of either format, 1:1 or stretched, with a key
// colour that is copied, skipped or replaced.

#include "platform/Box.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>

// What a copy does with source pixels equal to its key: copies them like any other, leaves
// the target pixel as it was, or writes the fill word instead.
enum class TKeyMode { Copy, Skip, Replace };

// Copies source rectangle from of bitmap onto dest of target: 1:1 for equal sizes, else
// stretched by nearest neighbour. Target pixels whose source pixel lies outside the source
// stay as they were. key and fill are pixel words (PixelWord.h); bitmap may be target
// itself. Returns the clipped rectangle of dest.
TRect Blit(TBitmap& target, const TBox& dest, const TBitmap& bitmap, const TRect& from,
           TKeyMode mode, std::uint32_t key, std::uint32_t fill);

// Gives target picture's size as pf32bit and copies every pixel into it, each pixel of
// exactly key becoming replacement; the copy notifies target once, after its resize.
void CopyReplacingColor(const TBitmap& picture, TBitmap& target, TColor key, TColor replacement);

// The index of the first of count 24-bit pixels from row whose word is key (same) or is
// not key (!same); count when there is none.
std::size_t FindPixel24(const std::uint8_t* row, std::size_t count, std::uint32_t key, bool same);

// Composes count pixels of layers 24-bit rows onto the pf32bit row target, rows[0] at the
// bottom: every pixel that is not key replaces what lies under it. The same as a Skip copy
// of each row in turn, with the target read and written once for several rows. Each row's
// next row starts gap bytes after its count pixels end, where the row's look-ahead goes on.
void OverRows24(std::uint8_t* target, const std::uint8_t* const* rows, std::size_t layers,
                std::size_t count, std::uint32_t key, std::size_t gap = 0);
