/*
 * Gives row-based pixel code one way to reach bitmap memory: a position becomes a pointer with the
 * pixels left in its row, the rows left and the stride, while a cursor addresses a single row by
 * x. The read-only view keeps a bare address, whereas the writable ones ask the bitmap anew for
 * each run or cursor, so that shared pixels are copied before being written. Callers keep
 * coordinates inside the picture and call the bitmap's Changed themselves when a notification is
 * due.
 */
#pragma once
// TBitmap as a pixel target (PixelRows.h): a run is the rest of the row and the rows below.

#include "platform/Bitmap.h"
#include "platform/PixelRows.h"
#include "platform/PixelWord.h"

#include <cstddef>
#include <cstdint>

// Read-only rows of pixel memory laid out as a TBitmap's, which may be a copy of them.
class TConstBitmapRows {
public:
    // The const bitmap selects the const ScanLine, so viewing copies no shared pixels. The address
    // is taken once: a reshape, Assign or detaching write on the bitmap ends the view's use.
    explicit TConstBitmapRows(const TBitmap& bitmap)
        : TConstBitmapRows(bitmap.ScanLine(0), bitmap.Stride(), bitmap.PixelFormat(),
                           bitmap.Width(), bitmap.Height()) {}
    TConstBitmapRows(const std::uint8_t* base, std::size_t stride, TPixelFormat format, int width,
                     int height)
        : FBase(base), FStride(stride), FBpp(format == pf24bit ? 3 : 4), FWidth(width),
          FHeight(height) {}

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Bpp() const { return FBpp; }
    TStoredFormat Format() const {
        return FBpp == 3 ? TStoredFormat::Bgr24 : TStoredFormat::Bgrx32;
    }
    // The counts include the starting pixel and row: in a 10 x 5 pf24bit picture with stride 32,
    // (3, 2) gives offset 2 * 32 + 3 * 3 = 73, 7 pixels and 3 rows.
    TConstRowRun Read(int x, int y) const {
        return {FBase + std::size_t(y) * FStride + std::size_t(x) * FBpp, FWidth - x, FHeight - y,
                FStride};
    }
    std::uint32_t Load(const std::uint8_t* p) const { return LoadPixel(p); }

    class TCursor {
    public:
        TCursor(const std::uint8_t* row, int bpp) : FRow(row), FBpp(bpp) {}
        std::uint32_t Load(int x) const { return LoadPixel(FRow + std::size_t(x) * FBpp); }

    private:
        const std::uint8_t* FRow;
        int FBpp;
    };
    TCursor Cursor(int y) const { return {FBase + std::size_t(y) * FStride, FBpp}; }

private:
    const std::uint8_t* FBase;
    std::size_t FStride;
    int FBpp;
    int FWidth;
    int FHeight;
};

class TBitmapRows {
public:
    // The pixel size is read once here, so the bitmap's format must stay the same while this
    // object is used.
    explicit TBitmapRows(TBitmap& bitmap) : FBitmap(bitmap), FBpp(bitmap.BytesPerPixel()) {}

    int Width() const { return FBitmap.Width(); }
    int Height() const { return FBitmap.Height(); }
    int Bpp() const { return FBpp; }
    TStoredFormat Format() const {
        return FBpp == 3 ? TStoredFormat::Bgr24 : TStoredFormat::Bgrx32;
    }
    TRowRun Write(int x, int y) {
        return {FBitmap.ScanLine(y) + std::size_t(x) * FBpp, FBitmap.Width() - x,
                FBitmap.Height() - y, FBitmap.Stride()};
    }
    TConstRowRun Read(int x, int y) const {
        // Through a plain TBitmap& this would call the writing ScanLine and copy shared pixels
        // merely to read them.
        const TBitmap& bitmap = FBitmap;
        return {bitmap.ScanLine(y) + std::size_t(x) * FBpp, bitmap.Width() - x, bitmap.Height() - y,
                bitmap.Stride()};
    }
    void Store(std::uint8_t* p, std::uint32_t word) const { StorePixel(p, FBpp, word); }
    std::uint32_t Load(const std::uint8_t* p) const { return LoadPixel(p); }

    class TCursor {
    public:
        TCursor(std::uint8_t* row, int bpp) : FRow(row), FBpp(bpp) {}
        std::uint32_t Load(int x) const { return LoadPixel(FRow + std::size_t(x) * FBpp); }
        void Store(int x, std::uint32_t word) {
            StorePixel(FRow + std::size_t(x) * FBpp, FBpp, word);
        }

    private:
        std::uint8_t* FRow;
        int FBpp;
    };
    // Shared pixels are detached here, once per row, not at each Store.
    TCursor Cursor(int y) { return {FBitmap.ScanLine(y), FBpp}; }

private:
    TBitmap& FBitmap;
    int FBpp;
};

// The same with the pixel size fixed at compile time, for loops that go pixel by pixel.
template <int FixedBpp> class TFixedBitmapRows : public TBitmapRows {
public:
    explicit TFixedBitmapRows(TBitmap& bitmap) : TBitmapRows(bitmap) {}

    class TCursor {
    public:
        explicit TCursor(std::uint8_t* row) : FRow(row) {}
        std::uint32_t Load(int x) const { return LoadPixel(FRow + std::size_t(x) * FixedBpp); }
        void Store(int x, std::uint32_t word) {
            StorePixel(FRow + std::size_t(x) * FixedBpp, FixedBpp, word);
        }

    private:
        std::uint8_t* FRow;
    };
    // Hides the base's Cursor without being virtual, so loops must name this type to get it.
    // FixedBpp must equal the bitmap's BytesPerPixel.
    TCursor Cursor(int y) { return TCursor(Write(0, y).Data); }
};
