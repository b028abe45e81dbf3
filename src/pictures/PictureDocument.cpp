/*
 * Reads a picture file into a document of one layer, and writes a layer stack back flattened into
 * one picture. The WriteBacks table links the two: the format name found on reading, or the one a
 * file name's extension chooses, picks the row that settles transparency and default quality when
 * saving. A row counts only while its writer is available, so the dialog filters, the checks and
 * the save agree on what can be written. Every save ends in ReplaceFile, BMP through the bitmap's
 * own stream writer and the others from bytes encoded in memory first.
 */
#include "pictures/PictureDocument.h"

#include "document/LayerStack.h"
#include "document/StackCompositor.h"
#include "pictures/JpegQuality.h"
#include "pictures/LayeredFile.h"
#include "pictures/PictureConvert.h"
#include "pictures/PictureFile.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/Stream.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <memory>

namespace {

// A format a picture is written back in. Qt's writers go by the format's name; BMP is the
// platform's.
struct TWriteBack {
    // TFileFormat's Picture is matched against this exactly: "jpeg" finds a row, "jpg" does not.
    const char* Format;   // as QImageReader names the content
    const char* Suffixes; // the extensions that choose it, ';' between them, lower case
    const char* Filter;   // the file dialog's description
    bool Alpha;           // whether it keeps transparent pixels
    int Quality;          // Qt's quality setting, -1 for the writer's own default
};

// WebP at 100 is Qt's lossless WebP, the pixels exact.
constexpr TWriteBack WriteBacks[] = {
    {"bmp", "bmp", "Bitmap image", false, -1},
    {"png", "png", "PNG image", true, -1},
    {"jpeg", "jpg;jpeg", "JPEG image", false, DefaultJpegQuality},
    {"webp", "webp", "WebP image", true, 100},
    {"tiff", "tif;tiff", "TIFF image", true, -1},
};

// BMP needs no Qt writer, because Write saves it through TBitmap.
bool Available(const TWriteBack& writeBack) {
    return std::string_view(writeBack.Format) == "bmp" ||
           QImageWriter::supportedImageFormats().contains(QByteArray(writeBack.Format));
}

// Null both for a format without a row and for one whose writer Qt lacks. The pointer leads into
// the constant table, so it stays valid.
const TWriteBack* WriteBackOf(const std::string& format) {
    for (const TWriteBack& writeBack : WriteBacks)
        if (format == writeBack.Format)
            return Available(writeBack) ? &writeBack : nullptr;
    return nullptr;
}

QStringList Suffixes(const TWriteBack& writeBack) {
    return QString::fromLatin1(writeBack.Suffixes).split(QLatin1Char(';'));
}

// Enough of a JPEG to hold its tables, behind the largest metadata segments before them.
QByteArray FileStart(const QString& fileName) {
    constexpr qint64 TablesWithin = 256 * 1024;
    QFile file(fileName);
    // A failed open gives no bytes instead of raising: the picture is already loaded by then, and
    // only its quality is being looked for.
    return file.open(QIODevice::ReadOnly) ? file.read(TablesWithin) : QByteArray();
}

void WriteBytes(const std::string& name, const QByteArray& bytes) {
    ReplaceFile(name, false, [&bytes](TStream& stream) {
        stream.WriteBuffer(bytes.constData(), std::size_t(bytes.size()));
    });
}

void Write(const QString& fileName, const TWriteBack& writeBack, int quality,
           const TLayerList& layers, int width, int height) {
    // Pixels no layer covers start as clKeyColor, which KeyedImage makes transparent; without
    // alpha that colour itself would end up in the file, hence white.
    const std::unique_ptr<TBitmap> picture =
        MergedLayers(layers, width, height, writeBack.Alpha ? clKeyColor : clWhite);
    const std::string name = NativeFileName(fileName);
    if (std::string_view(writeBack.Format) == "bmp") {
        picture->SetPixelFormat(pf24bit);
        ReplaceFile(name, false, [&picture](TStream& stream) { picture->SaveToStream(stream); });
        return;
    }
    // The whole picture is encoded before ReplaceFile is called, so an encoder's failure raises
    // with the old file untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, writeBack.Format);
    writer.setQuality(quality);
    if (!writer.write(writeBack.Alpha ? KeyedImage(*picture) : OpaqueImage(*picture)))
        throw EWriteError();
    WriteBytes(name, bytes);
}

} // namespace

