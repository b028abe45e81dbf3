/*
 * Tests writing, reading and skipping BMP pictures in memory streams and in files. Hand-made
 * pictures are assembled from a header description, a colour table and raw pixel bytes, then read
 * and compared with colours spelled out by hand, top row first. Pictures made by the writer itself
 * serve for round trips, truncation and streams that hold several pictures. Most read tests also
 * check the stream position afterwards, because a picture may be followed by other data that the
 * reader must leave in place. The table of hand-made variants is used again by the tests that skip
 * a picture and those that read into a target of another size.
 */
#include "platform/BmpCodec.h"
#include "platform/Bitmap.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include "FileBytes.h"
#include "PixelAssert.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A picture's colours, top row first.
using TRows = TColourRows;

// Expected wherever no pixel data reaches, and for palette indexes beyond the colour table.
constexpr TColor Black = clBlack;
// Four palette colours with different red and blue, and the key colour among them.
constexpr TColor C0 = RGB(200, 0, 10);
constexpr TColor C1 = RGB(10, 100, 220);
// The key colour goes through the palette like the others, so a reader that treated it specially
// would show up.
constexpr TColor C2 = clKeyColor;
constexpr TColor C3 = RGB(30, 240, 60);

// Colour-table entries B, G, R and (for Windows headers) a zero byte.
TBytes Palette(std::initializer_list<TColor> colors, std::size_t entrySize = 4) {
    TBytes out;
    for (TColor c : colors) {
        // Stored order is blue, green, red. The palette colours have unequal red and blue, so a
        // swap of the two changes the result.
        out.insert(out.end(), {GetBValue(c), GetGValue(c), GetRValue(c)});
        if (entrySize == 4)
            out.push_back(0);
    }
    return out;
}

// The headers of a hand-made picture. The info header is built at full V5 length and cut
// to HeaderSize, so short and long headers share one description.
struct THeaderFields {
    // Decides the layout Headers writes: 12 gives the short form with 16-bit sizes, other values
    // give the long form cut to this many bytes.
    std::uint32_t HeaderSize = 40;
    std::int32_t Width = 3;
    // Negative for a picture stored top row first.
    std::int32_t Height = 2;
    std::uint16_t Planes = 1;
    std::uint16_t BitCount = 24;
    std::uint32_t Compression = 0;
    // Left 0 for uncompressed pictures, which are then sized from width, height and bit count.
    std::uint32_t SizeImage = 0;
    // 0 stands for the full table of the bit depth, such as 2 entries at 1 bit and 256 at 8 bits.
    std::uint32_t ColorsUsed = 0;
    std::array<std::uint32_t, 3> Masks{}; // in the header when it has 52 bytes or more
    bool MaskBlock = false;               // 12 bytes after a 40-byte header
    // Stays 54 even in variants where a colour table or a longer header moves the pixels further
    // back, so those pictures read correctly only if the reader finds the data by walking the
    // headers.
    std::uint32_t OffBits = 54;
    char Type[2] = {'B', 'M'};
};

// Builds the info header first and puts the 14-byte file header in front at the end. The file size
// field is written as 0, so a reader that relied on it would fail on these pictures.
TBytes Headers(const THeaderFields& f) {
    TBytes info;
    PutU32(info, f.HeaderSize);
    // The 12-byte header has 16-bit width and height and ends after the bit count: no compression,
    // image size, colour count or masks.
    if (f.HeaderSize == 12) {
        PutU16(info, std::uint32_t(f.Width));
        PutU16(info, std::uint32_t(f.Height));
        PutU16(info, f.Planes);
        PutU16(info, f.BitCount);
    } else {
        PutU32(info, std::uint32_t(f.Width));
        PutU32(info, std::uint32_t(f.Height));
        PutU16(info, f.Planes);
        PutU16(info, f.BitCount);
        PutU32(info, f.Compression);
        PutU32(info, f.SizeImage);
        PutU32(info, 2835);
        PutU32(info, 2835);
        PutU32(info, f.ColorsUsed);
        PutU32(info, 0);
        // Written in all cases and then cut by the resize below. At 40 bytes the masks drop out,
        // at 52 all three stay, and at 44 only the first is left; 16 bytes end right after the bit
        // count, and 108 or 124 are filled up with zeros.
        for (std::uint32_t m : f.Masks)
            PutU32(info, m);
        // Up to the 124 bytes of the longest header; a larger size has no bytes behind it.
        info.resize(std::min<std::size_t>(f.HeaderSize, 124));
    }
    // Added after the cut, so the block comes on top of HeaderSize: 40 header bytes are followed
    // by 12 mask bytes.
    if (f.MaskBlock)
        for (std::uint32_t m : f.Masks)
            PutU32(info, m);
    TBytes file = {std::uint8_t(f.Type[0]), std::uint8_t(f.Type[1])};
    PutU32(file, 0);
    PutU32(file, 0);
    PutU32(file, f.OffBits);
    return Concat({file, info});
}

// A picture with no symmetry: every pixel differs, red and blue run differently, and the
// top-left pixel holds the key colour.
TColor PatternColor(int x, int y) {
    if (x == 0 && y == 0)
        return clKeyColor;
    // The casts wrap modulo 256, which keeps wide pictures in range. For x = 2, y = 1 the colour
    // is RGB(115, 119, 189); for x = 5, y = 0 red is 267 - 256 = 11.
    return RGB(std::uint8_t(x * 53 + y * 7 + 2), std::uint8_t(x * 11 + y * 97),
               std::uint8_t(250 - x * 29 - y * 3));
}

std::unique_ptr<TBitmap> MakePattern(int width, int height, TPixelFormat format) {
    return MakePicture(width, height, PatternColor, format);
}

