#include "platform/Coverage.h"

#include "platform/Errors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

// Positions are in 1/256 pixel from the surface's origin, so pixel x spans x * 256 to
// (x + 1) * 256. Each pixel row is measured on 16 rows through the middles of its sixteenths;
// on each, a shape gives the interval of the row inside it (convex shapes) or the part
// between two intervals (outlines), rounded to whole 1/256 towards the inside of what is
// painted.

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr int Shift = 8;
constexpr std::int64_t Unit = std::int64_t(1) << Shift;
constexpr int SubRows = 16;
constexpr std::int64_t SubRowStep = Unit / SubRows;
// The most radii a soft shape is the mean of.
constexpr int MaxRadii = 64;

// floor(sqrt(n)), exact: the estimate only saves steps of the corrections.
std::int64_t FloorSqrt(std::uint64_t n) {
    auto root = std::uint64_t(std::sqrt(double(n)));
    while (root > 0 && root * root > n)
        --root;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    return std::int64_t(root);
}

std::int64_t FloorSqrt(u128 n) {
    if (n >> 62 == 0)
        return FloorSqrt(std::uint64_t(n));
    auto root = u128(std::sqrt(double(n)));
    while (root > 0 && root * root > n)
        --root;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    return std::int64_t(root);
}

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {
    return -FloorDiv(-n, d);
}

i128 FloorDiv128(i128 n, i128 d) {
    const i128 q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

// A closed interval of a row, empty when Left > Right.
struct TInterval {
    std::int64_t Left = 1;
    std::int64_t Right = 0;
    bool IsEmpty() const { return Left > Right; }
    void Hull(const TInterval& other) {
        if (other.IsEmpty())
            return;
        if (IsEmpty()) {
            *this = other;
            return;
        }
        Left = std::min(Left, other.Left);
        Right = std::max(Right, other.Right);
    }
};

TInterval Meet(const TInterval& a, const TInterval& b) {
    return {std::max(a.Left, b.Left), std::min(a.Right, b.Right)};
}

// The pixels of a row of the shape's box, summing what each interval covers of every pixel:
// an interval adds a step at each end to a table of differences, so each costs the same
// whatever its length. The pixels whose difference was touched are marked, and the row's
// sums come out of a pass from mark to mark, each stretch between two marks of one value:
// the hole of an outline costs nothing, the inside of a band one fill.
class TRowSums {
public:
    TRowSums(int left, int right) : FLeft(left), FCount(right - left) {
        try {
            FDifferences.assign(std::size_t(FCount) + 2, 0);
            FMarks.assign((std::size_t(FCount) + 2 + 63) / 64, 0);
            FValues.resize(std::size_t(FCount));
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
    }

    // Adds weight times the part of each pixel inside [left, right] (1/256 positions).
    void Add(std::int64_t left, std::int64_t right, int weight) {
        const std::int64_t origin = std::int64_t(FLeft) * Unit;
        left = std::clamp<std::int64_t>(left - origin, 0, std::int64_t(FCount) * Unit);
        right = std::clamp<std::int64_t>(right - origin, 0, std::int64_t(FCount) * Unit);
        if (left >= right)
            return;
        Step(right, weight);
        Step(left, -weight);
    }

    // Turns the sums of the row into coverage, full standing for 255, and adds the row's runs
    // to coverage; then the sums start again at 0.
    void Flush(TCoverage& coverage, int y, std::int64_t full) {
        std::int64_t sum = 0;
        // The first pixel of the stretch of non-zero sums being gathered, or -1; the pixels
        // before filled are in the values, and those from it to the next mark are value.
        int start = -1;
        int filled = 0;
        std::uint8_t value = 0;
        for (std::size_t word = 0; word < FMarks.size(); ++word)
            for (std::uint64_t bits = std::exchange(FMarks[word], 0); bits != 0; bits &= bits - 1) {
                const int pixel = int(word * 64) + std::countr_zero(bits);
                const int to = std::min(pixel, FCount);
                if (start >= 0 && filled < to)
                    std::memset(FValues.data() + (filled - start), value, std::size_t(to - filled));
                filled = std::max(filled, to);
                sum += std::exchange(FDifferences[std::size_t(pixel)], 0);
                if (pixel >= FCount)
                    continue;
                if (sum > 0) {
                    if (start < 0)
                        start = pixel;
                    // Most pixels are wholly in; only the others need the division.
                    value = std::uint8_t(sum >= full ? 255 : (sum * 255 + full / 2) / full);
                } else if (start >= 0) {
                    coverage.AddRow(y, FLeft + start, FValues.data(), pixel - start);
                    start = -1;
                }
            }
        if (start >= 0)
            coverage.AddRow(y, FLeft + start, FValues.data(), filled - start);
    }

private:
    // Adds weight times min(max(position - 256 i, 0), 256) - 256 to every pixel i: nothing
    // to those before the position's pixel, the part of it less 256 to that one, -256 to
    // those after. Steps come in pairs of opposite weights, whose -256s cancel.
    void Step(std::int64_t position, int weight) {
        const auto pixel = std::size_t(position >> Shift);
        const int part = int(position & (Unit - 1));
        FDifferences[pixel] += weight * (part - int(Unit));
        FDifferences[pixel + 1] -= weight * part;
        FMarks[pixel / 64] |= std::uint64_t(1) << (pixel % 64);
        FMarks[(pixel + 1) / 64] |= std::uint64_t(1) << ((pixel + 1) % 64);
    }

    int FLeft;
    int FCount;
    std::vector<std::int32_t> FDifferences;
    std::vector<std::uint64_t> FMarks;
    std::vector<std::uint8_t> FValues;
};

// The rows and columns of box (1/256 positions, inclusive) inside clip, as pixels.
TRect PixelBox(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
               const TRect& clip) {
    const TRect box{int(std::clamp<std::int64_t>(left >> Shift, INT32_MIN, INT32_MAX)),
                    int(std::clamp<std::int64_t>(top >> Shift, INT32_MIN, INT32_MAX)),
                    int(std::clamp<std::int64_t>((right >> Shift) + 1, INT32_MIN, INT32_MAX)),
                    int(std::clamp<std::int64_t>((bottom >> Shift) + 1, INT32_MIN, INT32_MAX))};
    return IntersectRect(box, clip);
}

// Runs rows over the pixel rows of area: rows(y, subRow, sums) adds the intervals of one of
// the 16 rows measured in pixel row y, at position subRow, each weighted; full is what a
// pixel wholly inside sums to.
template <class Rows> TCoverage Rasterise(const TRect& area, std::int64_t full, Rows&& rows) {
    TCoverage coverage;
    if (area.IsEmpty())
        return coverage;
    TRowSums sums(area.Left, area.Right);
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int j = 0; j < SubRows; ++j)
            rows(std::int64_t(y) * Unit + SubRowStep / 2 + j * SubRowStep, sums);
        sums.Flush(coverage, y, full);
    }
    return coverage;
}

