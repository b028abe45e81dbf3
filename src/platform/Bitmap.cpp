#include "platform/Bitmap.h"

#include "platform/BmpCodec.h"
#include "platform/Canvas.h"
#include "platform/Errors.h"
#include "platform/OutOfMemoryFault.h"
#include "platform/RowStride.h"
#include "platform/Stream.h"

#include <cstring>
#include <new>

void CheckBitmapSize(std::int64_t width, std::int64_t height) {
    if (width < 0 || height < 0 || width > MaxBitmapSide || height > MaxBitmapSide ||
        width * height > MaxBitmapPixels)
        throw EInvalidGraphic();
}

TBitmap::TBitmap()
    : FPixels(std::make_shared<TPixelBuffer>()), FCanvas(std::make_unique<TCanvas>(*this)) {}

TBitmap::~TBitmap() = default;

TCanvas& TBitmap::Canvas() {
    return *FCanvas;
}

// Gives the bitmap a new shape: shared pixels keep their colour, new ones take the canvas
// brush colour. In the same format within the memory already held (a window dragged
// smaller and larger again), the rows move in place and nothing is allocated. Otherwise
// the new pixels are built beside the old ones, which stay untouched until the new buffer
// exists, so a failed allocation leaves the bitmap as it was.
void TBitmap::Reshape(int width, int height, TPixelFormat format) {
    if (width < 0 || height < 0 || std::int64_t(width) * height > MaxBitmapPixels)
        throw EOutOfMemory();
    const int bpp = format == pf24bit ? 3 : 4;
    const std::size_t stride = RowStride(width, 8 * bpp);
    const std::size_t bytes = stride * std::size_t(height);
    const int sharedW = std::min(width, FWidth);
    const int sharedH = std::min(height, FHeight);

    // Rows of no pixels have no memory to move (and may have no buffer at all).
    const int movedRows = sharedW > 0 ? sharedH : 0;
    // Memory shared with a snapshot is never reshaped in place: the new pixels are built
    // beside it, as for a new size.
    if (format == FPixelFormat && !SharesPixels() && bytes <= FPixels->capacity()) {
        const std::size_t rowBytes = std::size_t(sharedW) * bpp;
        TPixelBuffer& own = *FPixels;
        if (stride <= FStride) {
            for (int y = 0; y < movedRows; ++y)
                std::memmove(own.data() + y * stride, own.data() + y * FStride, rowBytes);
            own.resize(bytes, 0);
        } else {
            own.resize(bytes, 0);
            for (int y = movedRows - 1; y >= 0; --y)
                std::memmove(own.data() + y * stride, own.data() + y * FStride, rowBytes);
        }
    } else {
        if (TOutOfMemoryFault::Fails())
            throw EOutOfMemory();
        std::shared_ptr<TPixelBuffer> buffer;
        try {
            buffer = std::make_shared<TPixelBuffer>();
            buffer->resize(bytes);
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
        TPixelBuffer& pixels = *buffer;
        const TBitmap& old = *this;
        // Every pixel byte is copied or filled below; only the row padding is cleared here.
        const std::size_t used = std::size_t(width) * bpp;
        for (int y = 0; stride > used && y < height; ++y)
            std::memset(pixels.data() + y * stride + used, 0, stride - used);
        for (int y = 0; y < movedRows; ++y) {
            std::uint8_t* to = pixels.data() + y * stride;
            if (format == FPixelFormat) {
                std::memcpy(to, old.ScanLine(y), std::size_t(sharedW) * bpp);
            } else {
                for (int x = 0; x < sharedW; ++x) {
                    const TColor c = GetPixel(x, y);
                    std::uint8_t* p = to + std::size_t(x) * bpp;
                    p[0] = GetBValue(c);
                    p[1] = GetGValue(c);
                    p[2] = GetRValue(c);
                    if (bpp == 4)
                        p[3] = 0xFF;
                }
            }
        }
        FPixels = std::move(buffer);
    }
    FWidth = width;
    FHeight = height;
    FPixelFormat = format;
    FStride = stride;

    // New pixels: the right part of the shared rows, then whole rows below them, copied
    // from one row of the fill colour. A shape that only shrinks has none.
    if (width == 0 || (width == sharedW && height == sharedH))
        return;
    std::vector<std::uint8_t> fillRow(std::size_t(width) * bpp);
    const TColor fill = FCanvas->Brush.Color() & 0xFFFFFF;
    for (int x = 0; x < width; ++x)
        PutPixelTo(fillRow.data() + std::size_t(x) * bpp, fill);
    for (int y = 0; y < height; ++y) {
        const int from = y < sharedH ? sharedW : 0;
        if (from < width)
            std::memcpy(ScanLine(y) + std::size_t(from) * bpp,
                        fillRow.data() + std::size_t(from) * bpp, std::size_t(width - from) * bpp);
    }
}

// One pixel of this bitmap's format at p.
void TBitmap::PutPixelTo(std::uint8_t* p, TColor color) const {
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
    if (FPixelFormat == pf32bit)
        p[3] = 0xFF;
}

void TBitmap::SetWidth(int width) {
    SetSize(width, FHeight);
}

void TBitmap::SetHeight(int height) {
    SetSize(FWidth, height);
}

void TBitmap::SetSize(int width, int height) {
    if (width == FWidth && height == FHeight)
        return;
    Reshape(width, height, FPixelFormat);
    Changed(BoundsRect());
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == FPixelFormat)
        return;
    Reshape(FWidth, FHeight, format);
    Changed(BoundsRect());
}

TColor TBitmap::GetPixel(int x, int y) const {
    const std::uint8_t* p = ScanLine(y) + std::size_t(x) * BytesPerPixel();
    return RGB(p[2], p[1], p[0]);
}

void TBitmap::PutPixel(int x, int y, TColor color) {
    PutPixelTo(ScanLine(y) + std::size_t(x) * BytesPerPixel(), color);
}

void TBitmap::Changed(const TRect& area) {
    FLastChange = area;
    if (OnChange)
        OnChange(this);
}

void TBitmap::Assign(int width, int height, TPixelFormat format, TPixelBuffer pixels) {
    const std::size_t stride = RowStride(width, format == pf24bit ? 24 : 32);
    if (pixels.size() != stride * std::size_t(height))
        throw EInvalidGraphic();
    FPixels = std::make_shared<TPixelBuffer>(std::move(pixels));
    FWidth = width;
    FHeight = height;
    FPixelFormat = format;
    FStride = stride;
    Changed(BoundsRect());
}

std::unique_ptr<TBitmap> TBitmap::Share() const {
    auto snapshot = std::make_unique<TBitmap>();
    snapshot->FWidth = FWidth;
    snapshot->FHeight = FHeight;
    snapshot->FPixelFormat = FPixelFormat;
    snapshot->FStride = FStride;
    snapshot->FPixels = FPixels;
    return snapshot;
}

void TBitmap::Detach() {
    if (TOutOfMemoryFault::Fails())
        throw EOutOfMemory();
    try {
        FPixels = std::make_shared<TPixelBuffer>(*FPixels);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

void TBitmap::LoadFromStream(TStream& stream) {
    ReadBmp(stream, *this);
}

void TBitmap::SaveToStream(TStream& stream) const {
    WriteBmp(stream, *this);
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, fmOpenRead);
    LoadFromStream(stream);
}

void TBitmap::SaveToFile(const std::string& fileName) const {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
    stream.Close();
}
