// The tool engine: gestures on the canvas through real mouse events, checked on the exact
// pixels they leave on the current layer, plus the colour swatch and the tool buttons.

#include "WidgetDriver.h"

#include "PixelAssert.h"
#include "controls/TColorPanel.h"
#include "controls/TSpeedButton.h"
#include "views/ImagePart.h"

#include <QCheckBox>
#include <QTest>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Paint = RGB(0x20, 0xA0, 0x40);
constexpr TColor Under = RGB(0x70, 0x10, 0xE0);

using ToolButton = TSpeedButton* TMain::*;
using Setup = std::function<void(TImageLayerList&)>;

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
    TCanvas& canvas = layer.GetCanvas();
    canvas.Pen.Color = color;
    canvas.Pen.Style = psSolid;
    canvas.Brush.SetStyle(bsClear);
    canvas.Rectangle(rect);
}

class ToolsTest : public MainWindowTest {
protected:
    void Gesture(const std::vector<QPoint>& points) { Mouse.Gesture(LayerList, points); }

    static TImageLayer& Layer(int index) { return *LayerList->GetLayer(index); }
    static TImageLayer& WorkLayer() { return LayerList->WorkLayer(); }
    static int W() { return LayerList->width(); }
    static int H() { return LayerList->height(); }

    static void ExpectLayer(int index, const TPixelRule& expected) {
        EXPECT_TRUE(PixelsAre(Layer(index).Bitmap(), expected)) << "layer " << index;
    }

    static void ExpectIdle() {
        EXPECT_FALSE(Drawing);
        EXPECT_FALSE(WorkLayer().Visible());
        EXPECT_TRUE(PixelsAre(WorkLayer().Bitmap(), clKeyColor)) << "the work layer";
    }

    // Layer 0 full of Paint, with a rectangle selection lifted (and cut out) at rect.
    void LiftPiece(QRect rect) {
        FillArea(Layer(0).GetCanvas(), LayerList->ClientRect(), Paint);
        QTest::mouseClick(Main->AutoCutCheckBox, Qt::LeftButton);
        ASSERT_TRUE(Main->AutoCutCheckBox->isChecked());
        Choose(&TMain::RectSelectBtn);
        Gesture({rect.topLeft(), rect.bottomRight() + QPoint(1, 1)});
        ASSERT_NE(FloatPart, nullptr);
        ASSERT_EQ(FloatPart->geometry(), rect);
    }

    // Makes the current index name no layer, as a deleted top layer leaves it.
    static void LoseCurrentLayer() {
        LayerList->AddLayer();
        LayerList->SetItemIndex(1);
        LayerList->DeleteLayer(1);
        ASSERT_EQ(LayerList->GetLayer(LayerList->ItemIndex()), nullptr);
    }
};

struct Step {
    ToolButton tool;
    std::vector<QPoint> gesture;
};

struct DrawCase {
    const char* name;
    Setup setup;
    std::vector<Step> steps;
    TPixelRule expected; // the current layer's pixels after the case
};

// Points far beyond the control: the mouse grab delivers them, the engine clamps them.
constexpr int Far = 100000;

