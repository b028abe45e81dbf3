// The view of the layer document: it gives the stack the control's size and puts on the
// screen what each repaint composed. The document's own rules are tested without a window.

#include "views/ImageLayerList.h"

#include "PixelAssert.h"
#include "ViewPicture.h"
#include "WidgetDriver.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ImageLayerListTest : public ::testing::Test {
protected:
    void SetUp() override {
        View = std::make_unique<TImageLayerList>(Document);
        View->resize(40, 30);
        View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get(), 60000));
    }

    TLayerStack& Stack() { return Document.Stack(); }
    TImageLayer& Layer(int index) { return *Stack().GetLayer(index); }

    TDocument Document;
    std::unique_ptr<TImageLayerList> View;
};

// The canvas is the control's size; the layers, and the composite, keep the largest size the
// canvas has had.
TEST_F(ImageLayerListTest, TheDocumentsCanvasTakesTheControlsSize) {
    const struct {
        QSize control;
        QSize layers;
    } cases[] = {{{40, 30}, {40, 30}}, {{25, 12}, {40, 30}}, {{61, 47}, {61, 47}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control.width() << " x " << c.control.height());
        View->resize(c.control);
        QApplication::processEvents();
        ASSERT_EQ(View->size(), c.control);
        EXPECT_EQ(Stack().Frame().ClientRect(),
                  (TRect{0, 0, c.control.width(), c.control.height()}));
        for (const TImageLayer* layer : {&Layer(0), &Stack().WorkLayer()}) {
            EXPECT_EQ(layer->Width(), c.layers.width());
            EXPECT_EQ(layer->Height(), c.layers.height());
        }
        const TBitmap& picture = Stack().Composite().Picture();
        EXPECT_EQ(picture.Width(), c.layers.width());
        EXPECT_EQ(picture.Height(), c.layers.height());
    }
}

// Each step repaints only part of the control, or lets Qt repaint a resized one; the screen
// must show the composed picture afterwards, all of it that the view has room for.
TEST_F(ImageLayerListTest, TheScreenShowsTheComposedPictureAfterEveryChange) {
    Stack().AddLayer();
    const auto probe = MakeProbe(40, 30);
    struct Step {
        const char* name;
        std::function<void()> action;
    };
    const std::vector<Step> steps = {
        {"at start", [] {}},
        {"a probe copied onto the bottom layer",
         [&] {
             Layer(0).GetCanvas().CopyRect({3, 2, 30, 25}, probe->Canvas(), {3, 2, 30, 25});
         }},
        {"a block on the top layer",
         [&] {
             FillArea(Layer(1).GetCanvas(), {20, 10, 38, 28}, clBlack);
         }},
        {"the bottom layer hidden", [&] { Layer(0).SetVisible(0); }},
        {"the work layer shown and drawn on",
         [&] {
             Stack().WorkLayer().SetVisible(1);
             FillArea(Stack().WorkLayer().GetCanvas(), {0, 0, 6, 6}, clWhite);
         }},
        {"the control grown",
         [&] {
             View->resize(55, 42);
             QApplication::processEvents();
         }},
        {"the control shrunk",
         [&] {
             View->resize(33, 20);
             QApplication::processEvents();
         }},
        {"a layer deleted", [&] { Stack().DeleteLayer(1); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        EXPECT_TRUE(PixelsAre(*ViewedScreen(View.get()),
                              *ViewedPart(View.get(), Stack().Composite().Picture())));
    }
}

} // namespace
