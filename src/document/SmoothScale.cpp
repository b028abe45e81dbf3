/*
 * Resamples a picture with a tent filter while treating the key colour as a hole. ScaledSmooth has
 * SideTaps work out the weights and the nearest source index for each column and row once, then
 * combines the two sides for every target pixel, so a source pixel's weight is its row weight
 * times its column weight. The nearest indices settle whether a target pixel is key before any
 * filtering is done.
 */
#include "document/SmoothScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The source rows are stepped by this size too, so source must hold 24-bit pixels like the result.
constexpr int PixelBytes = 3;

// The source pixels one target pixel takes along one side, with their weights.
struct TTaps {
    int First = 0;
    std::vector<float> Weights;
};

// For each of count target positions out of size source pixels: the tent filter's taps about
// the target centre, and the source pixel under that centre.
void SideTaps(int count, int size, std::vector<TTaps>& taps, std::vector<int>& nearest) {
    const double scale = double(size) / count;
    // Shrinking 4 pixels to 2 gives scale 2 and radius 2; target 0 has its centre at 1.0 and
    // weights 0.75, 0.75, 0.25 and 0. Enlarging keeps the radius at 1, so the taps always reach a
    // neighbour.
    const double radius = std::max(1.0, scale);
    taps.resize(std::size_t(count));
    nearest.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const double centre = (i + 0.5) * scale;
        // Whole-number arithmetic keeps the index exact, in 64 bits so the product cannot
        // overflow. As 2i + 1 is below 2 * count, the result stays below size: 5 pixels to 2 gives
        // 3 * 5 / 4 = 3 for i = 1.
        nearest[std::size_t(i)] = int((2 * std::int64_t(i) + 1) * size / (2 * std::int64_t(count)));
        const int first = std::max(0, int(std::floor(centre - radius - 0.5)));
        const int last = std::min(size - 1, int(std::ceil(centre + radius - 0.5)));
        TTaps& side = taps[std::size_t(i)];
        side.First = first;
        // The weights are not normalised and may be cut off at the picture's edge; the caller
        // divides by the sum of those it used.
        side.Weights.clear();
        for (int s = first; s <= last; ++s)
            side.Weights.push_back(float(std::max(0.0, 1.0 - std::abs(s + 0.5 - centre) / radius)));
    }
}

bool IsKey(const std::uint8_t* pixel) {
    return pixel[0] == GetBValue(clKeyColor) && pixel[1] == GetGValue(clKeyColor) &&
           pixel[2] == GetRValue(clKeyColor);
}

void PutKey(std::uint8_t* pixel) {
    pixel[0] = GetBValue(clKeyColor);
    pixel[1] = GetGValue(clKeyColor);
    pixel[2] = GetRValue(clKeyColor);
}

} // namespace

std::unique_ptr<TBitmap> ScaledSmooth(const TBitmap& source, int width, int height) {
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf24bit);
    picture->SetSize(width, height);
    // Without source pixels there is no row or column for the nearest indices to name, so this
    // case must end before the taps are used.
    if (source.Width() == 0 || source.Height() == 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                PutKey(picture->ScanLine(y) + std::size_t(x) * PixelBytes);
        return picture;
    }
    std::vector<TTaps> columns;
    std::vector<TTaps> rows;
    std::vector<int> nearColumns;
    std::vector<int> nearRows;
    SideTaps(width, source.Width(), columns, nearColumns);
    SideTaps(height, source.Height(), rows, nearRows);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = picture->ScanLine(y);
        const TTaps& down = rows[std::size_t(y)];
        const std::uint8_t* nearRow = source.ScanLine(nearRows[std::size_t(y)]);
        for (int x = 0; x < width; ++x, out += PixelBytes) {
            if (IsKey(nearRow + std::size_t(nearColumns[std::size_t(x)]) * PixelBytes)) {
                PutKey(out);
                continue;
            }
            const TTaps& across = columns[std::size_t(x)];
            double sum[3] = {0, 0, 0};
            double total = 0;
            for (std::size_t j = 0; j < down.Weights.size(); ++j) {
                const float wy = down.Weights[j];
                if (wy == 0)
                    continue;
                const std::uint8_t* pixel =
                    source.ScanLine(down.First + int(j)) + std::size_t(across.First) * PixelBytes;
                for (std::size_t i = 0; i < across.Weights.size(); ++i, pixel += PixelBytes) {
                    const double w = double(wy) * across.Weights[i];
                    // A key pixel adds to neither the sums nor total, so the rest are rescaled: a
                    // value of 200 at weight 0.75 beside a key pixel at 0.25 gives 150 / 0.75 =
                    // 200.
                    if (w == 0 || IsKey(pixel))
                        continue;
                    sum[0] += w * pixel[0];
                    sum[1] += w * pixel[1];
                    sum[2] += w * pixel[2];
                    total += w;
                }
            }
            // The pixel under the centre is opaque and within every tap, so total > 0.
            for (int c = 0; c < 3; ++c)
                out[c] = std::uint8_t(std::clamp(std::lround(sum[c] / total), 0L, 255L));
            if (IsKey(out))
                out[0] = out[1] = out[2] = 0;
        }
    }
    return picture;
}
