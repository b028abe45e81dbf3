#include "PictureFile.h"

#include "PictureConvert.h"
#include "platform/Bitmap.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <limits>

namespace {

// The bytes of the widest pixel Qt decodes into (four 32-bit floating-point channels).
constexpr std::uint64_t WidestDecodedPixel = 16;

// Whether a picture of size is within the bitmap limits.
bool WithinLimits(const QSize& size) {
    return size.width() >= 0 && size.height() >= 0 && size.width() <= MaxBitmapSide &&
           size.height() <= MaxBitmapSide &&
           std::uint64_t(size.width()) * std::uint64_t(size.height()) <=
               std::uint64_t(MaxBitmapPixels);
}

// Whether the import of a picture of size, at perPixel bytes a pixel, fits the budget.
bool Affordable(const QSize& size, std::uint64_t perPixel) {
    return WithinLimits(size) &&
           std::uint64_t(size.width()) * std::uint64_t(size.height()) * perPixel <= MemoryBudget();
}

// Raises EOutOfMemory for a picture of size whose import would pass the budget; false for
// one beyond the bitmap limits, which no reader can hand over.
bool Importable(const QSize& size, std::uint64_t perPixel) {
    if (!WithinLimits(size))
        return false;
    if (!Affordable(size, perPixel))
        throw EOutOfMemory();
    return true;
}

// The reader's limit on one decoded picture, in megabytes: the decoded picture's share of
// the budget, so that a file declaring less than it holds is stopped while decoding. Qt
// takes 0 for no limit, hence at least 1.
int AllocationLimit(std::uint64_t decodedPerPixel, std::uint64_t perPixel) {
    const std::uint64_t share = MemoryBudget() / perPixel * decodedPerPixel >> 20;
    return int(std::clamp<std::uint64_t>(share, 1, std::numeric_limits<int>::max()));
}

std::uint64_t DecodedBytesPerPixel(QImage::Format format) {
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    return bits > 0 ? std::uint64_t(bits + 7) / 8 : WidestDecodedPixel;
}

} // namespace

QStringList ReadablePictureSuffixes() {
    QStringList suffixes{QStringLiteral("bmp")};
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        suffixes << QString::fromLatin1(format).toLower();
    suffixes.sort();
    suffixes.removeDuplicates();
    return suffixes;
}

bool IsBmpFile(const QString& fileName) {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly) && file.read(2) == "BM")
        return true;
    if (!fileName.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
        return false;
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    return !reader.canRead();
}

std::uint64_t ImportBytesPerPixel(QImage::Format format) {
    // The three 32-bit copies: conversion, imported picture, floating piece.
    return DecodedBytesPerPixel(format) + 4 + 4 + 4;
}

bool CanImport(const QSize& size, QImage::Format format) {
    return Affordable(size, ImportBytesPerPixel(format));
}

bool ReadPicture(const QString& fileName, TBitmap& target) {
    QImageReader reader(fileName);
    // The content decides: a picture is often named for another format than its own.
    reader.setDecideFormatFromContent(true);
    // Photographs are shown upright, as their camera recorded them.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return false;
    const std::uint64_t perPixel = ImportBytesPerPixel(reader.imageFormat());
    const QSize declared = reader.size();
    if (declared.isValid() && !Importable(declared, perPixel))
        return false;
    // Process-wide in Qt; set from the budget in force for each picture.
    QImageReader::setAllocationLimit(
        AllocationLimit(DecodedBytesPerPixel(reader.imageFormat()), perPixel));
    const QImage image = reader.read();
    // A reader that declared no size is held to the budget once its picture is there.
    if (image.isNull() || !Importable(image.size(), perPixel))
        return false;
    ImportImage(image, target);
    return true;
}

bool IsPngName(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
}

void WritePng(const TBitmap& picture, const QString& fileName) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(OpaqueImage(picture)))
        throw EWriteError();
    ReplaceFile(QFile::encodeName(fileName).toStdString(), false, [&bytes](TStream& stream) {
        stream.WriteBuffer(bytes.constData(), std::size_t(bytes.size()));
    });
}
