// The layer stack control on its own: index rules, repaints, compositing and resizing.

#include "ImageLayerList.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr TColor Red = RGB(255, 0, 0);
constexpr TColor Blue = RGB(0, 0, 255);

class StackTest : public ::testing::Test {
protected:
    void SetUp() override {
        Stack = std::make_unique<TImageLayerList>();
        Stack->resize(40, 30);
        Stack->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Stack.get()));
    }

    void Fill(TImageLayer& layer, const TRect& rect, TColor color) {
        TCanvas& canvas = layer.GetCanvas();
        const TBrush saved = canvas.Brush;
        canvas.Brush.SetColor(color);
        canvas.FillRect(rect);
        canvas.Brush = saved;
    }

    TColor Shown(int x, int y) { return Stack->Canvas().Pixels(x, y); }

    std::unique_ptr<TImageLayerList> Stack;
};

TEST_F(StackTest, StartsWithOneTransparentLayerOfTheControlsSize) {
    ASSERT_EQ(Stack->Count(), 1);
    EXPECT_EQ(Stack->ItemIndex(), 0);
    TImageLayer* layer = Stack->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Bitmap().Width(), 40);
    EXPECT_EQ(layer->Bitmap().Height(), 30);
    EXPECT_EQ(layer->Bitmap().PixelFormat(), pf24bit);
    EXPECT_EQ(layer->GetCanvas().Pixels(39, 29), clKeyColor);
    EXPECT_FALSE(Stack->WorkLayer().Visible());
    EXPECT_EQ(Stack->WorkLayer().Bitmap().Width(), 40);
}

TEST_F(StackTest, IndexRulesRefuseQuietly) {
    Stack->AddLayer();
    Stack->AddLayer(); // three layers, current 0
    struct Case {
        const char* name;
        std::function<bool()> action;
        bool result;
        int count;
        int itemIndex;
    };
    const std::vector<Case> cases = {
        {"GetLayer(-1) is nil", [&] { return Stack->GetLayer(-1) == nullptr; }, true, 3, 0},
        {"GetLayer(Count) is nil", [&] { return Stack->GetLayer(3) == nullptr; }, true, 3, 0},
        {"InsertLayer(Count + 1) refused", [&] { return Stack->InsertLayer(4); }, false, 3, 0},
        {"InsertLayer(-1) refused", [&] { return Stack->InsertLayer(-1); }, false, 3, 0},
        {"DeleteLayer(Count) refused", [&] { return Stack->DeleteLayer(3); }, false, 3, 0},
        {"DeleteLayer(-1) refused", [&] { return Stack->DeleteLayer(-1); }, false, 3, 0},
        {"SetItemIndex(Count) ignored",
         [&] {
             Stack->SetItemIndex(3);
             return true;
         },
         true, 3, 0},
        {"SetItemIndex(-1) ignored",
         [&] {
             Stack->SetItemIndex(-1);
             return true;
         },
         true, 3, 0},
        {"SetItemIndex(2) taken",
         [&] {
             Stack->SetItemIndex(2);
             return true;
         },
         true, 3, 2},
        {"InsertLayer(Count) appends", [&] { return Stack->InsertLayer(3); }, true, 4, 2},
        {"deleting below the current layer keeps the index", [&] { return Stack->DeleteLayer(0); },
         true, 3, 2},
        {"deleting the current top layer leaves the index past the top",
         [&] { return Stack->DeleteLayer(2); }, true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.action(), c.result);
        EXPECT_EQ(Stack->Count(), c.count);
        EXPECT_EQ(Stack->ItemIndex(), c.itemIndex);
    }
    EXPECT_EQ(Stack->GetLayer(Stack->ItemIndex()), nullptr);
}

TEST_F(StackTest, DeleteLayerRepaintsAlsoWhenItRefuses) {
    const int before = Stack->PaintCount();
    EXPECT_FALSE(Stack->DeleteLayer(Stack->Count()));
    EXPECT_EQ(Stack->PaintCount(), before + 1);
    EXPECT_TRUE(Stack->DeleteLayer(0));
    EXPECT_EQ(Stack->PaintCount(), before + 2);
}

TEST_F(StackTest, AutoRepaintHoldsAndReleasesRepaints) {
    TImageLayer& layer = *Stack->GetLayer(0);
    int before = Stack->PaintCount();
    Fill(layer, {0, 0, 2, 2}, Red);
    EXPECT_EQ(Stack->PaintCount(), before + 1) << "one repaint per change";

    before = Stack->PaintCount();
    Stack->SetAutoRepaint(true);
    EXPECT_EQ(Stack->PaintCount(), before) << "switching on while on repaints nothing";

    Stack->SetAutoRepaint(false);
    Fill(layer, {0, 0, 2, 2}, Blue);
    layer.SetVisible(false);
    layer.Clear();
    EXPECT_EQ(Stack->PaintCount(), before) << "nothing while off";
    Stack->SetAutoRepaint(true);
    EXPECT_EQ(Stack->PaintCount(), before + 1) << "exactly one when switched back on";
}

