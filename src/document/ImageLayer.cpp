#include "document/ImageLayer.h"

#include "platform/Blitter.h"
#include "platform/PixelWord.h"

#include <algorithm>

namespace {

// What is left of bound after the pixels of cleared became clKeyColor: nothing when cleared
// holds it, a shorter bound when cleared takes a whole side off it, else bound itself.
TRect ShrinkBound(const TRect& bound, const TRect& cleared) {
    TRect left = bound;
    if (cleared.Left <= bound.Left && cleared.Right >= bound.Right) {
        if (cleared.Top <= bound.Top && cleared.Bottom > bound.Top)
            left.Top = cleared.Bottom;
        else if (cleared.Bottom >= bound.Bottom && cleared.Top < bound.Bottom)
            left.Bottom = cleared.Top;
    } else if (cleared.Top <= bound.Top && cleared.Bottom >= bound.Bottom) {
        if (cleared.Left <= bound.Left && cleared.Right > bound.Left)
            left.Left = cleared.Right;
        else if (cleared.Right >= bound.Right && cleared.Left < bound.Right)
            left.Right = cleared.Left;
    }
    return left.IsEmpty() ? TRect{} : left;
}

// One past the last pixel of row within [from, width) that is not clKeyColor, or from when
// all of them are: searched from the right end, where a drawn row usually ends.
std::size_t EndOfPixels(const std::uint8_t* row, std::size_t from, std::size_t width) {
    for (std::size_t x = width; x > from; --x) {
        const std::uint8_t* p = row + 3 * (x - 1);
        if (p[0] != GetBValue(clKeyColor) || p[1] != GetGValue(clKeyColor) ||
            p[2] != GetRValue(clKeyColor))
            return x;
    }
    return from;
}

} // namespace

TImageLayer::TImageLayer(int width, int height) : FBitmap(std::make_unique<TBitmap>()) {
    FBitmap->SetWidth(width);
    FBitmap->SetHeight(height);
    Prepare();
    Clear();
}

// What is known of the pixels starts unknown, to be found when first needed.
TImageLayer::TImageLayer(std::unique_ptr<TBitmap> pixels) : FBitmap(std::move(pixels)) {
    Prepare();
}

void TImageLayer::Prepare() {
    FBitmap->SetPixelFormat(pf24bit);
    TCanvas& canvas = FBitmap->Canvas();
    canvas.Brush.SetColor(clKeyColor);
    canvas.Brush.SetStyle(bsSolid);
    FBitmap->OnChange = [this](TObject* sender) { Change(sender); };
    FVisible = 1;
}

TImageLayer::~TImageLayer() {
    // The bitmap must not notify a layer that is going away.
    FBitmap->OnChange = nullptr;
}

void TImageLayer::SetVisible(std::uint8_t value) {
    if (value == FVisible)
        return;
    FVisible = value;
    Change(this);
}

void TImageLayer::Change(TObject* sender) {
    if (sender == FBitmap.get())
        Touch(FBitmap->LastChange());
    if (FOnChange)
        FOnChange(sender);
}

void TImageLayer::Clear() {
    ClearRect(FBitmap->BoundsRect());
}

void TImageLayer::ClearRect(const TRect& rect) {
    TBrush& brush = FBitmap->Canvas().Brush;
    const TBrush saved = brush;
    brush.SetStyle(bsSolid);
    brush.SetColor(clKeyColor);
    const TRect bound = FBound;
    const bool known = FBoundKnown;
    FBitmap->Canvas().FillRect(rect);
    brush = saved;
    // Every tile the fill reached now holds a clKeyColor pixel.
    const TRect cleared = IntersectRect(rect, FBitmap->BoundsRect());
    MarkTiles(cleared, TTile::Open);
    if (known || cleared == FBitmap->BoundsRect()) {
        FBound = ShrinkBound(known ? bound : cleared, cleared);
        FBoundKnown = true;
    }
}

void TImageLayer::DrawTo(TCanvas& canvas, const TRect& source, const TRect& dest) const {
    const TBrushStyle saved = canvas.Brush.Style();
    canvas.Brush.SetStyle(bsClear);
    canvas.BrushCopy(dest, *FBitmap, source, clKeyColor);
    canvas.Brush.SetStyle(saved);
}

