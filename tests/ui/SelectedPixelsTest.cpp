// The selected pixels through the real window: the magic wand's button, key and options, the
// selection modes with their keys, status bar text and pointer, 선택 해제 and 선택 반전,
// Delete, copy and cut, the drag that moves the selection, the drawing tools kept inside it,
// and the marching outline.

#include "WidgetDriver.h"

#include "PixelAssert.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "tools/ToolEngine.h"
#include "views/ImagePart.h"
#include "window/ToolOptionsBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <string>
#include <vector>

namespace {

// The rest of the layer is clKeyColor, so a test meets three kinds of pixel: Ink, Near and
// transparent.
constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Near = RGB(0xC0, 0x60, 0x50); // 32 from Ink in blue
// Right and Bottom are exclusive, so x = 40 is NearBox's first column. The boxes touch there,
// which lets a wand started in Ink spread into Near once the tolerance reaches 32.
const TRect InkBox{10, 10, 40, 30};
const TRect NearBox{40, 10, 60, 30};

// Starts with both boxes painted on layer 0 and no selection. The mouse helpers send events
// straight to the canvas view, so a test can hold keys during a drag and look at the state between
// two events.
class SelectedPixelsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        TTileCanvas& canvas = Layer().GetCanvas();
        canvas.Brush.SetColor(Ink);
        canvas.FillRect(InkBox);
        canvas.Brush.SetColor(Near);
        canvas.FillRect(NearBox);
        // Steps() then counts what the test itself does, and the expected totals can be written as
        // plain numbers.
        Main->Document.Stack().History().Clear();
    }

    static TImageLayer& Layer() { return *Main->Document.Stack().GetLayer(0); }
    // Null when nothing is selected, so a test checks for that before calling Contains where the
    // selection may be gone.
    static const TSelectionMask* Mask() { return Main->Document.Mask(); }
    static std::size_t Steps() { return Main->Document.Stack().History().Count(); }
    // Whether exactly the pixels of rect are selected.
    static bool Selects(const TRect& rect) {
        // A missing mask matches just an empty rect. Otherwise the comparison runs both ways over
        // the whole picture: a selected pixel outside rect fails it as surely as an unselected one
        // inside. Any part of rect beyond the picture is not looked at.
        const TSelectionMask* mask = Mask();
        if (mask == nullptr)
            return rect.IsEmpty();
        const TRect picture = Main->Document.Stack().PictureRect();
        for (int y = 0; y < picture.Bottom; ++y)
            for (int x = 0; x < picture.Right; ++x)
                if (mask->Contains(x, y) != rect.Contains(x, y))
                    return false;
        return true;
    }

    // Mouse input on the canvas with keys held.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers) {
        QWidget* view = Main->LayerList;
        const QPointF local(at);
        // Qt names the button that changed apart from the buttons held. A move changes none, so it
        // reports NoButton here while held still says that the left button is down.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, view->mapToGlobal(local), button, held, modifiers);
        // sendEvent returns after the event has been handled, so the caller can check the result
        // on its next line.
        QApplication::sendEvent(view, &event);
    }
    // Presses at the first point, moves through the rest and releases at the last. points must not
    // be empty, since front() and back() need an element. The release passes NoButton as held
    // because the left button has just gone up.
    void Drag(const std::vector<QPoint>& points, Qt::KeyboardModifiers modifiers = {}) {
        Send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton, modifiers);
        for (std::size_t i = 1; i < points.size(); ++i)
            Send(QEvent::MouseMove, points[i], Qt::LeftButton, modifiers);
        Send(QEvent::MouseButtonRelease, points.back(), Qt::NoButton, modifiers);
    }
    // With a single point the loop in Drag sends no move: the press and the release come at the
    // same place.
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = {}) { Drag({at}, modifiers); }
};

} // namespace

