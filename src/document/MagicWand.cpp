#include "document/MagicWand.h"

#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The first three bytes of a pixel as one number, in the bitmap's own byte order.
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

// Marks in match (one byte a pixel, row by row) the pixels of picture that match seed. The
// rows are shared out among the threads in bands.
void FindMatches(const TBitmap& picture, std::uint32_t seed, std::uint32_t key, int tolerance,
                 std::vector<std::uint8_t>& match) {
    const int width = picture.Width();
    const int height = picture.Height();
    const int step = picture.BytesPerPixel();
    const bool seedIsKey = seed == key;
    const int s0 = int(seed & 0xFF), s1 = int(seed >> 8 & 0xFF), s2 = int(seed >> 16 & 0xFF);
    constexpr int Band = 64;
    std::atomic<int> next{0};
    const auto band = [&] {
        for (int top; (top = next.fetch_add(Band)) < height;) {
            for (int y = top; y < std::min(top + Band, height); ++y) {
                const std::uint8_t* p = picture.ScanLine(y);
                std::uint8_t* out = match.data() + std::size_t(y) * std::size_t(width);
                if (seedIsKey || tolerance == 0) {
                    for (int x = 0; x < width; ++x, p += step)
                        out[x] = std::uint8_t(Bytes3(p) == seed);
                    continue;
                }
                for (int x = 0; x < width; ++x, p += step) {
                    const int d =
                        std::max({std::abs(p[0] - s0), std::abs(p[1] - s1), std::abs(p[2] - s2)});
                    out[x] = std::uint8_t(d <= tolerance && Bytes3(p) != key);
                }
            }
        }
    };
    if (std::size_t(width) * std::size_t(height) < 256 * 1024)
        band();
    else
        TWorkerPool::Shared().Run(band);
}

} // namespace

TSelectionMask WandSelect(const TBitmap& picture, TPoint seed, const TWandOptions& options) {
    const int width = picture.Width();
    const int height = picture.Height();
    TSelectionMask mask(width, height);
    if (seed.X < 0 || seed.Y < 0 || seed.X >= width || seed.Y >= height)
        return mask;
    const std::uint32_t key = KeyBytes(picture.PixelFormat());
    const std::uint32_t colour = Bytes3(picture.ScanLine(seed.Y) +
                                        std::size_t(seed.X) * std::size_t(picture.BytesPerPixel()));
    std::vector<std::uint8_t> match(std::size_t(width) * std::size_t(height));
    FindMatches(picture, colour, key, std::clamp(options.Tolerance, 0, 255), match);
    const auto row = [&](int y) { return match.data() + std::size_t(y) * std::size_t(width); };

    if (options.Global) {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* m = row(y);
            for (int x = 0; x < width;) {
                while (x < width && m[x] == 0)
                    ++x;
                const int start = x;
                while (x < width && m[x] != 0)
                    ++x;
                mask.SelectRun(y, start, x);
            }
        }
        return mask;
    }

    // Scanline fill over the matches: each run found is widened to its ends, selected, and
    // taken out of the matches, and the runs above and below it that match are visited next.
    std::vector<TPoint> pending{seed};
    while (!pending.empty()) {
        const TPoint at = pending.back();
        pending.pop_back();
        std::uint8_t* m = row(at.Y);
        if (m[at.X] == 0)
            continue;
        int x0 = at.X;
        int x1 = at.X + 1;
        while (x0 > 0 && m[x0 - 1] != 0)
            --x0;
        while (x1 < width && m[x1] != 0)
            ++x1;
        std::fill(m + x0, m + x1, std::uint8_t(0));
        mask.SelectRun(at.Y, x0, x1);
        for (const int y : {at.Y - 1, at.Y + 1}) {
            if (y < 0 || y >= height)
                continue;
            const std::uint8_t* n = row(y);
            for (int x = x0; x < x1;) {
                while (x < x1 && n[x] == 0)
                    ++x;
                if (x < x1)
                    pending.push_back({x, y});
                while (x < x1 && n[x] != 0)
                    ++x;
            }
        }
    }
    return mask;
}