// Reads four bytes, lowest first, so 78, 0, 0, 0 gives 78. The bytes are widened to unsigned
// before shifting, since a high byte of 128 or more would otherwise reach the sign bit of int. The
// caller must make sure that at + 3 lies within the bytes.
std::uint32_t Le32(const TBytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// A reader independent of the one under test, for the plain pictures the reference files
// are: 54-byte headers, 24 bits, bottom-up rows padded to 4 bytes.
std::unique_ptr<TBitmap> ReadPlainPicture(const TBytes& b) {
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
    // functions that return void.
    EXPECT_GE(b.size(), 54u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(b[28], 24);
    const int width = int(Le32(b, 18));
    const int height = int(Le32(b, 22));
    // Rounds up to a multiple of 4: width 3 gives 9 + 3 = 12, and width 5 gives 15 + 3 = 18, cut
    // to 16.
    const std::size_t row = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    EXPECT_EQ(b.size(), 54 + row * height);
    TRows rows(height, std::vector<TColor>(width));
    for (int y = 0; y < height; ++y) {
        // The first stored row is the bottom one, so row y of the picture is height - 1 - y rows
        // into the data.
        const std::uint8_t* p = b.data() + 54 + row * (height - 1 - y);
        for (int x = 0; x < width; ++x)
            rows[y][x] = RGB(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
    }
    return PictureFromColours(rows);
}

// A stream that takes only the first Capacity bytes written to it.
class TFullStream : public TMemoryStream {
public:
    explicit TFullStream(std::size_t capacity) : FCapacity(capacity) {}
    std::size_t Write(const void* buffer, std::size_t count) override {
        // The comparison comes first because the subtraction is unsigned and would wrap to a huge
        // number once the position passes the capacity.
        const std::size_t room = FCapacity > std::size_t(Position()) ? FCapacity - Position() : 0;
        // Passes on a shortened count instead of throwing, so it is left to the writer to notice
        // that fewer bytes were taken.
        return TMemoryStream::Write(buffer, std::min(count, room));
    }

private:
    std::size_t FCapacity;
};

} // namespace

// --- Writing ---------------------------------------------------------------------------

TEST(BmpWrite, ThreeByTwoPictureByteForByte) {
    // Three pixels take 9 bytes and are padded to 12, so two rows make 24 bytes and the file 54 +
    // 24 = 78. RGB(0xA0, 0xB0, 0xC0) at the start of the bottom row is stored first, as C0 B0 A0.
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    bitmap.PutPixel(0, 0, RGB(0x10, 0x20, 0x30));
    bitmap.PutPixel(1, 0, RGB(0x11, 0x21, 0x31));
    bitmap.PutPixel(2, 0, clKeyColor);
    bitmap.PutPixel(0, 1, RGB(0xA0, 0xB0, 0xC0));
    bitmap.PutPixel(1, 1, RGB(0xA1, 0xB1, 0xC1));
    bitmap.PutPixel(2, 1, RGB(0xFF, 0x00, 0x7F));
    TMemoryStream stream;
    WriteBmp(stream, bitmap);
    const TBytes expected = {
        'B',  'M',  78,   0,    0,    0,    0,    0, 0,    0, 54, 0, 0, 0, // file header
        40,   0,    0,    0,    3,    0,    0,    0, 2,    0, 0,  0, 1, 0,
        24,   0, // size, width, height, planes, bits
        0,    0,    0,    0,    24,   0,    0,    0, 0,    0, 0,  0, 0, 0,
        0,    0,                                                     // BI_RGB, S = 24, resolutions
        0,    0,    0,    0,    0,    0,    0,    0,                 // colours used, important
        0xC0, 0xB0, 0xA0, 0xC1, 0xB1, 0xA1, 0x7F, 0, 0xFF, 0, 0,  0, // bottom row, padding
        0x30, 0x20, 0x10, 0x31, 0x21, 0x11, 0,    0, 1,    0, 0,  0, // top row, padding
    };
    EXPECT_EQ(stream.Bytes(), expected);
}

// Checks each header field and each pixel byte at its computed offset, without going through the
// reader, so that an error shared by writer and reader cannot cancel out.
TEST(BmpWrite, HeaderFieldsAndRowLayout) {
    struct TCase {
        int Width, Height;
        TPixelFormat Format;
        std::uint32_t RowBytes; // expected stored row length
        std::uint16_t BitCount;
    };
    // At 24 bits rows are padded, 11 pixels taking 33 bytes stored as 36. At 32 bits they are
    // multiples of 4 already, 11 pixels taking 44.
    const TCase cases[] = {
        {1, 1, pf24bit, 4, 24},  {2, 3, pf24bit, 8, 24},  {3, 2, pf24bit, 12, 24},
        {4, 2, pf24bit, 12, 24}, {5, 4, pf24bit, 16, 24}, {11, 6, pf24bit, 36, 24},
        {1, 1, pf32bit, 4, 32},  {3, 2, pf32bit, 12, 32}, {11, 6, pf32bit, 44, 32},
        {0, 0, pf24bit, 0, 24},  {0, 5, pf24bit, 0, 24},  {7, 0, pf32bit, 0, 32},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height) +
                     (c.Format == pf32bit ? " 32-bit" : " 24-bit"));
        const auto bitmap = MakePattern(c.Width, c.Height, c.Format);
        TMemoryStream stream;
        WriteBmp(stream, *bitmap);
        const TBytes& b = stream.Bytes();
        // With either side 0 the writer stores both as 0, so 0 x 5 and 7 x 0 give the same header
        // sizes and no pixel data.
        const bool empty = c.Width == 0 || c.Height == 0;
        const std::uint32_t s = empty ? 0 : c.RowBytes * c.Height;
        ASSERT_EQ(b.size(), 54 + s);
        EXPECT_EQ(Le32(b, 2), 54 + s);                 // bfSize
        EXPECT_EQ(Le32(b, 6), 0u);                     // reserved
        EXPECT_EQ(Le32(b, 10), 54u);                   // bfOffBits
        EXPECT_EQ(Le32(b, 14), 40u);                   // biSize
        EXPECT_EQ(Le32(b, 18), empty ? 0u : c.Width);  // biWidth
        EXPECT_EQ(Le32(b, 22), empty ? 0u : c.Height); // biHeight, bottom-up
        EXPECT_EQ(b[26] | b[27] << 8, 1);              // planes
        EXPECT_EQ(b[28] | b[29] << 8, c.BitCount);
        EXPECT_EQ(Le32(b, 30), 0u); // BI_RGB
        EXPECT_EQ(Le32(b, 34), s);  // biSizeImage
        // The last four header fields: two resolutions, colours used and important colours.
        for (std::size_t at = 38; at < 54; at += 4)
            EXPECT_EQ(Le32(b, at), 0u) << "at " << at;
        const int bytesPerPixel = c.BitCount / 8;
        for (int y = 0; y < (empty ? 0 : c.Height); ++y) {
            // Finds a picture row in bottom-up data: y = 0 is the last stored row, y = Height - 1
            // starts right after the headers.
            const std::uint8_t* row = b.data() + 54 + std::size_t(c.RowBytes) * (c.Height - 1 - y);
            for (int x = 0; x < c.Width; ++x) {
                const std::uint8_t* p = row + x * bytesPerPixel;
                ASSERT_EQ(RGB(p[2], p[1], p[0]), PatternColor(x, y))
                    << "colour difference at " << x << ", " << y;
                if (bytesPerPixel == 4) {
                    ASSERT_EQ(p[3], 0) << "fourth byte at " << x << ", " << y;
                }
            }
            // Runs only for 24-bit rows, since at 32 bits the pixels fill the stored row.
            for (std::uint32_t i = c.Width * bytesPerPixel; i < c.RowBytes; ++i)
                ASSERT_EQ(row[i], 0) << "padding of row " << y;
        }
    }
}

