// OpenRaster files: those another program wrote read into the layers, names and visibility
// it described, with exactly its pixels; ours written so that they read back the same and
// have the archive's required shape; damaged and hostile files refused without a crash.

#include "pictures/OpenRasterFile.h"

#include "MemoryBudget.h"
#include "PeakMemory.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "ZipQt.h"
#include "platform/Errors.h"
#include "platform/PictureLimits.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include <zip.h>

namespace {

QString DataFile(const QString& name) {
    // TEST_DATA_DIR has to be a string literal supplied by the build, since it is joined to the
    // text after it at compile time.
    return QStringLiteral(TEST_DATA_DIR "/ora/") + name;
}

// The names and visibility a description lists, top first, groups flattened into their
// layers with the group's visibility, each layer named after the groups around it.
void Flatten(const QJsonArray& layers, bool visible, const QString& path,
             std::vector<std::pair<std::string, bool>>& out) {
    for (const QJsonValue& value : layers) {
        const QJsonObject layer = value.toObject();
        // A hidden group hides what is inside it, however deep: a visible layer "a" in a hidden
        // group "G" comes out as "G/a", false.
        const bool shown = visible && layer.value(QStringLiteral("visible")).toBool();
        // An entry with a "layers" key is a group. It adds no entry of its own, only its name and
        // a slash in front of the names inside it.
        if (layer.contains(QStringLiteral("layers")))
            Flatten(layer.value(QStringLiteral("layers")).toArray(), shown,
                    path + layer.value(QStringLiteral("group")).toString() + QLatin1Char('/'), out);
        else
            out.emplace_back((path + layer.value(QStringLiteral("name")).toString()).toStdString(),
                             shown);
    }
}

// The visible layers over white, bottom first, clKeyColor transparent.
QImage OverWhite(const TLoadedLayers& loaded) {
    // Opacity and blend mode are not applied here, so the result is right only for pictures whose
    // layers are all at full opacity and in normal mode.
    QImage picture(loaded.Width, loaded.Height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The loaded layers run from the bottom up, so a later one simply overwrites the pixels of
    // those under it.
    for (const auto& layer : loaded.Layers) {
        if (!layer->Visible())
            continue;
        for (int y = 0; y < loaded.Height; ++y)
            for (int x = 0; x < loaded.Width; ++x)
                if (const TColor c = layer->Pixel(x, y); c != clKeyColor)
                    picture.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    return picture;
}

TEST(OpenRasterFile, FilesOfAnotherProgramReadAsItDescribedThem) {
    // Each name stands for three files: the .ora to read, a .json that describes its layers, and
    // an .expected.png of how it looks over white.
    for (const char* name : {"single", "names_hidden", "offsets", "group"}) {
        SCOPED_TRACE(name);
        const QString base = QString::fromLatin1(name);
        QFile json(DataFile(base + QStringLiteral(".json")));
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        const QJsonObject description = QJsonDocument::fromJson(json.readAll()).object();
        std::vector<std::pair<std::string, bool>> wanted;
        Flatten(description.value(QStringLiteral("layers_top_first")).toArray(), true, {}, wanted);

        ASSERT_TRUE(IsOpenRasterFile(DataFile(base + QStringLiteral(".ora"))));
        const TLoadedLayers picture = ReadOpenRaster(DataFile(base + QStringLiteral(".ora")));
        const QJsonArray size = description.value(QStringLiteral("size")).toArray();
        EXPECT_EQ(picture.Width, size.at(0).toInt());
        EXPECT_EQ(picture.Height, size.at(1).toInt());
        ASSERT_EQ(picture.Layers.size(), wanted.size());
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            // The description lists the top layer first and the loaded layers start at the bottom,
            // so the index is turned round: of three layers, entry 0 is compared with Layers[2].
            const TImageLayer& layer = *picture.Layers[wanted.size() - 1 - i];
            EXPECT_EQ(layer.Name(), wanted[i].first);
            EXPECT_EQ(layer.Visible(), wanted[i].second);
            // A layer is as large as the picture whatever the size and offset of its own image in
            // the archive.
            EXPECT_EQ(layer.Width(), picture.Width);
            EXPECT_EQ(layer.Height(), picture.Height);
        }
        const QImage expected(DataFile(base + QStringLiteral(".expected.png")));
        ASSERT_FALSE(expected.isNull());
        const QImage shown = OverWhite(picture);
        ASSERT_EQ(shown.size(), expected.size());
        // Differing pixels are counted and checked once, so a wrong picture gives one failure with
        // a number and not one for each pixel. The mask drops the alpha byte, which says nothing
        // in a picture over white.
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                wrong += (shown.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(wrong, 0);
    }
}

// ---- Archives made by hand ---------------------------------------------------------------

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// size goes into the image tag as it stands, so a test can pass a bad size, or an empty one for a
// tag without any. By default the picture is 4 by 3.
QByteArray Stack(const QByteArray& inside, const QByteArray& size = "w=\"4\" h=\"3\"") {
    return "<?xml version='1.0'?><image " + size + "><stack>" + inside + "</stack></image>";
}

// Goes first in the archives below, because the reader refuses one whose mimetype entry is not at
// the front.
const TZipEntry Mime{"mimetype", "image/openraster"};

// A picture Qt's SVG plugin reads, where it is installed.
const QByteArray Svg = "<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg' width='4' "
                       "height='3'><rect width='4' height='3' fill='red'/></svg>";

// Gives a sound picture in a format that a layer may not have, so that its refusal is for the
// format and not for damage.
QByteArray Bmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "bmp").write(image);
    return bytes;
}

// stack.xml whose outermost stack holds depth - 1 stacks nested in each other, each with
// attributes, the innermost holding inside.
QByteArray Nested(int depth, const QByteArray& inside, const QByteArray& attributes = "",
                  const QByteArray& size = "w=\"4\" h=\"3\"") {
    // Stack() adds the outermost stack itself, hence depth - 1 here: Nested(3, ...) repeats the
    // tag twice. The attributes go on these inner stacks only, so an offset of 1 in each adds up
    // to depth - 1.
    const QByteArray open = "<stack " + attributes + ">";
    return Stack(open.repeated(depth - 1) + inside + QByteArray("</stack>").repeated(depth - 1),
                 size);
}

// Keeps the order of the list, which is bottom first, so the expected names in the tests read in
// reverse of stack.xml.
std::vector<std::string> Names(const TLayerList& layers) {
    std::vector<std::string> names;
    for (const auto& layer : layers)
        names.push_back(layer->Name());
    return names;
}

// Gives entry name the uncompressed size size in both its local and its central header, as a
// hostile archive would declare it.
QByteArray DeclareSize(QByteArray zip, const QByteArray& name, quint32 size) {
    // Zip headers hold numbers with the lowest byte first: 100 is written as 64 00 00 00 in
    // hexadecimal.
    const auto put = [&zip](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char(value >> (8 * i) & 0xFF);
    };
    const auto headers = [&](const QByteArray& signature, int sizeAt, int nameAt) {
        // Goes through every header with this signature and changes those whose name field starts
        // with name. The search resumes after the four signature bytes, so that it does not find
        // the same header again.
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4))
            if (zip.mid(at + nameAt, name.size()) == name)
                put(at + sizeAt, size);
    };
    // In a local header the uncompressed size stands at byte 22 and the name at 30; in a central
    // one they are at 24 and 46. Both copies are changed so that they agree with each other and
    // only the data contradicts them.
    headers(QByteArrayLiteral("PK\x03\x04"), 22, 30);
    headers(QByteArrayLiteral("PK\x01\x02"), 24, 46);
    return zip;
}

