#include "pictures/OpenRasterFile.h"

#include "document/StackCompositor.h"
#include "pictures/ImageAllocationLimit.h"
#include "pictures/PictureConvert.h"
#include "pictures/PictureFile.h"
#include "platform/FileReplace.h"
#include "platform/PictureLimits.h"
#include "platform/PixelWord.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <zip.h>

namespace {

const QByteArray MimeType = QByteArrayLiteral("image/openraster");
const char* const MimeTypeEntry = "mimetype";
const char* const StackEntry = "stack.xml";
// The largest stack.xml read: far more than thousands of layers need.
constexpr zip_uint64_t MaxStackBytes = 16 << 20;
constexpr int ThumbnailSide = 256;
// 2000-01-01 00:00 UTC: the time every written entry carries.
constexpr time_t FixedTime = 946684800;

// ---- libzip, owned ------------------------------------------------------------------------

struct TZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;

struct TZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using TZipFile = std::unique_ptr<zip_file_t, TZipFileCloser>;

struct TZipSourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using TZipSource = std::unique_ptr<zip_source_t, TZipSourceFreer>;

TZip OpenZip(const QString& fileName, int flags) {
    int error = 0;
    return TZip(zip_open(NativeFileName(fileName).c_str(), flags, &error));
}

// An archive over bytes the caller keeps alive.
TZip OpenZip(const QByteArray& bytes, int flags) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* zip = source != nullptr ? zip_open_from_source(source, flags, &error) : nullptr;
    if (zip == nullptr && source != nullptr)
        zip_source_free(source);
    zip_error_fini(&error);
    return TZip(zip);
}

// The whole entry at index, refused when it declares more than cap bytes or holds other
// bytes than it declares (libzip checks the CRC at its end).
QByteArray ReadEntry(zip_t* zip, zip_uint64_t index, zip_uint64_t cap) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw EInvalidOpenRaster("ZIP entry cannot be read");
    if (stat.size > cap)
        throw EOutOfMemory();
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const TZipFile file(zip_fopen_index(zip, index, 0));
    if (!file)
        throw EInvalidOpenRaster("ZIP entry cannot be read");
    char more = 0;
    if (zip_fread(file.get(), bytes.data(), stat.size) != zip_int64_t(stat.size) ||
        zip_fread(file.get(), &more, 1) != 0)
        throw EInvalidOpenRaster("ZIP entry is damaged");
    return bytes;
}

// The start of the file: a ZIP whose first entry is the stored mime type.
bool HoldsMimeType(zip_t* zip) {
    if (zip_get_num_entries(zip, 0) < 1)
        return false;
    const char* name = zip_get_name(zip, 0, ZIP_FL_ENC_RAW);
    if (name == nullptr || std::strcmp(name, MimeTypeEntry) != 0)
        return false;
    try {
        return ReadEntry(zip, 0, zip_uint64_t(MimeType.size())) == MimeType;
    } catch (const EPlatformError&) {
        return false;
    }
}

// ---- Reading -----------------------------------------------------------------------------

// One <layer> of stack.xml, in document order (top first).
struct TLayerEntry {
    QString Name;
    QString Source;
    qint64 X = 0;
    qint64 Y = 0;
    double Opacity = 1;
    bool Visible = true;
};

struct TStackXml {
    int Width = 0;
    int Height = 0;
    std::vector<TLayerEntry> Layers;
};

// Nested stacks are read up to this depth: far deeper than any painting program nests its
// groups, and the reader's own memory stays small however the file nests.
constexpr std::size_t MaxStackDepth = 1024;

qint64 IntAttribute(const QXmlStreamAttributes& attributes, const char* name) {
    bool ok = false;
    const qint64 value = attributes.value(QLatin1String(name)).toLongLong(&ok);
    return ok ? value : 0;
}

// A stack's or a layer's x or y. Painting programs keep offsets in 32 bits; one beyond
// them is refused, so that the offsets of nested stacks (at most MaxStackDepth of them)
// add up without leaving 64 bits. A sum that places a layer outside the picture clips it
// away.
qint64 OffsetAttribute(const QXmlStreamAttributes& attributes, const char* name) {
    const qint64 value = IntAttribute(attributes, name);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        throw EInvalidOpenRaster("a layer's offset is not valid");
    return value;
}

