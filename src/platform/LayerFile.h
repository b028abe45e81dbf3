#pragma once
// The layer file, over TStream and TBitmap only, so that the editor, the tests and the fuzz
// target share one reader and one writer.
//
// Layer file, integers little-endian: a signed 32-bit layer count N, then N records, bottom
// layer first, each one visibility byte followed by one complete BMP picture (BmpCodec.h).
// Nothing else: no signature, no version, nothing between or after the records.

#include "platform/Bitmap.h"
#include "platform/TileSurface.h"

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
    // A writer may be given the pixels as tiles instead, shared with a layer.
    std::unique_ptr<TTileSurface> Tiles = nullptr;
};

// One layer to be written; the bitmap stays the caller's. Without a bitmap the layer's tiles
// are written, each layer made a 24-bit picture only while it is written.
struct TLayerSource {
    std::uint8_t Visible = 1;
    const TBitmap* Bitmap = nullptr;
    const TTileSurface* Tiles = nullptr;
};

// Reads a whole layer file from the stream's position. Every picture is read into one size,
// anchored at the top-left: at least width x height, grown to the largest picture whose
// pixels the file holds in full (a record cut short or run-length coded does not grow it;
// one without pixels, 0 wide or high, counts as 0 x 0); what a picture does not cover is
// clKeyColor and what lies outside is not read. A count of 0 gives no layers. A record
// whose visibility byte ends the stream has an empty picture. The record headers are read
// first, without decoding: raises EInvalidLayerFile for a count below 0, ETooManyLayers for
// one above MaxLayerCount (PictureLimits.h) before any record is read, EReadError when a
// record of the count is missing or cut short, EInvalidGraphic for a picture the BMP
// reader refuses and EOutOfMemory when the layers would hold more than MemoryBudget(),
// before any picture is decoded; nothing is returned then.
std::vector<TLayerRecord> ReadLayerFile(TStream& stream, int width, int height);

// Writes the count and one record per layer, in order. Raises EWriteError when the stream
// does not take every byte.
void WriteLayerFile(TStream& stream, std::span<const TLayerSource> layers);