std::vector<DrawCase> DrawCases() {
    const auto none = [](TImageLayerList&) {};
    std::vector<DrawCase> cases = {
        {"pen stroke leaves its last point unpainted",
         none,
         {{&TMain::PenBtn, {{10, 10}, {20, 10}, {20, 15}}}},
         [](int x, int y) {
             return Either((y == 10 && x >= 10 && x <= 19) || (x == 20 && y >= 10 && y <= 14), Ink);
         }},
        {"pen click paints nothing",
         none,
         {{&TMain::PenBtn, {{30, 30}}}},
         [](int, int) { return clKeyColor; }},
        {"pen past the left edge runs along column 0",
         none,
         {{&TMain::PenBtn, {{5, 20}, {-30, 20}, {-30, 40}}}},
         [](int x, int y) {
             return Either((y == 20 && x >= 1 && x <= 5) || (x == 0 && y >= 20 && y <= 39), Ink);
         }},
        {"brush stroke is a 5-pixel band with round ends",
         none,
         {{&TMain::SpeedButton2, {{50, 50}, {80, 50}}}},
         [](int x, int y) { return Either(InBand(x, y, 50, 80, 50, 5), Ink); }},
        {"brush click leaves a round dot",
         none,
         {{&TMain::SpeedButton2, {{60, 60}}}},
         [](int x, int y) { return Either(InBand(x, y, 60, 60, 60, 5), Ink); }},
        {"eraser stroke is a 20-pixel band with round ends",
         [](TImageLayerList& s) { FillArea(s.GetLayer(0)->GetCanvas(), s.ClientRect(), Paint); },
         {{&TMain::SpeedButton7, {{100, 100}, {140, 100}}}},
         [](int x, int y) { return Either(InBand(x, y, 100, 140, 100, 20), clKeyColor, Paint); }},
        {"after the brush the line is 1 pixel wide again",
         none,
         {{&TMain::SpeedButton2, {{20, 200}}}, {&TMain::SpeedButton5, {{40, 100}, {60, 100}}}},
         [](int x, int y) {
             return Either(InBand(x, y, 20, 20, 200, 5) || (y == 100 && x >= 40 && x <= 59), Ink);
         }},
        {"after the eraser the line is 1 pixel wide again",
         none,
         {{&TMain::SpeedButton7, {{20, 200}}}, {&TMain::SpeedButton5, {{40, 100}, {40, 120}}}},
         [](int x, int y) { return Either(x == 40 && y >= 100 && y <= 119, Ink); }},
        {"fill of a transparent area goes by the current layer alone",
         [](TImageLayerList& s) {
             OutlineOn(*s.GetLayer(0), Paint, {20, 20, 60, 60});
             // A bar on the layer above crosses the box; the fill must not see it.
             s.AddLayer();
             FillArea(s.GetLayer(1)->GetCanvas(), {38, 0, 42, 100}, Under);
         },
         {{&TMain::FillBtn, {{40, 40}}}},
         [](int x, int y) {
             if (InBox(x, y, 21, 21, 59, 59))
                 return Ink;
             return Either(InBox(x, y, 20, 20, 60, 60), Paint);
         }},
        {"dragging the fill fills every area it passes",
         [](TImageLayerList& s) {
             OutlineOn(*s.GetLayer(0), Paint, {20, 20, 40, 40});
             OutlineOn(*s.GetLayer(0), Paint, {60, 20, 80, 40});
         },
         {{&TMain::FillBtn, {{30, 30}, {50, 30}, {70, 30}}}},
         [](int x, int y) {
             if (InBox(x, y, 20, 20, 40, 40) || InBox(x, y, 60, 20, 80, 40))
                 return Either(InBox(x, y, 21, 21, 39, 39) || InBox(x, y, 61, 21, 79, 39), Ink,
                               Paint);
             // The drag crossed the transparent outside at (50, 30).
             return Ink;
         }},
        {"fill at a point past the layer's corner changes nothing",
         [](TImageLayerList& s) {
             FillArea(s.GetLayer(0)->GetCanvas(), {0, 0, 10, 10}, Ink);
         },
         {{&TMain::FillBtn, {{5, 5}, {Far, Far}}}},
         [](int x, int y) { return Either(InBox(x, y, 0, 0, 10, 10), Ink); }},
        {"line with a rubber band leaves only the last figure",
         none,
         {{&TMain::SpeedButton5, {{10, 10}, {50, 70}, {30, 10}}}},
         [](int x, int y) { return Either(y == 10 && x >= 10 && x <= 29, Ink); }},
        {"diagonal line drawn upwards leaves its end point",
         none,
         {{&TMain::SpeedButton5, {{40, 40}, {30, 30}}}},
         [](int x, int y) { return Either(x == y && x >= 31 && x <= 40, Ink); }},
    };
    // The rectangle and the ellipse are spanned by the press and the release, whichever
    // corner the drag starts from, after a rubber band through a larger box.
    const std::vector<std::pair<QPoint, QPoint>> corners = {
        {{10, 20}, {40, 50}}, {{40, 50}, {10, 20}}, {{40, 20}, {10, 50}}, {{10, 50}, {40, 20}}};
    for (const auto& [from, to] : corners) {
        cases.push_back({"filled rectangle",
                         none,
                         {{&TMain::SpeedButton3, {from, {90, 95}, to}}},
                         [](int x, int y) { return Either(InBox(x, y, 10, 20, 40, 50), Ink); }});
        cases.push_back(
            {"filled ellipse",
             none,
             {{&TMain::SpeedButton4, {from, {90, 95}, to}}},
             [](int x, int y) { return Either(InEllipse(x, y, 10, 20, 40, 50), Ink); }});
    }
    return cases;
}