// Cuts the segment a-b to the square of MaxReach about the origin, the new ends rounded to
// whole pixels; false when it misses the square. Fractions of the segment are kept exact.
bool CutToReach(std::int64_t& ax, std::int64_t& ay, std::int64_t& bx, std::int64_t& by) {
    const std::int64_t reach = TCoverage::MaxReach;
    const auto inside = [&](std::int64_t v) { return v >= -reach && v <= reach; };
    if (inside(ax) && inside(ay) && inside(bx) && inside(by))
        return true;
    // t0 = n0 / d0 and t1 = n1 / d1, denominators positive.
    i128 n0 = 0, d0 = 1, n1 = 1, d1 = 1;
    const auto limit = [&](std::int64_t start, std::int64_t delta) {
        if (delta == 0)
            return inside(start);
        i128 lo = -reach - start;
        i128 hi = reach - start;
        i128 d = delta;
        if (d < 0) {
            lo = -lo;
            hi = -hi;
            d = -d;
            std::swap(lo, hi);
        }
        if (lo * d0 > n0 * d) {
            n0 = lo;
            d0 = d;
        }
        if (hi * d1 < n1 * d) {
            n1 = hi;
            d1 = d;
        }
        return true;
    };
    if (!limit(ax, bx - ax) || !limit(ay, by - ay) || n0 * d1 > n1 * d0)
        return false;
    const auto at = [](std::int64_t start, std::int64_t delta, i128 n, i128 d) {
        return std::int64_t(start + FloorDiv128(2 * i128(delta) * n + d, 2 * d));
    };
    const std::int64_t nax = at(ax, bx - ax, n0, d0);
    const std::int64_t nay = at(ay, by - ay, n0, d0);
    const std::int64_t nbx = at(ax, bx - ax, n1, d1);
    const std::int64_t nby = at(ay, by - ay, n1, d1);
    ax = nax;
    ay = nay;
    bx = nbx;
    by = nby;
    return true;
}

// The band of radius R around the segment from A to B (1/256 positions): two discs and the
// rectangle between them. A row's interval is the hull of the three pieces' intervals.
class TCapsule {
public:
    TCapsule(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by)
        : FAx(ax), FAy(ay), FBx(bx), FBy(by), FDx(bx - ax), FDy(by - ay),
          FLength2(FDx * FDx + FDy * FDy) {}

