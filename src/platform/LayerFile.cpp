#include "platform/LayerFile.h"

#include "platform/BmpCodec.h"
#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/PictureLimits.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"

#include <algorithm>

// Bytes of the layer count that opens the file.
constexpr std::size_t CountSize = 4;

std::vector<TLayerRecord> ReadLayerFile(TStream& stream, int width, int height) {
    std::uint8_t countBytes[CountSize];
    stream.ReadBuffer(countBytes, sizeof countBytes);
    const auto count = std::int32_t(GetLE32(countBytes));
    // A count below zero is damage, not an empty picture.
    if (count < 0)
        throw EInvalidLayerFile();
    // Refused on the count alone, before a record is looked at.
    if (count > MaxLayerCount)
        throw ETooManyLayers();
    const std::int64_t firstRecord = stream.Position();

    // First the headers alone: every record is there and readable, and the layers they make
    // fit the budget, before a single pixel is decoded. The count is not trusted to size
    // anything; the loop ends at the first record the stream does not hold. The budget is
    // asked once: each asking reads the system's files.
    const std::uint64_t budget = MemoryBudget();
    std::int64_t keptWidth = width;
    std::int64_t keptHeight = height;
    std::uint64_t records = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t visible = 0;
        stream.ReadBuffer(&visible, 1);
        const TBmpExtent extent = SkipBmp(stream);
        // Only a complete picture grows the layers: a record cut short or run-length coded
        // keeps what falls inside the others, so a header alone cannot claim memory.
        if (extent.Complete && extent.Width > 0 && extent.Height > 0) {
            keptWidth = std::max<std::int64_t>(keptWidth, extent.Width);
            keptHeight = std::max<std::int64_t>(keptHeight, extent.Height);
        }
        CheckBitmapSize(keptWidth, keptHeight);
        ++records;
        if (records * LayerBytes(std::uint64_t(keptWidth), std::uint64_t(keptHeight)) > budget)
            throw EOutOfMemory();
    }

    stream.SetPosition(firstRecord);
    std::vector<TLayerRecord> layers;
    layers.reserve(records);
    for (std::uint64_t i = 0; i < records; ++i) {
        TLayerRecord record;
        stream.ReadBuffer(&record.Visible, 1);
        record.Bitmap = std::make_unique<TBitmap>();
        ReadBmpInto(stream, *record.Bitmap, int(keptWidth), int(keptHeight));
        layers.push_back(std::move(record));
    }
    return layers;
}

void WriteLayerFile(TStream& stream, std::span<const TLayerSource> layers) {
    const auto count = std::uint32_t(layers.size());
    std::uint8_t countBytes[CountSize];
    PutLE32(countBytes, count);
    stream.WriteBuffer(countBytes, sizeof countBytes);
    for (const TLayerSource& layer : layers) {
        stream.WriteBuffer(&layer.Visible, 1);
        if (layer.Bitmap) {
            layer.Bitmap->SaveToStream(stream);
            continue;
        }
        TBitmap picture;
        picture.SetPixelFormat(pf24bit);
        picture.SetSize(layer.Tiles->Width(), layer.Tiles->Height());
        layer.Tiles->CopyTo(picture, 0, 0, layer.Tiles->BoundsRect());
        picture.SaveToStream(stream);
    }
}