TEST_F(ToolsTest, GesturesLeaveExactPixelsOnTheCurrentLayer) {
    for (const DrawCase& c : DrawCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        Main->SetColor(Ink);
        c.setup(*LayerList);
        for (const Step& step : c.steps) {
            Choose(step.tool);
            Gesture(step.gesture);
        }
        ExpectLayer(0, c.expected);
        ExpectIdle();
    }
}

TEST_F(ToolsTest, ToolButtonsSelectTheirTool) {
    const std::vector<std::pair<ToolButton, std::uint8_t>> buttons = {
        {&TMain::RectSelectBtn, tkRectSelect},
        {&TMain::SpeedButton6, tkFreeSelect},
        {&TMain::PenBtn, tkPen},
        {&TMain::SpeedButton2, tkBrush},
        {&TMain::FillBtn, tkFill},
        {&TMain::SpeedButton3, tkRectangle},
        {&TMain::SpeedButton4, tkEllipse},
        {&TMain::SpeedButton5, tkLine},
        {&TMain::SpeedButton7, tkEraser},
        {&TMain::SpeedButton1, tkPicker}};
    for (const auto& [button, tool] : buttons) {
        Choose(button);
        EXPECT_EQ(ToolType, tool);
        // A click on the button that is down selects it again.
        ToolType = 0;
        Choose(button);
        EXPECT_EQ(ToolType, tool);
    }
}

TEST_F(ToolsTest, EraserEmptiesTheCurrentLayerDuringTheGestureAndRevealsTheLayerBelow) {
    FillArea(Layer(0).GetCanvas(), LayerList->ClientRect(), Under);
    LayerList->AddLayer();
    LayerList->SetItemIndex(1);
    FillArea(Layer(1).GetCanvas(), LayerList->ClientRect(), Paint);
    Choose(&TMain::SpeedButton7);
    const auto erased = [](int x, int y) { return InBand(x, y, 100, 140, 100, 20); };

    Mouse.Press(LayerList, {100, 100});
    Mouse.Move(LayerList, {140, 100});
    ExpectLayer(1, [](int, int) { return clKeyColor; });
    EXPECT_TRUE(PixelsAre(WorkLayer().Bitmap(),
                          [&](int x, int y) { return Either(erased(x, y), clKeyColor, Paint); }));
    EXPECT_EQ(LayerList->Canvas().Pixels(120, 100), Under);
    EXPECT_EQ(LayerList->Canvas().Pixels(120, 150), Paint);

    Mouse.Release(LayerList, {140, 100});
    ExpectLayer(1, [&](int x, int y) { return Either(erased(x, y), clKeyColor, Paint); });
    ExpectLayer(0, [](int, int) { return Under; });
    EXPECT_EQ(LayerList->Canvas().Pixels(120, 100), Under);
    ExpectIdle();
}

// A hidden layer takes no strokes: neither the press nor the moves show anything, and the
// eraser's press does not empty the layer.
TEST_F(ToolsTest, DrawingOnAHiddenLayerIsRefused) {
    Main->SetColor(Ink);
    FillArea(Layer(0).GetCanvas(), {0, 0, 50, 50}, Paint);
    Layer(0).SetVisible(0);
    for (ToolButton tool : {&TMain::PenBtn, &TMain::SpeedButton7}) {
        Choose(tool);
        Mouse.Press(LayerList, {10, 10});
        Mouse.Move(LayerList, {30, 10});
        EXPECT_EQ(LayerList->Canvas().Pixels(15, 10), Checker(15, 10));
        Mouse.Release(LayerList, {30, 10});
        ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 0, 0, 50, 50), Paint); });
        ExpectIdle();
    }
}

