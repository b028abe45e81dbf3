// The floating piece from the keyboard: the arrows move it by picture pixels at any zoom,
// Enter drops it, Escape puts it back, Delete discards it; "모두 선택" and "잘라내기" lift the
// whole current layer. The keys are real key presses on the window's focused control.

#include "WidgetDriver.h"

#include "Pictures.h"
#include "PixelAssert.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "document/History.h"
#include "pictures/PictureConvert.h"
#include "views/ImagePart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <cmath>

namespace {

constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Leaf = RGB(0x20, 0xA0, 0x40);
constexpr int PictureW = 60;
constexpr int PictureH = 40;
// The selection the tests lift, in picture pixels.
constexpr TRect Lifted{10, 10, 20, 16};

// The layer the tests paint: two overlapping rectangles, so that a piece holds both colours
// and see-through pixels around them.
TColor Painted(int x, int y) {
    if (x >= 12 && x < 18 && y >= 8 && y < 14)
        return Leaf;
    if (x >= 5 && x < 30 && y >= 5 && y < 25)
        return Ink;
    return clKeyColor;
}

class PieceKeysTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        QGuiApplication::clipboard()->clear();
        Arrange(1);
    }

    // A fresh picture of PictureW x PictureH at zoom, painted, with no history.
    void Arrange(double zoom) {
        ASSERT_TRUE(Main->Document.Stack().Frame().NewPicture(PictureW, PictureH));
        Main->LayerList->SetZoom(zoom);
        Main->LayerList->SetScroll({0, 0});
        TTileCanvas& canvas = Layer().GetCanvas();
        FillArea(canvas, {5, 5, 30, 25}, Ink);
        FillArea(canvas, {12, 8, 18, 14}, Leaf);
        ASSERT_TRUE(PixelsAre(*Layer().ToBitmap(), Painted));
    }

    static TImageLayer& Layer(int index = 0) { return *Main->Document.Stack().GetLayer(index); }

    static QPoint Centre(int x, int y) {
        const double zoom = Main->LayerList->Zoom();
        return Main->LayerList->PictureOrigin() +
               QPoint(int(std::floor((x + 0.5) * zoom)), int(std::floor((y + 0.5) * zoom)));
    }

    void SetCut(bool cut) {
        if (Main->AutoCutCheckBox->isChecked() != cut)
            QTest::mouseClick(Main->AutoCutCheckBox, Qt::LeftButton);
    }

    // The rectangle tool's drag over Lifted.
    void Lift(bool cut) {
        SetCut(cut);
        Choose(&TMain::RectSelectBtn);
        Mouse.Gesture(Main->LayerList,
                      {Centre(Lifted.Left, Lifted.Top), Centre(Lifted.Right, Lifted.Bottom)});
        ASSERT_NE(Main->FloatPart, nullptr);
        ASSERT_EQ(Main->FloatPart->Piece().Position(), (TPoint{Lifted.Left, Lifted.Top}));
    }

    static bool CanUndo() { return Main->Document.Stack().CanUndo(); }
    static bool CanRedo() { return Main->Document.Stack().CanRedo(); }

    // The layer as painted with the piece pasted at (px, py) and, when cut, Lifted emptied.
    static TPixelRule Moved(int px, int py, bool cut) {
        return [=](int x, int y) {
            const int sx = x - px + Lifted.Left;
            const int sy = y - py + Lifted.Top;
            if (sx >= Lifted.Left && sx < Lifted.Right && sy >= Lifted.Top && sy < Lifted.Bottom &&
                Painted(sx, sy) != clKeyColor)
                return Painted(sx, sy);
            if (cut && x >= Lifted.Left && x < Lifted.Right && y >= Lifted.Top && y < Lifted.Bottom)
                return clKeyColor;
            return Painted(x, y);
        };
    }
};

