// The tools with a selection: the drawing tools keep to the selected pixels, the selection
// tools hand their shape to the host by its mode, and the magic wand selects by its options.

#include "tools/ToolEngine.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Under = RGB(0x70, 0x10, 0xE0);
constexpr int Width = 80;
constexpr int Height = 60;
// Straddles the edge between the two halves at x = 40: columns 20 to 39 lie on paint, 40 to 49 on
// transparent pixels, in rows 15 to 39.
const TRect Selected{20, 15, 50, 40};

// Answers the engine from Mode and Mask, which a test sets before the gesture, and records what
// the engine hands over. It applies nothing, so a shape is kept as the tool made it, not combined
// with a selection.
class TSelectingHost final : public TToolHost {
public:
    TColor Color() const override { return Ink; }
    bool Cut() const override { return false; }
    void GestureStarted() override {}
    void LiftRect(TImageLayer&, const TRect&, bool) override { ++Lifts; }
    void LiftPolygon(TImageLayer&, const std::vector<TPoint>&, const TRect&, bool) override {
        ++Lifts;
    }
    void PickColor(TColor) override {}
    TSelectMode SelectMode() const override { return Mode; }
    void Select(TSelectionMask shape, TSelectMode mode) override {
        Shapes.push_back(std::move(shape));
        Modes.push_back(mode);
    }
    // Null stands for no selection; otherwise the pointer leads into Mask, which must stay set
    // during the gesture.
    const TSelectionMask* Clip() const override { return Mask ? &*Mask : nullptr; }

    TSelectMode Mode = TSelectMode::Replace;
    std::optional<TSelectionMask> Mask;
    std::vector<TSelectionMask> Shapes;
    std::vector<TSelectMode> Modes;
    int Lifts = 0;
};

