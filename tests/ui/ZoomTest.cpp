// Zoom and scrolling through the window: the "보기" menu's keys, Ctrl+wheel about the
// pointer, the tools at any zoom landing on the picture pixel under the pointer, scroll
// bars, panning and the status bar.

#include "Composition.h"
#include "Pictures.h"
#include "PixelAssert.h"
#include "ViewPicture.h"
#include "WidgetDriver.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "views/ImagePart.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

namespace {

const TColor Ink = RGB(200, 30, 60);

class ZoomTest : public MainWindowTest {
protected:
    TLayerStack& Document() { return Main->Document.Stack(); }

    // A fixed picture of width x height whose bottom layer holds the probe.
    void Picture(int width, int height) {
        ASSERT_TRUE(Document().Frame().NewPicture(width, height));
        Main->Document.Stack().GetLayer(0)->GetCanvas().Draw(0, 0, *MakeProbe(width, height));
        Main->Document.Stack().Repaint();
    }

    // A fresh window with an empty 60 x 40 picture at zoom, scrolled to its corner, drawing in
    // Ink with the tool of button.
    void OpenInkPicture(double zoom, TSpeedButton* TMain::*button) {
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        ASSERT_TRUE(Document().Frame().NewPicture(60, 40));
        Main->LayerList->SetZoom(zoom);
        Main->LayerList->SetScroll({0, 0});
        Main->SetColor(Ink);
        Choose(button);
    }

    void Wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, Main->LayerList->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Main->LayerList, &event);
    }

    // The picture point (in fractions of a pixel) under a point of the view.
    static QPointF PictureAt(QPoint at) {
        const QPoint origin = Main->LayerList->PictureOrigin();
        return QPointF(at - origin) / Main->LayerList->Zoom();
    }

    // The screen pixels a rectangle of picture pixels covers at least in part.
    static QRect ViewOf(const TRect& rect) {
        const double zoom = Main->LayerList->Zoom();
        const QPoint origin = Main->LayerList->PictureOrigin();
        return QRect(
            origin + QPoint(int(std::floor(rect.Left * zoom)), int(std::floor(rect.Top * zoom))),
            origin + QPoint(int(std::ceil(rect.Right * zoom)) - 1,
                            int(std::ceil(rect.Bottom * zoom)) - 1));
    }

    // The centre of picture pixel (x, y) on the view.
    static QPoint Centre(int x, int y) {
        const double zoom = Main->LayerList->Zoom();
        const QPoint origin = Main->LayerList->PictureOrigin();
        return origin +
               QPoint(int(std::floor((x + 0.5) * zoom)), int(std::floor((y + 0.5) * zoom)));
    }
};

// The view menu's items in order, each key doing its step; the keys zoom about the view's
// centre, which keeps showing the same picture point.
TEST_F(ZoomTest, TheViewMenuZoomsByItsKeysAboutTheCentre) {
    QStringList items;
    for (const QAction* action : Main->M_View->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"확대", "축소", "실제 크기 (100%)", "화면에 맞춤", "-", "격자"}));

    Picture(300, 200);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double zoom;
    } steps[] = {
        {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier, 2},
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, 3},
        {"Ctrl++ again", Qt::Key_Plus, Qt::ControlModifier, 4},
        {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, 3},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, 1},
        {"Ctrl+- below 100 %", Qt::Key_Minus, Qt::ControlModifier, 0.5},
        {"Ctrl+0 fits the whole picture", Qt::Key_0, Qt::ControlModifier, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const QPoint centre = Main->LayerList->ViewRect().center();
        const QPointF before = PictureAt(centre);
        ListKey(step.key, step.modifiers);
        EXPECT_EQ(Main->LayerList->Zoom(), step.zoom);
        EXPECT_EQ(Main->ZoomLabel->text(), QString::number(step.zoom * 100) + "%");
        // A picture smaller than the view is centred instead.
        if (Main->LayerList->HorizontalBar()->isVisible()) {
            EXPECT_NEAR(PictureAt(centre).x(), before.x(), 1.0 / step.zoom + 0.5);
        }
    }
    // Below 100 % the whole picture shows at the largest zoom that fits, between the steps:
    // 1000 x 800 fills the view's width.
    Picture(1000, 800);
    ListKey(Qt::Key_0, Qt::ControlModifier);
    const QSize view = Main->LayerList->size();
    EXPECT_EQ(Main->LayerList->Zoom(), std::min(view.width() / 1000.0, view.height() / 800.0));
    EXPECT_EQ(Main->ZoomLabel->text(),
              QString::number(Main->LayerList->Zoom() * 100, 'g', 5) + "%");
    EXPECT_FALSE(Main->LayerList->HorizontalBar()->isVisible());
    EXPECT_FALSE(Main->LayerList->VerticalBar()->isVisible());
    const QRect shown = ViewOf({0, 0, 1000, 800});
    EXPECT_TRUE(Main->LayerList->ViewRect().contains(shown));
    EXPECT_TRUE(shown.width() == view.width() || shown.height() == view.height());
    // The steps go on from a fitted zoom.
    ListKey(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(Main->LayerList->Zoom(), 0.25);
}

