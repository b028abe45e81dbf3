/*
 * Classifies a tile's pixels by alpha and keeps the answer in one atomic word, together with the
 * extent it was found for, so a repeated question costs no scan until Touch clears the word.
 */
#include "platform/Tile.h"

#include <cstring>

namespace {

constexpr std::uint32_t Known = 1u << 31;

// Bit 31 tells a kept answer from 0; sides up to 64 fit their byte. Opaque at 64 x 64 is
// 0x80014040.
std::uint32_t Packed(TTileContent content, int width, int height) {
    return Known | (std::uint32_t(content) << 16) | (std::uint32_t(width) << 8) |
           std::uint32_t(height);
}

} // namespace

TTile::TTile() {
    FPixels.fill(0);
}

// The keep mark stays 0 too, so a copy is not taken for a tile the current keep already made.
TTile::TTile(const TTile& other) : FPixels(other.FPixels) {}

TTileContent TTile::Content(int width, int height) const {
    const std::uint32_t kept = FContent.load(std::memory_order_relaxed);
    if ((kept & Known) != 0 &&
        (kept & 0xFFFF) == (Packed(TTileContent::Empty, width, height) & 0xFFFF))
        return TTileContent((kept >> 16) & 0xFF);
    bool clear = false;
    bool opaque = false;
    bool partial = false;
    for (int y = 0; y < height && !partial; ++y) {
        const std::uint8_t* row = Row(y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t alpha = row[4 * x + 3];
            clear |= alpha == 0;
            opaque |= alpha == 0xFF;
            partial |= alpha != 0 && alpha != 0xFF;
        }
    }
    const TTileContent content = partial   ? TTileContent::Translucent
                                 : !opaque ? TTileContent::Empty
                                 : !clear  ? TTileContent::Opaque
                                           : TTileContent::Masked;
    FContent.store(Packed(content, width, height), std::memory_order_relaxed);
    return content;
}

const TTile& TTile::Blank() {
    static const TTile blank;
    return blank;
}