TEST_F(ToolsTest, EyedropperPicksWhatTheCanvasShowsAndFollowsThePointer) {
    FillArea(Layer(0).GetCanvas(), {20, 0, 30, 10}, Paint);
    Choose(&TMain::SpeedButton1);
    Mouse.Press(LayerList, {1, 1});
    EXPECT_EQ(CurrentColor, clSilver);
    Mouse.Move(LayerList, {5, 1});
    EXPECT_EQ(CurrentColor, clGray);
    Mouse.Move(LayerList, {25, 5});
    EXPECT_EQ(CurrentColor, Paint);
    // One past the right edge there is no pixel: the colour stays.
    Mouse.Move(LayerList, {Far, 5});
    EXPECT_EQ(CurrentColor, Paint);
    Mouse.Release(LayerList, {Far, 5});
    EXPECT_EQ(CurrentColor, Paint);
    EXPECT_EQ(Main->ColorPanel->Color(), Paint);
    ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 20, 0, 30, 10), Paint); });
    ExpectIdle();
}

struct SelectionCase {
    const char* name;
    ToolButton tool;
    std::function<std::vector<QPoint>()> gesture;
    std::function<QRect()> piece; // empty: nothing lifted
};

TEST_F(ToolsTest, SelectionsLiftTheSpannedArea) {
    const std::vector<SelectionCase> cases = {
        {"rectangle dragged down and right", &TMain::RectSelectBtn,
         [] {
             return std::vector<QPoint>{{10, 20}, {40, 50}};
         },
         [] { return QRect(10, 20, 30, 30); }},
        {"rectangle dragged up and left", &TMain::RectSelectBtn,
         [] {
             return std::vector<QPoint>{{40, 50}, {70, 80}, {10, 20}};
         },
         [] { return QRect(10, 20, 30, 30); }},
        {"rectangle of zero width", &TMain::RectSelectBtn,
         [] {
             return std::vector<QPoint>{{10, 20}, {10, 50}};
         },
         [] { return QRect(); }},
        {"rectangle click", &TMain::RectSelectBtn,
         [] {
             return std::vector<QPoint>{{10, 20}};
         },
         [] { return QRect(); }},
        {"rectangle past the right and bottom edges", &TMain::RectSelectBtn,
         [] {
             return std::vector<QPoint>{{W() - 10, H() - 5}, {Far, Far}};
         },
         [] { return QRect(W() - 10, H() - 5, 10, 5); }},
        {"free-form click", &TMain::SpeedButton6,
         [] {
             return std::vector<QPoint>{{15, 25}};
         },
         [] { return QRect(15, 25, 1, 1); }},
        {"free-form outline", &TMain::SpeedButton6,
         [] {
             return std::vector<QPoint>{{15, 25}, {45, 25}, {45, 55}, {30, 70}};
         },
         [] { return QRect(15, 25, 31, 46); }},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        FillArea(Layer(0).GetCanvas(), LayerList->ClientRect(), Paint);
        Choose(c.tool);
        Gesture(c.gesture());
        const QRect piece = c.piece();
        if (piece.isNull()) {
            EXPECT_EQ(FloatPart, nullptr);
        } else {
            ASSERT_NE(FloatPart, nullptr);
            EXPECT_EQ(FloatPart->geometry(), piece);
        }
        // Without "오리기" the layer keeps its pixels.
        ExpectLayer(0, [](int, int) { return Paint; });
        ExpectIdle();
    }
}