// "화면에 맞춤"'s zoom: from 100 % up the largest step that fits, below it the largest zoom
// at which the zoomed picture, rounded up to whole screen pixels, still fits, down to the
// smallest step.
TEST(ViewGeometry, FitZoomIsAStepFromFullSizeUpAndExactBelow) {
    const struct {
        QSize picture;
        QSize view;
        double zoom;
    } cases[] = {
        {{100, 50}, {406, 363}, 4},
        {{406, 363}, {406, 363}, 1},
        {{407, 363}, {406, 363}, 406.0 / 407},
        {{1000, 800}, {406, 363}, 0.406},
        {{16384, 16384}, {406, 363}, 363.0 / 16384},
        {{3, 16384}, {406, 100}, 0.015625},
        {{}, {406, 363}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width()) + " x " +
                     std::to_string(c.picture.height()));
        const double zoom = TViewGeometry::FitZoom(c.picture, c.view);
        EXPECT_NEAR(zoom, c.zoom, 1e-12);
        if (zoom > TViewGeometry::ZoomSteps.front()) {
            EXPECT_LE(std::ceil(c.picture.width() * zoom), c.view.width());
            EXPECT_LE(std::ceil(c.picture.height() * zoom), c.view.height());
        }
    }
}

// Below 12.5 % the steps go on to 6.25, 3.125 and 1.5625 %, the last step.
TEST_F(ZoomTest, TheStepsGoOnBelowAnEighth) {
    Picture(3000, 2000);
    Main->LayerList->SetZoom(0.125);
    for (const char* label : {"6.25%", "3.125%", "1.5625%", "1.5625%"}) {
        ListKey(Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_EQ(Main->ZoomLabel->text(), label);
    }
    EXPECT_EQ(Main->LayerList->Zoom(), 0.015625);
    ListKey(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(Main->LayerList->Zoom(), 0.03125);
}

// Below 100 % a screen pixel over any opaque picture pixel shows the mean of its opaque
// pixels, so lines one picture pixel wide show in their colour at every step; where no layer
// covers, the checkerboard is drawn in squares of 4 x 4 screen pixels. Back at 100 % the
// screen is the composite, checkerboard and all, pixel for pixel.
TEST_F(ZoomTest, BelowFullSizeLinesStayAndTheCheckerboardKeepsItsScale) {
    ASSERT_TRUE(Document().Frame().NewPicture(2000, 1600));
    TTileCanvas& canvas = Main->Document.Stack().GetLayer(0)->GetCanvas();
    FillArea(canvas, {0, 77, 2000, 78}, Ink);
    FillArea(canvas, {133, 0, 134, 1600}, Ink);
    Main->Document.Stack().Repaint();
    Main->LayerList->SetScroll({0, 0});
    for (const double zoom : {0.5, 0.125, 0.0625, 0.03125, 0.015625}) {
        SCOPED_TRACE(zoom);
        Main->LayerList->SetZoom(zoom);
        QApplication::processEvents();
        const auto screen = ViewedScreen(Main->LayerList);
        const QRect line = ViewOf({0, 77, 2000, 78});
        const QRect column = ViewOf({133, 0, 134, 1600});
        ASSERT_EQ(line.height(), 1);
        ASSERT_EQ(column.width(), 1);
        const QRect view = Main->LayerList->ViewRect() & ViewOf({0, 0, 2000, 1600});
        for (int x = view.left(); x <= view.right(); ++x)
            ASSERT_EQ(screen->GetPixel(x, line.top()), Ink) << x;
        for (int y = view.top(); y <= view.bottom(); ++y)
            ASSERT_EQ(screen->GetPixel(column.left(), y), Ink) << y;
        // The checkerboard's squares, counted from the picture's corner on the screen, in the
        // view's bottom-right corner, far from the lines.
        const QPoint corner = Main->LayerList->PictureOrigin();
        for (int y = view.bottom() - 9; y <= view.bottom(); ++y)
            for (int x = view.right() - 9; x <= view.right(); ++x) {
                const bool silver = ((x - corner.x()) / 4 + (y - corner.y()) / 4) % 2 == 0;
                ASSERT_EQ(screen->GetPixel(x, y), silver ? clSilver : clGray) << x << ", " << y;
            }
    }
    Main->LayerList->SetZoom(1);
    QApplication::processEvents();
    const auto composed = ComposedFromScratch(Document());
    EXPECT_TRUE(PixelsAre(*ViewedScreen(Main->LayerList), *ViewedPart(Main->LayerList, *composed)));
}

// "화면에 맞춤" on the largest picture shows all of it, and its one-pixel line with it.
TEST_F(ZoomTest, TheLargestPictureFitsTheView) {
    ASSERT_TRUE(Document().Frame().NewPicture(16384, 16384));
    FillArea(Main->Document.Stack().GetLayer(0)->GetCanvas(), {0, 9000, 16384, 9001}, Ink);
    Main->Document.Stack().Repaint();
    ListKey(Qt::Key_0, Qt::ControlModifier);
    const QSize view = Main->LayerList->size();
    EXPECT_EQ(Main->LayerList->Zoom(), std::min(view.width(), view.height()) / 16384.0);
    EXPECT_LT(Main->LayerList->Zoom(), 0.03125);
    EXPECT_FALSE(Main->LayerList->HorizontalBar()->isVisible());
    EXPECT_FALSE(Main->LayerList->VerticalBar()->isVisible());
    const QRect whole = ViewOf({0, 0, 16384, 16384});
    EXPECT_TRUE(Main->LayerList->ViewRect().contains(whole));
    QApplication::processEvents();
    const auto screen = ViewedScreen(Main->LayerList);
    const int line = ViewOf({0, 9000, 1, 9001}).top();
    for (int x = whole.left(); x <= whole.right(); ++x)
        ASSERT_EQ(screen->GetPixel(x, line), Ink) << x;
    EXPECT_NE(screen->GetPixel(whole.left(), line - 1), Ink);
}

// Ctrl+wheel keeps the picture point under the pointer where it is, to a screen pixel, in
// and out over several steps.
TEST_F(ZoomTest, CtrlWheelKeepsThePointUnderThePointer) {
    Picture(400, 300);
    // Well inside the picture, so that no step needs the picture's edge to move into the view.
    const QPoint pointer(150, 170);
    const QPointF under = PictureAt(pointer);
    for (const double zoom : {2.0, 3.0, 4.0, 6.0, 8.0, 12.0}) {
        Wheel(pointer, {0, 120}, Qt::ControlModifier);
        ASSERT_EQ(Main->LayerList->Zoom(), zoom);
        const QPointF now = PictureAt(pointer);
        EXPECT_LE(std::abs(now.x() - under.x()) * zoom, 1.0) << zoom;
        EXPECT_LE(std::abs(now.y() - under.y()) * zoom, 1.0) << zoom;
    }
    Wheel(pointer, {0, -240}, Qt::ControlModifier);
    EXPECT_EQ(Main->LayerList->Zoom(), 6);
    EXPECT_LE(std::abs(PictureAt(pointer).x() - under.x()) * 6, 1.0);
}

// At 300 % and 1200 % a drag of the rectangle tool fills exactly the picture pixels under
// its ends, and a piece lifted there moves by whole picture pixels.
TEST_F(ZoomTest, ToolsLandOnThePixelUnderThePointerAtAnyZoom) {
    for (const double zoom : {3.0, 12.0}) {
        SCOPED_TRACE(zoom);
        ASSERT_NO_FATAL_FAILURE(OpenInkPicture(zoom, &TMain::SpeedButton3));
        // From the pixel (2, 3) to (6, 5): the release's pixel is the rectangle's far edge.
        Mouse.Gesture(Main->LayerList, {Centre(2, 3), Centre(4, 4), Centre(6, 5)});
        EXPECT_TRUE(PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(), [](int x, int y) {
            return x >= 2 && x < 6 && y >= 3 && y < 5 ? Ink : clKeyColor;
        }));

        Choose(&TMain::RectSelectBtn);
        Mouse.Gesture(Main->LayerList, {Centre(1, 2), Centre(7, 6)});
        ASSERT_NE(Main->FloatPart, nullptr);
        EXPECT_EQ(Main->FloatPart->Piece().BoundsRect(), (TRect{1, 2, 7, 6}));
        EXPECT_EQ(Main->FloatPart->geometry(),
                  QRect(Main->LayerList->ToScreen({1, 2}),
                        Main->LayerList->ToScreen({7, 6}) - QPoint(1, 1)));
        // A drag of two and a half picture pixels moves the piece by two.
        const QPoint grab = Main->FloatPart->mapFromParent(Centre(3, 3));
        const int step = int(std::lround(zoom * 2.5));
        Mouse.Gesture(Main->FloatPart, {grab, grab + QPoint(step, 0)});
        ASSERT_EQ(Main->FloatPart, nullptr);
        // The lift copied: the rectangle stays, the piece's copy of it lands two pixels on.
        EXPECT_TRUE(PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(), [](int x, int y) {
            return x >= 2 && x < 8 && y >= 3 && y < 5 ? Ink : clKeyColor;
        }));
    }
}