// Columns 0 to 39 are painted and the rest is transparent. The paint goes straight to the canvas,
// outside any gesture, and the test that counts one history step relies on it adding none.
struct TScene {
    TScene() {
        Stack.Frame().Resize(Width, Height);
        TTileCanvas& canvas = Stack.GetLayer(0)->GetCanvas();
        canvas.Brush.SetColor(Under);
        canvas.FillRect({0, 0, Width / 2, Height});
    }
    // Needs at least one point. The release repeats the last one, so a single point is a click
    // without a move.
    void Gesture(std::uint8_t tool, const std::vector<TPoint>& points) {
        Engine.Press(Stack, Host, tool, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            Engine.Move(Stack, Host, points[i]);
        Engine.Release(Stack, Host, points.back());
    }
    TColor Pixel(int x, int y) const { return Stack.GetLayer(0)->Pixel(x, y); }

    TLayerStack Stack;
    TSelectingHost Host;
    TToolEngine Engine;
};

// Each gesture once without a selection and once with one: inside the selection the pixels
// are the first's, outside the picture's before the gesture, and the step undoes all of it.
TEST(SelectionTools, DrawingToolsKeepToTheSelectedPixels) {
    struct Case {
        const char* name;
        std::uint8_t tool;
        std::vector<TPoint> points;
    };
    const std::vector<Case> cases = {
        {"pen across the selection", tkPen, {{5, 20}, {70, 30}}},
        {"brush across its corner", tkBrush, {{10, 10}, {60, 45}}},
        {"line", tkLine, {{0, 0}, {79, 59}}},
        {"rectangle over it all", tkRectangle, {{10, 5}, {70, 50}}},
        {"ellipse", tkEllipse, {{0, 0}, {80, 60}}},
        {"fill of the empty half", tkFill, {{60, 30}}},
        {"fill of the painted half", tkFill, {{10, 30}}},
        {"eraser across it", tkEraser, {{5, 30}, {75, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two runs differ only in the mask, so the free one supplies the expected pixels and
        // no tool's exact figure is spelled out here.
        TScene free;
        free.Gesture(c.tool, c.points);
        TScene kept;
        kept.Host.Mask = TSelectionMask::FromRect(Width, Height, Selected);
        const TScene before;
        kept.Gesture(c.tool, c.points);
        int differ = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                // The fill pressed at (60, 30), itself outside the selection, paints columns 40 to
                // 79 in the free run; in the kept one only columns 40 to 49 of rows 15 to 39 may
                // change, 250 pixels.
                const TColor expected =
                    Selected.Contains(x, y) ? free.Pixel(x, y) : before.Pixel(x, y);
                // differ++ runs only on a mismatch, so every one is counted but just the first
                // three are printed: 100 wrong pixels give three messages.
                if (kept.Pixel(x, y) != expected && differ++ < 3)
                    ADD_FAILURE() << "colour difference at " << x << ", " << y;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(kept.Stack.History().Count(), 1u);
        ASSERT_TRUE(kept.Stack.Undo());
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (kept.Pixel(x, y) != before.Pixel(x, y))
                    differ++;
        EXPECT_EQ(differ, 0) << "undo puts every pixel back";
    }
}

TEST(SelectionTools, WithAModeTheSelectionToolsSelectInsteadOfLifting) {
    struct Case {
        const char* name;
        std::uint8_t tool;
        std::vector<TPoint> points;
        TSelectMode mode;
        // The same area whichever way the drag ran: (30, 20) to (10, 5) must give left 10, top 5,
        // right 30, bottom 20, the last two exclusive.
        TSelectionMask expected;
    };
    const std::vector<TPoint> triangle{{10, 10}, {40, 10}, {10, 40}};
    const std::vector<Case> cases = {
        {"rectangle, adding",
         tkRectSelect,
         {{30, 20}, {10, 5}},
         TSelectMode::Add,
         TSelectionMask::FromRect(Width, Height, {10, 5, 30, 20})},
        {"free-form, subtracting", tkFreeSelect, triangle, TSelectMode::Subtract,
         TSelectionMask::FromPolygon(Width, Height,
                                     std::vector<TPoint>{{10, 10}, {40, 10}, {10, 40}, {10, 10}})},
        {"rectangle, intersecting",
         tkRectSelect,
         {{0, 0}, {5, 5}},
         TSelectMode::Intersect,
         TSelectionMask::FromRect(Width, Height, {0, 0, 5, 5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScene scene;
        scene.Host.Mode = c.mode;
        scene.Gesture(c.tool, c.points);
        EXPECT_EQ(scene.Host.Lifts, 0);
        ASSERT_EQ(scene.Host.Shapes.size(), 1u);
        EXPECT_TRUE(scene.Host.Shapes[0] == c.expected);
        EXPECT_EQ(scene.Host.Modes[0], c.mode);
    }
    // Mode stays at Replace here, so the first case's drag ends in LiftRect and records no shape.
    TScene plain;
    plain.Gesture(tkRectSelect, {{30, 20}, {10, 5}});
    EXPECT_EQ(plain.Host.Lifts, 1) << "without a mode the rectangle lifts as it always did";
    EXPECT_TRUE(plain.Host.Shapes.empty());
}

// The wand selects at its press point by the engine's options and draws nothing.
TEST(SelectionTools, TheWandSelectsByItsOptions) {
    struct Case {
        const char* name;
        int tolerance;
        bool global;
        bool visible;
        // The first two cases agree because the layer's transparent pixels form one connected
        // area. The third also sees the upper layer, whose paint from column 60 on narrows 40 to
        // 80 down to 40 to 60.
        TRect expected;
    };
    // The layer: Under on the left half; the upper layer, shown, covers (60, 0)-(80, 60).
    const std::vector<Case> cases = {
        {"the empty right half of the layer", 0, false, false, {40, 0, 80, 60}},
        {"every transparent pixel of the layer", 0, true, false, {40, 0, 80, 60}},
        {"the visible picture's gap between the two", 0, false, true, {40, 0, 60, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScene scene;
        scene.Stack.AddLayer();
        TTileCanvas& upper = scene.Stack.GetLayer(1)->GetCanvas();
        upper.Brush.SetColor(Ink);
        upper.FillRect({60, 0, 80, 60});
        scene.Stack.SetItemIndex(0);
        // Drops whatever the setup recorded, so the zero count at the end speaks for the wand
        // alone.
        scene.Stack.History().Clear();
        scene.Engine.Options().WandTolerance = c.tolerance;
        scene.Engine.Options().WandGlobal = c.global;
        scene.Engine.Options().WandVisible = c.visible;
        scene.Host.Mode = TSelectMode::Add;
        // The move goes to the painted half, yet one shape around the press point is expected:
        // dragging the wand selects nothing more.
        scene.Gesture(tkWand, {{50, 30}, {0, 0}});
        ASSERT_EQ(scene.Host.Shapes.size(), 1u);
        EXPECT_TRUE(scene.Host.Shapes[0] == TSelectionMask::FromRect(Width, Height, c.expected));
        EXPECT_EQ(scene.Host.Modes[0], TSelectMode::Add);
        EXPECT_EQ(scene.Stack.History().Count(), 0u) << "no pixel changed";
    }
}

} // namespace