TEST(BmpWrite, StreamThatTakesTooLittleRaisesWriteError) {
    const auto bitmap = MakePattern(300, 300, pf24bit); // larger than one written block
    // In turn: no room at all, one byte short of the headers, room for part of the pixel data, and
    // one byte short of the whole file of 54 + 900 * 300 bytes.
    for (std::size_t capacity : {std::size_t(0), std::size_t(53), std::size_t(54 + 1000),
                                 std::size_t(54 + 900 * 300 - 1)}) {
        SCOPED_TRACE(capacity);
        TFullStream stream(capacity);
        try {
            WriteBmp(stream, *bitmap);
            // Reached only when the short write went unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EWriteError& e) {
            EXPECT_STREQ(e.what(), "Stream write error");
        }
    }
}

// --- Round trips -----------------------------------------------------------------------

TEST(BmpRoundTrip, PixelsFormatAndConsumedBytes) {
    struct TCase {
        int Width, Height;
        TPixelFormat Format;
    };
    const TCase cases[] = {
        {1, 1, pf24bit}, {2, 1, pf24bit},   {3, 2, pf24bit},   {4, 3, pf24bit},
        {5, 7, pf24bit}, {11, 6, pf24bit},  {1, 1, pf32bit},   {3, 2, pf32bit},
        {7, 5, pf32bit}, {257, 3, pf24bit}, {3, 257, pf32bit},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height) +
                     (c.Format == pf32bit ? " 32-bit" : " 24-bit"));
        const auto source = MakePattern(c.Width, c.Height, c.Format);
        TMemoryStream stream;
        WriteBmp(stream, *source);
        const std::int64_t written = stream.Position();
        // One byte that does not belong to the picture. It must still be the next byte after the
        // read, which shows that the reader took neither too much nor too little.
        const std::uint8_t marker = 0xA5;
        stream.Write(&marker, 1);
        stream.SetPosition(0);

        TBitmap read;
        ReadBmp(stream, read);
        EXPECT_EQ(stream.Position(), written);
        std::uint8_t next = 0;
        ASSERT_EQ(stream.Read(&next, 1), 1u);
        EXPECT_EQ(next, marker);
        // The format comes from the file's bit count: the target starts as a fresh bitmap in each
        // case, and 32-bit pictures must switch it over.
        EXPECT_EQ(read.PixelFormat(), c.Format);
        EXPECT_TRUE(PixelsAre(read, *source));
    }
}