TEST_F(SelectedPixelsTest, TheWandHasItsButtonKeyAndOptions) {
    EXPECT_EQ(Main->WandBtn->text(), "요술봉");
    EXPECT_EQ(Main->WandBtn->toolTip(), "요술봉 (W)");
    EXPECT_EQ(Main->WandBtn->Tag, tkWand);
    TToolOptionsBar& bar = *Main->ToolOptionsBar;
    // isVisibleTo asks whether the box itself is hidden within the bar, whatever the state of the
    // bar's parents.
    EXPECT_FALSE(bar.ToleranceBox->isVisibleTo(&bar)) << "only the wand has them";
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_W));
    EXPECT_EQ(Main->ToolType, tkWand);
    EXPECT_TRUE(Main->WandBtn->isChecked());
    EXPECT_TRUE(bar.ToleranceBox->isVisible());
    EXPECT_EQ(bar.ToleranceBox->minimum(), 0);
    EXPECT_EQ(bar.ToleranceBox->maximum(), 255);
    EXPECT_EQ(bar.ToleranceBox->value(), 0);
    EXPECT_EQ(bar.WandGlobalBox->text(), "모든 같은 색");
    EXPECT_EQ(bar.WandVisibleBox->text(), "보이는 그림에서");

    // At tolerance 0 the pick stops at x = 40, where Near differs from Ink by 32.
    Click({20, 20});
    EXPECT_TRUE(Selects(InkBox)) << "the exact colour at the start";
    EXPECT_EQ(Steps(), 1u);
    EXPECT_TRUE(Main->FloatPart == nullptr) << "nothing is lifted";

    bar.ToleranceBox->setValue(40);
    EXPECT_EQ(Main->ToolEngine.Options().WandTolerance, 40);
    // A plain click replaces the Ink selection. Even at tolerance 40 the transparent pixels do not
    // run into the painted boxes.
    Click({5, 5});
    EXPECT_FALSE(Mask()->Contains(20, 20)) << "the transparency alone";
    EXPECT_TRUE(Mask()->Contains(5, 5));
    Click({15, 15}, Qt::ShiftModifier);
    EXPECT_TRUE(Mask()->Contains(50, 20)) << "Near is within 40 of Ink";
    EXPECT_TRUE(Mask()->Contains(5, 5)) << "Shift added to the selection";
    // One step for each of the three clicks, the replacing and the adding ones alike.
    EXPECT_EQ(Steps(), 3u);

    // Everywhere: a second Ink area apart from the first.
    Layer().GetCanvas().Brush.SetColor(Ink);
    Layer().GetCanvas().FillRect({100, 100, 110, 105});
    QTest::mouseClick(bar.WandGlobalBox, Qt::LeftButton);
    EXPECT_TRUE(Main->ToolEngine.Options().WandGlobal);
    bar.ToleranceBox->setValue(0);
    // The old selection covers (105, 102), which was transparent when it was picked. Deselecting
    // first makes the click a fresh pick, as a press inside a selection can begin a move.
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_D, Qt::ControlModifier));
    Click({105, 102});
    EXPECT_TRUE(Mask()->Contains(20, 20));
    EXPECT_TRUE(Mask()->Contains(105, 102));
    EXPECT_FALSE(Mask()->Contains(50, 20));

    // On the visible picture: a layer above covers part of the Ink.
    QTest::mouseClick(bar.WandGlobalBox, Qt::LeftButton);
    // The click before this one switched the global option off again, so the pick is contiguous
    // and the second Ink area stays out of the result.
    QTest::mouseClick(bar.WandVisibleBox, Qt::LeftButton);
    EXPECT_TRUE(Main->ToolEngine.Options().WandVisible);
    ASSERT_EQ(Main->Document.Stack().AddLayer(), 1);
    TTileCanvas& upper = Main->Document.Stack().GetLayer(1)->GetCanvas();
    upper.Brush.SetColor(Near);
    upper.FillRect({10, 10, 25, 30});
    // Back to the lower layer, whose own pixels are Ink over the whole of InkBox. Only a wand that
    // reads the visible picture stops at x = 25, where the upper layer's Near ends.
    Main->Document.Stack().SetItemIndex(0);
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_D, Qt::ControlModifier));
    Click({30, 20});
    EXPECT_TRUE(Selects({25, 10, 40, 30}));
}

