// The window's side of the tools: the tool buttons, the colour swatch and its dialog, and the
// canvas's mouse events reaching the tool engine, with the floating piece, the colour panel
// and the window's coordinates the engine hands back to. What each tool does to the pixels
// is tested on the document alone (tests/tools).

#include "WidgetDriver.h"

#include "PixelAssert.h"
#include "controls/TColorPanel.h"
#include "controls/TSpeedButton.h"
#include "views/ImagePart.h"

#include <QCheckBox>
#include <QTest>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Paint = RGB(0x20, 0xA0, 0x40);

using ToolButton = TSpeedButton* TMain::*;

// The box is half-open: left and top belong to it, right and bottom do not. A figure dragged from
// (10, 10) to (30, 30) is therefore expected on pixels 10 to 29 both ways, 20 by 20.
bool InBox(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

// Builds the per-pixel rule for ExpectLayer. The default rest is what the tests expect where
// nothing was painted; the cut tests pass clKeyColor as the ink and Paint as the rest to describe
// a hole in a full layer.
TColor Either(bool painted, TColor ink, TColor rest = clKeyColor) {
    return painted ? ink : rest;
}

class ToolsTest : public MainWindowTest {
protected:
    void Gesture(const std::vector<QPoint>& points) { Mouse.Gesture(Main->LayerList, points); }

    static TImageLayer& Layer(int index) { return *Main->Document.Stack().GetLayer(index); }
    static TImageLayer& WorkLayer() { return Main->Document.Stack().WorkLayer(); }
    static int W() { return Main->LayerList->width(); }
    static int H() { return Main->LayerList->height(); }

    // The rule is asked about the whole layer, so a stray pixel outside the expected figure fails
    // the check as well as a missing one inside it.
    static void ExpectLayer(int index, const TPixelRule& expected) {
        EXPECT_TRUE(PixelsAre(*Layer(index).ToBitmap(), expected)) << "layer " << index;
    }

    // The state expected between gestures: the drawing flag is down and the work layer is both
    // hidden and back to the key colour. A hidden layer with leftovers would still fail.
    static void ExpectIdle() {
        EXPECT_FALSE(Main->Drawing);
        EXPECT_FALSE(WorkLayer().Visible());
        EXPECT_TRUE(PixelsAre(*WorkLayer().ToBitmap(), clKeyColor)) << "the work layer";
    }

    // Layer 0 full of Paint, with a rectangle selection lifted (and cut out) at rect.
    void LiftPiece(QRect rect) {
        // The layer is filled first because a cut out of an empty layer would leave no visible
        // hole to check.
        FillArea(Layer(0).GetCanvas(), Main->LayerList->ClientRect(), Paint);
        // The click toggles the box, so this relies on it being unchecked beforehand; the
        // assertion below stops a second call in the same window from silently turning the cut
        // off.
        QTest::mouseClick(Main->AutoCutCheckBox, Qt::LeftButton);
        ASSERT_TRUE(Main->AutoCutCheckBox->isChecked());
        Choose(&TMain::RectSelectBtn);
        // QRect::bottomRight() is the last pixel inside, while the drag has to end one past it.
        // For {10, 20, 30, 30} it gives (39, 49), so the drag ends at (40, 50) and the piece comes
        // out 30 by 30.
        Gesture({rect.topLeft(), rect.bottomRight() + QPoint(1, 1)});
        ASSERT_NE(Main->FloatPart, nullptr);
        ASSERT_EQ(Main->FloatPart->geometry(), rect);
    }

    // Makes the current index name no layer, as a deleted top layer leaves it.
    static void LoseCurrentLayer() {
        // Relies on the stack holding just layer 0: the new layer becomes index 1, is made current
        // and is deleted, while the item index stays at 1. A fatal failure here returns only from
        // this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        Main->Document.Stack().AddLayer();
        Main->Document.Stack().SetItemIndex(1);
        Main->Document.Stack().DeleteLayer(1);
        ASSERT_EQ(Main->Document.Stack().GetLayer(Main->Document.Stack().ItemIndex()), nullptr);
    }
};

// Points far beyond the control: the mouse grab delivers them, the engine clamps them.
constexpr int Far = 100000;

TEST_F(ToolsTest, ToolButtonsSelectTheirTool) {
    const std::vector<std::pair<ToolButton, std::uint8_t>> buttons = {
        {&TMain::RectSelectBtn, tkRectSelect},
        {&TMain::SpeedButton6, tkFreeSelect},
        {&TMain::PenBtn, tkPen},
        {&TMain::SpeedButton2, tkBrush},
        {&TMain::FillBtn, tkFill},
        {&TMain::SpeedButton3, tkRectangle},
        {&TMain::SpeedButton4, tkEllipse},
        {&TMain::SpeedButton5, tkLine},
        {&TMain::SpeedButton7, tkEraser},
        {&TMain::SpeedButton1, tkPicker}};
    for (const auto& [button, tool] : buttons) {
        Choose(button);
        EXPECT_EQ(Main->ToolType, tool);
        // A click on the button that is down selects it again.
        Main->ToolType = 0;
        // ToolType was zeroed behind the button's back, so the tool can only return if a click on
        // an already pressed button still runs its handler.
        Choose(button);
        EXPECT_EQ(Main->ToolType, tool);
    }
}

// The eyedropper picks the layers' colour, never the checkerboard: over a spot no layer
// covers the colour stays.
TEST_F(ToolsTest, EyedropperPicksTheLayersAndFollowsThePointer) {
    FillArea(Layer(0).GetCanvas(), {20, 0, 30, 10}, Paint);
    Main->SetColor(Ink);
    Choose(&TMain::SpeedButton1);
    Mouse.Press(Main->LayerList, {1, 1});
    EXPECT_EQ(Main->CurrentColor, Ink);
    Mouse.Move(Main->LayerList, {25, 5});
    EXPECT_EQ(Main->CurrentColor, Paint);
    // This point lies outside the painted box, whose columns are 20 to 29, so the move finds no
    // colour and must keep the one picked just before.
    Mouse.Move(Main->LayerList, {5, 1});
    EXPECT_EQ(Main->CurrentColor, Paint);
    Mouse.Move(Main->LayerList, {25, 5});
    // One past the right edge there is no pixel: the colour stays.
    Mouse.Move(Main->LayerList, {Far, 5});
    EXPECT_EQ(Main->CurrentColor, Paint);
    Mouse.Release(Main->LayerList, {Far, 5});
    EXPECT_EQ(Main->CurrentColor, Paint);
    EXPECT_EQ(Main->ColorPanel->Color(), Paint);
    ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 20, 0, 30, 10), Paint); });
    ExpectIdle();
}

