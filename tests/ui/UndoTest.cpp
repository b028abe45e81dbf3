// Undo and redo through the real window: the Edit menu's state, its shortcuts with the layer
// list focused, every kind of step undone and redone on the exact pixels of every layer, the
// floating piece, the layer list held still during a gesture, the close question, and the
// file name box's completion list after a dialog.

#include "WidgetDriver.h"
#include "document/LayerStackFile.h"

#include "Composition.h"
#include "FileBytes.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "pictures/LayeredFile.h"
#include "pictures/PictureConvert.h"
#include "platform/OutOfMemoryFault.h"
#include "platform/Stream.h"
#include "views/ImagePart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Ink and Paint have blue parts 0x30 and 0x40, while LayerColour sets the top bit of blue, so no
// pixel painted by PaintLayer can pass for one drawn by a tool.
constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Paint = RGB(0x20, 0xA0, 0x40);

using ToolButton = TSpeedButton* TMain::*;

// Every pixel of every layer told apart from its neighbours and from the other layers'.
TColor LayerColour(int layer, int x, int y) {
    // Red and green hold the low bytes of x and y; blue holds the layer in bits 4 to 6 and the
    // high parts of x and y in bits 0 to 3. Layer 1 at (300, 20) gives red 44, green 20, blue
    // 0x91. Colours stay distinct for layers 0 to 7 and coordinates below 1024; beyond that the
    // fields run into each other.
    return RGB(std::uint8_t(x), std::uint8_t(y),
               std::uint8_t(0x80 | (layer << 4) | (x >> 8) | ((y >> 8) << 2)));
}

