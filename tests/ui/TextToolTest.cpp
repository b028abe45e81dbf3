// The text tool through the real window: its button, key and options, Latin typed and Hangul
// composed through the input method's events, the box edited and dragged until its text is
// placed, the piece placed compared with the same text drawn by QPainter here, its drop,
// undo and redo, smooth edges off, and Escape.

#include "WidgetDriver.h"

#include "PixelAssert.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "views/ImagePart.h"
#include "views/TextBox.h"
#include "window/NoteLabel.h"
#include "window/ToolOptionsBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QSpinBox>
#include <QTest>
#include <QTextCharFormat>
#include <QToolButton>
#include <algorithm>
#include <set>
#include <utility>

namespace {

constexpr TColor Ink = RGB(0x20, 0x80, 0xD0);
constexpr int TextSize = 20;
const TPoint Place{30, 40};

QColor ToQColor(TColor colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The premultiplied pixel as a layer keeps it: from alpha 128 its colour, opaque.
TColor Kept(QRgb pixel) {
    const int alpha = qAlpha(pixel);
    if (alpha < 128)
        return clKeyColor;
    const auto channel = [alpha](int value) {
        return std::uint8_t(std::min(255, (value * 255 + alpha / 2) / alpha));
    };
    const TColor colour = RGB(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)));
    return colour == clKeyColor ? clBlack : colour;
}

struct TWritten {
    QStringList Lines;
    bool Smooth = true;
    bool Bold = false;
    bool Italic = false;
    Qt::Alignment Alignment = Qt::AlignLeft;
    TColor Colour = Ink;
    int Size = TextSize;
};

class TextToolTest : public MainWindowTest {
protected:
    static void SetUpTestSuite() {
        FontId = QFontDatabase::addApplicationFont(
            QStringLiteral(TEST_DATA_DIR "/fonts/NanumSquareR.ttf"));
    }
    static QString Family() { return QFontDatabase::applicationFontFamilies(FontId).value(0); }

    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_FALSE(Family().isEmpty()) << "the test font loads";
        Main->SetColor(Ink);
        Choose(&TMain::TextBtn);
        ASSERT_EQ(Main->ToolType, tkText);
        ASSERT_NO_FATAL_FAILURE(ChooseFamily(Family()));
        ASSERT_NO_FATAL_FAILURE(TypeSize(TextSize));
        Main->Document.Stack().History().Clear();
    }

    static TToolOptionsBar& Bar() { return *Main->ToolOptionsBar; }

    // The family typed into the family box, then Return.
    void ChooseFamily(const QString& family) {
        QFontComboBox* box = Bar().FontBox;
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box->lineEdit(), family);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        ASSERT_EQ(Bar().TextStyle().Family, family);
    }
    void TypeSize(int size) {
        QSpinBox* box = Bar().TextSizeBox;
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::number(size));
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_EQ(Bar().TextStyle().PixelSize, size);
    }

    // A left click on the canvas at a picture pixel.
    void ClickCanvas(TPoint pixel) {
        const QPoint at = Main->LayerList->ToScreen(pixel);
        Mouse.Gesture(Main->LayerList, {at});
    }
    void OpenBox(TPoint pixel = Place) {
        ClickCanvas(pixel);
        ASSERT_NE(Main->TextBox, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), Main->TextBox);
    }

    // The input method composing the steps one after another, each shown underlined, then
    // committing commit.
    static void Compose(const QStringList& steps, const QString& commit) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        for (const QString& step : steps) {
            QInputMethodEvent composing(
                step, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0,
                                                    int(step.size()), underline)});
            QApplication::sendEvent(Main->TextBox, &composing);
        }
        QInputMethodEvent committed;
        committed.setCommitString(commit);
        QApplication::sendEvent(Main->TextBox, &committed);
    }
    // Writes "Tessaro" and "한글" through the keys and the input method, lines split by
    // Return.
    void WriteLines(const QStringList& lines) {
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(Main->TextBox, Qt::Key_Return);
            for (const QChar c : lines[i]) {
                if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3)
                    Compose({QString(c)}, QString(c));
                else
                    QTest::keyClicks(Main->TextBox, QString(c));
            }
        }
    }

    // What QPainter draws of written with the test font at Place, kept as a layer keeps it,
    // by the layout the text box follows: line i's baseline at i * line spacing + ascent,
    // aligned within the widest line's advance.
    static TPixelRule Drawn(const TWritten& written, TPoint place = Place) {
        QFont font(Family());
        font.setPixelSize(written.Size);
        font.setBold(written.Bold);
        font.setItalic(written.Italic);
        font.setStyleStrategy(written.Smooth ? QFont::PreferAntialias : QFont::NoAntialias);
        const QFontMetrics metrics(font);
        int width = 0;
        for (const QString& line : written.Lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        const TRect picture = Main->Document.Stack().PictureRect();
        auto image = std::make_shared<QImage>(int(picture.Right), int(picture.Bottom),
                                              QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        QPainter painter(image.get());
        painter.setRenderHint(QPainter::TextAntialiasing, written.Smooth);
        painter.setRenderHint(QPainter::Antialiasing, written.Smooth);
        painter.setFont(font);
        painter.setPen(ToQColor(written.Colour));
        for (int i = 0; i < written.Lines.size(); ++i) {
            const int advance = metrics.horizontalAdvance(written.Lines[i]);
            const int x = written.Alignment & Qt::AlignRight     ? width - advance
                          : written.Alignment & Qt::AlignHCenter ? (width - advance) / 2
                                                                 : 0;
            painter.drawText(
                QPoint(place.X + x, place.Y + i * metrics.lineSpacing() + metrics.ascent()),
                written.Lines[i]);
        }
        painter.end();
        return [image](int x, int y) { return Kept(image->pixel(x, y)); };
    }

    // The floating piece over a transparent picture.
    static std::unique_ptr<TBitmap> PiecePicture() {
        const TFloatingPiece* piece = Main->Document.Selection();
        const TRect picture = Main->Document.Stack().PictureRect();
        return MakePicture(int(picture.Right), int(picture.Bottom), [piece](int x, int y) {
            const TRect bounds = piece->BoundsRect();
            return bounds.Contains(x, y) ? piece->Bitmap().GetPixel(x - bounds.Left, y - bounds.Top)
                                         : clKeyColor;
        });
    }
    static std::unique_ptr<TBitmap> LayerPicture() {
        return BitmapOf(Main->Document.Stack().GetLayer(0)->Surface());
    }

    static inline int FontId = -1;
};

} // namespace