struct SelectionCase {
    const char* name;
    ToolButton tool;
    // A callable rather than a list, because W() and H() must be read from the window opened for
    // this case and not while the table is being built.
    std::function<std::vector<QPoint>()> gesture;
    std::function<QRect()> piece; // empty: nothing lifted
};

// The lifted area lands in the floating piece at its place over the canvas; points past the
// edges are clamped to the canvas the window shows.
TEST_F(ToolsTest, SelectionsLiftTheSpannedArea) {
    // In the first case only the press (40, 50) and the last point (10, 20) span the piece, and
    // passing through (70, 80) does not widen it. The free-form piece includes its outermost
    // points: x from 15 to 45 is 31 wide and y from 25 to 70 is 46 high.
    const std::vector<SelectionCase> cases = {
        {"rectangle dragged up and left", &TMain::RectSelectBtn,
         [] {
             return std::vector<QPoint>{{40, 50}, {70, 80}, {10, 20}};
         },
         [] { return QRect(10, 20, 30, 30); }},
        {"rectangle click", &TMain::RectSelectBtn,
         [] {
             return std::vector<QPoint>{{10, 20}};
         },
         [] { return QRect(); }},
        {"rectangle past the right and bottom edges", &TMain::RectSelectBtn,
         [] {
             return std::vector<QPoint>{{W() - 10, H() - 5}, {Far, Far}};
         },
         [] { return QRect(W() - 10, H() - 5, 10, 5); }},
        {"free-form outline", &TMain::SpeedButton6,
         [] {
             return std::vector<QPoint>{{15, 25}, {45, 25}, {45, 55}, {30, 70}};
         },
         [] { return QRect(15, 25, 31, 46); }},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window per case keeps a piece lifted by one case from satisfying or spoiling the
        // checks of the next.
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        FillArea(Layer(0).GetCanvas(), Main->LayerList->ClientRect(), Paint);
        Choose(c.tool);
        Gesture(c.gesture());
        const QRect piece = c.piece();
        if (piece.isNull()) {
            EXPECT_EQ(Main->FloatPart, nullptr);
        } else {
            ASSERT_NE(Main->FloatPart, nullptr);
            EXPECT_EQ(Main->FloatPart->geometry(), piece);
        }
        // Without "오리기" the layer keeps its pixels.
        ExpectLayer(0, [](int, int) { return Paint; });
        ExpectIdle();
    }
}

