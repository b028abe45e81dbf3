// OpenRaster layers written cropped to their drawn part and read back as they were; saves
// that fail while the archive is streamed leave the files as they were; reads that decode
// on several threads report the fault a reading of one layer after another would, and wait
// for memory rather than refusing what fits one layer at a time.

#include "pictures/OpenRasterFile.h"
#include "pictures/PictureConvert.h"

#include "FileBytes.h"
#include "MemoryBudget.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "ZipQt.h"
#include "platform/Errors.h"
#include "platform/PictureLimits.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Not a multiple of the 64-pixel grid either way.
constexpr int W = 200;
constexpr int H = 130;

struct TWrittenLayer {
    QString Source;
    int X = -1;
    int Y = -1;
};

// stack.xml's layers by name.
std::map<std::string, TWrittenLayer> WrittenLayers(const QString& path) {
    std::map<std::string, TWrittenLayer> layers;
    QXmlStreamReader xml(Entry(path, "stack.xml"));
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("layer")) {
            const QXmlStreamAttributes a = xml.attributes();
            layers[a.value(QLatin1String("name")).toString().toStdString()] = {
                a.value(QLatin1String("src")).toString(), a.value(QLatin1String("x")).toInt(),
                a.value(QLatin1String("y")).toInt()};
            xml.skipCurrentElement();
        }
    }
    return layers;
}

void Draw(TImageLayer& layer, int x, int y, TColor colour) {
    layer.PutPixel(x, y, colour);
}

// The layers of the cases below, bottom first: what each holds, and where its PNG goes.
struct TLayerCase {
    const char* name;
    bool visible;
    std::vector<std::pair<TPoint, TColor>> pixels; // empty: every pixel, in a pattern
    bool full;
    TRect written; // the PNG's place and size in the picture
};

TColor Pattern(int x, int y) {
    return RGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y));
}

TEST(OpenRasterStream, LayersAreWrittenCroppedAndReadBackTheSame) {
    const std::vector<TLayerCase> cases = {
        {"full", true, {}, true, {0, 0, W, H}},
        {"empty", true, {}, false, {0, 0, 1, 1}},
        {"right and bottom edges",
         false,
         {{{W - 1, 70}, RGB(255, 0, 0)}, {{130, H - 1}, RGB(1, 2, 3)}},
         false,
         {128, 64, W, H}},
        {"inside one cell",
         true,
         {{{70, 5}, RGB(0, 0, 255)}, {{120, 60}, clBlack}},
         false,
         {64, 0, 128, 64}},
        {"the key colour's neighbour", true, {{{0, 0}, RGB(1, 0, 1)}}, false, {0, 0, 64, 64}},
    };
    TLayerList layers;
    for (const TLayerCase& c : cases) {
        auto& layer = *layers.emplace_back(std::make_unique<TImageLayer>(W, H));
        layer.SetName(c.name);
        layer.SetVisible(c.visible);
        for (int y = 0; c.full && y < H; ++y)
            for (int x = 0; x < W; ++x)
                Draw(layer, x, y, Pattern(x, y));
        for (const auto& [point, colour] : c.pixels)
            Draw(layer, point.X, point.Y, colour);
    }
    const TTempFolder dir;
    const QString path = QString::fromStdString(dir.Path("cropped.ora"));
    WriteOpenRaster(path, layers, W, H);

    const std::map<std::string, TWrittenLayer> written = WrittenLayers(path);
    for (const TLayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(written.count(c.name), 1u);
        const TWrittenLayer& layer = written.at(c.name);
        EXPECT_EQ(layer.X, c.written.Left);
        EXPECT_EQ(layer.Y, c.written.Top);
        const QImage png = QImage::fromData(Entry(path, layer.Source.toUtf8().constData()), "png");
        EXPECT_EQ(png.size(),
                  QSize(c.written.Right - c.written.Left, c.written.Bottom - c.written.Top));
    }

    const TLoadedLayers back = ReadOpenRaster(path);
    EXPECT_EQ(back.Width, W);
    EXPECT_EQ(back.Height, H);
    ASSERT_EQ(back.Layers.size(), layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(back.Layers[i]->Name(), cases[i].name);
        EXPECT_EQ(back.Layers[i]->Visible(), cases[i].visible);
        EXPECT_TRUE(PixelsAre(*back.Layers[i]->ToBitmap(), *layers[i]->ToBitmap()));
    }
    // The merged image stays whole.
    EXPECT_EQ(QImage::fromData(Entry(path, "mergedimage.png"), "png").size(), QSize(W, H));
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// The concatenated data of a PNG's IDAT chunks: its pixels as deflate compressed them.
QByteArray ImageData(const QByteArray& png) {
    QByteArray data;
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const auto byte = [&](qsizetype i) { return quint32(quint8(png[at + i])); };
        const quint32 length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (png.mid(at + 4, 4) == "IDAT")
            data += png.mid(at + 8, qsizetype(length));
        at += 12 + qsizetype(length);
    }
    return data;
}