// The piece moves by picture pixels, its control with it; Enter drops it where it is as one
// undo step.
TEST_F(PieceKeysTest, ArrowsMoveThePieceByPicturePixelsAndEnterDropsIt) {
    struct TCase {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Dx, Dy;
    };
    const TCase keys[] = {{Qt::Key_Right, Qt::NoModifier, 1, 0},
                          {Qt::Key_Down, Qt::NoModifier, 0, 1},
                          {Qt::Key_Left, Qt::ShiftModifier, -10, 0},
                          {Qt::Key_Up, Qt::ShiftModifier, 0, -10},
                          {Qt::Key_Right, Qt::ShiftModifier, 10, 0},
                          {Qt::Key_Down, Qt::ShiftModifier | Qt::KeypadModifier, 0, 10}};
    for (const double zoom : {1.0, 3.0}) {
        SCOPED_TRACE(zoom);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        ASSERT_NO_FATAL_FAILURE(Arrange(zoom));
        ASSERT_NO_FATAL_FAILURE(Lift(true));
        TPoint at{Lifted.Left, Lifted.Top};
        for (const TCase& k : keys) {
            ListKey(k.Key, k.Modifiers);
            at = {at.X + k.Dx, at.Y + k.Dy};
            ASSERT_NE(Main->FloatPart, nullptr);
            EXPECT_EQ(Main->FloatPart->Piece().Position(), at);
            EXPECT_EQ(Main->FloatPart->pos(), Main->LayerList->ToScreen(at));
        }
        EXPECT_EQ(Main->LayerListBox->currentRow(), 0) << "the list kept its row";
        ASSERT_EQ(at, (TPoint{11, 11}));
        EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Moved(-100, -100, true)));

        ListKey(Qt::Key_Return);
        EXPECT_EQ(Main->FloatPart, nullptr);
        EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Moved(at.X, at.Y, true)));
        ListKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Painted)) << "cut and drop were one step";
        EXPECT_FALSE(CanUndo());
    }
}

// Escape undoes the lift, wherever the piece was moved: a copy simply goes, a cut's hole is
// filled and the cut leaves no step to undo or redo.
TEST_F(PieceKeysTest, EscapePutsALiftedPieceBackWithoutAStep) {
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copied");
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        ASSERT_NO_FATAL_FAILURE(Arrange(1));
        // An earlier step, which must stay.
        ASSERT_TRUE(Main->Document.Stack().RenameLayer(0, "바탕"));
        const TEditorState before = EditorState(*Main);
        const std::uint64_t state = Main->Document.Stack().History().StateId();
        ASSERT_NO_FATAL_FAILURE(Lift(cut));
        EXPECT_EQ(CanUndo(), true);
        ListKey(Qt::Key_Right, Qt::ShiftModifier);
        ListKey(Qt::Key_Down);

        ListKey(Qt::Key_Escape);
        EXPECT_EQ(Main->FloatPart, nullptr);
        EXPECT_TRUE(EditorState(*Main) == before);
        EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Painted));
        EXPECT_EQ(Main->Document.Stack().History().StateId(), state);
        EXPECT_FALSE(CanRedo()) << "no cut left to redo";
        EXPECT_FALSE(Main->M_Redo->isEnabled());
        ListKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Layer().Name(), "") << "the next undo takes the earlier step";
        EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Painted));
        EXPECT_FALSE(CanUndo());
    }
}

// Once a step came after the cut, the cut stays in the history; Escape pastes the pixels back
// onto the layer they came from, also when another layer is current.
TEST_F(PieceKeysTest, EscapeAfterALaterStepPastesThePixelsBackWhereTheyCameFrom) {
    ASSERT_NO_FATAL_FAILURE(Lift(true));
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    ASSERT_EQ(Main->Document.Stack().Count(), 2);
    Main->Document.Stack().SetItemIndex(1);
    ListKey(Qt::Key_Left, Qt::ShiftModifier);
    ListKey(Qt::Key_Escape);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), Painted));
    EXPECT_TRUE(PixelsAre(*Layer(1).ToBitmap(), clKeyColor));
    ListKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), Moved(-100, -100, true)))
        << "the paste back was a step of its own";
}

// A cut larger than the whole history budget is not kept as a step: undoing the lift must
// not let the pixels go with the piece, but put them back where they came from.
TEST_F(PieceKeysTest, UndoOfACutTheHistoryCouldNotKeepPutsThePixelsBack) {
    Main->Document.Stack().History().SetBudget(16);
    ASSERT_NO_FATAL_FAILURE(Lift(true));
    ASSERT_FALSE(CanUndo()) << "the cut was too large to keep";
    ListKey(Qt::Key_Right);
    ListKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Painted));
}

TEST_F(PieceKeysTest, EscapeDiscardsAPastedPiece) {
    QGuiApplication::clipboard()->setImage(OpaqueImage(*MakeProbe(8, 6)));
    const TEditorState before = EditorState(*Main);
    ListKey(Qt::Key_V, Qt::ControlModifier);
    ASSERT_NE(Main->FloatPart, nullptr);
    ListKey(Qt::Key_Escape);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(EditorState(*Main) == before);
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(Main->M_Undo->isEnabled());
}

