// Copy and paste through the application's clipboard: the Edit menu's items and shortcuts,
// the composed picture or the floating piece copied, a picture pasted as a floating piece
// exactly as an import, and undo after a paste.

#include "WidgetDriver.h"

#include "MemoryBudget.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "ZipQt.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "pictures/PictureConvert.h"
#include "views/ImagePart.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <utility>
#include <vector>

namespace {

constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);

QString FormatFile(const char* name) {
    return QStringLiteral(TEST_DATA_DIR "/formats/") + name;
}

std::unique_ptr<TBitmap> Expected(const char* name) {
    auto picture = std::make_unique<TBitmap>();
    picture->LoadFromFile(std::string(TEST_DATA_DIR "/formats/") + name);
    return picture;
}

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A picture Qt's SVG plugin reads, where it is installed.
const QByteArray Svg = "<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg' width='4' "
                       "height='3'><rect width='4' height='3' fill='red'/></svg>";

// What the clipboard holds when another program offers it: the types the program named with
// their bytes, and Qt's own picture type beside them, made as Qt's platform clipboard makes
// it: the bytes offered as that type, or else of the first type offered among PNG and
// "image/" with the name of a Qt reader, decoded by whatever reader knows their content.
class TOtherProgramOffer : public QMimeData {
public:
    using TOffers = std::vector<std::pair<QString, QByteArray>>;
    explicit TOtherProgramOffer(TOffers offers) : FOffers(std::move(offers)) {}

    QStringList formats() const override {
        QStringList types;
        for (const auto& offer : FOffers)
            types << offer.first;
        if (!types.contains(QtPicture) && !QtPictureBytes().isEmpty())
            types << QtPicture;
        return types;
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override {
        if (type == QtPicture) {
            const QByteArray bytes = QtPictureBytes();
            return as.id() == QMetaType::QImage ? QVariant(QImage::fromData(bytes))
                                                : QVariant(bytes);
        }
        for (const auto& offer : FOffers)
            if (offer.first == type)
                return offer.second;
        return {};
    }

private:
    inline static const QString QtPicture = QStringLiteral("application/x-qt-image");

    QByteArray QtPictureBytes() const {
        QStringList types{QtPicture, QStringLiteral("image/png")};
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            types << QStringLiteral("image/") + QString::fromLatin1(format);
        for (const QString& type : types)
            for (const auto& offer : FOffers)
                if (offer.first == type)
                    return offer.second;
        return {};
    }

    TOffers FOffers;
};

class ClipboardTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        QGuiApplication::clipboard()->clear();
    }

    void CtrlC() { ListKey(Qt::Key_C, Qt::ControlModifier); }
    void CtrlV() { ListKey(Qt::Key_V, Qt::ControlModifier); }

    // The clipboard's picture as it would be pasted.
    static std::unique_ptr<TBitmap> OnClipboard() {
        auto picture = std::make_unique<TBitmap>();
        ImportImage(QGuiApplication::clipboard()->image(), *picture);
        return picture;
    }

    void DrawRectangle(TColor colour, QPoint from, QPoint to) {
        Main->SetColor(colour);
        QTest::mouseClick(Main->SpeedButton3, Qt::LeftButton);
        Mouse.Gesture(Main->LayerList, {from, to});
    }

    TEditorState State() const { return EditorState(*Main); }
};

TEST_F(ClipboardTest, EditMenuOffersCopyAndPasteAfterUndoAndRedo) {
    QStringList texts;
    for (const QAction* action : Main->M_Edit->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"실행 취소", "다시 실행", "복사", "붙여넣기", "", "잘라내기",
                                  "모두 선택", "", "선택 해제", "선택 반전"}));
    EXPECT_TRUE(Main->M_Edit->actions().at(4)->isSeparator());
    EXPECT_EQ(Main->M_Copy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(Main->M_Paste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(Main->M_Cut->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(Main->M_SelectAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
}

// Without a piece, Ctrl+C copies what "화면 저장" writes: the visible layers over white, the
// canvas's size, opaque.
TEST_F(ClipboardTest, CopyWithoutAPieceTakesTheVisibleLayersOverWhite) {
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    ASSERT_EQ(Main->Document.Stack().Count(), 3);
    FillArea(Main->Document.Stack().GetLayer(0)->GetCanvas(), {5, 5, 40, 30}, Ink);
    FillArea(Main->Document.Stack().GetLayer(1)->GetCanvas(), {20, 10, 70, 50}, RGB(10, 200, 30));
    FillArea(Main->Document.Stack().GetLayer(2)->GetCanvas(), {0, 0, 90, 90}, RGB(250, 0, 250));
    Main->Document.Stack().GetLayer(2)->SetVisible(0);
    Main->UpdateLayerList();
    const TEditorState before = State();

    CtrlC();
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(image.hasAlphaChannel());
    const int w = Main->LayerList->width();
    const auto expected = [w](int x, int y) -> TColor {
        if (x >= 20 && x < 70 && y >= 10 && y < 50)
            return RGB(10, 200, 30);
        if (x >= 5 && x < 40 && y >= 5 && y < 30)
            return Ink;
        return x < w ? clWhite : clInvalid;
    };
    EXPECT_EQ(image.size(), QSize(w, Main->LayerList->height()));
    EXPECT_TRUE(PixelsAre(*OnClipboard(), expected));
    EXPECT_TRUE(State() == before);
    EXPECT_EQ(Main->FloatPart, nullptr);
}

// The floating piece goes to the clipboard with its transparent pixels transparent, so a
// paste gives back the same piece.
TEST_F(ClipboardTest, CopyTakesTheFloatingPieceWithItsTransparency) {
    DrawRectangle(Ink, {0, 0}, {30, 30});
    QTest::mouseClick(Main->SpeedButton6, Qt::LeftButton);
    Mouse.Gesture(Main->LayerList, {{2, 2}, {20, 2}, {2, 20}});
    ASSERT_NE(Main->FloatPart, nullptr);
    const auto piece =
        MakePicture(Main->FloatPart->Bitmap().Width(), Main->FloatPart->Bitmap().Height(),
                    [](int x, int y) { return Main->FloatPart->Bitmap().GetPixel(x, y); });
    const std::vector<TColor> pixels = PixelsOf(*piece);
    ASSERT_NE(std::count(pixels.begin(), pixels.end(), clKeyColor), 0);
    ASSERT_NE(std::count(pixels.begin(), pixels.end(), Ink), 0);

    CtrlC();
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(piece->Width(), piece->Height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), piece->GetPixel(x, y) == clKeyColor ? 0 : 255)
                << x << ", " << y;
    EXPECT_TRUE(PixelsAre(*OnClipboard(), *piece));

    Main->Document.DiscardSelection();
    CtrlV();
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *piece));
}

