#include "platform/BmpCodec.h"

#include "platform/Bitmap.h"
#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/RowStride.h"
#include "platform/Stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

// Byte layout, all integers little-endian:
//   file header (14 bytes): "BM", bfSize u32, two reserved u16, bfOffBits u32
//   info header: biSize u32, then either the OS/2 core fields (biSize 12: width, height,
//   planes, bit count, u16 each) or the Windows fields (biSize >= 16: width i32, height i32
//   (negative = rows top-down), planes u16, bit count u16, compression u32, size image u32,
//   two resolutions i32, colours used u32, colours important u32, then in headers of 52
//   bytes and more the red, green and blue masks u32)
//   optional 12-byte mask block, colour table, pixel data.
// Of these the reader trusts only the type, the header size, width, height, planes, bit
// count, compression, the masks, colours used and (for bitfields only) size image. bfSize
// and bfOffBits are ignored: the pixel data is taken to follow the colour table directly,
// which is how a reader finds the next record of a layer file.

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
// The smallest Windows-style header that still holds width, height, planes and bit count;
// shorter OS/2 2.x headers leave the fields they omit at zero.
constexpr std::uint32_t MinInfoHeaderSize = 16;
// Headers of this size and more carry the red, green and blue masks at bytes 40..51.
constexpr std::uint32_t MaskedHeaderSize = 52;
constexpr std::size_t MaskBlockSize = 12;
constexpr std::size_t WrittenHeaderSize = FileHeaderSize + InfoHeaderSize;

constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
constexpr std::uint32_t BiBitfields = 3;

// Moves past count bytes that must be there (rest of a long header, unused colour entries).
void Skip(TStream& stream, std::uint64_t count) {
    if (count > std::uint64_t(stream.Remaining()))
        throw EReadError();
    stream.SetPosition(stream.Position() + std::int64_t(count));
}

// One channel of a bitfield mask: where its bits sit and how many there are.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    explicit TChannel(std::uint32_t mask) : Mask(mask) {
        if (mask != 0) {
            Shift = std::countr_zero(mask);
            Bits = std::bit_width(mask >> Shift);
        }
    }

    // The channel as 8 bits: wider channels keep their top 8 bits, narrower ones repeat
    // their bits from the top down (5 bits abcde give abcdeabc), so full scale stays 255.
    std::uint8_t Extract(std::uint32_t pixel) const {
        if (Bits == 0)
            return 0;
        const std::uint32_t v = (pixel & Mask) >> Shift;
        if (Bits >= 8)
            return std::uint8_t(v >> (Bits - 8));
        std::uint32_t out = 0;
        for (int pos = 8 - Bits; pos > -Bits; pos -= Bits)
            out |= pos >= 0 ? v << pos : v >> -pos;
        return std::uint8_t(out);
    }
};

// What the headers declare, once checked.
struct THeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0; // rows, always >= 0
    bool TopDown = false;
    int BitCount = 0;
    std::uint32_t Compression = BiRgb;
    std::uint32_t SizeImage = 0;
    std::uint32_t ColorsUsed = 0;
    std::size_t PaletteEntrySize = 4;
    std::array<std::uint32_t, 3> Masks{}; // red, green, blue
};

bool IsValidFormat(const THeader& h, bool hasMasks) {
    switch (h.Compression) {
    case BiRgb:
        return h.BitCount == 1 || h.BitCount == 4 || h.BitCount == 8 || h.BitCount == 16 ||
               h.BitCount == 24 || h.BitCount == 32;
    case BiRle8:
        return h.BitCount == 8;
    case BiRle4:
        return h.BitCount == 4;
    case BiBitfields:
        return (h.BitCount == 16 || h.BitCount == 32) && hasMasks;
    default:
        return false;
    }
}

