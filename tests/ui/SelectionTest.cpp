// Lifting a selection into the floating piece and dropping it, through the real window.

#include "WidgetDriver.h"

#include "PixelAssert.h"
#include "views/ImagePart.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <functional>
#include <vector>

namespace {

TColor LayerColor(int x, int y) {
    return RGB(std::uint8_t(x), std::uint8_t(y), 99);
}

class SelectionTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(Main->LayerList, nullptr);
        W = Main->LayerList->width();
        H = Main->LayerList->height();
        Paint(*Layer(0));
    }

    static TImageLayer* Layer(int index) { return Main->Document.Stack().GetLayer(index); }
    // Gives every pixel of the layer its own colour, written directly, then has the stack
    // look at its pixels anew and show them, so the canvas shows the layer and not the
    // checkerboard.
    static void Paint(TImageLayer& layer) {
        TImageLayer& bitmap = layer;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                bitmap.PutPixel(x, y, LayerColor(x, y));
        Main->Document.Stack().Repaint();
    }
    static testing::AssertionResult LayerIs(int index, const TPixelRule& expected) {
        return PixelsAre(*Layer(index)->ToBitmap(), expected);
    }

    static void RunDeferredDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int W = 0;
    int H = 0;
};

// ---- Lifting --------------------------------------------------------------------------

TEST_F(SelectionTest, LiftRectWithCutMakesTheFloatingPieceInOneRepaint) {
    ASSERT_EQ(Main->FloatPart, nullptr);
    const int paints = Main->Document.Stack().Composite().PaintCount();
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {10, 20, 30, 35},
                            {Main->LayerList->x() + 10, Main->LayerList->y() + 20}, true);
    EXPECT_EQ(Main->Document.Stack().Composite().PaintCount(), paints + 1);
    EXPECT_TRUE(Main->Document.Stack().AutoRepaint());
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_EQ(Main->FloatPart->parentWidget(), Main->LayerList);
    EXPECT_TRUE(Main->FloatPart->isVisible());
    EXPECT_FALSE(Main->FloatPart->testAttribute(Qt::WA_NativeWindow));
    EXPECT_TRUE(bool(Main->FloatPart->OnDrop));
    EXPECT_EQ(Main->FloatPart->geometry(), QRect(10, 20, 20, 15));
    EXPECT_TRUE(Main->FloatPart->Points().empty());
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(),
                          [](int x, int y) { return LayerColor(10 + x, 20 + y); }));
    EXPECT_TRUE(LayerIs(0, [](int x, int y) {
        return TRect{10, 20, 30, 35}.Contains(x, y) ? clKeyColor : LayerColor(x, y);
    }));
    // The screen shows the piece over the hole, and the layer around it.
    const QImage screen = Main->LayerList->grab().toImage();
    for (const QPoint p : {QPoint(15, 25), QPoint(5, 5), QPoint(40, 30)}) {
        const QRgb shown = screen.pixel(p);
        EXPECT_EQ(
            RGB(std::uint8_t(qRed(shown)), std::uint8_t(qGreen(shown)), std::uint8_t(qBlue(shown))),
            LayerColor(p.x(), p.y()))
            << p.x() << ", " << p.y();
    }
}

TEST_F(SelectionTest, LiftRectWithoutCutLeavesTheLayer) {
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {10, 20, 30, 35}, {10, 20}, false);
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_TRUE(LayerIs(0, LayerColor));
}

TEST_F(SelectionTest, LiftPolygonWorkedExampleInOneRepaint) {
    const int paints = Main->Document.Stack().Composite().PaintCount();
    Main->Document.LiftPolygon(Layer(0)->GetCanvas(), {{2, 2}, {6, 2}, {6, 5}, {2, 5}, {2, 2}},
                               {2, 2}, true);
    EXPECT_EQ(Main->Document.Stack().Composite().PaintCount(), paints + 1);
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_EQ(Main->FloatPart->geometry(), QRect(2, 2, 5, 4));
    EXPECT_TRUE(LayerIs(0, [](int x, int y) {
        return TRect{2, 2, 6, 5}.Contains(x, y) ? clKeyColor : LayerColor(x, y);
    }));
}

