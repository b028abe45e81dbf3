#include "document/SelectionMask.h"

#include "platform/Region.h"

#include <algorithm>
#include <climits>
#include <cstring>

TSelectionMask::TSelectionMask(int width, int height)
    : FWidth(std::max(width, 0)), FHeight(std::max(height, 0)),
      FBits(std::size_t(FWidth) * std::size_t(FHeight), 0) {}

TSelectionMask TSelectionMask::FromRect(int width, int height, const TRect& rect) {
    TSelectionMask mask(width, height);
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, mask.FHeight); ++y)
        mask.SelectRun(y, rect.Left, rect.Right);
    return mask;
}

TSelectionMask TSelectionMask::FromPolygon(int width, int height, std::span<const TPoint> points) {
    TSelectionMask mask(width, height);
    if (points.empty() || mask.FWidth == 0)
        return mask;
    const TPolygonRegion region(points);
    const auto [minY, maxY] = std::ranges::minmax(points, {}, &TPoint::Y);
    for (int y = std::max(minY.Y, 0); y < std::min(maxY.Y + 1, mask.FHeight); ++y) {
        region.Row(y, 0, std::span(mask.Row(y), std::size_t(mask.FWidth)));
    }
    mask.FindBounds();
    return mask;
}

void TSelectionMask::SelectRun(int y, int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, FWidth);
    if (y < 0 || y >= FHeight || x0 >= x1)
        return;
    std::memset(Row(y) + x0, 1, std::size_t(x1 - x0));
    FBounds = UnionRect(FBounds, {x0, y, x1, y + 1});
}

void TSelectionMask::Combine(const TSelectionMask& other, TSelectMode mode) {
    for (int y = 0; y < FHeight; ++y) {
        std::uint8_t* row = Row(y);
        const bool inside = y < other.FHeight;
        for (int x = 0; x < FWidth; ++x) {
            const bool theirs = inside && x < other.FWidth && other.Row(y)[x] != 0;
            switch (mode) {
            case TSelectMode::Replace:
                row[x] = theirs;
                break;
            case TSelectMode::Add:
                row[x] = row[x] | std::uint8_t(theirs);
                break;
            case TSelectMode::Subtract:
                row[x] = row[x] & std::uint8_t(!theirs);
                break;
            case TSelectMode::Intersect:
                row[x] = row[x] & std::uint8_t(theirs);
                break;
            }
        }
    }
    FindBounds();
}

void TSelectionMask::Invert() {
    for (std::uint8_t& bit : FBits)
        bit ^= 1;
    FindBounds();
}

TSelectionMask TSelectionMask::Moved(int dx, int dy) const {
    TSelectionMask moved(FWidth, FHeight);
    for (int y = FBounds.Top; y < FBounds.Bottom; ++y)
        ForEachRun(y, [&](int x0, int x1) {
            moved.SelectRun(y + dy, int(std::int64_t(x0) + dx), int(std::int64_t(x1) + dx));
        });
    return moved;
}

void TSelectionMask::FindBounds() {
    TRect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    bool any = false;
    for (int y = 0; y < FHeight; ++y) {
        const std::uint8_t* row = Row(y);
        const std::uint8_t* end = row + FWidth;
        const std::uint8_t* first = std::find(row, end, std::uint8_t(1));
        if (first == end)
            continue;
        const std::uint8_t* last = std::find(std::make_reverse_iterator(end),
                                             std::make_reverse_iterator(first), std::uint8_t(1))
                                       .base();
        any = true;
        bounds.Left = std::min(bounds.Left, int(first - row));
        bounds.Right = std::max(bounds.Right, int(last - row));
        bounds.Top = std::min(bounds.Top, y);
        bounds.Bottom = y + 1;
    }
    FBounds = any ? bounds : TRect{};
}