// Reads the file header, the info header and the mask block, and checks them. Refuses a
// picture beyond the size limits here, before anything is allocated for it.
THeader ReadHeaders(TStream& stream) {
    std::uint8_t file[FileHeaderSize];
    stream.ReadBuffer(file, sizeof file);
    if (file[0] != 'B' || file[1] != 'M')
        throw EInvalidGraphic();

    std::uint8_t sizeField[4];
    stream.ReadBuffer(sizeField, sizeof sizeField);
    const std::uint32_t headerSize = GetLE32(sizeField);

    THeader h;
    int planes = 0;
    bool hasMasks = false;
    if (headerSize == CoreHeaderSize) {
        // Unsigned 16-bit width and height, always bottom-up; colour entries B, G, R.
        std::uint8_t core[CoreHeaderSize - 4];
        stream.ReadBuffer(core, sizeof core);
        h.Width = GetLE16(core);
        h.Height = GetLE16(core + 2);
        planes = GetLE16(core + 4);
        h.BitCount = GetLE16(core + 6);
        h.PaletteEntrySize = 3;
    } else {
        if (headerSize < MinInfoHeaderSize)
            throw EInvalidGraphic();
        // The fields after biSize up to the masks; the rest of a longer header is skipped.
        std::array<std::uint8_t, MaskedHeaderSize - 4> info{};
        const std::uint32_t kept = std::min<std::uint32_t>(headerSize, MaskedHeaderSize) - 4;
        stream.ReadBuffer(info.data(), kept);
        Skip(stream, std::uint64_t(headerSize) - 4 - kept);
        const auto height = std::int32_t(GetLE32(&info[4]));
        h.Width = std::int32_t(GetLE32(&info[0]));
        h.TopDown = height < 0;
        h.Height = h.TopDown ? -std::int64_t(height) : height;
        planes = GetLE16(&info[8]);
        h.BitCount = GetLE16(&info[10]);
        h.Compression = GetLE32(&info[12]);
        h.SizeImage = GetLE32(&info[16]);
        h.ColorsUsed = GetLE32(&info[28]);
        if (headerSize >= MaskedHeaderSize) {
            h.Masks = {GetLE32(&info[36]), GetLE32(&info[40]), GetLE32(&info[44])};
            hasMasks = true;
        } else if (headerSize == InfoHeaderSize) {
            hasMasks = true; // in the 12-byte block after the header
        }
    }
    if (planes != 1 || h.Width < 0 || !IsValidFormat(h, hasMasks))
        throw EInvalidGraphic();
    CheckBitmapSize(h.Width, h.Height);

    if (headerSize == InfoHeaderSize && h.Compression == BiBitfields) {
        std::uint8_t block[MaskBlockSize];
        stream.ReadBuffer(block, sizeof block);
        h.Masks = {GetLE32(block), GetLE32(block + 4), GetLE32(block + 8)};
    }
    return h;
}

// The colour table as B, G, R triples; entries the table does not have stay black.
using TPalette = std::array<std::array<std::uint8_t, 3>, 256>;

// Reads colours used entries, or 2^bit count of them when that field is 0 and the picture
// has at most 8 bits per pixel. Entries past the 256 an index can reach are skipped.
TPalette ReadPalette(TStream& stream, const THeader& h) {
    std::uint64_t count = h.ColorsUsed;
    if (count == 0 && h.BitCount <= 8)
        count = std::uint64_t(1) << h.BitCount;
    if (count * h.PaletteEntrySize > std::uint64_t(stream.Remaining()))
        throw EReadError();
    const std::size_t kept = std::size_t(std::min<std::uint64_t>(count, 256));
    std::vector<std::uint8_t> table(kept * h.PaletteEntrySize);
    stream.ReadBuffer(table.data(), table.size());
    Skip(stream, (count - kept) * h.PaletteEntrySize);
    TPalette palette{};
    for (std::size_t i = 0; i < kept; ++i)
        std::memcpy(palette[i].data(), &table[i * h.PaletteEntrySize], 3);
    return palette;
}

