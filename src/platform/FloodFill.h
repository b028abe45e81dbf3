#pragma once
// The surface fill behind the canvases' FloodFill, on any pixel target (PixelRows.h).

#include "platform/Box.h"
#include "platform/ColorTolerance.h"
#include "platform/Errors.h"
#include "platform/Types.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

class TBitmap;

namespace detail {

template <bool Marks, class Target, class Matches>
TRect FloodFillSpans(Target& target, int x, int y, const Matches& matches, std::uint32_t paint,
                     const TRect& area) {
    // One row of marks for each row the fill reaches, made when it first gets there.
    std::vector<std::vector<std::uint64_t>> filled;
    if constexpr (Marks) {
        try {
            filled.resize(std::size_t(area.Height()));
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
    }
    struct TSeed {
        int Left, Right, Y, Dy;
    };
    std::vector<TSeed> stack{{x, x, y, 1}, {x, x, y - 1, -1}};
    TBox painted{x, y, x + 1, y + 1};
    while (!stack.empty()) {
        auto [x1, x2, sy, dy] = stack.back();
        stack.pop_back();
        if (sy < area.Top || sy >= area.Bottom)
            continue;
        auto row = target.Cursor(sy);
        [[maybe_unused]] std::uint64_t* bits = nullptr;
        if constexpr (Marks) {
            std::vector<std::uint64_t>& rowBits = filled[std::size_t(sy - area.Top)];
            if (rowBits.empty()) {
                try {
                    rowBits.resize((std::size_t(area.Width()) + 63) / 64);
                } catch (const std::bad_alloc&) {
                    throw EOutOfMemory();
                }
            }
            bits = rowBits.data();
        }
        const auto marked = [&](int px) {
            if constexpr (Marks) {
                const auto i = std::size_t(px - area.Left);
                return (bits[i / 64] >> (i % 64) & 1) != 0;
            }
            return false;
        };
        const auto inside = [&](int px) {
            return px >= area.Left && px < area.Right && !marked(px) && matches(row.Load(px));
        };
        const auto set = [&](int px) {
            row.Store(px, paint);
            if constexpr (Marks) {
                const auto i = std::size_t(px - area.Left);
                bits[i / 64] |= std::uint64_t(1) << (i % 64);
            }
        };
        int cx = x1;
        if (inside(cx)) {
            while (inside(cx - 1))
                set(--cx);
            if (cx < x1)
                stack.push_back({cx, x1 - 1, sy - dy, -dy});
        }
        while (x1 <= x2) {
            while (inside(x1))
                set(x1++);
            if (x1 > cx) {
                stack.push_back({cx, x1 - 1, sy + dy, dy});
                painted = {std::min<std::int64_t>(painted.Left, cx),
                           std::min<std::int64_t>(painted.Top, sy),
                           std::max<std::int64_t>(painted.Right, x1),
                           std::max<std::int64_t>(painted.Bottom, sy + 1)};
            }
            if (x1 - 1 > x2)
                stack.push_back({x2 + 1, x1 - 1, sy - dy, -dy});
            ++x1;
            while (x1 < x2 && !inside(x1))
                ++x1;
            cx = x1;
        }
    }
    return ClipToSize(target.Width(), target.Height(), painted);
}

} // namespace detail

// Gives every pixel inside within for which matches(word) holds and that is connected
// 4-neighbourly to (x, y) through such pixels the word paint (pixel words as in PixelWord.h).
// Does nothing unless (x, y) is inside the target and within and matches. Needs no recursion,
// however large the area. Returns the rectangle painted.
//
// Surface fill by spans with an explicit stack: each popped span is extended and filled on
// its row, and the runs it touches above and below are pushed. A painted pixel that still
// matches would be filled again without end, so when paint matches, the pixels filled are
// marked in a bit per pixel of the rows reached, and a marked pixel no longer matches.
template <class Target, class Matches>
TRect FloodFillMatching(Target& target, int x, int y, const Matches& matches, std::uint32_t paint,
                        const TRect& within) {
    const TRect area = IntersectRect(within, {0, 0, target.Width(), target.Height()});
    if (!area.Contains(x, y) || !matches(target.Cursor(y).Load(x)))
        return {};
    if (matches(paint))
        return detail::FloodFillSpans<true>(target, x, y, matches, paint, area);
    return detail::FloodFillSpans<false>(target, x, y, matches, paint, area);
}

// The fill of the pixels of word seed; nothing when paint is seed itself.
template <class Target>
TRect FloodFillRows(Target& target, int x, int y, std::uint32_t seed, std::uint32_t paint,
                    const TRect& within) {
    if (seed == paint)
        return {};
    return FloodFillMatching(
        target, x, y, [seed](std::uint32_t word) { return word == seed; }, paint, within);
}

// The fill of the pixels that match within a tolerance (ColorTolerance.h); an exact
// tolerance is FloodFillRows's fill.
template <class Target>
TRect FloodFillRows(Target& target, int x, int y, const TColorTolerance& match, std::uint32_t paint,
                    const TRect& within) {
    if (match.Exact())
        return FloodFillRows(target, x, y, match.Seed(), paint, within);
    return FloodFillMatching(
        target, x, y, [&match](std::uint32_t word) { return match.Matches(word); }, paint, within);
}

// FloodFillRows on a bitmap.
TRect FloodFillSurface(TBitmap& bitmap, int x, int y, std::uint32_t seed, std::uint32_t paint,
                       const TRect& within);