TEST(BmpRoundTrip, EmptyBitmapIsAHeaderThatReadsBackEmpty) {
    for (auto [width, height] : {std::pair{0, 0}, std::pair{0, 4}, std::pair{6, 0}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        TBitmap source;
        source.SetSize(width, height);
        TMemoryStream stream;
        WriteBmp(stream, source);
        const std::uint8_t marker = 0x5A;
        stream.Write(&marker, 1);
        stream.SetPosition(0);
        TBitmap read;
        // The target starts with pixels of its own, so a read that did nothing would leave 2 x 2
        // and fail.
        read.SetSize(2, 2);
        ReadBmp(stream, read);
        // Just the headers are consumed, and the marker behind them stays unread.
        EXPECT_EQ(stream.Position(), 54);
        EXPECT_EQ(read.Width(), 0);
        EXPECT_EQ(read.Height(), 0);
    }
}

TEST(BmpRead, EmptyRestIsAnEmptyPictureWithoutError) {
    TMemoryStream stream(TBytes{1, 2, 3});
    // At the end of three bytes nothing remains. That counts as an empty picture, whereas a header
    // that starts and breaks off raises a read error.
    stream.SetPosition(3);
    // Starts as a 32-bit picture with pixels, so the checks below show that both size and format
    // are reset.
    const auto bitmap = MakePattern(2, 2, pf32bit);
    ReadBmp(stream, *bitmap);
    EXPECT_EQ(bitmap->Width(), 0);
    EXPECT_EQ(bitmap->Height(), 0);
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    EXPECT_EQ(stream.Position(), 3);
}

// One target receives pictures of differing size and format in turn, so nothing of the one before
// may show through. The single bytes between pictures stand for the data of a surrounding format,
// and the third picture follows the second directly.
TEST(BmpRead, PicturesFollowEachOtherInOneStream) {
    const auto first = MakePattern(3, 2, pf24bit);
    const auto second = MakePattern(5, 1, pf32bit);
    TMemoryStream stream;
    const std::uint8_t visible = 1;
    stream.Write(&visible, 1);
    WriteBmp(stream, *first);
    stream.Write(&visible, 1);
    WriteBmp(stream, *second);
    // A third picture of another writer, with a colour table and a bfOffBits that lies.
    THeaderFields f;
    f.BitCount = 8;
    f.ColorsUsed = 2;
    // Points into the file header itself; the pixels really start after the two table entries, at
    // 14 + 40 + 8 = 62.
    f.OffBits = 1;
    const TBytes third = Concat({Headers(f), Palette({C0, C1}), {0, 1, 1, 0, 1, 0, 0, 0}});
    stream.Write(third.data(), third.size());
    stream.SetPosition(0);

    std::uint8_t byte = 0;
    TBitmap read;
    ASSERT_EQ(stream.Read(&byte, 1), 1u);
    ReadBmp(stream, read);
    // One byte before the picture, then 54 header bytes and two rows of 12.
    EXPECT_EQ(stream.Position(), 1 + 78);
    EXPECT_TRUE(PixelsAre(read, *first));
    ASSERT_EQ(stream.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, visible);
    ReadBmp(stream, read);
    EXPECT_EQ(read.PixelFormat(), pf32bit);
    EXPECT_TRUE(PixelsAre(read, *second));
    ReadBmp(stream, read);
    EXPECT_EQ(read.PixelFormat(), pf24bit);
    // The stored rows are 0 1 1 and then 1 0 0, each padded to 4 bytes. The first is the bottom
    // row, so 1 0 0 comes out on top.
    EXPECT_TRUE(PixelsAre(read, *PictureFromColours({{C1, C0, C0}, {C0, C1, C1}})));
    EXPECT_EQ(stream.Remaining(), 0);
    // Reading once more at the end of the stream gives an empty picture, not an error.
    ReadBmp(stream, read);
    EXPECT_EQ(read.Width(), 0);
}

// --- Variants --------------------------------------------------------------------------

namespace {

// One hand-made picture with the result expected from it. The name appears in failure traces and
// is passed on by EveryPicture, which makes it part of that test's input too.
struct TVariant {
    const char* Name;
    THeaderFields Fields;
    TBytes Rest; // colour table and pixel data after the headers
    // Top row first, whatever the order in the file. Rows without entries describe a picture of
    // width 0 that still has a height.
    TRows Expected;
    bool RunLength = false; // run-length data takes everything to the end of the stream
};

// The other fields keep their defaults: 3 x 2, uncompressed, no masks.
THeaderFields With(std::uint16_t bitCount, std::uint32_t headerSize = 40) {
    THeaderFields f;
    f.BitCount = bitCount;
    f.HeaderSize = headerSize;
    return f;
}

// Bitfields: the masks, where they are, and biSizeImage, which alone sizes the pixel data.
THeaderFields Masked(THeaderFields f, std::array<std::uint32_t, 3> masks, bool block,
                     std::uint32_t sizeImage) {
    f.Compression = 3;
    f.SizeImage = sizeImage;
    f.Masks = masks;
    f.MaskBlock = block;
    return f;
}

THeaderFields Sized(THeaderFields f, std::int32_t width, std::int32_t height,
                    std::uint32_t compression = 0, std::uint32_t colorsUsed = 0) {
    f.Width = width;
    f.Height = height;
    // Compression and colour count are overwritten even when left out of the call. Applied to the
    // result of Masked, compression 3 has to be passed again or the bitfields are lost.
    f.Compression = compression;
    f.ColorsUsed = colorsUsed;
    return f;
}

// Palette indexes are packed from the highest bits down. In the 1-bit picture 0x60 is 0 1 1 for
// the bottom row and 0x80 is 1 0 0 for the top one; its colour count of 0 means two entries.
std::vector<TVariant> Variants() {
    std::vector<TVariant> v;
    // Palette pictures of 3 x 2; rows are stored bottom row first, 4 bytes each.
    v.push_back({"1 bit, two-colour table by default",
                 With(1),
                 Concat({Palette({C0, C1}), {0x60, 0, 0, 0, 0x80, 0, 0, 0}}),
                 {{C1, C0, C0}, {C0, C1, C1}}});
    // Two indexes to a byte, high half first: 0x12 0x00 is 1 2 0 for the bottom row, and 0x20 0x50
    // is 2 0 5 for the top. Index 5 has no entry and becomes black.
    v.push_back({"4 bits, three colours used, index 5 beyond the table",
                 Sized(With(4), 3, 2, 0, 3),
                 Concat({Palette({C0, C1, C2}), {0x12, 0x00, 0, 0, 0x20, 0x50, 0, 0}}),
                 {{C2, C0, Black}, {C1, C2, C0}}});
    // The top row is 3, 200, 1; only the middle pixel lies beyond the four entries, and its
    // neighbours must not be disturbed.
    v.push_back({"8 bits, four colours used, index 200 beyond the table",
                 Sized(With(8), 3, 2, 0, 4),
                 Concat({Palette({C0, C1, C2, C3}), {0, 2, 3, 0, 3, 200, 1, 0}}),
                 {{C3, Black, C1}, {C0, C2, C3}}});
    {
        // A byte cannot select entries from 256 up, yet they take space in the file. All 300 * 4 =
        // 1200 bytes must be passed over, or the filler 0x77 would be taken for pixels.
        TBytes table = Palette({C0, C1, C2, C3});
        table.resize(300 * 4, 0x77);
        v.push_back({"8 bits, 300 colours used: entries past 256 skipped",
                     Sized(With(8), 3, 2, 0, 300),
                     Concat({table, {0, 2, 3, 0, 3, 0, 1, 0}}),
                     {{C3, C0, C1}, {C0, C2, C3}}});
    }
    {
        // The short header has no colour count, so the table is always 256 entries, here of 3
        // bytes: 768 bytes before the first pixel.
        TBytes table = Palette({C0, C1, C2, C3}, 3);
        table.resize(256 * 3, 0x33);
        v.push_back({"OS/2 core header, 8 bits, 3-byte colour entries",
                     With(8, 12),
                     Concat({table, {1, 0, 2, 0, 3, 1, 0, 0}}),
                     {{C3, C1, C0}, {C1, C0, C2}}});
    }
    v.push_back(
        {"OS/2 core header, 24 bits",
         Sized(With(24, 12), 2, 2),
         {0x30, 0x20, 0x10, 0x33, 0x22, 0x11, 0, 0, 0x60, 0x50, 0x40, 0x01, 0x02, 0x03, 0, 0},
         {{RGB(0x40, 0x50, 0x60), RGB(0x03, 0x02, 0x01)},
          {RGB(0x10, 0x20, 0x30), RGB(0x11, 0x22, 0x33)}}});
    // 16 bits: 3 x 2 pixels of 2 bytes, rows padded to 8 bytes.
    v.push_back(
        {"16 bits 5-5-5 without masks, top bit ignored",
         With(16),
         // bottom: (0,0,31) (10,20,30) (0,1,0)+top bit; top: (31,0,1) (1,2,3) (16,8,4)
         {0x1F, 0x00, 0x9E, 0x2A, 0x20, 0x80, 0, 0, 0x01, 0x7C, 0x43, 0x04, 0x04, 0x41, 0, 0},
         {{RGB(255, 0, 8), RGB(8, 16, 24), RGB(132, 66, 33)},
          {RGB(0, 0, 255), RGB(82, 165, 247), RGB(0, 8, 0)}}});
    // Stored low byte first, 0x05 0x15 is 0x1505: red 2, green 40, blue 5. Values widen to 8 bits
    // by repeating their own top bits at the low end, giving 16, 162 and 41; full values such as
    // 31 and 63 become 255.
    v.push_back(
        {"16 bits 5-6-5 masks in a block after a 40-byte header",
         Masked(With(16), {0xF800, 0x07E0, 0x001F}, true, 16),
         // bottom: (2,40,5) (16,0,31) (0,0,0); top: (31,63,0) (1,1,1) (0,32,16)
         {0x05, 0x15, 0x1F, 0x80, 0x00, 0x00, 0, 0, 0xE0, 0xFF, 0x21, 0x08, 0x10, 0x04, 0, 0},
         {{RGB(255, 255, 0), RGB(8, 4, 8), RGB(0, 130, 132)},
          {RGB(16, 162, 41), RGB(132, 0, 255), RGB(0, 0, 0)}}});
    {
        // The masks lie inside the header, so no block follows. Red takes the lowest four bits:
        // 0x0321 is red 1, green 2, blue 3, and each digit is doubled, giving 0x11, 0x22, 0x33.
        const THeaderFields f = Masked(With(16, 52), {0x000F, 0x00F0, 0x0F00}, false, 16);
        v.push_back(
            {"16 bits 4-4-4 masks in a 52-byte header, red lowest",
             f,
             // bottom: r1 g2 b3, r15 g0 b0, r0 g0 b15; top: r5 g6 b7, r0 g15 b0, r8 g9 b10
             {0x21, 0x03, 0x0F, 0x00, 0x00, 0x0F, 0, 0, 0x65, 0x07, 0xF0, 0x00, 0x98, 0x0A, 0, 0},
             {{RGB(0x55, 0x66, 0x77), RGB(0, 0xFF, 0), RGB(0x88, 0x99, 0xAA)},
              {RGB(0x11, 0x22, 0x33), RGB(0xFF, 0, 0), RGB(0, 0, 0xFF)}}});
    }
    {
        // Only the bottom row is data.
        const THeaderFields f = Masked(With(16, 124), {0xF800, 0x07E0, 0x001F}, false, 8);
        // Two rows would take 16 bytes but the size field says 8. The reader must stop there and
        // leave the top row black, even though more bytes follow in the stream.
        v.push_back({"16 bits bitfields: biSizeImage bounds the data",
                     f,
                     {0x05, 0x15, 0x1F, 0x80, 0x00, 0x00, 0, 0},
                     {{Black, Black, Black}, {RGB(16, 162, 41), RGB(132, 0, 255), Black}}});
    }
    // 24 bits: 3 x 2 pixels, rows padded to 12 bytes.
    const TBytes rows24 = {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE, 0xEE, 0xEE,
                           10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
    // Bytes 1, 2, 3 are blue, green, red, hence RGB(3, 2, 1), and the first stored row is listed
    // second. None of the 0xEE padding may appear in a pixel.
    const TRows bottomUp24 = {{RGB(12, 11, 10), RGB(15, 14, 13), RGB(18, 17, 16)},
                              {RGB(3, 2, 1), RGB(6, 5, 4), RGB(9, 8, 7)}};
    const TRows topDown24 = {bottomUp24[1], bottomUp24[0]};
    v.push_back({"24 bits bottom-up", With(24), rows24, bottomUp24});
    // The same bytes with height -2: the first stored row is now the top one, and the bitmap's
    // height is still 2.
    v.push_back({"24 bits top-down (negative height)", Sized(With(24), 3, -2), rows24, topDown24});
    // At 24 bits the table has no use for decoding, but its two entries take 8 bytes that must be
    // skipped.
    v.push_back({"24 bits, V4 header and two table entries to skip",
                 Sized(With(24, 108), 3, 2, 0, 2), Concat({Palette({C0, C1}), rows24}),
                 bottomUp24});
    // This header ends after the bit count, so compression and colour count are absent and have to
    // count as 0.
    v.push_back({"24 bits, 16-byte OS/2 2.x header", With(24, 16), rows24, bottomUp24});
    // The height is kept although there are no pixels. The writer, by contrast, stores an empty
    // bitmap as 0 x 0.
    v.push_back({"24 bits, width 0: rows without bytes", Sized(With(24), 0, 3), {}, {{}, {}, {}}});
    // The size field alone decides how much is consumed, so the 8 bytes are taken although rows of
    // width 0 need none.
    v.push_back({"32 bits bitfields, width 0: biSizeImage still consumed",
                 Sized(Masked(With(32), {0xFF0000, 0xFF00, 0xFF}, true, 8), 0, 2, 3),
                 {1, 2, 3, 4, 5, 6, 7, 8},
                 {{}, {}}});
    // 32 bits: 3 x 2 pixels of 4 bytes.
    const TBytes rows32 = {1,  2,  3,  0x5A, 4,  5,  6,  0xFF, 7,  8,  9,  0,
                           10, 11, 12, 0,    13, 14, 15, 0x80, 16, 17, 18, 0x01};
    // The colour bytes equal those of the 24-bit rows, so the expected picture is the same; the
    // varied fourth bytes must leave no trace.
    v.push_back({"32 bits BI_RGB, fourth byte ignored", With(32), rows32, bottomUp24});
    // With red in the lowest byte, the bytes 1, 2, 3 read as RGB(1, 2, 3), the reverse of the
    // plain layout.
    v.push_back({"32 bits bitfields, red in the lowest byte",
                 Masked(With(32), {0x0000FF, 0x00FF00, 0xFF0000}, true, 24),
                 rows32,
                 {{RGB(10, 11, 12), RGB(13, 14, 15), RGB(16, 17, 18)},
                  {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)}}});
    v.push_back(
        {"32 bits 10-10-10 masks in a V5 header, top-down",
         [] {
             // The size of 12 is one row of three 4-byte pixels. Channels of ten bits keep their
             // top eight: 4 becomes 1, and 0x2AA becomes 0xAA.
             THeaderFields f = Masked(With(32, 124), {0x3FF00000, 0x000FFC00, 0x3FF}, false, 12);
             f.Height = -1;
             return f;
         }(),
         // (1023, 0, 4) (4, 1023, 0) (0x155, 0x2AA, 0x3FC)
         {0x04, 0x00, 0xF0, 0x3F, 0x00, 0xFC, 0x4F, 0x00, 0xFC, 0xAB, 0x5A, 0x15},
         {{RGB(255, 0, 1), RGB(1, 255, 0), RGB(0x55, 0xAA, 0xFF)}}});
    // Run-length pictures; the first stored row is the bottom one.
    v.push_back({"RLE8: runs, absolute run with padding, delta, end of row and picture",
                 Sized(With(8), 4, 3, 1, 4),
                 Concat({Palette({C0, C1, C2, C3}),
                         {3, 1, 0, 0,                   // row 0: 1 1 1, end of row
                          0, 3, 2, 3, 0, 0, 1, 1, 0, 0, // row 1: 2 3 0 (+pad), 1, end of row
                          0, 2, 1, 0, 2, 3, 0, 1}}),    // row 2: move 1 right, 3 3, end
                 {{Black, C3, C3, Black}, {C2, C3, C0, C1}, {C1, C1, C1, Black}},
                 true});
    // A run alternates the two halves of its byte, so 5 with 0x12 gives 1 2 1 2 1. Five literal
    // indexes need three bytes, and a fourth pads them to an even count.
    v.push_back({"RLE4: nibble runs and an odd absolute run with padding",
                 Sized(With(4), 5, 2, 2, 4),
                 Concat({Palette({C0, C1, C2, C3}),
                         {5, 0x12, 0, 0,             // row 0: 1 2 1 2 1
                          0, 5, 0x32, 0x10, 0x30, 0, // row 1: 3 2 1 0 3 (+pad)
                          0, 1}}),
                 {{C3, C2, C1, C0, C3}, {C1, C2, C1, C2, C1}},
                 true});
    // The run of 5 fills the three columns and drops the rest without wrapping into the next row.
    // The delta then moves up 5 rows in a picture of 2, which ends decoding, so the pair 1, 1
    // behind it draws nothing.
    v.push_back({"RLE8: run past the right edge is cut, delta past the last row ends",
                 Sized(With(8), 3, 2, 1, 4),
                 Concat({Palette({C0, C1, C2, C3}), {5, 2, 0, 2, 0, 5, 1, 1}}),
                 {{Black, Black, Black}, {C2, C2, C2}},
                 true});
    // Of the five literal indexes three fit, but all five and the pad byte must be consumed to
    // find the next code. The last run promises 4 indexes and has one; the two bytes the tests
    // append are then taken as 0xA5 and 0xA6, beyond the table and so black.
    v.push_back({"RLE8: absolute run wider than the picture, then data ends mid-run",
                 Sized(With(8), 3, 2, 1, 4),
                 Concat({Palette({C0, C1, C2, C3}), {0, 5, 1, 2, 3, 0, 1, 0, 0, 0, 0, 4, 3}}),
                 {{C3, Black, Black}, {C1, C2, C3}},
                 true});
    // The appended bytes 0xA5 0xA6 read as a run of 165 with indexes 10 and 6. Both lie beyond the
    // two-colour table, so the rows above stay black.
    v.push_back({"RLE4: missing end of picture, rows left black",
                 Sized(With(4), 3, 3, 2, 2),
                 Concat({Palette({C0, C1}), {3, 0x10, 0, 0}}),
                 {{Black, Black, Black}, {Black, Black, Black}, {C1, C0, C1}},
                 true});
    return v;
}

} // namespace

TEST(BmpRead, HandMadeVariants) {
    for (const TVariant& variant : Variants()) {
        SCOPED_TRACE(variant.Name);
        TBytes bytes = Concat({Headers(variant.Fields), variant.Rest});
        const std::int64_t pictureSize = std::int64_t(bytes.size());
        // These belong to whatever comes after the picture. Uncompressed and bitfield pictures
        // must leave them unread; run-length pictures take them along, hence the 2 added to the
        // expected position.
        bytes.insert(bytes.end(), {0xA5, 0xA6});
        TMemoryStream stream(bytes);
        TBitmap bitmap;
        ReadBmp(stream, bitmap);
        EXPECT_EQ(stream.Position(), variant.RunLength ? pictureSize + 2 : pictureSize);
        // Only 32-bit files give a 32-bit bitmap; palette and 16-bit pictures are widened to 24
        // bits.
        EXPECT_EQ(bitmap.PixelFormat(), variant.Fields.BitCount == 32 ? pf32bit : pf24bit);
        EXPECT_TRUE(PixelsAre(bitmap, *PictureFromColours(variant.Expected)));
    }
}

TEST(BmpRead, PicturesOfOtherWritersMatchTheirReference) {
    const char* names[] = {
        "os2_24_imagemagick",    "os2_8_imagemagick",
        "pal1_imagemagick",      "pal4_imagemagick",
        "pal8_imagemagick",      "rgb24_pillow",
        "rgb32_pillow",          "rgb555_handmade",
        "rgb565_v5_imagemagick", "rle4_handmade",
        "rle8_imagemagick",      "topdown24_handmade",
        "v5_24_imagemagick",     "v5_bitfields32_imagemagick",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string base = std::string(TEST_DATA_DIR) + "/bmp/" + name;
        // The expected picture is decoded by the separate plain reader, so a mistake in ReadBmp
        // cannot hide in both sides of the comparison.
        const auto expected = ReadPlainPicture(ReadFileBytes(base + ".expected.bmp"));
        TFileStream file(base + ".bmp", fmOpenRead);
        TBitmap bitmap;
        ReadBmp(file, bitmap);
        EXPECT_TRUE(PixelsAre(bitmap, *expected));
    }
}

// --- Cut short and broken --------------------------------------------------------------

TEST(BmpRead, CutShortPixelDataLeavesTheRestBlack) {
    struct TCase {
        TPixelFormat Format;
        std::size_t Keep; // pixel bytes kept after the 54-byte header
        int Complete;     // pixels decoded, counted in stored order (bottom row first)
    };
    // A 4 x 3 picture: 24-bit rows take 12 bytes, 32-bit rows 16.
    const TCase cases[] = {
        {pf24bit, 0, 0},  {pf24bit, 2, 0},  {pf24bit, 3, 1},   {pf24bit, 11, 3},
        {pf24bit, 12, 4}, {pf24bit, 17, 5}, {pf24bit, 35, 11}, {pf32bit, 3, 0},
        {pf32bit, 4, 1},  {pf32bit, 21, 5}, {pf32bit, 47, 11},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Keep) + (c.Format == pf32bit ? " of 32-bit" : " of 24-bit"));
        const auto source = MakePattern(4, 3, c.Format);
        TMemoryStream full;
        WriteBmp(full, *source);
        TBytes bytes = full.Bytes();
        // The headers still announce the full size; just the data behind them is missing.
        bytes.resize(54 + c.Keep);
        TMemoryStream stream(bytes);
        TBitmap read;
        ReadBmp(stream, read);
        EXPECT_EQ(stream.Position(), std::int64_t(bytes.size()));
        // Stored pixel i is (i % 4, 2 - i / 4).
        EXPECT_TRUE(PixelsAre(read, *MakePicture(4, 3, [&c](int x, int y) {
                                  // Turns x, y into the stored position. With 5 complete pixels
                                  // the bottom row has positions 0 to 3, and position 4 is the
                                  // left pixel of the row above, so those keep their colours.
                                  return (2 - y) * 4 + x < c.Complete ? PatternColor(x, y) : Black;
                              })));
    }
}

