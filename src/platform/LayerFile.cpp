#include "platform/LayerFile.h"

#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/RowStride.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

// Bytes of the layer count that opens the file.
constexpr std::size_t CountSize = 4;

std::unique_ptr<TBitmap> FitPicture(const TBitmap& picture, int width, int height) {
    const std::size_t stride = RowStride(width, 24);
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(stride * std::size_t(height));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    const int shared = std::min(width, picture.Width());
    const int rows = std::min(height, picture.Height());
    const int bytesPerPixel = picture.BytesPerPixel();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* dst = pixels.data() + std::size_t(y) * stride;
        int x = 0;
        if (y < rows && shared > 0) {
            const std::uint8_t* src = picture.ScanLine(y);
            if (bytesPerPixel == 3) {
                std::memcpy(dst, src, std::size_t(shared) * 3);
            } else {
                for (int i = 0; i < shared; ++i)
                    std::memcpy(dst + 3 * i, src + bytesPerPixel * i, 3);
            }
            x = shared;
        }
        for (; x < width; ++x) {
            dst[3 * x] = GetBValue(clKeyColor);
            dst[3 * x + 1] = GetGValue(clKeyColor);
            dst[3 * x + 2] = GetRValue(clKeyColor);
        }
    }
    auto fitted = std::make_unique<TBitmap>();
    fitted->Assign(width, height, pf24bit, std::move(pixels));
    return fitted;
}

std::vector<TLayerRecord> ReadLayerFile(TStream& stream, int width, int height) {
    std::uint8_t countBytes[CountSize];
    stream.ReadBuffer(countBytes, sizeof countBytes);
    const auto count = std::int32_t(GetLE32(countBytes));
    // Grows one record at a time: the count is not trusted to size anything.
    std::vector<TLayerRecord> layers;
    // What the kept pictures hold: a file may not ask for more than the budget.
    std::uint64_t kept = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        TLayerRecord record;
        stream.ReadBuffer(&record.Visible, 1);
        auto picture = std::make_unique<TBitmap>();
        picture->LoadFromStream(stream);
        // A picture without pixels has no size to keep (the writer stores it as 0 x 0).
        const bool empty = picture->Width() == 0 || picture->Height() == 0;
        const int w = std::max(width, empty ? 0 : picture->Width());
        const int h = std::max(height, empty ? 0 : picture->Height());
        const bool fits =
            picture->Width() == w && picture->Height() == h && picture->PixelFormat() == pf24bit;
        kept += RowStride(std::size_t(w), 24) * std::uint64_t(h);
        if (kept > MemoryBudget())
            throw EOutOfMemory();
        record.Bitmap = fits ? std::move(picture) : FitPicture(*picture, w, h);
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
        layer.Bitmap->SaveToStream(stream);
    }
}