bool Hidden(const QXmlStreamAttributes& attributes) {
    return attributes.value(QLatin1String("visibility")) == QLatin1String("hidden");
}

TLayerEntry ReadLayer(const QXmlStreamAttributes& attributes, qint64 x, qint64 y, bool visible) {
    TLayerEntry layer;
    layer.Name = attributes.value(QLatin1String("name")).toString();
    layer.Source = attributes.value(QLatin1String("src")).toString();
    layer.X = x + OffsetAttribute(attributes, "x");
    layer.Y = y + OffsetAttribute(attributes, "y");
    layer.Visible = visible && !Hidden(attributes);
    if (attributes.hasAttribute(QLatin1String("opacity"))) {
        bool ok = false;
        const double opacity = attributes.value(QLatin1String("opacity")).toDouble(&ok);
        layer.Opacity = ok && std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1;
    }
    return layer;
}

// The image's stacks, read in one loop over the document: a nested stack's layers are read
// in place, offset by the stack's x and y (the outermost stack's own are not applied),
// hidden with it. Counting stops at the layer limit, before any layer is built.
TStackXml ParseStack(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    TStackXml stack;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("image"))
        throw EInvalidOpenRaster("stack.xml has no image");
    const QXmlStreamAttributes attributes = xml.attributes();
    const qint64 width = IntAttribute(attributes, "w");
    const qint64 height = IntAttribute(attributes, "h");
    if (width < 1 || height < 1 || width > MaxBitmapSide || height > MaxBitmapSide)
        throw EInvalidOpenRaster("the picture's size is not valid");
    stack.Width = int(width);
    stack.Height = int(height);

    // The stacks open around the element being read, innermost last.
    struct TOpenStack {
        qint64 X;
        qint64 Y;
        bool Visible;
    };
    std::vector<TOpenStack> open;
    for (;;) {
        if (!xml.readNextStartElement()) {
            // The end of the innermost open stack, or of the image (or an error).
            if (open.empty() || xml.hasError())
                break;
            open.pop_back();
            continue;
        }
        const QXmlStreamAttributes element = xml.attributes();
        if (xml.name() == QLatin1String("stack")) {
            if (open.size() == MaxStackDepth)
                throw EInvalidOpenRaster("its stacks nest too deep");
            open.push_back(open.empty() ? TOpenStack{0, 0, !Hidden(element)}
                                        : TOpenStack{open.back().X + OffsetAttribute(element, "x"),
                                                     open.back().Y + OffsetAttribute(element, "y"),
                                                     open.back().Visible && !Hidden(element)});
            continue;
        }
        if (!open.empty() && xml.name() == QLatin1String("layer")) {
            if (stack.Layers.size() == std::size_t(MaxLayerCount))
                throw ETooManyLayers();
            stack.Layers.push_back(
                ReadLayer(element, open.back().X, open.back().Y, open.back().Visible));
        }
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        throw EInvalidOpenRaster("stack.xml is not valid");
    return stack;
}

// The PNG's pixels onto layer at (x, y), clipped to the layer.
void PlacePixels(const QImage& image, qint64 x, qint64 y, double opacity, TBitmap& layer) {
    const qint64 left = std::max<qint64>(x, 0);
    const qint64 top = std::max<qint64>(y, 0);
    const qint64 right = std::min<qint64>(x + image.width(), layer.Width());
    const qint64 bottom = std::min<qint64>(y + image.height(), layer.Height());
    // A pixel is kept where alpha x opacity reaches 128.
    const double limit = opacity > 0 ? 128 / opacity : std::numeric_limits<double>::infinity();
    for (qint64 row = top; row < bottom; ++row) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(int(row - y)));
        std::uint8_t* to = layer.ScanLine(int(row));
        for (qint64 column = left; column < right; ++column) {
            const QRgb pixel = from[column - x];
            if (qAlpha(pixel) < limit)
                continue;
            TColor color = RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
            if (color == clKeyColor)
                color = clBlack;
            std::uint8_t* p = to + column * 3;
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
        }
    }
}

// A PNG's first bytes: its signature, then its IHDR chunk (length, type, 13 bytes of data,
// CRC), which declares the picture's size.
constexpr std::size_t PngHeaderBytes = 8 + 4 + 4 + 13 + 4;
constexpr char PngSignature[] = "\x89PNG\r\n\x1A\n";

