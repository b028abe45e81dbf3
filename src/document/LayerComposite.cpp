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

// Calls action(part, start) for every longest run of tiles of band whose starts are alike
// by same, part being the run's part of band and start that of its first tile.
template <typename Same, typename Action>
void ForEachRun(const TRect& band, const std::vector<std::size_t>& starts, Same&& same,
                Action&& action) {
    for (std::size_t first = 0; first < starts.size();) {
        std::size_t end = first + 1;
        while (end < starts.size() && same(starts[first], starts[end]))
            ++end;
        action(TilesOf(band, first, end), starts[first]);
        first = end;
    }
}

} // namespace

// Band by band (one row of tiles), the brush and the start layers' copies are laid down
// first, then each layer above them over the runs of tiles where it shows: a copy then
// covers every row of such a run at once instead of one tile's width at a time.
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
    for (int top = area.Top / TileHeight * TileHeight; top < area.Bottom; top += TileHeight) {
        const TRect band = IntersectRect({area.Left, top, area.Right, top + TileHeight}, area);
        FindStarts(planes, band, starts);
        ForEachRun(
            band, starts, [](std::size_t a, std::size_t b) { return a == b; },
            [&](const TRect& part, std::size_t start) {
                if (start == 0)
                    canvas.FillRect(part);
                else
                    Blit(target, BoxOf(part), planes[start - 1].Layer->Bitmap(), part,
                         TKeyMode::Copy, NoKey, 0);
            });
        for (std::size_t i = 0; i < planes.size(); ++i)
            ForEachRun(
                band, starts, [i](std::size_t a, std::size_t b) { return (a <= i) == (b <= i); },
                [&](const TRect& part, std::size_t start) {
                    const TRect shown = IntersectRect(planes[i].Reach, part);
                    if (start <= i && !shown.IsEmpty())
                        Blit(target, BoxOf(shown), planes[i].Layer->Bitmap(), shown, TKeyMode::Skip,
                             key, 0);
                });
    }
}
