#include "platform/Region.h"

#include "platform/TileCanvas.h"

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <algorithm>

namespace {

// The first column whose centre lies at or right of where the edge a-b crosses the line
// through the centres of row y; false when the edge does not cross it. Vertices have integer
// coordinates and the line lies at y + 0.5, so no vertex is ever on it. A centre exactly on
// a slanted edge counts as right of it, so such pixels are inside along left edges and
// outside along right ones, as with axis-parallel edges. Exact arithmetic: with the edge
// oriented downwards (dy > 0) the crossing is at X = a.x + (y + 0.5 - a.y) dx / dy, and
// column x counts when x + 0.5 >= X, that is
// x >= ((2 a.x - 1) dy + (2 y + 1 - 2 a.y) dx) / (2 dy).
bool Crossing(TPoint a, TPoint b, int y, std::int64_t& column) {
    if ((a.Y <= y) == (b.Y <= y))
        return false;
    if (a.Y > b.Y)
        std::swap(a, b);
    const std::int64_t dx = std::int64_t(b.X) - a.X;
    const std::int64_t dy = std::int64_t(b.Y) - a.Y;
    const __int128 numerator = __int128(2 * std::int64_t(a.X) - 1) * dy +
                               __int128(2 * std::int64_t(y) + 1 - 2 * std::int64_t(a.Y)) * dx;
    const __int128 denominator = __int128(2) * dy;
    __int128 quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator > 0)
        ++quotient;
    column = std::int64_t(quotient);
    return true;
}

} // namespace

TPolygonRegion::TPolygonRegion(std::span<const TPoint> points)
    : FPoints(points.begin(), points.end()) {}

bool TPolygonRegion::Contains(int x, int y) const {
    bool inside = false;
    std::int64_t column = 0;
    for (std::size_t i = 0; i < FPoints.size(); ++i) {
        const TPoint& next = FPoints[(i + 1) % FPoints.size()];
        if (Crossing(FPoints[i], next, y, column) && column <= x)
            inside = !inside;
    }
    return inside;
}

void TPolygonRegion::Row(int y, int x0, std::span<std::uint8_t> inside) const {
    std::fill(inside.begin(), inside.end(), std::uint8_t(0));
    std::vector<std::int64_t> columns;
    std::int64_t column = 0;
    for (std::size_t i = 0; i < FPoints.size(); ++i) {
        const TPoint& next = FPoints[(i + 1) % FPoints.size()];
        if (Crossing(FPoints[i], next, y, column))
            columns.push_back(column);
    }
    // A closed outline crosses every row an even number of times; pairs bound the inside.
    std::sort(columns.begin(), columns.end());
    const std::int64_t end = std::int64_t(x0) + std::int64_t(inside.size());
    for (std::size_t i = 0; i + 1 < columns.size(); i += 2) {
        const std::int64_t left = std::max<std::int64_t>(columns[i], x0);
        const std::int64_t right = std::min(columns[i + 1], end);
        if (left < right)
            std::fill(inside.begin() + (left - x0), inside.begin() + (right - x0), std::uint8_t(1));
    }
}

namespace {

template <class Canvas>
void MaskPolygonOn(TBitmap& piece, std::span<const TPoint> points, Canvas* cutFrom, TPoint origin) {
    const TPolygonRegion shape(points);
    std::vector<std::uint8_t> inside(std::size_t(std::max(piece.Width(), 0)));
    for (int y = 0; y < piece.Height(); ++y) {
        shape.Row(y, 0, inside);
        for (int x = 0; x < piece.Width(); ++x) {
            if (!inside[std::size_t(x)])
                piece.PutPixel(x, y, clKeyColor);
            else if (cutFrom)
                cutFrom->SetPixels(origin.X + x, origin.Y + y, clKeyColor);
        }
    }
}

} // namespace

void MaskPolygon(TBitmap& piece, std::span<const TPoint> points, TCanvas* cutFrom, TPoint origin) {
    MaskPolygonOn(piece, points, cutFrom, origin);
}

void MaskPolygon(TBitmap& piece, std::span<const TPoint> points, TTileCanvas* cutFrom,
                 TPoint origin) {
    MaskPolygonOn(piece, points, cutFrom, origin);
}