// The rubber band is a dotted white line whose gaps and inside show the picture beneath.
TEST_F(ToolsTest, SelectionRubberBandIsADottedOutlineOverThePicture) {
    FillArea(Layer(0).GetCanvas(), LayerList->ClientRect(), Paint);
    for (ToolButton tool : {&TMain::RectSelectBtn, &TMain::SpeedButton6}) {
        SCOPED_TRACE((Main.get()->*tool)->text().toStdString());
        Choose(tool);
        Mouse.Press(LayerList, {10, 20});
        Mouse.Move(LayerList, {40, 20});
        Mouse.Move(LayerList, {40, 50});
        const TCanvas& shown = LayerList->Canvas();
        int white = 0;
        int picture = 0;
        for (int x = 10; x < 40; ++x) {
            white += shown.Pixels(x, 20) == clWhite;
            picture += shown.Pixels(x, 20) == Paint;
        }
        EXPECT_GT(white, 0);
        EXPECT_GT(picture, 0);
        EXPECT_EQ(white + picture, 30);
        EXPECT_EQ(shown.Pixels(30, 30), Paint);
        Mouse.Release(LayerList, {40, 50});
    }
}

TEST_F(ToolsTest, FreeFormOutlineLeavesTheReleasePointOut) {
    Choose(&TMain::SpeedButton6);
    Mouse.Press(LayerList, {15, 25});
    Mouse.Release(LayerList, {60, 80});
    EXPECT_EQ(LassoPoints, std::vector<TPoint>(3, TPoint{15, 25}));
    ASSERT_NE(FloatPart, nullptr);
    EXPECT_EQ(FloatPart->geometry(), QRect(15, 25, 1, 1));
}

TEST_F(ToolsTest, CutSelectionLeavesAHoleThatALaterPressDoesNotFill) {
    ASSERT_NO_FATAL_FAILURE(LiftPiece({10, 20, 30, 30}));
    const auto hole = [](int x, int y) {
        return Either(InBox(x, y, 10, 20, 40, 50), clKeyColor, Paint);
    };
    ExpectLayer(0, hole);

    // Right and middle presses start nothing and the piece stays.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        Mouse.Press(LayerList, {100, 100}, button);
        EXPECT_FALSE(Drawing);
        Mouse.Move(LayerList, {120, 120});
        Mouse.Release(LayerList, {120, 120}, button);
        EXPECT_NE(FloatPart, nullptr);
    }

    // A left press discards the piece without pasting it, though the pen click paints nothing.
    Choose(&TMain::PenBtn);
    Gesture({{100, 100}});
    EXPECT_EQ(FloatPart, nullptr);
    ExpectLayer(0, hole);
    ExpectIdle();
}

TEST_F(ToolsTest, AnyReleaseEndsTheGestureAndTheLaterLeftReleaseDoesNothing) {
    Main->SetColor(Ink);
    Choose(&TMain::SpeedButton3);
    Mouse.Press(LayerList, {10, 10});
    Mouse.Move(LayerList, {30, 30});
    Mouse.Press(LayerList, {30, 30}, Qt::RightButton);
    EXPECT_TRUE(Drawing);
    Mouse.Release(LayerList, {30, 30}, Qt::RightButton);
    ExpectIdle();
    Mouse.Move(LayerList, {60, 60});
    Mouse.Release(LayerList, {60, 60});
    ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 10, 10, 30, 30), Ink); });
    ExpectIdle();
}

TEST_F(ToolsTest, AGrabTakenAwayEndsTheGestureAtTheTopLeftCorner) {
    Main->SetColor(Ink);
    Choose(&TMain::PenBtn);
    Mouse.Press(LayerList, {30, 40});
    Mouse.Move(LayerList, {50, 40});
    LayerList->CancelMouseMode();
    ExpectLayer(0, [](int x, int y) { return Either(y == 40 && x >= 30 && x <= 49, Ink); });
    ExpectIdle();

    FillArea(Layer(0).GetCanvas(), LayerList->ClientRect(), Paint);
    Choose(&TMain::RectSelectBtn);
    Mouse.Press(LayerList, {30, 40});
    Mouse.Move(LayerList, {50, 60});
    LayerList->CancelMouseMode();
    ASSERT_NE(FloatPart, nullptr);
    EXPECT_EQ(FloatPart->geometry(), QRect(0, 0, 30, 40));
    ExpectIdle();
}

TEST_F(ToolsTest, AnotherWindowTakingActivationEndsTheGesture) {
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    Main->SetColor(Ink);
    Choose(&TMain::SpeedButton3);
    Mouse.Press(LayerList, {30, 40});
    Mouse.Move(LayerList, {50, 60});

    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ExpectIdle();
    ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 30, 40, 50, 60), Ink); });
    Mouse.Release(LayerList, {50, 60});
    ExpectIdle();
}

