// The tools' options on a layer stack without a window: the widths of the stroke and line
// tools at every preset, the outlined figures at every outline preset, the Shift constraints
// (square, circle, 45 degrees, a stroke joined to the last one) and the width steps, each
// against exact pixels worked out here independently of the drawing code.

#include "tools/FigureTool.h"
#include "tools/ToolEngine.h"

#include "PixelAssert.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Other = RGB(0x18, 0x90, 0xD0);

constexpr int Width = 200;
constexpr int Height = 160;

// The band of a pen of width w along the segment a-b: every pixel within w / 2 of it, so the
// ends are round. Odd widths measure from the pixels' integer coordinates, even widths from
// their centres; doubled coordinates keep it exact. A 1-pixel pen is not a band.
bool InBand(int x, int y, TPoint a, TPoint b, int w) {
    const std::int64_t offset = 1 - w % 2;
    const std::int64_t px = 2 * std::int64_t(x) + offset - 2 * std::int64_t(a.X);
    const std::int64_t py = 2 * std::int64_t(y) + offset - 2 * std::int64_t(a.Y);
    const std::int64_t sx = 2 * (std::int64_t(b.X) - a.X);
    const std::int64_t sy = 2 * (std::int64_t(b.Y) - a.Y);
    const std::int64_t length = sx * sx + sy * sy;
    const std::int64_t along = px * sx + py * sy;
    const std::int64_t limit = std::int64_t(w) * w;
    if (length == 0 || along <= 0)
        return px * px + py * py <= limit;
    if (along >= length) {
        const std::int64_t ex = px - sx;
        const std::int64_t ey = py - sy;
        return ex * ex + ey * ey <= limit;
    }
    // The distance to the line squared, times length: |p|^2 length - along^2.
    const __int128 across = __int128(px * px + py * py) * length - __int128(along) * along;
    return across <= __int128(limit) * length;
}

// The host of one scene: fixed colours and the Shift key as the test holds it.
class TOptionsHost : public TToolHost {
public:
    TColor Color() const override { return Ink; }
    TColor OtherColor() const override { return Other; }
    bool Cut() const override { return false; }
    bool Shift() const override { return ShiftDown; }
    void GestureStarted() override {}
    void LiftRect(TImageLayer&, const TRect&, bool) override {}
    void LiftPolygon(TImageLayer&, const std::vector<TPoint>&, const TRect&, bool) override {}
    void PickColor(TColor) override {}

    bool ShiftDown = false;
};

class TScene {
public:
    TScene() { Stack.Frame().Resize(Width, Height); }

    TToolEngine::TGestureEnd Gesture(std::uint8_t tool, const std::vector<TPoint>& points,
                                     bool shift = false) {
        Host.ShiftDown = shift;
        Engine.Press(Stack, Host, tool, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            Engine.Move(Stack, Host, points[i]);
        return Engine.Release(Stack, Host, points.back());
    }
    std::unique_ptr<TBitmap> Layer() const { return Stack.GetLayer(0)->ToBitmap(); }
    void Clear() { Stack.GetLayer(0)->Clear(); }

    TLayerStack Stack;
    TOptionsHost Host;
    TToolEngine Engine;
};

std::string Named(std::uint8_t tool, int width) {
    static const char* const names[] = {"",          "",        "pen",  "brush", "",
                                        "rectangle", "ellipse", "line", "eraser"};
    return std::string(names[tool]) + " at " + std::to_string(width) + " px";
}

} // namespace

TEST(ToolOptions, DefaultsAreTheToolsOwnWidths) {
    const TToolOptions options;
    const std::vector<std::pair<std::uint8_t, int>> widths = {
        {tkPen, 1}, {tkBrush, 5}, {tkEraser, 20}, {tkLine, 1}, {tkRectangle, 1}, {tkEllipse, 1}};
    for (const auto& [tool, width] : widths)
        EXPECT_EQ(options.Width(tool), width) << Named(tool, width);
    for (std::uint8_t tool : {std::uint8_t(tkRectSelect), std::uint8_t(tkFreeSelect),
                              std::uint8_t(tkFill), std::uint8_t(tkPicker), std::uint8_t(10)}) {
        EXPECT_FALSE(TToolOptions::HasWidth(tool));
        EXPECT_EQ(options.Width(tool), 0);
    }
    EXPECT_EQ(options.FigureStyle, fgFilled);
}

