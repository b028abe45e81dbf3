#include "document/LayerComposite.h"

#include "platform/BitmapRows.h"
#include "platform/BlendRows.h"
#include "platform/BlitRows.h"
#include "platform/Blitter.h"
#include "platform/PixelWord.h"
#include "platform/WorkerPool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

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

// The number of tiles a band of area spans.
std::size_t ColumnsOf(const TRect& area) {
    return std::size_t((area.Right - 1) / TileWidth - area.Left / TileWidth + 1);
}

// Band index of area: its part of the index-th row of tiles that area reaches.
TRect BandOf(const TRect& area, int index) {
    const int top = (area.Top / TileHeight + index) * TileHeight;
    return IntersectRect({area.Left, top, area.Right, top + TileHeight}, area);
}

// For each tile of band, how many planes lie at and below the topmost one that holds the
// tile's part and is opaque all over the tile: 0 when none does, and the brush shows there.
void FindStarts(const std::vector<TPlane>& planes, const TRect& band,
                std::span<std::size_t> starts) {
    const int row = band.Top / TileHeight;
    const int column = band.Left / TileWidth;
    for (std::size_t c = 0; c < starts.size(); ++c) {
        const TRect cell = TilesOf(band, c, c + 1);
        std::size_t first = planes.size();
        while (first > 0 &&
               !(HoldsRect(planes[first - 1].Reach, cell) && planes[first - 1].Layer->Plain() &&
                 planes[first - 1].Layer->TileOpaque(column + int(c), row)))
            --first;
        starts[c] = first;
    }
}

// Calls action(part, start) for every longest run of tiles of band with the same start,
// part being the run's part of band.
template <typename Action>
void ForEachRun(const TRect& band, std::span<const std::size_t> starts, Action&& action) {
    for (std::size_t first = 0; first < starts.size();) {
        std::size_t end = first + 1;
        while (end < starts.size() && starts[end] == starts[first])
            ++end;
        action(TilesOf(band, first, end), starts[first]);
        first = end;
    }
}

// One tile's part of layer blended onto the opaque pixels of target by the layer's opacity
// and mode.
void BlendTile(TBitmap& target, const TTilePart& tile, const TImageLayer& layer) {
    const int width = int(tile.Area.Width());
    for (int y = tile.Area.Top; y < tile.Area.Bottom; ++y)
        BlendRow(layer.Mode(), target.ScanLine(y) + std::size_t(tile.Area.Left) * 4,
                 tile.Pixels + std::size_t(y - tile.Area.Top) * TTile::Stride, width,
                 layer.Opacity());
}

// Copies the pixels of layer within part onto target, its transparent pixels left out or,
// with TKeyMode::Copy, copied as they read. Partial alpha, and every pixel of a layer that
// is not plain, are blended.
void CopyLayer(TBitmap& target, const TRect& part, const TImageLayer& layer, TKeyMode mode) {
    TBitmapRows rows(target);
    const TTileSurface& surface = layer.Surface();
    const bool plain = layer.Plain();
    surface.ForEachTile(part, [&](const TTilePart& tile) {
        if (tile.Content == TTileContent::Empty && mode == TKeyMode::Skip)
            return;
        if (!plain || tile.Content == TTileContent::Translucent) {
            BlendTile(target, tile, layer);
            return;
        }
        BlitRows(rows, BoxOf(tile.Area), surface, tile.Area,
                 tile.Content == TTileContent::Opaque ? TKeyMode::Copy : mode,
                 mode == TKeyMode::Skip ? KeyWord(clKeyColor) : NoKey, 0);
    });
}

// The layers of group composed onto part of target, bottom first.
void Over(TBitmap& target, const TRect& part, const std::vector<const TImageLayer*>& group) {
    for (const TImageLayer* layer : group)
        CopyLayer(target, part, *layer, TKeyMode::Skip);
}

// The layers a thread composes at once, kept between runs so that they are allocated once
// per thread and composition.
struct TScratch {
    std::vector<const TImageLayer*> Group;
};