// Headers that contradict themselves or exceed the limits raise one message, data that ends inside
// the headers or the colour table another. In either case the target must look untouched, so the
// reader has to finish these checks before it changes the bitmap.
TEST(BmpRead, BrokenInputsRaiseTheirErrorAndLeaveTheTargetAlone) {
    struct TCase {
        const char* Name;
        TBytes Bytes;
        const char* Error;
    };
    const char* invalid = "Bitmap image is not valid";
    const char* readError = "Stream read error";
    // Starts from a valid 3 x 2 header and applies one change, so each case fails for the reason
    // in its name.
    auto headers = [](auto change) {
        THeaderFields f;
        change(f);
        return Headers(f);
    };
    // 54 bytes: 14 of file header and 40 of info header. The cuts at 13, 14 and 40 fall inside the
    // first, between the two and inside the second.
    const TBytes plain = Headers({});
    const TCase cases[] = {
        {"wrong type", headers([](THeaderFields& f) { f.Type[1] = 'N'; }), invalid},
        {"13 bytes", TBytes(plain.begin(), plain.begin() + 13), readError},
        {"file header only", TBytes(plain.begin(), plain.begin() + 14), readError},
        {"info header cut short", TBytes(plain.begin(), plain.begin() + 40), readError},
        {"header size 8", headers([](THeaderFields& f) { f.HeaderSize = 8; }), invalid},
        {"header size 4 GiB", headers([](THeaderFields& f) { f.HeaderSize = 0xFFFFFFFF; }),
         readError},
        {"planes 0", headers([](THeaderFields& f) { f.Planes = 0; }), invalid},
        {"planes 2", headers([](THeaderFields& f) { f.Planes = 2; }), invalid},
        {"2 bits per pixel", headers([](THeaderFields& f) { f.BitCount = 2; }), invalid},
        {"0 bits per pixel", headers([](THeaderFields& f) { f.BitCount = 0; }), invalid},
        {"JPEG compression", headers([](THeaderFields& f) { f.Compression = 4; }), invalid},
        {"RLE8 with 24 bits", headers([](THeaderFields& f) { f.Compression = 1; }), invalid},
        {"RLE4 with 8 bits", headers([](THeaderFields& f) {
             f.BitCount = 8;
             f.Compression = 2;
         }),
         invalid},
        {"bitfields with 24 bits", headers([](THeaderFields& f) { f.Compression = 3; }), invalid},
        {"bitfields in a 44-byte header", headers([](THeaderFields& f) {
             // Long enough to be more than the 40-byte form that has a mask block behind it, too
             // short to hold three masks of its own, which needs 52.
             f.HeaderSize = 44;
             f.BitCount = 16;
             f.Compression = 3;
         }),
         invalid},
        {"mask block cut short",
         [] {
             TBytes b = Headers(Masked(With(32), {0xFF0000, 0xFF00, 0xFF}, true, 24));
             // 14 + 40 + 12 = 66 bytes are due and one is missing, in the last mask.
             b.resize(b.size() - 1);
             return b;
         }(),
         readError},
        {"colour table cut short",
         Concat({headers([](THeaderFields& f) { f.BitCount = 8; }), TBytes(1023, 0)}), readError},
        {"4 G colours used",
         Concat({headers([](THeaderFields& f) {
                     // A full table needs 256 * 4 = 1024 bytes. The count asks for far more than
                     // the 4096 present, which must end in a read error and not in an attempt to
                     // hold that many entries.
                     f.BitCount = 8;
                     f.ColorsUsed = 0xFFFFFFFF;
                 }),
                 TBytes(4096, 0)}),
         readError},
        {"width 65536", headers([](THeaderFields& f) { f.Width = 65536; }), invalid},
        {"height 65536", headers([](THeaderFields& f) { f.Height = 65536; }), invalid},
        {"top-down height 65536", headers([](THeaderFields& f) { f.Height = -65536; }), invalid},
        {"height INT32_MIN", headers([](THeaderFields& f) { f.Height = INT32_MIN; }), invalid},
        {"negative width", headers([](THeaderFields& f) { f.Width = -3; }), invalid},
        {"width INT32_MIN", headers([](THeaderFields& f) { f.Width = INT32_MIN; }), invalid},
        {"more than 2^28 pixels", headers([](THeaderFields& f) {
             // Each side passes the limit of 65535 on its own, but 16385 * 16384 is 2^28 + 16384
             // pixels, so the product has to be checked as well.
             f.Width = 16385;
             f.Height = 16384;
         }),
         invalid},
        {"OS/2 core 65535 x 65535", headers([](THeaderFields& f) {
             f.HeaderSize = 12;
             // The largest values the 16-bit fields can hold; each is allowed alone, but not
             // together.
             f.Width = 65535;
             f.Height = 65535;
         }),
         invalid},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream(c.Bytes);
        const auto target = MakePattern(3, 2, pf32bit);
        // A second copy to compare with, since the target itself is handed to the reader.
        const auto original = MakePattern(3, 2, pf32bit);
        int changes = 0;
        // Attached after the pattern is drawn, so only notifications from the read are counted.
        target->OnChange = [&](TObject*) { ++changes; };
        try {
            ReadBmp(stream, *target);
            ADD_FAILURE() << "no error";
        } catch (const EPlatformError& e) {
            EXPECT_STREQ(e.what(), c.Error);
        }
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(target->PixelFormat(), pf32bit);
        EXPECT_TRUE(PixelsAre(*target, *original));
    }
}

