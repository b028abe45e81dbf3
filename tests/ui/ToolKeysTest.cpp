// The tool options in the window, driven by real keys and mouse events: a letter per tool,
// "[" and "]" through the widths, X between the two colours, the right button drawing with
// the second colour, Shift with the mouse, the options bar with its figure styles and the
// canvas's pointer, the eyedropper over a spot no layer covers, and the keys left alone in
// text fields and dialogs.

#include "WidgetDriver.h"

#include "PixelAssert.h"
#include "controls/TCheckListBox.h"
#include "controls/TColorPanel.h"
#include "controls/TSpeedButton.h"
#include "tools/ToolEngine.h"
#include "window/NoteLabel.h"
#include "window/ToolOptionsBar.h"

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdint>
#include <vector>

namespace {

constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Paint = RGB(0x20, 0xA0, 0x40);

using ToolButton = TSpeedButton* TMain::*;

bool InBox(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

class ToolKeysTest : public MainWindowTest {
protected:
    static TImageLayer& Layer(int index) { return *Main->Document.Stack().GetLayer(index); }

    // A mouse event on the canvas with the buttons held and the keyboard modifiers given.
    static void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                     Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(type, at, Main->LayerList->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(Main->LayerList, &event);
    }
    // A drag with one button from the first point through the others, released at the last.
    static void Drag(const std::vector<QPoint>& points, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Send(QEvent::MouseButtonPress, points.front(), button, button, modifiers);
        for (std::size_t i = 1; i < points.size(); ++i)
            Send(QEvent::MouseMove, points[i], Qt::NoButton, button, modifiers);
        Send(QEvent::MouseButtonRelease, points.back(), button, Qt::NoButton, modifiers);
    }

    // Keys to the window with nothing focused, as after a click on the canvas.
    void Key(Qt::Key key) {
        Main->activateWindow();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return QApplication::activeWindow() == Main.get(); }, 60000));
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QTest::keyClick(Main.get(), key);
    }

    static void ExpectLayer(const TPixelRule& expected) {
        EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), expected));
    }
};

struct TToolKey {
    ToolButton button;
    Qt::Key key;
    std::uint8_t tool;
    const char* tip;
};

const TToolKey ToolKeys[] = {
    {&TMain::RectSelectBtn, Qt::Key_S, tkRectSelect, "사각영역 (S)"},
    {&TMain::SpeedButton6, Qt::Key_A, tkFreeSelect, "비정형영역 (A)"},
    {&TMain::PenBtn, Qt::Key_P, tkPen, "펜 (P)"},
    {&TMain::SpeedButton2, Qt::Key_B, tkBrush, "붓 (B)"},
    {&TMain::FillBtn, Qt::Key_F, tkFill, "채우기 (F)"},
    {&TMain::SpeedButton3, Qt::Key_R, tkRectangle, "네모 (R)"},
    {&TMain::SpeedButton4, Qt::Key_O, tkEllipse, "동그라미 (O)"},
    {&TMain::SpeedButton5, Qt::Key_L, tkLine, "직선 (L)"},
    {&TMain::SpeedButton7, Qt::Key_E, tkEraser, "지우개 (E)"},
    {&TMain::SpeedButton1, Qt::Key_I, tkPicker, "스포이트 (I)"},
};

} // namespace

// Each letter presses its tool's button, from the window and from the focused layer list;
// the tooltip names the key. The options bar changes with the tool, the canvas never.
TEST_F(ToolKeysTest, EachToolHasItsLetter) {
    const QSize canvas = Main->LayerList->size();
    for (bool fromList : {false, true}) {
        for (const TToolKey& tool : ToolKeys) {
            SCOPED_TRACE(tool.tip);
            TSpeedButton* button = Main.get()->*tool.button;
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(tool.tip));
            Main->ToolType = tool.tool == tkPen ? tkBrush : tkPen;
            if (fromList)
                ASSERT_NO_FATAL_FAILURE(ListKey(tool.key));
            else
                ASSERT_NO_FATAL_FAILURE(Key(tool.key));
            EXPECT_EQ(Main->ToolType, tool.tool);
            EXPECT_TRUE(button->isChecked());
            QApplication::processEvents();
            EXPECT_EQ(Main->LayerList->size(), canvas);
        }
    }
}