    // The reach of the band across, radius times the segment's length, rounded down.
    std::int64_t Across(std::int64_t radius) const {
        return FloorSqrt(u128(radius) * u128(radius) * u128(FLength2));
    }

    // The interval of row y (a 1/256 position) within radius, across being Across(radius).
    TInterval Row(std::int64_t y, std::int64_t radius, std::int64_t across) const {
        TInterval row = Disc(FAx, y - FAy, radius);
        row.Hull(Disc(FBx, y - FBy, radius));
        if (FLength2 != 0)
            row.Hull(Band(y - FAy, radius, across));
        return row;
    }

private:
    static TInterval Disc(std::int64_t cx, std::int64_t dy, std::int64_t radius) {
        if (dy < -radius || dy > radius)
            return {};
        const std::int64_t half = FloorSqrt(std::uint64_t(radius * radius - dy * dy));
        return {cx - half, cx + half};
    }

    // Points p of the row with 0 <= (p - A).D <= |D|^2 and |(p - A) x D| <= across.
    TInterval Band(std::int64_t dy, std::int64_t radius, std::int64_t across) const {
        TInterval along{INT64_MIN / 4, INT64_MAX / 4};
        if (FDx != 0) {
            std::int64_t lo = -dy * FDy;
            std::int64_t hi = FLength2 - dy * FDy;
            if (FDx < 0)
                std::swap(lo, hi);
            along = {FAx + CeilDiv(lo, FDx), FAx + FloorDiv(hi, FDx)};
        } else if (dy * FDy < 0 || dy * FDy > FLength2) {
            return {};
        }
        TInterval near{INT64_MIN / 4, INT64_MAX / 4};
        if (FDy != 0) {
            std::int64_t lo = dy * FDx - across;
            std::int64_t hi = dy * FDx + across;
            if (FDy < 0)
                std::swap(lo, hi);
            near = {FAx + CeilDiv(lo, FDy), FAx + FloorDiv(hi, FDy)};
        } else if (dy < -radius || dy > radius) {
            return {};
        }
        return Meet(along, near);
    }

    std::int64_t FAx, FAy, FBx, FBy, FDx, FDy, FLength2;
};

// Half the width of the ellipse of half axes a and b at row offset dy, rounded down (inward)
// or up (outward); -1 when the row misses it.
std::int64_t EllipseHalf(std::int64_t a, std::int64_t b, std::int64_t dy, bool outward) {
    if (a <= 0 || b <= 0 || dy <= -b || dy >= b)
        return -1;
    const u128 square = u128(a) * u128(a) * u128(b * b - dy * dy);
    const std::int64_t root = FloorSqrt(square);
    if (!outward || u128(root) * u128(root) == square)
        return outward ? CeilDiv(root, b) : root / b;
    return root / b + 1;
}

TRect Ordered(const TRect& box) {
    return {std::min(box.Left, box.Right), std::min(box.Top, box.Bottom),
            std::max(box.Left, box.Right), std::max(box.Top, box.Bottom)};
}

bool WithinReach(const TRect& box) {
    const auto inside = [](std::int32_t v) {
        return v >= -TCoverage::MaxReach && v <= TCoverage::MaxReach;
    };
    return inside(box.Left) && inside(box.Top) && inside(box.Right) && inside(box.Bottom);
}

} // namespace

TCoverage TCoverage::Segment(TPoint a, TPoint b, int width, int hardness, const TRect& clip) {
    if (width < 1)
        return {};
    width = std::min(width, MaxWidth);
    hardness = std::clamp(hardness, 0, 100);
    std::int64_t ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
    if (!CutToReach(ax, ay, bx, by))
        return {};
    // Odd widths centre on the pixel's middle, even ones on its corner.
    const std::int64_t offset = width % 2 != 0 ? Unit / 2 : 0;
    const TCapsule capsule(ax * Unit + offset, ay * Unit + offset, bx * Unit + offset,
                           by * Unit + offset);
    const std::int64_t radius = std::int64_t(width) * Unit / 2;
    // Hard: the one radius. Soft: the mean of radii spread evenly from the hard part to the
    // edge, about two to a pixel, each at the middle of its share of the stretch.
    const std::int64_t inner = radius * hardness / 100;
    const std::int64_t soft = radius - inner;
    const int count = int(std::clamp<std::int64_t>((2 * soft + Unit - 1) / Unit, 1, MaxRadii));
    std::vector<std::int64_t> radii;
    std::vector<std::int64_t> across;
    for (int k = 0; k < count; ++k) {
        radii.push_back(hardness == 100 ? radius : inner + soft * (2 * k + 1) / (2 * count));
        across.push_back(capsule.Across(radii.back()));
    }
    const TRect area = PixelBox(
        std::min(ax, bx) * Unit + offset - radius, std::min(ay, by) * Unit + offset - radius,
        std::max(ax, bx) * Unit + offset + radius, std::max(ay, by) * Unit + offset + radius, clip);
    return Rasterise(area, std::int64_t(count) * SubRows * Unit,
                     [&](std::int64_t y, TRowSums& sums) {
                         for (std::size_t k = 0; k < radii.size(); ++k) {
                             const TInterval row = capsule.Row(y, radii[k], across[k]);
                             if (!row.IsEmpty())
                                 sums.Add(row.Left, row.Right, 1);
                         }
                     });
}

