// A picture of its own size: the size mode (following the canvas or fixed), the canvas's
// grey past a fixed picture, loading into a fixed size, and the operations on the whole
// picture with their undo steps, refusals and repaints.

#include "document/LayerStack.h"
#include "document/LayerStackFile.h"

#include "Composition.h"
#include "MemoryBudget.h"
#include "PixelAssert.h"
#include "document/PictureTransform.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr TColor Red = RGB(255, 0, 0);

// Writes rule's colours into layer, notifying the stack of the whole layer.
void PaintLayer(TImageLayer& layer, const TPixelRule& rule) {
    for (int y = 0; y < layer.Height(); ++y)
        for (int x = 0; x < layer.Width(); ++x)
            layer.PutPixel(x, y, rule(x, y));
    layer.Surface().Changed(layer.BoundsRect());
}

// Everything an operation on the whole picture may change, to compare whole states with.
struct TState {
    int PictureWidth = 0;
    int PictureHeight = 0;
    TRect Canvas;
    bool Fixed = false;
    int ItemIndex = 0;
    std::vector<int> Visible;
    std::vector<std::vector<TColor>> Pixels;
    TRect WorkLayer;
    friend bool operator==(const TState&, const TState&) = default;
};

TState StateOf(TLayerStack& stack) {
    TState state{stack.PictureWidth(),
                 stack.PictureHeight(),
                 stack.Frame().ClientRect(),
                 stack.Frame().FixedSize(),
                 stack.ItemIndex(),
                 {},
                 {},
                 stack.WorkLayer().BoundsRect()};
    for (int i = 0; i < stack.Count(); ++i) {
        state.Visible.push_back(stack.GetLayer(i)->VisibleByte());
        state.Pixels.push_back(PixelsOf(*stack.GetLayer(i)->ToBitmap()));
    }
    return state;
}

// The composite has the picture's size and shows the layers over the checkerboard.
testing::AssertionResult ShowsThePicture(TLayerStack& stack) {
    if (stack.Composite().Picture().BoundsRect() != stack.PictureRect())
        return testing::AssertionFailure() << "the composite is not the picture's size";
    const auto composed = ComposedFromScratch(stack);
    return PixelsAre(stack.Composite().Picture(),
                     [&](int x, int y) { return composed->GetPixel(x, y); });
}

// A 4 x 3 picture of two layers: a probe at the bottom with visibility byte 2, and a hidden
// layer with a red stroke on top, which is current.
void MakeTwoLayers(TLayerStack& stack) {
    stack.Frame().Resize(4, 3);
    PaintLayer(*stack.GetLayer(0), Probe);
    stack.GetLayer(0)->SetVisible(2);
    stack.AddLayer();
    PaintLayer(*stack.GetLayer(1), [](int x, int y) { return x == y ? Red : clKeyColor; });
    stack.GetLayer(1)->SetVisible(0);
    stack.GetLayer(1)->SetName("위");
    stack.SetItemIndex(1);
}

class PictureSizeTest : public ::testing::Test {
protected:
    void SetUp() override { MakeTwoLayers(Stack); }

    TLayerStack Stack;
};

using TTransform = std::function<std::unique_ptr<TBitmap>(const TBitmap&)>;

