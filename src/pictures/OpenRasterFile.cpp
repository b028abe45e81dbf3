#include "pictures/OpenRasterFile.h"

#include "document/StackCompositor.h"
#include "pictures/ImageAllocationLimit.h"
#include "pictures/PictureFile.h"
#include "pictures/PngRows.h"
#include "pictures/ZipStreamWriter.h"
#include "platform/Bitmap.h"
#include "platform/BlendRows.h"
#include "platform/Canvas.h"
#include "platform/FileReplace.h"
#include "platform/PictureLimits.h"
#include "platform/PixelRows.h"
#include "platform/PixelWord.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"
#include "platform/TileSurface.h"
#include "platform/WorkerPool.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <zip.h>

namespace {

const QByteArray MimeType = QByteArrayLiteral("image/openraster");
const char* const MimeTypeEntry = "mimetype";
const char* const StackEntry = "stack.xml";
// The largest stack.xml read: far more than thousands of layers need.
constexpr zip_uint64_t MaxStackBytes = 16 << 20;
constexpr int ThumbnailSide = 256;

// ---- libzip, owned ------------------------------------------------------------------------

struct TZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;

struct TZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using TZipFile = std::unique_ptr<zip_file_t, TZipFileCloser>;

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

// The PNG's premultiplied pixels onto surface at (x, y), clipped to it, alpha and all; an
// opaque pixel of exactly the key colour becomes black, as an import's does, so that only
// transparency reads as the key. Tiles left wholly transparent stay blank.
void PlacePixels(const QImage& image, qint64 x, qint64 y, TTileSurface& surface) {
    const qint64 left = std::max<qint64>(x, 0);
    const qint64 top = std::max<qint64>(y, 0);
    const qint64 right = std::min<qint64>(x + image.width(), surface.Width());
    const qint64 bottom = std::min<qint64>(y + image.height(), surface.Height());
    if (left >= right || top >= bottom)
        return;
    const std::uint32_t opaqueKey = KeyPixelWord | 0xFF000000u;
    for (qint64 row = top; row < bottom; ++row) {
        const std::uint8_t* from = image.constScanLine(int(row - y)) + std::size_t(left - x) * 4;
        for (qint64 column = left; column < right;) {
            const TRowRun run = surface.Write(int(column), int(row));
            const int count = int(std::min<qint64>(run.Count, right - column));
            std::memcpy(run.Data, from, std::size_t(count) * 4);
            for (int i = 0; i < count; ++i) {
                std::uint32_t word;
                std::memcpy(&word, run.Data + std::size_t(i) * 4, 4);
                if (word == opaqueKey) {
                    const std::uint32_t black = 0xFF000000u;
                    std::memcpy(run.Data + std::size_t(i) * 4, &black, 4);
                }
            }
            from += std::size_t(count) * 4;
            column += count;
        }
    }
    surface.ReleaseEmptyTiles({int(left), int(top), int(right), int(bottom)});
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

// A layer's PNG taken out of the archive, waiting to be decoded onto its layer.
struct TLayerPng {
    std::size_t Order = 0;
    QByteArray Png;
    QSize Size;
    // What the budget holds for it until it is placed: its bytes and its decode.
    std::uint64_t Reserved = 0;
};

// The layers' PNGs, taken out of the archive one after another by the calling thread (libzip
// reads one entry at a time) and decoded onto their layers on every thread of the pool. At
// most MostWaiting entries are held, taken out and not yet placed, and their bytes and
// decodes together stay within what the budget leaves beside the layers. A failure is the
// one of the first layer in reading order, as if they were read one by one; layers after it
// are not read.
class TLayerDecoding {
public:
    TLayerDecoding(zip_t* zip, const std::vector<const TOpenRasterLayer*>& entries,
                   TLoadedLayers& picture, std::uint64_t left, std::size_t threads)
        : FZip(zip), FEntries(entries), FPicture(picture), FLeft(left), FMostWaiting(threads + 1) {}

    void Run(TWorkerPool& pool) {
        const std::thread::id reader = std::this_thread::get_id();
        pool.Run([this, reader] {
            if (std::this_thread::get_id() == reader)
                ReadAll();
            DecodeUntilDone();
        });
        if (FFault)
            std::rethrow_exception(FFault);
    }

private:
    void ReadAll() {
        for (std::size_t order = 0; order < FEntries.size(); ++order) {
            {
                const std::lock_guard lock(FMutex);
                if (FFaultOrder < order)
                    break;
            }
            try {
                TakeOut(order);
            } catch (...) {
                Fail(order, std::current_exception());
                break;
            }
        }
        const std::lock_guard lock(FMutex);
        FReadingDone = true;
        FChanged.notify_all();
    }

    // Reads the layer's PNG entry within what the budget leaves: its first bytes first, and
    // the rest only when they show a PNG whose size fits the budget and the entry declares
    // no more bytes than such a picture can take; then hands it to the decoders.
    void TakeOut(std::size_t order) {
        const TOpenRasterLayer& entry = *FEntries[order];
        const zip_int64_t located = zip_name_locate(FZip, entry.Source.toUtf8().constData(), 0);
        if (located < 0)
            throw EInvalidOpenRaster("a layer's picture is missing");
        const auto index = zip_uint64_t(located);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(FZip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw EInvalidOpenRaster("ZIP entry cannot be read");
        if (stat.size > FLeft)
            throw EOutOfMemory();
        if (stat.size < PngHeaderBytes)
            throw EInvalidOpenRaster("a layer's picture is not a PNG");
        const TZipFile file(zip_fopen_index(FZip, index, 0));
        if (!file)
            throw EInvalidOpenRaster("ZIP entry cannot be read");
        TLayerPng png;
        png.Order = order;
        png.Png = QByteArray(qsizetype(PngHeaderBytes), Qt::Uninitialized);
        if (zip_fread(file.get(), png.Png.data(), PngHeaderBytes) != zip_int64_t(PngHeaderBytes))
            throw EInvalidOpenRaster("ZIP entry is damaged");
        png.Size = DeclaredPngSize(png.Png);
        if (DecodeBytes(png.Size) > FLeft - stat.size)
            throw EOutOfMemory();
        if (stat.size > MostPngBytes(png.Size))
            throw EInvalidOpenRaster("a layer's picture holds more than its size needs");

        png.Reserved = stat.size + DecodeBytes(png.Size);
        Reserve(png.Reserved);
        try {
            png.Png.resize(qsizetype(stat.size));
            const zip_uint64_t rest = stat.size - PngHeaderBytes;
            char more = 0;
            if (zip_fread(file.get(), png.Png.data() + PngHeaderBytes, rest) != zip_int64_t(rest) ||
                zip_fread(file.get(), &more, 1) != 0)
                throw EInvalidOpenRaster("ZIP entry is damaged");
            const std::lock_guard lock(FMutex);
            FWaiting.push_back(std::move(png));
            FChanged.notify_one();
        } catch (...) {
            Release(png.Reserved);
            throw;
        }
    }

    // Waits until one more entry and bytes more fit beside those held, decoding a waiting
    // one meanwhile rather than idling.
    void Reserve(std::uint64_t bytes) {
        std::unique_lock lock(FMutex);
        while (FHeld == FMostWaiting || FReserved + bytes > FLeft) {
            if (!FWaiting.empty()) {
                DecodeNext(lock);
                continue;
            }
            FChanged.wait(lock);
        }
        ++FHeld;
        FReserved += bytes;
    }

    void Release(std::uint64_t bytes) {
        const std::lock_guard lock(FMutex);
        --FHeld;
        FReserved -= bytes;
        FChanged.notify_all();
    }

    void DecodeUntilDone() {
        std::unique_lock lock(FMutex);
        for (;;) {
            if (!FWaiting.empty())
                DecodeNext(lock);
            else if (FReadingDone)
                return;
            else
                FChanged.wait(lock);
        }
    }

    // Decodes the first waiting PNG onto its layer, the lock released meanwhile.
    void DecodeNext(std::unique_lock<std::mutex>& lock) {
        TLayerPng png = std::move(FWaiting.front());
        FWaiting.pop_front();
        // A layer after one that failed is never used.
        const bool wanted = png.Order < FFaultOrder;
        lock.unlock();
        if (wanted) {
            try {
                const QImage image = Decode(std::exchange(png.Png, QByteArray()), png.Size);
                FPicture.Layers[png.Order] = MakeLayer(*FEntries[png.Order], image);
            } catch (...) {
                Fail(png.Order, std::current_exception());
            }
        }
        png.Png = QByteArray();
        Release(png.Reserved);
        lock.lock();
    }

    // The layer, made here so that the threads share the filling of large layers too.
    std::unique_ptr<TImageLayer> MakeLayer(const TOpenRasterLayer& entry,
                                           const QImage& image) const {
        auto pixels = std::make_unique<TTileSurface>(FPicture.Width, FPicture.Height);
        PlacePixels(image, entry.X, entry.Y, *pixels);
        auto layer = std::make_unique<TImageLayer>(std::move(pixels));
        layer->SetVisible(entry.Visible);
        layer->SetName(entry.Name.toStdString());
        // Opacity with its groups', in the layer's 0..255; a mode it does not know is Normal.
        layer->SetOpacity(int(std::lround(entry.Opacity * 255)));
        layer->SetMode(entry.Mode.value_or(TBlendMode::Normal));
        return layer;
    }

    static QImage Decode(QByteArray png, const QSize& size) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::ReadOnly);
        // PNG's reader alone: no other plugin is asked, whatever the entry holds.
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull() || image.size() != size)
            throw EInvalidOpenRaster("a layer's picture is not valid");
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    void Fail(std::size_t order, std::exception_ptr fault) {
        const std::lock_guard lock(FMutex);
        if (order < FFaultOrder) {
            FFaultOrder = order;
            FFault = std::move(fault);
        }
        FChanged.notify_all();
    }

    zip_t* const FZip;
    const std::vector<const TOpenRasterLayer*>& FEntries;
    TLoadedLayers& FPicture;
    const std::uint64_t FLeft;
    const std::size_t FMostWaiting;

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<TLayerPng> FWaiting;
    std::size_t FHeld = 0;
    std::uint64_t FReserved = 0;
    bool FReadingDone = false;
    std::size_t FFaultOrder = std::numeric_limits<std::size_t>::max();
    std::exception_ptr FFault;
};

// ---- Writing -----------------------------------------------------------------------------

// Test seams, each in force while its object lives.
std::optional<std::size_t> FailingEncode;
std::optional<std::uint64_t> FailingOutput;

// The part of a layer that is written: the pixels other than clKeyColor, rounded out to the
// 64-pixel grid from the picture's top-left and clipped to the picture. An empty layer is
// written as one transparent pixel at the top-left, the smallest PNG there is.
struct TCrop {
    int X = 0;
    int Y = 0;
    int Width = 1;
    int Height = 1;
    bool Empty = true;
};

constexpr int CropGrid = 64;

// The tiles of surface holding pixels other than transparent ones: the bound of those
// pixels rounded out to the tile grid, which is the crop's, clipped to the picture.
TCrop CropOf(const TTileSurface& surface) {
    TRect bound;
    surface.ForEachTile(surface.BoundsRect(), [&bound](const TTilePart& tile) {
        if (tile.Content != TTileContent::Empty)
            bound = UnionRect(bound, tile.Area);
    });
    if (bound.IsEmpty())
        return {};
    static_assert(CropGrid == TTileSurface::TileSide);
    return {bound.Left, bound.Top, int(bound.Width()), int(bound.Height()), false};
}

// Every layer's crop, the layers shared among the pool's threads.
std::vector<TCrop> CropsOf(const TLayerList& layers, TWorkerPool& pool) {
    std::vector<TCrop> crops(layers.size());
    std::atomic<std::size_t> next{0};
    pool.Run([&] {
        for (std::size_t i = next++; i < layers.size(); i = next++)
            crops[i] = CropOf(layers[i]->Surface());
    });
    return crops;
}

// The crop of surface as other programs see it, encoded row by row as straight RGBA:
// transparent pixels with the key colour's channels, as the editor has always written them,
// partial alpha un-premultiplied.
QByteArray CropPng(const TTileSurface& surface, const TCrop& crop) {
    constexpr std::uint8_t keyRed = GetRValue(clKeyColor);
    constexpr std::uint8_t keyGreen = GetGValue(clKeyColor);
    constexpr std::uint8_t keyBlue = GetBValue(clKeyColor);
    return EncodePngRows(crop.Width, crop.Height, [&](int y, std::uint8_t* to) {
        if (crop.Empty) {
            to[0] = keyRed;
            to[1] = keyGreen;
            to[2] = keyBlue;
            to[3] = 0;
            return;
        }
        for (int x = crop.X; x < crop.X + crop.Width;) {
            const TConstRowRun run = surface.Read(x, crop.Y + y);
            const int count = std::min(run.Count, crop.X + crop.Width - x);
            const std::uint8_t* from = run.Data;
            for (int i = 0; i < count; ++i, from += 4, to += 4) {
                const unsigned alpha = from[3];
                if (alpha == 0) {
                    to[0] = keyRed;
                    to[1] = keyGreen;
                    to[2] = keyBlue;
                } else {
                    const auto straight = [alpha](unsigned c) {
                        return std::uint8_t(std::min(255u, (c * 255 + alpha / 2) / alpha));
                    };
                    to[0] = straight(from[2]);
                    to[1] = straight(from[1]);
                    to[2] = straight(from[0]);
                }
                to[3] = std::uint8_t(alpha);
            }
            x += count;
        }
    });
}

// A picture, encoded row by row as straight (not premultiplied) ARGB.
QByteArray ImagePng(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        throw EOutOfMemory();
    return EncodePngRows(image.width(), image.height(), [&image](int y, std::uint8_t* to) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x, to += 4) {
            to[0] = std::uint8_t(qRed(from[x]));
            to[1] = std::uint8_t(qGreen(from[x]));
            to[2] = std::uint8_t(qBlue(from[x]));
            to[3] = std::uint8_t(qAlpha(from[x]));
        }
    });
}