TCoverage TCoverage::Ellipse(const TRect& box, const TRect& clip) {
    return EllipseFigure(box, 0, clip);
}

TCoverage TCoverage::EllipseOutline(const TRect& box, int width, const TRect& clip) {
    if (width < 1)
        return {};
    return EllipseFigure(box, std::min(width, MaxWidth), clip);
}

// The ellipse less the one whose half axes are width shorter; all of it for width 0.
TCoverage TCoverage::EllipseFigure(const TRect& box, int width, const TRect& clip) {
    const TRect figure = Ordered(box);
    if (figure.IsEmpty() || !WithinReach(figure))
        return {};
    const std::int64_t cx = (std::int64_t(figure.Left) + figure.Right) * Unit / 2;
    const std::int64_t cy = (std::int64_t(figure.Top) + figure.Bottom) * Unit / 2;
    const std::int64_t a = figure.Width() * Unit / 2;
    const std::int64_t b = figure.Height() * Unit / 2;
    const std::int64_t shorter = width == 0 ? std::max(a, b) : std::int64_t(width) * Unit;
    const TRect area = PixelBox(std::int64_t(figure.Left) * Unit, std::int64_t(figure.Top) * Unit,
                                std::int64_t(figure.Right) * Unit - 1,
                                std::int64_t(figure.Bottom) * Unit - 1, clip);
    return Rasterise(area, SubRows * Unit, [&](std::int64_t y, TRowSums& sums) {
        const std::int64_t half = EllipseHalf(a, b, y - cy, false);
        if (half < 0)
            return;
        sums.Add(cx - half, cx + half, 1);
        const std::int64_t hole =
            std::min(half, EllipseHalf(a - shorter, b - shorter, y - cy, true));
        if (hole >= 0)
            sums.Add(cx - hole, cx + hole, -1);
    });
}

TCoverage TCoverage::RectangleOutline(const TRect& box, int width, const TRect& clip) {
    const TRect figure = Ordered(box);
    if (width < 1 || figure.IsEmpty() || !WithinReach(figure))
        return {};
    width = std::min(width, MaxWidth);
    const std::int64_t left = std::int64_t(figure.Left) * Unit;
    const std::int64_t right = std::int64_t(figure.Right) * Unit;
    const std::int64_t top = std::int64_t(figure.Top) * Unit;
    const std::int64_t bottom = std::int64_t(figure.Bottom) * Unit;
    const std::int64_t thick = std::int64_t(width) * Unit;
    const TRect area = PixelBox(left, top, right - 1, bottom - 1, clip);
    return Rasterise(area, SubRows * Unit, [&](std::int64_t y, TRowSums& sums) {
        sums.Add(left, right, 1);
        if (y > top + thick && y < bottom - thick && left + thick < right - thick)
            sums.Add(left + thick, right - thick, -1);
    });
}

std::uint8_t TCoverage::At(int x, int y) const {
    for (const TRun& run : FRuns)
        if (run.Y == y && x >= run.Left && x < run.Left + run.Count)
            return FValues[run.Offset + std::size_t(x - run.Left)];
    return 0;
}

void TCoverage::AddRow(int y, int left, const std::uint8_t* values, int count) {
    try {
        for (int i = 0; i < count;) {
            while (i < count && values[i] == 0)
                ++i;
            const int start = i;
            while (i < count && values[i] != 0)
                ++i;
            if (i == start)
                continue;
            FRuns.push_back({y, left + start, i - start, FValues.size()});
            FValues.insert(FValues.end(), values + start, values + i);
            FBounds = UnionRect(FBounds, {left + start, y, left + i, y + 1});
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