// A click of the pen paints the picture pixel under the pointer, through the window system,
// at 100 % and at 1200 %; so does a press whose moves stay within that pixel. The screen
// shows it.
TEST_F(ZoomTest, APenClickPaintsThePixelUnderThePointer) {
    for (const double zoom : {1.0, 12.0}) {
        SCOPED_TRACE(zoom);
        ASSERT_NO_FATAL_FAILURE(OpenInkPicture(zoom, &TMain::PenBtn));
        WinPress(Centre(7, 5));
        WinRelease(Centre(7, 5));
        const QPoint corner = Main->LayerList->ToScreen({20, 9});
        WinDrag({corner, corner + QPoint(1, 0), corner + QPoint(1, 1)});
        const auto dots = [zoom](int x, int y) {
            return (x == 7 && y == 5) || (zoom > 1 && x == 20 && y == 9) ? Ink : clKeyColor;
        };
        EXPECT_TRUE(PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(), [&](int x, int y) {
            // At 100 % the press's moves reach the next pixels: a 1-pixel line to (21, 10).
            if (zoom == 1 && ((x == 20 && y == 9) || (x == 21 && y == 9)))
                return Ink;
            return dots(x, y);
        }));
        QApplication::processEvents();
        const auto screen = ViewedScreen(Main->LayerList);
        const QPoint at = Centre(7, 5);
        EXPECT_EQ(screen->GetPixel(at.x(), at.y()), Ink);
    }
}

