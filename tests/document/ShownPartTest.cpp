// A view showing only part of a large picture: changes are composed where it shows them and
// the rest when it comes into view, so that wherever the view goes it finds what composing
// everything from scratch gives, and moving the view counts no repaint.

#include "document/LayerStack.h"

#include "Composition.h"
#include "PixelAssert.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr TColor Red = RGB(220, 30, 10);
constexpr TColor Blue = RGB(20, 40, 230);

// Wider and taller than two stale-mark tiles, so that a view sees a part of it.
constexpr int W = 700;
constexpr int H = 530;

// Two layers, the bottom one blue all over; the view shows a small part in the middle.
void Prepare(TLayerStack& stack) {
    stack.Frame().Resize(W, H);
    stack.AddLayer();
    FillArea(stack.GetLayer(0)->GetCanvas(), {0, 0, W, H}, Blue);
    stack.Composite().SetShownRect({300, 200, 420, 290});
}

// The view zooms out round the part it shows, then goes round the whole picture; wherever
// it stops, the composite matches.
testing::AssertionResult EverywhereLikeFromScratch(TLayerStack& stack) {
    const auto full = ComposedFromScratch(stack);
    const int paints = stack.Composite().PaintCount();
    stack.Composite().SetShownRect({150, 130, 570, 370});
    for (int y = 0; y < stack.PictureHeight(); y += 100)
        for (int x = 0; x < stack.PictureWidth(); x += 150)
            stack.Composite().SetShownRect({x, y, x + 150, y + 100});
    if (stack.Composite().PaintCount() != paints)
        return testing::AssertionFailure() << "moving the view counted a repaint";
    return PixelsAre(stack.Composite().Picture(), *full);
}

TEST(ShownPartTest, WhateverChangedOutOfViewShowsWhenTheViewGetsThere) {
    const struct {
        const char* name;
        std::function<void(TLayerStack&)> change;
    } cases[] = {
        {"a fill across the picture",
         [](TLayerStack& stack) {
             FillArea(stack.GetLayer(1)->GetCanvas(), {50, 40, 650, 500}, Red);
         }},
        {"a layer hidden", [](TLayerStack& stack) { stack.GetLayer(0)->SetVisible(0); }},
        {"a layer deleted", [](TLayerStack& stack) { stack.DeleteLayer(0); }},
        {"the picture grown", [](TLayerStack& stack) { stack.Frame().Resize(W + 300, H + 40); }},
        {"the picture turned", [](TLayerStack& stack) { stack.Frame().RotateClockwise(); }},
        {"an undo",
         [](TLayerStack& stack) {
             FillArea(stack.GetLayer(1)->GetCanvas(), {0, 0, W, 20}, Red);
             stack.BeginEdit();
             stack.SaveForUndo(*stack.GetLayer(1), {0, 0, W, H});
             FillArea(stack.GetLayer(1)->GetCanvas(), {600, 400, W, H}, Blue);
             stack.EndEdit();
             stack.Undo();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLayerStack stack;
        Prepare(stack);
        c.change(stack);
        EXPECT_TRUE(EverywhereLikeFromScratch(stack));
    }
}

} // namespace
