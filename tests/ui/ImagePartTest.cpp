// The floating piece alone: a plain parent widget, TBitmap sources and destinations.

#include "views/ImagePart.h"

#include "PixelAssert.h"
#include "WidgetDriver.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr TColor Paper = RGB(0, 200, 0); // the parent's background
// A paste leaves this colour wherever it skips a key pixel or clips, so a destination pixel that
// still has it counts as not written.
constexpr TColor DestColor = RGB(5, 6, 7);

std::unique_ptr<TBitmap> MakeDest(int w, int h) {
    return MakePicture(w, h, Solid(DestColor));
}

// Goes channel by channel and drops the alpha, so that a grabbed screen pixel can be compared with
// a TColor directly.
TColor FromQRgb(QRgb rgb) {
    return RGB(std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)), std::uint8_t(qBlue(rgb)));
}

// Public, so that the cases' tables can reach the piece and its source.
class ImagePartTest : public ::testing::Test {
public:
    // Builds the scene the cases share: a shown parent window, the control inside it and a source
    // picture. The parent must be on screen first, because the mouse cases send their events to
    // its windowHandle() and the paint cases read its pixels.
    void SetUp() override {
        Parent = std::make_unique<QWidget>();
        Parent->resize(120, 90);
        Parent->setAutoFillBackground(true);
        QPalette palette = Parent->palette();
        // Must stay the same colour as Paper, which the screen checks expect wherever the piece
        // lets the parent show through.
        palette.setColor(QPalette::Window, QColor(0, 200, 0));
        Parent->setPalette(palette);
        Parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Parent.get(), 60000));
        Part = new TImagePart(Piece, Parent.get());
        Part->show();
        // Every source pixel its own colour, never clKeyColor and never white.
        Source = MakeProbe(40, 30);
        // Hooked up only after the probe is drawn, so the count starts at 0 and holds nothing but
        // the changes a test causes.
        Source->OnChange = [this](TObject*) { ++SourceChanges; };
    }
    // The handler captures the fixture, so it is taken off before the fixture goes. Deleting the
    // parent here deletes the control too; left to the destructor, members go in reverse order and
    // Piece would be destroyed before the control that was built on it.
    void TearDown() override {
        Source->OnChange = nullptr;
        Parent.reset();
    }

    // The piece's grabs, shown by the control.
    void GrabRect(TCanvas& source, TRect rect, bool cut) {
        Piece.GrabRect(source, rect, cut);
        // Grabbing and showing are two steps. Doing both here lets a test read the result from
        // Part straight after the grab.
        Part->ShowPiece(Piece);
    }
    void GrabPolygon(TCanvas& source, std::vector<TPoint> points, bool cut) {
        Piece.GrabPolygon(source, std::move(points), cut);
        Part->ShowPiece(Piece);
    }

    // The piece's pixels that are not clKeyColor.
    std::ptrdiff_t ShapePixels() const {
        // Right only while the grabbed part of the source holds no clKeyColor of its own, since
        // such a pixel would be taken for one outside the shape.
        return std::ranges::count_if(PixelsOf(Part->Bitmap()),
                                     [](TColor colour) { return colour != clKeyColor; });
    }

    // What the parent shows at a point of its client area.
    TColor ScreenAt(int x, int y) {
        // Renders the parent with its children anew at each call, so the tests that read many
        // pixels keep one grab instead. Image pixels match client coordinates at a device pixel
        // ratio of 1.
        const QImage image = Parent->grab().toImage();
        return FromQRgb(image.pixel(x, y));
    }

    std::unique_ptr<QWidget> Parent;
    TFloatingPiece Piece;       // what the control shows
    TImagePart* Part = nullptr; // owned by Parent
    std::unique_ptr<TBitmap> Source;
    int SourceChanges = 0;
    TMouse Mouse;
};

// ---- Construction ---------------------------------------------------------------------

TEST_F(ImagePartTest, NewPieceIsAnEmptyWindowlessChildWithTheHandCursor) {
    EXPECT_EQ(Part->parentWidget(), Parent.get());
    EXPECT_FALSE(Part->testAttribute(Qt::WA_NativeWindow));
    EXPECT_FALSE(Part->isWindow());
    // internalWinId() only reports a handle, whereas winId() would create the native window whose
    // absence is being checked.
    EXPECT_EQ(Part->internalWinId(), WId(0));
    EXPECT_EQ(Part->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Part->width(), 0);
    EXPECT_EQ(Part->height(), 0);
    EXPECT_EQ(Part->Bitmap().PixelFormat(), pf24bit);
    EXPECT_TRUE(Part->Bitmap().Transparent);
    EXPECT_EQ(Part->Bitmap().TransparentColor, clKeyColor);
    EXPECT_EQ(Part->Bitmap().Width(), 0);
    EXPECT_EQ(Part->Bitmap().Height(), 0);
    EXPECT_TRUE(Part->Points().empty());
    EXPECT_FALSE(Part->Dragging());
    EXPECT_FALSE(bool(Part->OnDrop));
}

// ---- GrabRect -------------------------------------------------------------------------

