#pragma once
// TPolygonRegion: the even-odd inside test of a closed polygon, pixel by pixel.
//
// Pixel (x, y) is inside when a horizontal ray from its centre (x + 0.5, y + 0.5) crosses the
// outline an odd number of times. So along axis-parallel edges the pixels of a left or top
// edge are inside and those of a right or bottom edge are outside, exactly as a rectangle
// from (l, t) to (r, b) covers columns l..r-1 and rows t..b-1; slanted edges are rounded by
// the same centre rule.

#include "platform/Types.h"

class TBitmap;
class TCanvas;
class TTileCanvas;

#include <cstdint>
#include <span>
#include <vector>

class TPolygonRegion {
public:
    // The polygon through the points in order, closed from the last back to the first.
    explicit TPolygonRegion(std::span<const TPoint> points);

    bool Contains(int x, int y) const;
    // Sets inside[i] to 1 when Contains(x0 + i, y), else 0, in one pass
    // over the row's crossings.
    void Row(int y, int x0, std::span<std::uint8_t> inside) const;

private:
    std::vector<TPoint> FPoints;
};

// The free-form lift: every pixel of piece outside the even-odd polygon through points (in
// the piece's coordinates) becomes clKeyColor. With cutFrom, every pixel inside the shape
// then becomes clKeyColor on cutFrom at origin + (x, y), one pixel write each (so each
// notifies cutFrom's owner); writes outside cutFrom do nothing.
void MaskPolygon(TBitmap& piece, std::span<const TPoint> points, TCanvas* cutFrom, TPoint origin);
void MaskPolygon(TBitmap& piece, std::span<const TPoint> points, TTileCanvas* cutFrom,
                 TPoint origin);
