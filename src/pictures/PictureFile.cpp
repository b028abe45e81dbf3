#include "pictures/PictureFile.h"

#include "pictures/ImageAllocationLimit.h"
#include "pictures/PictureConvert.h"
#include "platform/Bitmap.h"
#include "platform/Blitter.h"
#include "platform/BmpCodec.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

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

// The memory rule of every import: whether one of width x height pixels, at perPixel bytes a
// pixel, fits the budget.
bool WithinBudget(std::uint64_t width, std::uint64_t height, std::uint64_t perPixel) {
    return width * height * perPixel <= MemoryBudget();
}

// Whether the import of a picture of size, at perPixel bytes a pixel, fits the budget.
bool Affordable(const QSize& size, std::uint64_t perPixel) {
    return WithinLimits(size) &&
           WithinBudget(std::uint64_t(size.width()), std::uint64_t(size.height()), perPixel);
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

// What a BMP import holds for each pixel: the picture as read (at most 4 bytes a pixel), its
// copy without the key colour and the floating piece's copy of it (3 bytes a pixel each).
// The platform's reader decodes straight into its picture, with no conversion beside it.
constexpr std::uint64_t BmpImportBytesPerPixel = 4 + 3 + 3;

// The reader's limit on one decoded picture: the decoded picture's share of the budget, so
// that a file declaring less than it holds is stopped while decoding.
std::uint64_t AllocationLimit(std::uint64_t decodedPerPixel, std::uint64_t perPixel) {
    return MemoryBudget() / perPixel * decodedPerPixel;
}

std::uint64_t DecodedBytesPerPixel(QImage::Format format) {
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    return bits > 0 ? std::uint64_t(bits + 7) / 8 : WidestDecodedPixel;
}

// The readable formats as Qt names them, with the other names of the same readers (jpg, tif,
// cur) that Qt lists among its formats, sorted for the search.
constexpr std::string_view ReadableFormats[] = {
    "bmp", "cur", "gif", "icns", "ico",  "jpeg", "jpg",  "mng", "pbm", "pgm",
    "png", "ppm", "tga", "tif",  "tiff", "wbmp", "webp", "xbm", "xpm",
};
static_assert(std::is_sorted(std::begin(ReadableFormats), std::end(ReadableFormats)));

// Reads the picture on device into target when its content is a readable format, with that
// format's reader alone: no other plugin is asked, whatever the content turns out to hold.
// Whether some pixel of image is partly transparent. Other formats than 32-bit alpha are
// converted a row at a time, so that the look takes no copy of the whole picture.
bool HasSoftEdges(const QImage& image) {
    if (!image.hasAlphaChannel())
        return false;
    const bool direct = image.format() == QImage::Format_ARGB32 ||
                        image.format() == QImage::Format_ARGB32_Premultiplied;
    QImage line;
    for (int y = 0; y < image.height(); ++y) {
        if (!direct)
            line = image.copy(0, y, image.width(), 1).convertToFormat(QImage::Format_ARGB32);
        const auto* row =
            reinterpret_cast<const QRgb*>(direct ? image.constScanLine(y) : line.constScanLine(0));
        if (row == nullptr)
            throw EOutOfMemory();
        for (int x = 0; x < image.width(); ++x)
            if (const int alpha = qAlpha(row[x]); alpha != 0 && alpha != 255)
                return true;
    }
    return false;
}

bool ReadFrom(QIODevice& device, TBitmap& target, TPictureRead* read = nullptr) {
    const QByteArray format = QImageReader::imageFormat(&device);
    if (!IsReadablePictureFormat(format))
        return false;
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    // Photographs are shown upright, as their camera recorded them.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return false;
    const std::uint64_t perPixel = ImportBytesPerPixel(reader.imageFormat());
    const QSize declared = reader.size();
    if (declared.isValid() && !Importable(declared, perPixel))
        return false;
    QImage image;
    {
        const TImageAllocationLimit limit(
            AllocationLimit(DecodedBytesPerPixel(reader.imageFormat()), perPixel));
        image = reader.read();
    }
    // A reader that declared no size is held to the budget once its picture is there.
    if (image.isNull() || !Importable(image.size(), perPixel))
        return false;
    ImportImage(image, target);
    if (read != nullptr) {
        read->Format = format;
        read->SoftEdges = HasSoftEdges(image);
    }
    return true;
}

} // namespace

bool IsReadablePictureFormat(const QByteArray& format) {
    return std::binary_search(std::begin(ReadableFormats), std::end(ReadableFormats),
                              std::string_view(format.constData(), std::size_t(format.size())));
}

std::string NativeFileName(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

QStringList ReadablePictureSuffixes() {
    QStringList suffixes{QStringLiteral("bmp")};
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        if (IsReadablePictureFormat(format.toLower()))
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
    return !IsReadablePictureFormat(QImageReader::imageFormat(fileName));
}

std::uint64_t ImportBytesPerPixel(QImage::Format format) {
    // The three 32-bit copies: conversion, imported picture, floating piece.
    return DecodedBytesPerPixel(format) + 4 + 4 + 4;
}

bool CanImport(const QSize& size, QImage::Format format) {
    return Affordable(size, ImportBytesPerPixel(format));
}

// The content decides: a picture is often named for another format than its own.
bool ReadPicture(const QString& fileName, TBitmap& target) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) && ReadFrom(file, target);
}

bool ReadPicture(const QByteArray& bytes, TBitmap& target) {
    QBuffer buffer;
    buffer.setData(bytes);
    return buffer.open(QIODevice::ReadOnly) && ReadFrom(buffer, target);
}

bool LoadPictureFile(TBitmap* target, const QString& fileName, QSize keep) {
    TPictureRead read;
    return LoadPictureFile(target, fileName, keep, read);
}