TEST_F(ImagePartTest, GrabRectCopiesTheRectangleAndKeepsThePosition) {
    // Placed before the grab, at a spot that has nothing to do with the grabbed rectangle, so a
    // grab that moved the control to the source's (3, 4) would show.
    Part->MoveToPlace({7, 9});
    GrabRect(Source->Canvas(), {3, 4, 8, 10}, false);
    EXPECT_EQ(Part->pos(), QPoint(7, 9));
    // Right and bottom are exclusive: 8 - 3 = 5 wide and 10 - 4 = 6 high.
    EXPECT_EQ(Part->size(), QSize(5, 6));
    ASSERT_EQ(Part->Bitmap().Width(), 5);
    ASSERT_EQ(Part->Bitmap().Height(), 6);
    EXPECT_TRUE(PixelsAre(Part->Bitmap(), [](int x, int y) { return Probe(3 + x, 4 + y); }));
    EXPECT_TRUE(Part->Points().empty());
    EXPECT_EQ(SourceChanges, 0);
    EXPECT_TRUE(PixelsAre(*Source, Probe));
}

TEST_F(ImagePartTest, GrabRectWithCutClearsExactlyTheRectangleInOneChange) {
    GrabRect(Source->Canvas(), {3, 4, 8, 10}, true);
    // The whole rectangle is cleared as one change, unlike the cut along an outline, which reports
    // one for each pixel.
    EXPECT_EQ(SourceChanges, 1);
    EXPECT_TRUE(PixelsAre(*Source, [](int x, int y) {
        return TRect{3, 4, 8, 10}.Contains(x, y) ? clKeyColor : Probe(x, y);
    }));
    // The piece holds what was there before the cut.
    EXPECT_EQ(Part->Bitmap().GetPixel(0, 0), Probe(3, 4));
    // The last pixel of the 5 x 6 piece: 3 + 4 = 7 and 4 + 5 = 9, just inside the exclusive edges
    // 8 and 10.
    EXPECT_EQ(Part->Bitmap().GetPixel(4, 5), Probe(7, 9));
}

TEST_F(ImagePartTest, ZeroWidthRectangleGivesAPieceThatCannotBeGrabbedAndPastesNothing) {
    Part->MoveToPlace({10, 10});
    // Left equals right, so the piece is 2 - 2 = 0 wide but still 5 - 2 = 3 high. The cut is asked
    // for and must clear nothing.
    GrabRect(Source->Canvas(), {2, 2, 2, 5}, true);
    EXPECT_EQ(Part->size(), QSize(0, 3));
    EXPECT_EQ(Part->Bitmap().Width(), 0);
    EXPECT_EQ(Part->Bitmap().Height(), 3);
    EXPECT_TRUE(PixelsAre(*Source, Probe));
    // (10, 11) would be on the piece's first column, second row, if it had any width. With none,
    // the parent finds no child there and the press below goes to the parent itself.
    EXPECT_EQ(Parent->childAt(10, 11), nullptr);

    int drops = 0;
    Part->OnDrop = [&](TObject*) { ++drops; };
    QTest::mousePress(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(10, 11));
    QTest::mouseRelease(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(10, 11));
    EXPECT_FALSE(Part->Dragging());
    EXPECT_EQ(drops, 0);

    auto dest = MakeDest(20, 20);
    // The target has the piece's own size, 0 x 3, so nothing may be written.
    Piece.PasteTo(dest->Canvas(), {1, 1, 1, 4});
    EXPECT_TRUE(PixelsAre(*dest, DestColor));
}

// ---- GrabPolygon ----------------------------------------------------------------------

