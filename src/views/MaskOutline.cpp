#include "views/MaskOutline.h"

namespace {

// Joins the edges along one line: at is the line, selected(i, side) whether the pixel
// before (side false) or after (true) the line at position i is selected.
template <typename Selected>
void EdgesAlong(bool horizontal, int at, int from, int to, Selected&& selected,
                std::vector<TOutlineEdge>& edges) {
    int start = from;
    int kind = 0; // 0 no edge, 1 inside after, 2 inside before
    const auto close = [&](int end) {
        if (kind != 0)
            edges.push_back({horizontal, at, start, end, kind == 1});
    };
    for (int i = from; i < to; ++i) {
        const bool before = selected(i, false);
        const bool after = selected(i, true);
        const int now = before == after ? 0 : after ? 1 : 2;
        if (now != kind) {
            close(i);
            kind = now;
            start = i;
        }
    }
    close(to);
}

} // namespace

std::vector<TOutlineEdge> MaskOutline(const TSelectionMask& mask) {
    std::vector<TOutlineEdge> edges;
    const TRect box = mask.Bounds();
    if (box.IsEmpty())
        return edges;
    for (int y = box.Top; y <= box.Bottom; ++y)
        EdgesAlong(
            true, y, box.Left, box.Right,
            [&](int x, bool after) { return mask.Contains(x, after ? y : y - 1); }, edges);
    for (int x = box.Left; x <= box.Right; ++x)
        EdgesAlong(
            false, x, box.Top, box.Bottom,
            [&](int y, bool after) { return mask.Contains(after ? x : x - 1, y); }, edges);
    return edges;
}
