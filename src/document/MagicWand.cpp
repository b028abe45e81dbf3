#include "document/MagicWand.h"

#include "platform/ColorTolerance.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <numeric>
#include <vector>

// The search runs in two passes. The first finds, row by row and on every thread, the runs
// of matching pixels; the second, for a joined area, joins the runs that touch a run of the
// row above (sharing a column) into areas with a union-find and keeps the seed's area. So
// the cost is one read of the picture shared out among the threads, then work that grows
// with the number of runs, not of pixels.

namespace {

using TRun = TSelectionMask::TRun;
using TRows = std::vector<std::vector<TRun>>;

std::uint32_t Bytes3(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
}

// The key colour as the picture's pixels hold it: written into a pixel of the same format.
std::uint32_t KeyBytes(TPixelFormat format) {
    TBitmap probe;
    probe.SetPixelFormat(format);
    probe.SetWidth(1);
    probe.SetHeight(1);
    probe.PutPixel(0, 0, clKeyColor);
    return Bytes3(probe.ScanLine(0));
}

// Appends to runs the runs of pixels of row (width pixels of step bytes) for which match
// holds.
template <typename Match>
void RowRuns(const std::uint8_t* row, int width, int step, Match&& match, std::vector<TRun>& runs) {
    int x = 0;
    const std::uint8_t* p = row;
    while (x < width) {
        while (x < width && !match(p)) {
            ++x;
            p += step;
        }
        const int start = x;
        while (x < width && match(p)) {
            ++x;
            p += step;
        }
        if (x > start)
            runs.push_back({start, x});
    }
}

TRows FindRuns(const TBitmap& picture, const TColorTolerance& match) {
    const int width = picture.Width();
    const int height = picture.Height();
    const int step = picture.BytesPerPixel();
    const bool exact = match.Exact();
    const std::uint32_t seed = match.Seed();
    const std::uint32_t key = match.Key();
    const std::uint8_t e0 = std::uint8_t(seed), e1 = std::uint8_t(seed >> 8),
                       e2 = std::uint8_t(seed >> 16);
    const std::uint8_t k0 = std::uint8_t(key), k1 = std::uint8_t(key >> 8),
                       k2 = std::uint8_t(key >> 16);
    // Only a key colour near the seed's needs a look of its own.
    const bool keyNear = match.KeyNear();
    TRows rows(static_cast<std::size_t>(height));
    constexpr int Band = 16;
    std::atomic<int> next{0};
    const auto band = [&] {
        for (int top; (top = next.fetch_add(Band)) < height;)
            for (int y = top; y < std::min(top + Band, height); ++y) {
                std::vector<TRun>& runs = rows[std::size_t(y)];
                const std::uint8_t* row = picture.ScanLine(y);
                if (exact)
                    RowRuns(
                        row, width, step,
                        [=](const std::uint8_t* p) {
                            return p[0] == e0 && p[1] == e1 && p[2] == e2;
                        },
                        runs);
                else if (!keyNear)
                    RowRuns(
                        row, width, step,
                        [&match](const std::uint8_t* p) { return match.Near(p[0], p[1], p[2]); },
                        runs);
                else
                    RowRuns(
                        row, width, step,
                        [&match, k0, k1, k2](const std::uint8_t* p) {
                            return match.Near(p[0], p[1], p[2]) &&
                                   !(p[0] == k0 && p[1] == k1 && p[2] == k2);
                        },
                        runs);
            }
    };
    if (std::size_t(width) * std::size_t(height) < 256 * 1024)
        band();
    else
        TWorkerPool::Shared().Run(band);
    return rows;
}

std::uint32_t Root(std::vector<std::uint32_t>& parent, std::uint32_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// Keeps, of rows, the runs joined to the one holding seed through runs of neighbouring rows
// that share a column with them.
void KeepJoined(TRows& rows, TPoint seed) {
    std::vector<std::uint32_t> first(rows.size() + 1, 0);
    for (std::size_t y = 0; y < rows.size(); ++y)
        first[y + 1] = first[y] + std::uint32_t(rows[y].size());
    std::vector<std::uint32_t> parent(first.back());
    std::iota(parent.begin(), parent.end(), 0u);
    for (std::size_t y = 1; y < rows.size(); ++y) {
        const std::vector<TRun>& above = rows[y - 1];
        const std::vector<TRun>& here = rows[y];
        std::size_t a = 0;
        for (std::size_t h = 0; h < here.size(); ++h) {
            while (a < above.size() && above[a].To <= here[h].From)
                ++a;
            for (std::size_t b = a; b < above.size() && above[b].From < here[h].To; ++b) {
                const std::uint32_t r1 = Root(parent, first[y - 1] + std::uint32_t(b));
                const std::uint32_t r2 = Root(parent, first[y] + std::uint32_t(h));
                if (r1 != r2)
                    parent[std::max(r1, r2)] = std::min(r1, r2);
            }
        }
    }
    const std::vector<TRun>& seedRow = rows[std::size_t(seed.Y)];
    const auto hit = std::ranges::find_if(
        seedRow, [&](const TRun& run) { return run.From <= seed.X && seed.X < run.To; });
    const std::uint32_t root =
        Root(parent, first[std::size_t(seed.Y)] + std::uint32_t(hit - seedRow.begin()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::vector<TRun>& runs = rows[y];
        std::size_t kept = 0;
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (Root(parent, first[y] + std::uint32_t(i)) == root)
                runs[kept++] = runs[i];
        runs.resize(kept);
    }
}

} // namespace

TSelectionMask WandSelect(const TBitmap& picture, TPoint seed, const TWandOptions& options) {
    const int width = picture.Width();
    const int height = picture.Height();
    if (seed.X < 0 || seed.Y < 0 || seed.X >= width || seed.Y >= height)
        return TSelectionMask(width, height);
    const std::uint32_t key = KeyBytes(picture.PixelFormat());
    const std::uint32_t colour = Bytes3(picture.ScanLine(seed.Y) +
                                        std::size_t(seed.X) * std::size_t(picture.BytesPerPixel()));
    TRows rows = FindRuns(picture, TColorTolerance(colour, options.Tolerance, key));
    if (!options.Global)
        KeepJoined(rows, seed);
    return TSelectionMask::FromRuns(width, height, rows);
}