TEST_F(ImagePartTest, WorkedExample) {
    Part->MoveToPlace({2, 2});
    // The outline is closed by repeating its first point. Its box counts both end points, 6 - 2 +
    // 1 = 5 by 5 - 2 + 1 = 4, but the pixels enclosed are only columns 2 to 5 and rows 2 to 4. The
    // last column and row of the box therefore hold the key colour.
    GrabPolygon(Source->Canvas(), {{2, 2}, {6, 2}, {6, 5}, {2, 5}, {2, 2}}, true);
    EXPECT_EQ(Part->pos(), QPoint(2, 2));
    EXPECT_EQ(Part->size(), QSize(5, 4));
    ASSERT_EQ(Part->Bitmap().Width(), 5);
    ASSERT_EQ(Part->Bitmap().Height(), 4);
    // The points are shifted by the box's top-left corner, (2, 2), so they are in the piece's own
    // coordinates: (6, 5) becomes (4, 3).
    const std::vector<TPoint> moved{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
    EXPECT_EQ(Part->Points(), moved);
    EXPECT_TRUE(PixelsAre(Part->Bitmap(), [](int x, int y) {
        return x <= 3 && y <= 2 ? Probe(2 + x, 2 + y) : clKeyColor;
    }));
    // 4 columns by 3 rows; the other 8 of the 20 pixels in the box are key.
    EXPECT_EQ(ShapePixels(), 12);
    // Cut: source columns 2..5 of rows 2..4, one change per pixel.
    EXPECT_EQ(SourceChanges, 12);
    EXPECT_TRUE(PixelsAre(*Source, [](int x, int y) {
        return TRect{2, 2, 6, 5}.Contains(x, y) ? clKeyColor : Probe(x, y);
    }));
}

TEST_F(ImagePartTest, GrabPolygonWithoutCutLeavesTheSource) {
    GrabPolygon(Source->Canvas(), {{2, 2}, {6, 2}, {6, 5}, {2, 5}, {2, 2}}, false);
    // The cut is the only step that may touch the source, so without it not even a change that
    // leaves the pixels as they were is reported.
    EXPECT_EQ(SourceChanges, 0);
    EXPECT_TRUE(PixelsAre(*Source, Probe));
}

TEST_F(ImagePartTest, SelfCrossingOutlineLeavesTheTwiceEnclosedPartOut) {
    // The boundaries of A = columns/rows 1..6 and B = columns/rows 4..9 traced as one closed
    // outline; their overlap, columns/rows 4..6, is enclosed twice.
    const std::vector<TPoint> outline{{1, 1},   {7, 1},  {7, 7}, {4, 7}, {4, 4}, {10, 4},
                                      {10, 10}, {4, 10}, {4, 7}, {1, 7}, {1, 1}};
    GrabPolygon(Source->Canvas(), outline, true);
    // The outline runs from 1 to 10 both ways, and 10 - 1 + 1 = 10.
    ASSERT_EQ(Part->size(), QSize(10, 10));
    // In source coordinates; the twice-enclosed part is untouched on the source.
    const auto inShape = [](int sx, int sy) {
        // Comparing two bools with != is an exclusive or. (2, 2) lies in the first square only and
        // is in the shape; (5, 5) lies in both and is out.
        return TRect{1, 1, 7, 7}.Contains(sx, sy) != TRect{4, 4, 10, 10}.Contains(sx, sy);
    };
    EXPECT_TRUE(PixelsAre(Part->Bitmap(), [&](int x, int y) {
        return inShape(1 + x, 1 + y) ? Probe(1 + x, 1 + y) : clKeyColor;
    }));
    EXPECT_TRUE(
        PixelsAre(*Source, [&](int x, int y) { return inShape(x, y) ? clKeyColor : Probe(x, y); }));
    // Each square has 6 x 6 = 36 pixels, and the 3 x 3 = 9 they share are missing from both, which
    // leaves 54.
    EXPECT_EQ(ShapePixels(), 36 + 36 - 2 * 9);
    EXPECT_EQ(SourceChanges, 36 + 36 - 2 * 9);
}

TEST_F(ImagePartTest, SlantedOutlineKeepsTheLastColumnAndRowOut) {
    // A triangle; whatever the rounding of its slanted edge, the extra column and row of the
    // box are clKeyColor and never cut, and the left and top edges are in.
    GrabPolygon(Source->Canvas(), {{3, 3}, {9, 3}, {3, 8}, {3, 3}}, true);
    // The box runs from 3 to 9 across and 3 to 8 down, both ends counted.
    ASSERT_EQ(Part->size(), QSize(7, 6));
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(Part->Bitmap().GetPixel(6, y), clKeyColor) << y;
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(Part->Bitmap().GetPixel(x, 5), clKeyColor) << x;
    // Rows 0 to 4 are source rows 3 to 7; row 5 is the box's extra row, checked above.
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(Part->Bitmap().GetPixel(0, y), Probe(3, 3 + y)) << y;
    // Stops at column 4, because whether column 5, source column 8, is in the top row depends on
    // how the slanted edge is rounded.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(Part->Bitmap().GetPixel(x, 0), Probe(3 + x, 3)) << x;
    // Column 9 and row 8 of the source are the piece's extra column 6 and row 5, so the cut must
    // have left them alone.
    for (int y = 3; y <= 8; ++y)
        EXPECT_EQ(Source->GetPixel(9, y), Probe(9, y)) << y;
    for (int x = 3; x <= 9; ++x)
        EXPECT_EQ(Source->GetPixel(x, 8), Probe(x, 8)) << x;
    // Piece and cut agree pixel for pixel.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(Part->Bitmap().GetPixel(x, y) != clKeyColor,
                      Source->GetPixel(3 + x, 3 + y) == clKeyColor)
                << x << "," << y;
}

TEST_F(ImagePartTest, TwoEqualPointsGiveAOnePixelKeyPieceThatPastesAndShowsNothing) {
    Part->MoveToPlace({20, 20});
    // The smallest outline: its box is 5 - 5 + 1 = 1 pixel each way, yet it encloses no area, so
    // the one pixel stays key and the cut finds nothing to clear.
    GrabPolygon(Source->Canvas(), {{5, 5}, {5, 5}}, true);
    EXPECT_EQ(Part->size(), QSize(1, 1));
    EXPECT_EQ(Part->Bitmap().GetPixel(0, 0), clKeyColor);
    EXPECT_EQ(Source->GetPixel(5, 5), Probe(5, 5));
    EXPECT_EQ(SourceChanges, 0);
    auto dest = MakeDest(10, 10);
    Piece.PasteTo(dest->Canvas(), {5, 5, 6, 6});
    EXPECT_TRUE(PixelsAre(*dest, DestColor));
    // The screen pixel under the whole piece. Longer outlines start with a white dot at their
    // first point; this one must leave none.
    EXPECT_EQ(ScreenAt(20, 20), Paper);
}

