// Every tool pressed on each outermost column and row of the canvas, with the mouse sent
// to the window as the system sends it, so that whichever control lies at that point gets it.

#include "WidgetDriver.h"

#include "PixelAssert.h"
#include "controls/TSpeedButton.h"
#include "views/ImagePart.h"

#include <QTest>
#include <functional>
#include <iterator>
#include <string>

namespace {

constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Under = RGB(0x70, 0x10, 0xE0);
constexpr TColor Mark = RGB(0x15, 0xB0, 0x85);

// A gesture from the edge point inward: this far away from the edge and along it.
constexpr int Reach = 12;

struct TEdge {
    const char* Id;
    const char* Name;
    // The pressed point and the way into the canvas, from its width and height.
    std::function<QPoint(int w, int h)> At;
    QPoint Inward;
};

struct TTool {
    const char* Name;
    TSpeedButton* TMain::*Button;
    // What the gesture from at to the inner point to left behind; a failure says what is wrong.
    std::function<testing::AssertionResult(QPoint at, QPoint to)> Check;
};

TColor LayerPixel(QPoint p) {
    return Main->Document.Stack().GetLayer(0)->GetCanvas().Pixels(p.x(), p.y());
}

testing::AssertionResult PixelIs(QPoint p, TColor expected) {
    const TColor actual = LayerPixel(p);
    if (actual == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "layer pixel (" << p.x() << ", " << p.y() << ") is "
                                       << ColourText(actual) << ", not " << ColourText(expected);
}

testing::AssertionResult Pressed(QPoint at, QPoint) {
    return PixelIs(at, Ink);
}

testing::AssertionResult Centre(QPoint at, QPoint to) {
    return PixelIs((at + to) / 2, Ink);
}

testing::AssertionResult Lifted(QPoint, QPoint) {
    if (Main->FloatPart != nullptr)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no piece was lifted";
}

const TEdge Edges[] = {
    {"LeftColumn", "left column", [](int, int h) { return QPoint(0, h / 2); }, {1, 0}},
    {"RightColumn", "right column", [](int w, int h) { return QPoint(w - 1, h / 2); }, {-1, 0}},
    {"TopRow", "top row", [](int w, int) { return QPoint(w / 2, 0); }, {0, 1}},
    {"BottomRow", "bottom row", [](int w, int h) { return QPoint(w / 2, h - 1); }, {0, -1}},
};

class CanvasEdgeTest : public MainWindowTest, public testing::WithParamInterface<int> {
protected:
    // Mouse input into the window at a point of the canvas, routed as the system's would be.
    QPoint InWindow(QPoint p) const { return Main->LayerList->mapTo(Main.get(), p); }
    void Press(QPoint p) {
        QTest::mousePress(Main->windowHandle(), Qt::LeftButton, {}, InWindow(p));
    }
    void Move(QPoint p) { QTest::mouseMove(Main->windowHandle(), InWindow(p)); }
    void Release(QPoint p) {
        QTest::mouseRelease(Main->windowHandle(), Qt::LeftButton, {}, InWindow(p));
    }
};

} // namespace

TEST_P(CanvasEdgeTest, EveryToolWorksFromTheEdge) {
    const TEdge& edge = Edges[GetParam()];
    const TTool tools[] = {
        {"rectangle selection", &TMain::RectSelectBtn, Lifted},
        {"free-form selection", &TMain::SpeedButton6, Lifted},
        {"pen", &TMain::PenBtn, Pressed},
        {"brush", &TMain::SpeedButton2, Pressed},
        {"fill", &TMain::FillBtn, Pressed},
        {"filled rectangle", &TMain::SpeedButton3, Centre},
        {"filled ellipse", &TMain::SpeedButton4, Centre},
        {"line", &TMain::SpeedButton5, Pressed},
        {"eraser", &TMain::SpeedButton7, [](QPoint at, QPoint) { return PixelIs(at, clKeyColor); }},
        {"eyedropper", &TMain::SpeedButton1,
         [](QPoint, QPoint) {
             if (Main->CurrentColor == Mark)
                 return testing::AssertionSuccess();
             return testing::AssertionFailure() << "picked " << ColourText(Main->CurrentColor);
         }},
    };
    for (const TTool& tool : tools) {
        SCOPED_TRACE(std::string(tool.Name) + " from the " + edge.Name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        const QPoint at = edge.At(Main->LayerList->width(), Main->LayerList->height());
        const QPoint along(edge.Inward.y() != 0 ? 1 : 0, edge.Inward.x() != 0 ? 1 : 0);
        const QPoint to = at + Reach * edge.Inward + Reach * along;
        FillArea(Main->Document.Stack().GetLayer(0)->GetCanvas(), Main->LayerList->ClientRect(),
                 Under);
        Main->Document.Stack().GetLayer(0)->GetCanvas().SetPixels(at.x(), at.y(), Mark);
        Main->SetColor(Ink);
        QTest::mouseClick(Main.get()->*tool.Button, Qt::LeftButton);
        Press(at);
        EXPECT_TRUE(Main->Drawing) << "the press started no gesture";
        // The eyedropper picks on every move; its gesture stays on the pressed pixel.
        const QPoint end = tool.Button == &TMain::SpeedButton1 ? at : to;
        Move(end);
        Release(end);
        EXPECT_FALSE(Main->Drawing);
        EXPECT_TRUE(tool.Check(at, to));
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, CanvasEdgeTest, testing::Range(0, int(std::size(Edges))),
                         [](const testing::TestParamInfo<int>& edge) {
                             return std::string(Edges[edge.param].Id);
                         });