// The picture being decoded: Width x Height pixels of Format, rows top-down with the stride
// TBitmap uses, of which the top-left Kept x KeptRows come from the file (the picture's
// size, or less when the target is smaller). Every byte is written exactly once or, for
// run-length data, set up front: pixels the file leaves out are black, target pixels
// beyond the picture are clKeyColor, row padding is 0. Black is 0, 0, 0 and, for 32-bit
// pixels, 0xFF as TBitmap holds them.
class TPixels {
public:
    TPixels(const THeader& h, TPixelFormat format, std::int64_t width, std::int64_t height)
        : Format(format), BytesPerPixel(format == pf32bit ? 4 : 3),
          Stride(RowStride(std::size_t(width), 8 * BytesPerPixel)), Width(width), Height(height),
          Kept(std::min(h.Width, width)), KeptRows(std::min(h.Height, height)),
          FPictureHeight(h.Height), FTopDown(h.TopDown) {
        try {
            Data.resize(Stride * std::size_t(height));
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
    }

    std::uint8_t* Row(std::int64_t y) { return Data.data() + std::size_t(y) * Stride; }

    // Row y counted in file order (the first stored row is 0), or null when the target does
    // not keep it.
    std::uint8_t* FileRow(std::int64_t y) {
        const std::int64_t row = FTopDown ? y : FPictureHeight - 1 - y;
        return row < KeptRows ? Row(row) : nullptr;
    }

    void Put(std::uint8_t* row, std::int64_t x, const std::array<std::uint8_t, 3>& bgr) {
        std::uint8_t* p = row + std::size_t(x) * BytesPerPixel;
        std::memcpy(p, bgr.data(), 3);
        if (BytesPerPixel == 4)
            p[3] = 0xFF;
    }

    // Finishes row y once its first decoded pixels are written: black up to Kept, the key
    // colour beyond the picture, zero padding. Rows below the picture take only the key
    // colour and padding.
    void FinishRow(std::int64_t y, std::int64_t decoded) {
        if (Stride == 0)
            return; // rows of no pixels have no memory
        std::uint8_t* row = Row(y);
        const std::int64_t black = y < KeptRows ? Kept : 0;
        const std::size_t from = std::size_t(std::min(decoded, black)) * BytesPerPixel;
        std::memset(row + from, 0, std::size_t(black) * BytesPerPixel - from);
        if (BytesPerPixel == 4)
            for (std::size_t i = from + 3; i < std::size_t(black) * 4; i += 4)
                row[i] = 0xFF;
        std::uint8_t* key = row + std::size_t(black) * BytesPerPixel;
        for (std::int64_t x = black; x < Width; ++x, key += BytesPerPixel) {
            key[0] = GetBValue(clKeyColor);
            key[1] = GetGValue(clKeyColor);
            key[2] = GetRValue(clKeyColor);
            if (BytesPerPixel == 4)
                key[3] = 0xFF;
        }
        const std::size_t used = std::size_t(Width) * BytesPerPixel;
        std::memset(row + used, 0, Stride - used);
    }

    TPixelFormat Format;
    int BytesPerPixel;
    std::size_t Stride;
    std::int64_t Width;
    std::int64_t Height;
    // Pixels of each picture row and picture rows that the target keeps.
    std::int64_t Kept;
    std::int64_t KeptRows;
    TPixelBuffer Data;

private:
    std::int64_t FPictureHeight;
    bool FTopDown;
};

// Decodes the first count pixels of one uncompressed or bitfield row.
void DecodeRow(const THeader& h, const TPalette& palette, const std::uint8_t* src,
               std::int64_t count, TPixels& pixels, std::uint8_t* dst) {
    switch (h.BitCount) {
    case 1:
        // Eight pixels a byte, leftmost in the top bit.
        for (std::int64_t x = 0; x < count; ++x)
            pixels.Put(dst, x, palette[(src[x >> 3] >> (7 - (x & 7))) & 1]);
        break;
    case 4:
        // Two pixels a byte, leftmost in the high nibble.
        for (std::int64_t x = 0; x < count; ++x)
            pixels.Put(dst, x, palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]);
        break;
    case 8:
        for (std::int64_t x = 0; x < count; ++x)
            pixels.Put(dst, x, palette[src[x]]);
        break;
    case 16: {
        // 16-bit words; 5-5-5 (x RRRRR GGGGG BBBBB) unless the picture gives masks.
        const bool masked = h.Compression == BiBitfields;
        const TChannel r(masked ? h.Masks[0] : 0x7C00), g(masked ? h.Masks[1] : 0x03E0),
            b(masked ? h.Masks[2] : 0x001F);
        for (std::int64_t x = 0; x < count; ++x) {
            const std::uint32_t v = GetLE16(src + 2 * x);
            pixels.Put(dst, x, {b.Extract(v), g.Extract(v), r.Extract(v)});
        }
        break;
    }
    default: // 32
        if (h.Compression == BiRgb && pixels.BytesPerPixel == 4) {
            // B, G, R and a byte that carries no meaning.
            for (std::int64_t x = 0; x < count; ++x) {
                std::memcpy(dst + 4 * x, src + 4 * x, 3);
                dst[4 * x + 3] = 0xFF;
            }
        } else if (h.Compression == BiRgb) {
            for (std::int64_t x = 0; x < count; ++x)
                std::memcpy(dst + 3 * x, src + 4 * x, 3);
        } else {
            const TChannel r(h.Masks[0]), g(h.Masks[1]), b(h.Masks[2]);
            for (std::int64_t x = 0; x < count; ++x) {
                const std::uint32_t v = GetLE32(src + 4 * x);
                pixels.Put(dst, x, {b.Extract(v), g.Extract(v), r.Extract(v)});
            }
        }
        break;
    }
}

