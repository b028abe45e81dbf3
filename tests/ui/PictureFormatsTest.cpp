// Pictures in the formats of Qt's readers and writers: every format imported through the
// real dialog to its exact pixels, the transparency rule, the reader chosen by content, the
// memory budget, and the screen saved as PNG.

#include "WidgetDriver.h"
#include "document/LayerStackFile.h"

#include "FileBytes.h"
#include "MemoryBudget.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "controls/TSpeedButton.h"
#include "document/LayerStack.h"
#include "pictures/PictureConvert.h"
#include "pictures/PictureFile.h"
#include "platform/FileReplace.h"
#include "platform/Stream.h"
#include "views/ImagePart.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTest>
#include <cerrno>
#include <functional>
#include <vector>

namespace {

const QString CannotLoad = QStringLiteral(" 파일을 불러올 수 없습니다.");
// What a load refused for its memory says after the file's name.
const QString NoMemory =
    QStringLiteral("을(를) 불러올 수 없습니다: 메모리가 부족합니다\nOut of memory");
const QString PngFilter = QStringLiteral("PNG image (*.png)");

// A picture of the formats folder, written by a program other than Qt.
QString FormatFile(const QString& name) {
    return QStringLiteral(TEST_DATA_DIR "/formats/") + name;
}

// The pixels importing NAME.EXT must give, from NAME.expected.bmp beside it.
std::unique_ptr<TBitmap> Expected(const QString& name) {
    auto picture = std::make_unique<TBitmap>();
    picture->LoadFromFile(
        QFile::encodeName(FormatFile(name.section(QLatin1Char('.'), 0, 0) + ".expected.bmp"))
            .toStdString());
    return picture;
}

// Puts the memory budget back to the machine's however the test ends.
class PictureFormatsTest : public MainWindowTest {
protected:
    QString Path(const QString& name) const {
        return QString::fromStdString(Dir.Path(name.toStdString()));
    }

    void Copy(const QString& from, const QString& name) {
        QFile::remove(Path(name));
        ASSERT_TRUE(QFile::copy(from, Path(name)));
    }

    // Runs "그림 불러오기" on file; the texts of the message boxes it showed.
    // The command is delivered through the event loop, as a click delivers it, so that what
    // it raises reaches the application's error box.
    QStringList Import(const QString& file, bool expectMessage = false) {
        std::vector<TModalAnswer> answers{TModalAnswer::Type(file)};
        if (expectMessage)
            answers.push_back(TModalAnswer::Close());
        TModalDriver user(answers);
        EXPECT_TRUE(user.Run([&] {
            QMetaObject::invokeMethod(Main->M_LoadImage, &QAction::trigger, Qt::QueuedConnection);
        }));
        return user.Messages();
    }

    void SaveScreen(const TModalAnswer& answer) {
        TModalDriver user({answer});
        ASSERT_TRUE(user.Run([&] { Main->M_SaveImage->trigger(); }));
    }

    TTempFolder Dir;
};

// Each format through the dialog: the piece floats at the top-left with exactly the pixels
// the format's file stores (transparent ones as the key colour).
TEST_F(PictureFormatsTest, EveryFormatImportsToItsExpectedPixels) {
    const QStringList files = {
        "rgba_pillow.png",
        "rgb_pillow.png",
        "pal_trns_pillow.png",
        "grey16_imagemagick.png",
        "pal_transparent_pillow.gif",
        "rgba_lossless_pillow.webp",
        "rgb_pillow.tiff",
        "rgb_imagemagick.ppm",
        "photo_pillow.jpg",
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(Import(FormatFile(file)), QStringList{});
        ASSERT_NE(Main->FloatPart, nullptr);
        EXPECT_EQ(Main->FloatPart->pos(), QPoint(0, 0));
        EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *Expected(file)));
    }
}

