#include "platform/Canvas.h"

#include "platform/Bitmap.h"
#include "platform/Blitter.h"
#include "platform/Box.h"
#include "platform/FloodFill.h"
#include "platform/PixelWord.h"
#include "platform/Raster.h"

#include <cstring>

void TBrush::SetColor(TColor color) {
    FColor = color;
    if (FStyle == bsClear)
        FStyle = bsSolid;
}

void TBrush::SetStyle(TBrushStyle style) {
    FStyle = style;
    if (style == bsClear)
        FColor = clWhite;
}

namespace {

// Repeats the first period bytes of row over its first total bytes.
void RepeatPrefix(std::uint8_t* row, std::size_t period, std::size_t total) {
    for (std::size_t filled = period; filled < total;) {
        const std::size_t n = std::min(filled, total - filled);
        std::memcpy(row + filled, row, n);
        filled += n;
    }
}

void FillPixels(std::uint8_t* row, int bpp, std::size_t count, std::uint32_t word) {
    if (count == 0)
        return;
    StorePixel(row, bpp, word);
    RepeatPrefix(row, std::size_t(bpp), count * std::size_t(bpp));
}

TBox Ordered(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

const TBitmap* UsablePattern(const TBrush& brush) {
    const TBitmap* pattern = brush.Bitmap();
    return pattern && pattern->Width() > 0 && pattern->Height() > 0 ? pattern : nullptr;
}

// Paints area (inside the bitmap) with the brush: one row built, then copied down; a pattern
// gets one row built in place per pattern row, and those are copied down.
void FillArea(TBitmap& bitmap, const TBrush& brush, const TRect& area) {
    if (area.IsEmpty() || brush.Style() == bsClear)
        return;
    const int bpp = bitmap.BytesPerPixel();
    const std::size_t offset = std::size_t(area.Left) * bpp;
    const std::size_t rowBytes = std::size_t(area.Width()) * bpp;
    const TBitmap* pattern = UsablePattern(brush);
    if (!pattern) {
        std::uint8_t* first = bitmap.ScanLine(area.Top) + offset;
        FillPixels(first, bpp, std::size_t(area.Width()), PixelWord(brush.Color()));
        for (int y = area.Top + 1; y < area.Bottom; ++y)
            std::memcpy(bitmap.ScanLine(y) + offset, first, rowBytes);
        return;
    }
    const int pw = pattern->Width();
    const int ph = pattern->Height();
    const int pbpp = pattern->BytesPerPixel();
    const int rows = int(std::min<std::int64_t>(ph, area.Height()));
    const int period = int(std::min<std::int64_t>(pw, area.Width()));
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* tile = bitmap.ScanLine(area.Top + r) + offset;
        const std::uint8_t* source = pattern->ScanLine((area.Top + r) % ph);
        for (int i = 0; i < period; ++i)
            StorePixel(tile + std::size_t(i) * bpp, bpp,
                       LoadPixel(source + std::size_t((area.Left + i) % pw) * pbpp));
        RepeatPrefix(tile, std::size_t(period) * bpp, rowBytes);
    }
    for (int y = area.Top + rows; y < area.Bottom; ++y)
        std::memcpy(bitmap.ScanLine(y) + offset,
                    bitmap.ScanLine(area.Top + (y - area.Top) % rows) + offset, rowBytes);
}

// Paints columns left..right of row y with the brush, clipped to the bitmap.
void BrushRun(TBitmap& bitmap, const TBrush& brush, std::int64_t y, std::int64_t left,
              std::int64_t right) {
    FillArea(bitmap, brush, ClipTo(bitmap, TBox{left, y, right + 1, y + 1}));
}

// Paints columns left..right of row y with the pen, clipped to the bitmap. A dotted pen
// paints the pixels whose distance from origin, x + y, is even: along a rectangle's border
// this is one on, one off all the way round.
void PenRun(TBitmap& bitmap, const TPen& pen, TPoint origin, std::int64_t y, std::int64_t left,
            std::int64_t right) {
    const TRect run = ClipTo(bitmap, TBox{left, y, right + 1, y + 1});
    if (run.IsEmpty())
        return;
    const int bpp = bitmap.BytesPerPixel();
    const std::uint32_t word = PixelWord(pen.Color);
    std::uint8_t* row = bitmap.ScanLine(run.Top);
    if (pen.Style != psDot) {
        FillPixels(row + std::size_t(run.Left) * bpp, bpp, std::size_t(run.Width()), word);
        return;
    }
    for (std::int64_t x = run.Left; x < run.Right; ++x)
        if ((x - origin.X + y - origin.Y) % 2 == 0)
            StorePixel(row + std::size_t(x) * bpp, bpp, word);
}

// The border of box with the pen: rows Top and Bottom - 1, columns Left and Right - 1.
void Frame(TBitmap& bitmap, const TPen& pen, const TBox& box) {
    const TPoint origin{int(box.Left), int(box.Top)};
    PenRun(bitmap, pen, origin, box.Top, box.Left, box.Right - 1);
    if (box.Bottom - 1 > box.Top)
        PenRun(bitmap, pen, origin, box.Bottom - 1, box.Left, box.Right - 1);
    const std::int64_t top = std::max<std::int64_t>(box.Top + 1, 0);
    const std::int64_t bottom = std::min<std::int64_t>(box.Bottom - 1, bitmap.Height());
    for (std::int64_t y = top; y < bottom; ++y) {
        PenRun(bitmap, pen, origin, y, box.Left, box.Left);
        if (box.Right - 1 > box.Left)
            PenRun(bitmap, pen, origin, y, box.Right - 1, box.Right - 1);
    }
}

// One segment of a line or polyline; returns the clipped rectangle it painted. A 1-pixel or
// dotted pen draws the Bresenham line without b; dotted means one pixel on, one off, counted
// along the line, and dotPhase carries the count from a to b. A wider solid pen paints the
// round-ended band of raster::WideLine.
TRect StrokeSegment(TBitmap& bitmap, const TPen& pen, TPoint a, TPoint b, int& dotPhase) {
    if (pen.Style == psClear)
        return {};
    const int bpp = bitmap.BytesPerPixel();
    const std::uint32_t word = PixelWord(pen.Color);
    TBox painted{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const auto addRun = [&](std::int64_t y, std::int64_t left, std::int64_t right) {
        painted = {std::min(painted.Left, left), std::min(painted.Top, y),
                   std::max(painted.Right, right + 1), std::max(painted.Bottom, y + 1)};
    };
    if (pen.Style == psDot || pen.Width <= 1) {
        const bool dotted = pen.Style == psDot;
        const int phase = dotPhase;
        raster::ThinLine(a, b, bitmap.BoundsRect(), [&](int x, int y, std::int64_t step) {
            if (dotted && (phase + step) % 2 != 0)
                return;
            StorePixel(bitmap.ScanLine(y) + std::size_t(x) * bpp, bpp, word);
            addRun(y, x, x);
        });
        const std::int64_t steps =
            std::max(std::llabs(std::int64_t(b.X) - a.X), std::llabs(std::int64_t(b.Y) - a.Y));
        dotPhase = int((phase + steps) % 2);
    } else {
        raster::WideLine(a, b, pen.Width, bitmap.BoundsRect(), [&](int y, int left, int right) {
            FillPixels(bitmap.ScanLine(y) + std::size_t(left) * bpp, bpp,
                       std::size_t(right - left + 1), word);
            addRun(y, left, right);
        });
    }
    return painted.IsEmpty() ? TRect{} : ClipTo(bitmap, painted);
}

TBox BoxOf(const TRect& rect) {
    return {rect.Left, rect.Top, rect.Right, rect.Bottom};
}

} // namespace

void TCanvas::FillRect(const TRect& rect) {
    FBitmap.Changed(FillRectUnnotified(rect));
}

TRect TCanvas::FillRectUnnotified(const TRect& rect) {
    const TRect area = Brush.Style() == bsClear ? TRect{} : ClipTo(FBitmap, rect);
    FillArea(FBitmap, Brush, area);
    return area;
}

// The border is one pixel wide whatever the pen width; a dotted border starts with a dot at
// the top-left corner.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    TBox box = Ordered(x1, y1, x2, y2);
    TRect touched;
    if (Pen.Style == psClear) {
        --box.Right;
        --box.Bottom;
        if (Brush.Style() != bsClear) {
            touched = ClipTo(FBitmap, box);
            FillArea(FBitmap, Brush, touched);
        }
    } else if (!box.IsEmpty()) {
        FillArea(FBitmap, Brush,
                 ClipTo(FBitmap, TBox{box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1}));
        Frame(FBitmap, Pen, box);
        touched = ClipTo(FBitmap, box);
    }
    FBitmap.Changed(touched);
}