// Uncompressed and bitfield rows of ((width x bits + 31) div 32) x 4 bytes, bottom row
// first unless the height is negative. The kept rows are visited in stored order, seeking to
// each and reading only the bytes of its kept pixels, so rows and columns the target does
// not keep are never read. The data may end early: a pixel whose bytes are not all there
// and every pixel after it stay black.
void DecodeRows(TStream& stream, std::uint64_t dataSize, const THeader& h, const TPalette& palette,
                TPixels& pixels) {
    const std::int64_t dataStart = stream.Position();
    const std::uint64_t rowBytes = RowStride(std::size_t(h.Width), h.BitCount);
    const std::uint64_t keptBytes = (std::uint64_t(pixels.Kept) * h.BitCount + 7) / 8;
    // 24-bit pixels are stored as a 24-bit target holds them, so they are read in place;
    // other depths are decoded from a buffer of their own.
    const bool inPlace = h.BitCount == 24 && pixels.BytesPerPixel == 3;
    std::vector<std::uint8_t> stored(inPlace ? 0 : keptBytes);
    for (std::int64_t i = 0; i < pixels.Height; ++i) {
        // Rows in the order the file stores them, so the reads move forward through it.
        const std::int64_t y = h.TopDown ? i : pixels.Height - 1 - i;
        std::int64_t count = 0;
        if (y < pixels.KeptRows && pixels.Kept > 0) {
            std::uint8_t* line = pixels.Row(y);
            std::uint8_t* src = inPlace ? line : stored.data();
            const std::uint64_t offset = std::uint64_t(h.TopDown ? y : h.Height - 1 - y) * rowBytes;
            std::size_t got = 0;
            if (offset < dataSize) {
                stream.SetPosition(dataStart + std::int64_t(offset));
                got = stream.Read(src, std::size_t(std::min(keptBytes, dataSize - offset)));
            }
            count = std::min<std::int64_t>(pixels.Kept, std::int64_t(got) * 8 / h.BitCount);
            if (!inPlace)
                DecodeRow(h, palette, src, count, pixels, line);
        }
        pixels.FinishRow(y, count);
    }
}

// Hands out the bytes of a block of known length from the stream, a buffer at a time.
class TByteReader {
public:
    TByteReader(TStream& stream, std::uint64_t size) : FStream(stream), FLeft(size) {}

    bool Next(std::uint8_t& byte) {
        if (FPos == FEnd) {
            if (FLeft == 0)
                return false;
            const auto want = std::size_t(std::min<std::uint64_t>(FBuffer.size(), FLeft));
            FEnd = FStream.Read(FBuffer.data(), want);
            FLeft = FEnd == want ? FLeft - want : 0;
            FPos = 0;
            if (FEnd == 0)
                return false;
        }
        byte = FBuffer[FPos++];
        return true;
    }

private:
    TStream& FStream;
    std::uint64_t FLeft;
    std::vector<std::uint8_t> FBuffer = std::vector<std::uint8_t>(64 * 1024);
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
};

