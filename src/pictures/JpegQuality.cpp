#include "pictures/JpegQuality.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// The standard luminance table for quality 50, in natural (row by row) order.
constexpr std::array<int, 64> StandardLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};

// The natural index of each entry as a table stores them, in zigzag order.
constexpr std::array<int, 64> ZigzagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The table for quality, in natural order, scaled and limited to baseline values as the
// encoders scale it.
std::array<int, 64> ScaledTable(int quality) {
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    std::array<int, 64> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = std::clamp((StandardLuminance[i] * scale + 50) / 100, 1, 255);
    return table;
}

int Byte(const QByteArray& bytes, qsizetype at) {
    return std::uint8_t(bytes[at]);
}

// Table 0, the luminance table, of a DQT segment's payload [at, end) in natural order;
// nothing when the segment does not define it.
std::optional<std::array<int, 64>> LuminanceTable(const QByteArray& bytes, qsizetype at,
                                                  qsizetype end) {
    while (at < end) {
        const bool wide = (Byte(bytes, at) >> 4) != 0;
        const int id = Byte(bytes, at) & 0x0f;
        const qsizetype size = 1 + 64 * (wide ? 2 : 1);
        if (at + size > end)
            return std::nullopt;
        if (id == 0) {
            std::array<int, 64> table{};
            for (int i = 0; i < 64; ++i)
                table[std::size_t(ZigzagToNatural[std::size_t(i)])] =
                    wide ? Byte(bytes, at + 1 + 2 * i) << 8 | Byte(bytes, at + 2 + 2 * i)
                         : Byte(bytes, at + 1 + i);
            return table;
        }
        at += size;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> JpegQuality(const QByteArray& start) {
    if (!start.startsWith("\xff\xd8"))
        return std::nullopt;
    qsizetype at = 2;
    // Each segment: 0xFF, the marker (fill bytes of 0xFF may come first), the big-endian
    // length counting itself, the payload. The picture data follows the start of scan.
    while (at + 4 <= start.size()) {
        if (Byte(start, at) != 0xff)
            return std::nullopt;
        const int marker = Byte(start, at + 1);
        if (marker == 0xff) {
            ++at;
            continue;
        }
        if (marker == 0xda || marker == 0xd9)
            return std::nullopt;
        const qsizetype length = Byte(start, at + 2) << 8 | Byte(start, at + 3);
        if (length < 2)
            return std::nullopt;
        const qsizetype end = std::min(at + 2 + length, start.size());
        if (marker == 0xdb)
            if (const std::optional<std::array<int, 64>> table =
                    LuminanceTable(start, at + 4, end)) {
                for (int quality = 1; quality <= 100; ++quality)
                    if (ScaledTable(quality) == *table)
                        return quality;
                return std::nullopt;
            }
        at += 2 + length;
    }
    return std::nullopt;
}