// Each operation: every layer, hidden or not, becomes the transform of its pixels; the
// size is fixed; the history gains one step and the picture is composed once. Undo brings
// back every layer's pixels, visibility, the sizes, the mode and the current index; redo
// the state after the operation.
TEST(PictureOperations, EachIsOneStepThatUndoAndRedoRestoreExactly) {
    struct Case {
        const char* name;
        std::function<void(TLayerStack&)> operation;
        int width, height;
        TTransform transform;
    };
    const std::vector<Case> cases = {
        {"canvas size",
         [](TLayerStack& s) { ASSERT_TRUE(s.Frame().SetCanvasSize(6, 2, TAnchor::Right)); }, 6, 2,
         [](const TBitmap& b) { return Reframed(b, 6, 2, 2, 0); }},
        {"scale", [](TLayerStack& s) { ASSERT_TRUE(s.Frame().ScalePicture(8, 3)); }, 8, 3,
         [](const TBitmap& b) { return ScaledNearest(b, 8, 3); }},
        {"crop",
         [](TLayerStack& s) {
             ASSERT_TRUE(s.Frame().CropPicture({1, 1, 3, 9}));
         },
         2, 2, [](const TBitmap& b) { return Reframed(b, 2, 2, -1, -1); }},
        {"flip horizontal", [](TLayerStack& s) { s.Frame().FlipHorizontal(); }, 4, 3,
         FlippedHorizontally},
        {"flip vertical", [](TLayerStack& s) { s.Frame().FlipVertical(); }, 4, 3,
         FlippedVertically},
        {"quarter clockwise", [](TLayerStack& s) { s.Frame().RotateClockwise(); }, 3, 4,
         RotatedClockwise},
        {"quarter counter-clockwise", [](TLayerStack& s) { s.Frame().RotateCounterClockwise(); }, 3,
         4, RotatedCounterClockwise},
        {"half turn", [](TLayerStack& s) { s.Frame().RotateHalf(); }, 4, 3, RotatedHalf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLayerStack stack;
        MakeTwoLayers(stack);
        std::vector<std::unique_ptr<TBitmap>> expected;
        for (int i = 0; i < stack.Count(); ++i)
            expected.push_back(c.transform(*stack.GetLayer(i)->ToBitmap()));
        const TState before = StateOf(stack);
        const std::size_t steps = stack.History().Count();
        const int paints = stack.Composite().PaintCount();
        int shown = 0;
        stack.Composite().OnShow = [&](const TRect&) { ++shown; };

        c.operation(stack);

        EXPECT_TRUE(stack.Frame().FixedSize());
        EXPECT_EQ(stack.PictureWidth(), c.width);
        EXPECT_EQ(stack.PictureHeight(), c.height);
        EXPECT_EQ(stack.WorkLayer().BoundsRect(), (TRect{0, 0, c.width, c.height}));
        EXPECT_EQ(stack.Frame().ClientRect(), stack.PictureRect())
            << "a fixed picture is the canvas";
        ASSERT_EQ(stack.Count(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(PixelsAre(*stack.GetLayer(i)->ToBitmap(), *expected[std::size_t(i)]));
        EXPECT_EQ(stack.GetLayer(0)->VisibleByte(), 2);
        EXPECT_EQ(stack.GetLayer(1)->VisibleByte(), 0);
        EXPECT_EQ(stack.GetLayer(0)->Name(), "");
        EXPECT_EQ(stack.GetLayer(1)->Name(), "위");
        EXPECT_EQ(stack.ItemIndex(), 1);
        EXPECT_EQ(stack.History().Count(), steps + 1);
        EXPECT_TRUE(stack.Modified());
        EXPECT_EQ(stack.Composite().PaintCount(), paints + 1);
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(ShowsThePicture(stack));
        const TState after = StateOf(stack);

        ASSERT_TRUE(stack.Undo());
        EXPECT_EQ(StateOf(stack), before);
        EXPECT_TRUE(ShowsThePicture(stack));
        ASSERT_TRUE(stack.Redo());
        EXPECT_EQ(StateOf(stack), after);
        EXPECT_TRUE(ShowsThePicture(stack));
        ASSERT_TRUE(stack.Undo());
        EXPECT_EQ(StateOf(stack), before);
    }
}

// The current index and other edits around a picture operation undo in order: a layer
// added after a turn goes first, then the turn.
TEST_F(PictureSizeTest, LaterEditsUndoBeforeTheOperation) {
    const TState before = StateOf(Stack);
    Stack.Frame().RotateClockwise();
    Stack.AddLayer();
    EXPECT_EQ(Stack.GetLayer(2)->BoundsRect(), (TRect{0, 0, 3, 4}));
    ASSERT_TRUE(Stack.Undo());
    EXPECT_EQ(Stack.Count(), 2);
    ASSERT_TRUE(Stack.Undo());
    EXPECT_EQ(StateOf(Stack), before);
    ASSERT_TRUE(Stack.Redo());
    ASSERT_TRUE(Stack.Redo());
    ASSERT_EQ(Stack.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Stack.GetLayer(i)->BoundsRect(), (TRect{0, 0, 3, 4}));
}

// Sizes outside 1..16384, a crop that misses the picture and every operation over the memory
// budget are refused before anything changes: no step, no repaint, the same layers.
TEST_F(PictureSizeTest, RefusedOperationsLeaveEverythingAsItWas) {
    struct Case {
        const char* name;
        std::function<bool()> operation;
    };
    const std::vector<Case> outOfRange = {
        {"new picture 0 wide", [&] { return Stack.Frame().NewPicture(0, 3); }},
        {"new picture 16385 high", [&] { return Stack.Frame().NewPicture(3, 16385); }},
        {"canvas 0 high", [&] { return Stack.Frame().SetCanvasSize(4, 0, TAnchor::Center); }},
        {"canvas 16385 wide",
         [&] { return Stack.Frame().SetCanvasSize(16385, 3, TAnchor::TopLeft); }},
        {"scale to -1", [&] { return Stack.Frame().ScalePicture(-1, 3); }},
        {"scale to 16385", [&] { return Stack.Frame().ScalePicture(4, 16385); }},
        {"crop past the picture",
         [&] {
             return Stack.Frame().CropPicture({4, 0, 9, 3});
         }},
        {"crop of nothing",
         [&] {
             return Stack.Frame().CropPicture({1, 1, 1, 3});
         }},
    };
    const TState before = StateOf(Stack);
    const std::size_t steps = Stack.History().Count();
    const int paints = Stack.Composite().PaintCount();
    for (const Case& c : outOfRange) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.operation());
        EXPECT_EQ(StateOf(Stack), before);
        EXPECT_EQ(Stack.History().Count(), steps);
        EXPECT_EQ(Stack.Composite().PaintCount(), paints);
    }

    const std::vector<Case> overBudget = {
        {"new picture", [&] { return Stack.Frame().NewPicture(100, 100); }},
        {"canvas size", [&] { return Stack.Frame().SetCanvasSize(100, 100, TAnchor::Center); }},
        {"scale", [&] { return Stack.Frame().ScalePicture(100, 100); }},
        {"crop",
         [&] {
             return Stack.Frame().CropPicture({0, 0, 2, 2});
         }},
        {"flip",
         [&] {
             Stack.Frame().FlipHorizontal();
             return true;
         }},
        {"turn",
         [&] {
             Stack.Frame().RotateClockwise();
             return true;
         }},
        {"half turn",
         [&] {
             Stack.Frame().RotateHalf();
             return true;
         }},
    };
    // Two layers and the work layer need 108 bytes at 4 x 3 and 48 at 2 x 2.
    const TMemoryBudget budget(40);
    for (const Case& c : overBudget) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.operation(), EOutOfMemory);
        EXPECT_EQ(StateOf(Stack), before);
        EXPECT_EQ(Stack.History().Count(), steps);
        EXPECT_EQ(Stack.Composite().PaintCount(), paints);
        EXPECT_TRUE(Stack.Modified());
    }
}

