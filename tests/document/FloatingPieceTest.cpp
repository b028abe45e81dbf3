// The floating piece without any window: what a lift takes and cuts, where a drop writes, and
// how the cut and the drop meet in the history. Closes with the seeded property run of the
// piece scenario that the fuzz target drives with arbitrary bytes.

#include "document/FloatingPiece.h"

#include "PieceScenario.h"
#include "PixelAssert.h"
#include "document/LayerStack.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---- Lifting ----------------------------------------------------------------------------

// The source is an 8 x 6 probe. A mask row has one character a piece pixel: '#' holds the
// source pixel under it (Origin + (x, y)), '.' is clKeyColor. With cut, exactly the '#'
// pixels become clKeyColor on the source.
struct TLiftCase {
    const char* Name;
    bool Polygon;
    TRect Rect;                  // a rectangular lift
    std::vector<TPoint> Outline; // a free-form lift
    bool Cut;
    TPoint Origin;
    std::vector<std::string_view> Mask;
    // With cut: one for a rectangle, even an empty one; one per pixel of an outline's shape,
    // also for the pixels off the source, where the write changes nothing.
    int SourceChanges;
};

void PrintTo(const TLiftCase& c, std::ostream* out) {
    *out << c.Name;
}

const std::vector<TPoint> Square{{2, 2}, {6, 2}, {6, 5}, {2, 5}, {2, 2}};
const std::vector<TPoint> Triangle{{1, 1}, {5, 1}, {1, 5}, {1, 1}};
// Reaches past the right and bottom edges of the source.
const std::vector<TPoint> PastTheEdge{{5, 3}, {9, 3}, {9, 7}, {5, 7}, {5, 3}};

const TLiftCase LiftCases[] = {
    {"rectangle", false, {1, 1, 4, 3}, {}, false, {1, 1}, {"###", "###"}, 0},
    {"rectangle cut", false, {1, 1, 4, 3}, {}, true, {1, 1}, {"###", "###"}, 1},
    {"whole source cut",
     false,
     {0, 0, 8, 6},
     {},
     true,
     {0, 0},
     std::vector<std::string_view>(6, "########"),
     1},
    {"zero-width rectangle cut", false, {2, 2, 2, 5}, {}, true, {2, 2}, {"", "", ""}, 1},
    {"zero-height rectangle cut", false, {2, 2, 6, 2}, {}, true, {2, 2}, {}, 1},
    {"square outline", true, {}, Square, false, {2, 2}, {"####.", "####.", "####.", "....."}, 0},
    {"square outline cut",
     true,
     {},
     Square,
     true,
     {2, 2},
     {"####.", "####.", "####.", "....."},
     12},
    // Centres exactly on the slanted edge count as right of it, so they are out.
    {"triangle cut",
     true,
     {},
     Triangle,
     true,
     {1, 1},
     {"###..", "##...", "#....", ".....", "....."},
     6},
    {"outline past the edges cut",
     true,
     {},
     PastTheEdge,
     true,
     {5, 3},
     {"###..", "###..", "###..", ".....", "....."},
     16},
    {"two equal points cut", true, {}, {{3, 3}, {3, 3}}, true, {3, 3}, {"."}, 0},
    {"a line cut", true, {}, {{1, 2}, {6, 2}, {1, 2}}, true, {1, 2}, {"......"}, 0},
};

class FloatingPieceLift : public testing::TestWithParam<TLiftCase> {};

