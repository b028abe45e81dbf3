// A selection lifted and dragged to a new place is one step of the history, with or without
// "오리기": one undo brings back the layer as it was before the lift, one redo the moved
// piece, and no undo shows the hole without the piece.

#include "WidgetDriver.h"

#include "PixelAssert.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "views/ImagePart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTest>

namespace {

class CutMoveUndoTest : public MainWindowTest {
protected:
    // Layer 0 holds a picture that tells every pixel apart, written into its bitmap and
    // shown with one repaint.
    static void PaintLayer() {
        TImageLayer& bitmap = *Main->Document.Stack().GetLayer(0);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                bitmap.PutPixel(x, y, RGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y)));
        Main->Document.Stack().Repaint();
    }
};

} // namespace

TEST_F(CutMoveUndoTest, LiftAndDropAreOneStep) {
    struct TCase {
        const char* Name;
        bool Cut;
        TSpeedButton* TMain::*Tool;
        std::vector<QPoint> Selection;
    };
    const TCase cases[] = {
        {"cut rectangle", true, &TMain::RectSelectBtn, {{20, 30}, {90, 80}}},
        {"cut free-form outline", true, &TMain::SpeedButton6, {{20, 30}, {90, 30}, {60, 90}}},
        {"copied rectangle", false, &TMain::RectSelectBtn, {{20, 30}, {90, 80}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        PaintLayer();
        if (Main->AutoCutCheckBox->isChecked() != c.Cut)
            QTest::mouseClick(Main->AutoCutCheckBox, Qt::LeftButton);
        QTest::mouseClick(Main.get()->*c.Tool, Qt::LeftButton);
        const TEditorState before = EditorState(*Main);
        WinDrag(c.Selection);
        ASSERT_NE(Main->FloatPart, nullptr);
        // Grabbed inside the piece and moved down and to the right.
        WinDrag({{40, 40}, {100, 90}, {150, 140}});
        ASSERT_EQ(Main->FloatPart, nullptr);
        const TEditorState after = EditorState(*Main);
        ASSERT_FALSE(after == before);

        for (int round = 0; round < 2; ++round) {
            int paints = Main->Document.Stack().Composite().PaintCount();
            ListKey(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(EditorState(*Main) == before) << "one undo goes back to before the lift";
            EXPECT_EQ(Main->Document.Stack().Composite().PaintCount(), paints + 1);
            EXPECT_FALSE(Main->M_Undo->isEnabled()) << "nothing older was done";
            paints = Main->Document.Stack().Composite().PaintCount();
            ListKey(Qt::Key_Y, Qt::ControlModifier);
            EXPECT_TRUE(EditorState(*Main) == after) << "one redo moves the piece again";
            EXPECT_EQ(Main->Document.Stack().Composite().PaintCount(), paints + 1);
            EXPECT_FALSE(Main->M_Redo->isEnabled());
        }
    }
}

// Once a step came between the cut and the drop, the drop is a step of its own, and undoing
// it leaves that step and the cut as they were.
TEST_F(CutMoveUndoTest, AStepBetweenCutAndDropKeepsThemApart) {
    PaintLayer();
    QTest::mouseClick(Main->AutoCutCheckBox, Qt::LeftButton);
    WinDrag({{20, 30}, {90, 80}});
    ASSERT_NE(Main->FloatPart, nullptr);
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    ASSERT_EQ(Main->Document.Stack().Count(), 2);
    const TEditorState added = EditorState(*Main);
    WinDrag({{40, 40}, {150, 140}});
    ASSERT_EQ(Main->FloatPart, nullptr);
    ASSERT_FALSE(EditorState(*Main) == added);
    ListKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(EditorState(*Main) == added);
}