TEST_F(ToolsTest, WithoutACurrentLayerNoGestureStarts) {
    ASSERT_NO_FATAL_FAILURE(LiftPiece({10, 20, 30, 30}));
    const TImagePart* piece = FloatPart;
    ASSERT_NO_FATAL_FAILURE(LoseCurrentLayer());
    Main->SetColor(Ink);
    const auto hole = [](int x, int y) {
        return Either(InBox(x, y, 10, 20, 40, 50), clKeyColor, Paint);
    };
    for (ToolButton tool :
         {&TMain::RectSelectBtn, &TMain::SpeedButton6, &TMain::PenBtn, &TMain::SpeedButton2,
          &TMain::FillBtn, &TMain::SpeedButton3, &TMain::SpeedButton4, &TMain::SpeedButton5,
          &TMain::SpeedButton7, &TMain::SpeedButton1}) {
        SCOPED_TRACE((Main.get()->*tool)->text().toStdString());
        Choose(tool);
        Mouse.Press(LayerList, {100, 100});
        EXPECT_FALSE(Drawing);
        Mouse.Move(LayerList, {150, 120});
        Mouse.Release(LayerList, {150, 120});
        EXPECT_EQ(FloatPart, piece);
        EXPECT_EQ(CurrentColor, Ink);
        ExpectLayer(0, hole);
        ExpectIdle();
    }
}

TEST_F(ToolsTest, EachMoveRepaintsOnce) {
    for (ToolButton tool : {&TMain::RectSelectBtn, &TMain::SpeedButton6, &TMain::PenBtn,
                            &TMain::SpeedButton2, &TMain::FillBtn, &TMain::SpeedButton3,
                            &TMain::SpeedButton4, &TMain::SpeedButton5, &TMain::SpeedButton7}) {
        SCOPED_TRACE((Main.get()->*tool)->text().toStdString());
        Choose(tool);
        Mouse.Press(LayerList, {50, 50});
        for (QPoint to : {QPoint(60, 70), QPoint(20, 10), QPoint(Far, Far)}) {
            const int before = LayerList->PaintCount();
            Mouse.Move(LayerList, to);
            EXPECT_EQ(LayerList->PaintCount(), before + 1);
        }
        Mouse.Release(LayerList, {Far, Far});
    }
}

struct DialogStep {
    const char* name;
    TColor choose;
    bool accept;
    TColor opensOn;
    TColor panel;
    TColor current;
};

TEST_F(ToolsTest, ColorPanelChoosesTheDrawingColourThroughTheDialog) {
    const std::vector<DialogStep> steps = {
        {"a colour is chosen", Ink, true, clBlack, Ink, Ink},
        {"the dialog is cancelled", Paint, false, Ink, Ink, Ink},
        {"the key colour is chosen", clKeyColor, true, Ink, clKeyColor, clBlack},
        {"the dialog opens on the key colour", clWhite, true, clKeyColor, clWhite, clWhite},
    };
    for (const DialogStep& step : steps) {
        SCOPED_TRACE(step.name);
        TModalDriver user({TModalAnswer::Choose(step.choose, step.accept)});
        ASSERT_TRUE(user.Run([&] { QTest::mouseClick(Main->ColorPanel, Qt::LeftButton); }));
        EXPECT_EQ(user.Seen()[0].Colour, step.opensOn);
        EXPECT_EQ(Main->ColorPanel->Color(), step.panel);
        EXPECT_EQ(CurrentColor, step.current);
    }
}

TEST_F(ToolsTest, KeyColourOnTheSwatchDrawsBlack) {
    Main->SetColor(clKeyColor);
    EXPECT_EQ(Main->ColorPanel->Color(), clKeyColor);
    Choose(&TMain::SpeedButton3);
    Gesture({{10, 10}, {20, 20}});
    ExpectLayer(0, [](int x, int y) { return Either(InBox(x, y, 10, 10, 20, 20), clBlack); });
}

} // namespace
