#pragma once
// TTile: 64 x 64 pixels of a tiled surface, each a 32-bit premultiplied word whose bytes are
// blue, green, red, alpha (QImage::Format_ARGB32_Premultiplied, pixman's a8r8g8b8). Tiles
// are shared between surfaces by reference count and written only while held once.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// What a tile holds within the part of it a surface uses: only alpha 0, only alpha 255, only
// those two, or other alphas as well.
enum class TTileContent : std::uint8_t { Empty, Opaque, Masked, Translucent };

class TTile {
public:
    static constexpr int Side = 64;
    static constexpr std::size_t Stride = std::size_t(Side) * 4;
    static constexpr std::size_t Bytes = Stride * Side;

    // A transparent tile.
    TTile();
    // The same pixels, with the content found afresh.
    TTile(const TTile& other);
    TTile& operator=(const TTile&) = delete;

    std::uint8_t* Row(int y) { return FPixels.data() + std::size_t(y) * Stride; }
    const std::uint8_t* Row(int y) const { return FPixels.data() + std::size_t(y) * Stride; }

    // The content of the top-left width x height pixels, found on the first question after a
    // write and kept until the next one. Tiles shared between threads are only read, and
    // every reader finds the same answer, so asking from several threads at once is safe.
    TTileContent Content(int width, int height) const;
    // Called before the pixels are written: the kept content no longer holds.
    void Touch() { FContent.store(0, std::memory_order_relaxed); }

    // The pixels of every tile never written; never written itself.
    static const TTile& Blank();

    // Which keep of a surface (TTileSurface::TKeep) made this tile; 0 for none. Only the
    // surface holding the tile alone reads and sets it.
    std::uint32_t KeepMark() const { return FKeepMark; }
    void SetKeepMark(std::uint32_t mark) { FKeepMark = mark; }

private:
    alignas(64) std::array<std::uint8_t, Bytes> FPixels;
    // 0, or a valid bit, the content and the extent it was found for.
    mutable std::atomic<std::uint32_t> FContent{0};
    std::uint32_t FKeepMark = 0;
};