TEST(BmpRead, LargestAcceptedSizeIsReadWithoutData) {
    // 65535 x 1 and 1 x 65535 pass the limits; with no pixel data every pixel is black.
    for (auto [width, height] : {std::pair{65535, 1}, std::pair{1, -65535}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        THeaderFields f;
        f.Width = width;
        f.Height = height;
        TMemoryStream stream(Headers(f));
        TBitmap bitmap;
        ReadBmp(stream, bitmap);
        EXPECT_EQ(bitmap.Width(), width);
        EXPECT_EQ(bitmap.Height(), height < 0 ? -height : height);
        // The far corner shows that memory for the whole size is there and cleared.
        EXPECT_EQ(bitmap.GetPixel(bitmap.Width() - 1, bitmap.Height() - 1), Black);
    }
}

// --- Headers alone, and reading into a target of another size ---------------------------

namespace {

// The hand-made variants and a 24-bit and a 32-bit picture cut short, each followed by two
// bytes that belong to whatever comes next.
std::vector<std::pair<std::string, TBytes>> EveryPicture() {
    std::vector<std::pair<std::string, TBytes>> pictures;
    for (const TVariant& variant : Variants())
        pictures.emplace_back(variant.Name, Concat({Headers(variant.Fields), variant.Rest}));
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        TMemoryStream full;
        WriteBmp(full, *MakePattern(5, 4, format));
        TBytes cut = full.Bytes();
        // Takes more than the two bytes appended below, so the data stays short by 5 and the
        // reader still runs to the end of the stream.
        cut.resize(cut.size() - 7);
        pictures.emplace_back(format == pf24bit ? "24-bit cut short" : "32-bit cut short", cut);
    }
    for (auto& [name, bytes] : pictures)
        bytes.insert(bytes.end(), {0xA5, 0xA6});
    return pictures;
}

} // namespace

