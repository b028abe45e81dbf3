// "화면 저장" writes the format its name's extension names, in any case: BMP by the editor's
// own writer, PNG, JPEG and WebP by Qt's. An extension no writer knows is told in Korean,
// with the formats that can be written, and nothing is written.

#include "FileSession.h"

#include "ErrorText.h"
#include "FileSizeLimit.h"
#include "PixelAssert.h"
#include "document/StackCompositor.h"
#include "pictures/PictureConvert.h"
#include "pictures/PictureFile.h"

#include <QImage>
#include <QImageReader>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

const QString JpegFilter = QStringLiteral("JPEG image (*.jpg *.jpeg)");
const QString Formats =
    QStringLiteral("BMP(.bmp), PNG(.png), JPEG(.jpg, .jpeg), WebP(.webp) 형식으로 저장할 수 "
                   "있습니다.");

class ExportByNameTest : public FileSessionTest {
protected:
    // Two rectangles on two layers over white: large flat areas and sharp edges.
    void Draw() {
        DrawRectangle({5, 5}, {120, 90}, RGB(30, 60, 90));
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        DrawRectangle({60, 40}, {200, 150}, RGB(200, 10, 20));
    }

    // "화면 저장" answered by answers; the texts of the messages it showed.
    QStringList Export(std::vector<TModalAnswer> answers) {
        TModalDriver user(std::move(answers));
        EXPECT_TRUE(user.Run([&] { Main->M_SaveImage->trigger(); }));
        return user.Messages();
    }

    // The file read back by the Qt reader its content asks for, as the editor imports it.
    std::unique_ptr<TBitmap> ReadBack(const QString& name, const QByteArray& format) const {
        QImageReader reader(Path(name));
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), format) << name.toStdString();
        auto picture = std::make_unique<TBitmap>();
        ImportImage(reader.read(), *picture);
        return picture;
    }

    TBytes Head(const QString& name, std::size_t count) const {
        const TBytes bytes = Bytes(name);
        return TBytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(count, bytes.size())));
    }
};

TEST_F(ExportByNameTest, TheDialogOffersEveryFormatItWrites) {
    TModalDriver user({TModalAnswer::Dismiss()});
    ASSERT_TRUE(user.Run([&] { Main->M_SaveImage->trigger(); }));
    ASSERT_EQ(user.Seen().size(), 1u);
    EXPECT_EQ(user.Seen()[0].Filters, (QStringList{"Bitmap image (*.bmp)", "PNG image (*.png)",
                                                   JpegFilter, "WebP image (*.webp)"}));
    EXPECT_EQ(user.Seen()[0].Suffix, "bmp");
    EXPECT_EQ(WritablePictureFilters(), user.Seen()[0].Filters);
}

