// The tool engine on a layer stack without a window: the exact pixels each gesture leaves on
// the current layer, what it shows while under way, its repaints and history step, the
// refusals, the lifts and the picked colours it hands to its host.

#include "tools/ToolEngine.h"

#include "PixelAssert.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Paint = RGB(0x20, 0xA0, 0x40);
constexpr TColor Under = RGB(0x70, 0x10, 0xE0);

constexpr int Width = 240;
constexpr int Height = 220;
// Points far beyond the canvas: the mouse grab delivers them, the engine clamps them.
constexpr int Far = 100000;

constexpr std::uint8_t AllTools[] = {tkRectSelect, tkFreeSelect, tkPen,  tkBrush,  tkFill,
                                     tkRectangle,  tkEllipse,    tkLine, tkEraser, tkPicker};

std::string ToolName(std::uint8_t tool) {
    static const char* const names[] = {"rectangle selection",
                                        "free-form selection",
                                        "pen",
                                        "brush",
                                        "fill",
                                        "rectangle",
                                        "ellipse",
                                        "line",
                                        "eraser",
                                        "eyedropper"};
    return tool < std::size(names) ? names[tool] : "tool " + std::to_string(tool);
}

bool InBox(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

// The band of a wide pen along the row from (x0, y0) to (x1, y0), x0 <= x1: every pixel
// within half the width of the segment, so the ends are round and the band is exactly width
// pixels across. Odd widths measure from the pixels' integer coordinates, even widths from
// their centres; doubled coordinates keep both exact.
bool InBand(int x, int y, int x0, int x1, int y0, int width) {
    const std::int64_t offset = 1 - width % 2;
    const std::int64_t along = 2 * std::int64_t(x - x0) + offset;
    const std::int64_t length = 2 * std::int64_t(x1 - x0);
    const std::int64_t dx = along < 0 ? along : along > length ? along - length : 0;
    const std::int64_t dy = 2 * std::int64_t(y - y0) + offset;
    return dx * dx + dy * dy <= std::int64_t(width) * width;
}

// The filled ellipse in the box (exclusive right and bottom): the pixels whose centre lies
// inside or on the ellipse through the box's edges.
bool InEllipse(int x, int y, int left, int top, int right, int bottom) {
    if (!InBox(x, y, left, top, right, bottom))
        return false;
    const std::int64_t w = right - left;
    const std::int64_t h = bottom - top;
    const std::int64_t dx = 2 * x + 1 - (left + right);
    const std::int64_t dy = 2 * y + 1 - (top + bottom);
    return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

TColor Either(bool painted, TColor ink, TColor rest = clKeyColor) {
    return painted ? ink : rest;
}

void OutlineOn(TImageLayer& layer, TColor color, TRect rect) {
    TTileCanvas& canvas = layer.GetCanvas();
    canvas.Pen.Color = color;
    canvas.Pen.Style = psSolid;
    canvas.Brush.SetStyle(bsClear);
    canvas.Rectangle(rect);
}

// The window's side, recorded: what was lifted and picked, and the state of the document
// when a gesture started.
class TRecordingHost : public TToolHost {
public:
    struct TLift {
        TImageLayer* Layer;
        TRect Rect;
        std::vector<TPoint> Points; // empty for a rectangle
        bool Cut;
    };
    struct TStart {
        bool WorkLayerShown;
        bool CanUndo;
    };

    TColor Color() const override { return Drawing; }
    bool Cut() const override { return CutOption; }
    void GestureStarted() override {
        Starts.push_back({Stack.WorkLayer().Visible(), Stack.CanUndo()});
    }
    void LiftRect(TImageLayer& layer, const TRect& rect, bool cut) override {
        Lifts.push_back({&layer, rect, {}, cut});
    }
    void LiftPolygon(TImageLayer& layer, const std::vector<TPoint>& points, const TRect& box,
                     bool cut) override {
        Lifts.push_back({&layer, box, points, cut});
    }
    void PickColor(TColor color) override { Picks.push_back(color); }
    void NothingToPick() override { ++Holes; }

    explicit TRecordingHost(TLayerStack& stack) : Stack(stack) {}

    TLayerStack& Stack;
    TColor Drawing = Ink;
    bool CutOption = false;
    std::vector<TStart> Starts;
    std::vector<TLift> Lifts;
    std::vector<TColor> Picks;
    int Holes = 0;
};

// A stack of one empty layer of Width x Height, an engine and its host.
class TScene {
public:
    TScene() { Stack.Frame().Resize(Width, Height); }

    TToolEngine::TPress Press(std::uint8_t tool, TPoint point) {
        return Engine.Press(Stack, Host, tool, point);
    }
    void Move(TPoint point) { Engine.Move(Stack, Host, point); }
    TToolEngine::TGestureEnd Release(TPoint point) { return Engine.Release(Stack, Host, point); }
    // Press at the first point, move through the others, release at the last.
    TToolEngine::TGestureEnd Gesture(std::uint8_t tool, const std::vector<TPoint>& points) {
        Press(tool, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            Move(points[i]);
        return Release(points.back());
    }

    TImageLayer& Layer(int index) { return *Stack.GetLayer(index); }
    TColor Shown(int x, int y) { return Stack.Composite().Canvas().Pixels(x, y); }

    void ExpectLayer(int index, const TPixelRule& expected) {
        EXPECT_TRUE(PixelsAre(*Layer(index).ToBitmap(), expected)) << "layer " << index;
    }
    void ExpectIdle() {
        EXPECT_FALSE(Engine.Drawing());
        EXPECT_FALSE(Stack.WorkLayer().Visible());
        EXPECT_TRUE(PixelsAre(*Stack.WorkLayer().ToBitmap(), clKeyColor)) << "the work layer";
        EXPECT_EQ(Stack.WorkLayer().GetCanvas().Pen.Width, 1);
    }
    // Makes the current index name no layer, as a deleted top layer leaves it.
    void LoseCurrentLayer() {
        Stack.AddLayer();
        Stack.SetItemIndex(1);
        Stack.DeleteLayer(1);
        ASSERT_EQ(Stack.GetLayer(Stack.ItemIndex()), nullptr);
    }

    TLayerStack Stack;
    TRecordingHost Host{Stack};
    TToolEngine Engine;
};

struct Step {
    std::uint8_t tool;
    std::vector<TPoint> gesture;
};

struct DrawCase {
    std::string name;
    std::function<void(TLayerStack&)> setup;
    std::vector<Step> steps;
    TPixelRule expected; // the current layer's pixels after the case
};

std::vector<DrawCase> DrawCases() {
    const auto none = [](TLayerStack&) {};
    std::vector<DrawCase> cases = {
        {"pen stroke leaves its last point unpainted",
         none,
         {{tkPen, {{10, 10}, {20, 10}, {20, 15}}}},
         [](int x, int y) {
             return Either((y == 10 && x >= 10 && x <= 19) || (x == 20 && y >= 10 && y <= 14), Ink);
         }},
        {"pen click paints its pixel",
         none,
         {{tkPen, {{30, 30}}}},
         [](int x, int y) { return Either(x == 30 && y == 30, Ink); }},
        {"pen press moved back onto its point paints that point alone",
         none,
         {{tkPen, {{30, 30}, {30, 30}}}},
         [](int x, int y) { return Either(x == 30 && y == 30, Ink); }},
        {"pen past the left edge runs along column 0",
         none,
         {{tkPen, {{5, 20}, {-30, 20}, {-30, 40}}}},
         [](int x, int y) {
             return Either((y == 20 && x >= 1 && x <= 5) || (x == 0 && y >= 20 && y <= 39), Ink);
         }},
        {"pen pushed along past the right edge leaves nothing there",
         none,
         {{tkPen, {{Width - 3, 50}, {Far, 50}, {Far, 90}}}},
         [](int x, int y) { return Either(y == 50 && x >= Width - 3, Ink); }},
        {"brush stroke is a 5-pixel band with round ends",
         none,
         {{tkBrush, {{50, 50}, {80, 50}}}},
         [](int x, int y) { return Either(InBand(x, y, 50, 80, 50, 5), Ink); }},
        {"brush click leaves a round dot",
         none,
         {{tkBrush, {{60, 60}}}},
         [](int x, int y) { return Either(InBand(x, y, 60, 60, 60, 5), Ink); }},
        {"eraser stroke is a 20-pixel band with round ends",
         [](TLayerStack& s) {
             FillArea(s.GetLayer(0)->GetCanvas(), s.Frame().ClientRect(), Paint);
         },
         {{tkEraser, {{100, 100}, {140, 100}}}},
         [](int x, int y) { return Either(InBand(x, y, 100, 140, 100, 20), clKeyColor, Paint); }},
        {"after the brush the line is 1 pixel wide again",
         none,
         {{tkBrush, {{20, 200}}}, {tkLine, {{40, 100}, {60, 100}}}},
         [](int x, int y) {
             return Either(InBand(x, y, 20, 20, 200, 5) || (y == 100 && x >= 40 && x <= 59), Ink);
         }},
        {"after the eraser the line is 1 pixel wide again",
         none,
         {{tkEraser, {{20, 200}}}, {tkLine, {{40, 100}, {40, 120}}}},
         [](int x, int y) { return Either(x == 40 && y >= 100 && y <= 119, Ink); }},
        {"fill of a transparent area goes by the current layer alone",
         [](TLayerStack& s) {
             OutlineOn(*s.GetLayer(0), Paint, {20, 20, 60, 60});
             // A bar on the layer above crosses the box; the fill must not see it.
             s.AddLayer();
             FillArea(s.GetLayer(1)->GetCanvas(), {38, 0, 42, 100}, Under);
         },
         {{tkFill, {{40, 40}}}},
         [](int x, int y) {
             if (InBox(x, y, 21, 21, 59, 59))
                 return Ink;
             return Either(InBox(x, y, 20, 20, 60, 60), Paint);
         }},
        {"fill of an area already in the drawing colour changes nothing",
         [](TLayerStack& s) {
             OutlineOn(*s.GetLayer(0), Ink, {20, 20, 60, 60});
         },
         {{tkFill, {{20, 20}}}},
         [](int x, int y) {
             return Either(InBox(x, y, 20, 20, 60, 60) && !InBox(x, y, 21, 21, 59, 59), Ink);
         }},
        {"dragging the fill fills every area it passes",
         [](TLayerStack& s) {
             OutlineOn(*s.GetLayer(0), Paint, {20, 20, 40, 40});
             OutlineOn(*s.GetLayer(0), Paint, {60, 20, 80, 40});
         },
         {{tkFill, {{30, 30}, {50, 30}, {70, 30}}}},
         [](int x, int y) {
             if (InBox(x, y, 20, 20, 40, 40) || InBox(x, y, 60, 20, 80, 40))
                 return Either(InBox(x, y, 21, 21, 39, 39) || InBox(x, y, 61, 21, 79, 39), Ink,
                               Paint);
             // The drag crossed the transparent outside at (50, 30).
             return Ink;
         }},
        {"fill at a point past the layer's corner changes nothing",
         [](TLayerStack& s) {
             FillArea(s.GetLayer(0)->GetCanvas(), {0, 0, 10, 10}, Ink);
         },
         {{tkFill, {{5, 5}, {Far, Far}}}},
         [](int x, int y) { return Either(InBox(x, y, 0, 0, 10, 10), Ink); }},
        {"line with a rubber band leaves only the last figure",
         none,
         {{tkLine, {{10, 10}, {50, 70}, {30, 10}}}},
         [](int x, int y) { return Either(y == 10 && x >= 10 && x <= 29, Ink); }},
        {"diagonal line drawn upwards leaves its end point",
         none,
         {{tkLine, {{40, 40}, {30, 30}}}},
         [](int x, int y) { return Either(x == y && x >= 31 && x <= 40, Ink); }},
        {"eyedropper commits nothing",
         [](TLayerStack& s) {
             FillArea(s.GetLayer(0)->GetCanvas(), {0, 0, 10, 10}, Paint);
         },
         {{tkPicker, {{5, 5}, {50, 50}}}},
         [](int x, int y) { return Either(InBox(x, y, 0, 0, 10, 10), Paint); }},
        {"a tool number without a button draws nothing",
         none,
         {{tkWand + 1, {{10, 10}, {50, 50}}}},
         Solid(clKeyColor)},
    };
    // The rectangle and the ellipse are spanned by the press and the release, whichever
    // corner the drag starts from, after a rubber band through a larger box.
    const std::vector<std::pair<TPoint, TPoint>> corners = {
        {{10, 20}, {40, 50}}, {{40, 50}, {10, 20}}, {{40, 20}, {10, 50}}, {{10, 50}, {40, 20}}};
    for (const auto& [from, to] : corners) {
        const std::string drag =
            " from (" + std::to_string(from.X) + ", " + std::to_string(from.Y) + ")";
        cases.push_back({"filled rectangle" + drag,
                         none,
                         {{tkRectangle, {from, {90, 95}, to}}},
                         [](int x, int y) { return Either(InBox(x, y, 10, 20, 40, 50), Ink); }});
        cases.push_back(
            {"filled ellipse" + drag, none, {{tkEllipse, {from, {90, 95}, to}}}, [](int x, int y) {
                 return Either(InEllipse(x, y, 10, 20, 40, 50), Ink);
             }});
    }
    return cases;
}

TEST(ToolEngine, GesturesLeaveExactPixelsOnTheCurrentLayer) {
    for (const DrawCase& c : DrawCases()) {
        SCOPED_TRACE(c.name);
        TScene scene;
        c.setup(scene.Stack);
        for (const Step& step : c.steps)
            scene.Gesture(step.tool, step.gesture);
        scene.ExpectLayer(0, c.expected);
        scene.ExpectIdle();
        EXPECT_TRUE(scene.Host.Lifts.empty());
    }
}

TEST(ToolEngine, EachMoveAndTheReleaseRepaintOnce) {
    for (std::uint8_t tool : AllTools) {
        SCOPED_TRACE(ToolName(tool));
        TScene scene;
        FillArea(scene.Layer(0).GetCanvas(), {0, 0, 100, 100}, Paint);
        scene.Press(tool, {50, 50});
        for (TPoint to : {TPoint{60, 70}, TPoint{20, 10}, TPoint{Far, Far}}) {
            const int before = scene.Stack.Composite().PaintCount();
            scene.Move(to);
            // The eyedropper changes no pixel.
            EXPECT_EQ(scene.Stack.Composite().PaintCount(), before + (tool == tkPicker ? 0 : 1))
                << "move to " << to.X << ", " << to.Y;
        }
        const int before = scene.Stack.Composite().PaintCount();
        scene.Release({Far, Far});
        EXPECT_EQ(scene.Stack.Composite().PaintCount(), before + 1) << "release";
    }
}

// Each gesture is one step of the history, whatever it did at the press and the moves, and
// one undo puts back the layer as it was.
TEST(ToolEngine, AGestureIsOneHistoryStep) {
    for (std::uint8_t tool : {tkPen, tkBrush, tkFill, tkRectangle, tkEllipse, tkLine, tkEraser}) {
        SCOPED_TRACE(ToolName(tool));
        TScene scene;
        FillArea(scene.Layer(0).GetCanvas(), {0, 0, 60, 60}, Paint);
        const std::vector<TColor> before = PixelsOf(*scene.Layer(0).ToBitmap());
        const TToolEngine::TGestureEnd end = scene.Gesture(tool, {{40, 40}, {80, 70}, {90, 90}});
        EXPECT_TRUE(end.NewStep);
        EXPECT_FALSE(end.Lifted);
        EXPECT_NE(PixelsOf(*scene.Layer(0).ToBitmap()), before);
        ASSERT_TRUE(scene.Stack.Undo());
        EXPECT_EQ(PixelsOf(*scene.Layer(0).ToBitmap()), before);
        EXPECT_FALSE(scene.Stack.CanUndo());
    }
}

TEST(ToolEngine, AGestureThatChangesNothingMakesNoStep) {
    for (std::uint8_t tool : {tkPen, tkRectSelect, tkPicker}) {
        SCOPED_TRACE(ToolName(tool));
        TScene scene;
        // The pen's click paints its pixel, here already in the drawing colour.
        scene.Stack.GetLayer(0)->GetCanvas().SetPixels(40, 40, Ink);
        const TToolEngine::TGestureEnd end = scene.Gesture(tool, {{40, 40}});
        EXPECT_FALSE(end.NewStep);
        EXPECT_EQ(end.Lifted, tool == tkRectSelect);
        EXPECT_FALSE(scene.Stack.CanUndo());
    }
}

// The history step is open, and nothing is shown yet, when the host hears of the gesture:
// a floating piece it discards there belongs to the same step.
TEST(ToolEngine, TheHostHearsOfTheGestureBeforeTheToolDraws) {
    TScene scene;
    scene.Gesture(tkPen, {{10, 10}, {20, 10}});
    ASSERT_TRUE(scene.Stack.CanUndo());
    scene.Press(tkPen, {10, 20});
    ASSERT_EQ(scene.Host.Starts.size(), 2u);
    EXPECT_FALSE(scene.Host.Starts[1].WorkLayerShown);
    EXPECT_FALSE(scene.Host.Starts[1].CanUndo) << "the press's edit was not open";
}

// What a drawing tool does to a hidden layer cannot be seen: its press is refused, and
// neither the moves nor the release show or change anything. The selection tools and the
// eyedropper still work.
TEST(ToolEngine, DrawingToolsAreRefusedOnAHiddenLayer) {
    for (std::uint8_t tool : AllTools) {
        SCOPED_TRACE(ToolName(tool));
        TScene scene;
        FillArea(scene.Layer(0).GetCanvas(), {0, 0, 50, 50}, Paint);
        scene.Layer(0).SetVisible(0);
        const bool draws = tool >= tkPen && tool <= tkEraser;
        EXPECT_EQ(scene.Press(tool, {10, 10}),
                  draws ? TToolEngine::TPress::HiddenLayer : TToolEngine::TPress::Started);
        EXPECT_EQ(scene.Engine.Drawing(), !draws);
        EXPECT_EQ(scene.Host.Starts.size(), draws ? 0u : 1u);
        scene.Move({30, 10});
        if (draws) {
            EXPECT_EQ(scene.Shown(15, 10), Checker(15, 10));
        }
        scene.Release({30, 12});
        scene.ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 0, 0, 50, 50), Paint); });
        scene.ExpectIdle();
        EXPECT_EQ(scene.Host.Lifts.size(), tool < tkPen ? 1u : 0u);
        EXPECT_FALSE(scene.Stack.CanUndo());
    }
}