TEST_F(StackTest, SetVisibleNotifiesOnlyRealChanges) {
    TImageLayer& layer = *Stack->GetLayer(0);
    const int before = Stack->PaintCount();
    layer.SetVisible(true);
    EXPECT_EQ(Stack->PaintCount(), before);
    layer.SetVisible(false);
    EXPECT_EQ(Stack->PaintCount(), before + 1);
}

TEST_F(StackTest, ClearRestoresTheBrush) {
    TImageLayer& layer = *Stack->GetLayer(0);
    layer.GetCanvas().Brush.SetColor(Red);
    Fill(layer, {0, 0, 40, 30}, Blue);
    layer.Clear();
    EXPECT_EQ(layer.GetCanvas().Pixels(5, 5), clKeyColor);
    EXPECT_EQ(layer.GetCanvas().Brush.Color(), Red);
    EXPECT_EQ(layer.GetCanvas().Brush.Style(), bsSolid);
}

TEST_F(StackTest, CheckerboardShowsWhereEverythingIsTransparent) {
    const struct {
        int x, y;
        TColor color;
    } cases[] = {{0, 0, clSilver}, {3, 3, clSilver}, {4, 0, clGray},  {0, 4, clGray},
                 {4, 4, clSilver}, {8, 8, clSilver}, {12, 8, clGray}, {39, 29, clSilver}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        EXPECT_EQ(Shown(c.x, c.y), c.color);
    }
}

TEST_F(StackTest, CompositesVisibleLayersBottomToTopSkippingTheKeyColour) {
    Stack->AddLayer();
    Fill(*Stack->GetLayer(0), {0, 0, 10, 10}, Red);
    Fill(*Stack->GetLayer(1), {5, 5, 15, 15}, Blue);
    EXPECT_EQ(Shown(2, 2), Red);
    EXPECT_EQ(Shown(7, 7), Blue) << "upper layer wins";
    EXPECT_EQ(Shown(12, 12), Blue);
    EXPECT_EQ(Shown(20, 20), clSilver) << "backdrop where all are transparent";
    Stack->GetLayer(1)->SetVisible(false);
    EXPECT_EQ(Shown(7, 7), Red) << "a hidden layer contributes nothing";
}

TEST_F(StackTest, WorkLayerIsDrawnDirectlyAboveTheCurrentLayer) {
    Stack->AddLayer();
    Stack->AddLayer();
    Stack->SetItemIndex(1);
    TImageLayer& work = Stack->WorkLayer();
    Fill(*Stack->GetLayer(1), {0, 0, 10, 10}, Red);
    Fill(*Stack->GetLayer(2), {0, 0, 5, 5}, Blue);
    Fill(work, {0, 0, 20, 20}, clWhite);
    EXPECT_EQ(Shown(7, 7), Red) << "hidden work layer not drawn";
    work.SetVisible(true);
    EXPECT_EQ(Shown(7, 7), clWhite) << "above the current layer";
    EXPECT_EQ(Shown(2, 2), Blue) << "below the layers above the current one";

    Stack->GetLayer(1)->SetVisible(false);
    EXPECT_EQ(Shown(7, 7), clWhite) << "also when the current layer is hidden";

    Stack->DeleteLayer(2);
    Stack->DeleteLayer(1);
    ASSERT_EQ(Stack->GetLayer(Stack->ItemIndex()), nullptr);
    EXPECT_EQ(Shown(7, 7), clSilver) << "never when the index names no layer";
    Stack->Clear();
    EXPECT_EQ(Stack->Count(), 0);
    EXPECT_EQ(Shown(7, 7), clSilver) << "an empty stack shows only the backdrop";
}

TEST_F(StackTest, ResizeKeepsTheTopLeftAndGrowsTransparent) {
    TImageLayer& layer = *Stack->GetLayer(0);
    Fill(layer, {0, 0, 40, 30}, Red);
    // A transparent copy onto the layer leaves its brush white; growing must not show it.
    Stack->WorkLayer().DrawTo(layer.GetCanvas(), Stack->ClientRect(), Stack->ClientRect());
    Stack->resize(10, 10);
    EXPECT_EQ(layer.Bitmap().Width(), 10);
    EXPECT_EQ(Stack->WorkLayer().Bitmap().Height(), 10);
    Stack->resize(40, 30);
    EXPECT_EQ(layer.Bitmap().Width(), 40);
    EXPECT_EQ(layer.Bitmap().Height(), 30);
    EXPECT_EQ(layer.GetCanvas().Pixels(9, 9), Red);
    EXPECT_EQ(layer.GetCanvas().Pixels(10, 9), clKeyColor);
    EXPECT_EQ(layer.GetCanvas().Pixels(9, 10), clKeyColor);
    EXPECT_EQ(layer.GetCanvas().Pixels(39, 29), clKeyColor);
    EXPECT_EQ(Shown(20, 20), clSilver);
    EXPECT_EQ(Shown(5, 5), Red);
}

TEST_F(StackTest, NewLayersTakeTheControlsSize) {
    Stack->resize(25, 12);
    ASSERT_TRUE(Stack->InsertLayer(0));
    EXPECT_EQ(Stack->GetLayer(0)->Bitmap().Width(), 25);
    EXPECT_EQ(Stack->GetLayer(0)->Bitmap().Height(), 12);
    EXPECT_TRUE(Stack->GetLayer(0)->Visible());
}

} // namespace