TEST(ToolOptions, WidthsStayInTheToolsRangeAndStepThroughThePresets) {
    struct Case {
        std::uint8_t tool;
        int set;  // the width asked for
        int kept; // the width the tool takes
        int up;   // after "]"
        int down; // after "["
    };
    const Case cases[] = {
        {tkPen, 1, 1, 2, 1},           {tkPen, 0, 1, 2, 1},          {tkPen, 34, 34, 34, 21},
        {tkPen, 100, 64, 64, 34},      {tkLine, 4, 4, 5, 3},         {tkBrush, 5, 5, 8, 3},
        {tkBrush, 128, 128, 128, 34},  {tkBrush, 500, 128, 128, 34}, {tkEraser, 20, 20, 21, 13},
        {tkEraser, 256, 256, 256, 34}, {tkEllipse, 13, 13, 21, 8},   {tkRectangle, -5, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Named(c.tool, c.set));
        TToolOptions options;
        options.SetWidth(c.tool, c.set);
        EXPECT_EQ(options.Width(c.tool), c.kept);
        EXPECT_EQ(options.SteppedWidth(c.tool, true), c.up);
        EXPECT_EQ(options.SteppedWidth(c.tool, false), c.down);
    }
    TToolOptions shared;
    shared.SetWidth(tkRectangle, 8);
    EXPECT_EQ(shared.Width(tkEllipse), 8) << "the two figures share the outline width";
    shared.SetWidth(tkFill, 8);
    EXPECT_EQ(shared.Width(tkFill), 0);
}

// A stroke of two segments at a right angle: the bands of both with round ends, so the outer
// corner is round too. A 1-pixel pen leaves its last point; the line tool draws one segment.
TEST(ToolOptions, StrokesAndLinesAtEveryPresetAreRoundBands) {
    const TPoint a{40, 50};
    const TPoint corner{120, 50};
    const TPoint end{120, 110};
    for (std::uint8_t tool : {tkPen, tkBrush, tkEraser, tkLine}) {
        for (int width : TToolOptions::Presets) {
            SCOPED_TRACE(Named(tool, width));
            TScene scene;
            scene.Engine.Options().SetWidth(tool, width);
            if (tool == tkEraser)
                FillArea(scene.Stack.GetLayer(0)->GetCanvas(), {0, 0, Width, Height}, Ink);
            const TColor ink = tool == tkEraser ? clKeyColor : Ink;
            const TColor rest = tool == tkEraser ? Ink : clKeyColor;
            if (tool == tkLine) {
                scene.Gesture(tool, {a, {70, 90}, corner});
                EXPECT_TRUE(PixelsAre(*scene.Layer(), [&](int x, int y) {
                    const bool on = width == 1 ? y == a.Y && x >= a.X && x < corner.X
                                               : InBand(x, y, a, corner, width);
                    return on ? ink : rest;
                }));
            } else {
                scene.Gesture(tool, {a, corner, end});
                EXPECT_TRUE(PixelsAre(*scene.Layer(), [&](int x, int y) {
                    const bool on = width == 1 ? (y == a.Y && x >= a.X && x < corner.X) ||
                                                     (x == corner.X && y >= corner.Y && y < end.Y)
                                               : InBand(x, y, a, corner, width) ||
                                                     InBand(x, y, corner, end, width);
                    return on ? ink : rest;
                }));
            }
            EXPECT_EQ(scene.Stack.WorkLayer().GetCanvas().Pen.Width, 1);
        }
    }
}

// The outlined figures at every outline preset: the pixels of the filled figure (drawn with
// the defaults) that lie within the width of a pixel outside it are the outline; the rest is
// left alone or takes the other colour. Each is one undo step.
TEST(ToolOptions, OutlinedFiguresAtEveryPreset) {
    const TPoint from{30, 20};
    const TPoint to{121, 97};
    for (std::uint8_t tool : {tkRectangle, tkEllipse}) {
        TScene filled;
        filled.Gesture(tool, {from, to});
        const std::unique_ptr<TBitmap> figureCopy = filled.Layer();
        const TBitmap& figure = *figureCopy;
        const auto inFigure = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < Width && y < Height && figure.GetPixel(x, y) == Ink;
        };
        for (TFigureStyle style : {fgOutlined, fgOutlinedFilled}) {
            for (int width : TToolOptions::Presets) {
                SCOPED_TRACE(Named(tool, width) + (style == fgOutlined ? " outlined" : " filled"));
                TScene scene;
                scene.Engine.Options().SetWidth(tool, width);
                scene.Engine.Options().FigureStyle = style;
                EXPECT_TRUE(scene.Gesture(tool, {to, {60, 60}, from}).NewStep);
                EXPECT_TRUE(PixelsAre(*scene.Layer(), [&](int x, int y) {
                    if (!inFigure(x, y))
                        return clKeyColor;
                    for (int dy = -width; dy <= width; ++dy)
                        for (int dx = -width; dx <= width; ++dx)
                            if (dx * dx + dy * dy <= width * width && !inFigure(x + dx, y + dy))
                                return Ink;
                    return style == fgOutlined ? clKeyColor : Other;
                }));
                scene.Stack.Undo();
                EXPECT_TRUE(PixelsAre(*scene.Layer(), clKeyColor));
            }
        }
    }
}