// Builds one selection step by step, each drag working on what the drag before it left, so the
// order of the drags matters.
TEST_F(SelectedPixelsTest, ModifiersAddSubtractAndIntersectAndShowTheirMode) {
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_S));
    const size_t none = Steps();
    // With nothing selected yet, adding gives just the new rectangle. The modifier also keeps the
    // drag from lifting a floating piece, as a plain drag outside a selection does.
    Drag({{10, 10}, {30, 30}}, Qt::ShiftModifier);
    EXPECT_TRUE(Selects({10, 10, 30, 30}));
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_EQ(Steps(), none + 1);
    EXPECT_EQ(Main->SelectModeLabel->text(), "선택에 더하기");
    EXPECT_EQ(Main->LayerList->cursor().shape(), Qt::BitmapCursor);

    // Takes x 20 to 29 away from a selection that spans 10 to 29, which leaves 10 to 19.
    Drag({{20, 10}, {30, 30}}, Qt::AltModifier);
    EXPECT_TRUE(Selects({10, 10, 20, 30}));
    EXPECT_EQ(Main->SelectModeLabel->text(), "선택에서 빼기");
    Drag({{15, 10}, {40, 30}}, Qt::ControlModifier);
    EXPECT_TRUE(Selects({10, 10, 15, 30})) << "Ctrl subtracts as Alt does";
    // The selection is now L-shaped: {10, 10, 15, 30} joined with {10, 20, 40, 40}. Crossing it
    // with {12, 15, 40, 40} keeps (12, 15) from the upright and (39, 39) from the block, and drops
    // a point that lies in one of the two alone.
    Drag({{10, 20}, {40, 40}}, Qt::ShiftModifier);
    Drag({{12, 15}, {40, 40}}, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(Main->SelectModeLabel->text(), "선택과 겹치는 곳");
    EXPECT_TRUE(Mask()->Contains(12, 15));
    EXPECT_TRUE(Mask()->Contains(39, 39));
    EXPECT_FALSE(Mask()->Contains(20, 15)) << "in the new rectangle only";
    EXPECT_FALSE(Mask()->Contains(11, 25)) << "in the old selection only";

    // The free-form tool takes part; the keys alone show the mode before any press.
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_A));
    // A move without keys clears the mode that the last drag left showing, so the label below can
    // change through the key events alone.
    Send(QEvent::MouseMove, {50, 50}, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(Main->SelectModeLabel->text(), "");
    EXPECT_NE(Main->LayerList->cursor().shape(), Qt::BitmapCursor);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(Main->LayerListBox, &press);
    EXPECT_EQ(Main->SelectModeLabel->text(), "선택에 더하기");
    // The event still lists Shift among its modifiers. The label has to follow the key that went
    // up, or it would stay on the adding mode.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(Main->LayerListBox, &release);
    EXPECT_EQ(Main->SelectModeLabel->text(), "") << "Shift let go, whatever the event says";
    // (60, 55) lies in the new outline and (20, 20) in what the intersection left, so finding both
    // shows that the shape was added.
    Drag({{50, 50}, {70, 50}, {70, 60}, {50, 60}}, Qt::ShiftModifier);
    EXPECT_TRUE(Mask()->Contains(60, 55));
    EXPECT_TRUE(Mask()->Contains(20, 20));
    EXPECT_EQ(Main->FloatPart, nullptr);

    // The drawing tools show no mode.
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_P));
    Send(QEvent::MouseMove, {50, 50}, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(Main->SelectModeLabel->text(), "");
}