// "[" and "]" step the current tool's width through the presets, the bar shows it, the
// brush draws at it and the pointer outlines it.
TEST_F(ToolKeysTest, BracketsStepTheWidthAndTheBrushDrawsAtIt) {
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_B));
    QSpinBox* box = Main->ToolOptionsBar->WidthBox;
    EXPECT_TRUE(box->isVisibleTo(Main->ToolOptionsBar));
    EXPECT_EQ(box->value(), TToolEngine::BrushWidth);
    EXPECT_EQ(box->maximum(), 128);
    EXPECT_EQ(Main->LayerList->cursor().shape(), Qt::BitmapCursor);
    const std::vector<std::pair<Qt::Key, int>> steps = {
        {Qt::Key_BracketRight, 8}, {Qt::Key_BracketRight, 13}, {Qt::Key_BracketLeft, 8},
        {Qt::Key_BracketLeft, 5},  {Qt::Key_BracketLeft, 3},   {Qt::Key_BracketLeft, 2},
        {Qt::Key_BracketLeft, 1},  {Qt::Key_BracketLeft, 1},   {Qt::Key_BracketRight, 2}};
    for (const auto& [key, width] : steps) {
        ASSERT_NO_FATAL_FAILURE(Key(key));
        EXPECT_EQ(Main->ToolEngine.Options().Width(tkBrush), width);
        EXPECT_EQ(box->value(), width);
    }
    EXPECT_EQ(Main->LayerList->cursor().shape(), Qt::CrossCursor) << "below 4 screen pixels";
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_BracketRight));
    ASSERT_EQ(box->value(), 8);
    const QCursor outline = Main->LayerList->cursor();
    EXPECT_EQ(outline.shape(), Qt::BitmapCursor);
    EXPECT_GE(outline.pixmap().width(), 8);
    EXPECT_EQ(outline.hotSpot(),
              QPoint(outline.pixmap().width() / 2, outline.pixmap().height() / 2));

    Main->SetColor(Ink);
    Drag({{50, 40}});
    int across = 0;
    for (int x = 0; x < Main->LayerList->width(); ++x)
        across += Layer(0).Pixel(x, 40) == Ink ? 1 : 0;
    EXPECT_EQ(across, 8) << "an 8-pixel dot";

    // Each tool keeps its own width; the pen's is the design's 1 and shows no outline.
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_P));
    EXPECT_EQ(box->value(), 1);
    EXPECT_EQ(box->maximum(), 64);
    EXPECT_EQ(Main->LayerList->cursor().shape(), Qt::ArrowCursor);
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_E));
    EXPECT_EQ(box->value(), TToolEngine::EraserWidth);
    EXPECT_EQ(box->maximum(), 256);
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_F));
    EXPECT_FALSE(box->isVisibleTo(Main->ToolOptionsBar)) << "the fill has no width";
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_BracketRight));
    EXPECT_EQ(Main->ToolEngine.Options().Width(tkEraser), TToolEngine::EraserWidth);
}

// X swaps the drawing colour with the second one; the right button draws with the second
// colour and the eyedropper's right button picks into it.
TEST_F(ToolKeysTest, XSwapsTheColoursAndTheRightButtonDrawsWithTheSecond) {
    EXPECT_EQ(Main->SecondColorPanel->Color(), clWhite);
    // The options sit in the menu bar, no higher than the menus: the client area keeps the
    // layout's size right below the menu bar.
    EXPECT_EQ(Main->centralWidget()->size(), QSize(607, 380));
    EXPECT_EQ(Main->MainMenu->cornerWidget(Qt::TopRightCorner), Main->ToolOptionsPanel);
    EXPECT_EQ(Main->centralWidget()->y(), Main->MainMenu->height());
    EXPECT_TRUE(Main->SecondColorPanel->isVisible());
    Main->SetColor(Ink);
    Main->SetSecondColor(Paint);
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_X));
    EXPECT_EQ(Main->CurrentColor, Paint);
    EXPECT_EQ(Main->ColorPanel->Color(), Paint);
    EXPECT_EQ(Main->SecondColorPanel->Color(), Ink);
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_X));
    EXPECT_EQ(Main->CurrentColor, Ink);
    EXPECT_EQ(Main->SecondColorPanel->Color(), Paint);

    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_P));
    Drag({{20, 20}, {60, 20}}, Qt::RightButton);
    Drag({{20, 30}, {60, 30}});
    ExpectLayer([](int x, int y) {
        if (x >= 20 && x < 60 && (y == 20 || y == 30))
            return y == 20 ? Paint : Ink;
        return clKeyColor;
    });
    EXPECT_EQ(Main->Document.Stack().History().Count(), 2u) << "one undo step each";
    EXPECT_EQ(Main->CurrentColor, Ink);

    // The selections take no right button: a floating piece stays.
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_S));
    Drag({{10, 10}, {70, 40}}, Qt::RightButton);
    EXPECT_EQ(Main->FloatPart, nullptr);

    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_I));
    Drag({{30, 30}}, Qt::RightButton);
    EXPECT_EQ(Main->SecondColorPanel->Color(), Ink);
    EXPECT_EQ(Main->CurrentColor, Ink);
    Drag({{30, 20}});
    EXPECT_EQ(Main->CurrentColor, Paint);
}

