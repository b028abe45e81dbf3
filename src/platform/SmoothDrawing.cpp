/*
 * Builds a brush stroke on a surface of its own and then lays that surface over a layer, painting
 * or erasing. Both steps work in two passes: the first only reads and collects the tiles that will
 * change, the second writes pixels. Between them the target gets its own copy of those tiles, so
 * running out of memory while collecting or copying leaves its pixels as they were. Pixels are
 * premultiplied, four bytes each with alpha last, and coverage values are compared directly with
 * that alpha.
 */
#include "platform/SmoothDrawing.h"

#include "platform/BlendRows.h"
#include "platform/Errors.h"
#include "platform/TileSurface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr int Side = TTileSurface::TileSide;

// v / 255 rounded to nearest, exact for v up to 255 * 255.
constexpr std::uint32_t Divide255(std::uint32_t v) {
    // Adding the high byte back corrects dividing by 256 instead of 255: 65025 becomes 65153, plus
    // 254 is 65407, and the shift gives 255.
    v += 128;
    return (v + (v >> 8)) >> 8;
}

// The surface's own copy of every tile named (column, row packed as row * columns +
// column), made before anything is written.
void OwnTiles(TTileSurface& surface, std::vector<std::size_t>& tiles) {
    // Many runs can name the same tile, so duplicates go first and each tile is asked for once.
    std::sort(tiles.begin(), tiles.end());
    tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());
    const auto columns = std::size_t(surface.Columns());
    // The returned run is dropped; the call is made for the copy alone. With 5 columns, tile 13 is
    // column 3, row 2.
    for (const std::size_t tile : tiles)
        surface.Write(int(tile % columns) * Side, int(tile / columns) * Side);
}

void Note(std::vector<std::size_t>& tiles, const TTileSurface& surface, int column, int row) {
    try {
        tiles.push_back(std::size_t(row) * std::size_t(surface.Columns()) + std::size_t(column));
    } catch (const std::bad_alloc&) {
        // Callers see the platform's own error instead of the library's.
        throw EOutOfMemory();
    }
}

// Whether any of count coverage values exceeds the alpha of its pixel.
bool Grows(const std::uint8_t* values, const std::uint8_t* pixels, int count) {
    // The comparison is strict, so coverage equal to the alpha already there changes nothing, and
    // coverage 0 never does.
    for (int i = 0; i < count; ++i)
        if (values[i] > pixels[4 * i + 3])
            return true;
    return false;
}

} // namespace

// Each pixel keeps the largest coverage it has received, so overlapping dabs of one stroke do not
// build up: 100 over 180 leaves 180, while 200 replaces it.
TRect DrawCoverage(TTileSurface& stroke, const TCoverage& coverage, TColor color) {
    const TRect bounds = stroke.BoundsRect();
    // The premultiplied pixel of each coverage, alpha in the top byte.
    std::array<std::uint32_t, 256> words{};
    // Alpha equals the coverage itself, which is what lets later calls compare the two. Red 200 at
    // coverage 128 is stored as 100.
    for (std::uint32_t a = 0; a < 256; ++a)
        words[a] = Divide255(GetBValue(color) * a) | Divide255(GetGValue(color) * a) << 8 |
                   Divide255(GetRValue(color) * a) << 16 | a << 24;
    // Which tiles change: those holding a pixel whose alpha grows.
    std::vector<std::size_t> tiles;
    for (const TCoverage::TRun& run : coverage.Runs()) {
        if (run.Y < bounds.Top || run.Y >= bounds.Bottom)
            continue;
        const std::uint8_t* values = coverage.Values(run);
        const int from = std::max(run.Left, bounds.Left);
        const int to = std::min(run.Left + run.Count, bounds.Right);
        // A run of stored pixels ends at its tile's edge, so a longer coverage run is taken piece
        // by piece.
        for (int x = from; x < to;) {
            const TConstRowRun pixels = std::as_const(stroke).Read(x, run.Y);
            const int count = std::min(pixels.Count, to - x);
            if (Grows(values + (x - run.Left), pixels.Data, count))
                Note(tiles, stroke, x / Side, run.Y / Side);
            x += count;
        }
    }
    OwnTiles(stroke, tiles);
    TRect changed;
    for (const TCoverage::TRun& run : coverage.Runs()) {
        if (run.Y < bounds.Top || run.Y >= bounds.Bottom)
            continue;
        const std::uint8_t* values = coverage.Values(run);
        const int from = std::max(run.Left, bounds.Left);
        const int to = std::min(run.Left + run.Count, bounds.Right);
        int first = to;
        int last = from - 1;
        for (int x = from; x < to;) {
            const TConstRowRun read = std::as_const(stroke).Read(x, run.Y);
            const int count = std::min(read.Count, to - x);
            // Alphas only rise during this pass, so a piece that passes here also passed the first
            // time and its tile is already owned.
            if (Grows(values + (x - run.Left), read.Data, count)) {
                std::uint8_t* pixels = stroke.Write(x, run.Y).Data;
                for (int i = 0; i < count; ++i) {
                    const std::uint8_t value = values[x - run.Left + i];
                    // Tested per pixel, since one growing pixel is enough to bring the whole piece
                    // here.
                    if (value <= pixels[4 * i + 3])
                        continue;
                    std::memcpy(pixels + 4 * i, &words[value], 4);
                    first = std::min(first, x + i);
                    last = std::max(last, x + i);
                }
            }
            x += count;
        }
        if (first <= last)
            changed = UnionRect(changed, {first, run.Y, last + 1, run.Y + 1});
    }
    return changed;
}

