#include "document/LayerComposite.h"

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
        while (first > 0 && !(HoldsRect(planes[first - 1].Reach, cell) &&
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

// A part of a wider picture does not continue where the hardware prefetcher expects it to,
// so each row of each layer would start with a wait for memory. The look-ahead within a row
// therefore goes on into the part's rows below. Rows shorter than this many bytes are also
// fetched one row ahead whole, which measured faster still for narrow columns.
constexpr std::size_t ShortRowBytes = 3072;
constexpr std::size_t CacheLine = 64;

// The rows of part of every bitmap of group composed onto target at once, bottom first.
void Over(TBitmap& target, const TRect& part, const std::vector<const TBitmap*>& group,
          std::vector<const std::uint8_t*>& rows) {
    if (group.empty())
        return;
    const std::uint32_t key = KeyWord(clKeyColor);
    const std::size_t left = std::size_t(part.Left) * 3;
    const std::size_t bytes = std::size_t(part.Width()) * 3;
    const bool fetchAhead = bytes < ShortRowBytes;
    // Only a hint to the look-ahead: the layers share the picture's size, so the first
    // layer's rows stand for all of them.
    const std::size_t gap = group.front()->Stride() - bytes;
    rows.resize(group.size());
    for (int y = part.Top; y < part.Bottom; ++y) {
        for (std::size_t k = 0; k < group.size(); ++k)
            rows[k] = group[k]->ScanLine(y) + left;
        if (fetchAhead && y + 1 < part.Bottom)
            for (const TBitmap* layer : group) {
                const std::uint8_t* below = layer->ScanLine(y + 1) + left;
                for (std::size_t at = 0; at < bytes; at += CacheLine)
                    __builtin_prefetch(below + at);
            }
        OverRows24(target.ScanLine(y) + std::size_t(part.Left) * 4, rows.data(), group.size(),
                   std::size_t(part.Width()), key, gap);
    }
}

// The layers' rows a thread composes at once, kept between runs so that they are allocated
// once per thread and composition.
struct TScratch {
    std::vector<const TBitmap*> Group;
    std::vector<const std::uint8_t*> Rows;
};

// Composes band over each run of tiles starting at the same layer: paint(part) paints the
// brush, or that layer is copied, then the layers above it. Consecutive layers that hold the
// whole run are composed together, row by row, so that the target is read and written once
// for several of them and every copy runs along the whole run.
template <typename Paint>
void ComposeBand(TBitmap& target, const std::vector<TPlane>& planes, const TRect& band,
                 std::span<const std::size_t> starts, TScratch& scratch, Paint&& paint) {
    const std::uint32_t key = KeyWord(clKeyColor);
    std::vector<const TBitmap*>& group = scratch.Group;
    ForEachRun(band, starts, [&](const TRect& part, std::size_t start) {
        if (start == 0)
            paint(part);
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
            Over(target, part, group, scratch.Rows);
            group.clear();
            if (!shown.IsEmpty())
                Blit(target, BoxOf(shown), planes[i].Layer->Bitmap(), shown, TKeyMode::Skip, key,
                     0);
        }
        Over(target, part, group, scratch.Rows);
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