TEST_F(ImagePartTest, OutlineOutsideTheSourceLiftsNothingFromThereAndCutsNothingThere) {
    // Points reaching past the right and bottom edges and before the left one.
    GrabPolygon(Source->Canvas(), {{-2, 25}, {45, 25}, {45, 35}, {-2, 35}, {-2, 25}}, true);
    // 45 + 2 + 1 = 48 wide and 35 - 25 + 1 = 11 high: the box is not clipped to the 40 x 30
    // source, so piece coordinates keep a fixed offset from the source's.
    ASSERT_EQ(Part->size(), QSize(48, 11));
    // Piece pixel (0, 0) answers to source (-2, 25). Columns 0 and 1 thus lie left of the source,
    // columns from 42 right of it and rows from 5 below it, and all of these are key.
    EXPECT_TRUE(PixelsAre(Part->Bitmap(), [](int x, int y) {
        const int sx = x - 2, sy = y + 25;
        const bool onSource = sx >= 0 && sx < 40 && sy < 30;
        const bool inShape = x < 47 && y < 10;
        return inShape && onSource ? Probe(sx, sy) : clKeyColor;
    }));
    // Rows 25 to 29 are cut over their full width, as the outline passes both side edges.
    EXPECT_TRUE(
        PixelsAre(*Source, [](int x, int y) { return y >= 25 ? clKeyColor : Probe(x, y); }));
}

TEST_F(ImagePartTest, GrabsReplaceContentAndOutlineAndKeepThePosition) {
    Part->MoveToPlace({4, 5});
    GrabPolygon(Source->Canvas(), {{2, 2}, {6, 2}, {6, 5}, {2, 5}, {2, 2}}, false);
    EXPECT_FALSE(Part->Points().empty());
    // A rectangle has no outline, so grabbing one after a free-form piece must also drop the old
    // points, not just the old pixels.
    GrabRect(Source->Canvas(), {10, 10, 13, 12}, false);
    EXPECT_TRUE(Part->Points().empty());
    EXPECT_EQ(Part->size(), QSize(3, 2));
    EXPECT_EQ(Part->pos(), QPoint(4, 5));
    // The last pixel of the new 3 x 2 piece: 10 + 2 and 10 + 1.
    EXPECT_EQ(Part->Bitmap().GetPixel(2, 1), Probe(12, 11));
}

// ---- PasteTo --------------------------------------------------------------------------

TEST_F(ImagePartTest, PasteSkipsKeyPixelsClipsAndRestoresTheBrushStyle) {
    GrabPolygon(Source->Canvas(), {{2, 2}, {6, 2}, {6, 5}, {2, 5}, {2, 2}}, false);
    auto dest = MakeDest(10, 10);
    int changes = 0;
    dest->OnChange = [&](TObject*) { ++changes; };
    dest->Canvas().Brush.SetColor(clBlack);
    dest->Canvas().Brush.SetStyle(bsSolid);
    // The 5 x 4 target reaches past the 10 x 10 picture, so of the 4 x 3 shape only columns 7 to 9
    // and rows 8 and 9 land on it.
    Piece.PasteTo(dest->Canvas(), {7, 8, 12, 12});
    // A paste reports one change however many pixels it writes.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dest->Canvas().Brush.Style(), bsSolid);
    // Destination (7, 8) takes the piece's (0, 0), which came from source (2, 2), hence the
    // offsets 5 and 6.
    EXPECT_TRUE(PixelsAre(*dest, [](int x, int y) {
        return TRect{7, 8, 11, 11}.Contains(x, y) ? Probe(x - 5, y - 6) : DestColor;
    }));

    auto other = MakeDest(10, 10);
    // A second style besides bsSolid, so a paste that always left the brush solid would fail here.
    other->Canvas().Brush.SetStyle(bsClear);
    Piece.PasteTo(other->Canvas(), {20, 20, 25, 24}); // wholly outside
    EXPECT_EQ(other->Canvas().Brush.Style(), bsClear);
    EXPECT_TRUE(PixelsAre(*other, DestColor));
    // With the piece's corner at (-3, -2), destination (0, 0) takes piece pixel (3, 2), the last
    // one in the shape, from source (5, 4). What lies right of it and below is the piece's key
    // column and row, so this is the only pixel that changes.
    Piece.PasteTo(other->Canvas(), {-3, -2, 2, 2}); // partly outside: the top-left corner
    EXPECT_TRUE(PixelsAre(
        *other, [](int x, int y) { return x <= 0 && y <= 0 ? Probe(5 + x, 4 + y) : DestColor; }));
}

// ---- Paint ----------------------------------------------------------------------------