TEST_P(FloatingPieceLift, TakesTheShapeAndCutsExactlyIt) {
    const TLiftCase& c = GetParam();
    auto source = MakeProbe(8, 6);
    int changes = 0;
    source->OnChange = [&](TObject*) { ++changes; };
    TFloatingPiece piece;
    piece.MoveTo({30, 40});
    piece.SetHole(7);
    if (c.Polygon)
        piece.GrabPolygon(source->Canvas(), c.Outline, c.Cut);
    else
        piece.GrabRect(source->Canvas(), c.Rect, c.Cut);
    source->OnChange = nullptr;

    const int height = int(c.Mask.size());
    const int width = height == 0 ? c.Rect.Right - c.Rect.Left : int(c.Mask[0].size());
    ASSERT_EQ(piece.Width(), width);
    ASSERT_EQ(piece.Height(), height);
    const auto taken = [&](int x, int y) {
        return x >= 0 && y >= 0 && y < height && x < width &&
               c.Mask[std::size_t(y)][std::size_t(x)] == '#';
    };
    EXPECT_TRUE(PixelsAre(piece.Bitmap(), [&](int x, int y) {
        return taken(x, y) ? Probe(c.Origin.X + x, c.Origin.Y + y) : clKeyColor;
    }));
    EXPECT_TRUE(PixelsAre(*source, [&](int x, int y) {
        return c.Cut && taken(x - c.Origin.X, y - c.Origin.Y) ? clKeyColor : Probe(x, y);
    }));
    EXPECT_EQ(changes, c.SourceChanges);
    EXPECT_EQ(piece.Bitmap().PixelFormat(), pf24bit);
    EXPECT_TRUE(piece.Bitmap().Transparent);
    EXPECT_EQ(piece.Bitmap().TransparentColor, clKeyColor);
    // The outline moved to the piece's own corner; none for a rectangle.
    std::vector<TPoint> moved;
    for (const TPoint& p : c.Polygon ? c.Outline : std::vector<TPoint>{})
        moved.push_back({p.X - c.Origin.X, p.Y - c.Origin.Y});
    EXPECT_EQ(piece.Points(), moved);
    EXPECT_EQ(piece.Position().X, 30) << "a grab keeps the position";
    EXPECT_EQ(piece.Position().Y, 40);
    EXPECT_EQ(piece.Hole(), 0u) << "a grab forgets the cut of what the piece held before";
}

INSTANTIATE_TEST_SUITE_P(Shapes, FloatingPieceLift, testing::ValuesIn(LiftCases),
                         [](const testing::TestParamInfo<TLiftCase>& shape) {
                             std::string name = shape.param.Name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(FloatingPiece, ANewPieceIsEmptyAtTheOrigin) {
    const TFloatingPiece piece;
    EXPECT_EQ(piece.Width(), 0);
    EXPECT_EQ(piece.Height(), 0);
    EXPECT_TRUE(piece.Points().empty());
    EXPECT_EQ(piece.Hole(), 0u);
    EXPECT_EQ(piece.BoundsRect(), (TRect{0, 0, 0, 0}));
}

// ---- Dropping onto a layer of a stack ------------------------------------------------------

constexpr int W = 10;
constexpr int H = 8;

// Layer 0 holds a probe, layer 1 starts empty; the history starts after that.
class FloatingPieceDrop : public testing::Test {
protected:
    void SetUp() override {
        Stack.Frame().Resize(W, H);
        Stack.AddLayer();
        Layer(0).GetCanvas().CopyRect({0, 0, W, H}, MakeProbe(W, H)->Canvas(), {0, 0, W, H});
        Stack.History().Clear();
        Piece = std::make_unique<TFloatingPiece>();
    }

    TImageLayer& Layer(int index) { return *Stack.GetLayer(index); }

    // Lifts as the window does: the cut is the lift's own step, and the piece keeps that
    // step's state when there is one.
    void LiftRect(const TRect& rect, bool cut) {
        Stack.BeginEdit();
        if (cut)
            Stack.SaveForUndo(Layer(0), rect);
        Piece->GrabRect(Layer(0).GetCanvas(), rect, cut);
        Piece->MoveTo({rect.Left, rect.Top});
        if (Stack.EndEdit())
            Piece->SetHole(Stack.History().StateId());
    }

    // box: the points' bounding box grown by one to the right and below.
    void LiftPolygon(const std::vector<TPoint>& points, const TRect& box, bool cut) {
        Stack.BeginEdit();
        if (cut)
            Stack.SaveForUndo(Layer(0), box);
        Piece->GrabPolygon(Layer(0).GetCanvas(), points, cut);
        Piece->MoveTo({box.Left, box.Top});
        if (Stack.EndEdit())
            Piece->SetHole(Stack.History().StateId());
    }

    // Drops onto layer as the window does, the piece going before the step closes.
    void Drop(int layer) {
        Piece->Drop(Stack, Layer(layer), Stack.Frame().ClientRect(), [this] { Piece.reset(); });
    }

    int Steps() {
        int steps = 0;
        while (Stack.Undo())
            ++steps;
        for (int i = 0; i < steps; ++i)
            Stack.Redo();
        return steps;
    }

    TLayerStack Stack;
    std::unique_ptr<TFloatingPiece> Piece;
};

// The probe with rect cut out.
TPixelRule CutOut(const TRect& rect) {
    return [rect](int x, int y) { return rect.Contains(x, y) ? clKeyColor : Probe(x, y); };
}

// The 3 x 2 piece lifted at (1, 1) and dropped at to onto under: only its pixels inside the
// canvas are written.
TPixelRule DroppedOnto(TPixelRule under, TPoint to) {
    return [under, to](int x, int y) {
        const int px = x - to.X, py = y - to.Y;
        return px >= 0 && px < 3 && py >= 0 && py < 2 ? Probe(1 + px, 1 + py) : under(x, y);
    };
}

struct TDropCase {
    const char* Name;
    bool Cut;
    TPoint To;
};

class FloatingPieceDropTable : public FloatingPieceDrop,
                               public testing::WithParamInterface<TDropCase> {};

TEST_P(FloatingPieceDropTable, ARectangleDropsWhereItWasMovedClippedToTheCanvas) {
    const TDropCase& c = GetParam();
    const TRect rect{1, 1, 4, 3};
    LiftRect(rect, c.Cut);
    Piece->MoveTo(c.To);
    Drop(0);
    EXPECT_EQ(Piece, nullptr);
    const TPixelRule before = c.Cut ? CutOut(rect) : TPixelRule(Probe);
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), DroppedOnto(before, c.To)));
    EXPECT_TRUE(PixelsAre(*Layer(1).ToBitmap(), clKeyColor));
    EXPECT_EQ(Steps(), 1) << "the lift and the drop are one step";
    ASSERT_TRUE(Stack.Undo());
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), Probe)) << "one undo goes back to before";
    ASSERT_TRUE(Stack.Redo());
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), DroppedOnto(before, c.To)));
}