// The visible layers composed over transparency by their opacity and mode: what other
// programs show of the file, premultiplied. Pixels no layer covers stay transparent.
QImage Merged(const TLayerList& layers, int width, int height) {
    QImage merged(width, height, QImage::Format_ARGB32_Premultiplied);
    if (merged.isNull())
        throw EOutOfMemory();
    merged.fill(Qt::transparent);
    for (const auto& layer : layers) {
        if (!layer->Visible())
            continue;
        const TTileSurface& surface = layer->Surface();
        surface.ForEachTile(
            IntersectRect(surface.BoundsRect(), {0, 0, width, height}), [&](const TTilePart& tile) {
                if (tile.Content == TTileContent::Empty)
                    return;
                for (int y = tile.Area.Top; y < tile.Area.Bottom; ++y)
                    BlendRow(layer->Mode(), merged.scanLine(y) + std::size_t(tile.Area.Left) * 4,
                             tile.Pixels + std::size_t(y - tile.Area.Top) * TTile::Stride,
                             int(tile.Area.Width()), layer->Opacity());
            });
    }
    return merged;
}

// The layers top first as stack.xml lists them, each placed by its crop, with its opacity and
// mode; a layer without a name is "LayerN", N its index.
QByteArray StackXml(const TLayerList& layers, const std::vector<TCrop>& crops, int width,
                    int height) {
    TOpenRasterStack stack;
    stack.Width = width;
    stack.Height = height;
    for (std::size_t i = layers.size(); i-- > 0;) {
        const std::string& own = layers[i]->Name();
        TOpenRasterLayer& layer = stack.Layers.emplace_back();
        layer.Name = own.empty() ? QStringLiteral("Layer") + QString::number(i)
                                 : QString::fromStdString(own);
        layer.Source = QStringLiteral("data/layer%1.png").arg(i);
        layer.Visible = layers[i]->Visible();
        layer.X = crops[i].X;
        layer.Y = crops[i].Y;
        layer.Opacity = layers[i]->Opacity() / 255.0;
        layer.OwnOpacity = layer.Opacity;
        layer.Mode = layers[i]->Mode();
    }
    return WriteOpenRasterStack(stack);
}

