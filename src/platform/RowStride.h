#pragma once
// The length of one stored pixel row, shared by TBitmap and the BMP reader and writer.

#include <cstddef>

// Bytes of a row of width pixels of bitsPerPixel bits each, padded to whole 32-bit words.
// Pixels of whole bytes are counted in bytes, so the product grows no larger than the row.
constexpr std::size_t RowStride(std::size_t width, int bitsPerPixel) {
    const auto bits = std::size_t(bitsPerPixel);
    const std::size_t bytes = bits % 8 == 0 ? width * (bits / 8) : (width * bits + 7) / 8;
    return (bytes + 3) & ~std::size_t(3);
}