TEST_F(SelectionTest, ALargeFreeFormCutStillCostsOneRepaint) {
    const int paints = Main->Document.Stack().Composite().PaintCount();
    Main->Document.LiftPolygon(Layer(0)->GetCanvas(), {{0, 0}, {300, 10}, {20, 250}, {0, 0}},
                               {0, 0}, true);
    EXPECT_EQ(Main->Document.Stack().Composite().PaintCount(), paints + 1);
    EXPECT_EQ(Layer(0)->Pixel(5, 5), clKeyColor);
}

TEST_F(SelectionTest, ANewLiftReusesThePieceAndLosesItsContent) {
    Main->Document.LiftPolygon(Layer(0)->GetCanvas(), {{2, 2}, {6, 2}, {6, 5}, {2, 5}, {2, 2}},
                               {2, 2}, true);
    TImagePart* first = Main->FloatPart;
    const int paints = Main->Document.Stack().Composite().PaintCount();
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {50, 60, 53, 62}, {50, 60}, false);
    EXPECT_EQ(Main->Document.Stack().Composite().PaintCount(), paints + 1);
    EXPECT_EQ(Main->FloatPart, first);
    EXPECT_EQ(Main->FloatPart->geometry(), QRect(50, 60, 3, 2));
    EXPECT_TRUE(Main->FloatPart->Points().empty());
    EXPECT_TRUE(Main->FloatPart->isVisible());
    EXPECT_EQ(Main->FloatPart->Bitmap().GetPixel(0, 0), LayerColor(50, 60));
    // The first piece's pixels went nowhere: the hole stays, nothing was pasted.
    EXPECT_TRUE(LayerIs(0, [](int x, int y) {
        return TRect{2, 2, 6, 5}.Contains(x, y) ? clKeyColor : LayerColor(x, y);
    }));
    EXPECT_EQ(Main->LayerList->findChildren<TImagePart*>().size(), 1);
}

TEST_F(SelectionTest, AnEmptyRectangleFloatsAsAnEmptyPiece) {
    const int paints = Main->Document.Stack().Composite().PaintCount();
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {40, 40, 40, 50}, {40, 40}, true);
    EXPECT_EQ(Main->Document.Stack().Composite().PaintCount(), paints + 1);
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_EQ(Main->FloatPart->size(), QSize(0, 10));
    EXPECT_EQ(Main->LayerList->childAt(40, 45), nullptr);
    EXPECT_TRUE(LayerIs(0, LayerColor));
}

// ---- Dragging and dropping ------------------------------------------------------------

TEST_F(SelectionTest, DragAndDropMovesThePieceAndPastesACopyAtTheNewPlace) {
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {10, 20, 30, 35}, {10, 20}, false);
    QPointer<TImagePart> piece(Main->FloatPart);
    WinPress({15, 25});
    EXPECT_TRUE(piece->Dragging());
    WinMove({40, 30});
    EXPECT_EQ(piece->pos(), QPoint(35, 25));
    WinMove({65, 45});
    EXPECT_EQ(piece->pos(), QPoint(60, 40));
    // The grabbed pixel is still under the pointer.
    EXPECT_EQ(piece->mapFromParent(QPoint(65, 45)), QPoint(5, 5));
    // No layer changes while dragging.
    EXPECT_TRUE(LayerIs(0, LayerColor));

    const int paints = Main->Document.Stack().Composite().PaintCount();
    WinRelease({65, 45});
    EXPECT_EQ(Main->Document.Stack().Composite().PaintCount(), paints + 1);
    EXPECT_EQ(Main->FloatPart, nullptr);
    // Gone from the screen at once; its memory goes with the deferred delete, which QTest's
    // event processing may already have run.
    if (!piece.isNull()) {
        EXPECT_FALSE(piece->isVisible());
    }
    RunDeferredDeletes();
    EXPECT_TRUE(piece.isNull());
    EXPECT_TRUE(LayerIs(0, [](int x, int y) {
        return TRect{60, 40, 80, 55}.Contains(x, y) ? LayerColor(x - 50, y - 20) : LayerColor(x, y);
    }));
}

