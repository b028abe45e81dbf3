#include "document/LayerComposite.h"

#include "platform/Blitter.h"
#include "platform/PixelWord.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int TileWidth = TImageLayer::TileWidth;
constexpr int TileHeight = TImageLayer::TileHeight;

TBox BoxOf(const TRect& rect) {
    return {rect.Left, rect.Top, rect.Right, rect.Bottom};
}

// A layer of a composition and the part of the area its pixels can reach.
struct TPlane {
    const TImageLayer* Layer;
    TRect Reach;
};

// The part of band (at most one tile high) in the tiles from column first up to end, counted
// from band's leftmost tile.
TRect TilesOf(const TRect& band, std::size_t first, std::size_t end) {
    const int column = band.Left / TileWidth;
    return IntersectRect(
        {(column + int(first)) * TileWidth, band.Top, (column + int(end)) * TileWidth, band.Bottom},
        band);
}

// For each tile of band, how many planes lie at and below the topmost one that holds the
// tile's part and is opaque all over the tile: 0 when none does, and the brush shows there.
void FindStarts(const std::vector<TPlane>& planes, const TRect& band,
                std::vector<std::size_t>& starts) {
    const int row = band.Top / TileHeight;
    const int column = band.Left / TileWidth;
    starts.assign(std::size_t((band.Right - 1) / TileWidth - column + 1), 0);
    for (std::size_t c = 0; c < starts.size(); ++c) {
        const TRect cell = TilesOf(band, c, c + 1);
        std::size_t first = planes.size();
        while (first > 0 && !(HoldsRect(planes[first - 1].Reach, cell) &&
                              planes[first - 1].Layer->TileOpaque(column + int(c), row)))
            --first;
        starts[c] = first;
    }
}

// Calls action(part, start) for every longest run of tiles of band with the same start,
// part being the run's part of band.
template <typename Action>
void ForEachRun(const TRect& band, const std::vector<std::size_t>& starts, Action&& action) {
    for (std::size_t first = 0; first < starts.size();) {
        std::size_t end = first + 1;
        while (end < starts.size() && starts[end] == starts[first])
            ++end;
        action(TilesOf(band, first, end), starts[first]);
        first = end;
    }
}

// The rows of part of every bitmap of group composed onto target at once, bottom first.
void Over(TBitmap& target, const TRect& part, const std::vector<const TBitmap*>& group,
          std::vector<const std::uint8_t*>& rows) {
    if (group.empty())
        return;
    const std::uint32_t key = KeyWord(clKeyColor);
    rows.resize(group.size());
    for (int y = part.Top; y < part.Bottom; ++y) {
        for (std::size_t k = 0; k < group.size(); ++k)
            rows[k] = group[k]->ScanLine(y) + std::size_t(part.Left) * 3;
        OverRows24(target.ScanLine(y) + std::size_t(part.Left) * 4, rows.data(), group.size(),
                   std::size_t(part.Width()), key);
    }
}

} // namespace

// Band by band (one row of tiles), over each run of tiles starting at the same layer: the
// brush or that layer's copy, then the layers above it. Consecutive layers that hold the
// whole run are composed together, row by row, so that the target is read and written once
// for several of them and every copy runs along the whole run.
void ComposeLayers(TCanvas& canvas, const TRect& area,
                   const std::vector<const TImageLayer*>& layers) {
    TBitmap& target = canvas.Bitmap();
    const std::uint32_t key = KeyWord(clKeyColor);
    std::vector<TPlane> planes;
    for (const TImageLayer* layer : layers) {
        const TRect reach = IntersectRect(layer->CheapBound(), area);
        if (!reach.IsEmpty())
            planes.push_back({layer, reach});
    }
    std::vector<std::size_t> starts;
    std::vector<const TBitmap*> group;
    std::vector<const std::uint8_t*> rows;
    for (int top = area.Top / TileHeight * TileHeight; top < area.Bottom; top += TileHeight) {
        const TRect band = IntersectRect({area.Left, top, area.Right, top + TileHeight}, area);
        FindStarts(planes, band, starts);
        ForEachRun(band, starts, [&](const TRect& part, std::size_t start) {
            if (start == 0)
                canvas.FillRect(part);
            else
                Blit(target, BoxOf(part), planes[start - 1].Layer->Bitmap(), part, TKeyMode::Copy,
                     NoKey, 0);
            group.clear();
            for (std::size_t i = start; i < planes.size(); ++i) {
                const TRect shown = IntersectRect(planes[i].Reach, part);
                if (shown == part) {
                    group.push_back(&planes[i].Layer->Bitmap());
                    continue;
                }
                Over(target, part, group, rows);
                group.clear();
                if (!shown.IsEmpty())
                    Blit(target, BoxOf(shown), planes[i].Layer->Bitmap(), shown, TKeyMode::Skip,
                         key, 0);
            }
            Over(target, part, group, rows);
        });
    }
}
