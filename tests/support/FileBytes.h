#pragma once
// The bytes of picture and layer files, built field by field as the file layouts lay them
// down (integers little-endian), and files read and written whole.

#include "platform/Bitmap.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

void PutU16(TBytes& bytes, std::uint32_t value);
void PutU32(TBytes& bytes, std::uint32_t value);
void Append(TBytes& bytes, const TBytes& more);
// The parts one after another, for building a file inside one expression.
TBytes Concat(std::initializer_list<TBytes> parts);

// The 54 header bytes of a BMP with the given fields, bfSize and biSizeImage 0, the pixels
// right after the headers; the caller appends colour table and pixels.
TBytes BmpHeader(std::int32_t width, std::int32_t height, int bitCount, int planes = 1,
                 std::uint32_t colorsUsed = 0);
// The header exactly as the writer stores it: bfSize = 54 + imageSize, biSizeImage =
// imageSize, everything else as BmpHeader.
TBytes WrittenBmpHeader(std::int32_t width, std::int32_t height, int bitCount,
                        std::uint32_t imageSize);
// A 32-bit bitfield picture of width x height whose pixel data size is 0: 66 bytes that
// declare a picture and hold none of it, after which a next record follows.
TBytes DeclaredBmp(std::int32_t width, std::int32_t height);
// The picture as the writer stores it.
TBytes PictureBytes(const TBitmap& picture);

// A layer file: the signed layer count, then the records as given, which need not agree.
TBytes LayerFileBytes(std::int32_t count, std::initializer_list<TBytes> records = {});
// One record: the visibility byte, then the picture's bytes.
TBytes LayerRecord(std::uint8_t visible, const TBytes& picture);

// The file's bytes; none when it cannot be read.
TBytes ReadFileBytes(const std::string& path);
// The file's bytes, or nullopt when it cannot be opened: tells a missing file from an empty one.
std::optional<TBytes> ReadFileIfPresent(const std::string& path);
// Creates or empties the file and writes bytes to it.
testing::AssertionResult WriteFileBytes(const std::string& path, const TBytes& bytes);