// A pasted picture floats at the top-left with the import's transparency rule, replaces a
// piece that floats, and drops onto the current layer like any piece.
TEST_F(ClipboardTest, PasteFloatsThePictureAtTheTopLeftAsAnImport) {
    const QImage rgba(FormatFile("rgba_pillow.png"));
    const QImage palette(FormatFile("pal_trns_pillow.png"));
    ASSERT_FALSE(rgba.isNull());
    ASSERT_FALSE(palette.isNull());
    const TEditorState before = State();

    QGuiApplication::clipboard()->setImage(rgba);
    CtrlV();
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_EQ(Main->FloatPart->pos(), QPoint(0, 0));
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *Expected("rgba_pillow.expected.bmp")));
    EXPECT_TRUE(State() == before);

    TImagePart* const piece = Main->FloatPart;
    QGuiApplication::clipboard()->setImage(palette);
    Main->M_Paste->trigger();
    EXPECT_EQ(Main->FloatPart, piece);
    const auto expected = Expected("pal_trns_pillow.expected.bmp");
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *expected));
    EXPECT_TRUE(State() == before);

    // Dragged away from the corner and dropped: the layer takes the opaque pixels only.
    Mouse.Press(Main->FloatPart, {1, 1});
    Mouse.Move(Main->FloatPart, {4, 3});
    const QPoint at = Main->FloatPart->pos();
    ASSERT_NE(at, QPoint(0, 0));
    Mouse.Release(Main->FloatPart, {4, 3});
    QApplication::processEvents();
    EXPECT_EQ(Main->FloatPart, nullptr);
    const std::unique_ptr<TBitmap> layerCopy = Main->Document.Stack().GetLayer(0)->ToBitmap();
    const TBitmap& layer = *layerCopy;
    EXPECT_TRUE(PixelsAre(layer, [&](int x, int y) {
        const int px = x - at.x();
        const int py = y - at.y();
        if (px >= 0 && py >= 0 && px < expected->Width() && py < expected->Height() &&
            expected->GetPixel(px, py) != clKeyColor)
            return expected->GetPixel(px, py);
        return clKeyColor;
    }));
}

TEST_F(ClipboardTest, PasteWithoutAPictureDoesNothing) {
    QGuiApplication::clipboard()->setText(QStringLiteral("words, no picture"));
    const TEditorState before = State();
    CtrlV();
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(State() == before);
    EXPECT_FALSE(Main->M_Undo->isEnabled());
}

// The pasted picture's copies are held to the memory budget as a file's are; beyond it the
// error box says so and nothing floats.
TEST_F(ClipboardTest, PasteBeyondTheMemoryBudgetGoesToTheErrorBox) {
    const QImage picture = OpaqueImage(*MakeProbe(20, 10));
    QGuiApplication::clipboard()->setImage(picture);
    // A 32-bit picture as the clipboard holds it, then its 32-bit conversion, the imported
    // picture and the piece's copy: 4 bytes a pixel each.
    const std::uint64_t needed = 20 * 10 * (4 + 12);
    {
        const TMemoryBudget budget(needed - 1);
        TModalDriver user({TModalAnswer::Close()});
        EXPECT_TRUE(user.Run([&] { CtrlV(); }));
        EXPECT_EQ(user.Messages(),
                  QStringList{QStringLiteral(
                      "작업을 마칠 수 없습니다: 메모리가 부족합니다\nOut of memory")});
        EXPECT_EQ(Main->FloatPart, nullptr);
    }
    const TMemoryBudget budget(needed);
    CtrlV();
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *MakeProbe(20, 10)));
}