TEST(ToolEngine, WithoutACurrentLayerNoGestureStarts) {
    for (std::uint8_t tool : AllTools) {
        SCOPED_TRACE(ToolName(tool));
        TScene scene;
        FillArea(scene.Layer(0).GetCanvas(), scene.Stack.Frame().ClientRect(), Paint);
        ASSERT_NO_FATAL_FAILURE(scene.LoseCurrentLayer());
        const int paints = scene.Stack.Composite().PaintCount();
        EXPECT_EQ(scene.Press(tool, {100, 100}), TToolEngine::TPress::NoLayer);
        scene.Move({150, 120});
        EXPECT_FALSE(scene.Release({150, 120}).NewStep);
        EXPECT_TRUE(scene.Host.Starts.empty());
        EXPECT_TRUE(scene.Host.Picks.empty());
        EXPECT_TRUE(scene.Host.Lifts.empty());
        EXPECT_EQ(scene.Stack.Composite().PaintCount(), paints);
        scene.ExpectLayer(0, Solid(Paint));
        scene.ExpectIdle();
    }
}

// The gesture lands on the layer current at the release, not at the press; without one it
// just ends, and the wide pens are 1 pixel wide again.
TEST(ToolEngine, TheReleaseCommitsToTheLayerCurrentThen) {
    TScene scene;
    scene.Stack.AddLayer();
    scene.Press(tkPen, {10, 10});
    scene.Move({20, 10});
    scene.Stack.SetItemIndex(1);
    scene.Release({20, 10});
    scene.ExpectLayer(0, Solid(clKeyColor));
    scene.ExpectLayer(1, [](int x, int y) { return Either(y == 10 && x >= 10 && x <= 19, Ink); });

    for (std::uint8_t tool : {tkBrush, tkEraser, tkRectSelect, tkFreeSelect}) {
        SCOPED_TRACE(ToolName(tool));
        TScene lost;
        FillArea(lost.Layer(0).GetCanvas(), {0, 0, 50, 50}, Paint);
        lost.Press(tool, {10, 10});
        lost.Move({30, 30});
        ASSERT_NO_FATAL_FAILURE(lost.LoseCurrentLayer());
        lost.Release({30, 30});
        lost.ExpectIdle();
        EXPECT_TRUE(lost.Host.Lifts.empty());
    }
}

