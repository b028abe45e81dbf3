#pragma once
// The canvas operations on any pixel target (PixelRows.h): TCanvas draws them on a TBitmap
// and TTileCanvas on a TTileSurface, with the same pixels. Each returns the rectangle the
// operation notifies; notifying is the canvas's.

#include "platform/Bitmap.h"
#include "platform/Box.h"
#include "platform/Canvas.h"
#include "platform/PixelRows.h"
#include "platform/PixelWord.h"
#include "platform/Raster.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

namespace drawing {

template <class Target> TRect Bounds(const Target& target) {
    return {0, 0, target.Width(), target.Height()};
}

template <class Target> TRect Clip(const Target& target, const TBox& box) {
    return ClipToSize(target.Width(), target.Height(), box);
}

// Repeats the first period bytes of row over its first total bytes.
inline void RepeatPrefix(std::uint8_t* row, std::size_t period, std::size_t total) {
    for (std::size_t filled = period; filled < total;) {
        const std::size_t n = std::min(filled, total - filled);
        std::memcpy(row + filled, row, n);
        filled += n;
    }
}

template <class Target>
void FillPixels(const Target& target, std::uint8_t* row, std::size_t count, std::uint32_t word) {
    if (count == 0)
        return;
    target.Store(row, word);
    RepeatPrefix(row, std::size_t(target.Bpp()), count * std::size_t(target.Bpp()));
}

// Paints columns left..right-1 of row y with word.
template <class Target>
void FillRun(Target& target, int y, int left, int right, std::uint32_t word) {
    for (int x = left; x < right;) {
        const TRowRun run = target.Write(x, y);
        const int count = std::min(run.Count, right - x);
        FillPixels(target, run.Data, std::size_t(count), word);
        x += count;
    }
}

// Rows area.Top + rows .. area.Bottom - 1 repeat the first rows rows of area.
template <class Target> void RepeatRows(Target& target, const TRect& area, int rows) {
    const std::size_t bpp = std::size_t(target.Bpp());
    for (int y = area.Top + rows; y < area.Bottom; ++y) {
        const int from = area.Top + (y - area.Top) % rows;
        for (int x = area.Left; x < area.Right;) {
            const TRowRun to = target.Write(x, y);
            const TConstRowRun source = std::as_const(target).Read(x, from);
            const int count = std::min({to.Count, source.Count, area.Right - x});
            std::memcpy(to.Data, source.Data, std::size_t(count) * bpp);
            x += count;
        }
    }
}

inline TBox Ordered(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

inline const TBitmap* UsablePattern(const TBrush& brush) {
    const TBitmap* pattern = brush.Bitmap();
    return pattern && pattern->Width() > 0 && pattern->Height() > 0 ? pattern : nullptr;
}

// Paints area (inside the target) with word: in each run one row built, then copied down.
template <class Target> void FillSolid(Target& target, const TRect& area, std::uint32_t word) {
    const std::size_t bpp = std::size_t(target.Bpp());
    for (int y = area.Top; y < area.Bottom;) {
        int rows = 0;
        for (int x = area.Left; x < area.Right;) {
            const TRowRun run = target.Write(x, y);
            const int count = std::min(run.Count, area.Right - x);
            rows = std::min(run.Rows, area.Bottom - y);
            FillPixels(target, run.Data, std::size_t(count), word);
            for (int r = 1; r < rows; ++r)
                std::memcpy(run.Data + std::size_t(r) * run.Stride, run.Data,
                            std::size_t(count) * bpp);
            x += count;
        }
        y += rows;
    }
}

// Paints area (inside the target) with the brush: one row built, then copied down; a pattern
// gets one row built in place per pattern row, and those are copied down.
template <class Target> void FillArea(Target& target, const TBrush& brush, const TRect& area) {
    if (area.IsEmpty() || brush.Style() == bsClear)
        return;
    const TBitmap* pattern = UsablePattern(brush);
    if (!pattern) {
        FillSolid(target, area, PixelWord(brush.Color()));
        return;
    }
    const std::size_t bpp = std::size_t(target.Bpp());
    const int pw = pattern->Width();
    const int ph = pattern->Height();
    const std::size_t pbpp = std::size_t(pattern->BytesPerPixel());
    const int rows = int(std::min<std::int64_t>(ph, area.Height()));
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* source = pattern->ScanLine((area.Top + r) % ph);
        for (int x = area.Left; x < area.Right;) {
            const TRowRun run = target.Write(x, area.Top + r);
            const int count = std::min(run.Count, area.Right - x);
            const int period = std::min(pw, count);
            for (int i = 0; i < period; ++i)
                target.Store(run.Data + std::size_t(i) * bpp,
                             LoadPixel(source + std::size_t((x + i) % pw) * pbpp));
            RepeatPrefix(run.Data, std::size_t(period) * bpp, std::size_t(count) * bpp);
            x += count;
        }
    }
    RepeatRows(target, area, rows);
}

// Paints columns left..right of row y with the brush, clipped to the target.
template <class Target>
void BrushRun(Target& target, const TBrush& brush, std::int64_t y, std::int64_t left,
              std::int64_t right) {
    FillArea(target, brush, Clip(target, TBox{left, y, right + 1, y + 1}));
}

// Paints columns left..right of row y with the pen, clipped to the target. A dotted pen
// paints the pixels whose distance from origin, x + y, is even: along a rectangle's border
// this is one on, one off all the way round.
template <class Target>
void PenRun(Target& target, const TPen& pen, TPoint origin, std::int64_t y, std::int64_t left,
            std::int64_t right) {
    const TRect run = Clip(target, TBox{left, y, right + 1, y + 1});
    if (run.IsEmpty())
        return;
    const std::uint32_t word = PixelWord(pen.Color);
    if (pen.Style != psDot) {
        FillRun(target, run.Top, run.Left, run.Right, word);
        return;
    }
    auto row = target.Cursor(run.Top);
    for (std::int64_t x = run.Left; x < run.Right; ++x)
        if ((x - origin.X + y - origin.Y) % 2 == 0)
            row.Store(int(x), word);
}

// The border of box with the pen: rows Top and Bottom - 1, columns Left and Right - 1.
template <class Target> void Frame(Target& target, const TPen& pen, const TBox& box) {
    const TPoint origin{int(box.Left), int(box.Top)};
    PenRun(target, pen, origin, box.Top, box.Left, box.Right - 1);
    if (box.Bottom - 1 > box.Top)
        PenRun(target, pen, origin, box.Bottom - 1, box.Left, box.Right - 1);
    const std::int64_t top = std::max<std::int64_t>(box.Top + 1, 0);
    const std::int64_t bottom = std::min<std::int64_t>(box.Bottom - 1, target.Height());
    for (std::int64_t y = top; y < bottom; ++y) {
        PenRun(target, pen, origin, y, box.Left, box.Left);
        if (box.Right - 1 > box.Left)
            PenRun(target, pen, origin, y, box.Right - 1, box.Right - 1);
    }
}

// One segment of a line or polyline; returns the clipped rectangle it painted. A 1-pixel or
// dotted pen draws the Bresenham line without b; dotted means one pixel on, one off, counted
// along the line, and dotPhase carries the count from a to b. A wider solid pen paints the
// round-ended band of raster::WideLine.
template <class Target>
TRect StrokeSegment(Target& target, const TPen& pen, TPoint a, TPoint b, int& dotPhase) {
    if (pen.Style == psClear)
        return {};
    const std::uint32_t word = PixelWord(pen.Color);
    TBox painted{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const auto addRun = [&](std::int64_t y, std::int64_t left, std::int64_t right) {
        painted = {std::min(painted.Left, left), std::min(painted.Top, y),
                   std::max(painted.Right, right + 1), std::max(painted.Bottom, y + 1)};
    };
    if (pen.Style == psDot || pen.Width <= 1) {
        const bool dotted = pen.Style == psDot;
        const int phase = dotPhase;
        raster::ThinLine(a, b, Bounds(target), [&](int x, int y, std::int64_t step) {
            if (dotted && (phase + step) % 2 != 0)
                return;
            target.Store(target.Write(x, y).Data, word);
            addRun(y, x, x);
        });
        const std::int64_t steps =
            std::max(std::llabs(std::int64_t(b.X) - a.X), std::llabs(std::int64_t(b.Y) - a.Y));
        dotPhase = int((phase + steps) % 2);
    } else {
        raster::WideLine(a, b, pen.Width, Bounds(target), [&](int y, int left, int right) {
            FillRun(target, y, left, right + 1, word);
            addRun(y, left, right);
        });
    }
    return painted.IsEmpty() ? TRect{} : Clip(target, painted);
}

template <class Target> TRect FillRect(Target& target, const TBrush& brush, const TRect& rect) {
    const TRect area = brush.Style() == bsClear
                           ? TRect{}
                           : Clip(target, TBox{rect.Left, rect.Top, rect.Right, rect.Bottom});
    FillArea(target, brush, area);
    return area;
}

// The border is one pixel wide whatever the pen width; a dotted border starts with a dot at
// the top-left corner.
template <class Target>
TRect Rectangle(Target& target, const TPen& pen, const TBrush& brush, int x1, int y1, int x2,
                int y2) {
    TBox box = Ordered(x1, y1, x2, y2);
    TRect touched;
    if (pen.Style == psClear) {
        --box.Right;
        --box.Bottom;
        if (brush.Style() != bsClear) {
            touched = Clip(target, box);
            FillArea(target, brush, touched);
        }
    } else if (!box.IsEmpty()) {
        FillArea(target, brush,
                 Clip(target, TBox{box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1}));
        Frame(target, pen, box);
        touched = Clip(target, box);
    }
    return touched;
}

// Inside test per row at pixel centres (raster::EllipseRow); the outline is every pixel of
// the figure with a 4-neighbour outside it, so it is closed and one pixel thin whatever the
// pen width, and dotted like the rectangle's border.
template <class Target>
TRect Ellipse(Target& target, const TPen& pen, const TBrush& brush, int x1, int y1, int x2,
              int y2) {
    TBox box = Ordered(x1, y1, x2, y2);
    if (pen.Style == psClear) {
        --box.Right;
        --box.Bottom;
    }
    const bool paints = pen.Style != psClear || brush.Style() != bsClear;
    const TRect touched = paints ? Clip(target, box) : TRect{};
    const TRect figure{int(box.Left), int(box.Top), int(box.Right), int(box.Bottom)};
    const TPoint origin{figure.Left, figure.Top};
    for (int y = touched.Top; y < touched.Bottom; ++y) {
        const raster::TSpan span = raster::EllipseRow(figure, y);
        if (span.IsEmpty())
            continue;
        if (pen.Style == psClear) {
            BrushRun(target, brush, y, span.Left, span.Right);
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
            PenRun(target, pen, origin, y, span.Left, span.Right);
            continue;
        }
        PenRun(target, pen, origin, y, span.Left, innerLeft - 1);
        BrushRun(target, brush, y, innerLeft, innerRight);
        PenRun(target, pen, origin, y, innerRight + 1, span.Right);
    }
    return touched;
}

// Consecutive segments through the points, the dotted pattern running on from each to the
// next.
template <class Target>
TRect Polyline(Target& target, const TPen& pen, std::span<const TPoint> points) {
    TRect touched;
    int phase = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        touched = UnionRect(touched, StrokeSegment(target, pen, points[i - 1], points[i], phase));
    return touched;
}

template <class Target> TColor Pixel(const Target& target, int x, int y) {
    if (!Bounds(target).Contains(x, y))
        return clInvalid;
    return WordColor(target.Load(target.Read(x, y).Data));
}

template <class Target> TRect SetPixel(Target& target, int x, int y, TColor color) {
    if (!Bounds(target).Contains(x, y))
        return {};
    target.Store(target.Write(x, y).Data, PixelWord(color));
    return {x, y, x + 1, y + 1};
}

} // namespace drawing
