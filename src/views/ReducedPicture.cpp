#include "views/ReducedPicture.h"

#include "platform/PixelWord.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t Silver = 0xFF000000 | PixelWord(clSilver);
constexpr std::uint32_t Gray = 0xFF000000 | PixelWord(clGray);
// Areas reading at least this many picture pixels are shared among the worker pool's threads.
constexpr std::int64_t ParallelPixels = 1 << 17;

// The sums of one screen pixel's opaque picture pixels: red and blue apart in one word, so a
// block of up to 2^24 pixels cannot carry one into the other.
struct TSums {
    std::uint64_t RedBlue = 0;
    std::uint32_t Green = 0;
    std::uint32_t Count = 0;
};

struct TReduction {
    const TBitmap& Composite;
    const TViewGeometry& Geometry;
    QRect Shown;
    QImage& Image;
    // Where each screen column's block starts in the picture, and the end of the last.
    std::vector<int> Starts;

    // Screen row sy of the area (0 at its top).
    void Row(int sy, std::vector<TSums>& sums) const {
        const int height = Composite.Height();
        const int top = std::clamp(Geometry.ToPicture({0, Shown.top() + sy}).Y, 0, height);
        const int bottom = std::clamp(Geometry.ToPicture({0, Shown.top() + sy + 1}).Y, top, height);
        std::fill(sums.begin(), sums.end(), TSums{});
        const std::uint32_t key = PixelWord(clKeyColor);
        for (int y = top; y < bottom; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(Composite.ScanLine(y));
            for (std::size_t i = 0; i < sums.size(); ++i) {
                TSums& sum = sums[i];
                std::uint64_t redBlue = 0;
                std::uint32_t green = 0;
                std::uint32_t count = 0;
                for (int x = Starts[i]; x < Starts[i + 1]; ++x) {
                    const std::uint32_t pixel = row[x] & 0xFFFFFF;
                    // All ones for an opaque pixel, nothing for the key colour; no branch.
                    const std::uint32_t opaque = 0u - std::uint32_t(pixel != key);
                    redBlue += (std::uint64_t(pixel & 0xFF0000) << 16 | (pixel & 0xFF)) &
                               (std::uint64_t(opaque) << 32 | opaque);
                    green += pixel & 0xFF00 & opaque;
                    count += opaque & 1;
                }
                sum.RedBlue += redBlue;
                sum.Green += green >> 8;
                sum.Count += count;
            }
        }
        auto* out = reinterpret_cast<std::uint32_t*>(Image.scanLine(sy));
        const QPoint origin = Geometry.Origin();
        const int checkerRow = ((Shown.top() + sy - origin.y()) >> 2) & 1;
        for (std::size_t i = 0; i < sums.size(); ++i) {
            const TSums& sum = sums[i];
            if (sum.Count == 0) {
                const int checkerColumn = ((Shown.left() + int(i) - origin.x()) >> 2) & 1;
                out[i] = checkerColumn == checkerRow ? Silver : Gray;
                continue;
            }
            const std::uint64_t half = sum.Count / 2;
            const std::uint64_t red = ((sum.RedBlue >> 32) + half) / sum.Count;
            const std::uint64_t blue = ((sum.RedBlue & 0xFFFFFFFF) + half) / sum.Count;
            const std::uint64_t green = (sum.Green + half) / sum.Count;
            out[i] = std::uint32_t(0xFF000000 | red << 16 | green << 8 | blue);
        }
    }
};

} // namespace

// The blocks' edges are where the screen pixels' edges fall in the picture, so the blocks of
// neighbouring screen pixels neither overlap nor leave a picture pixel out. Each picture row
// is read once, from left to right, so a large block streams through memory; a large area's
// screen rows are taken one by one by the worker pool's threads, each writing its own.
QImage ReducedPicture(const TBitmap& composite, const TViewGeometry& geometry, const QRect& shown) {
    QImage image(shown.size(), QImage::Format_RGB32);
    if (shown.isEmpty())
        return image;
    TReduction reduction{composite, geometry, shown, image, {}};
    reduction.Starts.resize(std::size_t(shown.width()) + 1);
    for (int i = 0; i <= shown.width(); ++i)
        reduction.Starts[std::size_t(i)] =
            std::clamp(geometry.ToPicture({shown.left() + i, 0}).X, 0, composite.Width());
    const std::int64_t pixels =
        std::int64_t(reduction.Starts.back() - reduction.Starts.front()) *
        std::int64_t(std::min(composite.Height(), int(shown.height() / geometry.Zoom()) + 1));
    TWorkerPool& pool = TWorkerPool::Shared();
    if (pixels < ParallelPixels || pool.Threads() == 1) {
        std::vector<TSums> sums(std::size_t(shown.width()));
        for (int sy = 0; sy < shown.height(); ++sy)
            reduction.Row(sy, sums);
        return image;
    }
    std::atomic<int> next{0};
    pool.Run([&] {
        std::vector<TSums> sums(std::size_t(shown.width()));
        for (int sy = next++; sy < shown.height(); sy = next++)
            reduction.Row(sy, sums);
    });
    return image;
}
