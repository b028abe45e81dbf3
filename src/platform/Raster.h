#pragma once
// Geometry of the canvas figures as pixels and row spans; no pixel storage here. Every
// routine visits only what lies inside its clip rectangle, so a figure far larger than the
// bitmap costs no more than the bitmap's rows or columns.

#include "platform/Types.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace raster {

// Inclusive column range of one row; empty when Left > Right.
struct TSpan {
    std::int64_t Left = 1;
    std::int64_t Right = 0;
    bool IsEmpty() const { return Left > Right; }
};

// A 1-pixel line from a to b with b itself left out (Bresenham, ties rounded towards b):
// calls plot(x, y, step) for each of its pixels inside clip, step counting from 0 at a.
template <class Plot> void ThinLine(TPoint a, TPoint b, const TRect& clip, Plot&& plot) {
    using i128 = __int128;
    const std::int64_t dx = std::int64_t(b.X) - a.X;
    const std::int64_t dy = std::int64_t(b.Y) - a.Y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // Walk along the major axis u; the minor axis v follows by rounding.
    const std::int64_t du = xMajor ? dx : dy;
    const std::int64_t dv = xMajor ? dy : dx;
    const std::int64_t au = std::llabs(du);
    const std::int64_t av = std::llabs(dv);
    if (au == 0)
        return;
    const std::int64_t su = du > 0 ? 1 : -1;
    const std::int64_t sv = dv >= 0 ? 1 : -1;
    const std::int64_t u0 = xMajor ? a.X : a.Y;
    const std::int64_t v0 = xMajor ? a.Y : a.X;
    const std::int64_t uMin = xMajor ? clip.Left : clip.Top;
    const std::int64_t uMax = (xMajor ? clip.Right : clip.Bottom) - 1;
    const std::int64_t vMin = xMajor ? clip.Top : clip.Left;
    const std::int64_t vMax = (xMajor ? clip.Bottom : clip.Right) - 1;

    // Steps whose major coordinate lies inside the clip.
    std::int64_t first = su > 0 ? uMin - u0 : u0 - uMax;
    std::int64_t last = su > 0 ? uMax - u0 : u0 - uMin;
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, au - 1);
    if (first > last)
        return;
    // Minor offset at step i is floor((2 i av + au) / (2 au)); num keeps the remainder.
    const i128 start = i128(2) * first * av + au;
    std::int64_t k = std::int64_t(start / (2 * au));
    std::int64_t num = std::int64_t(start - i128(k) * 2 * au);
    for (std::int64_t i = first; i <= last; ++i) {
        const std::int64_t u = u0 + su * i;
        const std::int64_t v = v0 + sv * k;
        if (v >= vMin && v <= vMax) {
            if (xMajor)
                plot(int(u), int(v), i);
            else
                plot(int(v), int(u), i);
        }
        num += 2 * av;
        if (num >= 2 * au) {
            num -= 2 * au;
            ++k;
        }
    }
}

// The band of pixels within width / 2 (inclusive) of the segment a-b, exactly width pixels
// across: a stroke with round ends, a round dot when a == b. Odd widths measure from the
// pixels' integer coordinates, even widths from their centres (see TBand). Calls span(y, left,
// right) for each row of it inside clip, columns inclusive.
void WideLine(TPoint a, TPoint b, int width, const TRect& clip,
              const std::function<void(int y, int left, int right)>& span);

// The row y of the ellipse inscribed in box: the pixels whose centre (x + 0.5, y + 0.5)
// lies inside or on the ellipse through the box's edges. So that the figure touches all
// four sides of its box however thin it is, the middle row (or two) spans the whole box
// and every other row keeps at least its middle pixel (or two).
TSpan EllipseRow(const TRect& box, std::int64_t y);

} // namespace raster
