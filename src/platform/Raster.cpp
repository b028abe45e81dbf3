#include "platform/Raster.h"

#include <cmath>
#include <limits>

namespace raster {
namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// Inside this range the exact distance test below cannot overflow 128 bits.
constexpr std::int64_t ExactLimit = std::int64_t(1) << 29;

std::int64_t FloorToInt(double v) {
    return std::int64_t(std::floor(v));
}

// Exact test of the wide pen. An odd width W centres the band on the pixels the segment
// runs through: a pixel belongs when its integer coordinate lies within W / 2 of the
// segment, so a dot of width 5 spans columns -2..2. An even width centres it on their
// corners: the pixel's centre (x + 0.5, y + 0.5) is measured instead, so a dot of width 20
// spans columns -10..9, exactly 20 pixels. The test runs on doubled coordinates, where
// both cases are integers.
class TBand {
public:
    TBand(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, int width)
        : FAx(ax), FAy(ay), FBx(bx), FBy(by), FDx(bx - ax), FDy(by - ay), FOffset(1 - width % 2),
          FWidth2(i128(width) * width), FLength2(i128(FDx) * FDx + i128(FDy) * FDy) {}

    bool Contains(std::int64_t x, std::int64_t y) const {
        const std::int64_t px = 2 * (x - FAx) + FOffset;
        const std::int64_t py = 2 * (y - FAy) + FOffset;
        const i128 along = i128(px) * FDx + i128(py) * FDy;
        if (along <= 0)
            return Near(px, py);
        if (along >= 2 * FLength2)
            return Near(2 * (x - FBx) + FOffset, 2 * (y - FBy) + FOffset);
        const i128 cross = i128(px) * FDy - i128(py) * FDx;
        return u128(cross * cross) <= u128(FWidth2) * u128(FLength2);
    }

    // A superset of the row's columns, at most a couple of pixels too wide on each side.
    TSpan Approximate(std::int64_t y) const {
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        const double radius2 = double(FWidth2) / 4;
        // Even widths measure from pixel centres: shift the row and the result by half.
        const double half = 0.5 * double(FOffset);
        const auto disc = [&](std::int64_t cx, std::int64_t cy) {
            const double oy = double(y - cy) + half;
            const double q = radius2 - oy * oy;
            if (q >= 0) {
                lo = std::min(lo, double(cx) - std::sqrt(q));
                hi = std::max(hi, double(cx) + std::sqrt(q));
            }
        };
        disc(FAx, FAy);
        disc(FBx, FBy);
        if (FLength2 != 0) {
            // The part between the ends: 0 <= (p - a).d <= |d|^2 and |(p - a) x d| <= r |d|.
            const double oy = double(y - FAy) + half;
            const double dx = double(FDx);
            const double dy = double(FDy);
            const double length = std::sqrt(double(FLength2));
            const double reach = std::sqrt(radius2) * length;
            double sLo = -std::numeric_limits<double>::infinity();
            double sHi = -sLo;
            bool empty = false;
            if (FDx != 0) {
                const double t0 = -oy * dy / dx;
                const double t1 = (double(FLength2) - oy * dy) / dx;
                sLo = std::max(sLo, std::min(t0, t1));
                sHi = std::min(sHi, std::max(t0, t1));
            } else {
                const i128 along = i128(y - FAy) * FDy;
                empty = along < 0 || along > FLength2;
            }
            if (FDy != 0) {
                const double c0 = (oy * dx - reach) / dy;
                const double c1 = (oy * dx + reach) / dy;
                sLo = std::max(sLo, std::min(c0, c1) - 1);
                sHi = std::min(sHi, std::max(c0, c1) + 1);
            } else {
                empty = empty || u128(4) * u128(i128(y - FAy) * (y - FAy)) > u128(FWidth2);
            }
            if (!empty && sLo <= sHi + 2) {
                lo = std::min(lo, double(FAx) + sLo - 1);
                hi = std::max(hi, double(FAx) + sHi + 1);
            }
        }
        if (lo > hi)
            return {};
        return {FloorToInt(lo - half) - 1, FloorToInt(hi - half) + 2};
    }

private:
    // (px, py) in doubled coordinates: within W / 2 when px^2 + py^2 <= W^2.
    bool Near(std::int64_t px, std::int64_t py) const {
        return u128(i128(px) * px + i128(py) * py) <= u128(FWidth2);
    }