TEST_F(ToolsTest, CutSelectionLeavesAHoleThatALaterPressDoesNotFill) {
    ASSERT_NO_FATAL_FAILURE(LiftPiece({10, 20, 30, 30}));
    const auto hole = [](int x, int y) {
        return Either(InBox(x, y, 10, 20, 40, 50), clKeyColor, Paint);
    };
    ExpectLayer(0, hole);

    // Right and middle presses start nothing and the piece stays.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        Mouse.Press(Main->LayerList, {100, 100}, button);
        EXPECT_FALSE(Main->Drawing);
        Mouse.Move(Main->LayerList, {120, 120});
        Mouse.Release(Main->LayerList, {120, 120}, button);
        EXPECT_NE(Main->FloatPart, nullptr);
    }

    // A left press discards the piece without pasting it, though the line click paints
    // nothing.
    Choose(&TMain::SpeedButton5);
    // A line click is used because it paints nothing itself: if the hole is unchanged afterwards,
    // the piece was not pasted back into it.
    Gesture({{100, 100}});
    EXPECT_EQ(Main->FloatPart, nullptr);
    ExpectLayer(0, hole);
    ExpectIdle();
}

TEST_F(ToolsTest, AnyReleaseEndsTheGestureAndTheLaterLeftReleaseDoesNothing) {
    Main->SetColor(Ink);
    Choose(&TMain::SpeedButton3);
    Mouse.Press(Main->LayerList, {10, 10});
    Mouse.Move(Main->LayerList, {30, 30});
    // The left button's gesture is still running here. The second press must neither end nor
    // restart it, but the right button's release then completes the rectangle at (30, 30), so the
    // move to (60, 60) must not enlarge it.
    Mouse.Press(Main->LayerList, {30, 30}, Qt::RightButton);
    EXPECT_TRUE(Main->Drawing);
    Mouse.Release(Main->LayerList, {30, 30}, Qt::RightButton);
    ExpectIdle();
    Mouse.Move(Main->LayerList, {60, 60});
    Mouse.Release(Main->LayerList, {60, 60});
    ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 10, 10, 30, 30), Ink); });
    ExpectIdle();
}

TEST_F(ToolsTest, AGrabTakenAwayEndsTheGestureAtTheTopLeftCorner) {
    Main->SetColor(Ink);
    Choose(&TMain::PenBtn);
    Mouse.Press(Main->LayerList, {30, 40});
    Mouse.Move(Main->LayerList, {50, 40});
    Main->LayerList->CancelMouseMode();
    // The stroke stops at column 49, one short of the last move, and no line runs from there to
    // the corner where the gesture is ended.
    ExpectLayer(0, [](int x, int y) { return Either(y == 40 && x >= 30 && x <= 49, Ink); });
    ExpectIdle();

    FillArea(Layer(0).GetCanvas(), Main->LayerList->ClientRect(), Paint);
    Choose(&TMain::RectSelectBtn);
    Mouse.Press(Main->LayerList, {30, 40});
    Mouse.Move(Main->LayerList, {50, 60});
    Main->LayerList->CancelMouseMode();
    ASSERT_NE(Main->FloatPart, nullptr);
    // The end point is (0, 0) instead of the last move at (50, 60), so the selection spans from
    // the corner to the press at (30, 40).
    EXPECT_EQ(Main->FloatPart->geometry(), QRect(0, 0, 30, 40));
    ExpectIdle();
}