INSTANTIATE_TEST_SUITE_P(Places, FloatingPieceDropTable,
                         testing::Values(TDropCase{"CopiedElsewhere", false, {5, 4}},
                                         TDropCase{"CutElsewhere", true, {5, 4}},
                                         TDropCase{"CutWhereItWas", true, {1, 1}},
                                         TDropCase{"CopiedPartlyPastBottomRight", false, {8, 7}},
                                         TDropCase{"CutPartlyPastTopLeft", true, {-2, -1}}),
                         [](const testing::TestParamInfo<TDropCase>& place) {
                             return std::string(place.param.Name);
                         });

TEST_F(FloatingPieceDrop, AFreeFormPieceWritesOnlyItsShape) {
    LiftPolygon(Triangle, {1, 1, 6, 6}, true);
    Piece->MoveTo({4, 2});
    Drop(1);
    // The triangle's pixels: columns 0..2 of row 0, 0..1 of row 1, 0 of row 2.
    const auto inShape = [](int px, int py) { return px >= 0 && py >= 0 && px + py < 3; };
    EXPECT_TRUE(PixelsAre(*Layer(1).ToBitmap(), [&](int x, int y) {
        return inShape(x - 4, y - 2) ? Probe(x - 3, y - 1) : clKeyColor;
    }));
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), [&](int x, int y) {
        return inShape(x - 1, y - 1) ? clKeyColor : Probe(x, y);
    }));
    EXPECT_EQ(Steps(), 1) << "moved between layers, still one step";
}

// A drop that writes nothing is no step: the cut stays the newest one.
TEST_F(FloatingPieceDrop, ADropWhollyOffTheCanvasLeavesTheCutAsItsOwnStep) {
    LiftRect({1, 1, 4, 3}, true);
    Piece->MoveTo({W, 0});
    Drop(0);
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), CutOut({1, 1, 4, 3})));
    EXPECT_EQ(Steps(), 1);
    ASSERT_TRUE(Stack.Undo());
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), Probe));
}

TEST_F(FloatingPieceDrop, AnEmptyPieceDropsNothing) {
    LiftRect({2, 2, 2, 6}, true);
    EXPECT_EQ(Piece->Hole(), 0u) << "an empty cut is no step";
    Drop(0);
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), Probe));
    EXPECT_FALSE(Stack.CanUndo());
}

// Once another step came between, the cut is no longer the newest one: the drop is a step
// of its own, and undoing it leaves the other step and the cut.
TEST_F(FloatingPieceDrop, AStepBetweenCutAndDropKeepsThemApart) {
    LiftRect({1, 1, 4, 3}, true);
    EXPECT_TRUE(Piece->HoleIsNewest(Stack.History()));
    Stack.AddLayer();
    EXPECT_FALSE(Piece->HoleIsNewest(Stack.History()));
    Piece->MoveTo({5, 4});
    Drop(0);
    EXPECT_EQ(Steps(), 3);
    ASSERT_TRUE(Stack.Undo());
    EXPECT_EQ(Stack.Count(), 3);
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), CutOut({1, 1, 4, 3})));
}