// Entries encoded on every thread of the pool in their order while the calling thread writes
// them into the archive: an entry is encoded only while it is fewer than MostAhead places
// after the one the archive is writing, so at most that many encoded entries wait. The
// writing thread encodes the entry it needs itself when no other thread has taken it.
class TEncoding {
public:
    using TEncode = std::function<QByteArray(std::size_t)>;

    TEncoding(std::size_t count, std::size_t threads, TEncode encode)
        : FEncode(std::move(encode)), FReady(count), FMostAhead(threads + 1) {}

    // Runs write on the calling thread while the others encode; raises what either raised.
    void Run(TWorkerPool& pool, const std::function<void()>& write) {
        const std::thread::id writer = std::this_thread::get_id();
        pool.Run([&] {
            if (std::this_thread::get_id() != writer) {
                EncodeAhead();
                return;
            }
            try {
                write();
            } catch (...) {
                Stop(std::current_exception());
                throw;
            }
            Stop(nullptr);
        });
    }

    // Entry item's bytes, the entries before it taken already.
    QByteArray Take(std::size_t item) {
        std::unique_lock lock(FMutex);
        FWriting = item;
        FChanged.notify_all();
        for (;;) {
            if (FFault)
                std::rethrow_exception(FFault);
            if (FReady[item]) {
                QByteArray bytes = std::move(*FReady[item]);
                FReady[item].reset();
                return bytes;
            }
            if (FNext == item)
                EncodeNext(lock);
            else
                FChanged.wait(lock);
        }
    }

private:
    void EncodeAhead() {
        std::unique_lock lock(FMutex);
        while (!FStopped && !FFault && FNext < FReady.size()) {
            if (FNext < FWriting + FMostAhead)
                EncodeNext(lock);
            else
                FChanged.wait(lock);
        }
    }