// The bar's style button switches the figures between filled, outlined, and outlined and filled;
// the outline takes the button's colour and the inside the other one.
TEST_F(ToolKeysTest, FigureStylesFromTheBarWithEitherButton) {
    Main->SetColor(Ink);
    Main->SetSecondColor(Paint);
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_R));
    QToolButton* style = Main->ToolOptionsBar->StyleButton;
    ASSERT_TRUE(style->isVisibleTo(Main->ToolOptionsBar));
    EXPECT_EQ(style->toolTip(), TToolOptionsBar::StyleText(fgFilled));
    QTest::mouseClick(style, Qt::LeftButton);
    EXPECT_EQ(Main->ToolEngine.Options().FigureStyle, fgOutlined);
    QTest::mouseClick(style, Qt::LeftButton);
    EXPECT_EQ(Main->ToolEngine.Options().FigureStyle, fgOutlinedFilled);
    EXPECT_EQ(style->toolTip(), TToolOptionsBar::StyleText(fgOutlinedFilled));
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_BracketRight));
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_BracketRight));
    EXPECT_EQ(Main->ToolEngine.Options().Width(tkEllipse), 3);

    Drag({{10, 10}, {40, 30}});
    Drag({{60, 10}, {90, 30}}, Qt::RightButton);
    ExpectLayer([](int x, int y) {
        for (const auto& [left, outline, inside] :
             {std::tuple{10, Ink, Paint}, std::tuple{60, Paint, Ink}}) {
            if (!InBox(x, y, left, 10, left + 30, 30))
                continue;
            return InBox(x, y, left + 3, 13, left + 27, 27) ? inside : outline;
        }
        return clKeyColor;
    });
    QTest::mouseClick(style, Qt::LeftButton);
    EXPECT_EQ(Main->ToolEngine.Options().FigureStyle, fgFilled);
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_P));
    EXPECT_FALSE(style->isVisibleTo(Main->ToolOptionsBar));
}

// Shift held with the mouse: a square, and a pen click joined to the last stroke.
TEST_F(ToolKeysTest, ShiftMakesASquareAndJoinsThePenToItsLastStroke) {
    Main->SetColor(Ink);
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_R));
    Drag({{10, 10}, {30, 60}, {50, 30}}, Qt::LeftButton, Qt::ShiftModifier);
    ExpectLayer([](int x, int y) { return InBox(x, y, 10, 10, 50, 50) ? Ink : clKeyColor; });
    Layer(0).Clear();

    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_P));
    Drag({{20, 80}, {60, 80}});
    Drag({{60, 120}}, Qt::LeftButton, Qt::ShiftModifier);
    ExpectLayer([](int x, int y) {
        return (y == 80 && x >= 20 && x < 60) || (x == 60 && y >= 80 && y < 120) ? Ink : clKeyColor;
    });
}

// Over a spot that no visible layer covers the eyedropper keeps the colour and says so.
TEST_F(ToolKeysTest, EyedropperOverAHoleKeepsTheColourAndSaysSo) {
    FillArea(Layer(0).GetCanvas(), {10, 10, 20, 20}, Paint);
    Main->SetColor(Ink);
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_I));
    Drag({{100, 100}});
    EXPECT_EQ(Main->CurrentColor, Ink);
    EXPECT_TRUE(Main->NoteLabel->isVisible());
    EXPECT_EQ(Main->NoteLabel->text(), QStringLiteral("이곳에는 색이 없습니다"));
    Drag({{15, 15}});
    EXPECT_EQ(Main->CurrentColor, Paint);
    EXPECT_FALSE(Main->NoteLabel->isVisible());
}

// Keys typed into a text field are text: the layer list's rename editor and the width box
// take them, and a dialog keeps them to itself.
TEST_F(ToolKeysTest, KeysLeaveTextFieldsAndDialogsAlone) {
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_B));
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_F2));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, static_cast<QWidget*>(Main->LayerListBox));
    ASSERT_NE(editor, nullptr);
    for (Qt::Key key : {Qt::Key_P, Qt::Key_X, Qt::Key_BracketRight})
        QTest::keyClick(editor, key);
    EXPECT_EQ(Main->ToolType, tkBrush);
    EXPECT_EQ(Main->ToolEngine.Options().Width(tkBrush), TToolEngine::BrushWidth);
    EXPECT_EQ(Main->CurrentColor, clBlack);
    QTest::keyClick(editor, Qt::Key_Escape);

    QSpinBox* box = Main->ToolOptionsBar->WidthBox;
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus());
    box->selectAll();
    for (Qt::Key key : {Qt::Key_E, Qt::Key_4, Qt::Key_0, Qt::Key_BracketLeft})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(Main->ToolType, tkBrush);
    EXPECT_EQ(Main->ToolEngine.Options().Width(tkBrush), 40) << "the width typed in";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(box->hasFocus()) << "Return hands the keys back";
    QTest::keyClick(Main.get(), Qt::Key_P);
    EXPECT_EQ(Main->ToolType, tkPen);

    bool answered = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr)
            return;
        QTest::keyClick(dialog, Qt::Key_E);
        QTest::keyClick(dialog, Qt::Key_X);
        answered = true;
        dialog->close();
    });
    QTest::mouseClick(Main->ColorPanel, Qt::LeftButton);
    EXPECT_TRUE(answered);
    EXPECT_EQ(Main->ToolType, tkPen);
    EXPECT_EQ(Main->SecondColorPanel->Color(), clWhite);
}