// Left and top belong to the box, right and bottom do not, which matches what the filled rectangle
// is expected to cover: 10 to 60 means the columns 10 to 59.
bool InBox(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

// The helpers are public so that the cases' tables can use them.
class UndoTest : public MainWindowTest {
public:
    using MainWindowTest::Choose;
    using MainWindowTest::ClickBox;
    using MainWindowTest::ClickRow;
    using MainWindowTest::ListKey;
    using MainWindowTest::Main;
    using MainWindowTest::Mouse;
    using MainWindowTest::WinDrag;

    static TImageLayer& Layer(int index) { return *Main->Document.Stack().GetLayer(index); }

    // Paints layer index with its own colours, outside the history.
    static void PaintLayer(int index) {
        TImageLayer& bitmap = Layer(index);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                bitmap.PutPixel(x, y, LayerColour(index, x, y));
        // PutPixel goes straight to the layer, so the composed picture must be rebuilt once the
        // loop is done; ExpectShown compares it with a fresh composition.
        Main->Document.Stack().Repaint();
    }

    // n painted layers with the given row selected, arranged through the panel.
    void Arrange(int layers, int selectedRow) {
        // Layers are only added, so a stack that already has more than the wanted number keeps
        // them. Each click on Add is a step in the history, whereas the painting below is not:
        // with two layers there is already something to undo before a case acts, with one layer in
        // a fresh window there is not.
        while (Main->Document.Stack().Count() < layers)
            QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        for (int i = 0; i < layers; ++i)
            PaintLayer(i);
        // The row is clicked last, so the selection does not depend on what adding the layers
        // selected.
        ClickRow(selectedRow);
    }

    // These send keys rather than trigger the menu actions, so a case also fails when the focused
    // list keeps a shortcut to itself.
    void CtrlZ() { ListKey(Qt::Key_Z, Qt::ControlModifier); }
    void CtrlY() { ListKey(Qt::Key_Y, Qt::ControlModifier); }
    void CtrlShiftZ() { ListKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    // A click toggles the box, so it is sent only when the state differs. The assertion at the end
    // leaves just this function; a caller that must stop too has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void Cut(bool on) {
        if (Main->AutoCutCheckBox->isChecked() != on)
            QTest::mouseClick(Main->AutoCutCheckBox, Qt::LeftButton);
        ASSERT_EQ(Main->AutoCutCheckBox->isChecked(), on);
    }

    // Colour and tool are set on each call, so a stroke does not depend on what a case chose
    // before. The end point itself stays unpainted: from (10, 20) to (40, 20) the tests expect x
    // from 10 to 39.
    void PenStroke(QPoint from, QPoint to) {
        Main->SetColor(Ink);
        Choose(&TMain::PenBtn);
        Mouse.Gesture(Main->LayerList, {from, to});
    }
    // A click of the line tool: a line that ends where it starts paints nothing.
    void LineClick(QPoint at) {
        Main->SetColor(Ink);
        Choose(&TMain::SpeedButton5);
        Mouse.Gesture(Main->LayerList, {at});
    }

    // The stack and the panel.
    TEditorState State() const { return EditorState(*Main); }

    // What the canvas and the screen show is the stack composed from scratch.
    void ExpectShown() {
        // Two comparisons against one reference tell the faults apart: a wrong canvas means that a
        // change never reached the composite, a wrong screen alone means that the widget was not
        // repainted.
        const auto composed = ComposedFromScratch(Main->Document.Stack());
        EXPECT_TRUE(PixelsAre(Main->Document.Stack().Composite().Picture(), *composed))
            << "the canvas";
        EXPECT_TRUE(PixelsAre(*ScreenPicture(Main->LayerList), *composed)) << "the screen";
    }

    QString Path(const char* name) const { return QString::fromStdString(Dir.Path(name)); }
    // Goes through the menu action and the file dialog, so the stack is marked as saved just as it
    // is for a user. The file stays in Dir until a case removes it.
    void Save(const char* name) {
        TModalDriver user({TModalAnswer::Type(Path(name))});
        ASSERT_TRUE(user.Run([&] { Main->M_Save->trigger(); }));
    }
    // The layers in the form in which a layer file stores them, so the closing test can compare a
    // written file byte by byte.
    static TBytes Layers() {
        TMemoryStream stream;
        SaveToStream(Main->Document.Stack(), stream);
        return stream.Bytes();
    }

    // One folder for a whole test. OpenFreshWindow replaces the window but not this folder, so the
    // cases of a table must clear away files that could mislead the next one.
    TTempFolder Dir;
};

// Each state a layer can be in, told by the differing pixels; a failure says where.
testing::AssertionResult SameState(const std::vector<std::vector<TColor>>& actual,
                                   const std::vector<std::vector<TColor>>& expected) {
    // The count is compared first because the loop indexes both lists by the length of actual.
    // Only the first differing layer is named, which spares the log a dump of whole pixel vectors.
    if (actual.size() != expected.size())
        return testing::AssertionFailure()
               << actual.size() << " layers instead of " << expected.size();
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return testing::AssertionFailure() << "layer " << i << " differs";
    return testing::AssertionSuccess();
}

// A macro, so that a failure is reported at the line of the case. Each argument is evaluated once
// and bound to a const reference, which keeps the temporary returned by State() alive for all the
// comparisons; the do-while makes the whole a single statement.
#define EXPECT_STATE(actual, expected)                                                             \
    do {                                                                                           \
        const auto& a_ = (actual);                                                                 \
        const auto& e_ = (expected);                                                               \
        EXPECT_TRUE(SameState(a_.Pixels, e_.Pixels));                                              \
        EXPECT_EQ(a_.Visible, e_.Visible);                                                         \
        EXPECT_EQ(a_.ItemIndex, e_.ItemIndex);                                                     \
        EXPECT_EQ(a_.Rows, e_.Rows);                                                               \
        EXPECT_EQ(a_.Checked, e_.Checked);                                                         \
        EXPECT_EQ(a_.Row, e_.Row);                                                                 \
    } while (false)

TEST_F(UndoTest, EditMenuHoldsUndoAndRedoWithTheirShortcuts) {
    EXPECT_EQ(Main->M_Edit->title(), "편집");
    // The complete list is compared, so an item that is added, dropped or moved in the menu fails
    // here.
    EXPECT_EQ(Main->M_Edit->actions(),
              (QList<QAction*>{Main->M_Undo, Main->M_Redo, Main->M_Copy, Main->M_Paste, Main->N8,
                               Main->M_Cut, Main->M_SelectAll, Main->N11, Main->M_SelectNone,
                               Main->M_InvertSelection}));
    EXPECT_EQ(Main->M_Undo->text(), "실행 취소");
    EXPECT_EQ(Main->M_Redo->text(), "다시 실행");
    // Comparing the whole list, not just the first key, also catches a second shortcut on undo;
    // redo has to have exactly its two, in this order.
    EXPECT_EQ(Main->M_Undo->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
    EXPECT_EQ(Main->M_Redo->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    // A new window has no history, so both items have to start out disabled, before anything has
    // had a chance to update them.
    EXPECT_FALSE(Main->M_Undo->isEnabled());
    EXPECT_FALSE(Main->M_Redo->isEnabled());
}

// The two flags are the states that the Undo and Redo items must have once act has run, not before
// it.
struct MenuStep {
    const char* name;
    std::function<void(UndoTest&)> act;
    bool undo;
    bool redo;
};

// The steps share one window and each starts from what the one before left, so their order is part
// of the test. Moving or removing a step changes what the later flags should be.
void RunSteps(UndoTest& t, const std::vector<MenuStep>& steps) {
    for (const MenuStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(t);
        EXPECT_EQ(t.Main->M_Undo->isEnabled(), step.undo);
        EXPECT_EQ(t.Main->M_Redo->isEnabled(), step.redo);
    }
}

// The menu follows the history step by step; a step that changes nothing is none, a new step
// drops what was undone, saving keeps the history and loading starts it anew.
TEST_F(UndoTest, UndoAndRedoAreEnabledByWhatThereIsToUndoAndRedo) {
    // Captureless and applied to the fixture passed in, so the same three can stand in several
    // rows of the table. The stroke has the same points each time; it changes pixels again only
    // because the previous one was undone before it.
    const auto stroke = [](UndoTest& t) { t.PenStroke({10, 10}, {40, 10}); };
    const auto undo = [](UndoTest& t) { t.CtrlZ(); };
    const auto redo = [](UndoTest& t) { t.CtrlY(); };
    RunSteps(*this,
             {
                 {"a line click changes nothing",
                  [](UndoTest& t) {
                      // A gesture opens and closes here without changing a pixel. If it were kept
                      // as a step, Undo would light up with nothing to show for it.
                      t.LineClick({5, 5});
                  },
                  false, false},
                 {"a stroke", stroke, true, false},
                 {"its undo", undo, false, true},
                 {"an undo with nothing to undo", undo, false, true},
                 {"its redo", redo, true, false},
                 {"a redo with nothing to redo", redo, true, false},
                 {"undone again", undo, false, true},
                 {"a new stroke drops the undone one", stroke, true, false},
                 {"saved",
                  [](UndoTest& t) {
                      TModalDriver user({TModalAnswer::Type(t.Path("saved.ilf"))});
                      EXPECT_TRUE(user.Run([&] { t.Main->M_Save->trigger(); }));
                      // Saving clears the modified mark but leaves the steps in place, which is
                      // why Undo stays enabled in this row.
                      EXPECT_FALSE(Main->Document.Stack().Modified());
                  },
                  true, false},
                 {"undone after the save",
                  [](UndoTest& t) {
                      t.CtrlZ();
                      // Going back behind the saved point counts as a change: the layers no longer
                      // match the file, although nothing new was drawn.
                      EXPECT_TRUE(Main->Document.Stack().Modified());
                  },
                  false, true},
                 {"loaded",
                  [](UndoTest& t) {
                      // The undo after the save left the stack modified, so the question about
                      // saving comes before the file dialog, and the answers must be in that
                      // order.
                      TModalDriver user({TModalAnswer::Press("저장 안 함"),
                                         TModalAnswer::Type(t.Path("saved.ilf"))});
                      EXPECT_TRUE(user.Run([&] { t.Main->M_Load->trigger(); }));
                      EXPECT_FALSE(Main->Document.Stack().Modified());
                  },
                  false, false},
                 {"a layer added",
                  [](UndoTest& t) { QTest::mouseClick(t.Main->AddLayerBtn, Qt::LeftButton); }, true,
                  false},
                 {"undone", undo, false, true},
                 {"a selection lifted without cut floats",
                  [](UndoTest& t) {
                      // The history has only the undone Add at this point. Undo becomes enabled
                      // because a piece floats, and Redo stays enabled because a lift without cut
                      // is not a step and so drops nothing.
                      t.Cut(false);
                      t.Choose(&TMain::RectSelectBtn);
                      t.Mouse.Gesture(Main->LayerList, {{20, 20}, {60, 50}});
                      EXPECT_NE(Main->FloatPart, nullptr);
                  },
                  true, true},
                 {"its undo only takes the piece away",
                  [](UndoTest& t) {
                      t.CtrlZ();
                      EXPECT_EQ(Main->FloatPart, nullptr);
                      // One layer shows that the key took only the piece: the Add is still undone
                      // and still waits to be redone.
                      EXPECT_EQ(Main->Document.Stack().Count(), 1);
                  },
                  false, true},
             });
}

// Add and Ins refused for want of memory leave no edit open: a later stroke is still one
// step to undo, and the items say what there is to undo and redo at every point.
TEST_F(UndoTest, UndoKeepsWorkingAfterAddAndInsAreRefusedForMemory) {
    // The fault lasts until the lambda returns, so it covers the click and the message box but not
    // the strokes made afterwards to show that editing still works.
    const auto refused = [this](TSpeedButton* button) {
        const TOutOfMemoryFault fault(1);
        TModalDriver user({TModalAnswer::Close()});
        EXPECT_TRUE(user.Run([&] { QTest::mouseClick(button, Qt::LeftButton); }));
        ASSERT_EQ(user.Messages().size(), 1);
        EXPECT_TRUE(user.Messages().front().contains(QStringLiteral("Out of memory")))
            << user.Messages().front().toStdString();
    };
    // Menu and stack are both checked, since the items could be out of date while the history is
    // right, or the other way round.
    const auto items = [this](bool undo, bool redo) {
        EXPECT_EQ(Main->M_Undo->isEnabled(), undo);
        EXPECT_EQ(Main->M_Redo->isEnabled(), redo);
        EXPECT_EQ(Main->Document.Stack().CanUndo(), undo);
        EXPECT_EQ(Main->Document.Stack().CanRedo(), redo);
    };
    // The layer count through the test: one at the start, three after two Adds, still three after
    // the refused one, two after the undo, and still two after the refused Ins. The undo must take
    // back the second Add, not an empty step left by the refusal.
    PenStroke({10, 10}, {40, 10});
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    refused(Main->AddLayerBtn);
    EXPECT_EQ(Main->Document.Stack().Count(), 3);
    items(true, false);
    CtrlZ();
    EXPECT_EQ(Main->Document.Stack().Count(), 2);
    items(true, true);
    refused(Main->InsLayerBtn);
    EXPECT_EQ(Main->Document.Stack().Count(), 2);
    // Redo has to survive the refusal. An edit that was begun and then given up must not throw
    // away the Add that was undone just before.
    items(true, true);

    const TEditorState before = State();
    PenStroke({10, 30}, {40, 30});
    EXPECT_NE(State().Pixels, before.Pixels);
    // A completed stroke, unlike the refused Ins, is a new step and does drop the undone Add.
    items(true, false);
    CtrlZ();
    EXPECT_STATE(State(), before);
    items(true, true);
    CtrlY();
    EXPECT_NE(State().Pixels, before.Pixels);
    items(true, false);
}

// A selection that cannot be lifted for want of memory, by a gesture or by select all, ends
// its gesture and its edit and floats no half-made piece: the next stroke draws and is
// undone, and the items say what there is to undo.
TEST_F(UndoTest, ALiftRefusedForMemoryLeavesUndoWorking) {
    // Two ways into the same lift: the first fails inside a mouse gesture that must be ended, the
    // second fails on a key with no gesture at all.
    const struct {
        const char* name;
        std::function<void(UndoTest&)> lift;
    } cases[] = {
        {"a rectangle selected",
         [](UndoTest& t) {
             t.Choose(&TMain::RectSelectBtn);
             t.Mouse.Gesture(Main->LayerList, {{5, 5}, {50, 30}});
         }},
        {"select all", [](UndoTest& t) { t.ListKey(Qt::Key_A, Qt::ControlModifier); }},
    };
    // Both cases run in one window, so the second starts with the first one's stroke on the layer
    // and its undone stroke still in the history.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PenStroke({10, 10}, {40, 10});
        Cut(true);
        {
            // The inner block ends the fault before the pen is used again; otherwise the later
            // stroke would run under it too.
            const TOutOfMemoryFault fault(1);
            TModalDriver user({TModalAnswer::Close()});
            EXPECT_TRUE(user.Run([&] { c.lift(*this); }));
            EXPECT_EQ(user.Messages().size(), 1);
        }
        // What the failed lift could leave behind: a gesture that is still open, a piece without
        // its pixels, or a stack with its automatic repainting switched off. Each would spoil the
        // next stroke.
        EXPECT_FALSE(Main->Drawing);
        EXPECT_EQ(Main->FloatPart, nullptr);
        EXPECT_TRUE(Main->Document.Stack().AutoRepaint());
        const TEditorState before = State();
        // Drawn at y 40, away from the first stroke at y 10, so that it changes pixels and becomes
        // a step of its own.
        PenStroke({10, 40}, {40, 40});
        EXPECT_NE(State().Pixels, before.Pixels) << "the pen draws again";
        EXPECT_TRUE(Main->M_Undo->isEnabled());
        EXPECT_FALSE(Main->M_Redo->isEnabled());
        CtrlZ();
        EXPECT_STATE(State(), before);
        EXPECT_TRUE(Main->M_Redo->isEnabled());
        EXPECT_TRUE(Main->Document.Stack().CanUndo()) << "the first stroke is still there";
    }
}

TEST_F(UndoTest, AnImportedPictureIsUndoneByTakingItAway) {
    TTempFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir.Path("p.bmp"), PictureBytes(*MakeProbe(20, 10))));
    // This stroke gives the history one real step, so the test can tell an undo that takes only
    // the picture away from one that also goes a step back.
    PenStroke({10, 100}, {60, 100});
    const TEditorState drawn = State();
    TModalDriver user({TModalAnswer::Type(QString::fromStdString(dir.Path("p.bmp")))});
    ASSERT_TRUE(user.Run([&] { Main->M_LoadImage->trigger(); }));
    // The imported picture arrives as a floating piece and is not yet in any layer, which is why
    // the state after the undo must equal the one taken before the import.
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_TRUE(Main->M_Undo->isEnabled());
    CtrlZ();
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_STATE(State(), drawn);
    EXPECT_TRUE(Main->M_Undo->isEnabled()) << "the stroke is still there to undo";
    // A floating picture is no step of the history, so taking it away leaves nothing that redo
    // could bring back.
    EXPECT_FALSE(Main->M_Redo->isEnabled());
}