std::optional<TPictureDocument> ReadPictureDocument(const QString& fileName, QSize keep) {
    auto picture = std::make_unique<TBitmap>();
    TPictureRead read;
    if (!LoadPictureFile(picture.get(), fileName, keep, read))
        return std::nullopt;
    TPictureDocument document;
    // The size is taken before the layer takes over the bitmap, which leaves picture null.
    document.Layers.Width = picture->Width();
    document.Layers.Height = picture->Height();
    auto layer = std::make_unique<TImageLayer>(std::move(picture));
    // Only the last extension goes: "sky.final.png" names the layer "sky.final".
    layer->SetName(QFileInfo(fileName).completeBaseName().toStdString());
    document.Layers.Layers.push_back(std::move(layer));
    document.Format.Kind = TFileKind::Picture;
    document.Format.Picture = read.Format.toStdString();
    if (read.Format == "jpeg")
        document.Format.Quality = JpegQuality(FileStart(fileName)).value_or(DefaultJpegQuality);
    document.Format.SoftEdgesReduced = read.SoftEdges;
    return document;
}

bool CanWriteBack(const TFileFormat& format) {
    return format.Kind == TFileKind::Picture && WriteBackOf(format.Picture) != nullptr;
}

// "Photo.JPG" gives the suffix "jpg", found in "jpg;jpeg", and so the format "jpeg" at quality 90.
// A name without an extension matches no row.
std::optional<TFileFormat> PictureFormatOfName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const TWriteBack& writeBack : WriteBacks)
        if (Available(writeBack) && Suffixes(writeBack).contains(suffix))
            return TFileFormat{TFileKind::Picture, writeBack.Format, writeBack.Quality, false};
    return std::nullopt;
}

TFileFormat FileFormatOfName(const QString& fileName) {
    if (LayeredFormatOfName(fileName) == TLayeredFormat::OpenRaster)
        return FileFormatOf(TLayeredFormat::OpenRaster);
    if (const std::optional<TFileFormat> picture = PictureFormatOfName(fileName))
        return *picture;
    // A picture that cannot be written back is still no layer file to write over it.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Asked only after the writable formats, since it stores the bare suffix: "gif" has no row in
    // WriteBacks, so CanWriteBack refuses it.
    if (ReadablePictureSuffixes().contains(suffix))
        return {TFileKind::Picture, suffix.toStdString(), -1, false};
    return {};
}

QString WriteBackFilters() {
    QStringList parts;
    for (const TWriteBack& writeBack : WriteBacks) {
        if (!Available(writeBack))
            continue;
        QStringList patterns = Suffixes(writeBack);
        for (QString& pattern : patterns)
            pattern.prepend(QStringLiteral("*."));
        // Description and patterns alternate, all joined by "|": "JPEG image (*.jpg
        // *.jpeg)|*.jpg;*.jpeg".
        parts << QString::fromLatin1(writeBack.Filter) + QStringLiteral(" (") +
                     patterns.join(QLatin1Char(' ')) + QLatin1Char(')')
              << patterns.join(QLatin1Char(';'));
    }
    return parts.join(QLatin1Char('|'));
}

TWriteBackLoss WriteBackLoss(const TLayerStack& stack, const TFileFormat& format) {
    return {stack.Count() > 1, format.SoftEdgesReduced};
}

TSoftLoss WriteBackSoftLoss(const TLayerStack& stack, const TFileFormat& format) {
    const TWriteBack* writeBack = WriteBackOf(format.Picture);
    TSoftLoss loss;
    // The stack is examined only for a format that drops alpha; one without a row reports no loss
    // here.
    loss.PartialAlpha = writeBack != nullptr && !writeBack->Alpha && FlatPartialAlpha(stack);
    return loss;
}

void WritePictureDocument(const QString& fileName, TLayerStack& stack, const TFileFormat& format) {
    const TWriteBack* writeBack = WriteBackOf(format.Picture);
    if (writeBack == nullptr)
        throw EWriteError();
    // A negative quality means none was set: a JPEG format holding 75 is written at 75, one
    // holding -1 at the row's 90.
    const int quality = format.Quality >= 0 ? format.Quality : writeBack->Quality;
    stack.SaveWith([&](const TLayerList& layers, int width, int height) {
        Write(fileName, *writeBack, quality, layers, width, height);
    });
}
