/*
 * Paints a rectangle or ellipse row by row, as horizontal runs of outline and fill.
 * DrawOutlinedFigure first collects the figure's span on each row, then narrows it by the
 * half-widths of a disc to find the inside; the rest of the span is outline. PaintRun clips and
 * stores the runs, and Changed is called once per figure.
 */
#include "tools/FigureOutline.h"

#include "platform/PixelWord.h"
#include "platform/Raster.h"
#include "platform/TileSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using raster::TSpan;

// Half the width of the disc of radius r at each row offset -r..r, from exact integer
// square roots.
std::vector<std::int64_t> DiscHalfWidths(int r) {
    std::vector<std::int64_t> half(std::size_t(2 * r + 1));
    for (int dy = -r; dy <= r; ++dy) {
        const std::int64_t square = std::int64_t(r) * r - std::int64_t(dy) * dy;
        // The floating-point root is only a first guess; the loops below settle it on the largest
        // h with h * h <= square. For r = 2 the squares 0, 3, 4, 3, 0 give half-widths 0, 1, 2, 1,
        // 0.
        auto h = std::int64_t(std::sqrt(double(square)));
        while (h * h > square)
            --h;
        while ((h + 1) * (h + 1) <= square)
            ++h;
        half[std::size_t(dy + r)] = h;
    }
    return half;
}

void PaintRun(TTileSurface& surface, int y, std::int64_t left, std::int64_t right,
              std::uint32_t word) {
    left = std::max<std::int64_t>(left, 0);
    right = std::min<std::int64_t>(right, surface.Width() - 1);
    if (left > right)
        return;
    auto row = surface.Cursor(y);
    for (std::int64_t x = left; x <= right; ++x)
        row.Store(int(x), word);
}

} // namespace

TRect DrawOutlinedFigure(TTileSurface& bitmap, TFigureShape shape, const TRect& box, int width,
                         TColor outline, std::optional<TColor> fill) {
    const TRect figure{std::min(box.Left, box.Right), std::min(box.Top, box.Bottom),
                       std::max(box.Left, box.Right), std::max(box.Top, box.Bottom)};
    // Only painting is clipped; the spans come from the whole figure, so no outline appears where
    // the surface cuts it off.
    const TRect touched = IntersectRect(figure, bitmap.BoundsRect());
    if (touched.IsEmpty() || width < 1) {
        bitmap.Changed({});
        return {};
    }
    // The spans of every row the outline test may look at: the touched rows and width more
    // on each side; rows outside the figure are empty.
    const std::int64_t first = std::int64_t(touched.Top) - width;
    const std::int64_t last = std::int64_t(touched.Bottom) - 1 + width;
    // Touched rows 10..19 with width 3 need rows 7..22, 16 spans, which keeps y + dy - first in
    // range below.
    std::vector<TSpan> spans(std::size_t(last - first + 1));
    for (std::int64_t y = first; y <= last; ++y) {
        if (y < figure.Top || y >= figure.Bottom)
            continue;
        spans[std::size_t(y - first)] = shape == TFigureShape::Rectangle
                                            ? TSpan{figure.Left, std::int64_t(figure.Right) - 1}
                                            : raster::EllipseRow(figure, y);
    }
    const std::vector<std::int64_t> half = DiscHalfWidths(width);
    const std::uint32_t outlineWord = PixelWord(outline);
    const std::uint32_t fillWord = PixelWord(fill.value_or(outline));
    for (int y = touched.Top; y < touched.Bottom; ++y) {
        const TSpan span = spans[std::size_t(y - first)];
        if (span.IsEmpty())
            continue;
        // The inside: pixels whose whole disc of radius width lies within the figure.
        TSpan inside{span.Left, span.Right};
        for (int dy = -width; dy <= width && !inside.IsEmpty(); ++dy) {
            const TSpan row = spans[std::size_t(y + dy - first)];
            const std::int64_t h = half[std::size_t(dy + width)];
            // An empty row pushes Left past Right and ends the loop, making the whole span
            // outline. With width 1 and columns 0..4 on all three rows, h is 0, 1, 0 and the
            // inside becomes 1..3.
            inside.Left = std::max(inside.Left, row.IsEmpty() ? inside.Right + 1 : row.Left + h);
            inside.Right = std::min(inside.Right, row.Right - h);
        }
        if (inside.IsEmpty()) {
            PaintRun(bitmap, y, span.Left, span.Right, outlineWord);
            continue;
        }
        PaintRun(bitmap, y, span.Left, inside.Left - 1, outlineWord);
        // Without a fill the inside keeps the pixels it had.
        if (fill)
            PaintRun(bitmap, y, inside.Left, inside.Right, fillWord);
        PaintRun(bitmap, y, inside.Right + 1, span.Right, outlineWord);
    }
    bitmap.Changed(touched);
    return touched;
}