TEST_F(TextToolTest, TheButtonBelowTheToolsTheKeyAndTheOptions) {
    EXPECT_EQ(Main->TextBtn->text(), "글자");
    EXPECT_EQ(Main->TextBtn->toolTip(), "글자 (T)");
    EXPECT_EQ(Main->TextBtn->Tag, tkText);
    EXPECT_EQ(Main->TextBtn->geometry(), QRect(8, 296, 64, 22));
    EXPECT_EQ(Main->LayerList->cursor().shape(), Qt::IBeamCursor);
    TToolOptionsBar& bar = Bar();
    EXPECT_TRUE(bar.FontBox->isVisible());
    EXPECT_TRUE(bar.SmoothBox->isChecked()) << "smooth edges are on at start";
    EXPECT_EQ(bar.SmoothBox->text(), "부드럽게");
    EXPECT_EQ(bar.TextSizeBox->suffix(), " px");
    // Every menu keeps its place on the menu bar beside the options.
    for (QAction* menu : Main->MainMenu->actions())
        EXPECT_FALSE(Main->MainMenu->actionGeometry(menu).isEmpty()) << menu->text().toStdString();

    // The shortcut list has the key.
    const auto rows = Main->KeyTable();
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        std::pair<QString, QString>(QStringLiteral("글자"), QStringLiteral("T"))),
              rows.end());

    QTest::mouseClick(Main->PenBtn, Qt::LeftButton);
    EXPECT_FALSE(bar.FontBox->isVisibleTo(&bar)) << "only the text tool has them";
    ListKey(Qt::Key_T);
    EXPECT_EQ(Main->ToolType, tkText);
    EXPECT_TRUE(Main->TextBtn->isChecked());
    EXPECT_TRUE(bar.FontBox->isVisible());
}