    void EncodeNext(std::unique_lock<std::mutex>& lock) {
        const std::size_t item = FNext++;
        lock.unlock();
        std::optional<QByteArray> bytes;
        std::exception_ptr fault;
        try {
            bytes = FEncode(item);
        } catch (...) {
            fault = std::current_exception();
        }
        lock.lock();
        if (fault && !FFault)
            FFault = fault;
        FReady[item] = std::move(bytes);
        FChanged.notify_all();
    }

    void Stop(std::exception_ptr fault) {
        const std::lock_guard lock(FMutex);
        FStopped = true;
        if (fault && !FFault)
            FFault = fault;
        FChanged.notify_all();
    }

    const TEncode FEncode;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<std::optional<QByteArray>> FReady;
    const std::size_t FMostAhead;
    std::size_t FNext = 0;
    std::size_t FWriting = 0;
    bool FStopped = false;
    std::exception_ptr FFault;
};

// The archive's stream, failing as a full disk would once limit bytes went through it.
class TFailingStream : public TStream {
public:
    TFailingStream(TStream& stream, std::uint64_t limit) : FStream(stream), FLimit(limit) {}

    std::size_t Read(void* buffer, std::size_t count) override {
        return FStream.Read(buffer, count);
    }
    std::size_t Write(const void* buffer, std::size_t count) override {
        if (FWritten + count > FLimit)
            return 0;
        FWritten += count;
        return FStream.Write(buffer, count);
    }
    std::int64_t Position() const override { return FStream.Position(); }
    void SetPosition(std::int64_t position) override { FStream.SetPosition(position); }
    std::int64_t Size() const override { return FStream.Size(); }

private:
    TStream& FStream;
    const std::uint64_t FLimit;
    std::uint64_t FWritten = 0;
};