TEST_F(ImagePartTest, RectangularPieceShowsItsPixelsAndADottedBorder) {
    Part->MoveToPlace({10, 20});
    // The grab starts at (4, 4), so this becomes the piece's pixel (2, 2), a hole inside the
    // border.
    Source->PutPixel(6, 6, clKeyColor);
    GrabRect(Source->Canvas(), {4, 4, 12, 10}, false); // 8 x 6
    const QImage screen = Parent->grab().toImage();
    // Takes the piece's own coordinates and adds its place in the parent, (10, 20).
    auto at = [&](int x, int y) { return FromQRgb(screen.pixel(10 + x, 20 + y)); };
    // Inside: the pixels, and the parent through the key pixel.
    EXPECT_EQ(at(1, 1), Probe(5, 5));
    EXPECT_EQ(at(2, 2), Paper);
    EXPECT_EQ(at(6, 4), Probe(10, 8));
    // Border: one on, one off all the way round; the gaps show the pixels underneath.
    for (int x = 0; x < 8; ++x) {
        // A border pixel is a dot where x + y is even, on all four sides. The ring has 2 * (7 + 5)
        // = 24 pixels, an even number, so the pattern meets itself at (0, 0) without two dots or
        // two gaps side by side.
        EXPECT_EQ(at(x, 0), x % 2 == 0 ? clWhite : Probe(4 + x, 4)) << x;
        EXPECT_EQ(at(x, 5), (x + 5) % 2 == 0 ? clWhite : Probe(4 + x, 9)) << x;
    }
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(at(0, y), y % 2 == 0 ? clWhite : Probe(4, 4 + y)) << y;
        EXPECT_EQ(at(7, y), (7 + y) % 2 == 0 ? clWhite : Probe(11, 4 + y)) << y;
    }
    // Nothing outside the piece.
    EXPECT_EQ(FromQRgb(screen.pixel(9, 20)), Paper);
    // 10 + 8 = 18 is the first column right of the piece, and 20 + 6 = 26 below is the first row
    // under it.
    EXPECT_EQ(FromQRgb(screen.pixel(18, 20)), Paper);
    EXPECT_EQ(FromQRgb(screen.pixel(10, 26)), Paper);
}

TEST_F(ImagePartTest, FreeFormPieceShowsItsShapeAndTheDottedOutline) {
    Part->MoveToPlace({30, 30});
    GrabPolygon(Source->Canvas(), {{2, 2}, {6, 2}, {6, 5}, {2, 5}, {2, 2}}, false);
    const QImage screen = Parent->grab().toImage();
    auto at = [&](int x, int y) { return FromQRgb(screen.pixel(30 + x, 30 + y)); };
    // The outline starts with a dot at its first point and alternates along its 14 pixels:
    // (0,0) (1,0) (2,0) (3,0) | (4,0) (4,1) (4,2) | (4,3) (3,3) (2,3) (1,3) | (0,3) (0,2) (0,1).
    const std::vector<QPoint> path{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2},
                                   {4, 3}, {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}};
    for (std::size_t i = 0; i < path.size(); ++i) {
        const QPoint p = path[i];
        const bool inShape = p.x() <= 3 && p.y() <= 2;
        // A gap shows what lies under it: (1, 0) is in the shape and gives source (3, 2), while
        // (4, 1) is on the key column, so the parent shows through.
        const TColor under = inShape ? Probe(2 + p.x(), 2 + p.y()) : Paper;
        EXPECT_EQ(at(p.x(), p.y()), i % 2 == 0 ? clWhite : under) << p.x() << "," << p.y();
    }
    // Inside the shape off the outline: the pixels.
    EXPECT_EQ(at(1, 1), Probe(3, 3));
    EXPECT_EQ(at(3, 2), Probe(5, 4));
}

// A piece paints only the part that is exposed, and each part shows exactly what a whole
// paint shows there: the pixels and the outline's dots do not shift with the cut.
TEST_F(ImagePartTest, APaintOfAPartShowsWhatTheWholePaintShowsThere) {
    // The empty outline stands for a rectangular grab. The other one has slanted sides and a box
    // of 17 x 14.
    const std::vector<std::vector<TPoint>> outlines{{},
                                                    {{1, 1}, {17, 3}, {12, 14}, {3, 11}, {1, 1}}};
    for (const auto& outline : outlines) {
        SCOPED_TRACE(outline.empty() ? "rectangular" : "free-form");
        if (outline.empty())
            GrabRect(Source->Canvas(), {0, 0, 19, 15}, false);
        else
            GrabPolygon(Source->Canvas(), outline, false);
        // Grabs the control alone, so the parent's background plays no part in the comparison.
        const QImage whole = Part->grab().toImage();
        // Parts at odd and even offsets, the last reaching the piece's corner.
        for (const QRect part : {QRect(0, 0, 7, 5), QRect(3, 2, 9, 7), QRect(5, 8, 12, 6)}) {
            SCOPED_TRACE(testing::Message() << part.x() << ", " << part.y());
            // grab(part) paints just that rectangle and puts its top-left at (0, 0) of the image,
            // as copy(part) does. The third part ends at pixel (16, 13), the last one of the
            // free-form piece.
            EXPECT_EQ(Part->grab(part).toImage(), whole.copy(part));
        }
    }
}

// ---- Dragging -------------------------------------------------------------------------