// Zoomed in, a fill reaches every connected pixel of the picture, shown or not.
TEST_F(ZoomTest, AFillReachesPastTheView) {
    ASSERT_TRUE(Document().Frame().NewPicture(500, 400));
    Main->LayerList->SetZoom(8);
    ASSERT_TRUE(Main->LayerList->HorizontalBar()->isVisible());
    Main->SetColor(Ink);
    Choose(&TMain::FillBtn);
    Mouse.Gesture(Main->LayerList, {QPoint(20, 20)});
    EXPECT_TRUE(
        PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(), [](int, int) { return Ink; }));
}

// Scroll bars come when the picture is larger than the view; the wheel scrolls down, Shift
// and the wheel sideways, the middle button pans; what shows is always the composite's part.
TEST_F(ZoomTest, ScrollBarsWheelAndPanning) {
    Picture(200, 150);
    EXPECT_FALSE(Main->LayerList->HorizontalBar()->isVisible());
    EXPECT_FALSE(Main->LayerList->VerticalBar()->isVisible());
    Main->LayerList->SetZoom(4);
    ASSERT_TRUE(Main->LayerList->HorizontalBar()->isVisible());
    ASSERT_TRUE(Main->LayerList->VerticalBar()->isVisible());
    Main->LayerList->SetScroll({0, 0});

    Wheel({50, 50}, {0, -120}, Qt::NoModifier);
    EXPECT_EQ(Main->LayerList->Scroll(), QPoint(0, 64));
    Wheel({50, 50}, {0, -120}, Qt::ShiftModifier);
    EXPECT_EQ(Main->LayerList->Scroll(), QPoint(64, 64));
    EXPECT_EQ(Main->LayerList->HorizontalBar()->value(), 64);
    EXPECT_EQ(Main->LayerList->VerticalBar()->value(), 64);

    // The middle button pans without drawing.
    Choose(&TMain::PenBtn);
    Mouse.Press(Main->LayerList, {100, 100}, Qt::MiddleButton);
    Mouse.Move(Main->LayerList, {60, 70});
    Mouse.Release(Main->LayerList, {60, 70}, Qt::MiddleButton);
    EXPECT_EQ(Main->LayerList->Scroll(), QPoint(104, 94));
    EXPECT_FALSE(Document().CanUndo());

    Main->LayerList->HorizontalBar()->setValue(Main->LayerList->HorizontalBar()->maximum());
    EXPECT_EQ(Main->LayerList->Scroll().x(), 200 * 4 - Main->LayerList->ViewRect().width());
    QApplication::processEvents();
    EXPECT_TRUE(PixelsAre(*ViewedScreen(Main->LayerList), [&](int x, int y) {
        const TPoint pixel = Main->LayerList->ToPicture({x, y});
        return Document().Composite().Picture().GetPixel(pixel.X, pixel.Y);
    }));
}