std::uint32_t BigEndian32(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

// The size the PNG whose first PngHeaderBytes are header declares; raises when they are no
// PNG's or the size is beyond the bitmap limits.
QSize DeclaredPngSize(const QByteArray& header) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.constData());
    if (header.size() != qsizetype(PngHeaderBytes) || std::memcmp(bytes, PngSignature, 8) != 0 ||
        BigEndian32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        throw EInvalidOpenRaster("a layer's picture is not a PNG");
    const std::uint32_t width = BigEndian32(bytes + 16);
    const std::uint32_t height = BigEndian32(bytes + 20);
    if (width < 1 || height < 1 || width > std::uint32_t(MaxBitmapSide) ||
        height > std::uint32_t(MaxBitmapSide))
        throw EInvalidOpenRaster("a layer's picture is not valid");
    return {int(width), int(height)};
}

// The most bytes a PNG of size can take with nothing in it but its pixels: each row at the
// widest pixel (four 16-bit channels, 8 bytes) with its filter byte, interlacing's passes
// adding under one more filter byte a row; deflate's stored blocks and the chunks' own bytes
// under 1/64 beside that; and room for the other chunks (a colour profile, text).
std::uint64_t MostPngBytes(const QSize& size) {
    constexpr std::uint64_t OtherChunks = 4 << 20;
    const std::uint64_t width = std::uint64_t(size.width());
    const std::uint64_t height = std::uint64_t(size.height());
    const std::uint64_t rows = width * height * 8 + height * 2 + 7;
    return rows + rows / 64 + OtherChunks;
}

// At most 8 bytes a pixel decoded (16 bits a channel) and 4 once converted.
std::uint64_t DecodeBytes(const QSize& size) {
    return std::uint64_t(size.width()) * std::uint64_t(size.height()) * 12;
}

// Reads the layer's PNG entry at index within what the budget leaves: its first bytes
// first, and the rest only when they show a PNG whose size fits the budget and the entry
// declares no more bytes than such a picture can take. The decoded picture, 32-bit.
QImage ReadLayerPicture(zip_t* zip, zip_uint64_t index, std::uint64_t left) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw EInvalidOpenRaster("ZIP entry cannot be read");
    if (stat.size > left)
        throw EOutOfMemory();
    if (stat.size < PngHeaderBytes)
        throw EInvalidOpenRaster("a layer's picture is not a PNG");
    const TZipFile file(zip_fopen_index(zip, index, 0));
    if (!file)
        throw EInvalidOpenRaster("ZIP entry cannot be read");
    QByteArray png(qsizetype(PngHeaderBytes), Qt::Uninitialized);
    if (zip_fread(file.get(), png.data(), PngHeaderBytes) != zip_int64_t(PngHeaderBytes))
        throw EInvalidOpenRaster("ZIP entry is damaged");
    const QSize size = DeclaredPngSize(png);
    if (DecodeBytes(size) > left - stat.size)
        throw EOutOfMemory();
    if (stat.size > MostPngBytes(size))
        throw EInvalidOpenRaster("a layer's picture holds more than its size needs");

    png.resize(qsizetype(stat.size));
    const zip_uint64_t rest = stat.size - PngHeaderBytes;
    char more = 0;
    if (zip_fread(file.get(), png.data() + PngHeaderBytes, rest) != zip_int64_t(rest) ||
        zip_fread(file.get(), &more, 1) != 0)
        throw EInvalidOpenRaster("ZIP entry is damaged");

    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    // PNG's reader alone: no other plugin is asked, whatever the entry holds.
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image;
    {
        const TImageAllocationLimit limit(std::uint64_t(size.width()) *
                                          std::uint64_t(size.height()) * 8);
        image = reader.read();
    }
    if (image.isNull() || image.size() != size)
        throw EInvalidOpenRaster("a layer's picture is not valid");
    return image.convertToFormat(QImage::Format_ARGB32);
}

// ---- Writing -----------------------------------------------------------------------------

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw EWriteError();
    return bytes;
}