class ImagePartDragTest : public ImagePartTest {
public:
    // Starts from the base scene, then puts a 10 x 8 piece at (20, 10), so it covers 20 to 29
    // across and 10 to 17 down in the parent. The handler notes the state at the moment of the
    // drop, which a check after the release could not tell from a later one.
    void SetUp() override {
        ImagePartTest::SetUp();
        Part->MoveToPlace({20, 10});
        GrabRect(Source->Canvas(), {0, 0, 10, 8}, false);
        Part->OnDrop = [this](TObject* sender) {
            ++Drops;
            DropSender = sender;
            DropPos = Part->pos();
            DraggingAtDrop = Part->Dragging();
        };
    }
    int Drops = 0;
    TObject* DropSender = nullptr;
    QPoint DropPos;
    // Starts as true, so the check for false passes only if the handler ran and the drag had
    // already ended by then.
    bool DraggingAtDrop = true;
};

// One press, moves and release on the piece at (20, 10). Through the window system (QTest's
// QWindow overloads, in the parent's coordinates) the parent routes the press to the piece
// and the press's implicit grab brings every move and the release to it; sent straight to
// the piece, coordinates are measured from its current top-left.
struct TDrag {
    const char* Name;
    // Runs before the press: a different piece or grab.
    std::function<void(ImagePartDragTest&)> Arrange;
    // True sends the events to the piece through Mouse, false to the parent's window through
    // QTest; Press, Moves and Release are in the coordinates that go with it.
    bool Straight;
    // Qt::NoButton: moves only, without a press or release.
    Qt::MouseButton Button;
    QPoint Press;
    // Each pointer position and where the piece is after it.
    std::vector<std::pair<QPoint, QPoint>> Moves;
    // Normally the last position reached, as the release is not meant to move the piece any
    // further.
    QPoint Release;
    bool Dragging; // after the press
    bool Dropped;
    QPoint At; // the piece's place at the end, and at the drop
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in TDrag's namespace.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const TDrag& drag, std::ostream* out) {
    *out << drag.Name;
}

// Joins the drag scene with the table: GetParam() gives the row, and the three helpers choose the
// route from its Straight, so the test body is the same for both.
class ImagePartDragTable : public ImagePartDragTest, public testing::WithParamInterface<TDrag> {
protected:
    void Press(const TDrag& d) {
        if (d.Straight)
            Mouse.Press(Part, d.Press, d.Button);
        else
            QTest::mousePress(Parent->windowHandle(), d.Button, {}, d.Press);
    }
    // A straight move is measured from where the piece stands at that moment. Held at (2, 3), a
    // move to (12, 3) takes it 10 to the right, to (30, 10); (2, -7) is then counted from there
    // and takes it 10 up, to (30, 0).
    void Move(const TDrag& d, QPoint to) {
        if (d.Straight)
            Mouse.Move(Part, to);
        else
            QTest::mouseMove(Parent->windowHandle(), to);
    }
    void Release(const TDrag& d) {
        if (d.Straight)
            Mouse.Release(Part, d.Release, d.Button);
        else
            QTest::mouseRelease(Parent->windowHandle(), d.Button, {}, d.Release);
    }
};

// Plays one row of the table: arrange, press, moves, release, with the piece's place checked after
// each move and no drop allowed before the release.
TEST_P(ImagePartDragTable, ThePieceFollowsALeftDragAndDropsOnRelease) {
    const TDrag& d = GetParam();
    if (d.Arrange) {
        ASSERT_NO_FATAL_FAILURE(d.Arrange(*this));
    }
    // Taken after Arrange, which may change the piece, and before the press. In the first row it
    // is (23, 14) - (20, 10) = (3, 4). It means nothing for a straight row, whose press is already
    // in the piece's coordinates.
    const QPoint grabbed = d.Press - Part->pos();
    if (d.Button != Qt::NoButton) {
        Press(d);
        EXPECT_EQ(Part->Dragging(), d.Dragging);
    }
    for (const auto& [to, at] : d.Moves) {
        Move(d, to);
        EXPECT_EQ(Part->pos(), at) << "after the move to " << to.x() << ", " << to.y();
        // The grabbed pixel stays under the pointer.
        if (d.Dragging && !d.Straight) {
            // In the first row the pointer at (30, 20) over a piece at (27, 16) is again (3, 4)
            // into it.
            EXPECT_EQ(Part->mapFromParent(to), grabbed);
        }
    }
    EXPECT_EQ(Drops, 0) << "before the release";
    if (d.Button != Qt::NoButton)
        Release(d);
    EXPECT_EQ(Drops, d.Dropped ? 1 : 0);
    EXPECT_FALSE(Part->Dragging());
    EXPECT_EQ(Part->pos(), d.At);
    if (d.Dropped) {
        // The handler gets the control itself as its TObject, which is what lets a handler cast
        // the sender back.
        EXPECT_EQ(DropSender, static_cast<TObject*>(Part));
        EXPECT_EQ(DropPos, d.At);
        EXPECT_FALSE(DraggingAtDrop);
    }
}