// Run-length data of 8 or 4 bits per pixel, as byte pairs from the first stored row on:
//   n > 0, c     n pixels of index c (4 bits: the high and low nibble of c in turn)
//   0, 0         end of row          0, 1   end of picture
//   0, 2, dx, dy move right dx and dy rows on
//   0, n >= 3    n literal indices, padded to an even number of bytes
// Pixels no run reaches stay black; pixels past the right edge, or that the target does not
// keep, are dropped; data that ends early or moves past the last row ends the picture.
void DecodeRle(TByteReader& in, const THeader& h, const TPalette& palette, TPixels& pixels) {
    const bool four = h.Compression == BiRle4;
    std::int64_t x = 0;
    std::int64_t y = 0;
    auto put = [&](std::uint8_t index) {
        if (x < pixels.Kept)
            if (std::uint8_t* row = pixels.FileRow(y))
                pixels.Put(row, x, palette[index]);
        ++x;
    };
    std::uint8_t count = 0;
    std::uint8_t value = 0;
    while (y < h.Height && in.Next(count) && in.Next(value)) {
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            std::uint8_t dx = 0;
            std::uint8_t dy = 0;
            if (!in.Next(dx) || !in.Next(dy))
                return;
            x += dx;
            y += dy;
        } else {
            const int bytes = four ? (value + 1) / 2 : value;
            std::uint8_t b = 0;
            for (int i = 0; i < bytes; ++i) {
                if (!in.Next(b))
                    return;
                if (!four) {
                    put(b);
                } else {
                    put(b >> 4);
                    if (2 * i + 1 < value)
                        put(b & 15);
                }
            }
            if ((bytes & 1) && !in.Next(b))
                return;
        }
    }
}

} // namespace

namespace {

// A picture's checked headers and colour table, and where its pixel data lies.
struct TLayout {
    THeader Header;
    TPalette Palette{};
    std::int64_t DataStart = 0;
    std::uint64_t DataSize = 0;
};

// Reads the headers and the colour table and works out how many bytes the pixel data takes:
// BI_RGB rows by the width, bitfields by biSizeImage, run-length data everything to the
// end; never more than the stream still holds.
TLayout ReadLayout(TStream& stream) {
    TLayout layout;
    THeader& h = layout.Header;
    h = ReadHeaders(stream);
    layout.Palette = ReadPalette(stream, h);
    const auto rest = std::uint64_t(stream.Remaining());
    std::uint64_t dataSize = rest;
    if (h.Compression == BiRgb)
        dataSize =
            std::uint64_t(RowStride(std::size_t(h.Width), h.BitCount)) * std::uint64_t(h.Height);
    else if (h.Compression == BiBitfields)
        dataSize = h.SizeImage;
    layout.DataStart = stream.Position();
    layout.DataSize = std::min(dataSize, rest);
    return layout;
}

// Decodes the picture whose layout was just read into pixels and leaves the stream after
// its data.
void Decode(TStream& stream, const TLayout& layout, TPixels& pixels) {
    const THeader& h = layout.Header;
    if (h.Compression == BiRle8 || h.Compression == BiRle4) {
        for (std::int64_t y = 0; y < pixels.Height; ++y)
            pixels.FinishRow(y, 0);
        TByteReader in(stream, layout.DataSize);
        DecodeRle(in, h, layout.Palette, pixels);
    } else {
        DecodeRows(stream, layout.DataSize, h, layout.Palette, pixels);
    }
    stream.SetPosition(layout.DataStart + std::int64_t(layout.DataSize));
}

} // namespace

void ReadBmp(TStream& stream, TBitmap& target) {
    if (stream.Remaining() == 0) {
        target.Assign(0, 0, pf24bit, {});
        return;
    }
    const TLayout layout = ReadLayout(stream);
    const THeader& h = layout.Header;
    TPixels pixels(h, h.BitCount == 32 ? pf32bit : pf24bit, h.Width, h.Height);
    Decode(stream, layout, pixels);
    target.Assign(int(h.Width), int(h.Height), pixels.Format, std::move(pixels.Data));
}