TEST(ToolEngine, EraserEmptiesTheCurrentLayerDuringTheGestureAndRevealsTheLayerBelow) {
    TScene scene;
    FillArea(scene.Layer(0).GetCanvas(), scene.Stack.Frame().ClientRect(), Under);
    scene.Stack.AddLayer();
    scene.Stack.SetItemIndex(1);
    FillArea(scene.Layer(1).GetCanvas(), scene.Stack.Frame().ClientRect(), Paint);
    const auto erased = [](int x, int y) { return InBand(x, y, 100, 140, 100, 20); };

    scene.Press(tkEraser, {100, 100});
    scene.Move({140, 100});
    scene.ExpectLayer(1, Solid(clKeyColor));
    EXPECT_TRUE(PixelsAre(*scene.Stack.WorkLayer().ToBitmap(),
                          [&](int x, int y) { return Either(erased(x, y), clKeyColor, Paint); }));
    EXPECT_EQ(scene.Shown(120, 100), Under);
    EXPECT_EQ(scene.Shown(120, 150), Paint);

    scene.Release({140, 100});
    scene.ExpectLayer(1, [&](int x, int y) { return Either(erased(x, y), clKeyColor, Paint); });
    scene.ExpectLayer(0, Solid(Under));
    EXPECT_EQ(scene.Shown(120, 100), Under);
    scene.ExpectIdle();
}