// Alpha below 128 is transparent whatever the colour; from 128 up the pixel is opaque with
// its own (not premultiplied) colour, and the key colour itself turns black.
TEST_F(PictureFormatsTest, AlphaBelowHalfIsTransparentAndOpaqueKeyColourTurnsBlack) {
    struct Case {
        const char* name;
        QRgb pixel;
        TColor imported;
    };
    const std::vector<Case> cases = {
        {"fully transparent", qRgba(200, 100, 50, 0), clKeyColor},
        {"alpha 127", qRgba(200, 100, 50, 127), clKeyColor},
        {"alpha 128", qRgba(200, 100, 50, 128), RGB(200, 100, 50)},
        {"opaque", qRgba(200, 100, 50, 255), RGB(200, 100, 50)},
        {"opaque key colour", qRgba(1, 0, 0, 255), clBlack},
        {"half-opaque key colour", qRgba(1, 0, 0, 200), clBlack},
        {"next to the key colour", qRgba(2, 0, 0, 255), RGB(2, 0, 0)},
        {"transparent white", qRgba(255, 255, 255, 0), clKeyColor},
    };
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGBA8888}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QImage image(1, 1, QImage::Format_ARGB32);
            image.setPixel(0, 0, c.pixel);
            TBitmap target;
            ImportImage(image.convertToFormat(format), target);
            EXPECT_TRUE(PixelsAre(target, *PictureFromColours({{c.imported}})));
        }
    }
}

// Rows, columns and channels land where they belong, and the two export forms keep the
// key colour apart: transparent in the piece's form, which imports back to the same pixels.
TEST_F(PictureFormatsTest, ConversionsKeepEveryPixelInPlace) {
    const auto probe = MakeProbe(5, 3);
    probe->PutPixel(4, 2, clKeyColor);
    TBitmap imported;
    ImportImage(KeyedImage(*probe), imported);
    EXPECT_TRUE(PixelsAre(imported, *probe));
    const QImage opaque = OpaqueImage(*probe);
    EXPECT_EQ(opaque.pixel(4, 2), qRgb(1, 0, 0));
    EXPECT_EQ(opaque.pixel(1, 2), qRgb(11, 102, 7));
    EXPECT_EQ(KeyedImage(*probe).pixel(4, 2) >> 24, 0u);
    EXPECT_EQ(KeyedImage(*probe).pixel(1, 2), qRgb(11, 102, 7));
    ImportImage(QImage(), imported);
    EXPECT_EQ(imported.Width(), 0);
    EXPECT_EQ(imported.Height(), 0);
}

TEST_F(PictureFormatsTest, DialogOffersAllPicturesFirstAndBmpAloneSecond) {
    TModalDriver user({TModalAnswer::Dismiss()});
    ASSERT_TRUE(user.Run([&] { Main->M_LoadImage->trigger(); }));
    ASSERT_EQ(user.Seen().size(), 1u);
    const QStringList filters = user.Seen()[0].Filters;
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith("All pictures (*.")) << filters[0].toStdString();
    for (const char* pattern : {"*.bmp", "*.gif", "*.ico", "*.jpeg", "*.jpg", "*.png", "*.ppm",
                                "*.tif", "*.tiff", "*.webp"})
        EXPECT_TRUE(filters[0].contains(QString(" ") + pattern + " ") ||
                    filters[0].contains(QString("(") + pattern + " ") ||
                    filters[0].endsWith(QString(" ") + pattern + ")"))
            << pattern;
    EXPECT_EQ(filters[1], "Bitmap image (*.bmp)");
}

