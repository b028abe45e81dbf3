// Pictures as documents through the real File menu: "불러오기" (F3) and the command line open
// a PNG, a JPEG or a GIF at its own size in one layer named after it; "저장하기" writes the
// drawing back to the file in its format, asking first when the file would hold less than
// the picture; "다른 이름으로 저장" writes a picture format by the name's extension.

#include "FileSession.h"

#include "PixelAssert.h"
#include "window/NoteLabel.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <memory>

namespace {

constexpr TColor Ink = RGB(20, 160, 90);
const QString FlattenQuestion = QStringLiteral("레이어가 합쳐져 저장됩니다");
const QString SoftEdgesQuestion = QStringLiteral("반투명한 가장자리가 줄어든 채 저장됩니다");
const QString SoftEdgesNote = QStringLiteral("반투명한 가장자리가 줄었습니다");
const QString Continue = QStringLiteral("계속");

QString Data(const QString& name) {
    return QStringLiteral(TEST_DATA_DIR "/formats/") + name;
}

std::unique_ptr<TBitmap> Expected(const QString& name) {
    auto picture = std::make_unique<TBitmap>();
    picture->LoadFromFile(
        Data(QFileInfo(name).completeBaseName() + QStringLiteral(".expected.bmp")).toStdString());
    return picture;
}

class PictureDocumentTest : public FileSessionTest {
protected:
    void CopyIn(const QString& name) {
        ASSERT_TRUE(QFile::copy(Data(name), Path(name)));
        QFile::setPermissions(Path(name), QFile::ReadOwner | QFile::WriteOwner);
    }

    // Opens name, copied into the folder, by F3 or the command line.
    void Open(const QString& name, bool byF3) {
        if (byF3) {
            TModalDriver user({TModalAnswer::Type(Path(name))});
            ASSERT_TRUE(user.Run([&] { F3(); }));
        } else {
            TModalDriver user({});
            ASSERT_TRUE(user.Run([&] {
                Main->OpenCommandLine({QStringLiteral("tessaro"), Path(name)});
            }));
        }
    }

    // The document is the picture name alone: one layer named after it holding picture, at
    // its size for good, the file current and unchanged.
    testing::AssertionResult IsDocumentOf(const QString& name, const TBitmap& picture) const {
        const TLayerStack& document = Main->Document.Stack();
        if (Main->FloatPart != nullptr || document.Count() != 1 || !document.Frame().FixedSize() ||
            document.PictureRect() != picture.BoundsRect())
            return testing::AssertionFailure() << "not one layer of the picture's size";
        if (document.GetLayer(0)->Name() != QFileInfo(name).completeBaseName().toStdString())
            return testing::AssertionFailure() << "layer named " << document.GetLayer(0)->Name();
        if (Main->FileName() != Path(name) || document.Modified() ||
            Main->windowTitle() != name + QStringLiteral(" - Tessaro"))
            return testing::AssertionFailure() << "title " << Main->windowTitle().toStdString()
                                               << ", file " << Main->FileName().toStdString();
        return PixelsAre(*document.GetLayer(0)->ToBitmap(), picture);
    }

