#pragma once
// The surface fill behind the canvases' FloodFill, on any pixel target (PixelRows.h).

#include "platform/Box.h"
#include "platform/Types.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class TBitmap;

// Gives every pixel of word seed inside within that is connected 4-neighbourly to (x, y)
// through such pixels the word paint (pixel words as in PixelWord.h). Does nothing unless
// (x, y) is inside the target and within and of seed, and paint differs from seed. Needs no
// recursion, however large the area. Returns the rectangle painted.
//
// Surface fill by spans with an explicit stack: each popped span is extended and filled on
// its row, and the runs it touches above and below are pushed.
template <class Target>
TRect FloodFillRows(Target& target, int x, int y, std::uint32_t seed, std::uint32_t paint,
                    const TRect& within) {
    const TRect area = IntersectRect(within, {0, 0, target.Width(), target.Height()});
    if (!area.Contains(x, y) || seed == paint || target.Cursor(y).Load(x) != seed)
        return {};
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
        const auto inside = [&](int px) {
            return px >= area.Left && px < area.Right && row.Load(px) == seed;
        };
        const auto set = [&](int px) { row.Store(px, paint); };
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

// FloodFillRows on a bitmap.
TRect FloodFillSurface(TBitmap& bitmap, int x, int y, std::uint32_t seed, std::uint32_t paint,
                       const TRect& within);