TEST_F(TextToolTest, TheFamilyAtStartIsNanumWhereItIsInstalled) {
    OpenFreshWindow();
    const QString family = Main->ToolOptionsBar->TextStyle().Family;
    EXPECT_EQ(family, TToolOptionsBar::DefaultTextFamily());
    if (QFontDatabase::families().contains(QStringLiteral("NanumGothic"))) {
        EXPECT_EQ(family, "NanumGothic");
    }
}

// The text composed shows at the caret, underlined, and is text once committed; the tool
// letters typed are text too.
TEST_F(TextToolTest, TheComposedTextShowsUnderlinedUntilItIsCommitted) {
    ASSERT_NO_FATAL_FAILURE(OpenBox());
    QTest::keyClicks(Main->TextBox, "pa");
    EXPECT_EQ(Main->ToolType, tkText) << "P is text in the box";
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    for (const QString& step : {QStringLiteral("ㅎ"), QStringLiteral("하"), QStringLiteral("한")}) {
        QInputMethodEvent composing(
            step, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, 1, underline)});
        QApplication::sendEvent(Main->TextBox, &composing);
        EXPECT_EQ(Main->TextBox->Text(), "pa");
        EXPECT_EQ(Main->TextBox->Preedit(), step);
        EXPECT_EQ(Main->TextBox->ShownText(), "pa" + step);
    }
    const QImage composing = Main->TextBox->grab().toImage();
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("한"));
    QApplication::sendEvent(Main->TextBox, &committed);
    EXPECT_EQ(Main->TextBox->Text(), "pa한");
    EXPECT_EQ(Main->TextBox->Preedit(), "");
    const QImage written = Main->TextBox->grab().toImage();
    // The same text shows; what differs is the underline: one row of the drawing colour under
    // the composed syllable.
    ASSERT_EQ(composing.size(), written.size());
    std::set<int> rows;
    int differing = 0;
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
            if (composing.pixel(x, y) != written.pixel(x, y)) {
                rows.insert(y);
                ++differing;
                EXPECT_EQ(QColor(composing.pixel(x, y)), ToQColor(Ink)) << x << ", " << y;
            }
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_GE(differing, TextSize / 2) << "as wide as the syllable";
}