    // The visible layers merged, transparent where none covers a pixel, or white for a
    // format without transparency.
    static QImage Merged(bool alpha) {
        const TLayerStack& document = Main->Document.Stack();
        QImage merged(document.PictureWidth(), document.PictureHeight(), QImage::Format_ARGB32);
        for (int y = 0; y < merged.height(); ++y)
            for (int x = 0; x < merged.width(); ++x) {
                TColor colour = clKeyColor;
                for (int i = 0; i < document.Count(); ++i)
                    if (const TImageLayer* layer = document.GetLayer(i);
                        layer->Visible() && layer->Pixel(x, y) != clKeyColor)
                        colour = layer->Pixel(x, y);
                merged.setPixel(
                    x, y,
                    colour == clKeyColor
                        ? (alpha ? qRgba(0, 0, 0, 0) : qRgb(255, 255, 255))
                        : qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
            }
        return merged;
    }

    // The picture file name is of format and holds the layers merged: exactly, or for JPEG
    // as Qt's JPEG at quality gives them back.
    testing::AssertionResult HoldsTheLayers(const QString& name, const QByteArray& format,
                                            int quality = 90) const {
        QImageReader reader(Path(name));
        if (reader.format() != format)
            return testing::AssertionFailure() << "written as " << reader.format().toStdString();
        const QImage read = reader.read();
        const QImage image = read.convertToFormat(QImage::Format_ARGB32);
        QImage expected = Merged(read.hasAlphaChannel());
        if (format == "jpeg") {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(quality);
            if (!writer.write(expected.convertToFormat(QImage::Format_RGB32)))
                return testing::AssertionFailure() << "no JPEG writer";
            expected = QImage::fromData(bytes, "jpeg").convertToFormat(QImage::Format_ARGB32);
        }
        if (image.size() != expected.size())
            return testing::AssertionFailure() << "of another size";
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                // A transparent pixel's colour is none.
                if (image.pixel(x, y) != expected.pixel(x, y) &&
                    (qAlpha(image.pixel(x, y)) != 0 || qAlpha(expected.pixel(x, y)) != 0))
                    return testing::AssertionFailure()
                           << "at " << x << ", " << y << ": " << std::hex << image.pixel(x, y)
                           << " for " << expected.pixel(x, y);
        return testing::AssertionSuccess();
    }
};

// Before, F3 read every file as a layer file ("Bitmap image is not valid" or "레이어 파일이
// 아닙니다" for a PNG) and the command line floated the picture over a window-sized one.
TEST_F(PictureDocumentTest, APictureOpensAsItselfAndSavesBackToItself) {
    const struct {
        const char* name;
        QByteArray format;
        int quality; // a JPEG's, as Pillow wrote it
    } files[] = {
        {"pal_trns_pillow.png", "png", -1},
        {"photo_pillow.jpg", "jpeg", 90},
    };
    for (const auto& file : files) {
        for (const bool byF3 : {true, false}) {
            SCOPED_TRACE(std::string(file.name) + (byF3 ? " by F3" : " by the command line"));
            ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
            QFile::remove(Path(file.name));
            ASSERT_NO_FATAL_FAILURE(CopyIn(file.name));
            ASSERT_NO_FATAL_FAILURE(Open(file.name, byF3));
            EXPECT_TRUE(IsDocumentOf(file.name, *Expected(file.name)));
            EXPECT_FALSE(Main->NoteLabel->isVisible());

            DrawRectangle({2, 1}, {9, 6}, Ink);
            ASSERT_EQ(Main->Document.Stack().GetLayer(0)->Pixel(4, 3), Ink);
            EXPECT_EQ(Main->windowTitle(), file.name + QStringLiteral("* - Tessaro"));
            TModalDriver user({});
            ASSERT_TRUE(user.Run([&] { CtrlS(); }));
            EXPECT_TRUE(HoldsTheLayers(file.name, file.format, file.quality));
            EXPECT_FALSE(Main->Document.Stack().Modified());
            EXPECT_EQ(Main->windowTitle(), file.name + QStringLiteral(" - Tessaro"));
            // Written in place, with no backup beside it.
            EXPECT_FALSE(QFile::exists(Path(file.name) + QLatin1Char('~')));
        }
    }
}

// A JPEG is written back at the quality it was written at, here not the usual 90.
TEST_F(PictureDocumentTest, AJpegIsWrittenBackAtItsOwnQuality) {
    QImage photo(40, 24, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 6, y * 10, (x + y) * 3));
    QImageWriter writer(Path("q60.jpg"), "jpeg");
    writer.setQuality(60);
    ASSERT_TRUE(writer.write(photo));
    Open("q60.jpg", true);
    DrawRectangle({2, 1}, {9, 6}, Ink);
    TModalDriver user({});
    ASSERT_TRUE(user.Run([&] { CtrlS(); }));
    EXPECT_TRUE(HoldsTheLayers("q60.jpg", "jpeg", 60));
}

// Qt has no GIF writer: "저장하기" asks for a name, offering the picture's as PNG.
TEST_F(PictureDocumentTest, AGifIsSavedUnderANameOfAFormatThatCanBeWritten) {
    for (const bool byF3 : {true, false}) {
        SCOPED_TRACE(byF3 ? "by F3" : "by the command line");
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        QFile::remove(Path("pal_transparent_pillow.gif"));
        QFile::remove(Path("drawn.png"));
        ASSERT_NO_FATAL_FAILURE(CopyIn("pal_transparent_pillow.gif"));
        ASSERT_NO_FATAL_FAILURE(Open("pal_transparent_pillow.gif", byF3));
        EXPECT_TRUE(
            IsDocumentOf("pal_transparent_pillow.gif", *Expected("pal_transparent_pillow.gif")));
        DrawRectangle({2, 1}, {9, 6}, Ink);
        const TBytes gif = Bytes("pal_transparent_pillow.gif");
        TModalDriver user({TModalAnswer::Type(Path("drawn.png"))});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_EQ(user.Seen()[0].Title, "다른 이름으로 저장");
        EXPECT_EQ(user.Seen()[0].Offered, "pal_transparent_pillow.png");
        EXPECT_TRUE(HoldsTheLayers("drawn.png", "png"));
        EXPECT_EQ(Bytes("pal_transparent_pillow.gif"), gif);
        EXPECT_EQ(Main->FileName(), Path("drawn.png"));
        EXPECT_FALSE(Main->Document.Stack().Modified());
    }
}

// Several layers become one in the file: the question comes first, and "취소" writes nothing
// and leaves the work unsaved.
TEST_F(PictureDocumentTest, AFlatteningSaveAsksFirst) {
    CopyIn("pal_trns_pillow.png");
    Open("pal_trns_pillow.png", true);
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    ASSERT_EQ(Main->Document.Stack().Count(), 2);
    DrawRectangle({2, 1}, {9, 6}, Ink);
    const TBytes before = Bytes("pal_trns_pillow.png");
    {
        TModalDriver user({TModalAnswer::Press(CancelAnswer)});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_EQ(user.Seen()[0].Text, FlattenQuestion);
        EXPECT_EQ(user.Seen()[0].Buttons, (QStringList{Continue, CancelAnswer}));
    }
    EXPECT_EQ(Bytes("pal_trns_pillow.png"), before);
    EXPECT_TRUE(Main->Document.Stack().Modified());
    {
        TModalDriver user({TModalAnswer::Press(Continue)});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
        EXPECT_EQ(user.Messages(), QStringList{FlattenQuestion});
    }
    EXPECT_TRUE(HoldsTheLayers("pal_trns_pillow.png", "png"));
    EXPECT_EQ(Main->Document.Stack().Count(), 2);
    EXPECT_FALSE(Main->Document.Stack().Modified());
    // The question before closing saves through the same question.
    DrawRectangle({5, 5}, {7, 7}, RGB(1, 2, 3));
    TModalDriver user({TModalAnswer::Press(SaveAnswer), TModalAnswer::Press(CancelAnswer)});
    ASSERT_TRUE(user.Run([&] { EXPECT_FALSE(Main->AskToSave()); }));
    EXPECT_EQ(user.Messages(), (QStringList{SaveQuestion, FlattenQuestion}));
}

// Partly transparent pixels become opaque or transparent on opening: the note says so, and
// writing the picture back over its file asks first, once.
TEST_F(PictureDocumentTest, SoftEdgesReducedAreToldAndAskedAboutBeforeTheFileLosesThem) {
    CopyIn("rgba_pillow.png");
    Open("rgba_pillow.png", true);
    EXPECT_TRUE(IsDocumentOf("rgba_pillow.png", *Expected("rgba_pillow.png")));
    EXPECT_TRUE(Main->NoteLabel->isVisible());
    EXPECT_EQ(Main->NoteLabel->text(), SoftEdgesNote);
    const TBytes before = Bytes("rgba_pillow.png");
    {
        TModalDriver user({TModalAnswer::Press(CancelAnswer)});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
        EXPECT_EQ(user.Messages(), QStringList{SoftEdgesQuestion});
    }
    EXPECT_EQ(Bytes("rgba_pillow.png"), before);
    {
        TModalDriver user({TModalAnswer::Press(Continue)});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
        EXPECT_EQ(user.Messages(), QStringList{SoftEdgesQuestion});
    }
    EXPECT_TRUE(HoldsTheLayers("rgba_pillow.png", "png"));
    DrawRectangle({2, 1}, {9, 6}, Ink);
    TModalDriver user({});
    ASSERT_TRUE(user.Run([&] { CtrlS(); }));
    EXPECT_TRUE(HoldsTheLayers("rgba_pillow.png", "png"));
}

// "다른 이름으로 저장" writes a picture for a picture format's extension or chosen type, which
// "저장하기" then writes again; any other name is a layer file as before.
TEST_F(PictureDocumentTest, SaveAsWritesThePictureFormatOfTheName) {
    DrawRectangle({10, 10}, {40, 30}, Ink);
    {
        TModalDriver user({TModalAnswer::Type(Path("a.png"))});
        ASSERT_TRUE(user.Run([&] { CtrlShiftS(); }));
    }
    EXPECT_EQ(Main->FileName(), Path("a.png"));
    EXPECT_TRUE(HoldsTheLayers("a.png", "png"));
    DrawRectangle({50, 10}, {60, 30}, Ink);
    {
        TModalDriver user({});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
    }
    EXPECT_TRUE(HoldsTheLayers("a.png", "png"));
    {
        TModalDriver user({TModalAnswer::Type(Path("b.bmp"))});
        ASSERT_TRUE(user.Run([&] { CtrlShiftS(); }));
    }
    EXPECT_TRUE(HoldsTheLayers("b.bmp", "bmp"));
    {
        TModalDriver user({TModalAnswer::Type(Path("c.dat"))});
        ASSERT_TRUE(user.Run([&] { CtrlShiftS(); }));
    }
    EXPECT_EQ(Bytes("c.dat"), LayerFileOfNow());
    {
        // The type chosen gives a name without extension its own.
        TModalDriver user({TModalAnswer::TypeAs("JPEG image (*.jpg *.jpeg)", Path("d"))});
        ASSERT_TRUE(user.Run([&] { CtrlShiftS(); }));
    }
    EXPECT_TRUE(HoldsTheLayers("d.jpg", "jpeg"));
    EXPECT_EQ(Main->FileName(), Path("d.jpg"));
    EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"a.png", "b.bmp", "c.dat", "d.jpg"}));
}

