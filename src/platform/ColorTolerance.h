#pragma once
// TColorTolerance: which pixel words (PixelWord.h) count as the colour of a seed within a
// tolerance: the largest difference of any one channel (red, green or blue) at most the
// tolerance. The key word stands for transparency, a colour of its own: it matches only
// itself, and no colour matches it, whatever the tolerance. Tolerance 0 matches the seed's
// word alone. The magic wand and the tolerant flood fill share it.

#include <array>
#include <cstdint>

class TColorTolerance {
public:
    // tolerance is kept within 0..255.
    TColorTolerance(std::uint32_t seed, int tolerance, std::uint32_t key);

    std::uint32_t Seed() const { return FSeed; }
    std::uint32_t Key() const { return FKey; }
    // Whether only the seed's own word matches: tolerance 0, or a transparent seed.
    bool Exact() const { return FExact; }
    // Whether the key's channels lie near the seed's, so that a near pixel may still be the
    // key and need a look of its own.
    bool KeyNear() const { return FKeyNear; }
    // Whether the channels are near the seed's, looked up instead of computed and joined
    // with & so that a pixel costs no branch. Says nothing of the key.
    bool Near(std::uint8_t blue, std::uint8_t green, std::uint8_t red) const {
        return (FNear[0][blue] & FNear[1][green] & FNear[2][red]) != 0;
    }
    bool Matches(std::uint32_t word) const {
        if (FExact)
            return word == FSeed;
        return Near(std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16)) &&
               word != FKey;
    }

private:
    std::uint32_t FSeed;
    std::uint32_t FKey;
    bool FExact;
    bool FKeyNear;
    // Per channel (blue, green, red), 1 for the values near enough.
    std::array<std::array<std::uint8_t, 256>, 3> FNear{};
};