    std::int64_t FAx, FAy, FBx, FBy, FDx, FDy, FOffset;
    i128 FWidth2;
    i128 FLength2;
};

// Cuts the segment to box (Liang-Barsky) with the new ends rounded; false when it misses.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double left, double top,
                 double right, double bottom) {
    double t0 = 0;
    double t1 = 1;
    const double dx = bx - ax;
    const double dy = by - ay;
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!edge(-dx, ax - left) || !edge(dx, right - ax) || !edge(-dy, ay - top) ||
        !edge(dy, bottom - ay))
        return false;
    const double nax = std::round(ax + t0 * dx);
    const double nay = std::round(ay + t0 * dy);
    bx = std::round(ax + t1 * dx);
    by = std::round(ay + t1 * dy);
    ax = nax;
    ay = nay;
    return true;
}

} // namespace

void WideLine(TPoint a, TPoint b, int width, const TRect& clip,
              const std::function<void(int y, int left, int right)>& span) {
    if (clip.IsEmpty() || width < 0)
        return;
    // Wider pens are clamped; such a band covers any bitmap near it anyway.
    width = std::min<int>(width, int(ExactLimit / 2));
    const std::int64_t reach = (std::int64_t(width) + 1) / 2;
    double ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
    const auto far = [](double v) { return std::abs(v) > double(ExactLimit); };
    if (far(ax) || far(ay) || far(bx) || far(by)) {
        // Only a segment reaching far beyond any bitmap gets here; its rounded piece near
        // the clip keeps the exact test within range.
        const double margin = double(reach) + 2;
        if (!ClipSegment(ax, ay, bx, by, clip.Left - margin, clip.Top - margin, clip.Right + margin,
                         clip.Bottom + margin))
            return;
    }
    const TBand band(std::int64_t(ax), std::int64_t(ay), std::int64_t(bx), std::int64_t(by), width);
    const std::int64_t top =
        std::max<std::int64_t>(clip.Top, std::int64_t(std::min(ay, by)) - reach);
    const std::int64_t bottom =
        std::min<std::int64_t>(clip.Bottom - 1, std::int64_t(std::max(ay, by)) + reach);
    for (std::int64_t y = top; y <= bottom; ++y) {
        const TSpan wide = band.Approximate(y);
        if (wide.IsEmpty())
            continue;
        std::int64_t left = std::max<std::int64_t>(wide.Left, clip.Left);
        std::int64_t right = std::min<std::int64_t>(wide.Right, clip.Right - 1);
        while (left <= right && !band.Contains(left, y))
            ++left;
        while (right >= left && !band.Contains(right, y))
            --right;
        if (left <= right)
            span(int(y), int(left), int(right));
    }
}

TSpan EllipseRow(const TRect& box, std::int64_t y) {
    const std::int64_t w = box.Width();
    const std::int64_t h = box.Height();
    if (w <= 0 || h <= 0 || y < box.Top || y >= box.Bottom)
        return {};
    // With dx = 2x + 1 - (left + right) and dy likewise, the centre is inside when
    // dx^2 h^2 + dy^2 w^2 <= w^2 h^2, i.e. dx^2 h^2 <= w^2 (h^2 - dy^2). dx runs over the
    // values of the parity of w - 1 from -(w - 1) to w - 1.
    const std::int64_t dy = 2 * y + 1 - (std::int64_t(box.Top) + box.Bottom);
    std::int64_t d = w - 1;
    if (std::llabs(dy) > 1) {
        const u128 limit = u128(w) * u128(w) * (u128(h) * u128(h) - u128(i128(dy) * dy));
        const auto fits = [&](std::int64_t c) {
            return u128(c) * u128(c) * u128(h) * u128(h) <= limit;
        };
        const double ratio = double(dy) / double(h);
        d = std::min<std::int64_t>(
            w - 1, std::int64_t(double(w) * std::sqrt(std::max(0.0, 1 - ratio * ratio))));
        if ((w - 1 - d) % 2 != 0)
            --d;
        while (d + 2 <= w - 1 && fits(d + 2))
            d += 2;
        while (d >= 0 && !fits(d))
            d -= 2;
        // Very thin figures keep their middle pixels, so every row of the box has some.
        d = std::max(d, (w - 1) % 2);
    }
    const std::int64_t twice = std::int64_t(box.Left) + box.Right - 1;
    return {(twice - d) / 2, (twice + d) / 2};
}

} // namespace raster