// The reader follows the content, not the name; what no reader knows gets the message and
// leaves the floating piece as it was.
TEST_F(PictureFormatsTest, ContentDecidesTheReader) {
    const TLegend legend{{'k', clKeyColor}, {'r', RGB(2, 0, 0)}, {'#', clBlack}};
    ASSERT_TRUE(
        WriteFileBytes(Dir.Path("bmp.png"), PictureBytes(*PictureFromText({"kr"}, legend))));
    Copy(FormatFile("rgba_pillow.png"), "png.bmp");
    Copy(FormatFile("rgb_pillow.tiff"), "tiff.dat");
    const std::string text = "this is no picture at all";
    ASSERT_TRUE(WriteFileBytes(Dir.Path("text.png"), TBytes(text.begin(), text.end())));
    TBytes cut = ReadFileBytes(FormatFile("rgba_pillow.png").toStdString());
    cut.resize(60);
    ASSERT_TRUE(WriteFileBytes(Dir.Path("cut.png"), cut));

    EXPECT_EQ(Import(Path("bmp.png")), QStringList{});
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *PictureFromText({"#r"}, legend)));
    EXPECT_EQ(Import(Path("png.bmp")), QStringList{});
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *Expected("rgba_pillow.png")));
    EXPECT_EQ(Import(Path("tiff.dat")), QStringList{});
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *Expected("rgb_pillow.tiff")));

    TImagePart* const piece = Main->FloatPart;
    for (const char* name : {"text.png", "cut.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Import(Path(name), true), QStringList{name + CannotLoad});
        EXPECT_EQ(Main->FloatPart, piece);
        EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *Expected("rgb_pillow.tiff")));
    }
}

// Only the raster formats read are decoded, whatever Qt plugins are installed: an SVG given
// to "그림 불러오기", the command line or a drop, by any name, is refused with the message and
// the floating piece stays; the dialog offers no such format.
TEST_F(PictureFormatsTest, PicturesOfOtherFormatsAreRefused) {
    const std::string svg = "<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg' "
                            "width='4' height='3'><rect width='4' height='3' fill='red'/></svg>";
    for (const char* name : {"drawing.svg", "drawing.png", "drawing.bmp"})
        ASSERT_TRUE(WriteFileBytes(Dir.Path(name), TBytes(svg.begin(), svg.end())));
    EXPECT_EQ(Import(FormatFile("rgb_pillow.tiff")), QStringList{});
    TImagePart* const piece = Main->FloatPart;
    ASSERT_NE(piece, nullptr);
    const struct {
        const char* Name;
        QString Message;
    } cases[] = {
        {"drawing.svg", "drawing.svg" + CannotLoad},
        {"drawing.png", "drawing.png" + CannotLoad},
        // A name ending in .bmp whose content no reader takes goes to the BMP reader.
        {"drawing.bmp", "drawing.bmp을(를) 불러올 수 없습니다: 지원하지 않는 형식입니다\n"
                        "Bitmap image is not valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Import(Path(c.Name), true), QStringList{c.Message});
        TModalDriver user({TModalAnswer::Close()});
        EXPECT_TRUE(user.Run([&] { Main->OpenFile(Path(c.Name)); }));
        EXPECT_EQ(user.Messages(), QStringList{c.Message});
        EXPECT_EQ(Main->FloatPart, piece);
        EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *Expected("rgb_pillow.tiff")));
    }
    for (const QString& suffix : ReadablePictureSuffixes())
        EXPECT_TRUE(IsReadablePictureFormat(suffix.toLatin1())) << suffix.toStdString();
    for (const char* format : {"svg", "svgz", "pdf", "eps"})
        EXPECT_FALSE(IsReadablePictureFormat(format)) << format;
}

