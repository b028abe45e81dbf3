// Composing only what changed, and composing a gesture's moves from the parts below and
// above the work layer, must show exactly what composing everything from scratch shows, in
// the picture and on the screen, through the window's own gestures, panel and resizing.

#include "Composition.h"
#include "PixelAssert.h"
#include "ViewPicture.h"
#include "WidgetDriver.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "views/ImagePart.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

namespace {

class DirtyRegionTest : public MainWindowTest {
protected:
    // A picture worth composing: stripes on layer 0, a block on layer 1 (current).
    void Prepare() {
        TTileCanvas& bottom = Main->Document.Stack().GetLayer(0)->GetCanvas();
        for (int x = 0; x < Main->LayerList->width(); x += 20) {
            bottom.Brush.SetColor(RGB(std::uint8_t(x), 90, 200));
            bottom.FillRect({x, 0, x + 10, Main->LayerList->height()});
        }
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        Main->Document.Stack().SetItemIndex(1);
        Main->UpdateLayerList();
        TTileCanvas& top = Main->Document.Stack().GetLayer(1)->GetCanvas();
        top.Brush.SetColor(RGB(30, 160, 40));
        top.FillRect({60, 40, 160, 120});
    }

    void Tool(TSpeedButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The picture and the screen, against the state composed from scratch. A floating piece
    // covers part of the screen, which is then not compared.
    void ExpectLikeFullComposition(const char* when) {
        SCOPED_TRACE(when);
        const auto full = ComposedFromScratch(Main->Document.Stack());
        EXPECT_TRUE(PixelsAre(Main->Document.Stack().Composite().Picture(), *full));
        if (Main->FloatPart && Main->FloatPart->isVisible())
            return;
        // What Qt repaints by itself (the area a dropped piece leaves) it does from the
        // event loop.
        QApplication::processEvents();
        EXPECT_TRUE(PixelsAre(*ViewedScreen(Main->LayerList), *ViewedPart(Main->LayerList, *full)))
            << "on the screen";
    }
};

struct Gesture {
    const char* name;
    TSpeedButton* TMain::*tool;
    std::vector<QPoint> path; // press at the first point, moves through the rest
};

TEST_F(DirtyRegionTest, GesturesShowWhatAFullCompositionShows) {
    const std::vector<Gesture> gestures = {
        {"pen stroke", &TMain::PenBtn, {{10, 10}, {50, 30}, {90, 25}, {120, 80}}},
        {"brush stroke", &TMain::SpeedButton2, {{5, 5}, {40, 60}, {200, 70}}},
        {"eraser stroke", &TMain::SpeedButton7, {{70, 50}, {150, 110}, {100, 60}}},
        {"fill", &TMain::FillBtn, {{100, 80}, {5, 200}}},
        {"rectangle growing and shrinking",
         &TMain::SpeedButton3,
         {{30, 30}, {200, 150}, {40, 35}, {10, 5}, {120, 90}}},
        {"ellipse", &TMain::SpeedButton4, {{50, 50}, {300, 200}, {60, 70}, {20, 10}}},
        {"line", &TMain::SpeedButton5, {{0, 0}, {400, 350}, {30, 300}, {200, 10}}},
        {"rectangle selection", &TMain::RectSelectBtn, {{20, 20}, {180, 140}, {90, 100}}},
        {"free-form selection", &TMain::SpeedButton6, {{40, 40}, {200, 60}, {180, 200}, {50, 90}}},
        {"eyedropper", &TMain::SpeedButton1, {{65, 45}, {300, 300}}},
        {"past the edges", &TMain::SpeedButton3, {{100, 100}, {-50, -50}, {900, 900}, {120, 130}}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        Prepare();
        Tool(Main.get()->*g.tool);
        Mouse.Press(Main->LayerList, g.path.front());
        ExpectLikeFullComposition("after the press");
        for (std::size_t i = 1; i < g.path.size(); ++i) {
            Mouse.Move(Main->LayerList, g.path[i]);
            ExpectLikeFullComposition("after a move");
        }
        Mouse.Release(Main->LayerList, g.path.back());
        ExpectLikeFullComposition("after the release");
    }
}

TEST_F(DirtyRegionTest, CutSelectionDraggedAndDroppedShowsWhatAFullCompositionShows) {
    Prepare();
    Main->AutoCutCheckBox->setChecked(true);
    Mouse.Gesture(Main->LayerList, {{50, 30}, {140, 100}});
    ExpectLikeFullComposition("after the lift");
    ASSERT_NE(Main->FloatPart, nullptr);
    Mouse.Gesture(Main->FloatPart, {{5, 5}, {80, 60}});
    ExpectLikeFullComposition("after the drop");
}

TEST_F(DirtyRegionTest, PanelAndWindowChangesShowWhatAFullCompositionShows) {
    Prepare();
    Main->LayerListBox->SetChecked(0, false);
    Main->LayerListBoxClickCheck(Main->LayerListBox);
    ExpectLikeFullComposition("after hiding the top layer");
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    ExpectLikeFullComposition("after adding a layer");
    Main->resize(Main->width() - 150, Main->height() - 120);
    QApplication::processEvents();
    ExpectLikeFullComposition("after shrinking the window");
    Main->resize(Main->width() + 300, Main->height() + 200);
    QApplication::processEvents();
    ExpectLikeFullComposition("after growing the window");
    Main->DelLayerBtnClick(Main->DelLayerBtn);
    ExpectLikeFullComposition("after deleting a layer");
}

} // namespace