// What the window's undo does while a piece floats: the piece goes, and when its cut is the
// newest step, the cut is undone with it.
TEST_F(FloatingPieceDrop, UndoingACutWhileThePieceFloatsFillsTheHole) {
    LiftPolygon(Square, {2, 2, 7, 6}, true);
    ASSERT_TRUE(Piece->HoleIsNewest(Stack.History()));
    Piece.reset();
    ASSERT_TRUE(Stack.Undo());
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), Probe));
    EXPECT_FALSE(Stack.CanUndo());
}

TEST_F(FloatingPieceDrop, TheStepClosesOnlyAfterThePieceIsReleased) {
    LiftRect({1, 1, 4, 3}, true);
    std::vector<bool> released; // at each notification of the history
    Stack.OnHistoryChange = [&] { released.push_back(Piece == nullptr); };
    Drop(0);
    Stack.OnHistoryChange = nullptr;
    EXPECT_EQ(released, std::vector<bool>{true});
}

// ---- Property run ------------------------------------------------------------------------

// Random operation strings, the same on every run, through the model check the fuzz target
// runs on arbitrary bytes.
// Pixels of partial alpha lifted in a rectangle, or handed over premultiplied, drop with
// their alpha: onto transparency exactly, onto colour blended; the bitmap shows them by the
// key colour's rule. A piece of hard pixels keeps none.
TEST(FloatingPieceSoft, PartialAlphaDropsWithItsAlpha) {
    TLayerStack stack;
    stack.Frame().NewPicture(8, 6);
    TImageLayer& layer = *stack.GetLayer(0);
    const std::uint8_t soft[4] = {0, 0, 0x60, 0x80}; // red 191 at alpha 0x80
    std::memcpy(layer.Surface().Write(1, 1).Data, soft, 4);
    layer.PutPixel(2, 1, RGB(0, 0, 255));
    layer.Surface().Changed({1, 1, 3, 2});

    TFloatingPiece piece;
    piece.GrabRect(layer.GetCanvas(), {1, 1, 3, 2}, true);
    ASSERT_NE(piece.SoftPixels(), nullptr);
    EXPECT_EQ(piece.Bitmap().GetPixel(0, 0), RGB(191, 0, 0));
    piece.MoveTo({4, 3});
    piece.Drop(stack, layer, stack.PictureRect(), {});
    std::uint8_t dropped[4];
    std::memcpy(dropped, layer.Surface().Read(4, 3).Data, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(dropped, dropped + 4),
              std::vector<std::uint8_t>(soft, soft + 4));
    EXPECT_EQ(layer.Pixel(5, 3), RGB(0, 0, 255));
    EXPECT_EQ(layer.Pixel(1, 1), clKeyColor);

    // Onto opaque white the soft red is blended.
    layer.PutPixel(0, 0, clWhite);
    TBitmap shown;
    shown.SetSize(1, 1);
    TFloatingPiece handed;
    handed.GrabRect(shown.Canvas(), {0, 0, 1, 1}, false);
    handed.KeepSoftPixels(soft, 1, 1, 4);
    ASSERT_NE(handed.SoftPixels(), nullptr);
    handed.Drop(stack, layer, stack.PictureRect(), {});
    EXPECT_EQ(layer.Pixel(0, 0), RGB(0xDF, 0x7F, 0x7F));

    const std::uint8_t hard[4] = {0, 0, 0xC0, 0xFF};
    handed.KeepSoftPixels(hard, 1, 1, 4);
    EXPECT_EQ(handed.SoftPixels(), nullptr);
}

TEST(FloatingPieceProperty, LiftsAndDropsMatchAModelComputedFromScratch) {
    std::mt19937 random(20261216);
    for (int run = 0; run < 400; ++run) {
        std::vector<std::uint8_t> bytes(3 + random() % 120);
        for (std::uint8_t& byte : bytes)
            byte = std::uint8_t(random());
        const std::string fault = RunPieceScenario(bytes);
        ASSERT_TRUE(fault.empty()) << "run " << run << ": " << fault;
    }
}

} // namespace