// Inside test per row at pixel centres (raster::EllipseRow); the outline is every pixel of
// the figure with a 4-neighbour outside it, so it is closed and one pixel thin whatever the
// pen width, and dotted like the rectangle's border.
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    TBox box = Ordered(x1, y1, x2, y2);
    if (Pen.Style == psClear) {
        --box.Right;
        --box.Bottom;
    }
    const bool paints = Pen.Style != psClear || Brush.Style() != bsClear;
    const TRect touched = paints ? ClipTo(FBitmap, box) : TRect{};
    const TRect figure{int(box.Left), int(box.Top), int(box.Right), int(box.Bottom)};
    const TPoint origin{figure.Left, figure.Top};
    for (int y = touched.Top; y < touched.Bottom; ++y) {
        const raster::TSpan span = raster::EllipseRow(figure, y);
        if (span.IsEmpty())
            continue;
        if (Pen.Style == psClear) {
            BrushRun(FBitmap, Brush, y, span.Left, span.Right);
            continue;
        }
        // Columns inside both neighbouring rows' spans are not on the outline.
        const raster::TSpan above = raster::EllipseRow(figure, std::int64_t(y) - 1);
        const raster::TSpan below = raster::EllipseRow(figure, std::int64_t(y) + 1);
        const bool enclosed = !above.IsEmpty() && !below.IsEmpty();
        const std::int64_t innerLeft =
            enclosed ? std::max({above.Left, below.Left, span.Left + 1}) : span.Right + 1;
        const std::int64_t innerRight =
            enclosed ? std::min({above.Right, below.Right, span.Right - 1}) : span.Right;
        if (innerLeft > innerRight) {
            PenRun(FBitmap, Pen, origin, y, span.Left, span.Right);
            continue;
        }
        PenRun(FBitmap, Pen, origin, y, span.Left, innerLeft - 1);
        BrushRun(FBitmap, Brush, y, innerLeft, innerRight);
        PenRun(FBitmap, Pen, origin, y, innerRight + 1, span.Right);
    }
    FBitmap.Changed(touched);
}