// The eyedropper hands over the colour of the topmost visible layer at the point, at the press
// and at every move, never the checkerboard: where no visible layer covers the point it picks
// nothing and says so. One past the right edge there is no pixel and nothing to say.
TEST(ToolEngine, EyedropperPicksTheTopmostVisibleLayer) {
    TScene scene;
    FillArea(scene.Layer(0).GetCanvas(), {20, 0, 40, 10}, Paint);
    scene.Stack.AddLayer();
    FillArea(scene.Layer(1).GetCanvas(), {30, 0, 50, 10}, Under);
    scene.Stack.AddLayer();
    FillArea(scene.Layer(2).GetCanvas(), {0, 0, 60, 10}, Ink);
    scene.Layer(2).SetVisible(0);
    scene.Press(tkPicker, {1, 1});
    EXPECT_TRUE(scene.Host.Picks.empty());
    EXPECT_EQ(scene.Host.Holes, 1);
    for (TPoint to : {TPoint{25, 5}, TPoint{35, 5}, TPoint{45, 5}, TPoint{55, 5}, TPoint{Far, 5}})
        scene.Move(to);
    scene.Release({Far, 5});
    EXPECT_EQ(scene.Host.Picks, (std::vector<TColor>{Paint, Under, Under}));
    EXPECT_EQ(scene.Host.Holes, 2);
    scene.ExpectIdle();
}