// Each way of placing makes the text a floating piece holding what QPainter draws; its drop
// is one undo step, and undo and redo take it away and bring it back.
TEST_F(TextToolTest, PlacedTextIsThePieceQPainterDrawsAndItsDropOneStep) {
    enum TPlaceBy { CtrlEnter, ClickOutside, AnotherTool };
    const struct {
        const char* Name;
        TWritten Written;
        TPlaceBy By;
    } cases[] = {
        {"smooth, Ctrl+Enter", {{"Tessaro", "한글 Ab"}}, CtrlEnter},
        {"sharp, centred, a click outside",
         {{"Wg 글자", "한"}, false, false, false, Qt::AlignHCenter},
         ClickOutside},
        {"sharp, bold and italic, right, another tool",
         {{"Ab", "한글 xy"}, false, true, true, Qt::AlignRight},
         AnotherTool},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        TToolOptionsBar& bar = Bar();
        if (!c.Written.Smooth)
            QTest::mouseClick(bar.SmoothBox, Qt::LeftButton);
        if (c.Written.Bold)
            QTest::mouseClick(bar.BoldButton, Qt::LeftButton);
        if (c.Written.Italic)
            QTest::mouseClick(bar.ItalicButton, Qt::LeftButton);
        for (int i = 0; i < (c.Written.Alignment & Qt::AlignRight     ? 2
                             : c.Written.Alignment & Qt::AlignHCenter ? 1
                                                                      : 0);
             ++i)
            QTest::mouseClick(bar.AlignButton, Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(OpenBox());
        WriteLines(c.Written.Lines);
        EXPECT_EQ(Main->TextBox->Text(), c.Written.Lines.join('\n'));
        const TEditorState before = EditorState(*Main);
        switch (c.By) {
        case CtrlEnter:
            QTest::keyClick(Main->TextBox, Qt::Key_Return, Qt::ControlModifier);
            break;
        case ClickOutside:
            ClickCanvas({300, 250});
            break;
        case AnotherTool:
            Choose(&TMain::PenBtn);
            EXPECT_EQ(Main->ToolType, tkPen);
            break;
        }
        EXPECT_EQ(Main->TextBox, nullptr);
        ASSERT_NE(Main->Document.Selection(), nullptr);
        ASSERT_NE(Main->FloatPart, nullptr);
        EXPECT_EQ(EditorState(*Main), before) << "a floating piece belongs to no layer";
        const TPixelRule drawn = Drawn(c.Written);
        EXPECT_TRUE(PixelsAre(*PiecePicture(), drawn));
        // Every line left its pixels, the Hangul ones too.
        const int spacing = QFontMetrics(TextFont(Bar().TextStyle())).lineSpacing();
        const std::unique_ptr<TBitmap> piece = PiecePicture();
        for (int line = 0; line < c.Written.Lines.size(); ++line) {
            int painted = 0;
            for (int y = Place.Y + line * spacing; y < Place.Y + (line + 1) * spacing; ++y)
                for (int x = 0; x < piece->Width(); ++x)
                    painted += piece->GetPixel(x, y) != clKeyColor;
            EXPECT_GT(painted, TextSize) << "line " << line;
        }
        // Smooth edges leave the colours of their softened pixels; without, two colours.
        std::set<TColor> colours;
        for (const TColor colour : PixelsOf(Main->Document.Selection()->Bitmap()))
            colours.insert(colour);
        if (c.Written.Smooth)
            EXPECT_GT(colours.size(), 2u);
        else
            EXPECT_EQ(colours, (std::set<TColor>{Ink, clKeyColor}));

        ListKey(Qt::Key_Return);
        EXPECT_EQ(Main->Document.Selection(), nullptr);
        EXPECT_EQ(Main->Document.Stack().History().Count(), 1u);
        EXPECT_TRUE(PixelsAre(*LayerPicture(), drawn));
        ListKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(EditorState(*Main), before);
        ListKey(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(PixelsAre(*LayerPicture(), drawn));
    }
}

// Until it is placed, the text's size and colour still change and the box can be dragged;
// Backspace and the arrows edit the text.
TEST_F(TextToolTest, TheBoxStaysEditableUntilItsTextIsPlaced) {
    ASSERT_NO_FATAL_FAILURE(OpenBox());
    WriteLines({"Tessar", "글"});
    QTest::keyClick(Main->TextBox, Qt::Key_Up);
    QTest::keyClick(Main->TextBox, Qt::Key_End);
    QTest::keyClicks(Main->TextBox, "xo");
    QTest::keyClick(Main->TextBox, Qt::Key_Backspace);
    QTest::keyClick(Main->TextBox, Qt::Key_Down);
    Compose({QStringLiteral("ㅈ"), QStringLiteral("자")}, QStringLiteral("자"));
    EXPECT_EQ(Main->TextBox->Text(), "Tessarx\n글자");
    QTest::keyClick(Main->TextBox, Qt::Key_Left);
    QTest::keyClick(Main->TextBox, Qt::Key_Left);
    QTest::keyClick(Main->TextBox, Qt::Key_Delete);
    QTest::keyClick(Main->TextBox, Qt::Key_Up);
    QTest::keyClick(Main->TextBox, Qt::Key_End);
    QTest::keyClick(Main->TextBox, Qt::Key_Backspace);
    QTest::keyClicks(Main->TextBox, "o");
    EXPECT_EQ(Main->TextBox->Text(), "Tessaro\n자");
    // Pasted text goes in at the caret, its line breaks as Enter's.
    QGuiApplication::clipboard()->setText(QStringLiteral("ab\r\n"));
    QTest::keyClick(Main->TextBox, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Main->TextBox->Text(), "Tessaroab\n\n자");
    EXPECT_EQ(Main->Document.Selection(), nullptr) << "the paste is the box's, not the window's";
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Main->TextBox, Qt::Key_Backspace);
    EXPECT_EQ(Main->TextBox->Text(), "Tessaro\n자");

    ASSERT_NO_FATAL_FAILURE(TypeSize(28));
    EXPECT_EQ(QApplication::focusWidget(), Main->TextBox) << "Return hands the keys back";
    Main->SetColor(clBlack);
    // The drag moves the box by whole picture pixels.
    TTextBox* box = Main->TextBox;
    Mouse.Press(box, {4, 4});
    Mouse.Move(box, {11, 9});
    Mouse.Release(box, {11, 9});
    EXPECT_EQ(box->Place(), (TPoint{Place.X + 7, Place.Y + 5}));
    QTest::keyClick(Main->TextBox, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_NE(Main->Document.Selection(), nullptr);
    EXPECT_TRUE(PixelsAre(*PiecePicture(),
                          Drawn({{"Tessaro", "자"}, true, false, false, Qt::AlignLeft, clBlack, 28},
                                {Place.X + 7, Place.Y + 5})));
}

// Escape closes the box leaving the layers and the history as they were; a box without text
// places nothing.
TEST_F(TextToolTest, EscapeCancelsAndAnEmptyBoxPlacesNothing) {
    const TEditorState before = EditorState(*Main);
    ASSERT_NO_FATAL_FAILURE(OpenBox());
    WriteLines({"Tessaro", "한글"});
    Compose({QStringLiteral("ㄱ")}, {});
    QTest::keyClick(Main->TextBox, Qt::Key_Escape);
    EXPECT_EQ(Main->TextBox, nullptr);
    EXPECT_EQ(Main->Document.Selection(), nullptr);
    EXPECT_EQ(EditorState(*Main), before);
    EXPECT_EQ(Main->Document.Stack().History().Count(), 0u);
    EXPECT_FALSE(Main->HasUnsavedWork());

    ASSERT_NO_FATAL_FAILURE(OpenBox());
    QTest::keyClicks(Main->TextBox, "   ");
    QTest::keyClick(Main->TextBox, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Main->TextBox, nullptr);
    EXPECT_EQ(Main->Document.Selection(), nullptr);
    EXPECT_EQ(EditorState(*Main), before);
}

// Text too large to place is told of, the box left open with its text; made smaller, it
// places.
TEST_F(TextToolTest, TextTooLargeToPlaceKeepsTheBoxOpen) {
    ASSERT_NO_FATAL_FAILURE(TypeSize(500));
    ASSERT_NO_FATAL_FAILURE(OpenBox({0, 0}));
    QTest::keyClicks(Main->TextBox, "W");
    const int lines = MaxTextSide / QFontMetrics(TextFont(Bar().TextStyle())).lineSpacing() + 1;
    for (int i = 0; i < lines; ++i)
        QTest::keyClick(Main->TextBox, Qt::Key_Return);
    QTest::keyClick(Main->TextBox, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_NE(Main->TextBox, nullptr);
    EXPECT_EQ(Main->Document.Selection(), nullptr);
    EXPECT_TRUE(Main->NoteLabel->isVisible());
    EXPECT_EQ(Main->NoteLabel->text(), "글자가 너무 커서 놓을 수 없습니다");
    for (int i = 0; i < lines; ++i)
        QTest::keyClick(Main->TextBox, Qt::Key_Backspace);
    QTest::keyClick(Main->TextBox, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Main->TextBox, nullptr);
    EXPECT_NE(Main->Document.Selection(), nullptr);
}

// A click of the text tool while a placed text floats drops it where it floats, so the next
// box does not throw it away.
TEST_F(TextToolTest, TheNextTextDropsThePieceBefore) {
    ASSERT_NO_FATAL_FAILURE(OpenBox());
    WriteLines({"Ab"});
    QTest::keyClick(Main->TextBox, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_NE(Main->Document.Selection(), nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenBox({200, 200}));
    EXPECT_EQ(Main->Document.Selection(), nullptr);
    EXPECT_EQ(Main->Document.Stack().History().Count(), 1u);
    EXPECT_TRUE(PixelsAre(*LayerPicture(), Drawn({{"Ab"}})));
}