TEST(ToolOptions, ShiftMakesSquaresAndKeepsLinesTo45Degrees) {
    const TPoint s{100, 80};
    const std::vector<std::pair<TPoint, TPoint>> squares = {
        {{140, 100}, {140, 120}}, {{120, 30}, {150, 30}}, {{70, 90}, {70, 110}},
        {{100, 95}, {115, 95}},   {{100, 80}, {100, 80}}, {{85, 20}, {40, 20}}};
    for (const auto& [pointer, corner] : squares)
        EXPECT_EQ(SquareCorner(s, pointer), corner) << pointer.X << ", " << pointer.Y;
    const std::vector<std::pair<TPoint, TPoint>> lines = {
        {{150, 90}, {150, 80}},
        {{50, 99}, {50, 80}},
        {{110, 10}, {100, 10}},
        {{104, 140}, {100, 140}},
        {{150, 120}, {150, 130}},
        {{60, 115}, {60, 120}},
        {{130, 55}, {130, 50}},
        {{100, 80}, {100, 80}},
        // tan(22.5 degrees) is about 0.414: 41 of 100 stays flat, 42 goes diagonal.
        {{200, 121}, {200, 80}},
        {{200, 122}, {200, 180}}};
    for (const auto& [pointer, end] : lines)
        EXPECT_EQ(Snapped45(s, pointer), end) << pointer.X << ", " << pointer.Y;
}

// With Shift the figures on the layer are squares and circles, and the line is straight.
TEST(ToolOptions, ShiftGesturesDrawTheConstrainedFigure) {
    struct Case {
        const char* name;
        std::uint8_t tool;
        TPoint pointer;
        TPoint constrained;
    };
    const Case cases[] = {{"square", tkRectangle, {90, 40}, {90, 80}},
                          {"circle", tkEllipse, {50, 70}, {80, 70}},
                          {"flat line", tkLine, {150, 25}, {150, 20}},
                          {"diagonal line", tkLine, {70, 65}, {75, 65}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPoint start{30, 20};
        TScene shifted;
        shifted.Engine.Options().SetWidth(c.tool, 3);
        shifted.Gesture(c.tool, {start, {120, 130}, c.pointer}, true);
        TScene plain;
        plain.Engine.Options().SetWidth(c.tool, 3);
        plain.Gesture(c.tool, {start, c.constrained});
        EXPECT_TRUE(PixelsAre(*shifted.Layer(), *plain.Layer()));
        EXPECT_FALSE(PixelsAre(*shifted.Layer(), clKeyColor));
    }
}

// A press with Shift after a stroke draws the straight line from where that stroke ended; it
// needs an earlier stroke of the same tool, and without Shift the press starts anew.
TEST(ToolOptions, ShiftPressJoinsTheLastStroke) {
    for (int width : {1, 8}) {
        SCOPED_TRACE(width);
        const TPoint a{20, 30};
        const TPoint b{60, 30};
        const TPoint c{60, 90};
        const TPoint d{150, 90};
        TScene scene;
        scene.Engine.Options().SetWidth(tkPen, width);
        scene.Gesture(tkPen, {c}, true);
        scene.Gesture(tkPen, {a, b});
        scene.Gesture(tkPen, {c}, true);
        scene.Gesture(tkBrush, {d}, true);
        const auto on = [&](int x, int y) {
            // The first press at c, with no stroke to join, is a click: a dot.
            if (width == 1)
                return (y == a.Y && x >= a.X && x < b.X) || (x == b.X && y >= b.Y && y < c.Y) ||
                       (x == c.X && y == c.Y);
            return InBand(x, y, c, c, width) || InBand(x, y, a, b, width) ||
                   InBand(x, y, b, c, width);
        };
        EXPECT_TRUE(PixelsAre(*scene.Layer(), [&](int x, int y) {
            if (InBand(x, y, d, d, TToolOptions::BrushWidth))
                return Ink;
            return on(x, y) ? Ink : clKeyColor;
        }));
        scene.Clear();
        scene.Gesture(tkPen, {d});
        EXPECT_TRUE(PixelsAre(*scene.Layer(), [&](int x, int y) {
            return InBand(x, y, d, d, width) ? Ink : clKeyColor;
        })) << "a press without Shift starts anew";
    }
}

// A click paints its point at every width, but a press with Shift that joins the last stroke
// is a line and leaves out its end point, which the next joined line then starts with.
TEST(ToolOptions, JoinedPressLeavesItsEndPointOut) {
    const TPoint a{20, 30};
    const TPoint b{60, 30};
    const TPoint c{60, 90};
    for (std::uint8_t tool : {tkPen, tkBrush}) {
        SCOPED_TRACE(int(tool));
        TScene scene;
        scene.Engine.Options().SetWidth(tool, 1);
        scene.Gesture(tool, {a, b});
        scene.Gesture(tool, {c}, true);
        EXPECT_TRUE(PixelsAre(*scene.Layer(), [&](int x, int y) {
            const bool on = (y == a.Y && x >= a.X && x < b.X) || (x == b.X && y >= b.Y && y < c.Y);
            return on ? Ink : clKeyColor;
        }));
    }
}