// A layer's pixels are compressed exactly as Qt's PNG writer compresses them, at the same
// level with the same filters.
TEST(OpenRasterStream, LayersAreCompressedAsQtsWriterDoes) {
    TLayerList layers;
    auto& layer = *layers.emplace_back(std::make_unique<TImageLayer>(W, H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if ((x / 7 + y / 5) % 3 != 0)
                Draw(layer, x, y, Pattern(x * 3, y));
    const TTempFolder dir;
    const QString path = QString::fromStdString(dir.Path("level.ora"));
    WriteOpenRaster(path, layers, W, H);
    const QByteArray ours = ImageData(Entry(path, "data/layer0.png"));
    ASSERT_FALSE(ours.isEmpty());
    EXPECT_EQ(ours, ImageData(Png(KeyedImage(*layer.ToBitmap()))));
}

// Layers whose PNGs are large enough that the archive is written over many writes.
TLayerList NoisyLayers(int count) {
    TLayerList layers;
    std::uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        auto& layer = *layers.emplace_back(std::make_unique<TImageLayer>(256, 256));
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                seed = seed * 1664525u + 1013904223u;
                Draw(layer, x, y, TColor(seed >> 8 & 0xFEFEFE));
            }
    }
    return layers;
}

// A save that fails while the archive is streamed, in an encoder or in the file's writes,
// raises and leaves the file and its backup as they were, with nothing left beside them;
// the next save works.
TEST(OpenRasterStream, AFailureWhileStreamingLeavesTheFilesAsTheyWere) {
    const TLayerList layers = NoisyLayers(6);
    const struct {
        const char* what;
        bool encoder; // otherwise the file's writes
    } cases[] = {
        {"the fourth layer's encoder", true},
        {"a write after 400,000 bytes", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TTempFolder dir;
        const QString path = QString::fromStdString(dir.Path("p.ora"));
        const TLayerList old = NoisyLayers(1);
        WriteOpenRaster(path, old, 256, 256);
        ASSERT_TRUE(WriteFileBytes(dir.Path("p.ora~"), {1, 2, 3}));
        const auto before = dir.Snapshot();
        {
            std::optional<TOpenRasterEncodeFault> encoder;
            std::optional<TOpenRasterOutputFault> output;
            if (c.encoder)
                encoder.emplace(3);
            else
                output.emplace(400000);
            EXPECT_THROW(WriteOpenRaster(path, layers, 256, 256), EWriteError);
        }
        EXPECT_EQ(dir.Snapshot(), before);
        WriteOpenRaster(path, layers, 256, 256);
        const TLoadedLayers back = ReadOpenRaster(path);
        ASSERT_EQ(back.Layers.size(), layers.size());
        EXPECT_TRUE(PixelsAre(*back.Layers[5]->ToBitmap(), *layers[5]->ToBitmap()));
    }
}

QByteArray Stack(const QByteArray& inside, const QByteArray& size) {
    return "<?xml version='1.0'?><image " + size + "><stack>" + inside + "</stack></image>";
}

const TZipEntry Mime{"mimetype", "image/openraster"};

std::string Refusal(const QByteArray& file) {
    try {
        ReadOpenRaster(file);
    } catch (const EInvalidOpenRaster& error) {
        return error.what();
    }
    return "read";
}

// Of two faulty layers among good ones, the bottom one's fault is told, whichever thread
// meets its own first.
TEST(OpenRasterStream, TheFirstFaultyLayerInReadingOrderIsTold) {
    QImage picture(300, 200, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QByteArray good = Png(picture);
    QByteArray damaged = good;
    damaged[damaged.indexOf("IDAT") + 8] = char(damaged[damaged.indexOf("IDAT") + 8] ^ 0x55);
    const QByteArray goods = QByteArray("<layer src='good.png'/>").repeated(6);
    const auto file = [&](const char* top, const char* bottom) {
        return Zip({Mime,
                    {"stack.xml", Stack(goods + "<layer src='" + top + "'/>" + goods +
                                            "<layer src='" + bottom + "'/>" + goods,
                                        "w='300' h='200'")},
                    {"good.png", good},
                    {"damaged.png", damaged}});
    };
    const std::string missing = EInvalidOpenRaster("a layer's picture is missing").what();
    const std::string invalid = EInvalidOpenRaster("a layer's picture is not valid").what();
    EXPECT_EQ(Refusal(file("missing.png", "damaged.png")), invalid);
    EXPECT_EQ(Refusal(file("damaged.png", "missing.png")), missing);
}

// Layers whose decodes fit the budget only one at a time are read one at a time.
TEST(OpenRasterStream, DecodesWaitForTheBudgetRatherThanFail) {
    QImage picture(1000, 1000, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixel(1, 2, qRgba(10, 20, 30, 255));
    const QByteArray png = Png(picture);
    constexpr int Layers = 8;
    const QByteArray file = Zip(
        {Mime,
         {"stack.xml", Stack(QByteArray("<layer src='a.png'/>").repeated(Layers), "w='64' h='64'")},
         {"a.png", png}});
    const std::uint64_t oneDecode = std::uint64_t(1000) * 1000 * 12 + std::uint64_t(png.size());
    const TMemoryBudget budget(LayerBytes(64, 64) * Layers + oneDecode + oneDecode / 2);
    const TLoadedLayers back = ReadOpenRaster(file);
    ASSERT_EQ(back.Layers.size(), std::size_t(Layers));
    for (const auto& layer : back.Layers)
        EXPECT_TRUE(PixelsAre(*layer->ToBitmap(), [](int x, int y) {
            return x == 1 && y == 2 ? RGB(10, 20, 30) : clKeyColor;
        }));
}

} // namespace