// Composes band over each run of tiles starting at the same layer: paint(part) paints the
// brush, or that layer is copied, then the layers above it. Consecutive layers that hold the
// whole run are composed together, row by row, so that the target is read and written once
// for several of them and every copy runs along the whole run.
template <typename Paint>
void ComposeBand(TBitmap& target, const std::vector<TPlane>& planes, const TRect& band,
                 std::span<const std::size_t> starts, TScratch& scratch, Paint&& paint) {
    std::vector<const TImageLayer*>& group = scratch.Group;
    ForEachRun(band, starts, [&](const TRect& part, std::size_t start) {
        if (start == 0)
            paint(part);
        else
            CopyLayer(target, part, *planes[start - 1].Layer, TKeyMode::Copy);
        group.clear();
        for (std::size_t i = start; i < planes.size(); ++i) {
            const TRect shown = IntersectRect(planes[i].Reach, part);
            if (shown == part) {
                group.push_back(planes[i].Layer);
                continue;
            }
            Over(target, part, group);
            group.clear();
            if (!shown.IsEmpty())
                CopyLayer(target, shown, *planes[i].Layer, TKeyMode::Skip);
        }
        Over(target, part, group);
    });
}

// Areas of at least this many pixels are composed on every thread of the shared pool.
std::size_t ParallelPixels = 128 * 1024;

// The bands of area composed by every thread of pool, each band taken whole by one thread
// so that threads write disjoint rows. The starts are found first on this thread, since a
// layer learns its tiles' opacity lazily; the brush's change notifications follow once all
// bands are done, in the order the single-threaded composition gives them.
void ComposeBands(TWorkerPool& pool, TCanvas& canvas, const TRect& area,
                  const std::vector<TPlane>& planes, int bands) {
    const std::size_t columns = ColumnsOf(area);
    std::vector<std::size_t> starts(std::size_t(bands) * columns);
    for (int b = 0; b < bands; ++b)
        FindStarts(planes, BandOf(area, b),
                   std::span(starts).subspan(std::size_t(b) * columns, columns));
    std::vector<std::vector<TRect>> painted(static_cast<std::size_t>(bands));
    std::atomic<int> next = 0;
    pool.Run([&] {
        TScratch scratch;
        for (int b = next++; b < bands; b = next++) {
            std::vector<TRect>& fills = painted[std::size_t(b)];
            ComposeBand(
                canvas.Bitmap(), planes, BandOf(area, b),
                std::span<const std::size_t>(starts).subspan(std::size_t(b) * columns, columns),
                scratch,
                [&](const TRect& part) { fills.push_back(canvas.FillRectUnnotified(part)); });
        }
    });
    for (const std::vector<TRect>& fills : painted)
        for (const TRect& fill : fills)
            canvas.Bitmap().Changed(fill);
}

} // namespace

void ComposeLayer(TBitmap& target, const TRect& area, const TImageLayer& layer) {
    CopyLayer(target, area, layer, TKeyMode::Skip);
}

std::size_t SetParallelComposePixels(std::size_t pixels) {
    return std::exchange(ParallelPixels, pixels);
}

void ComposeLayers(TCanvas& canvas, const TRect& area,
                   const std::vector<const TImageLayer*>& layers) {
    if (area.IsEmpty())
        return;
    std::vector<TPlane> planes;
    for (const TImageLayer* layer : layers) {
        const TRect reach = IntersectRect(layer->CheapBound(), area);
        if (!reach.IsEmpty())
            planes.push_back({layer, reach});
    }
    const int bands = (area.Bottom - 1) / TileHeight - area.Top / TileHeight + 1;
    // A small area does not touch the pool, which is started by the first large one.
    if (bands > 1 && std::size_t(area.Width()) * std::size_t(area.Height()) >= ParallelPixels &&
        TWorkerPool::Shared().Threads() > 1) {
        ComposeBands(TWorkerPool::Shared(), canvas, area, planes, bands);
        return;
    }
    std::vector<std::size_t> starts(ColumnsOf(area));
    TScratch scratch;
    for (int b = 0; b < bands; ++b) {
        const TRect band = BandOf(area, b);
        FindStarts(planes, band, starts);
        ComposeBand(canvas.Bitmap(), planes, band, starts, scratch,
                    [&](const TRect& part) { canvas.FillRect(part); });
    }
}
