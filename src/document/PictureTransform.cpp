#include "document/PictureTransform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int PixelBytes = 3;

// A 24-bit picture of width x height whose pixels the caller writes all over.
std::unique_ptr<TBitmap> NewPicture(int width, int height) {
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf24bit);
    picture->SetSize(width, height);
    return picture;
}

// A 24-bit picture whose pixel (x, y) is the source's pixel at from(x, y).
template <typename From>
std::unique_ptr<TBitmap> Mapped(const TBitmap& source, int width, int height, From&& from) {
    auto picture = NewPicture(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const TPoint at = from(x, y);
            std::memcpy(row + std::size_t(x) * PixelBytes,
                        source.ScanLine(at.Y) + std::size_t(at.X) * PixelBytes, PixelBytes);
        }
    }
    return picture;
}

// For each of count target positions, the source position under its centre out of size.
std::vector<int> NearestIndices(int count, int size) {
    std::vector<int> indices(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        indices[std::size_t(i)] = int((2 * std::int64_t(i) + 1) * size / (2 * std::int64_t(count)));
    return indices;
}

// Where a side of old pixels starts in one of size pixels.
int SideOffset(int choice, int old, int size) {
    switch (choice) {
    case 0:
        return 0;
    case 1:
        return (size - old) / 2;
    default:
        return size - old;
    }
}

} // namespace

std::unique_ptr<TBitmap> FlippedHorizontally(const TBitmap& source) {
    const int width = source.Width();
    return Mapped(source, width, source.Height(), [width](int x, int y) {
        return TPoint{width - 1 - x, y};
    });
}

std::unique_ptr<TBitmap> FlippedVertically(const TBitmap& source) {
    const int height = source.Height();
    auto picture = NewPicture(source.Width(), height);
    const std::size_t bytes = std::size_t(source.Width()) * PixelBytes;
    // Rows of no pixels have no memory to copy (and may have no buffer at all).
    for (int y = 0; bytes > 0 && y < height; ++y)
        std::memcpy(picture->ScanLine(y), source.ScanLine(height - 1 - y), bytes);
    return picture;
}

// Target pixel (x, y) of the clockwise turn shows source pixel (y, H - 1 - x).
std::unique_ptr<TBitmap> RotatedClockwise(const TBitmap& source) {
    const int height = source.Height();
    return Mapped(source, height, source.Width(), [height](int x, int y) {
        return TPoint{y, height - 1 - x};
    });
}

std::unique_ptr<TBitmap> RotatedCounterClockwise(const TBitmap& source) {
    const int width = source.Width();
    return Mapped(source, source.Height(), width, [width](int x, int y) {
        return TPoint{width - 1 - y, x};
    });
}

std::unique_ptr<TBitmap> RotatedHalf(const TBitmap& source) {
    const int width = source.Width();
    const int height = source.Height();
    return Mapped(source, width, height, [width, height](int x, int y) {
        return TPoint{width - 1 - x, height - 1 - y};
    });
}

std::unique_ptr<TBitmap> ScaledNearest(const TBitmap& source, int width, int height) {
    if (source.Width() == 0 || source.Height() == 0)
        return Reframed(source, width, height, 0, 0);
    const std::vector<int> columns = NearestIndices(width, source.Width());
    const std::vector<int> rows = NearestIndices(height, source.Height());
    return Mapped(source, width, height, [&](int x, int y) {
        return TPoint{columns[std::size_t(x)], rows[std::size_t(y)]};
    });
}

std::unique_ptr<TBitmap> Reframed(const TBitmap& source, int width, int height, int left, int top) {
    auto picture = NewPicture(width, height);
    std::vector<std::uint8_t> empty(std::size_t(width) * PixelBytes);
    for (std::size_t i = 0; i < empty.size(); i += PixelBytes) {
        empty[i] = GetBValue(clKeyColor);
        empty[i + 1] = GetGValue(clKeyColor);
        empty[i + 2] = GetRValue(clKeyColor);
    }
    // The source's columns that land inside, in target coordinates.
    const int first = std::clamp(left, 0, width);
    const int end = std::clamp(left + source.Width(), first, width);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->ScanLine(y);
        std::memcpy(row, empty.data(), empty.size());
        const int from = y - top;
        if (from < 0 || from >= source.Height() || end == first)
            continue;
        std::memcpy(row + std::size_t(first) * PixelBytes,
                    source.ScanLine(from) + std::size_t(first - left) * PixelBytes,
                    std::size_t(end - first) * PixelBytes);
    }
    return picture;
}

TPoint AnchorOffset(TAnchor anchor, int oldWidth, int oldHeight, int width, int height) {
    const int place = static_cast<int>(anchor);
    return {SideOffset(place % 3, oldWidth, width), SideOffset(place / 3, oldHeight, height)};
}