// Arrange makes the starting point and may itself add steps; act has to be exactly one step,
// because one undo is expected to return to the state between the two.
struct StepCase {
    const char* name;
    std::function<void(UndoTest&)> arrange;
    std::function<void(UndoTest&)> act;
};

// Each user action is one step: one undo brings back the exact state before it, one redo the
// exact state after it, through either redo shortcut; each repaints once and the screen shows
// the result.
TEST_F(UndoTest, EachUserActionIsOneStepUndoneAndRedoneWithTheShortcuts) {
    // Button and points are captured by value, since the returned function is called long after
    // tool has returned.
    const auto tool = [](ToolButton button, std::vector<QPoint> points) {
        return [button, points](UndoTest& t) {
            t.Main->SetColor(Ink);
            t.Choose(button);
            t.Mouse.Gesture(Main->LayerList, points);
        };
    };
    const auto layers = [](int n, int row) { return [n, row](UndoTest& t) { t.Arrange(n, row); }; };
    // The filled rectangle is first pulled out to (300, 300) and then back to (60, 70), so the
    // larger shape shown on the way must leave no trace in the step. The fill needs no arranging,
    // as a fresh window has one empty layer.
    const std::vector<StepCase> cases = {
        {"pen stroke", layers(2, 1), tool(&TMain::PenBtn, {{10, 10}, {80, 10}, {80, 40}})},
        {"brush stroke on the top layer", layers(2, 0),
         tool(&TMain::SpeedButton2, {{30, 30}, {90, 60}})},
        {"filled rectangle", layers(1, 0),
         tool(&TMain::SpeedButton3, {{10, 20}, {300, 300}, {60, 70}})},
        {"filled ellipse", layers(2, 1), tool(&TMain::SpeedButton4, {{10, 20}, {60, 70}})},
        {"line", layers(1, 0), tool(&TMain::SpeedButton5, {{5, 5}, {200, 100}})},
        {"eraser stroke", layers(2, 0), tool(&TMain::SpeedButton7, {{100, 100}, {200, 150}})},
        {"fill of an empty layer", [](UndoTest&) {}, tool(&TMain::FillBtn, {{50, 50}})},
        {"the hole of a cut rectangle, its piece discarded by a click", layers(2, 0),
         [](UndoTest& t) {
             t.Cut(true);
             t.Choose(&TMain::RectSelectBtn);
             t.Mouse.Gesture(Main->LayerList, {{20, 30}, {90, 80}});
             ASSERT_NE(Main->FloatPart, nullptr);
             // The click lets go of the piece without pasting it, and as a line of no length it
             // adds no step. The hole made by the cut is thus the only change left to undo.
             t.LineClick({200, 200});
             ASSERT_EQ(Main->FloatPart, nullptr);
         }},
        {"the hole of a cut free-form outline, its piece discarded", layers(1, 0),
         [](UndoTest& t) {
             t.Cut(true);
             t.Choose(&TMain::SpeedButton6);
             t.Mouse.Gesture(Main->LayerList, {{20, 30}, {90, 30}, {60, 90}});
             t.LineClick({200, 200});
             ASSERT_EQ(Main->FloatPart, nullptr);
         }},
        {"the paste of a piece lifted without cut and dragged",
         [](UndoTest& t) {
             // The lift belongs to the arranging here. Without cut it changes no layer, so the
             // state before the act has a piece floating over untouched pixels, and the drag that
             // puts it down is the one step.
             t.Arrange(1, 0);
             t.Cut(false);
             t.Choose(&TMain::RectSelectBtn);
             t.Mouse.Gesture(Main->LayerList, {{20, 30}, {90, 80}});
             ASSERT_NE(Main->FloatPart, nullptr);
         },
         [](UndoTest& t) {
             t.WinDrag({{30, 40}, {80, 70}, {130, 110}});
             ASSERT_EQ(Main->FloatPart, nullptr);
         }},
        {"Add", layers(2, 1),
         [](UndoTest& t) { QTest::mouseClick(t.Main->AddLayerBtn, Qt::LeftButton); }},
        {"Ins above the bottom row", layers(3, 2),
         [](UndoTest& t) { QTest::mouseClick(t.Main->InsLayerBtn, Qt::LeftButton); }},
        {"Del of a hidden middle layer",
         [](UndoTest& t) {
             t.Arrange(3, 1);
             // Hidden before the deletion, so the undo has to bring back the invisible state along
             // with the pixels. In a list of three, index 1 is the middle from either end, so row
             // and layer have the same number.
             t.ClickBox(1);
             ASSERT_FALSE(Layer(1).Visible());
         },
         [](UndoTest& t) { QTest::mouseClick(t.Main->DelLayerBtn, Qt::LeftButton); }},
        {"Del of the current top layer moves the current layer down", layers(3, 0),
         [](UndoTest& t) { QTest::mouseClick(t.Main->DelLayerBtn, Qt::LeftButton); }},
        {"Del of the bottom layer", layers(3, 2),
         [](UndoTest& t) { QTest::mouseClick(t.Main->DelLayerBtn, Qt::LeftButton); }},
        {"unticking the selected row's box", layers(3, 1), [](UndoTest& t) { t.ClickBox(1); }},
        {"ticking a box again with the space bar",
         [](UndoTest& t) {
             // The first click hides the layer and is a step of its own; the space bar then shows
             // it again, and one undo must return to hidden, not to the start.
             t.Arrange(2, 0);
             t.ClickBox(0);
         },
         [](UndoTest& t) { t.ListKey(Qt::Key_Space, Qt::NoModifier); }},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        ASSERT_NO_FATAL_FAILURE(c.arrange(*this));
        // Asked of the stack and not of the menu item, which is also enabled while a piece floats.
        // For the piece lifted without cut the stack has nothing to undo, and after the undo has
        // removed the paste the item must be disabled.
        const bool earlier = Main->Document.Stack().CanUndo();
        const TEditorState before = State();
        ASSERT_NO_FATAL_FAILURE(c.act(*this));
        const TEditorState after = State();
        // Without this check an action that did nothing would pass the rest, since before and
        // after would be equal.
        ASSERT_FALSE(after == before) << "the action changed nothing";
        EXPECT_TRUE(Main->M_Undo->isEnabled());
        EXPECT_FALSE(Main->M_Redo->isEnabled());
        ExpectShown();

        // Each round undoes and redoes and so ends in the state after the action, from which the
        // next round can start with the other shortcut.
        for (auto redo : {&UndoTest::CtrlY, &UndoTest::CtrlShiftZ}) {
            int paints = Main->Document.Stack().Composite().PaintCount();
            CtrlZ();
            // Exactly one repaint: none would leave an old picture, and more would mean that the
            // layers are composed again for each part of the step.
            EXPECT_EQ(Main->Document.Stack().Composite().PaintCount(), paints + 1) << "undo";
            EXPECT_STATE(State(), before);
            EXPECT_EQ(Main->M_Undo->isEnabled(), earlier);
            EXPECT_TRUE(Main->M_Redo->isEnabled());
            ExpectShown();

            paints = Main->Document.Stack().Composite().PaintCount();
            (this->*redo)();
            EXPECT_EQ(Main->Document.Stack().Composite().PaintCount(), paints + 1) << "redo";
            EXPECT_STATE(State(), after);
            EXPECT_TRUE(Main->M_Undo->isEnabled());
            EXPECT_FALSE(Main->M_Redo->isEnabled());
            ExpectShown();
        }
        // A redo restores layers and rows only; it must not bring back the piece that floated
        // during the original action.
        EXPECT_EQ(Main->FloatPart, nullptr);
    }
}