// Helpers for a read or a write of their own: their threads reach Qt (pictures, the thumbnail),
// and a thread that ends with its read frees Qt's data for it while Qt is still there, which
// the process's pool, ended only at the exit, would not.
std::size_t PictureThreads() {
    return std::max(std::thread::hardware_concurrency(), 1u) - 1;
}

} // namespace

// The reason stays as the reader names it; the sentence around it is the window's language.
EInvalidOpenRaster::EInvalidOpenRaster(const std::string& reason)
    : EPlatformError(
          QCoreApplication::translate("OpenRasterFile", "OpenRaster 파일이 올바르지 않습니다: %1")
              .arg(QString::fromStdString(reason))
              .toStdString()) {}

bool IsOpenRasterFile(const QString& fileName) {
    if (!FileExists(NativeFileName(fileName)))
        return false;
    const TZip zip = OpenZip(fileName, ZIP_RDONLY);
    return zip && HoldsMimeType(zip.get());
}

namespace {

TOpenRasterRead ReadArchive(const TZip& zip) {
    if (!zip || !HoldsMimeType(zip.get()))
        throw EInvalidOpenRaster("not an OpenRaster file");
    const zip_int64_t stackIndex = zip_name_locate(zip.get(), StackEntry, 0);
    if (stackIndex < 0)
        throw EInvalidOpenRaster("stack.xml is missing");
    TOpenRasterStack stack =
        ReadOpenRasterStack(ReadEntry(zip.get(), zip_uint64_t(stackIndex), MaxStackBytes));

    // The budget must hold every layer and the decodes beside them.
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
    std::vector<const TOpenRasterLayer*> entries;
    for (auto entry = stack.Layers.rbegin(); entry != stack.Layers.rend(); ++entry)
        entries.push_back(&*entry);
    TWorkerPool pool(PictureThreads());
    picture.Layers.resize(entries.size());
    {
        // Qt's limit on one decoded picture is process-wide, so it is set once for every
        // decode: what the budget leaves, which each layer's declared size was held to.
        const TImageAllocationLimit limit(left);
        TLayerDecoding(zip.get(), entries, picture, left, pool.Threads()).Run(pool);
    }
    if (picture.Layers.empty())
        picture.Layers.push_back(std::make_unique<TImageLayer>(stack.Width, stack.Height));
    return {std::move(picture), std::move(stack)};
}

} // namespace