void TImageLayer::Resize(int width, int height) {
    TBrush& brush = FBitmap->Canvas().Brush;
    const TBrush saved = brush;
    brush.SetColor(clKeyColor);
    const TRect bound = FBound;
    try {
        FBitmap->SetSize(width, height);
    } catch (...) {
        // The bitmap that could not get its memory is as it was; so is the brush.
        brush = saved;
        throw;
    }
    brush = saved;
    // New pixels are clKeyColor, so the bound keeps what it held inside the new size.
    FBound = IntersectRect(bound, FBitmap->BoundsRect());
}

void TImageLayer::Touch(const TRect& area) {
    const TRect touched = IntersectRect(area, FBitmap->BoundsRect());
    FBound = UnionRect(FBound, touched);
    MarkTiles(touched, TTile::Unknown);
}

void TImageLayer::PixelsReplaced() {
    FBoundKnown = false;
    MarkTiles(FBitmap->BoundsRect(), TTile::Unknown);
}

void TImageLayer::MarkTiles(const TRect& area, TTile state) const {
    const int columns = (FBitmap->Width() + TileWidth - 1) / TileWidth;
    const int rows = (FBitmap->Height() + TileHeight - 1) / TileHeight;
    if (columns != FTileColumns || rows != FTileRows) {
        FTileColumns = columns;
        FTileRows = rows;
        FTiles.assign(std::size_t(columns) * std::size_t(rows), TTile::Unknown);
    }
    if (area.IsEmpty())
        return;
    for (int row = area.Top / TileHeight; row <= (area.Bottom - 1) / TileHeight; ++row)
        std::fill_n(FTiles.begin() + std::ptrdiff_t(row) * columns + area.Left / TileWidth,
                    (area.Right - 1) / TileWidth - area.Left / TileWidth + 1, state);
}

TRect TImageLayer::TileRect(int column, int row) const {
    return IntersectRect(
        {column * TileWidth, row * TileHeight, (column + 1) * TileWidth, (row + 1) * TileHeight},
        FBitmap->BoundsRect());
}

TRect TImageLayer::Bound() const {
    if (FBoundKnown)
        return FBound;
    const std::uint32_t key = PixelWord(clKeyColor);
    const std::size_t width = std::size_t(FBitmap->Width());
    TRect bound;
    for (int y = 0; y < FBitmap->Height(); ++y) {
        const std::uint8_t* row = Bitmap().ScanLine(y);
        const std::size_t first = FindPixel24(row, width, key, false);
        if (first == width)
            continue;
        // Only pixels right of the bound found so far can widen it.
        const std::size_t right =
            EndOfPixels(row, std::max(first + 1, std::size_t(std::max(bound.Right, 0))), width);
        bound = UnionRect(bound, {int(first), y, int(right), y + 1});
    }
    FBound = bound;
    FBoundKnown = true;
    return FBound;
}

TRect TImageLayer::CheapBound() const {
    return FBoundKnown ? FBound : FBitmap->BoundsRect();
}

bool TImageLayer::TileOpaque(int column, int row) const {
    MarkTiles({}, TTile::Unknown);
    TTile& tile = FTiles[std::size_t(row) * std::size_t(FTileColumns) + std::size_t(column)];
    if (tile != TTile::Unknown)
        return tile == TTile::Opaque;
    const TRect rect = TileRect(column, row);
    // A tile the bound does not hold has a clKeyColor pixel outside the bound.
    if (!HoldsRect(CheapBound(), rect)) {
        tile = TTile::Open;
        return false;
    }
    const std::uint32_t key = PixelWord(clKeyColor);
    const std::size_t count = std::size_t(rect.Width());
    tile = TTile::Opaque;
    for (int y = rect.Top; y < rect.Bottom && tile == TTile::Opaque; ++y)
        if (FindPixel24(Bitmap().ScanLine(y) + std::size_t(rect.Left) * 3, count, key, true) <
            count)
            tile = TTile::Open;
    return tile == TTile::Opaque;
}