// Skipping a picture ends where reading it ends, and its extent says whether the file holds
// every pixel: run-length data and data cut short do not.
TEST(BmpSkip, EndsWhereTheReaderEndsAndTellsWhetherEveryPixelIsThere) {
    for (const auto& [name, bytes] : EveryPicture()) {
        SCOPED_TRACE(name);
        TMemoryStream read(bytes);
        TBitmap bitmap;
        ReadBmp(read, bitmap);
        TMemoryStream skipped(bytes);
        // Works on its own stream over the same bytes, so the final position can be compared with
        // that of the full read.
        const TBmpExtent extent = SkipBmp(skipped);
        EXPECT_EQ(skipped.Position(), read.Position());
        EXPECT_EQ(extent.Width, bitmap.Width());
        EXPECT_EQ(extent.Height, bitmap.Height());
        // The low byte of the header size is at 14 and the compression field at 30. Headers of 12
        // and 16 bytes have no such field, and byte 30 would belong to a colour table or pixels,
        // hence the test for 40 first.
        const bool runLength = bytes[14] >= 40 && (bytes[30] == 1 || bytes[30] == 2);
        if (runLength || name.ends_with("cut short")) {
            EXPECT_FALSE(extent.Complete);
        }
    }
    TMemoryStream empty;
    EXPECT_EQ(SkipBmp(empty).Width, 0);
    const THeaderFields whole;
    // The default 3 x 2 header with its two rows of 12 bytes, so nothing is missing.
    TMemoryStream complete(Concat({Headers(whole), TBytes(2 * 12)}));
    EXPECT_TRUE(SkipBmp(complete).Complete);
}