bool LoadPictureFile(TBitmap* target, const QString& fileName, QSize keep, TPictureRead& read) {
    if (!target)
        return false;
    const std::string name = NativeFileName(fileName);
    if (!FileExists(name))
        return false;
    if (!IsBmpFile(fileName)) {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) && ReadFrom(file, *target, &read);
    }
    TFileStream stream(name, fmOpenRead);
    const TBmpExtent extent = SkipBmp(stream);
    // Pixel rows cut short cannot claim memory by their header alone: such a picture keeps
    // only what falls inside keep, its missing rows black. Run-length data is never cut
    // short, as a few bytes may rightly stand for a large picture.
    const bool cutShort = !extent.Complete && !extent.RunLength;
    const int width = cutShort ? std::min(extent.Width, std::max(keep.width(), 0)) : extent.Width;
    const int height =
        cutShort ? std::min(extent.Height, std::max(keep.height(), 0)) : extent.Height;
    // The headers alone first: an import the memory budget cannot hold is refused before
    // anything is decoded.
    if (!WithinBudget(std::uint64_t(width), std::uint64_t(height), BmpImportBytesPerPixel))
        throw EOutOfMemory();
    stream.SetPosition(0);
    // Read aside first: a file that is no BMP raises and leaves the target as it was.
    TBitmap picture;
    if (cutShort)
        ReadBmpInto(stream, picture, width, height);
    else
        picture.LoadFromStream(stream);
    // The key colour becomes black, so no part of the picture is transparent once floated
    // or dropped.
    CopyReplacingColor(picture, *target, clKeyColor, clBlack);
    read = {QByteArrayLiteral("bmp"), false};
    return true;
}

namespace {

// One format an export writes. Qt's writers go by their format name; BMP has none here, as
// the platform writes it.
struct TPictureWriter {
    const char* Suffixes; // the extensions that choose it, ';' between them, lower case
    const char* QtFormat; // nullptr for BMP
    const char* Name;     // as the user knows it
    const char* Filter;   // the file dialog's description
    int Quality;          // Qt's quality setting, -1 for the writer's own default
};

// JPEG at 90 keeps drawn edges clean; WebP at 100 is Qt's lossless WebP, the pixels exact.
constexpr TPictureWriter PictureWriters[] = {
    {"bmp", nullptr, "BMP", "Bitmap image", -1},
    {"png", "png", "PNG", "PNG image", -1},
    {"jpg;jpeg", "jpeg", "JPEG", "JPEG image", 90},
    {"webp", "webp", "WebP", "WebP image", 100},
};

QStringList Suffixes(const TPictureWriter& writer) {
    return QString::fromLatin1(writer.Suffixes).split(QLatin1Char(';'));
}

// The writer's extensions each after prefix, separator between them: "*.jpg *.jpeg" for a
// file dialog's filter, ".jpg, .jpeg" for a message.
QString SuffixList(const TPictureWriter& writer, const QString& prefix, const QString& separator) {
    QStringList suffixes = Suffixes(writer);
    for (QString& suffix : suffixes)
        suffix.prepend(prefix);
    return suffixes.join(separator);
}

// The writers whose format can be written here: BMP always, the others when Qt has a writer.
std::vector<const TPictureWriter*> AvailableWriters() {
    const QList<QByteArray> qtFormats = QImageWriter::supportedImageFormats();
    std::vector<const TPictureWriter*> writers;
    for (const TPictureWriter& writer : PictureWriters)
        if (writer.QtFormat == nullptr || qtFormats.contains(QByteArray(writer.QtFormat)))
            writers.push_back(&writer);
    return writers;
}

const TPictureWriter* WriterFor(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const TPictureWriter* writer : AvailableWriters())
        if (Suffixes(*writer).contains(suffix))
            return writer;
    return nullptr;
}

} // namespace

QStringList WritablePictureFilters() {
    QStringList filters;
    for (const TPictureWriter* writer : AvailableWriters())
        filters << QString::fromLatin1(writer->Filter) + QStringLiteral(" (") +
                       SuffixList(*writer, QStringLiteral("*."), QStringLiteral(" ")) +
                       QLatin1Char(')');
    return filters;
}

bool CanWritePicture(const QString& fileName) {
    return WriterFor(fileName) != nullptr;
}

QString UnwritablePictureMessage(const QString& fileName) {
    QStringList formats;
    for (const TPictureWriter* writer : AvailableWriters())
        formats << QString::fromLatin1(writer->Name) + QLatin1Char('(') +
                       SuffixList(*writer, QStringLiteral("."), QStringLiteral(", ")) +
                       QLatin1Char(')');
    return QCoreApplication::translate("PictureFile",
                                       "%1 파일은 저장할 수 없는 형식입니다. 그림은 %2 형식으로 "
                                       "저장할 수 있습니다.")
        .arg(QFileInfo(fileName).fileName(), formats.join(QStringLiteral(", ")));
}

void WritePicture(const TBitmap& picture, const QString& fileName) {
    const TPictureWriter* writer = WriterFor(fileName);
    if (writer == nullptr)
        throw EWriteError();
    const std::string name = NativeFileName(fileName);
    if (writer->QtFormat == nullptr) {
        ReplaceFile(name, false, [&picture](TStream& stream) { picture.SaveToStream(stream); });
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter qtWriter(&buffer, writer->QtFormat);
    qtWriter.setQuality(writer->Quality);
    if (!qtWriter.write(OpaqueImage(picture)))
        throw EWriteError();
    ReplaceFile(name, false, [&bytes](TStream& stream) {
        stream.WriteBuffer(bytes.constData(), std::size_t(bytes.size()));
    });
}