// The fault a new user met: "x.jpg" got BMP bytes. Each name now gets its format's bytes
// and, read back, the picture the BMP holds: exactly for the lossless formats, within
// JPEG's loss for JPEG.
TEST_F(ExportByNameTest, EachExtensionWritesItsFormat) {
    Draw();
    const std::vector<QString> names{"screen.bmp", "upper.BMP", "named.png", "photo.jpg",
                                     "upper.JPG",  "long.jpeg", "web.webp",  "upper.WebP"};
    for (const QString& name : names)
        EXPECT_EQ(Export({TModalAnswer::Type(Path(name))}), QStringList{}) << name.toStdString();
    // The type chosen in the dialog gives a name typed without extension its extension.
    EXPECT_EQ(Export({TModalAnswer::TypeAs(JpegFilter, Path("chosen"))}), QStringList{});

    TBitmap screen;
    screen.LoadFromFile(Dir.Path("screen.bmp"));
    ASSERT_EQ(screen.Width(), Main->LayerList->width());
    ASSERT_EQ(screen.Height(), Main->LayerList->height());
    EXPECT_EQ(Bytes("upper.BMP"), Bytes("screen.bmp"));
    EXPECT_EQ(Head("named.png", 8), (TBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_TRUE(PixelsAre(*ReadBack("named.png", "png"), screen));
    for (const char* name : {"web.webp", "upper.WebP"}) {
        SCOPED_TRACE(name);
        const TBytes head = Head(name, 12);
        ASSERT_EQ(head.size(), 12u);
        EXPECT_EQ(TBytes(head.begin(), head.begin() + 4), (TBytes{'R', 'I', 'F', 'F'}));
        EXPECT_EQ(TBytes(head.begin() + 8, head.end()), (TBytes{'W', 'E', 'B', 'P'}));
        EXPECT_TRUE(PixelsAre(*ReadBack(name, "webp"), screen));
    }
    for (const char* name : {"photo.jpg", "upper.JPG", "long.jpeg", "chosen.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Head(name, 3), (TBytes{0xFF, 0xD8, 0xFF}));
        const std::unique_ptr<TBitmap> read = ReadBack(name, "jpeg");
        ASSERT_EQ(read->Width(), screen.Width());
        ASSERT_EQ(read->Height(), screen.Height());
        // Inside each flat area, away from the edges, the colours survive within a few steps.
        for (const QPoint at :
             {QPoint(20, 20), QPoint(150, 120), QPoint(300, 300), QPoint(90, 60)}) {
            const TColor want = screen.GetPixel(at.x(), at.y());
            const TColor got = read->GetPixel(at.x(), at.y());
            EXPECT_LE(std::abs(GetRValue(want) - GetRValue(got)), 6) << at.x() << "," << at.y();
            EXPECT_LE(std::abs(GetGValue(want) - GetGValue(got)), 6) << at.x() << "," << at.y();
            EXPECT_LE(std::abs(GetBValue(want) - GetBValue(got)), 6) << at.x() << "," << at.y();
        }
    }
    std::vector<std::string> files;
    for (const QString& name : names)
        files.push_back(name.toStdString());
    files.push_back("chosen.jpg");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(Dir.Names(), files);
}

// A .bmp name gets the flattened screen as the platform's BMP writer writes it, replacing a
// file without a backup. A file that cannot be made is reported with the name as given, and
// a full disk leaves the file there as it was, with nothing half-written beside it.
TEST_F(ExportByNameTest, TheBmpExportWritesTheFlatScreenAndFailsCleanly) {
    Draw();
    const std::unique_ptr<TBitmap> flat = FlatPicture(Main->Document.Stack());
    TMemoryStream expected;
    flat->SaveToStream(expected);
    WriteAll("screen.bmp", {1});
    WritePicture(*flat, Path("screen.bmp"));
    EXPECT_EQ(Bytes("screen.bmp"), expected.Bytes());
    EXPECT_EQ(Dir.Names(), std::vector<std::string>{"screen.bmp"});

    WriteAll("plain", {1, 2, 3});
    ASSERT_TRUE(std::filesystem::create_directory(Dir.Path("folder.bmp")));
    const auto cannot = [](const std::string& name, int error) {
        return "Cannot create file \"" + name + "\". " + std::strerror(error);
    };
    const auto exportTo = [&](const QString& name) {
        return ErrorText([&] { WritePicture(*flat, Path(name)); });
    };
    const auto before = Dir.Snapshot();
    EXPECT_EQ(exportTo("folder.bmp"), cannot(Dir.Path("folder.bmp"), EISDIR));
    EXPECT_EQ(exportTo("plain/a.bmp"), cannot(Dir.Path("plain") + "/a.bmp", ENOTDIR));
    // Nothing is checked while the limit holds, so that a failure's report is not cut short.
    bool held = false;
    std::string full;
    {
        const TFileSizeLimit limit(16);
        held = limit.Held();
        full = exportTo("screen.bmp");
    }
    ASSERT_TRUE(held);
    EXPECT_EQ(full, "Stream write error");
    EXPECT_EQ(Dir.Snapshot(), before);
}

// A name whose extension no writer knows: the message names the file and the formats, and
// no file appears, not even a temporary one.
TEST_F(ExportByNameTest, UnknownExtensionIsToldAndNothingIsWritten) {
    Draw();
    for (const QString name : {"picture.tif", "notes.txt", "layers.ilf", "dotted."}) {
        SCOPED_TRACE(name.toStdString());
        const QStringList messages =
            Export({TModalAnswer::Type(Path(name)), TModalAnswer::Close()});
        EXPECT_EQ(messages,
                  QStringList{name + QStringLiteral(" 파일은 저장할 수 없는 형식입니다. 그림은 ") +
                              Formats});
        EXPECT_TRUE(Dir.Names().empty());
    }
}

// An existing file of an unknown extension stays as it was.
TEST_F(ExportByNameTest, UnknownExtensionLeavesAnExistingFileAlone) {
    const TBytes old{7, 7, 7};
    WriteAll("old.gif", old);
    const QStringList messages = Export({TModalAnswer::Type(Path("old.gif")),
                                         TModalAnswer::Press("예(&Y)"), TModalAnswer::Close()});
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith("old.gif 파일은 저장할 수 없는 형식입니다."));
    EXPECT_EQ(Bytes("old.gif"), old);
    EXPECT_EQ(Dir.Names(), std::vector<std::string>{"old.gif"});
}

} // namespace