class OpenRasterArchive : public ::testing::Test {
protected:
    // The file is closed, and so flushed, when this returns, before a test reads it. A second call
    // with the same name replaces the first file.
    QString Write(const QByteArray& bytes, const std::string& name = "test.ora") {
        const QString path = QString::fromStdString(Dir.Path(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    TTempFolder Dir;
};

// Each pixel keeps its alpha and the layer takes its opacity, so the key colour's rule reads
// alpha below 128 as the key colour whatever the opacity; an opaque pixel of the key colour
// becomes black; a layer past the edges is clipped; hidden stacks hide.
TEST_F(OpenRasterArchive, PixelsFollowAlphaOpacityAndPlacement) {
    // One pixel on each side of the alpha threshold, 127 and 128, and a third that has the key
    // colour itself but is opaque.
    QImage layer(3, 1, QImage::Format_ARGB32);
    layer.setPixel(0, 0, qRgba(10, 20, 30, 127));
    layer.setPixel(1, 0, qRgba(10, 20, 30, 128));
    layer.setPixel(2, 0, qRgba(1, 0, 0, 255));
    const QByteArray png = Png(layer);
    const QString path =
        Write(Zip({Mime,
                   {"stack.xml", Stack("<stack visibility='hidden'><layer src='a.png' "
                                       "name='in hidden'/></stack>"
                                       "<layer src='a.png' name='half' opacity='0.5' y='1'/>"
                                       "<unknown/><layer src='a.png' x='2' y='2' "
                                       "composite-op='svg:multiply' name='clip'/>")},
                   {"a.png", png}}));
    const TLoadedLayers picture = ReadOpenRaster(path);
    ASSERT_EQ(picture.Layers.size(), 3u);
    // stack.xml lists the top layer first and the loaded list starts at the bottom, so "clip", the
    // last one written, comes first. The unknown element between the layers is passed over without
    // a layer for it.
    EXPECT_EQ(Names(picture.Layers), (std::vector<std::string>{"clip", "half", "in hidden"}));
    const std::unique_ptr<TBitmap> clipCopy = picture.Layers[0]->ToBitmap();
    const TBitmap& clip = *clipCopy;
    // Placed at x 2, y 2 in a picture 4 wide, the first pixel (alpha 127) lands at 2 and reads as
    // the key colour, the second lands at 3, and the third would be at 4 and is cut off.
    EXPECT_EQ(clip.GetPixel(2, 2), clKeyColor);
    EXPECT_EQ(clip.GetPixel(3, 2), RGB(10, 20, 30));
    const std::unique_ptr<TBitmap> halfCopy = picture.Layers[1]->ToBitmap();
    const TBitmap& half = *halfCopy;
    EXPECT_EQ(half.GetPixel(0, 1), clKeyColor);
    EXPECT_EQ(half.GetPixel(1, 1), RGB(10, 20, 30)) << "alpha 128 at opacity 0.5 is kept";
    EXPECT_EQ(half.GetPixel(2, 1), clBlack) << "opacity 0.5 leaves the pixel as it is";
    // 0.5 of 255 is 127.5, which is kept as 128.
    EXPECT_EQ(picture.Layers[1]->Opacity(), 128);
    // The surface keeps the alpha as it was read. The threshold applies only in the bitmap made
    // from it, where the same pixel at (0, 1) is the key colour.
    EXPECT_EQ(picture.Layers[1]->Surface().Read(0, 1).Data[3], 127);
    EXPECT_EQ(picture.Layers[1]->Surface().Read(1, 1).Data[3], 128);
    const std::unique_ptr<TBitmap> hiddenCopy = picture.Layers[2]->ToBitmap();
    const TBitmap& hidden = *hiddenCopy;
    // The layer has no visibility attribute; it is hidden by the stack around it.
    EXPECT_FALSE(picture.Layers[2]->Visible());
    EXPECT_EQ(hidden.GetPixel(1, 0), RGB(10, 20, 30));
    EXPECT_EQ(hidden.GetPixel(0, 0), clKeyColor);
    EXPECT_EQ(hidden.GetPixel(2, 0), clBlack) << "opaque key colour";
    EXPECT_TRUE(picture.Layers[0]->Visible());
}

TEST_F(OpenRasterArchive, WrittenFilesReadBackAndHaveTheRequiredShape) {
    TLayerList layers;
    for (int i = 0; i < 3; ++i) {
        layers.push_back(std::make_unique<TImageLayer>(300, 100));
        // Each layer gets its own place and its own red, (0, 0) with 0, (1, 1) with 50 and (2, 2)
        // with 100, so layers read back in the wrong order cannot pass.
        layers.back()->PutPixel(i, i, RGB(50 * i, 7, 200));
    }
    layers[1]->SetVisible(false);
    layers[0]->SetName("배경");
    // Characters that XML reserves: unless they are escaped when written, stack.xml could not be
    // parsed again.
    layers[1]->SetName("a & <b>");
    const QString path = QString::fromStdString(Dir.Path("out.ora"));
    WriteOpenRaster(path, layers, 300, 100);

    ASSERT_TRUE(IsOpenRasterFile(path));
    const TLoadedLayers back = ReadOpenRaster(path);
    ASSERT_EQ(back.Layers.size(), 3u);
    // The third layer was given no name and comes back as "Layer2", named by its index counted
    // from 0 at the bottom.
    EXPECT_EQ(Names(back.Layers), (std::vector<std::string>{"배경", "a & <b>", "Layer2"}));
    for (int i = 0; i < 3; ++i) {
        const TImageLayer& layer = *back.Layers[std::size_t(i)];
        EXPECT_EQ(layer.Visible(), i != 1);
        EXPECT_EQ(layer.Pixel(i, i), RGB(50 * i, 7, 200));
        // The pixel beside the drawn one was never touched and must come back as the key colour,
        // not as black or white.
        EXPECT_EQ(layer.Pixel(i + 1, i), clKeyColor);
    }

    int error = 0;
    // Looks into the archive with libzip directly, since reading back through our own reader would
    // not show the order of the entries or how they are stored.
    zip_t* zip = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // OpenRaster wants mimetype as the first entry and uncompressed, so that the type can be
    // recognised from the first bytes of the file.
    ASSERT_EQ(zip_stat_index(zip, 0, 0, &stat), 0);
    EXPECT_STREQ(stat.name, "mimetype");
    EXPECT_EQ(stat.comp_method, ZIP_CM_STORE);
    for (const char* entry : {"stack.xml", "mergedimage.png", "Thumbnails/thumbnail.png",
                              "data/layer0.png", "data/layer2.png"})
        EXPECT_GE(zip_name_locate(zip, entry, 0), 0) << entry;
    zip_close(zip);
}

// What was read from our own file and saved again gives the same bytes.
TEST_F(OpenRasterArchive, ASecondSaveWritesTheSameBytes) {
    TLayerList layers;
    layers.push_back(std::make_unique<TImageLayer>(40, 30));
    layers.back()->PutPixel(3, 4, RGB(5, 6, 7));
    const QString first = QString::fromStdString(Dir.Path("first.ora"));
    layers.back()->SetName("그림");
    WriteOpenRaster(first, layers, 40, 30);
    const TLoadedLayers read = ReadOpenRaster(first);
    const QString second = QString::fromStdString(Dir.Path("second.ora"));
    WriteOpenRaster(second, read.Layers, read.Width, read.Height);
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Compares the whole archives, headers included, so that anything which varies from save to
    // save, such as the current time in an entry, would fail here.
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST_F(OpenRasterArchive, TheMergedImageAndTheThumbnail) {
    TLayerList layers;
    layers.push_back(std::make_unique<TImageLayer>(600, 300));
    layers.push_back(std::make_unique<TImageLayer>(600, 300));
    layers[0]->PutPixel(0, 0, RGB(1, 2, 3));
    layers[1]->PutPixel(0, 0, RGB(9, 8, 7));
    // The hidden layer covers the visible one at (0, 0) and stands alone at (5, 0). If it were
    // merged, the first pixel would have the wrong colour and the second would not be transparent.
    layers[1]->PutPixel(5, 0, RGB(9, 8, 7));
    layers[1]->SetVisible(false);
    const QString path = QString::fromStdString(Dir.Path("m.ora"));
    WriteOpenRaster(path, layers, 600, 300);
    int error = 0;
    zip_t* zip = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    // Unpacks one entry into memory and decodes it as PNG. It uses the open archive, so it can be
    // called only before zip_close below.
    const auto entry = [zip](const char* name) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat(zip, name, 0, &stat);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen(zip, name, 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        return QImage::fromData(bytes, "png");
    };
    const QImage merged = entry("mergedimage.png");
    ASSERT_EQ(merged.size(), QSize(600, 300));
    EXPECT_EQ(merged.pixel(0, 0), qRgba(1, 2, 3, 255));
    EXPECT_EQ(qAlpha(merged.pixel(5, 0)), 0) << "a hidden layer is not merged";
    // The longer side is brought to 256 and the other follows in proportion: 300 * 256 / 600 =
    // 128.
    EXPECT_EQ(entry("Thumbnails/thumbnail.png").size(), QSize(256, 128));
    zip_close(zip);
}

// Each of these is refused with a message or as too large, and nothing is crashed.
TEST_F(OpenRasterArchive, DamagedAndHostileFilesAreRefused) {
    QImage small(2, 2, QImage::Format_ARGB32);
    small.fill(Qt::red);
    const QByteArray png = Png(small);
    // Wholly transparent, so it packs into a small entry, while decoded it takes 4000 * 4000 * 4 =
    // 64,000,000 bytes.
    QImage wide(4000, 4000, QImage::Format_ARGB32);
    wide.fill(Qt::transparent);
    const QByteArray widePng = Png(wide);
    // Used only cut in half: a zip's central directory stands at its end, so the first half has
    // lost it.
    const QByteArray good =
        Zip({Mime, {"stack.xml", Stack("<layer src='a.png'/>")}, {"a.png", png}});
    QByteArray corrupt = Zip({Mime, {"stack.xml", Stack("<layer src='a.png'/>")}, {"a.png", png}});
    // The entry is stored uncompressed, so the PNG's chunk name can be found in the archive
    // itself. The byte changed lies in the chunk's data, past the four letters, and the entry no
    // longer matches the CRC that the archive holds for it.
    corrupt[corrupt.indexOf("IDAT") + 6] = char(corrupt[corrupt.indexOf("IDAT") + 6] ^ 0x55);
    const struct {
        const char* what;
        QByteArray bytes;
        // Chooses the exception expected: EOutOfMemory for a file refused for its size,
        // EInvalidOpenRaster for one that is malformed. A refusal of the other kind fails the
        // case.
        bool tooLarge;
    } cases[] = {
        {"cut short", good.left(good.size() / 2), false},
        {"empty", QByteArray(), false},
        {"no mimetype first",
         Zip({{"stack.xml", Stack("<layer src='a.png'/>")}, Mime, {"a.png", png}}), false},
        {"another mime type", Zip({{"mimetype", "image/png"}, {"stack.xml", Stack("")}}), false},
        {"no stack.xml", Zip({Mime, {"a.png", png}}), false},
        {"stack.xml not XML", Zip({Mime, {"stack.xml", "<image w='4' h='3'><stack>"}}), false},
        {"no size", Zip({Mime, {"stack.xml", Stack("", "")}}), false},
        {"a size of 0", Zip({Mime, {"stack.xml", Stack("", "w='0' h='3'")}}), false},
        {"a side past the limit", Zip({Mime, {"stack.xml", Stack("", "w='70000' h='3'")}}), false},
        {"a layer's picture missing", Zip({Mime, {"stack.xml", Stack("<layer src='b.png'/>")}}),
         false},
        {"a layer's picture not a picture",
         Zip({Mime, {"stack.xml", Stack("<layer src='a.png'/>")}, {"a.png", "not a png"}}), false},
        {"a damaged entry (CRC)", corrupt, false},
        {"a path out of the archive",
         Zip({Mime, {"stack.xml", Stack("<layer src='../a.png'/>")}, {"a.png", png}}), false},
        {"an absolute path", Zip({Mime, {"stack.xml", Stack("<layer src='/etc/hostname'/>")}}),
         false},
        {"an entry holding more than it declares (a compression bomb)",
         DeclareSize(Zip({Mime,
                          {"stack.xml", Stack("<layer src='a.png'/>")},
                          {"a.png", QByteArray(1 << 20, 0), true}}),
                     "a.png", 100),
         false},
        {"an entry declaring an absurd size",
         DeclareSize(
             Zip({Mime, {"stack.xml", Stack("<layer src='a.png'/>")}, {"a.png", png, true}}),
             "a.png", 0xFFFFFF00u),
         true},
        {"layers past the budget",
         Zip({Mime,
              {"stack.xml",
               Stack("<layer src='a.png'/><layer src='a.png'/>", "w='16384' h='16384'")},
              {"a.png", png}}),
         true},
        {"a layer's picture past the budget",
         Zip({Mime, {"stack.xml", Stack("<layer src='a.png'/>")}, {"a.png", widePng, true}}), true},
        {"a layer that is an SVG",
         Zip({Mime, {"stack.xml", Stack("<layer src='a.svg'/>")}, {"a.svg", Svg}}), false},
        {"a layer that is a BMP",
         Zip({Mime, {"stack.xml", Stack("<layer src='a.bmp'/>")}, {"a.bmp", Bmp(small)}}), false},
        {"stacks nested 100,000 deep", Zip({Mime, {"stack.xml", Nested(100000, ""), true}}), false},
        {"a layer's x at the 64-bit limit",
         Zip({Mime,
              {"stack.xml", Stack("<layer src='a.png' x='9223372036854775807'/>")},
              {"a.png", png}}),
         false},
        {"a layer's y just past 32 bits",
         Zip({Mime, {"stack.xml", Stack("<layer src='a.png' y='-2147483649'/>")}, {"a.png", png}}),
         false},
        {"a nested stack's offset at the 64-bit limit",
         Zip({Mime,
              {"stack.xml", Stack("<stack x='9223372036854775807'><layer src='a.png' "
                                  "x='9223372036854775807'/></stack>")},
              {"a.png", png}}),
         false},
    };
    // 67,108,864 bytes, set once the archives are built. One layer of 16384 by 16384 has
    // 268,435,456 pixels and so passes it by itself, although the PNG behind it is only 2 by 2.
    const TMemoryBudget budget(64 << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same test.ora.
        const QString path = Write(c.bytes);
        if (c.tooLarge)
            EXPECT_THROW(ReadOpenRaster(path), EOutOfMemory);
        else
            EXPECT_THROW(ReadOpenRaster(path), EInvalidOpenRaster);
    }
}

TEST_F(OpenRasterArchive, TheContentDecidesNotTheName) {
    // An archive under a .png name is taken for what it holds; the PNG named p.ora below is the
    // opposite case. An empty file, a folder and a missing file must give false and not throw.
    const QString ora = Write(Zip({Mime, {"stack.xml", Stack("")}}), "named.png");
    EXPECT_TRUE(IsOpenRasterFile(ora));
    EXPECT_FALSE(IsOpenRasterFile(Write(Png(QImage(2, 2, QImage::Format_RGB32)), "p.ora")));
    EXPECT_FALSE(IsOpenRasterFile(Write("", "empty.ora")));
    EXPECT_FALSE(IsOpenRasterFile(QString::fromStdString(Dir.Root())));
    EXPECT_FALSE(IsOpenRasterFile(QString::fromStdString(Dir.Path("missing.ora"))));
    // A stack without layers still gives the tools one layer.
    const TLoadedLayers empty = ReadOpenRaster(ora);
    EXPECT_EQ(empty.Layers.size(), 1u);
    EXPECT_EQ(empty.Width, 4);
}

// What a refused file's EInvalidOpenRaster or layer limit says; a failure when it is read or
// raises another.
std::string Refusal(const QByteArray& file) {
    // Reads straight from memory, without a file. The two expected exceptions are caught ahead of
    // std::exception; any other, running out of memory included, fails the test and returns an
    // empty text, which the callers' checks for a message do not accept either.
    try {
        ReadOpenRaster(file);
    } catch (const EInvalidOpenRaster& error) {
        return error.what();
    } catch (const ETooManyLayers& error) {
        return error.what();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "refused otherwise: " << error.what();
        return {};
    }
    ADD_FAILURE() << "read";
    return {};
}

// The smallest picture that can be found again: one opaque pixel of the colour that the tests
// below look for.
QByteArray OnePixel() {
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(qRgba(10, 20, 30, 255));
    return Png(pixel);
}

// Stacks nest as deep as 1,024 levels, their offsets summed; one level more is refused.
TEST_F(OpenRasterArchive, StacksNestUpToTheirLimit) {
    const QByteArray size = "w='2000' h='3'";
    // The outermost stack has no offset and the 1,023 inside it have x 1 each, so the layer lands
    // at x 1023, with y 2 of its own. The picture is 2000 wide to leave room for it.
    const TLoadedLayers picture = ReadOpenRaster(
        Zip({Mime,
             {"stack.xml", Nested(1024, "<layer src='a.png' y='2'/>", "x='1'", size)},
             {"a.png", OnePixel()}}));
    ASSERT_EQ(picture.Layers.size(), 1u);
    const std::unique_ptr<TBitmap> layerCopy = picture.Layers[0]->ToBitmap();
    const TBitmap& layer = *layerCopy;
    EXPECT_EQ(layer.GetPixel(1023, 2), RGB(10, 20, 30));
    // The neighbour is still empty, so the sum is exact and not one short.
    EXPECT_EQ(layer.GetPixel(1022, 2), clKeyColor);
    EXPECT_FALSE(Refusal(Zip({Mime,
                              {"stack.xml", Nested(1025, "<layer src='a.png'/>", "x='1'", size)},
                              {"a.png", OnePixel()}}))
                     .empty());
}

// Offsets within 32 bits add up exactly; a layer they put outside the picture is there,
// clipped away.
TEST_F(OpenRasterArchive, OffsetsAddUpAndALayerOutsideIsClippedAway) {
    // For "inside" x is 2147483647 - 2147483648 + 3 = 2. For "outside" x is 2 * 2147483647 =
    // 4294967294 and y is -4294967296: each offset fits into 32 bits but the sums do not, so they
    // have to be added in a wider type.
    const TLoadedLayers picture = ReadOpenRaster(Zip(
        {Mime,
         {"stack.xml", Stack("<stack x='2147483647'><stack x='-2147483648'>"
                             "<layer src='a.png' name='inside' x='3' y='1'/></stack></stack>"
                             "<stack x='2147483647' y='-2147483648'>"
                             "<layer src='a.png' name='outside' x='2147483647' y='-2147483648'/>"
                             "</stack>")},
         {"a.png", OnePixel()}}));
    ASSERT_EQ(Names(picture.Layers), (std::vector<std::string>{"outside", "inside"}));
    // The layer outside keeps its place in the list, but every pixel of it is the key colour.
    EXPECT_TRUE(PixelsAre(*picture.Layers[0]->ToBitmap(), clKeyColor));
    EXPECT_TRUE(PixelsAre(*picture.Layers[1]->ToBitmap(), [](int x, int y) {
        return x == 2 && y == 1 ? RGB(10, 20, 30) : clKeyColor;
    }));
}

// As many layers as the limit read; one more is refused while stack.xml is read, before any
// layer is built: a stack.xml broken after the layer past the limit is refused for its
// layers, as one of 700,000 layers is.
TEST_F(OpenRasterArchive, LayersPastTheLimitAreRefusedWhileCounting) {
    const QByteArray layer = "<layer src='a.png'/>";
    // Puts after behind the last layer, inside the stack. The layers all share one entry, and the
    // picture is 1 by 1, so even many layers take little memory; the 700,000 used below are
    // 14,000,000 bytes of XML.
    const auto file = [&](int layers, const QByteArray& after) {
        return Zip({Mime,
                    {"stack.xml", Stack(layer.repeated(layers) + after, "w='1' h='1'"), true},
                    {"a.png", OnePixel()}});
    };
    EXPECT_EQ(ReadOpenRaster(file(MaxLayerCount, "")).Layers.size(), std::size_t(MaxLayerCount));
    const std::string tooMany = Refusal(file(700000, ""));
    EXPECT_EQ(tooMany, ETooManyLayers().what());
    // The broken text stands after the layer that passes the limit. A reader that parsed all of
    // stack.xml before counting would complain about the XML instead.
    EXPECT_EQ(Refusal(file(MaxLayerCount + 1, "<<broken")), tooMany);
    // The counterpart: with exactly as many layers as allowed, the same broken text is reached and
    // gives a different message, so the match above does not come from one message for all
    // failures.
    EXPECT_NE(Refusal(file(MaxLayerCount, "<<broken")), tooMany) << "a broken stack.xml";
}

// An entry whose PNG declares one pixel but that holds 64 MiB is refused after its first
// bytes, not inflated whole.
TEST_F(OpenRasterArchive, AnEntryHoldingMoreThanItsPictureCanTakeIsNotInflated) {
    // The block frees the 64 MiB of padding before the measuring starts; only the packed archive
    // is left.
    QByteArray file;
    {
        QByteArray padded = OnePixel();
        padded.append(QByteArray(64 << 20, '\0'));
        file = Zip({Mime, {"stack.xml", Stack("<layer src='a.png'/>")}, {"a.png", padded, true}});
    }
    // A budget of 4 GiB, far above the 64 MiB of the entry, so that it is not the budget that
    // stops the read.
    const TMemoryBudget budget(std::uint64_t(4) << 30);
    // Made after the archive, so that the growth counted is that of the read. Inflating the entry
    // whole would take at least 64 MiB, well over the 16 MiB allowed below.
    const TPeakMemory peak;
    EXPECT_FALSE(Refusal(file).empty());
    EXPECT_LT(peak.Growth(), std::uint64_t(16) << 20);
}

// Qt's allocation limit is process-wide: a read leaves it as it found it, also when it fails
// while decoding.
TEST_F(OpenRasterArchive, ReadsLeaveQtsAllocationLimitAsItWas) {
    const int before = QImageReader::allocationLimit();
    QImage picture(300, 200, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QByteArray damaged = Png(picture);
    // Changes the compressed pixel data and leaves the PNG's header whole. The archive is built
    // from the damaged bytes afterwards, so its own CRC fits them and the read fails in the PNG
    // decoder, not while unpacking.
    damaged[damaged.indexOf("IDAT") + 8] = char(damaged[damaged.indexOf("IDAT") + 8] ^ 0x55);
    const QByteArray stack = Stack("<layer src='a.png'/>", "w='300' h='200'");
    EXPECT_EQ(
        ReadOpenRaster(Zip({Mime, {"stack.xml", stack}, {"a.png", Png(picture)}})).Layers.size(),
        1u);
    EXPECT_EQ(QImageReader::allocationLimit(), before);
    EXPECT_FALSE(Refusal(Zip({Mime, {"stack.xml", stack}, {"a.png", damaged}})).empty());
    // The failing read leaves by an exception, so the limit has to be put back on that path too.
    EXPECT_EQ(QImageReader::allocationLimit(), before);
}

} // namespace