// As after an import: undo takes the pasted piece away and keeps the step before it.
TEST_F(ClipboardTest, PasteIsUndoneByTakingThePieceAway) {
    Main->SetColor(Ink);
    QTest::mouseClick(Main->PenBtn, Qt::LeftButton);
    Mouse.Gesture(Main->LayerList, {{10, 100}, {60, 100}});
    const TEditorState drawn = State();
    QGuiApplication::clipboard()->setImage(OpaqueImage(*MakeProbe(20, 10)));
    CtrlV();
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *MakeProbe(20, 10)));
    EXPECT_TRUE(Main->M_Undo->isEnabled());
    ListKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(State() == drawn);
    EXPECT_TRUE(Main->M_Undo->isEnabled()) << "the stroke is still there to undo";
    EXPECT_FALSE(Main->M_Redo->isEnabled());
}

// Another program's offer is decoded only in the formats read: an SVG, whatever type it is
// offered as, floats nothing and changes nothing; a picture type offered beside it is taken.
TEST_F(ClipboardTest, AnOfferIsDecodedOnlyInTheFormatsRead) {
    const auto probe = MakeProbe(5, 3);
    const QByteArray png = Encoded(OpaqueImage(*probe), "png");
    const struct {
        const char* Name;
        TOtherProgramOffer::TOffers Offers;
        bool Pasted;
    } cases[] = {
        {"SVG as image/svg+xml", {{"image/svg+xml", Svg}}, false},
        {"SVG as image/svg", {{"image/svg", Svg}}, false},
        {"SVG offered as a PNG", {{"image/png", Svg}}, false},
        {"SVG as Qt's picture type", {{"application/x-qt-image", Svg}}, false},
        {"SVG, then a PNG", {{"image/svg", Svg}, {"image/png", png}}, true},
        {"a BMP", {{"image/bmp", Encoded(OpaqueImage(*probe), "bmp")}}, true},
        {"a PNG as Qt's picture type", {{"application/x-qt-image", png}}, true},
    };
    const TEditorState before = State();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Main->Document.DiscardSelection();
        QGuiApplication::clipboard()->setMimeData(new TOtherProgramOffer(c.Offers));
        CtrlV();
        if (c.Pasted) {
            ASSERT_NE(Main->FloatPart, nullptr);
            EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *probe));
        } else {
            EXPECT_EQ(Main->FloatPart, nullptr);
        }
        EXPECT_TRUE(State() == before);
    }
}

// Reads leave Qt's process-wide allocation limit as they found it: after an OpenRaster file,
// one whose layer cannot be decoded and an opened picture, a 1200 x 1200 picture another
// program offers is pasted whole.
TEST_F(ClipboardTest, APasteAfterReadsArrivesWhole) {
    const int limit = QImageReader::allocationLimit();
    QImage layer(300, 200, QImage::Format_ARGB32);
    layer.fill(Qt::blue);
    const QByteArray png = Encoded(layer, "png");
    QByteArray damaged = png;
    damaged[damaged.indexOf("IDAT") + 8] = char(damaged[damaged.indexOf("IDAT") + 8] ^ 0x55);
    const QByteArray stack =
        "<?xml version='1.0'?><image w='300' h='200'><stack><layer src='a.png'/></stack></image>";
    const TZipEntry mime{"mimetype", "image/openraster"};
    TTempFolder dir;
    const auto write = [&dir](const std::string& name, const QByteArray& bytes) {
        const QString path = QString::fromStdString(dir.Path(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    };
    const QString good = write("good.ora", Zip({mime, {"stack.xml", stack}, {"a.png", png}}));
    const QString bad = write("bad.ora", Zip({mime, {"stack.xml", stack}, {"a.png", damaged}}));
    const QString picture = write("picture.png", png);

    Main->OpenFile(good);
    ASSERT_EQ(Main->Document.Stack().Count(), 1);
    EXPECT_EQ(QImageReader::allocationLimit(), limit);
    {
        TModalDriver user({TModalAnswer::Close()});
        EXPECT_TRUE(user.Run([&] { Main->OpenFile(bad); }));
        EXPECT_EQ(user.Messages().size(), 1);
    }
    EXPECT_EQ(QImageReader::allocationLimit(), limit);
    // The picture opens as a document of its own.
    Main->OpenFile(picture);
    ASSERT_EQ(Main->FileName(), picture);
    EXPECT_EQ(Main->Document.Stack().PictureRect(), (TRect{0, 0, 300, 200}));
    EXPECT_EQ(QImageReader::allocationLimit(), limit);

    const auto large = MakeProbe(1200, 1200);
    QGuiApplication::clipboard()->setMimeData(
        new TOtherProgramOffer({{"image/png", Encoded(OpaqueImage(*large), "png")}}));
    CtrlV();
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *large));
    EXPECT_EQ(QImageReader::allocationLimit(), limit);
}

} // namespace