// Work recovered for a picture is saved back as that picture, never as a layer file over it;
// one whose format cannot be written asks for a name.
TEST_F(PictureDocumentTest, RecoveredWorkOfAPictureIsSavedAsThePicture) {
    CopyIn("pal_transparent_pillow.gif");
    const TBytes gif = Bytes("pal_transparent_pillow.gif");
    DrawRectangle({10, 10}, {40, 30}, Ink);
    Main->AdoptRecoveredWork(Path("pal_transparent_pillow.gif"));
    {
        TModalDriver user({TModalAnswer::Dismiss()});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_EQ(user.Seen()[0].Title, "다른 이름으로 저장");
    }
    EXPECT_EQ(Bytes("pal_transparent_pillow.gif"), gif);
    Main->AdoptRecoveredWork(Path("recovered.png"));
    {
        TModalDriver user({});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
    }
    EXPECT_TRUE(HoldsTheLayers("recovered.png", "png"));
}

// A picture that cannot be read is told by its name and changes nothing, with no question
// first; a layer file of any name still opens as one.
TEST_F(PictureDocumentTest, WhatCannotBeReadChangesNothing) {
    const std::string text = "this is no picture at all";
    WriteAll("text.png", TBytes(text.begin(), text.end()));
    DrawRectangle({10, 10}, {40, 30}, Ink);
    const TBytes layers = LayerFileOfNow();
    WriteAll("layers.dat", layers);
    {
        TModalDriver user({TModalAnswer::Close()});
        ASSERT_TRUE(user.Run([&] { Main->OpenFile(Path("text.png")); }));
        EXPECT_EQ(user.Messages(), QStringList{"text.png 파일을 불러올 수 없습니다."});
    }
    EXPECT_EQ(LayerFileOfNow(), layers);
    EXPECT_TRUE(Main->Document.Stack().Modified());
    {
        TModalDriver user({TModalAnswer::Press(DiscardAnswer)});
        ASSERT_TRUE(user.Run([&] { Main->OpenFile(Path("layers.dat")); }));
    }
    EXPECT_EQ(Main->FileName(), Path("layers.dat"));
    EXPECT_EQ(LayerFileOfNow(), layers);
    EXPECT_FALSE(Main->Document.Stack().Frame().FixedSize());
}

} // namespace