TEST_F(PictureSizeTest, NewPictureIsOneEmptyLayerWithAFreshHistory) {
    ASSERT_TRUE(Stack.CanUndo());
    const int paints = Stack.Composite().PaintCount();
    ASSERT_TRUE(Stack.Frame().NewPicture(6, 2));
    EXPECT_TRUE(Stack.Frame().FixedSize());
    ASSERT_EQ(Stack.Count(), 1);
    EXPECT_EQ(Stack.ItemIndex(), 0);
    EXPECT_TRUE(Stack.GetLayer(0)->Visible());
    EXPECT_EQ(Stack.PictureRect(), (TRect{0, 0, 6, 2}));
    EXPECT_EQ(Stack.WorkLayer().BoundsRect(), (TRect{0, 0, 6, 2}));
    EXPECT_TRUE(PixelsAre(*Stack.GetLayer(0)->ToBitmap(), clKeyColor));
    EXPECT_FALSE(Stack.CanUndo());
    EXPECT_FALSE(Stack.Modified());
    EXPECT_EQ(Stack.Composite().PaintCount(), paints + 1);
    EXPECT_EQ(Stack.Frame().ClientRect(), Stack.PictureRect());
    EXPECT_TRUE(ShowsThePicture(Stack));
}

// With a fixed size the layers and the composite stay whatever the view's size, also while
// the work layer shows, and the canvas is the whole picture. Following the view again grows
// the picture to it.
TEST_F(PictureSizeTest, FixedSizeKeepsTheLayersWhateverTheCanvas) {
    const TState before = StateOf(Stack);
    const std::size_t steps = Stack.History().Count();
    const int paints = Stack.Composite().PaintCount();
    Stack.Frame().SetFixedSize(true);
    EXPECT_TRUE(Stack.Frame().FixedSize());
    EXPECT_EQ(Stack.Composite().PaintCount(), paints + 1);
    Stack.Frame().SetFixedSize(true);
    EXPECT_EQ(Stack.Composite().PaintCount(), paints + 1);
    Stack.Frame().Resize(7, 5);
    EXPECT_EQ(Stack.Frame().ClientRect(), (TRect{0, 0, 4, 3}));
    EXPECT_EQ(Stack.PictureRect(), (TRect{0, 0, 4, 3}));
    EXPECT_EQ(Stack.GetLayer(0)->BoundsRect(), (TRect{0, 0, 4, 3}));
    EXPECT_TRUE(ShowsThePicture(Stack));
    EXPECT_NE(TComposite::OutsideColor, clSilver);
    EXPECT_NE(TComposite::OutsideColor, clGray);

    Stack.WorkLayer().SetVisible(1);
    Stack.Repaint();
    EXPECT_TRUE(ShowsThePicture(Stack));
    Stack.WorkLayer().SetVisible(0);

    Stack.Frame().Resize(2, 2);
    EXPECT_EQ(Stack.Frame().ClientRect(), (TRect{0, 0, 4, 3}));
    EXPECT_EQ(StateOf(Stack).Pixels, before.Pixels);
    EXPECT_EQ(Stack.PictureRect(), (TRect{0, 0, 4, 3}));
    Stack.Frame().Resize(7, 5);
    EXPECT_TRUE(ShowsThePicture(Stack));
    EXPECT_EQ(Stack.History().Count(), steps);

    Stack.Frame().SetFixedSize(false);
    EXPECT_EQ(Stack.PictureRect(), (TRect{0, 0, 7, 5}));
    EXPECT_EQ(Stack.Frame().ClientRect(), (TRect{0, 0, 7, 5}));
    EXPECT_TRUE(PixelsAre(*Stack.GetLayer(0)->ToBitmap(),
                          [](int x, int y) { return x < 4 && y < 3 ? Probe(x, y) : clKeyColor; }));
    EXPECT_TRUE(ShowsThePicture(Stack));
    EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), *ComposedFromScratch(Stack)));
}