// Runs the commands by key first, then by menu action, and counts a selection change as an undo
// step like any other.
TEST_F(SelectedPixelsTest, DeselectAndInvertAreEditMenuItemsWithTheirKeysAndUndoSteps) {
    EXPECT_EQ(Main->M_SelectNone->text(), "선택 해제");
    EXPECT_EQ(Main->M_SelectNone->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    EXPECT_EQ(Main->M_InvertSelection->text(), "선택 반전");
    EXPECT_EQ(Main->M_InvertSelection->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_W));
    Click({20, 20});
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_NE(Mask(), nullptr);
    EXPECT_FALSE(Mask()->Contains(20, 20));
    EXPECT_TRUE(Mask()->Contains(5, 5));
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_D, Qt::ControlModifier));
    EXPECT_EQ(Mask(), nullptr);
    // The wand's click, the inversion and the deselection.
    EXPECT_EQ(Steps(), 3u);
    // Ctrl+Z brings a lost selection back, a step at a time.
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_Z, Qt::ControlModifier));
    ASSERT_NE(Mask(), nullptr);
    EXPECT_TRUE(Mask()->Contains(5, 5));
    // Undo brought back the inverted mask, so inverting once more must give exactly the box the
    // wand picked.
    Main->M_InvertSelection->trigger();
    EXPECT_TRUE(Selects(InkBox));
    Main->M_SelectNone->trigger();
    EXPECT_EQ(Mask(), nullptr);
}

// The selection straddles the border at x = 40: ten columns of Ink and ten of Near, five rows
// high.
TEST_F(SelectedPixelsTest, DeleteCopyAndCutTakeTheSelectedPixels) {
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_S));
    Drag({{30, 20}, {50, 25}}, Qt::ShiftModifier);
    const std::size_t steps = Steps();

    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_C, Qt::ControlModifier));
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(20, 5));
    EXPECT_EQ(copied.pixelColor(0, 0), QColor(0xC0, 0x60, 0x30));
    // Pixel (19, 4) of the copy is (49, 24) on the layer, the last selected one, which lies in
    // NearBox.
    EXPECT_EQ(copied.pixelColor(19, 4), QColor(0xC0, 0x60, 0x50));
    EXPECT_EQ(Steps(), steps) << "a copy changes nothing";

    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_Delete));
    // The deleted rectangle is tested first because it overlaps both boxes; tested later, its
    // pixels would be expected to keep their colour.
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), [](int x, int y) {
        return TRect{30, 20, 50, 25}.Contains(x, y) ? clKeyColor
               : InkBox.Contains(x, y)              ? Ink
               : NearBox.Contains(x, y)             ? Near
                                                    : clKeyColor;
    }));
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(Layer().Pixel(30, 20), Ink);
    EXPECT_NE(Mask(), nullptr);

    // The clipboard still holds the 20 x 5 image from the copy. Without clearing it, the size
    // check would pass even if the cut put nothing there.
    QGuiApplication::clipboard()->clear();
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_X, Qt::ControlModifier));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(20, 5));
    EXPECT_EQ(Layer().Pixel(30, 20), clKeyColor);
    // The column just left of the selection keeps its colour, so the cut ends at the edge.
    EXPECT_EQ(Layer().Pixel(29, 20), Ink);
    EXPECT_EQ(Main->FloatPart, nullptr);
}

// Dragged inside the selection, the selected pixels move with the pointer, land at the
// release and stay selected there, so they can be dragged again; Ctrl+Z takes a move back.
TEST_F(SelectedPixelsTest, DraggingInsideTheSelectionMovesItAndItStays) {
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_W));
    Click({20, 20});
    Main->AutoCutCheckBox->setChecked(true);
    const std::size_t steps = Steps();
    Send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, {});
    Send(QEvent::MouseMove, {25, 22}, Qt::LeftButton, {});
    ASSERT_NE(Main->FloatPart, nullptr) << "lifted at the first move";
    Send(QEvent::MouseMove, {30, 25}, Qt::LeftButton, {});
    // The pointer has gone from (20, 20) to (30, 25), so the box's corner moves by the same (10,
    // 5), from (10, 10) to (20, 15).
    EXPECT_EQ(Main->Document.Selection()->Position(), (TPoint{20, 15}));
    Send(QEvent::MouseButtonRelease, {30, 25}, Qt::NoButton, {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(Selects({20, 15, 50, 35}));
    // The order of the cases is the order of layering: the landed Ink covers Near where they
    // overlap, x 40 to 49 and y 15 to 29, and the part of the old box it does not cover is left
    // transparent.
    const auto moved = [](int x, int y) {
        return TRect{20, 15, 50, 35}.Contains(x, y) ? Ink
               : InkBox.Contains(x, y)              ? clKeyColor
               : NearBox.Contains(x, y)             ? Near
                                                    : clKeyColor;
    };
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), moved));
    // Lifting and landing count together as a single undo step.
    EXPECT_EQ(Steps(), steps + 1);

    // Again, with the rectangle tool, from where it landed.
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_S));
    // Starts inside the landed selection, so the rectangle tool moves it by (10, 10) instead of
    // drawing a new rectangle.
    Drag({{45, 30}, {55, 40}});
    EXPECT_TRUE(Selects({30, 25, 60, 45}));
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_TRUE(Selects({20, 15, 50, 35}));
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), moved));

    // A drag outside the selection makes a new one, lifted as ever.
    Drag({{100, 100}, {120, 110}});
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_EQ(Mask(), nullptr);
}

