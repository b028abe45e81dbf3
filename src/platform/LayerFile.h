#pragma once
// The layer file, over TStream and TBitmap only, so that the editor, the tests and the fuzz
// target share one reader and one writer.
//
// Layer file, integers little-endian: a signed 32-bit layer count N, then N records, bottom
// layer first, each one visibility byte followed by one complete BMP picture (BmpCodec.h).
// Nothing else: no signature, no version, nothing between or after the records.

#include "platform/Bitmap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TStream;

// One layer as the file holds it.
struct TLayerRecord {
    // Stored as read: 0 is hidden, every other value visible.
    std::uint8_t Visible = 1;
    // pf24bit, at least of the size given to the reader.
    std::unique_ptr<TBitmap> Bitmap;
};

// One layer to be written; the bitmap stays the caller's.
struct TLayerSource {
    std::uint8_t Visible = 1;
    const TBitmap* Bitmap = nullptr;
};

// Reads a whole layer file from the stream's position. Every picture is grown, anchored at
// the top-left, to at least width x height with clKeyColor; a larger picture is kept whole
// (one without pixels, 0 wide or high, counts as 0 x 0). A
// count of 0 or below gives no layers. A record whose visibility byte ends the stream has
// an empty picture. Raises EOutOfMemory when the pictures kept would hold more than
// MemoryBudget(), EReadError when a record of the count is missing or cut short
// and EInvalidGraphic for a picture the BMP reader refuses; nothing is returned then, so a
// damaged count costs no more memory than the records that are really there.
std::vector<TLayerRecord> ReadLayerFile(TStream& stream, int width, int height);

// Writes the count and one record per layer, in order. Raises EWriteError when the stream
// does not take every byte.
void WriteLayerFile(TStream& stream, std::span<const TLayerSource> layers);

// A pf24bit copy of picture of width x height, anchored at the top-left: what the picture
// does not cover is clKeyColor.
std::unique_ptr<TBitmap> FitPicture(const TBitmap& picture, int width, int height);