// What each load needs of the memory budget, written out: the size the file declares times
// the bytes each pixel takes in every copy, checked before anything is decoded. One byte
// less is refused as out of memory in the error box and the editor keeps what it had;
// exactly that much is enough.
//  - A picture Qt decodes: its decoded form, then its 32-bit conversion, the imported
//    picture and the piece's copy (4 bytes each).
//  - A BMP: the picture as read (at most 4 bytes), its copy without the key colour and the
//    piece's copy (3 bytes each).
//  - A layer file: a 24-bit row padded to 4 bytes, per layer and row of the largest record
//    or the canvas, whichever is larger.
//  - A canvas growing past the picture: what every layer and the work layer add.
TEST_F(PictureFormatsTest, EachLoadFitsItsExactNeedAndIsRefusedOneByteShort) {
    struct TCase {
        const char* Name;
        std::uint64_t Need;
        // Runs the load under the budget in force; true when it was refused with the editor
        // left as it was.
        std::function<bool(bool refusal)> Load;
        // What the load gave when it went through.
        std::function<void()> ExpectLoaded;
    };
    const auto import = [this](const char* name, std::uint64_t need, const QString& file,
                               std::function<std::unique_ptr<TBitmap>()> expected) {
        return TCase{name, need,
                     [this, file](bool refusal) {
                         Main->Document.DiscardSelection();
                         const QStringList messages = Import(file, refusal);
                         EXPECT_EQ(messages,
                                   refusal ? QStringList{QFileInfo(file).fileName() + NoMemory}
                                           : QStringList{});
                         return Main->FloatPart == nullptr;
                     },
                     [expected] {
                         ASSERT_NE(Main->FloatPart, nullptr);
                         EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *expected()));
                     }};
    };
    const auto format = [&](const char* name, const char* file, std::uint64_t need) {
        return import(name, need, FormatFile(file), [file] { return Expected(file); });
    };

    ASSERT_TRUE(WriteFileBytes(Dir.Path("probe.bmp"), PictureBytes(*MakeProbe(20, 10))));
    // Two records larger than the canvas, so they give the layers their size; a row of 700
    // pixels takes 2100 bytes, a multiple of 4.
    ASSERT_LT(Main->LayerList->width(), 700);
    ASSERT_LT(Main->LayerList->height(), 500);
    const TBytes record = PictureBytes(*MakePicture(700, 500, Solid(RGB(30, 60, 90))));
    ASSERT_TRUE(WriteFileBytes(Dir.Path("large.ilf"), LayerFileBytes(2, {LayerRecord(1, record),
                                                                         LayerRecord(0, record)})));
    const auto loadLayers = [this](bool refusal) {
        TMemoryStream before;
        SaveToStream(Main->Document.Stack(), before);
        // A piece left floating by an earlier row is unsaved work: the load asks first.
        const bool unsaved = Main->HasUnsavedWork();
        std::vector<TModalAnswer> answers;
        QStringList messages;
        if (unsaved) {
            answers.push_back(TModalAnswer::Press(QStringLiteral("저장 안 함")));
            messages.push_back(QStringLiteral("변경된 내용을 저장하시겠습니까?"));
        }
        answers.push_back(TModalAnswer::Type(Path("large.ilf")));
        if (refusal) {
            answers.push_back(TModalAnswer::Close());
            messages.push_back(Path("large.ilf") + NoMemory);
        }
        TModalDriver user(answers);
        EXPECT_TRUE(user.Run([this] {
            QMetaObject::invokeMethod(Main->M_Load, &QAction::trigger, Qt::QueuedConnection);
        }));
        EXPECT_EQ(user.Messages(), messages);
        TMemoryStream after;
        SaveToStream(Main->Document.Stack(), after);
        return after.Bytes() == before.Bytes();
    };
    // One layer 40 x 30, its canvas growing to 60 x 40: rows of 120 bytes become rows of 180.
    TLayerStack stack;
    stack.Frame().Resize(40, 30);
    int refusals = 0;
    stack.Frame().OnGrowRefused = [&refusals] { ++refusals; };
    const auto grow = [&](bool) {
        stack.Frame().Resize(60, 40);
        return refusals > 0 && stack.PictureRect() == TRect{0, 0, 40, 30};
    };

    const std::vector<TCase> cases = {
        format("PNG with alpha, 14 x 8 decoded to 32 bits", "rgba_pillow.png", 14 * 8 * (4 + 12)),
        format("JPEG, 56 x 32 decoded to 32 bits", "photo_pillow.jpg", 56 * 32 * (4 + 12)),
        format("grey PNG, 14 x 8 decoded to 8 bits", "grey16_imagemagick.png", 14 * 8 * (1 + 12)),
        format("paletted PNG, 14 x 8 decoded to 8-bit indices", "pal_trns_pillow.png",
               14 * 8 * (1 + 12)),
        import("BMP, 20 x 10", 20 * 10 * (4 + 3 + 3), Path("probe.bmp"),
               [] { return MakeProbe(20, 10); }),
        {"layer file of two 700 x 500 records", 2 * 2100 * 500, loadLayers,
         [] {
             ASSERT_EQ(Main->Document.Stack().Count(), 2);
             EXPECT_EQ(Main->Document.Stack().PictureRect(), (TRect{0, 0, 700, 500}));
             EXPECT_EQ(Main->Document.Stack().GetLayer(1)->VisibleByte(), 0);
         }},
        {"canvas of one layer grown from 40 x 30 to 60 x 40", 2 * (180 * 40 - 120 * 30), grow,
         [&] {
             EXPECT_EQ(stack.PictureRect(), (TRect{0, 0, 60, 40}));
             EXPECT_EQ(stack.Frame().ClientRect(), (TRect{0, 0, 60, 40}));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            const TMemoryBudget budget(c.Need - 1);
            EXPECT_TRUE(c.Load(true)) << "one byte short";
        }
        {
            const TMemoryBudget budget(c.Need);
            EXPECT_FALSE(c.Load(false)) << "the exact need";
            c.ExpectLoaded();
        }
    }
}