// Collects a changed rectangle per stroke tile, then blends or erases just those rectangles. It
// relies on both surfaces sharing one tile grid, as the stroke's tile positions are used for the
// layer too.
TRect ApplyStroke(TTileSurface& layer, const TTileSurface& stroke, const TRect& area,
                  TStrokeMode mode) {
    const TRect within =
        IntersectRect(IntersectRect(area, layer.BoundsRect()), stroke.BoundsRect());
    const bool erase = mode == TStrokeMode::Erase;
    // The part of each stroke tile whose pixels change: any stroke alpha paints; erasing
    // needs something to erase.
    struct TChange {
        // Holds a pointer into the stroke's pixels, so the stroke must stay unwritten until the
        // second pass ends.
        TTilePart Part;
        TRect Area;
    };
    std::vector<TChange> changes;
    std::vector<std::size_t> tiles;
    stroke.ForEachTile(within, [&](const TTilePart& part) {
        if (part.Content == TTileContent::Empty)
            return;
        TRect changed;
        for (int y = part.Area.Top; y < part.Area.Bottom; ++y) {
            const std::uint8_t* source =
                part.Pixels + std::size_t(y - part.Area.Top) * TTile::Stride;
            const std::uint8_t* target = std::as_const(layer).Read(part.Area.Left, y).Data;
            int first = -1;
            int last = -1;
            for (int i = 0; i < int(part.Area.Width()); ++i)
                if (source[4 * i + 3] != 0 && (!erase || target[4 * i + 3] != 0)) {
                    first = first < 0 ? i : first;
                    last = i;
                }
            if (first >= 0)
                changed = UnionRect(changed,
                                    {part.Area.Left + first, y, part.Area.Left + last + 1, y + 1});
        }
        if (changed.IsEmpty())
            return;
        Note(tiles, layer, part.Column, part.Row);
        try {
            changes.push_back({part, changed});
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
    });
    // Comes after the whole scan and before the first blend, so a failed copy cannot leave a
    // stroke half applied.
    OwnTiles(layer, tiles);
    TRect changed;
    for (const TChange& change : changes) {
        const TRect& part = change.Part.Area;
        const TRect& rows = change.Area;
        const int count = int(rows.Width());
        for (int y = rows.Top; y < rows.Bottom; ++y) {
            const std::uint8_t* source = change.Part.Pixels +
                                         std::size_t(y - part.Top) * TTile::Stride +
                                         std::size_t(rows.Left - part.Left) * 4;
            std::uint8_t* target = layer.Write(rows.Left, y).Data;
            if (!erase) {
                BlendRow(TBlendMode::Normal, target, source, count, 255);
                continue;
            }
            // A stroke pixel of alpha 0 keeps the layer's: d * 255 / 255 is d again.
            for (int i = 0; i < count; ++i) {
                // Colour and alpha shrink by the same factor, which keeps the pixel premultiplied;
                // the stroke's colour plays no part. Stroke alpha 128 keeps 127 parts of 255,
                // turning 200 into 100.
                const std::uint32_t keep = 255u - source[4 * i + 3];
                for (int c = 0; c < 4; ++c)
                    target[4 * i + c] = std::uint8_t(Divide255(target[4 * i + c] * keep));
            }
        }
        changed = UnionRect(changed, rows);
    }
    return changed;
}