// Space held with the pointer over the view turns the left button into a pan that draws
// nothing, even with the layer list focused; with the pointer elsewhere Space still toggles
// the list's row.
TEST_F(ZoomTest, SpaceHeldOverTheViewPansWithTheLeftButton) {
    Picture(200, 150);
    Main->LayerList->SetZoom(4);
    Main->LayerList->SetScroll({0, 0});
    Choose(&TMain::PenBtn);
    Main->activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return QApplication::activeWindow() == Main.get(); }, 60000));
    Main->LayerListBox->setFocus();
    const auto shown = [] { return bool(Main->Document.Stack().GetLayer(0)->Visible()); };
    ASSERT_TRUE(shown());

    WinMove({100, 100});
    ASSERT_TRUE(Main->LayerList->PointerOver());
    QTest::keyPress(Main->LayerListBox, Qt::Key_Space);
    // Further presses while it is held, as the key repeats, change nothing either.
    QTest::keyPress(Main->LayerListBox, Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(Main->LayerList->cursor().shape(), Qt::OpenHandCursor);
    WinPress({100, 100});
    EXPECT_EQ(Main->LayerList->cursor().shape(), Qt::ClosedHandCursor);
    WinMove({60, 70});
    WinRelease({60, 70});
    EXPECT_EQ(Main->LayerList->Scroll(), QPoint(40, 30));
    EXPECT_FALSE(Document().CanUndo());
    EXPECT_TRUE(shown());
    QTest::keyRelease(Main->LayerListBox, Qt::Key_Space);
    EXPECT_NE(Main->LayerList->cursor().shape(), Qt::OpenHandCursor);

    // Let go, the left button draws again.
    WinDrag({{100, 100}, {120, 100}});
    EXPECT_TRUE(Document().CanUndo());
    EXPECT_EQ(Main->LayerList->Scroll(), QPoint(40, 30));

    // Once the pointer has left the view (the window system says so), Space is the list's.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Main->LayerList, &leave);
    ListKey(Qt::Key_Space);
    EXPECT_NE(shown(), true);
}

