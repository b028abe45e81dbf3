// "부드럽게" for the pen and the brush through the real window: the check box shows for them
// alone, off at start; on, a stroke leaves partial alpha along its edges, the brush's hardness
// shows and softens it, and Ctrl+Z takes the stroke back.

#include "WidgetDriver.h"

#include "tools/ToolEngine.h"
#include "window/ToolOptionsBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SmoothStrokeTest : public MainWindowTest {
protected:
    static TImageLayer& Layer() { return *Main->Document.Stack().GetLayer(0); }
    // Pixels of row y between 0 and 120 whose alpha is neither 0 nor 255.
    static int PartialAlong(int y) {
        int partial = 0;
        for (int x = 0; x < 120; ++x) {
            const std::uint8_t alpha = Layer().Surface().Read(x, y).Data[3];
            partial += alpha != 0 && alpha != 255 ? 1 : 0;
        }
        return partial;
    }
    void Stroke(int y) { Mouse.Gesture(Main->LayerList, {{10, y}, {100, y + 3}}); }
};

TEST_F(SmoothStrokeTest, PenAndBrushDrawSoftEdgesWhenAsked) {
    TToolOptionsBar& bar = *Main->ToolOptionsBar;
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_F));
    EXPECT_FALSE(bar.StrokeSmoothBox->isVisibleTo(&bar)) << "the fill has no such option";
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_B));
    ASSERT_TRUE(bar.StrokeSmoothBox->isVisible());
    EXPECT_EQ(bar.StrokeSmoothBox->text(), "부드럽게");
    EXPECT_FALSE(bar.StrokeSmoothBox->isChecked());
    EXPECT_FALSE(bar.HardnessBox->isVisibleTo(&bar));

    Stroke(20);
    EXPECT_EQ(PartialAlong(18), 0) << "off: only colour and transparency";

    QTest::mouseClick(bar.StrokeSmoothBox, Qt::LeftButton);
    EXPECT_TRUE(Main->ToolEngine.Options().Smooth);
    ASSERT_TRUE(bar.HardnessBox->isVisible());
    EXPECT_EQ(bar.HardnessBox->value(), 100);
    Stroke(60);
    const int hard = PartialAlong(58);
    EXPECT_GT(hard, 0);
    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(PartialAlong(58), 0) << "undone";
    EXPECT_EQ(Layer().Pixel(50, 62), clKeyColor);

    bar.HardnessBox->setValue(0);
    EXPECT_EQ(Main->ToolEngine.Options().BrushHardness, 0);
    Stroke(100);
    EXPECT_GT(PartialAlong(100), 0) << "a soft brush fades from its middle";

    ASSERT_NO_FATAL_FAILURE(ListKey(Qt::Key_P));
    EXPECT_TRUE(bar.StrokeSmoothBox->isChecked()) << "the pen shares the switch";
    EXPECT_FALSE(bar.HardnessBox->isVisibleTo(&bar));
}

} // namespace