// A piece lifted, dragged with the real mouse and dropped: the layer holds the hole of a
// cut, and the piece's pixels where it was dropped with its clKeyColor pixels skipped, only
// as far as the canvas reaches; a hidden layer is pasted on all the same.
TEST_F(SelectionTest, ADraggedPieceIsPastedWhereItIsDropped) {
    struct Case {
        const char* name;
        std::function<void()> lift;
        // The press, the moves, and the release at the last point.
        std::vector<QPoint> path;
        TPixelRule expected;
    };
    const auto rect = [this](bool cut) {
        return [this, cut] {
            Main->Document.LiftRect(Layer(0)->GetCanvas(), {10, 20, 30, 35}, {10, 20}, cut);
        };
    };
    const TRect hole{10, 20, 30, 35};
    const std::vector<Case> cases = {
        {"a cut square outline, its empty column and row skipped",
         [this] {
             Main->Document.LiftPolygon(Layer(0)->GetCanvas(),
                                        {{2, 2}, {6, 2}, {6, 5}, {2, 5}, {2, 2}}, {2, 2}, true);
         },
         {{3, 3}, {103, 53}},
         [](int x, int y) {
             return TRect{102, 52, 106, 55}.Contains(x, y) ? LayerColor(x - 100, y - 50)
                    : TRect{2, 2, 6, 5}.Contains(x, y)     ? clKeyColor
                                                           : LayerColor(x, y);
         }},
        {"a cut rectangle pressed and released without moving, pasted back in place",
         [&] {
             rect(true)();
             ASSERT_EQ(Layer(0)->Pixel(12, 22), clKeyColor);
         },
         {{12, 22}},
         LayerColor},
        // To (W - 5, H - 4): 5 columns and 4 rows stay over the canvas.
        {"a rectangle dropped partly off the canvas",
         rect(false),
         {{10, 20}, {W - 5, H - 4}},
         [this](int x, int y) {
             return TRect{W - 5, H - 4, W, H}.Contains(x, y)
                        ? LayerColor(10 + x - (W - 5), 20 + y - (H - 4))
                        : LayerColor(x, y);
         }},
        {"a cut rectangle moved by one pixel on a hidden layer",
         [&] {
             Layer(0)->SetVisible(false);
             rect(true)();
         },
         {{12, 22}, {13, 22}},
         [hole](int x, int y) {
             return TRect{11, 20, 31, 35}.Contains(x, y) ? LayerColor(x - 1, y)
                    : hole.Contains(x, y)                ? clKeyColor
                                                         : LayerColor(x, y);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        Paint(*Layer(0));
        ASSERT_NO_FATAL_FAILURE(c.lift());
        ASSERT_NE(Main->FloatPart, nullptr);
        WinDrag(c.path);
        EXPECT_EQ(Main->FloatPart, nullptr);
        EXPECT_TRUE(LayerIs(0, c.expected));
    }
}

TEST_F(SelectionTest, APieceWhollyOffTheCanvasPastesNothingAndIsGone) {
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {10, 20, 30, 35}, {10, 20}, false);
    QPointer<TImagePart> piece(Main->FloatPart);
    // Sent straight to the piece, as the grab delivers it, far to the left and above.
    Mouse.Press(Main->FloatPart, {1, 1});
    Mouse.Move(Main->FloatPart, {-200, -100});
    EXPECT_EQ(piece->pos(), QPoint(-191, -81));
    Mouse.Release(Main->FloatPart, {-200, -100});
    EXPECT_EQ(Main->FloatPart, nullptr);
    RunDeferredDeletes();
    EXPECT_TRUE(piece.isNull());
    EXPECT_TRUE(LayerIs(0, LayerColor));
}

TEST_F(SelectionTest, TheDropPastesOntoTheLayerCurrentAtThatMoment) {
    ASSERT_EQ(Main->Document.Stack().AddLayer(), 1);
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {10, 20, 30, 35}, {10, 20}, true);
    Main->Document.Stack().SetItemIndex(1);
    WinDrag({{12, 22}, {52, 62}});
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(LayerIs(0, [](int x, int y) {
        return TRect{10, 20, 30, 35}.Contains(x, y) ? clKeyColor : LayerColor(x, y);
    }));
    EXPECT_TRUE(LayerIs(1, [](int x, int y) {
        return TRect{50, 60, 70, 75}.Contains(x, y) ? LayerColor(x - 40, y - 40) : clKeyColor;
    }));
}