// Read into a target of any size, a picture gives the pixels the plain read gives where both
// reach, the key colour beyond the picture, and ends at the same place in the stream.
TEST(BmpRead, IntoATargetKeepsThePicturesPixelsWhereBothReach) {
    // Smaller, larger, mixed in both directions, and one without columns. A 3 x 2 picture read
    // into 7 x 1 gives its top row's three pixels and then four of the key colour.
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 3}, {7, 1}, {1, 6}, {9, 8}, {0, 4}};
    for (const auto& [name, bytes] : EveryPicture()) {
        TMemoryStream plain(bytes);
        TBitmap whole;
        ReadBmp(plain, whole);
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << name << " into " << width << " x " << height);
            TMemoryStream stream(bytes);
            TBitmap into;
            ReadBmpInto(stream, into, width, height);
            EXPECT_EQ(stream.Position(), plain.Position());
            // The target is 24-bit whatever the file holds, unlike a plain read, which keeps 32
            // bits.
            EXPECT_EQ(into.PixelFormat(), pf24bit);
            EXPECT_EQ(into.BoundsRect(), (TRect{0, 0, width, height}));
            EXPECT_TRUE(PixelsAre(into, [&whole](int x, int y) {
                // Pixels inside the picture whose data is missing stay black as in the plain read;
                // the key colour marks only what lies outside its width or height.
                return x < whole.Width() && y < whole.Height() ? whole.GetPixel(x, y) : clKeyColor;
            }));
            // Row padding is zero, so the picture writes back straight from its rows.
            for (int y = 0; y < height; ++y)
                for (std::size_t i = std::size_t(width) * 3; i < into.Stride(); ++i)
                    ASSERT_EQ(into.ScanLine(y)[i], 0);
        }
    }
}