TLoadedLayers ReadOpenRaster(const QString& fileName) {
    if (!FileExists(NativeFileName(fileName)))
        throw EInvalidOpenRaster("no such file");
    return ReadArchive(OpenZip(fileName, ZIP_RDONLY | ZIP_CHECKCONS)).Picture;
}

std::optional<TOpenRasterRead> ReadIfOpenRaster(const QString& fileName) {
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
    return ReadArchive(OpenZip(bytes, ZIP_RDONLY | ZIP_CHECKCONS)).Picture;
}

void WriteOpenRaster(const QString& fileName, const TLayerList& layers, int width, int height) {
    if (width < 1 || height < 1)
        throw EOutOfMemory();
    TWorkerPool pool(PictureThreads());
    const std::vector<TCrop> crops = CropsOf(layers, pool);
    const QByteArray stack = StackXml(layers, crops, width, height);
    const QImage merged = Merged(layers, width, height);
    const std::size_t count = layers.size();
    // The layers' PNGs, then the merged image's, then the thumbnail's.
    const auto encode = [&](std::size_t item) {
        if (item == count)
            return ImagePng(merged);
        // Scaled on the encoding thread, beside the others' work.
        if (item == count + 1)
            return ImagePng(width > ThumbnailSide || height > ThumbnailSide
                                ? merged.scaled(ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation)
                                : merged);
        if (FailingEncode == item)
            throw EWriteError();
        return CropPng(layers[item]->Surface(), crops[item]);
    };
    ReplaceFile(NativeFileName(fileName), true, [&](TStream& file) {
        std::optional<TFailingStream> failing;
        if (FailingOutput)
            failing.emplace(file, *FailingOutput);
        TStream& stream = failing ? static_cast<TStream&>(*failing) : file;
        TEncoding encoding(count + 2, pool.Threads(), encode);
        TZipStreamWriter archive(stream);
        archive.Add(MimeTypeEntry, MimeType, false);
        archive.Add(StackEntry, stack, true);
        for (std::size_t i = 0; i < count; ++i)
            archive.Add(
                QStringLiteral("data/layer%1.png").arg(i).toStdString(),
                [&encoding, i] { return encoding.Take(i); }, false);
        archive.Add(
            "mergedimage.png", [&encoding, count] { return encoding.Take(count); }, false);
        archive.Add(
            "Thumbnails/thumbnail.png", [&encoding, count] { return encoding.Take(count + 1); },
            false);
        encoding.Run(pool, [&archive] { archive.Finish(); });
    });
}

TOpenRasterEncodeFault::TOpenRasterEncodeFault(std::size_t layer) {
    FailingEncode = layer;
}

TOpenRasterEncodeFault::~TOpenRasterEncodeFault() {
    FailingEncode.reset();
}

TOpenRasterOutputFault::TOpenRasterOutputFault(std::uint64_t bytes) {
    FailingOutput = bytes;
}

TOpenRasterOutputFault::~TOpenRasterOutputFault() {
    FailingOutput.reset();
}