std::vector<TDrag> Drags() {
    // Each row's places follow from the point where the piece is held. In the second row that is
    // (1, 1), so the pointer at (-30, -40) puts the piece at (-31, -41), and (150, 100) puts it
    // past the far corner of the 120 x 90 parent.
    return {TDrag{"LeftDragThroughTheWindow",
                  nullptr,
                  false,
                  Qt::LeftButton,
                  {23, 14},
                  {{{30, 20}, {27, 16}}, {{28, 25}, {25, 21}}},
                  {28, 25},
                  true,
                  true,
                  {25, 21}},
            TDrag{"ThePieceMayLeaveItsParent",
                  nullptr,
                  false,
                  Qt::LeftButton,
                  {21, 11},
                  {{{-30, -40}, {-31, -41}}, {{150, 100}, {149, 99}}},
                  {150, 100},
                  true,
                  true,
                  {149, 99}},
            TDrag{"PressAndReleaseWithoutMovingDropsInPlace",
                  nullptr,
                  false,
                  Qt::LeftButton,
                  {25, 15},
                  {},
                  {25, 15},
                  true,
                  true,
                  {20, 10}},
            TDrag{"AKeyPixelStillGrabsThePiece",
                  [](ImagePartDragTest& t) {
                      // The grab starts at the source's origin, so source (4, 4) is the piece's
                      // (4, 4) and lies at (24, 14) in the parent, where the row presses.
                      t.Source->PutPixel(4, 4, clKeyColor);
                      t.GrabRect(t.Source->Canvas(), {0, 0, 10, 8}, false);
                      EXPECT_EQ(t.Parent->childAt(24, 14), t.Part);
                  },
                  false,
                  Qt::LeftButton,
                  {24, 14},
                  {},
                  {24, 14},
                  true,
                  true,
                  {20, 10}},
            // (7, 5) of the piece is outside the triangle but inside the rectangle.
            TDrag{"OutsideTheShapeOfAFreeFormPieceStillGrabsIt",
                  [](ImagePartDragTest& t) {
                      // The triangle's box is 9 x 7, so the press at (27, 15) is within the
                      // control though the pixel there is key.
                      t.GrabPolygon(t.Source->Canvas(), {{0, 0}, {8, 0}, {0, 6}, {0, 0}}, false);
                      EXPECT_EQ(t.Part->Bitmap().GetPixel(7, 5), clKeyColor);
                  },
                  false,
                  Qt::LeftButton,
                  {27, 15},
                  {},
                  {27, 15},
                  true,
                  true,
                  {20, 10}},
            TDrag{"TheRightButtonNeitherDragsNorDrops",
                  nullptr,
                  false,
                  Qt::RightButton,
                  {25, 15},
                  {{{35, 25}, {20, 10}}},
                  {35, 25},
                  false,
                  false,
                  {20, 10}},
            TDrag{"TheMiddleButtonNeitherDragsNorDrops",
                  nullptr,
                  false,
                  Qt::MiddleButton,
                  {25, 15},
                  {},
                  {25, 15},
                  false,
                  false,
                  {20, 10}},
            TDrag{"MovesWithoutTheButtonDoNotMoveThePiece",
                  nullptr,
                  true,
                  Qt::NoButton,
                  {},
                  {{{3, 3}, {20, 10}}, {{8, 6}, {20, 10}}},
                  {},
                  false,
                  false,
                  {20, 10}},
            TDrag{"EventsSentStraightToThePieceDragItToo",
                  nullptr,
                  true,
                  Qt::LeftButton,
                  {2, 3},
                  {{{12, 3}, {30, 10}}, {{2, -7}, {30, 0}}},
                  {2, 3},
                  true,
                  true,
                  {30, 0}}};
}

// GoogleTest takes the row's name into the test's name, so names must be unique and made of
// letters and digits, without spaces.
std::string DragName(const testing::TestParamInfo<TDrag>& drag) {
    return drag.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Drags, ImagePartDragTable, testing::ValuesIn(Drags()), DragName);

TEST_F(ImagePartDragTest, WithoutOnDropAReleaseOnlyEndsTheDrag) {
    // Removes the handler that SetUp installed, so the release must cope with an empty one.
    Part->OnDrop = nullptr;
    QTest::mousePress(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(25, 15));
    QTest::mouseMove(Parent->windowHandle(), QPoint(26, 17));
    QTest::mouseRelease(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(26, 17));
    EXPECT_FALSE(Part->Dragging());
    // Held at (5, 5), the piece ends at (26 - 5, 17 - 5).
    EXPECT_EQ(Part->pos(), QPoint(21, 12));
}

