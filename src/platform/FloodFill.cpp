#include "platform/FloodFill.h"

#include "platform/Bitmap.h"
#include "platform/Box.h"
#include "platform/PixelWord.h"

#include <vector>

namespace {

// Surface fill by spans with an explicit stack: each popped span is extended and filled on
// its row, and the runs it touches above and below are pushed.
template <int Bpp>
TRect FillSpans(TBitmap& bitmap, int x, int y, std::uint32_t seed, std::uint32_t paint,
                const TRect& area) {
    std::uint8_t* row = nullptr;
    const auto inside = [&](int px) {
        return px >= area.Left && px < area.Right && LoadPixel(row + std::size_t(px) * Bpp) == seed;
    };
    const auto set = [&](int px) { StorePixel(row + std::size_t(px) * Bpp, Bpp, paint); };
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
        row = bitmap.ScanLine(sy);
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
    return ClipTo(bitmap, painted);
}

} // namespace

TRect FloodFillSurface(TBitmap& bitmap, int x, int y, std::uint32_t seed, std::uint32_t paint,
                       const TRect& within) {
    const int bpp = bitmap.BytesPerPixel();
    const TRect area = IntersectRect(within, bitmap.BoundsRect());
    if (!area.Contains(x, y) || seed == paint ||
        LoadPixel(bitmap.ScanLine(y) + std::size_t(x) * bpp) != seed)
        return {};
    return bpp == 3 ? FillSpans<3>(bitmap, x, y, seed, paint, area)
                    : FillSpans<4>(bitmap, x, y, seed, paint, area);
}