struct SelectionCase {
    const char* name;
    std::uint8_t tool;
    std::vector<TPoint> moves; // the press, then the moves
    TPoint release;
    TRect lifted;                // empty: nothing lifted
    std::vector<TPoint> outline; // the free-form outline handed over, closing point included
};

TEST(ToolEngine, SelectionsLiftTheSpannedArea) {
    const std::vector<SelectionCase> cases = {
        {"rectangle dragged down and right",
         tkRectSelect,
         {{10, 20}, {40, 50}},
         {40, 50},
         {10, 20, 40, 50},
         {}},
        {"rectangle dragged up and left",
         tkRectSelect,
         {{40, 50}, {70, 80}, {10, 20}},
         {10, 20},
         {10, 20, 40, 50},
         {}},
        {"rectangle of zero width", tkRectSelect, {{10, 20}, {10, 50}}, {10, 50}, {}, {}},
        {"rectangle click", tkRectSelect, {{10, 20}}, {10, 20}, {}, {}},
        {"rectangle past the right and bottom edges",
         tkRectSelect,
         {{Width - 10, Height - 5}, {Far, Far}},
         {Far, Far},
         {Width - 10, Height - 5, Width, Height},
         {}},
        {"rectangle whose grab was taken away",
         tkRectSelect,
         {{30, 40}, {50, 60}},
         {-1, -1},
         {0, 0, 30, 40},
         {}},
        {"free-form click",
         tkFreeSelect,
         {{15, 25}},
         {60, 80},
         {15, 25, 16, 26},
         std::vector<TPoint>(3, TPoint{15, 25})},
        {"free-form outline",
         tkFreeSelect,
         {{15, 25}, {45, 25}, {45, 55}, {30, 70}},
         {60, 80},
         {15, 25, 46, 71},
         {{15, 25}, {15, 25}, {45, 25}, {45, 55}, {30, 70}, {15, 25}}},
    };
    for (const SelectionCase& c : cases) {
        for (bool cut : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cut ? ", cut" : ""));
            TScene scene;
            scene.Host.CutOption = cut;
            FillArea(scene.Layer(0).GetCanvas(), scene.Stack.Frame().ClientRect(), Paint);
            scene.Press(c.tool, c.moves.front());
            for (std::size_t i = 1; i < c.moves.size(); ++i)
                scene.Move(c.moves[i]);
            EXPECT_TRUE(scene.Release(c.release).Lifted);
            if (c.lifted.IsEmpty()) {
                EXPECT_TRUE(scene.Host.Lifts.empty());
            } else {
                ASSERT_EQ(scene.Host.Lifts.size(), 1u);
                const TRecordingHost::TLift& lift = scene.Host.Lifts[0];
                EXPECT_EQ(lift.Layer, &scene.Layer(0));
                EXPECT_EQ(lift.Rect, c.lifted);
                EXPECT_EQ(lift.Points, c.outline);
                EXPECT_EQ(lift.Cut, cut);
            }
            // The host did not cut: the layer keeps its pixels, and the work layer holding
            // the rubber band was not committed.
            scene.ExpectLayer(0, Solid(Paint));
            scene.ExpectIdle();
        }
    }
}