// A drag held past the view's edge scrolls the view, and the figure follows to the picture
// pixels that come under the pointer.
TEST_F(ZoomTest, ADragHeldPastTheEdgeScrollsAndTheFigureFollows) {
    ASSERT_TRUE(Document().Frame().NewPicture(200, 150));
    Main->LayerList->SetZoom(4);
    Main->LayerList->SetScroll({0, 0});
    Main->SetColor(Ink);
    Choose(&TMain::SpeedButton5);
    const QRect view = Main->LayerList->ViewRect();
    const QPoint outside(view.right() + 10, view.top() + 40);
    const TPoint first = Main->LayerList->ToPicture(outside);
    Mouse.Press(Main->LayerList, {20, 40});
    Mouse.Move(Main->LayerList, outside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main->LayerList->Scroll().x() >= 64; }, 60000));
    const TPoint reached = Main->LayerList->ToPicture(outside);
    Mouse.Release(Main->LayerList, outside);
    EXPECT_GT(reached.X, first.X);
    // The horizontal line ends where the pointer last was over the picture.
    const TImageLayer& layer = *Main->Document.Stack().GetLayer(0);
    EXPECT_EQ(layer.Pixel(reached.X - 1, 10), Ink);
    EXPECT_EQ(layer.Pixel(reached.X + 1, 10), clKeyColor);
}

// The status bar shows the pixel under the pointer, the picture's size and the zoom, and a
// rectangle's size while it is dragged.
TEST_F(ZoomTest, TheStatusBarFollowsThePointerAndTheDrag) {
    Picture(120, 90);
    Main->LayerList->SetZoom(2);
    EXPECT_EQ(Main->PictureSizeLabel->text(), "120 × 90");
    EXPECT_EQ(Main->ZoomLabel->text(), "200%");
    Mouse.Move(Main->LayerList, Centre(17, 23));
    EXPECT_EQ(Main->PointerLabel->text(), "17, 23");
    Choose(&TMain::SpeedButton3);
    Mouse.Press(Main->LayerList, Centre(10, 10));
    Mouse.Move(Main->LayerList, Centre(40, 25));
    EXPECT_EQ(Main->DragSizeLabel->text(), "30 × 15");
    Mouse.Release(Main->LayerList, Centre(40, 25));
    EXPECT_EQ(Main->DragSizeLabel->text(), "");
}

// From 800 % each picture pixel is a square of screen pixels with the grid on its edges;
// without the grid the square is whole.
TEST_F(ZoomTest, PixelsAreExactSquaresWithAGridFrom800Percent) {
    Picture(40, 30);
    Main->LayerList->SetZoom(8);
    QApplication::processEvents();
    const TColor colour = Document().Composite().Picture().GetPixel(3, 2);
    const QPoint corner = Main->LayerList->ToScreen({3, 2});
    auto screen = ViewedScreen(Main->LayerList);
    for (int dy = 1; dy < 8; ++dy)
        for (int dx = 1; dx < 8; ++dx)
            ASSERT_EQ(screen->GetPixel(corner.x() + dx, corner.y() + dy), colour)
                << dx << ", " << dy;
    EXPECT_NE(screen->GetPixel(corner.x(), corner.y() + 3), colour) << "the grid";
    Main->M_Grid->trigger();
    QApplication::processEvents();
    screen = ViewedScreen(Main->LayerList);
    for (int dy = 0; dy < 8; ++dy)
        for (int dx = 0; dx < 8; ++dx)
            ASSERT_EQ(screen->GetPixel(corner.x() + dx, corner.y() + dy), colour)
                << dx << ", " << dy;
}

} // namespace
