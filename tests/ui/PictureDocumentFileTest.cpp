// Picture files as documents without the window: what a read tells of the picture, the
// format a name chooses, and writing back what was read in every format that can be written.

#include "pictures/PictureDocument.h"

#include "ErrorText.h"
#include "FileBytes.h"
#include "Pictures.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "document/LayerStack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace {

// TEST_DATA_DIR has to be a string literal macro, since it is joined to the folder name at compile
// time.
QString Data(const char* name) {
    return QStringLiteral(TEST_DATA_DIR "/formats/") + QLatin1String(name);
}

const QSize Keep(4096, 4096);

// A row is compared as a whole TFileFormat, so a wrong kind, format, quality or soft edge flag
// fails it. Quality is -1 except for the JPEG, and the palette picture with transparency has no
// soft edges, unlike the RGBA ones.
TEST(PictureDocument, AReadTellsTheFormatAndWhetherSoftEdgesWereReduced) {
    const struct {
        const char* name;
        std::string format;
        int quality;
        bool softEdges;
    } cases[] = {
        {"rgba_pillow.png", "png", -1, true},
        {"pal_trns_pillow.png", "png", -1, false},
        {"rgba_lossless_pillow.webp", "webp", -1, true},
        // Written by Pillow at 90.
        {"photo_pillow.jpg", "jpeg", 90, false},
        {"pal_transparent_pillow.gif", "gif", -1, false},
        {"rgb_pillow.tiff", "tiff", -1, false},
        {"rgb_pillow.expected.bmp", "bmp", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TPictureDocument> document = ReadPictureDocument(Data(c.name), Keep);
        // An empty result ends the whole test here, before it is dereferenced; the remaining rows
        // are then not read.
        ASSERT_TRUE(document);
        EXPECT_EQ(document->Format,
                  (TFileFormat{TFileKind::Picture, c.format, c.quality, c.softEdges}));
        ASSERT_EQ(document->Layers.Layers.size(), 1u);
        const TImageLayer& layer = *document->Layers.Layers[0];
        // Only the last extension is dropped: rgb_pillow.expected.bmp gives a layer named
        // rgb_pillow.expected.
        EXPECT_EQ(layer.Name(), QFileInfo(Data(c.name)).completeBaseName().toStdString());
        EXPECT_TRUE(layer.Visible());
        EXPECT_EQ(layer.Width(), document->Layers.Width);
        EXPECT_EQ(layer.Height(), document->Layers.Height);
    }
    // A file that is not there gives an empty optional, not an exception.
    EXPECT_FALSE(ReadPictureDocument(Data("missing.png"), Keep));
}

// Names alone are looked at, no file exists. Case does not matter (a.JPG is jpeg), tif becomes
// tiff, and only the last extension counts, so a.png.bak is a layer file.
TEST(PictureDocument, ANameChoosesTheFormatItIsSavedIn) {
    const TFileFormat layerFile{};
    const struct {
        const char* name;
        TFileFormat format;
        bool writable;
    } cases[] = {
        {"a.png", {TFileKind::Picture, "png", -1, false}, true},
        {"a.JPG", {TFileKind::Picture, "jpeg", DefaultJpegQuality, false}, true},
        {"a.jpeg", {TFileKind::Picture, "jpeg", DefaultJpegQuality, false}, true},
        {"a.bmp", {TFileKind::Picture, "bmp", -1, false}, true},
        {"a.webp", {TFileKind::Picture, "webp", 100, false}, true},
        {"a.tif", {TFileKind::Picture, "tiff", -1, false}, true},
        {"a.gif", {TFileKind::Picture, "gif", -1, false}, false},
        {"a.ora", {TFileKind::OpenRaster, "", -1, false}, false},
        {"a.ilf", layerFile, false},
        {"a.png.bak", layerFile, false},
        {"a", layerFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileFormatOfName(c.name), c.format);
        EXPECT_EQ(CanWriteBack(c.format), c.writable);
        // Empty for a format that cannot be written: a.gif is still "gif" to FileFormatOfName but
        // has no value here.
        EXPECT_EQ(PictureFormatOfName(c.name).has_value(), c.writable);
    }
}

class PictureWriteBack : public testing::Test {
protected:
    QString Path(const std::string& name) const { return QString::fromStdString(Dir.Path(name)); }

    // A picture with transparent pixels, opened as a document.
    void Open(TLayerStack& stack) {
        std::optional<TPictureDocument> document =
            ReadPictureDocument(Data("pal_trns_pillow.png"), Keep);
        ASSERT_TRUE(document);
        // The layers are moved out, so document is spent after this.
        stack.LoadPicture(std::move(document->Layers));
    }

    TTempFolder Dir;
};

// The lossless formats give back the very pixels, transparent ones too where the format
// keeps them and white where it does not; the layers above are merged in.
TEST_F(PictureWriteBack, WhatIsWrittenReadsBackTheSame) {
    TLayerStack stack;
    Open(stack);
    // Copied before the second layer is added, so the expected pixels do not depend on what later
    // happens to the stack.
    const std::unique_ptr<TBitmap> pictureCopy = stack.GetLayer(0)->ToBitmap();
    const TBitmap& picture = *pictureCopy;
    bool transparent = false;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            transparent = transparent || picture.GetPixel(x, y) == clKeyColor;
    // Without a transparent pixel in the sample, the alpha and white cases below would pass
    // untested.
    ASSERT_TRUE(transparent);
    ASSERT_EQ(stack.AddLayer(), 1);
    // One pixel on the upper layer is enough to tell merging from writing the bottom layer alone.
    stack.GetLayer(1)->GetCanvas().SetPixels(1, 1, RGB(7, 8, 9));
    const TPixelRule merged = [&](int x, int y) {
        return x == 1 && y == 1 ? RGB(7, 8, 9) : picture.GetPixel(x, y);
    };
    EXPECT_TRUE(WriteBackLoss(stack, {}).Flattened);
    for (const char* name : {"out.png", "out.webp", "out.tif", "out.bmp"}) {
        SCOPED_TRACE(name);
        const std::optional<TFileFormat> format = PictureFormatOfName(name);
        ASSERT_TRUE(format);
        WritePictureDocument(Path(name), stack, *format);
        EXPECT_FALSE(stack.Modified());
        const std::optional<TPictureDocument> read = ReadPictureDocument(Path(name), Keep);
        ASSERT_TRUE(read);
        // Quality is left out of the comparison because it can differ: a webp name gives 100,
        // while the lossless webp sample above reads as -1.
        EXPECT_EQ(read->Format.Picture, format->Picture);
        const bool alpha = format->Picture != "bmp";
        EXPECT_TRUE(PixelsAre(*read->Layers.Layers[0]->ToBitmap(), [&](int x, int y) {
            const TColor colour = merged(x, y);
            // A pixel of clKeyColor is expected back as clKeyColor from out.png but as clWhite
            // from out.bmp; pixel (1, 1) is RGB(7, 8, 9) in both.
            return colour == clKeyColor && !alpha ? clWhite : colour;
        }));
    }
}

// A file that cannot be written raises and leaves what was there: a folder of the name, a
// format without a writer.
TEST_F(PictureWriteBack, AFailedWriteLeavesTheFile) {
    TLayerStack stack;
    Open(stack);
    // A folder already holding the name keeps a file from being written there.
    ASSERT_TRUE(QDir().mkdir(Path("folder.png")));
    EXPECT_FALSE(ErrorText([&] {
                     WritePictureDocument(Path("folder.png"), stack, *PictureFormatOfName("a.png"));
                 }).empty());
    EXPECT_TRUE(QFileInfo(Path("folder.png")).isDir());
    ASSERT_TRUE(WriteFileBytes(Dir.Path("a.gif"), {1, 2, 3}));
    // The format comes from FileFormatOfName, as PictureFormatOfName has no value to dereference
    // for a gif.
    EXPECT_EQ(
        ErrorText([&] { WritePictureDocument(Path("a.gif"), stack, FileFormatOfName("a.gif")); }),
        "Stream write error");
    // The three bytes put there first would be gone if the file were truncated before the missing
    // writer was noticed.
    EXPECT_EQ(ReadFileBytes(Dir.Path("a.gif")), (TBytes{1, 2, 3}));
}

} // namespace