// Undo while a piece floats takes the piece away; it fills the hole of the piece's own cut
// only while that cut is the newest step, and otherwise leaves every step alone.
TEST_F(UndoTest, UndoWhileAPieceFloats) {
    // The last field decides the outcome: true expects the state from before the lift and a step
    // to redo, false expects the layers untouched and nothing to redo.
    struct Case {
        const char* name;
        std::function<void(UndoTest&)> earlier; // after the stroke, before the last lift
        std::function<void(UndoTest&)> lift;
        bool holeFilled; // false: the layers stay as they are with the piece floating
    };
    // Copies what it is given, as the returned function outlives the call. It is used for lift
    // and, in the last case, for the earlier step as well.
    const auto select = [](ToolButton button, bool cut, std::vector<QPoint> points) {
        return [=](UndoTest& t) {
            t.Cut(cut);
            t.Choose(button);
            t.Mouse.Gesture(Main->LayerList, points);
        };
    };
    const auto nothing = [](UndoTest&) {};
    const auto cutRect = select(&TMain::RectSelectBtn, true, {{20, 30}, {90, 80}});
    // Two cases cut and still expect no hole to be filled. The area from (300, 300) holds nothing,
    // so cutting it is no step; and once a layer has been added, the cut is no longer the newest
    // step. In the last case the first hole must stay while only the second is filled.
    const std::vector<Case> cases = {
        {"cut rectangle", nothing, cutRect, true},
        {"cut free-form outline", nothing,
         select(&TMain::SpeedButton6, true, {{20, 30}, {90, 30}, {60, 90}}), true},
        {"rectangle without cut", nothing,
         select(&TMain::RectSelectBtn, false, {{20, 30}, {90, 80}}), false},
        {"cut rectangle over transparent pixels only", nothing,
         select(&TMain::RectSelectBtn, true, {{300, 300}, {350, 340}}), false},
        {"cut rectangle, then a layer added", nothing,
         [=](UndoTest& t) {
             cutRect(t);
             QTest::mouseClick(t.Main->AddLayerBtn, Qt::LeftButton);
         },
         false},
        {"a second cut while the first piece floats", cutRect,
         select(&TMain::RectSelectBtn, true, {{100, 100}, {150, 140}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        // Painted straight on the canvas and so not a step. It gives the cuts around (20, 30) and
        // (100, 100) something to take out and leaves the area from (300, 300) transparent.
        FillArea(Layer(0).GetCanvas(), {0, 0, 200, 200}, Paint);
        // An ordinary step older than any lift, which keeps Undo enabled after the piece is gone
        // and gives the second undo something to take.
        PenStroke({10, 250}, {100, 250});
        ASSERT_NO_FATAL_FAILURE(c.earlier(*this));
        const TEditorState beforeLift = State();
        ASSERT_NO_FATAL_FAILURE(c.lift(*this));
        ASSERT_NE(Main->FloatPart, nullptr);
        const TEditorState lifted = State();
        // The guarded pointer turns null when the piece is destroyed, so the check below accepts
        // both a piece deleted at once and one that is only hidden so far.
        QPointer<TImagePart> piece(Main->FloatPart);
        CtrlZ();
        EXPECT_EQ(Main->FloatPart, nullptr);
        EXPECT_TRUE(piece.isNull() || !piece->isVisible());
        const TEditorState& expected = c.holeFilled ? beforeLift : lifted;
        EXPECT_STATE(State(), expected);
        // Only filling the hole takes a step back. Removing just the piece leaves the history as
        // it was, and there is nothing to redo.
        EXPECT_EQ(Main->M_Redo->isEnabled(), c.holeFilled);
        EXPECT_TRUE(Main->M_Undo->isEnabled()) << "the earlier steps are still there";
        // Qt repaints what a hidden child uncovers once the event loop runs.
        QApplication::processEvents();
        ExpectShown();
        // The next undo goes on with the steps before.
        CtrlZ();
        // The state must now move away from the expected one; if it did not, the first undo would
        // have left an empty step behind or lost the earlier ones.
        EXPECT_FALSE(State() == expected);
    }
}

// While the mouse draws, the layer list neither moves its selection by keys nor by clicks,
// so the stroke lands on the layer it began on; undo, copy and paste wait for the gesture to
// end, so no piece floats and the clipboard keeps its picture.
TEST_F(UndoTest, AGestureCommitsToTheLayerItBeganOn) {
    struct Case {
        const char* name;
        std::function<void(UndoTest&)> meddle;
    };
    // Each entry would do something if let through: move the selection from row 1, untick a box,
    // take back an added layer, replace the clipboard picture or float a piece.
    const std::vector<Case> cases = {
        {"Up", [](UndoTest& t) { QTest::keyClick(t.Main->LayerListBox, Qt::Key_Up); }},
        {"Down twice",
         [](UndoTest& t) {
             QTest::keyClick(t.Main->LayerListBox, Qt::Key_Down);
             QTest::keyClick(t.Main->LayerListBox, Qt::Key_Down);
         }},
        {"click on another row", [](UndoTest& t) { t.ClickRow(0); }},
        {"click on another row's box", [](UndoTest& t) { t.ClickBox(2); }},
        {"space on the selected row",
         [](UndoTest& t) { QTest::keyClick(t.Main->LayerListBox, Qt::Key_Space); }},
        {"Ctrl+Z after an earlier step", [](UndoTest& t) { t.CtrlZ(); }},
        {"Ctrl+C", [](UndoTest& t) { t.ListKey(Qt::Key_C, Qt::ControlModifier); }},
        {"Ctrl+V with a picture on the clipboard",
         [](UndoTest& t) { t.ListKey(Qt::Key_V, Qt::ControlModifier); }},
    };
    // Told apart from anything a copy of the layers would put there.
    const QImage clipped = OpaqueImage(*MakeProbe(7, 5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        // Its added layers are the steps an undo would take if it were let through.
        Arrange(3, 1);
        // Set before the gesture for both clipboard cases: Ctrl+C would overwrite this picture and
        // Ctrl+V would make a piece out of it.
        QGuiApplication::clipboard()->setImage(clipped);
        Main->LayerListBox->setFocus();
        const TEditorState before = State();
        Main->SetColor(Ink);
        Choose(&TMain::SpeedButton3);
        Mouse.Press(Main->LayerList, {10, 20});
        Mouse.Move(Main->LayerList, {30, 40});
        // The meddling comes between two moves with the button held, and the gesture then goes on
        // to (60, 50), so the test also shows that it was not cut short.
        c.meddle(*this);
        Mouse.Move(Main->LayerList, {60, 50});
        Mouse.Release(Main->LayerList, {60, 50});
        EXPECT_EQ(Main->FloatPart, nullptr);
        EXPECT_EQ(QGuiApplication::clipboard()->image(), clipped);
        // List and stack each have their own current index; both are checked, as a key could move
        // one without the other.
        EXPECT_EQ(Main->LayerListBox->ItemIndex(), 1);
        EXPECT_EQ(Main->Document.Stack().ItemIndex(), 1);
        for (int i = 0; i < 3; ++i) {
            // Still visible, all three: neither the click on the box of row 2 nor the space bar
            // may get through.
            EXPECT_EQ(Layer(i).VisibleByte(), 1) << "layer " << i;
            // Only layer 1 has the rectangle, 50 by 30 pixels from (10, 20); the other layers must
            // keep their own colours at every pixel.
            EXPECT_TRUE(PixelsAre(*Layer(i).ToBitmap(),
                                  [i](int x, int y) {
                                      return i == 1 && InBox(x, y, 10, 20, 60, 50)
                                                 ? Ink
                                                 : LayerColour(i, x, y);
                                  }))
                << "layer " << i;
        }
        // A single undo has to be enough. Had a key been queued or recorded during the gesture,
        // the state would not be the one before it.
        CtrlZ();
        EXPECT_STATE(State(), before);
        EXPECT_TRUE(Main->M_Redo->isEnabled());
    }
}

// A layer file opened while the mouse draws (from the command line or a drop) ends the
// gesture first, as a mouse grab taken away does: the stroke so far is one step, which stays
// when the file cannot be loaded and goes with the rest of the history when it is. Moves and
// the release after it draw nothing.
TEST_F(UndoTest, ALayerFileOpenedDuringAGestureEndsTheGestureFirst) {
    struct Case {
        const char* name;
        std::optional<TBytes> file; // none: no such file
        QString message;            // after the file's path; none for a loaded file
    };
    // A complete file with one picture of 30 by 20. The file cut short below announces two layers
    // but has a record for one, so reading fails only after the first layer has been read.
    const TBytes loadable = LayerFileBytes(1, {LayerRecord(1, PictureBytes(*MakeProbe(30, 20)))});
    const std::vector<Case> cases = {
        {"a layer file", loadable, {}},
        {"a missing file", std::nullopt, QStringLiteral(" 파일을 불러올 수 없습니다.")},
        {"a file cut short", LayerFileBytes(2, {LayerRecord(1, PictureBytes(*MakeProbe(30, 20)))}),
         QStringLiteral("을(를) 불러올 수 없습니다: 파일이 손상되었습니다\nStream read error")},
    };
    // The pen's path up to the moment the file is opened: the pixels from x 10 to 39 in row 20,
    // with everything else transparent.
    const auto stroke = [](int x, int y) {
        return y == 20 && x >= 10 && x < 40 ? Ink : clKeyColor;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        const QString file = Path("opened.ilf");
        // The folder is shared by the cases, so the file of the previous one must go, or the
        // missing file would be found.
        QFile::remove(file);
        if (c.file) {
            ASSERT_TRUE(WriteFileBytes(Dir.Path("opened.ilf"), *c.file));
        }
        Main->SetColor(Ink);
        Choose(&TMain::PenBtn);
        Mouse.Press(Main->LayerList, {10, 20});
        Mouse.Move(Main->LayerList, {40, 20});
        // The stroke is unsaved work, so the question comes first.
        std::vector<TModalAnswer> answers{TModalAnswer::Press(QStringLiteral("저장 안 함"))};
        // A failed load shows a second box with the error, which needs its own answer; a
        // successful load asks nothing more.
        if (!c.message.isEmpty())
            answers.push_back(TModalAnswer::Close());
        TModalDriver user(answers);
        EXPECT_TRUE(user.Run([&] { Main->OpenFile(file); }));
        EXPECT_FALSE(Main->Drawing);
        EXPECT_FALSE(Main->Document.Stack().WorkLayer().Visible());
        // Moves and a release that belong to the ended gesture. If it were still open, they would
        // draw on to (60, 40) and the pixel checks below would fail.
        Mouse.Move(Main->LayerList, {60, 40});
        Mouse.Release(Main->LayerList, {60, 40});
        ASSERT_FALSE(user.Messages().isEmpty());
        EXPECT_EQ(user.Messages().front(), QStringLiteral("변경된 내용을 저장하시겠습니까?"));
        if (c.message.isEmpty()) {
            EXPECT_EQ(user.Messages().size(), 1);
            EXPECT_EQ(Main->Document.Stack().Count(), 1);
            EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), [](int x, int y) {
                return x < 30 && y < 20 ? Probe(x, y) : clKeyColor;
            }));
            // The loaded stack starts with no history, so the stroke cannot be undone into a
            // picture that it was never part of.
            EXPECT_FALSE(Main->Document.Stack().CanUndo());
            EXPECT_FALSE(Main->Document.Stack().Modified());
        } else {
            // Everything after the question must be exactly one message, the path followed by the
            // reason; a second error box would make the lists differ.
            EXPECT_EQ(user.Messages().mid(1), QStringList{file + c.message});
            EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), stroke));
            EXPECT_TRUE(Main->Document.Stack().Modified());
            EXPECT_TRUE(Main->M_Undo->isEnabled());
            CtrlZ();
            EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), clKeyColor)) << "the stroke is one step";
            // Nothing is left after one undo, so ending the gesture early made one step and not a
            // second one for the failed load.
            EXPECT_FALSE(Main->M_Undo->isEnabled());
        }
        ExpectShown();
    }
}