// The fault mended: without a current layer the drop keeps the piece floating.
TEST_F(SelectionTest, DropWithoutACurrentLayerKeepsThePieceFloatingWhereItWasDropped) {
    ASSERT_EQ(Main->Document.Stack().AddLayer(), 1);
    Main->Document.Stack().SetItemIndex(1);
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {10, 20, 30, 35}, {10, 20}, true);
    ASSERT_TRUE(Main->Document.Stack().DeleteLayer(1)); // the current index now names no layer
    ASSERT_EQ(Main->Document.Stack().GetLayer(Main->Document.Stack().ItemIndex()), nullptr);
    TImagePart* piece = Main->FloatPart;

    const int paints = Main->Document.Stack().Composite().PaintCount();
    WinDrag({{12, 22}, {62, 42}});
    EXPECT_EQ(Main->FloatPart, piece);
    EXPECT_EQ(Main->Document.Stack().Composite().PaintCount(), paints);
    RunDeferredDeletes();
    ASSERT_EQ(Main->FloatPart, piece);
    EXPECT_TRUE(Main->FloatPart->isVisible());
    EXPECT_FALSE(Main->FloatPart->Dragging());
    EXPECT_EQ(Main->FloatPart->pos(), QPoint(60, 40));
    EXPECT_TRUE(bool(Main->FloatPart->OnDrop));
    EXPECT_TRUE(LayerIs(0, [](int x, int y) {
        return TRect{10, 20, 30, 35}.Contains(x, y) ? clKeyColor : LayerColor(x, y);
    }));

    // Pick a layer and drop it again.
    Main->Document.Stack().SetItemIndex(0);
    WinPress({61, 41});
    WinRelease({61, 41});
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(LayerIs(0, [](int x, int y) {
        return TRect{60, 40, 80, 55}.Contains(x, y)   ? LayerColor(x - 50, y - 20)
               : TRect{10, 20, 30, 35}.Contains(x, y) ? clKeyColor
                                                      : LayerColor(x, y);
    }));
}

TEST_F(SelectionTest, DropWhileTheWindowIsHiddenDoesNothing) {
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {10, 20, 30, 35}, {10, 20}, true);
    TImagePart* piece = Main->FloatPart;
    Main->hide();
    Main->PartDrop(piece);
    EXPECT_EQ(Main->FloatPart, piece);
    EXPECT_EQ(Layer(0)->Pixel(10, 20), clKeyColor);
}

// The dropped piece waits hidden for its deferred delete; a window closed before that runs
// takes the piece with it as the stack's child, and the pending delete finds nothing to free.
TEST_F(SelectionTest, ThePieceGoesCleanlyWhenTheWindowClosesRightAfterADrop) {
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {10, 20, 30, 35}, {10, 20}, true);
    QPointer<TImagePart> piece(Main->FloatPart);
    WinDrag({{12, 22}, {32, 42}});
    EXPECT_EQ(Main->FloatPart, nullptr);
    // QTest's event processing may already have run the deferred delete.
    if (!piece.isNull()) {
        EXPECT_FALSE(piece->isVisible());
        EXPECT_EQ(piece->parentWidget(), Main->LayerList);
    }
    // The window's views go with it: nothing is left to point at them.
    const QPointer<TImageLayerList> view(Main->LayerList);
    Main.reset();
    EXPECT_TRUE(piece.isNull()) << "the window took the piece with it";
    EXPECT_TRUE(view.isNull());
    QApplication::processEvents();
    RunDeferredDeletes();
    EXPECT_TRUE(piece.isNull());
}

TEST_F(SelectionTest, ClosingTheWindowFreesAFloatingPieceWithoutPasting) {
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {10, 20, 30, 35}, {10, 20}, true);
    QPointer<TImagePart> piece(Main->FloatPart);
    const QPointer<TImageLayerList> view(Main->LayerList);
    Main.reset();
    EXPECT_TRUE(piece.isNull());
    EXPECT_TRUE(view.isNull());
}

TEST_F(SelectionTest, ALiftAfterADropMakesAFreshPiece) {
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {10, 20, 30, 35}, {10, 20}, false);
    WinDrag({{12, 22}, {12, 22}});
    ASSERT_EQ(Main->FloatPart, nullptr);
    // Before the deferred delete has run.
    Main->Document.LiftRect(Layer(0)->GetCanvas(), {0, 0, 4, 4}, {0, 0}, false);
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_TRUE(Main->FloatPart->isVisible());
    RunDeferredDeletes();
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_EQ(Main->LayerList->findChildren<TImagePart*>().size(), 1);
    WinDrag({{1, 1}, {201, 101}});
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_EQ(Layer(0)->Pixel(200, 100), LayerColor(0, 0));
}

} // namespace
