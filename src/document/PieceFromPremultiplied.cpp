/*
 * Turns premultiplied rows into opaque 32-bit pixels in one pass, then marks the whole target as
 * changed. Colour division happens just for pixels kept as a colour, so alpha is at least 128
 * there.
 */
#include "document/PieceFromPremultiplied.h"

namespace {

// A premultiplied channel back to its own value, rounded; alpha is above 0.
std::uint8_t Unpremultiplied(std::uint8_t channel, std::uint8_t alpha) {
    // Adding half of alpha rounds to nearest: channel 100 at alpha 200 gives (25500 + 100) / 200 =
    // 128. A channel above its alpha would pass 255 and is cut there.
    const unsigned value = (unsigned(channel) * 255 + alpha / 2) / alpha;
    return std::uint8_t(value > 255 ? 255 : value);
}

} // namespace

void PieceFromPremultiplied(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                            TBitmap& target) {
    CheckBitmapSize(width, height);
    target.SetPixelFormat(pf32bit);
    target.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = pixels + std::size_t(y) * stride;
        std::uint8_t* to = target.ScanLine(y);
        for (int x = 0; x < width; ++x, from += 4, to += 4) {
            const std::uint8_t alpha = from[3];
            TColor color = clKeyColor;
            if (alpha >= 128) {
                color = RGB(Unpremultiplied(from[2], alpha), Unpremultiplied(from[1], alpha),
                            Unpremultiplied(from[0], alpha));
                if (color == clKeyColor)
                    color = clBlack;
            }
            to[0] = GetBValue(color);
            to[1] = GetGValue(color);
            to[2] = GetRValue(color);
            to[3] = 0xFF;
        }
    }
    target.Changed(target.BoundsRect());
}