// The visible layers, bottom to top, with clKeyColor transparent, as an image over flat's
// pixels: the layers flattened over clKeyColor, whose 32-bit pixels (blue, green, red, 0xFF)
// are already ARGB32's once the uncovered ones are made transparent.
QImage Merged(TBitmap& flat) {
    const std::uint32_t key = KeyWord(clKeyColor);
    for (int y = 0; y < flat.Height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(flat.ScanLine(y));
        for (int x = 0; x < flat.Width(); ++x)
            if ((row[x] & 0xFFFFFFu) == key)
                row[x] = 0;
    }
    return QImage(flat.ScanLine(0), flat.Width(), flat.Height(), qsizetype(flat.Stride()),
                  QImage::Format_ARGB32);
}

QByteArray StackXml(const TLayerList& layers, int width, int height) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("image"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("0.0.3"));
    xml.writeAttribute(QStringLiteral("w"), QString::number(width));
    xml.writeAttribute(QStringLiteral("h"), QString::number(height));
    xml.writeStartElement(QStringLiteral("stack"));
    for (int i = int(layers.size()) - 1; i >= 0; --i) {
        const std::string& own = layers[std::size_t(i)]->Name();
        const QString name = own.empty() ? QStringLiteral("Layer") + QString::number(i)
                                         : QString::fromStdString(own);
        xml.writeEmptyElement(QStringLiteral("layer"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeAttribute(QStringLiteral("src"), QStringLiteral("data/layer%1.png").arg(i));
        xml.writeAttribute(QStringLiteral("visibility"), layers[std::size_t(i)]->Visible()
                                                             ? QStringLiteral("visible")
                                                             : QStringLiteral("hidden"));
        xml.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("opacity"), QStringLiteral("1"));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// The archive's entries, built in memory; their bytes must outlive the archive's close.
class TZipWriter {
public:
    TZipWriter() {
        zip_error_t error;
        zip_error_init(&error);
        FSource.reset(zip_source_buffer_create(nullptr, 0, 0, &error));
        zip_error_fini(&error);
        if (!FSource)
            throw EOutOfMemory();
        zip_error_init(&error);
        FZip = zip_open_from_source(FSource.get(), ZIP_TRUNCATE, &error);
        zip_error_fini(&error);
        if (FZip == nullptr)
            throw EWriteError();
        // The archive's close writes into the source, which stays ours to read.
        zip_source_keep(FSource.get());
    }
    ~TZipWriter() {
        if (FZip != nullptr)
            zip_discard(FZip);
    }
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    void Add(const char* name, QByteArray bytes, bool compress) {
        const QByteArray& kept = FBytes.emplace_back(std::move(bytes));
        zip_source_t* source =
            zip_source_buffer(FZip, kept.constData(), zip_uint64_t(kept.size()), 0);
        if (source == nullptr)
            throw EWriteError();
        const zip_int64_t index = zip_file_add(FZip, name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw EWriteError();
        }
        // One fixed time for every entry, so that saving the same picture twice gives the
        // same bytes.
        if (zip_set_file_compression(FZip, zip_uint64_t(index),
                                     compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_mtime(FZip, zip_uint64_t(index), FixedTime, 0) != 0)
            throw EWriteError();
    }

    // Closes the archive and gives its bytes.
    QByteArray Finish() {
        zip_t* zip = std::exchange(FZip, nullptr);
        if (zip_close(zip) != 0) {
            zip_discard(zip);
            throw EWriteError();
        }
        zip_source_t* source = FSource.get();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
            zip_source_open(source) != 0)
            throw EWriteError();
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
        zip_source_close(source);
        if (read != zip_int64_t(stat.size))
            throw EWriteError();
        return bytes;
    }

private:
    TZipSource FSource;
    zip_t* FZip = nullptr;
    std::deque<QByteArray> FBytes;
};

} // namespace

EInvalidOpenRaster::EInvalidOpenRaster(const std::string& reason)
    : EPlatformError("OpenRaster 파일이 올바르지 않습니다: " + reason) {}

bool IsOpenRasterFile(const QString& fileName) {
    if (!FileExists(NativeFileName(fileName)))
        return false;
    const TZip zip = OpenZip(fileName, ZIP_RDONLY);
    return zip && HoldsMimeType(zip.get());
}

namespace {

TLoadedLayers ReadArchive(const TZip& zip) {
    if (!zip || !HoldsMimeType(zip.get()))
        throw EInvalidOpenRaster("not an OpenRaster file");
    const zip_int64_t stackIndex = zip_name_locate(zip.get(), StackEntry, 0);
    if (stackIndex < 0)
        throw EInvalidOpenRaster("stack.xml is missing");
    const TStackXml stack =
        ParseStack(ReadEntry(zip.get(), zip_uint64_t(stackIndex), MaxStackBytes));

    // Every layer is allocated before any is decoded; the budget must hold them all and the
    // largest decode beside them.
    const std::size_t count = std::max<std::size_t>(stack.Layers.size(), 1);
    const std::uint64_t layerBytes =
        LayerBytes(std::uint64_t(stack.Width), std::uint64_t(stack.Height));
    const std::uint64_t budget = MemoryBudget();
    if (layerBytes > budget / count)
        throw EOutOfMemory();
    const std::uint64_t left = budget - layerBytes * count;

    TLoadedLayers picture;
    picture.Width = stack.Width;
    picture.Height = stack.Height;
    // stack.xml names the layers top first; a stack holds them bottom first.
    for (auto entry = stack.Layers.rbegin(); entry != stack.Layers.rend(); ++entry) {
        auto layer = std::make_unique<TImageLayer>(stack.Width, stack.Height);
        layer->SetVisible(entry->Visible);
        layer->SetName(entry->Name.toStdString());
        const zip_int64_t index = zip_name_locate(zip.get(), entry->Source.toUtf8().constData(), 0);
        if (index < 0)
            throw EInvalidOpenRaster("a layer's picture is missing");
        const QImage image = ReadLayerPicture(zip.get(), zip_uint64_t(index), left);
        PlacePixels(image, entry->X, entry->Y, entry->Opacity, layer->Bitmap());
        picture.Layers.push_back(std::move(layer));
    }
    if (picture.Layers.empty())
        picture.Layers.push_back(std::make_unique<TImageLayer>(stack.Width, stack.Height));
    return picture;
}

} // namespace

TLoadedLayers ReadOpenRaster(const QString& fileName) {
    if (!FileExists(NativeFileName(fileName)))
        throw EInvalidOpenRaster("no such file");
    return ReadArchive(OpenZip(fileName, ZIP_RDONLY | ZIP_CHECKCONS));
}

std::optional<TLoadedLayers> ReadIfOpenRaster(const QString& fileName) {
    if (!FileExists(NativeFileName(fileName)))
        return std::nullopt;
    int error = 0;
    const TZip zip(zip_open(NativeFileName(fileName).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (zip)
        return HoldsMimeType(zip.get()) ? std::optional(ReadArchive(zip)) : std::nullopt;
    // An archive whose directory and entries disagree is still OpenRaster by its mime type,
    // and refused as a damaged one.
    if (error == ZIP_ER_INCONS && IsOpenRasterFile(fileName))
        throw EInvalidOpenRaster("not an OpenRaster file");
    return std::nullopt;
}

TLoadedLayers ReadOpenRaster(const QByteArray& bytes) {
    return ReadArchive(OpenZip(bytes, ZIP_RDONLY | ZIP_CHECKCONS));
}

void WriteOpenRaster(const QString& fileName, const TLayerList& layers, int width, int height) {
    TZipWriter archive;
    archive.Add(MimeTypeEntry, MimeType, false);
    archive.Add(StackEntry, StackXml(layers, width, height), true);
    for (std::size_t i = 0; i < layers.size(); ++i)
        archive.Add(QStringLiteral("data/layer%1.png").arg(i).toUtf8().constData(),
                    Png(KeyedImage(layers[i]->Bitmap())), false);
    if (width < 1 || height < 1)
        throw EOutOfMemory();
    const std::unique_ptr<TBitmap> flat = MergedLayers(layers, width, height, clKeyColor);
    const QImage merged = Merged(*flat);
    archive.Add("mergedimage.png", Png(merged), false);
    const QImage thumbnail = width > ThumbnailSide || height > ThumbnailSide
                                 ? merged.scaled(ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation)
                                 : merged;
    archive.Add("Thumbnails/thumbnail.png", Png(thumbnail), false);
    const QByteArray bytes = archive.Finish();
    ReplaceFile(NativeFileName(fileName), true, [&bytes](TStream& stream) {
        stream.WriteBuffer(bytes.constData(), std::size_t(bytes.size()));
    });
}