// Undoing an operation made while the picture followed the canvas lets it follow again: the
// picture grows to a canvas that grew meanwhile.
TEST_F(PictureSizeTest, UndoIntoFollowingTheCanvasGrowsToIt) {
    Stack.Frame().FlipVertical();
    Stack.Frame().Resize(6, 5);
    EXPECT_EQ(Stack.PictureRect(), (TRect{0, 0, 4, 3}));
    ASSERT_TRUE(Stack.Undo());
    EXPECT_FALSE(Stack.Frame().FixedSize());
    EXPECT_EQ(Stack.PictureRect(), (TRect{0, 0, 6, 5}));
    EXPECT_EQ(Stack.Frame().ClientRect(), (TRect{0, 0, 6, 5}));
    EXPECT_TRUE(PixelsAre(*Stack.GetLayer(0)->ToBitmap(),
                          [](int x, int y) { return x < 4 && y < 3 ? Probe(x, y) : clKeyColor; }));
    EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), *ComposedFromScratch(Stack)));
}

// Loading keeps the mode: with a fixed size the picture takes the largest record's size,
// smaller or larger than the picture or the canvas; a file without layers keeps the size.
TEST(PictureSizeLoad, FixedSizeTakesTheLargestRecord) {
    struct Case {
        int recordWidth, recordHeight;
    };
    for (const Case c : std::vector<Case>{{2, 2}, {6, 5}, {3, 7}}) {
        SCOPED_TRACE(testing::Message() << c.recordWidth << " x " << c.recordHeight);
        TLayerStack source;
        source.Frame().Resize(c.recordWidth, c.recordHeight);
        PaintLayer(*source.GetLayer(0), Probe);
        source.AddLayer();
        TMemoryStream file;
        SaveToStream(source, file);

        TLayerStack stack;
        stack.Frame().Resize(4, 4);
        stack.Frame().SetFixedSize(true);
        file.SetPosition(0);
        LoadFromStream(stack, file);
        EXPECT_TRUE(stack.Frame().FixedSize());
        EXPECT_EQ(stack.PictureRect(), (TRect{0, 0, c.recordWidth, c.recordHeight}));
        EXPECT_EQ(stack.WorkLayer().BoundsRect(), stack.PictureRect());
        EXPECT_EQ(stack.Frame().ClientRect(), stack.PictureRect());
        ASSERT_EQ(stack.Count(), 2);
        EXPECT_TRUE(PixelsAre(*stack.GetLayer(0)->ToBitmap(), Probe));
        EXPECT_TRUE(ShowsThePicture(stack));
    }

    TLayerStack stack;
    stack.Frame().Resize(4, 4);
    ASSERT_TRUE(stack.Frame().NewPicture(5, 2));
    TMemoryStream empty;
    const std::int32_t none = 0;
    empty.WriteBuffer(&none, sizeof none);
    empty.SetPosition(0);
    LoadFromStream(stack, empty);
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(stack.PictureRect(), (TRect{0, 0, 5, 2}));
}

} // namespace
