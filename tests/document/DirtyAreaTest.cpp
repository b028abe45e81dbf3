// Composing only what changed, and composing the work layer's strokes from the parts below
// and above it, must leave the picture a composition from scratch gives, after every change.

#include "document/LayerStack.h"

#include "Composition.h"
#include "FileBytes.h"
#include "PixelAssert.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr TColor Red = RGB(220, 30, 10);
constexpr TColor Green = RGB(30, 160, 40);
constexpr TColor Blue = RGB(20, 40, 230);
constexpr TColor Yellow = RGB(230, 220, 20);
constexpr TColor Olive = RGB(40, 50, 60);
constexpr TColor Purple = RGB(120, 30, 140);

class DirtyAreaTest : public ::testing::Test {
protected:
    // Stripes on layer 0, a probe block on layer 1 (current), a block on layer 2.
    void SetUp() override {
        Stack.Resize(60, 40);
        Stack.AddLayer();
        Stack.AddLayer();
        Stack.SetItemIndex(1);
        for (int x = 0; x < 60; x += 8)
            FillArea(Layer(0).GetCanvas(), {x, 0, x + 4, 40}, RGB(std::uint8_t(4 * x), 90, 200));
        const auto probe = MakeProbe(60, 40);
        Layer(1).GetCanvas().CopyRect({10, 5, 40, 30}, probe->Canvas(), {10, 5, 40, 30});
        FillArea(Layer(2).GetCanvas(), {30, 20, 55, 38}, Blue);
    }

    TImageLayer& Layer(int index) { return *Stack.GetLayer(index); }
    TImageLayer& Work() { return Stack.WorkLayer(); }
    TRect All() const { return Stack.ClientRect(); }

    // Redraws the work layer with repaints held, as a rubber band does on every move.
    void HeldOnWork(const std::function<void(TImageLayer&)>& draw) {
        Stack.SetAutoRepaint(false);
        draw(Work());
        Stack.SetAutoRepaint(true);
    }

    TLayerStack Stack;
};

struct Step {
    const char* name;
    std::function<void()> action;
    int repaints;
};

TEST_F(DirtyAreaTest, EveryChangeLeavesWhatAFullCompositionGives) {
    const std::vector<Step> steps = {
        {"a fill on the bottom layer",
         [&] {
             FillArea(Layer(0).GetCanvas(), {0, 10, 25, 20}, Red);
         },
         1},
        {"the top layer hidden", [&] { Layer(2).SetVisible(0); }, 1},
        {"the top layer shown again", [&] { Layer(2).SetVisible(1); }, 1},
        {"the work layer shown", [&] { Work().SetVisible(1); }, 1},
        {"a stroke on the work layer",
         [&] {
             FillArea(Work().GetCanvas(), {5, 5, 50, 12}, clWhite);
         },
         1},
        {"a figure on the work layer redrawn elsewhere",
         [&] {
             HeldOnWork([](TImageLayer& work) {
                 work.ClearRect({5, 5, 50, 12});
                 FillArea(work.GetCanvas(), {20, 15, 45, 35}, Green);
             });
         },
         1},
        {"a change above the current layer while the work layer shows",
         [&] {
             FillArea(Layer(2).GetCanvas(), {0, 0, 60, 8}, Yellow);
         },
         1},
        {"a change below the current layer while the work layer shows",
         [&] {
             FillArea(Layer(0).GetCanvas(), {40, 0, 60, 40}, Olive);
         },
         1},
        {"the current layer hidden while the work layer shows", [&] { Layer(1).SetVisible(0); }, 1},
        {"another current layer, then a stroke over everything",
         [&] {
             Stack.SetItemIndex(2);
             HeldOnWork([&](TImageLayer& work) {
                 FillArea(work.GetCanvas(), All(), clWhite);
                 work.ClearRect({10, 10, 50, 30});
             });
         },
         1},
        {"a layer added on top and drawn on",
         [&] {
             Stack.AddLayer();
             FillArea(Layer(3).GetCanvas(), {0, 30, 60, 40}, Purple);
         },
         1},
        {"a layer inserted at the bottom and drawn on",
         [&] {
             Stack.InsertLayer(0);
             FillArea(Layer(0).GetCanvas(), All(), Red);
         },
         1},
        {"the work layer committed, hidden and cleared",
         [&] {
             Stack.SetAutoRepaint(false);
             Work().DrawTo(Layer(Stack.ItemIndex()).GetCanvas(), All(), All());
             Work().SetVisible(0);
             Work().Clear();
             Stack.SetAutoRepaint(true);
         },
         1},
        {"a layer deleted", [&] { Stack.DeleteLayer(1); }, 1},
        {"the canvas shrunk", [&] { Stack.Resize(35, 25); }, 1},
        {"the canvas grown", [&] { Stack.Resize(70, 50); }, 1},
        {"a layer file loaded",
         [&] {
             TMemoryStream file(LayerFileBytes(
                 2, {LayerRecord(1, PictureBytes(*MakeProbe(30, 20))),
                     LayerRecord(1, PictureBytes(*MakePicture(80, 10, Solid(Olive))))}));
             Stack.LoadFromStream(file);
         },
         1},
        {"every layer deleted, one by one", [&] { Stack.Clear(); }, 2},
    };
    ASSERT_TRUE(PixelsAre(Stack.Picture(), *ComposedFromScratch(Stack)));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = Stack.PaintCount();
        step.action();
        EXPECT_EQ(Stack.PaintCount() - before, step.repaints);
        EXPECT_TRUE(PixelsAre(Stack.Picture(), *ComposedFromScratch(Stack)));
    }
}

} // namespace
