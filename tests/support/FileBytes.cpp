/*
 * Builds BMP and layer files as byte vectors and moves whole files to and from disk. The builders
 * mostly append, so the order of the calls is the layout of the file, and the Put functions write
 * integers low byte first. Variant headers start from BmpHeader and overwrite bytes at fixed
 * offsets. Nothing checks that counts, sizes and contents agree, so a caller can also build files
 * that contradict themselves.
 */
#include "FileBytes.h"

#include "platform/Stream.h"

#include <fstream>
#include <iterator>

void PutU16(TBytes& bytes, std::uint32_t value) {
    bytes.push_back(std::uint8_t(value));
    bytes.push_back(std::uint8_t(value >> 8));
}

void PutU32(TBytes& bytes, std::uint32_t value) {
    // PutU16 keeps only the low 16 bits, so the low half goes first: 0x00FF0000 becomes 00 00 FF
    // 00.
    PutU16(bytes, value);
    PutU16(bytes, value >> 16);
}

void Append(TBytes& bytes, const TBytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

TBytes Concat(std::initializer_list<TBytes> parts) {
    TBytes bytes;
    for (const TBytes& part : parts)
        Append(bytes, part);
    return bytes;
}

TBytes BmpHeader(std::int32_t width, std::int32_t height, int bitCount, int planes,
                 std::uint32_t colorsUsed) {
    TBytes b{'B', 'M'};
    PutU32(b, 0); // bfSize
    PutU32(b, 0); // reserved
    PutU32(b, 54);
    PutU32(b, 40);
    PutU32(b, std::uint32_t(width));
    // The cast keeps the sign in the bits, so a height of -2 is stored as FE FF FF FF.
    PutU32(b, std::uint32_t(height));
    PutU16(b, std::uint32_t(planes));
    PutU16(b, std::uint32_t(bitCount));
    PutU32(b, 0); // compression
    PutU32(b, 0); // biSizeImage
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, colorsUsed);
    PutU32(b, 0);
    return b;
}

TBytes WrittenBmpHeader(std::int32_t width, std::int32_t height, int bitCount,
                        std::uint32_t imageSize) {
    TBytes b = BmpHeader(width, height, bitCount);
    const auto patch = [&b](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i)
            b[at + i] = std::uint8_t(value >> (8 * i));
    };
    // bfSize sits at offset 2 and biSizeImage at 34; an imageSize of 16 stores 70 and 16.
    patch(2, 54 + imageSize);
    patch(34, imageSize);
    return b;
}

TBytes PictureBytes(const TBitmap& picture) {
    TMemoryStream stream;
    picture.SaveToStream(stream);
    return stream.Bytes();
}

TBytes LayerFileBytes(std::int32_t count, std::initializer_list<TBytes> records) {
    TBytes file;
    PutU32(file, std::uint32_t(count));
    for (const TBytes& record : records)
        Append(file, record);
    return file;
}

TBytes LayerRecord(std::uint8_t visible, const TBytes& picture) {
    TBytes record{visible};
    Append(record, picture);
    return record;
}

TBytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<TBytes> ReadFileIfPresent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

testing::AssertionResult WriteFileBytes(const std::string& path, const TBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the test below.
    out.close();
    if (!out)
        return testing::AssertionFailure() << "cannot write " << path;
    return testing::AssertionSuccess();
}

TBytes DeclaredBmp(std::int32_t width, std::int32_t height) {
    TBytes picture = BmpHeader(width, height, 32);
    // BmpHeader left the four compression bytes from 30 on zero, so setting the low byte is
    // enough.
    picture[30] = 3; // BI_BITFIELDS
    for (std::uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu})
        PutU32(picture, mask);
    return picture;
}