void TCanvas::MoveTo(int x, int y) {
    FPenPos = {x, y};
    FDotPhase = 0;
}

void TCanvas::LineTo(int x, int y) {
    const TRect touched = StrokeSegment(FBitmap, Pen, FPenPos, {x, y}, FDotPhase);
    FPenPos = {x, y};
    FBitmap.Changed(touched);
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    TRect touched;
    int phase = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        touched = UnionRect(touched, StrokeSegment(FBitmap, Pen, points[i - 1], points[i], phase));
    FBitmap.Changed(touched);
}

void TCanvas::FloodFill(int x, int y, TColor color) {
    FloodFill(x, y, color, FBitmap.BoundsRect());
}

void TCanvas::FloodFill(int x, int y, TColor color, const TRect& within) {
    TRect touched;
    if (Brush.Style() != bsClear)
        touched = FloodFillSurface(FBitmap, x, y, KeyWord(color), PixelWord(Brush.Color()), within);
    FBitmap.Changed(touched);
}

TColor TCanvas::Pixels(int x, int y) const {
    return FBitmap.BoundsRect().Contains(x, y) ? FBitmap.GetPixel(x, y) : clInvalid;
}

void TCanvas::SetPixels(int x, int y, TColor color) {
    TRect touched;
    if (FBitmap.BoundsRect().Contains(x, y)) {
        FBitmap.PutPixel(x, y, color);
        touched = {x, y, x + 1, y + 1};
    }
    FBitmap.Changed(touched);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& src) {
    FBitmap.Changed(Blit(FBitmap, BoxOf(dest), source.Bitmap(), src, TKeyMode::Copy, NoKey, 0));
}

void TCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src, TColor color) {
    const TKeyMode mode = Brush.Style() == bsClear ? TKeyMode::Skip : TKeyMode::Replace;
    FBitmap.Changed(
        Blit(FBitmap, BoxOf(dest), bitmap, src, mode, KeyWord(color), PixelWord(Brush.Color())));
}

void TCanvas::Draw(int x, int y, const TBitmap& graphic) {
    const TBox dest{x, y, std::int64_t(x) + graphic.Width(), std::int64_t(y) + graphic.Height()};
    const TKeyMode mode = graphic.Transparent ? TKeyMode::Skip : TKeyMode::Copy;
    const std::uint32_t key = graphic.Transparent ? KeyWord(graphic.TransparentColor) : NoKey;
    FBitmap.Changed(Blit(FBitmap, dest, graphic, graphic.BoundsRect(), mode, key, 0));
}
