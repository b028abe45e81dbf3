#include "Bitmap.h"

#include "BmpCodec.h"
#include "Canvas.h"
#include "Errors.h"
#include "Stream.h"

#include <cstring>
#include <new>

void CheckBitmapSize(std::int64_t width, std::int64_t height) {
    if (width < 0 || height < 0 || width > MaxBitmapSide || height > MaxBitmapSide ||
        width * height > MaxBitmapPixels)
        throw EInvalidGraphic();
}

TBitmap::TBitmap() : FCanvas(std::make_unique<TCanvas>(*this)) {}

TBitmap::~TBitmap() = default;

TCanvas& TBitmap::Canvas() { return *FCanvas; }

std::size_t TBitmap::StrideFor(int width, TPixelFormat format) {
    const std::size_t bytes = std::size_t(width) * (format == pf24bit ? 3 : 4);
    return (bytes + 3) & ~std::size_t(3);
}

// Builds the pixels of the new shape: shared pixels keep their colour, new ones take the
// canvas brush colour. The old pixels stay untouched until the new buffer exists, so a
// failed allocation leaves the bitmap as it was.
void TBitmap::Reshape(int width, int height, TPixelFormat format) {
    if (width < 0 || height < 0 || std::int64_t(width) * height > MaxBitmapPixels)
        throw EOutOfMemory();
    const std::size_t stride = StrideFor(width, format);
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(stride * std::size_t(height));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    TBitmap fresh;
    fresh.FWidth = width;
    fresh.FHeight = height;
    fresh.FPixelFormat = format;
    fresh.FStride = stride;
    fresh.FPixels.swap(pixels);

    const TColor fill = FCanvas->Brush.Color() & 0xFFFFFF;
    const int sharedW = std::min(width, FWidth);
    const int sharedH = std::min(height, FHeight);
    for (int y = 0; y < height; ++y) {
        const int from = y < sharedH ? sharedW : 0;
        if (y < sharedH) {
            if (format == FPixelFormat) {
                std::memcpy(fresh.ScanLine(y), ScanLine(y), std::size_t(sharedW) * BytesPerPixel());
            } else {
                for (int x = 0; x < sharedW; ++x)
                    fresh.PutPixel(x, y, GetPixel(x, y));
            }
        }
        for (int x = from; x < width; ++x)
            fresh.PutPixel(x, y, fill);
    }
    FWidth = width;
    FHeight = height;
    FPixelFormat = format;
    FStride = stride;
    FPixels.swap(fresh.FPixels);
}

void TBitmap::SetWidth(int width) { SetSize(width, FHeight); }

void TBitmap::SetHeight(int height) { SetSize(FWidth, height); }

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
    std::uint8_t* p = ScanLine(y) + std::size_t(x) * BytesPerPixel();
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
    if (FPixelFormat == pf32bit)
        p[3] = 0xFF;
}

void TBitmap::Changed(const TRect& area) {
    FLastChange = area;
    if (OnChange)
        OnChange(this);
}

void TBitmap::Assign(int width, int height, TPixelFormat format,
                     std::vector<std::uint8_t> pixels) {
    const std::size_t stride = StrideFor(width, format);
    if (pixels.size() != stride * std::size_t(height))
        throw EInvalidGraphic();
    FWidth = width;
    FHeight = height;
    FPixelFormat = format;
    FStride = stride;
    FPixels = std::move(pixels);
    Changed(BoundsRect());
}

void TBitmap::LoadFromStream(TStream& stream) { ReadBmp(stream, *this); }

void TBitmap::SaveToStream(TStream& stream) const { WriteBmp(stream, *this); }

void TBitmap::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, fmOpenRead);
    LoadFromStream(stream);
}

void TBitmap::SaveToFile(const std::string& fileName) const {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
    stream.Close();
}