// The rubber band is a dotted white line whose gaps and inside show the picture beneath.
TEST(ToolEngine, SelectionRubberBandIsADottedOutlineOverThePicture) {
    for (std::uint8_t tool : {tkRectSelect, tkFreeSelect}) {
        SCOPED_TRACE(ToolName(tool));
        TScene scene;
        FillArea(scene.Layer(0).GetCanvas(), scene.Stack.Frame().ClientRect(), Paint);
        scene.Press(tool, {10, 20});
        scene.Move({40, 20});
        scene.Move({40, 50});
        int white = 0;
        int picture = 0;
        for (int x = 10; x < 40; ++x) {
            white += scene.Shown(x, 20) == clWhite;
            picture += scene.Shown(x, 20) == Paint;
        }
        EXPECT_GT(white, 0);
        EXPECT_GT(picture, 0);
        EXPECT_EQ(white + picture, 30);
        EXPECT_EQ(scene.Shown(30, 30), Paint);
        scene.Release({40, 50});
    }
}

// A release ends the gesture at its point; a later one does nothing. A grab taken away is a
// release at (-1, -1), which ends the gesture at the top-left corner.
TEST(ToolEngine, TheReleaseEndsTheGestureAtItsClampedPoint) {
    TScene scene;
    scene.Press(tkRectangle, {10, 10});
    scene.Move({30, 30});
    scene.Release({30, 30});
    scene.ExpectIdle();
    scene.Move({60, 60});
    EXPECT_FALSE(scene.Release({60, 60}).NewStep);
    scene.ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 10, 10, 30, 30), Ink); });

    TScene grab;
    grab.Press(tkPen, {30, 40});
    grab.Move({50, 40});
    grab.Release({-1, -1});
    grab.ExpectLayer(0, [](int x, int y) { return Either(y == 40 && x >= 30 && x <= 49, Ink); });
    grab.ExpectIdle();
}

// Points are clamped to the picture, whatever the canvas was before.
TEST(ToolEngine, PointsAreClampedToThePicture) {
    TScene scene;
    ASSERT_TRUE(scene.Stack.Frame().NewPicture(100, 80));
    scene.Gesture(tkRectangle, {{90, 70}, {Far, Far}});
    scene.ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 90, 70, 100, 80), Ink); });
}

} // namespace