// The control stands at the piece's place in the picture plus the canvas's position, and the
// piece's place follows the control at every step of the drag, so the drop finds it where the
// control was let go.
TEST_F(ImagePartDragTest, ThePiecesPlaceInThePictureFollowsTheControl) {
    // The canvas's position moves the control only: 20 + 3 and 10 + 4, while the piece keeps its
    // place in the picture.
    Part->SetView({3, 4}, 1);
    EXPECT_EQ(Part->pos(), QPoint(23, 14));
    EXPECT_EQ(Part->Piece().Position(), (TPoint{20, 10}));
    // Takes a place in the picture, not in the parent, so the control lands at 27 + 3 and 16 + 4.
    Part->MoveToPlace({27, 16});
    EXPECT_EQ(Part->pos(), QPoint(30, 20));
    EXPECT_EQ(Part->Piece().Position(), (TPoint{27, 16}));
    QTest::mousePress(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(32, 21));
    QTest::mouseMove(Parent->windowHandle(), QPoint(40, 18));
    // The press held the control at (2, 1), so the pointer at (40, 18) puts it at (38, 17); less
    // the canvas's (3, 4) that is (35, 13).
    EXPECT_EQ(Part->Piece().Position(), (TPoint{35, 13}));
    QTest::mouseMove(Parent->windowHandle(), QPoint(2, 1));
    // The control reaches the parent's corner, (0, 0), which is left of and above the picture's
    // own origin, so the place goes negative.
    EXPECT_EQ(Part->Piece().Position(), (TPoint{-3, -4}));
    QTest::mouseRelease(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(2, 1));
    EXPECT_EQ(DropPos, QPoint(0, 0));
    // The 10 x 8 piece from (-3, -4) ends at -3 + 10 = 7 and -4 + 8 = 4.
    EXPECT_EQ(Part->Piece().BoundsRect(), (TRect{-3, -4, 7, 4}));
}

TEST_F(ImagePartDragTest, MouseInputOnThePieceDoesNotReachTheParent) {
    // Counts the mouse events that the parent widget gets. Qt passes a mouse event that a child
    // ignores on to its parent, so a count of 0 means the piece accepted them all, the right click
    // included, though that button neither drags nor drops.
    struct Spy : QObject {
        int events = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove:
                ++events;
                break;
            default:
                break;
            }
            // False lets each event go on as usual, so watching does not change what is watched.
            return false;
        }
    } spy;
    // The filter is on the widget, not on its window, where the events enter, so those meant for
    // the piece are not counted on their way in.
    Parent->installEventFilter(&spy);
    QTest::mousePress(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(25, 15));
    QTest::mouseMove(Parent->windowHandle(), QPoint(26, 17));
    QTest::mouseRelease(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(26, 17));
    QTest::mouseClick(Parent->windowHandle(), Qt::RightButton, {}, QPoint(27, 15));
    Parent->removeEventFilter(&spy);
    EXPECT_EQ(spy.events, 0);
}

TEST_F(ImagePartDragTest, AHandlerMayDeleteThePieceThroughTheWindowSystem) {
    // Turns null when the control is destroyed, which the test can check without touching the
    // deleted object.
    QPointer<TImagePart> guard(Part);
    // The control is deleted while it is still handling its release, so nothing that runs after
    // the handler may use the control's members.
    Part->OnDrop = [this](TObject* sender) {
        ++Drops;
        delete static_cast<TImagePart*>(sender);
        Part = nullptr;
    };
    QTest::mousePress(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(25, 15));
    QTest::mouseMove(Parent->windowHandle(), QPoint(35, 15));
    QTest::mouseRelease(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(35, 15));
    EXPECT_EQ(Drops, 1);
    EXPECT_TRUE(guard.isNull());
    // The window goes on working.
    QTest::mouseClick(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(35, 15));
    QApplication::processEvents();
}

TEST_F(ImagePartDragTest, AHandlerMayDeleteThePieceWhenEventsAreSentStraightToIt) {
    QPointer<TImagePart> guard(Part);
    Part->OnDrop = [this](TObject* sender) {
        ++Drops;
        delete static_cast<TImagePart*>(sender);
        Part = nullptr;
    };
    // A copy of the pointer, as the handler clears the fixture's. Here no window stands between
    // the sender and the control, so the deletion happens directly inside the call that delivers
    // the release.
    TImagePart* piece = Part;
    Mouse.Press(piece, {2, 3});
    Mouse.Release(piece, {2, 3});
    EXPECT_EQ(Drops, 1);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ImagePartDragTest, AHandlerMayReplaceOnDrop) {
    Part->OnDrop = [this](TObject*) {
        ++Drops;
        // Assigns the very member that is being called, so the running handler is replaced before
        // it has returned.
        Part->OnDrop = [this](TObject*) { Drops += 10; };
    };
    QTest::mouseClick(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_EQ(Drops, 1);
    QTest::mouseClick(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(25, 15));
    // The first click ran the old handler once, adding 1; the second ran the new one, adding 10.
    // Both clicks hit the piece because a drop without a move leaves it in place.
    EXPECT_EQ(Drops, 11);
}

TEST_F(ImagePartDragTest, LosingTheWindowMidDragDrops) {
    QTest::mousePress(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(25, 15));
    QTest::mouseMove(Parent->windowHandle(), QPoint(28, 19));
    ASSERT_TRUE(Part->Dragging());
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 60000));
    // Events are not processed between this and the checks below, so the drag must end and drop
    // within this call.
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(Part->Dragging());
    EXPECT_EQ(Drops, 1);
    // Held at (5, 5) and last moved to (28, 19), the piece drops where the drag had brought it,
    // not back at its start.
    EXPECT_EQ(DropPos, QPoint(23, 14));
    QApplication::setActiveWindow(Parent.get());
    // The button comes up only after the drag has ended; this late release must not count as a
    // second drop.
    QTest::mouseRelease(Parent->windowHandle(), Qt::LeftButton, {}, QPoint(28, 19));
    EXPECT_EQ(Drops, 1);
}

} // namespace