// Selects a band from x = 20 to 29 that crosses the Ink and the empty area below it, then fills
// and draws across it from outside.
TEST_F(SelectedPixelsTest, DrawingToolsKeepInsideTheSelection) {
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_S));
    Drag({{20, 0}, {30, 200}}, Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_F));
    Main->SetColor(clBlack);
    // The click is on Ink but left of the band. The fill still reaches the Ink inside the band,
    // and the clicked pixel itself keeps its colour.
    Click({15, 15});
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), [](int x, int y) {
        if (InkBox.Contains(x, y))
            return x >= 20 && x < 30 ? clBlack : Ink;
        return NearBox.Contains(x, y) ? Near : clKeyColor;
    }));
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_P));
    // The line starts and ends outside the band, and just the ten pixels that cross it may turn
    // black.
    Drag({{0, 50}, {100, 50}});
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(Layer().Pixel(x, 50), x >= 20 && x < 30 ? clBlack : clKeyColor) << x;
}

// The outline is drawn on the selected pixels' edge in black and white, and its dashes move.
TEST_F(SelectedPixelsTest, TheOutlineMarchesInBlackAndWhite) {
    EXPECT_FALSE(Main->LayerList->AntsMarching());
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_W));
    Click({20, 20});
    EXPECT_TRUE(Main->LayerList->AntsMarching());
    // Reads the top row of InkBox as the screen shows it, 30 pixels from x = 10 to 39. Ink showing
    // through anywhere in it would make the black and white counts fall short of the row's size.
    const auto edge = [] {
        const std::unique_ptr<TBitmap> screen = ScreenPicture(Main->LayerList);
        std::vector<TColor> row;
        for (int x = InkBox.Left; x < InkBox.Right; ++x)
            row.push_back(screen->GetPixel(x, InkBox.Top));
        return row;
    };
    const std::vector<TColor> first = edge();
    EXPECT_NE(std::count(first.begin(), first.end(), clBlack), 0);
    EXPECT_NE(std::count(first.begin(), first.end(), clWhite), 0);
    EXPECT_EQ(std::count(first.begin(), first.end(), clBlack) +
                  std::count(first.begin(), first.end(), clWhite),
              std::ptrdiff_t(first.size()));
    const int phase = Main->LayerList->AntsPhase();
    // qWaitFor keeps handling events while it waits, which lets the animation run, and returns as
    // soon as the condition holds. The 60000 ms are a limit for slow machines, not a delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Main->LayerList->AntsPhase() != phase; }, 60000));
    // The phase is a number in the view; this second wait checks that the change also reaches the
    // screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return edge() != first; }, 60000));
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_D, Qt::ControlModifier));
    EXPECT_FALSE(Main->LayerList->AntsMarching());
    // The repaint may come after the selection has gone, so the test waits until a pixel of the
    // former outline shows the layer's Ink again.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return ScreenPicture(Main->LayerList)->GetPixel(InkBox.Left + 1, InkBox.Top) == Ink; },
        60000));
}