TBmpExtent SkipBmp(TStream& stream) {
    if (stream.Remaining() == 0)
        return {};
    const TLayout layout = ReadLayout(stream);
    const THeader& h = layout.Header;
    const bool runLength = h.Compression == BiRle8 || h.Compression == BiRle4;
    const std::uint64_t needed =
        std::uint64_t(RowStride(std::size_t(h.Width), h.BitCount)) * std::uint64_t(h.Height);
    stream.SetPosition(layout.DataStart + std::int64_t(layout.DataSize));
    return {int(h.Width), int(h.Height), !runLength && layout.DataSize >= needed, runLength};
}

void ReadBmpInto(TStream& stream, TBitmap& target, int width, int height) {
    CheckBitmapSize(width, height);
    TLayout layout;
    layout.DataStart = stream.Position();
    if (stream.Remaining() != 0)
        layout = ReadLayout(stream);
    TPixels pixels(layout.Header, pf24bit, width, height);
    Decode(stream, layout, pixels);
    target.Assign(width, height, pf24bit, std::move(pixels.Data));
}

void WriteBmp(TStream& stream, const TBitmap& source) {
    const bool empty = source.Width() == 0 || source.Height() == 0;
    const std::int64_t width = empty ? 0 : source.Width();
    const std::int64_t height = empty ? 0 : source.Height();
    const bool wide = source.PixelFormat() == pf32bit;
    const int bitCount = wide ? 32 : 24;
    // 24-bit rows are padded to whole 32-bit words; 32-bit rows never need padding.
    const std::size_t rowBytes = RowStride(std::size_t(width), bitCount);
    const auto imageSize = std::uint64_t(rowBytes) * std::uint64_t(height);

    // Headers and built rows gather in one buffer, written whenever it is full: about
    // 256 KiB for 32-bit rows, the headers and one row for 24-bit ones (see below).
    std::vector<std::uint8_t> buffer(
        std::max<std::size_t>(wide ? 256 * 1024 : 0, WrittenHeaderSize + rowBytes));
    std::uint8_t* p = buffer.data();
    std::memset(p, 0, WrittenHeaderSize);
    // File header: "BM", total size, two reserved zeros, pixel data right after the headers.
    p[0] = 'B';
    p[1] = 'M';
    PutLE32(p + 2, std::uint32_t(WrittenHeaderSize + imageSize));
    PutLE32(p + 10, std::uint32_t(WrittenHeaderSize));
    // Info header: 40 bytes, positive height (rows bottom-up), one plane, BI_RGB, no
    // resolution, no colour table.
    PutLE32(p + 14, InfoHeaderSize);
    PutLE32(p + 18, std::uint32_t(width));
    PutLE32(p + 22, std::uint32_t(height));
    PutLE16(p + 26, 1);
    PutLE16(p + 28, std::uint16_t(bitCount));
    PutLE32(p + 30, BiRgb);
    PutLE32(p + 34, std::uint32_t(imageSize));
    std::size_t used = WrittenHeaderSize;

    // Rows bottom row first; pixels B, G, R, left to right, then zeros up to the row length
    // (24 bits), or B, G, R, 0 (32 bits). A 24-bit row of TBitmap has the file's length, so
    // one whose padding is already zero is written straight from the bitmap.
    const std::size_t pixelBytes = std::size_t(width) * (wide ? 4 : 3);
    const auto zero = [](std::uint8_t b) { return b == 0; };
    for (std::int64_t y = height - 1; y >= 0; --y) {
        const std::uint8_t* src = source.ScanLine(int(y));
        const bool direct = !wide && std::all_of(src + pixelBytes, src + rowBytes, zero);
        if (direct || used + rowBytes > buffer.size()) {
            stream.WriteBuffer(buffer.data(), used);
            used = 0;
        }
        if (direct) {
            stream.WriteBuffer(src, rowBytes);
            continue;
        }
        std::uint8_t* dst = buffer.data() + used;
        std::memcpy(dst, src, pixelBytes);
        if (wide) {
            for (std::size_t i = 3; i < pixelBytes; i += 4)
                dst[i] = 0;
        } else {
            std::memset(dst + pixelBytes, 0, rowBytes - pixelBytes);
        }
        used += rowBytes;
    }
    stream.WriteBuffer(buffer.data(), used);
}
