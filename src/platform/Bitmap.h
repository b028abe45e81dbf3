#pragma once
// TBitmap: a picture in memory with its canvas.
//
// Pixels are stored top row first; each row starts on a 4-byte boundary. pf24bit stores
// 3 bytes per pixel (blue, green, red); pf32bit stores 4 (blue, green, red, 0xFF), which is
// the layout a QImage::Format_RGB32 can wrap without a copy.
//
// The pixel memory may be shared with snapshots (Share). Every way of writing pixels goes
// through the non-const ScanLine, PutPixel, a size or format change or Assign, and each of
// them first gives the bitmap a copy of its own while another bitmap shares the memory; so
// read-only code should reach pixels through a const bitmap.

#include "platform/PixelBuffer.h"
#include "platform/Types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TStream;

enum TPixelFormat { pf24bit, pf32bit };

// The largest picture any operation accepts: sizes beyond this are refused before any
// allocation, so a hostile header cannot exhaust memory.
constexpr std::int32_t MaxBitmapSide = 65535;
constexpr std::int64_t MaxBitmapPixels = std::int64_t(1) << 28;

class TBitmap : public TObject {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // A real change of a dimension notifies once; setting the current value notifies nothing.
    // Pixels inside both the old and the new size keep their colour; new pixels get the
    // canvas's brush colour (white for a bitmap whose canvas was never touched). Raises
    // EOutOfMemory when the memory cannot be had, leaving the bitmap as it was.
    void SetWidth(int width);
    void SetHeight(int height);
    // Both dimensions at once, with at most one notification.
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Converts the pixels with their colours unchanged; a real change notifies once.
    void SetPixelFormat(TPixelFormat format);

    TCanvas& Canvas();

    TNotifyEvent OnChange;
    // Draw skips pixels of TransparentColor when Transparent is set.
    bool Transparent = false;
    TColor TransparentColor = clWhite;

    // Raw access for whole-row operations.
    int BytesPerPixel() const { return FPixelFormat == pf24bit ? 3 : 4; }
    std::size_t Stride() const { return FStride; }
    // The row to write; the bitmap first takes its own copy of shared pixels (EOutOfMemory
    // when that copy cannot be had).
    std::uint8_t* ScanLine(int y) { return OwnPixels() + std::size_t(y) * FStride; }
    const std::uint8_t* ScanLine(int y) const { return FPixels->data() + std::size_t(y) * FStride; }

    // A new bitmap of the same size, format and pixels that shares the pixel memory with this
    // one until either of them is written: costs no pixel copy. The snapshot may be read and
    // freed on another thread while this bitmap goes on being written on its own.
    std::unique_ptr<TBitmap> Share() const;
    // Whether another bitmap shares the pixel memory now.
    bool SharesPixels() const { return FPixels.use_count() > 1; }

    // One pixel, without notification; the caller keeps (x, y) inside the picture.
    TColor GetPixel(int x, int y) const;
    void PutPixel(int x, int y, TColor color);

    // Records the rectangle an operation touched and notifies OnChange once.
    void Changed(const TRect& area);
    // The rectangle of the last change notification (the whole picture for size changes).
    TRect LastChange() const { return FLastChange; }
    TRect BoundsRect() const { return {0, 0, FWidth, FHeight}; }

    // BMP reading and writing; the byte rules are documented in BmpCodec.h.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    // Replaces size, format and pixels at once (used by the BMP reader); notifies once.
    void Assign(int width, int height, TPixelFormat format, TPixelBuffer pixels);

private:
    std::uint8_t* OwnPixels() {
        if (FPixels.use_count() > 1)
            Detach();
        // A snapshot freed on another thread read the pixels before it let go of them.
        std::atomic_thread_fence(std::memory_order_acquire);
        return FPixels->data();
    }
    // Replaces shared pixel memory by a copy of its own.
    void Detach();
    void Reshape(int width, int height, TPixelFormat format);
    void PutPixelTo(std::uint8_t* p, TColor color) const;

    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = pf24bit;
    std::size_t FStride = 0;
    // Never null; shared with snapshots until one of them writes.
    std::shared_ptr<TPixelBuffer> FPixels;
    std::unique_ptr<TCanvas> FCanvas;
    TRect FLastChange;
};

// Throws EInvalidGraphic when a picture of this size is beyond the accepted limits.
void CheckBitmapSize(std::int64_t width, std::int64_t height);