// Delete lets the piece go; the cut stays as its step, and undo fills the hole.
TEST_F(PieceKeysTest, DeleteDiscardsThePieceAndKeepsTheCut) {
    ASSERT_NO_FATAL_FAILURE(Lift(true));
    ListKey(Qt::Key_Down, Qt::ShiftModifier);
    ListKey(Qt::Key_Delete);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Moved(-100, -100, true)));
    EXPECT_TRUE(Main->M_Undo->isEnabled());
    ListKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Painted));
    EXPECT_FALSE(CanUndo());
}

// Ctrl+A lifts the whole current layer at the picture's corner; "오리기" decides the cut.
TEST_F(PieceKeysTest, SelectAllLiftsTheWholeCurrentLayer) {
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copied");
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        ASSERT_NO_FATAL_FAILURE(Arrange(3));
        SetCut(cut);
        ListKey(Qt::Key_A, Qt::ControlModifier);
        ASSERT_NE(Main->FloatPart, nullptr);
        EXPECT_EQ(Main->FloatPart->Piece().Position(), (TPoint{0, 0}));
        EXPECT_EQ(Main->FloatPart->pos(), Main->LayerList->ToScreen({0, 0}));
        EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), Painted));
        EXPECT_EQ(Main->FloatPart->Bitmap().Width(), PictureW);
        EXPECT_EQ(Main->FloatPart->Bitmap().Height(), PictureH);
        EXPECT_TRUE(
            PixelsAre(*Layer().ToBitmap(),
                      cut ? TPixelRule([](int, int) { return clKeyColor; }) : TPixelRule(Painted)));
        EXPECT_EQ(CanUndo(), cut);

        ListKey(Qt::Key_Right);
        ListKey(Qt::Key_Return);
        EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), [cut](int x, int y) {
            const TColor moved = x >= 1 ? Painted(x - 1, y) : clKeyColor;
            return moved != clKeyColor || cut ? moved : Painted(x, y);
        }));
        ListKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Painted));
        EXPECT_FALSE(CanUndo());
    }
}

// Ctrl+X takes the whole layer to the clipboard, leaving it empty as one step; Ctrl+V brings
// the pixels back as a piece. With a piece floating, that piece is what goes.
TEST_F(PieceKeysTest, CutPutsThePixelsOnTheClipboard) {
    SetCut(false);
    ListKey(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), clKeyColor));
    EXPECT_TRUE(CanUndo());
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(PictureW, PictureH));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(6, 6)), 255);

    ListKey(Qt::Key_V, Qt::ControlModifier);
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), Painted));
    Main->FloatPart->MoveToPlace({0, 0});
    ListKey(Qt::Key_Return);
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Painted));

    ASSERT_NO_FATAL_FAILURE(Lift(false));
    ListKey(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Painted)) << "a copied piece leaves the layer";
    const QImage piece = QGuiApplication::clipboard()->image();
    EXPECT_EQ(piece.size(), QSize(Lifted.Width(), Lifted.Height()));
}

// While the rename editor has the focus the keys are its own: the piece stays where it is.
TEST_F(PieceKeysTest, KeysInTheRenameEditorLeaveThePiece) {
    ASSERT_NO_FATAL_FAILURE(Lift(true));
    ListKey(Qt::Key_F2);
    QLineEdit* editor = Main->LayerListBox->Editor();
    ASSERT_TRUE(editor != nullptr && editor->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), editor);
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Delete, Qt::Key_Escape}) {
        QTest::keyClick(editor, key, key == Qt::Key_Down ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_NE(Main->FloatPart, nullptr);
        EXPECT_EQ(Main->FloatPart->Piece().Position(), (TPoint{Lifted.Left, Lifted.Top}));
    }
    EXPECT_FALSE(editor->isVisible()) << "Escape closed the editor";
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), Moved(-100, -100, true)));
}

// Without a piece the arrows still move through the layer list.
TEST_F(PieceKeysTest, WithoutAPieceTheArrowsMoveInTheList) {
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    ClickRow(0);
    ASSERT_EQ(Main->LayerListBox->currentRow(), 0);
    ListKey(Qt::Key_Down);
    EXPECT_EQ(Main->LayerListBox->currentRow(), 1);
    ListKey(Qt::Key_Escape);
    ListKey(Qt::Key_Delete);
    EXPECT_EQ(Main->Document.Stack().Count(), 3);
}

} // namespace