// PNG by the chosen type or by the name: the same picture as the BMP export, the visible
// layers over white, read back by Qt's PNG reader.
TEST_F(PictureFormatsTest, ScreenSavedAsPngHoldsTheSamePictureAsTheBmp) {
    Main->SetColor(RGB(30, 60, 90));
    QTest::mouseClick(Main->SpeedButton3, Qt::LeftButton);
    Mouse.Gesture(Main->LayerList, {{5, 5}, {40, 30}});
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    Main->SetColor(RGB(200, 10, 20));
    Mouse.Gesture(Main->LayerList, {{20, 20}, {60, 50}});
    SaveScreen(TModalAnswer::Type(Path("screen.bmp")));
    SaveScreen(TModalAnswer::Type(Path("named.png")));
    SaveScreen(TModalAnswer::TypeAs(PngFilter, Path("chosen")));
    SaveScreen(TModalAnswer::Type(Path("upper.PNG")));
    EXPECT_EQ(Dir.Names(),
              (std::vector<std::string>{"chosen.png", "named.png", "screen.bmp", "upper.PNG"}));

    TBitmap screen;
    screen.LoadFromFile(Dir.Path("screen.bmp"));
    ASSERT_EQ(screen.Width(), Main->LayerList->width());
    for (const char* name : {"named.png", "chosen.png", "upper.PNG"}) {
        SCOPED_TRACE(name);
        const TBytes bytes = ReadFileBytes(Dir.Path(name));
        ASSERT_GE(bytes.size(), 8u);
        EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + 8),
                  (TBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
        QImageReader reader(Path(name), "png");
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_FALSE(image.hasAlphaChannel());
        TBitmap read;
        ImportImage(image, read);
        EXPECT_TRUE(PixelsAre(read, screen));
    }
}

// Written as every save is: a file that cannot be created is named in the error box over
// the platform's text, and nothing is left behind.
TEST_F(PictureFormatsTest, PngThatCannotBeWrittenGoesToTheErrorBox) {
    const TReplaceFault fault(TReplaceStep::CreateTemporary, EACCES);
    TModalDriver user({TModalAnswer::Type(Path("x.png")), TModalAnswer::Close()});
    std::string error;
    EXPECT_TRUE(user.Run([&] {
        try {
            Main->M_SaveImage->trigger();
        } catch (const std::exception& e) {
            error = e.what();
        }
    }));
    EXPECT_EQ(error, "");
    ASSERT_EQ(user.Messages().size(), 1);
    const QStringList lines = user.Messages()[0].split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("x.png을(를) 저장할 수 없습니다: 파일을 만들 수 없습니다"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Cannot create file")))
        << lines[1].toStdString();
    EXPECT_TRUE(Dir.Names().empty());
}

} // namespace
