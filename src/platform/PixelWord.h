#pragma once
// Pixels as 32-bit words for the canvas, copy and fill code, whatever the bitmap's format.

#include "platform/Types.h"

#include <cstdint>

// A colour as the little-endian word of its stored bytes (blue, green, red); the fourth
// byte of a pf32bit pixel is always 0xFF.
constexpr std::uint32_t PixelWord(TColor color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
// A key no stored pixel can have: the colour had a high byte (clInvalid).
constexpr std::uint32_t NoKey = 0xFFFFFFFF;

inline std::uint32_t KeyWord(TColor color) {
    return (color >> 24) != 0 ? NoKey : PixelWord(color);
}

inline std::uint32_t LoadPixel(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
}

inline void StorePixel(std::uint8_t* p, int bpp, std::uint32_t word) {
    p[0] = std::uint8_t(word);
    p[1] = std::uint8_t(word >> 8);
    p[2] = std::uint8_t(word >> 16);
    if (bpp == 4)
        p[3] = 0xFF;
}

// The colour of a pixel word.
constexpr TColor WordColor(std::uint32_t word) {
    return RGB(std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word));
}