TEST_F(ToolsTest, AnotherWindowTakingActivationEndsTheGesture) {
    // The window has to be active first; otherwise showing the other one would take no activation
    // away and nothing would end the gesture.
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get(), 60000));
    Main->SetColor(Ink);
    Choose(&TMain::SpeedButton3);
    Mouse.Press(Main->LayerList, {30, 40});
    Mouse.Move(Main->LayerList, {50, 60});

    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 60000));
    ExpectIdle();
    // Unlike a cancelled grab, losing activation finishes the figure at the last move: the box
    // runs from the press (30, 40) to (50, 60), not back to the corner.
    ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 30, 40, 50, 60), Ink); });
    Mouse.Release(Main->LayerList, {50, 60});
    ExpectIdle();
}

TEST_F(ToolsTest, WithoutACurrentLayerNoGestureStarts) {
    // The piece has to be lifted before the current layer is lost, since afterwards no gesture
    // starts and nothing could be lifted.
    ASSERT_NO_FATAL_FAILURE(LiftPiece({10, 20, 30, 30}));
    const TImagePart* piece = Main->FloatPart;
    ASSERT_NO_FATAL_FAILURE(LoseCurrentLayer());
    Main->SetColor(Ink);
    const auto hole = [](int x, int y) {
        return Either(InBox(x, y, 10, 20, 40, 50), clKeyColor, Paint);
    };
    for (ToolButton tool :
         {&TMain::RectSelectBtn, &TMain::SpeedButton6, &TMain::PenBtn, &TMain::SpeedButton2,
          &TMain::FillBtn, &TMain::SpeedButton3, &TMain::SpeedButton4, &TMain::SpeedButton5,
          &TMain::SpeedButton7, &TMain::SpeedButton1}) {
        SCOPED_TRACE((Main.get()->*tool)->text().toStdString());
        Choose(tool);
        Mouse.Press(Main->LayerList, {100, 100});
        EXPECT_FALSE(Main->Drawing);
        Mouse.Move(Main->LayerList, {150, 120});
        Mouse.Release(Main->LayerList, {150, 120});
        // Comparing with the saved pointer shows that the same piece survived, not a new one
        // lifted by a selection tool. With a current layer, a left press would have discarded it.
        EXPECT_EQ(Main->FloatPart, piece);
        EXPECT_EQ(Main->CurrentColor, Ink);
        ExpectLayer(0, hole);
        ExpectIdle();
    }
}

struct DialogStep {
    const char* name;
    TColor choose;
    bool accept;
    // The steps share one window, so this is the colour the previous step left on the panel.
    TColor opensOn;
    TColor panel;
    TColor current;
};

TEST_F(ToolsTest, ColorPanelChoosesTheDrawingColourThroughTheDialog) {
    // The panel and the drawing colour part only for the key colour: the panel shows clKeyColor
    // while CurrentColor becomes clBlack. The last step then expects the dialog to open on
    // clKeyColor, which shows that it starts from the panel and not from the drawing colour.
    const std::vector<DialogStep> steps = {
        {"a colour is chosen", Ink, true, clBlack, Ink, Ink},
        {"the dialog is cancelled", Paint, false, Ink, Ink, Ink},
        {"the key colour is chosen", clKeyColor, true, Ink, clKeyColor, clBlack},
        {"the dialog opens on the key colour", clWhite, true, clKeyColor, clWhite, clWhite},
    };
    for (const DialogStep& step : steps) {
        SCOPED_TRACE(step.name);
        // The answer is prepared before the click, because the dialog is modal and has to be
        // answered while the click is still being handled.
        TModalDriver user({TModalAnswer::Choose(step.choose, step.accept)});
        ASSERT_TRUE(user.Run([&] { QTest::mouseClick(Main->ColorPanel, Qt::LeftButton); }));
        EXPECT_EQ(user.Seen()[0].Colour, step.opensOn);
        EXPECT_EQ(Main->ColorPanel->Color(), step.panel);
        EXPECT_EQ(Main->CurrentColor, step.current);
    }
}

TEST_F(ToolsTest, KeyColourOnTheSwatchDrawsBlack) {
    Main->SetColor(clKeyColor);
    EXPECT_EQ(Main->ColorPanel->Color(), clKeyColor);
    Choose(&TMain::SpeedButton3);
    Gesture({{10, 10}, {20, 20}});
    // Since clKeyColor is also what an unpainted pixel reads, drawing with it would look like no
    // figure at all; the rule expects black on pixels 10 to 19 both ways.
    ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 10, 10, 20, 20), clBlack); });
}

} // namespace
