// A drawing tool pressed on a hidden current layer draws nothing and says why; what does not
// draw on the layer still works there.

#include "WidgetDriver.h"

#include "PixelAssert.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "views/ImagePart.h"
#include "window/NoteLabel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

namespace {

// Hides a layer through its tick box, presses tools on the canvas and compares the editor before
// and after. HideTopLayer builds the common scene, and the tests then choose a tool and drag with
// WinDrag. A refused press shows up as an unchanged TEditorState together with the Refusal text in
// NoteLabel; selection and eyedropper must leave that label hidden.
constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Under = RGB(0x70, 0x10, 0xE0);
const QString Refusal = QStringLiteral("숨겨진 레이어에는 그릴 수 없습니다");

class HiddenLayerTest : public MainWindowTest {
protected:
    // Two layers, the bottom one full of Under; the top one, current, unticked in the list.
    void HideTopLayer() {
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        FillArea(Main->Document.Stack().GetLayer(0)->GetCanvas(), Main->LayerList->ClientRect(),
                 Under);
        // List rows run against the stack order: with two layers, row 0 is layer 1, the top one,
        // and row 1 is layer 0.
        ClickBox(0);
        ASSERT_EQ(Main->Document.Stack().ItemIndex(), 1) << "unticking a row selects it";
        ASSERT_FALSE(Main->Document.Stack().GetLayer(1)->Visible());
        Main->SetColor(Ink);
    }
};

} // namespace

TEST_F(HiddenLayerTest, DrawingToolsChangeNothingAndSayWhy) {
    // Pointers to members, because OpenFreshWindow replaces the window in each round; plain button
    // pointers would still refer to the earlier one.
    TSpeedButton* TMain::*const tools[] = {
        &TMain::PenBtn,       &TMain::SpeedButton2, &TMain::FillBtn,     &TMain::SpeedButton3,
        &TMain::SpeedButton4, &TMain::SpeedButton5, &TMain::SpeedButton7};
    for (TSpeedButton* TMain::*tool : tools) {
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        SCOPED_TRACE((Main.get()->*tool)->text().toStdString());
        ASSERT_NO_FATAL_FAILURE(HideTopLayer());
        // Puts paint where the drag begins: (110, 110) lies inside this patch and (200, 180)
        // outside it, so the drag crosses both painted and empty pixels.
        FillArea(Main->Document.Stack().GetLayer(1)->GetCanvas(), {100, 100, 140, 140}, Under);
        QTest::mouseClick(Main.get()->*tool, Qt::LeftButton);
        const TEditorState before = EditorState(*Main);
        // Compared with its earlier value, so the test does not depend on whether the setup itself
        // left something to undo.
        const bool couldUndo = Main->M_Undo->isEnabled();
        EXPECT_FALSE(Main->NoteLabel->isVisible());
        WinDrag({{110, 110}, {150, 130}, {200, 180}});
        EXPECT_TRUE(EditorState(*Main) == before);
        EXPECT_EQ(Main->M_Undo->isEnabled(), couldUndo) << "no step was added";
        // The press must not leave a half-started stroke behind: neither the drawing flag nor the
        // work layer may be on.
        EXPECT_FALSE(Main->Drawing);
        EXPECT_FALSE(Main->Document.Stack().WorkLayer().Visible());
        EXPECT_TRUE(Main->NoteLabel->isVisible());
        EXPECT_EQ(Main->NoteLabel->text(), Refusal);

        // Shown again, the same press draws and the note goes.
        ClickBox(0);
        ASSERT_TRUE(Main->Document.Stack().GetLayer(1)->Visible());
        WinDrag({{110, 110}, {150, 130}, {200, 180}});
        EXPECT_FALSE(EditorState(*Main) == before);
        EXPECT_FALSE(Main->NoteLabel->isVisible());
    }
}

TEST_F(HiddenLayerTest, AFloatingPieceStaysWhenThePressIsRefused) {
    ASSERT_NO_FATAL_FAILURE(HideTopLayer());
    Main->Document.Stack().SetItemIndex(0);
    Main->UpdateLayerList();
    // The bottom layer is current and visible here, so this drag with the window's starting tool
    // lifts a piece. Only afterwards is that layer hidden.
    WinDrag({{20, 30}, {90, 80}});
    ASSERT_NE(Main->FloatPart, nullptr);
    ClickBox(1);
    ASSERT_EQ(Main->Document.Stack().ItemIndex(), 0);
    ASSERT_FALSE(Main->Document.Stack().GetLayer(0)->Visible());
    QTest::mouseClick(Main->PenBtn, Qt::LeftButton);
    WinDrag({{200, 200}, {250, 250}});
    EXPECT_NE(Main->FloatPart, nullptr) << "the refused press kept the piece";
    EXPECT_EQ(Main->NoteLabel->text(), Refusal);
}

TEST_F(HiddenLayerTest, SelectionAndEyedropperStillWork) {
    ASSERT_NO_FATAL_FAILURE(HideTopLayer());
    Main->Document.Stack().GetLayer(1)->GetCanvas().SetPixels(10, 10, Ink);
    QTest::mouseClick(Main->SpeedButton1, Qt::LeftButton);
    // White is neither Ink nor Under, so the colour found afterwards must come from the
    // eyedropper.
    Main->SetColor(clWhite);
    WinDrag({{50, 50}});
    EXPECT_EQ(Main->CurrentColor, Under) << "the eyedropper reads what the canvas shows";
    QTest::mouseClick(Main->RectSelectBtn, Qt::LeftButton);
    WinDrag({{5, 5}, {20, 20}});
    ASSERT_NE(Main->FloatPart, nullptr);
    // The selection starts at (5, 5), so the pixel set at (10, 10) is at (5, 5) within the piece.
    // Finding Ink shows the piece was taken from the hidden current layer, not from the visible
    // one below.
    EXPECT_EQ(Main->FloatPart->Bitmap().GetPixel(5, 5), Ink);
    EXPECT_FALSE(Main->NoteLabel->isVisible());
}