// ---- Closing ----------------------------------------------------------------------------

const QString SaveQuestion = QStringLiteral("변경된 내용을 저장하시겠습니까?");

TEST_F(UndoTest, ClosingAsksToSaveOnlyWhenTheLayersChanged) {
    struct Case {
        const char* name;
        std::function<void(UndoTest&)> before;
        std::vector<TModalAnswer> answers; // none: no question
        bool closes;
        bool written; // out.ilf holds the layers as they were at the close
    };
    const auto stroke = [](UndoTest& t) { t.PenStroke({10, 10}, {50, 30}); };
    // What counts is whether the layers differ from the last saved or loaded state, not whether
    // there are steps. A stroke that was undone asks nothing, while a stroke that was saved and
    // then undone does ask, because the file now has more than the layers.
    const std::vector<Case> cases = {
        {"nothing done", [](UndoTest&) {}, {}, true, false},
        {"a click that changed nothing",
         [](UndoTest& t) {
             t.LineClick({9, 9});
         },
         {},
         true,
         false},
        {"a stroke undone",
         [=](UndoTest& t) {
             stroke(t);
             t.CtrlZ();
         },
         {},
         true,
         false},
        {"a stroke saved",
         [=](UndoTest& t) {
             stroke(t);
             t.Save("first.ilf");
         },
         {},
         true,
         false},
        {"a stroke, then a file loaded",
         [=](UndoTest& t) {
             t.Save("first.ilf");
             stroke(t);
             TModalDriver user(
                 {TModalAnswer::Press("저장 안 함"), TModalAnswer::Type(t.Path("first.ilf"))});
             ASSERT_TRUE(user.Run([&] { t.Main->M_Load->trigger(); }));
         },
         {},
         true,
         false},
        {"a stroke after a save, cancelled",
         [=](UndoTest& t) {
             t.Save("first.ilf");
             stroke(t);
         },
         {TModalAnswer::Press("취소")},
         false,
         false},
        {"a layer unticked, not saved",
         [](UndoTest& t) { t.ClickBox(0); },
         {TModalAnswer::Press("저장 안 함")},
         true,
         false},
        {"a stroke, saved",
         stroke,
         {TModalAnswer::Press("저장"), TModalAnswer::Type(QString())},
         true,
         true},
        {"a stroke, saving cancelled in the dialog",
         stroke,
         {TModalAnswer::Press("저장"), TModalAnswer::Dismiss()},
         false,
         false},
        {"a saved stroke undone",
         [=](UndoTest& t) {
             stroke(t);
             t.Save("first.ilf");
             t.CtrlZ();
         },
         {TModalAnswer::Press("저장 안 함")},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        ASSERT_NO_FATAL_FAILURE(c.before(*this));
        // A copy, because the table is const and cannot know the path: a file name answer stands
        // there with an empty name and gets its real one here.
        std::vector<TModalAnswer> answers = c.answers;
        for (TModalAnswer& answer : answers)
            if (answer.Kind == TModalAnswer::FileName)
                answer.Name = Path("out.ilf");
        // Taken before closing, so the file written on the way out is compared with what the user
        // had when the question appeared.
        const TBytes layers = Layers();
        const TEditorState state = State();
        // As the question came up: a save renames the window.
        const QString title = Main->windowTitle();
        bool closed = false;
        TModalDriver user(answers);
        EXPECT_TRUE(user.Run([&] { closed = Main->close(); }));
        // close() returns false when the window refuses. Cancelling the question and dismissing
        // the file dialog must both lead there, and the window must stay on the screen.
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(Main->isVisible(), !c.closes);
        if (!answers.empty()) {
            ASSERT_FALSE(user.Seen().empty());
            const TSeenModal& question = user.Seen()[0];
            EXPECT_EQ(question.Kind, "QMessageBox");
            EXPECT_EQ(question.Title, title);
            EXPECT_EQ(question.Text, SaveQuestion);
            QStringList buttons = question.Buttons;
            // Both lists are sorted, since the order of the buttons in a message box depends on
            // the platform's style.
            buttons.sort();
            QStringList wanted{"저장", "저장 안 함", "취소"};
            wanted.sort();
            EXPECT_EQ(buttons, wanted);
        }
        // Checked in every case, so a file written after the answer not to save, or after a
        // cancelled dialog, is noticed too.
        EXPECT_EQ(QFileInfo::exists(Path("out.ilf")), c.written);
        if (c.written) {
            EXPECT_EQ(ReadFileBytes(Dir.Path("out.ilf")), layers);
        }
        // Closing or refusing to close must leave the layers and the panel as they were; the
        // window object can still be read after it has closed.
        EXPECT_STATE(State(), state);
        // The folder serves all cases, and a leftover out.ilf would make the next one look as if
        // it had been written.
        QFile::remove(Path("out.ilf"));
        QFile::remove(Path("first.ilf"));
        QFile::remove(Path("first.ilf~"));
    }
}

// ---- Completion list after a file dialog ---------------------------------------------------

// A name typed into a file dialog opens its completion list; after the dialog returns, no
// list is left open to swallow the next click, so that click draws.
TEST_F(UndoTest, NoCompletionListOutlivesItsDialog) {
    struct Case {
        const char* name;
        // A pointer to the member and not the action itself, because the table is built once while
        // each case opens a new window with its own actions.
        QAction* TMain::*action;
        QString typed;
    };
    const std::vector<Case> cases = {
        {"loading a layer file", &TMain::M_Load, "shape1"},
        {"saving the screen", &TMain::M_SaveImage, "shape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        TTempFolder dir;
        // Names the dialogs' filters show, sharing the typed prefix.
        for (const char* name : {"shape1.ilf", "shape12.ilf", "shape1.bmp", "shape12.bmp"})
            SaveLayered(QString::fromStdString(dir.Path(name)), Main->Document.Stack());
        // Both dialogs are pointed at the folder, so the list has names to offer whichever of the
        // two the case opens.
        Main->OpenDlg->setDirectory(QString::fromStdString(dir.Root()));
        Main->SaveDlg->setDirectory(QString::fromStdString(dir.Root()));
        TModalDriver user({TModalAnswer::Keys(c.typed)});
        // The member pointer is applied to the raw pointer, as the standard smart pointers have no
        // operator for it.
        EXPECT_TRUE(user.Run([&] { (Main.get()->*c.action)->trigger(); }));
        EXPECT_TRUE(user.Messages().isEmpty());
        // Looked at as soon as the dialog has returned, with no events run in between that could
        // close a list left behind and hide the fault.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        Main->SetColor(Ink);
        Choose(&TMain::PenBtn);
        // This press is the first after the dialog. If an open list took it, the stroke from x 10
        // to 29 in row 10 would be missing from the layer.
        WinDrag({{10, 10}, {30, 10}});
        EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), [](int x, int y) {
            return y == 10 && x >= 10 && x < 30 ? Ink : clKeyColor;
        }));
        EXPECT_FALSE(Main->Drawing);
    }
}

} // namespace
