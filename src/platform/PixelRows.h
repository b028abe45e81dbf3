#pragma once
// The pixel-target abstraction the canvas, copy and fill code draw through: a target hands
// out runs of stored pixels of a row and the rows below it (a run never leaves its piece of
// storage, so callers loop), and says how a pixel word (PixelWord.h) is stored. TBitmap
// (BitmapRows.h) and TTileSurface provide it, so each drawing algorithm exists once for both.
//
// A target T provides:
//   int Width() const, Height() const;  TStoredFormat Format() const;  int Bpp() const;
//   TRowRun Write(int x, int y);        TConstRowRun Read(int x, int y) const;
//   a row cursor Cursor(y) with Load(x) and Store(x, word) for pixel-at-a-time work;
//   void Store(std::uint8_t* p, std::uint32_t word) const;  std::uint32_t Load(const std::uint8_t*
//   p) const.
// (x, y) lies inside the target; a run from Write is valid until the next call on the target.

#include "platform/PixelWord.h"
#include "platform/Types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Count pixels of a row from Data, and as many in each of the Rows - 1 rows below it, each
// Stride bytes after the one above.
struct TRowRun {
    std::uint8_t* Data = nullptr;
    int Count = 0;
    int Rows = 0;
    std::size_t Stride = 0;
};
struct TConstRowRun {
    const std::uint8_t* Data = nullptr;
    int Count = 0;
    int Rows = 0;
    std::size_t Stride = 0;
};

// How a target stores a pixel: blue, green, red bytes (pf24bit); the same and 0xFF (pf32bit);
// or a premultiplied blue, green, red, alpha word where alpha 0 is the key colour.
enum class TStoredFormat { Bgr24, Bgrx32, Premultiplied32 };

// The key colour as a pixel word: what a transparent premultiplied pixel reads as.
constexpr std::uint32_t KeyPixelWord = PixelWord(clKeyColor);

// A premultiplied pixel as the key colour's rule reads it: alpha below 128 is the key colour,
// any other alpha its colour at full strength, and an opaque pixel of exactly the key
// colour's value black, so that only transparency reads as the key.
inline std::uint32_t LoadPremultiplied(const std::uint8_t* p) {
    const unsigned alpha = p[3];
    if (alpha == 0xFF || alpha == 0)
        return alpha == 0 ? KeyPixelWord : (LoadPixel(p) == KeyPixelWord ? 0 : LoadPixel(p));
    if (alpha < 128)
        return KeyPixelWord;
    const auto straight = [alpha](unsigned c) {
        return std::min(255u, (c * 255 + alpha / 2) / alpha);
    };
    const std::uint32_t word = straight(p[0]) | (straight(p[1]) << 8) | (straight(p[2]) << 16);
    return word == KeyPixelWord ? 0 : word;
}

inline void StorePremultiplied(std::uint8_t* p, std::uint32_t word) {
    const std::uint32_t value = word == KeyPixelWord ? 0 : (word & 0xFFFFFF) | 0xFF000000u;
    std::memcpy(p, &value, 4);
}

// The stored form of each format, for code specialised on it.
template <TStoredFormat Format> struct TPixelCodec {
    static constexpr int Bpp = Format == TStoredFormat::Bgr24 ? 3 : 4;
    static std::uint32_t Load(const std::uint8_t* p) {
        if constexpr (Format == TStoredFormat::Premultiplied32)
            return LoadPremultiplied(p);
        else
            return LoadPixel(p);
    }
    static void Store(std::uint8_t* p, std::uint32_t word) {
        if constexpr (Format == TStoredFormat::Premultiplied32)
            StorePremultiplied(p, word);
        else
            StorePixel(p, Bpp, word);
    }
};
