// The layer stack on its own: index rules, repaints and what they show, compositing over the
// checkerboard, the work layer's place and resizing.

#include "document/LayerStack.h"
#include "document/LayerStackFile.h"

#include "FileBytes.h"
#include "MemoryBudget.h"
#include "PixelAssert.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Neither colour is the key colour or a checkerboard shade, so a pixel found in one of them must
// have come from a drawn layer.
constexpr TColor Red = RGB(255, 0, 0);
constexpr TColor Blue = RGB(0, 0, 255);

// The right and bottom edges lie outside: {5, 5, 15, 15} holds x = 14 but not x = 15, which
// matches the pixels FillArea paints. Taking a TRect parameter lets callers pass a braced
// rectangle straight in.
bool Inside(int x, int y, const TRect& rect) {
    return rect.Contains(x, y);
}

// Googletest builds a new fixture for each test, so every TEST_F starts from one empty 40 x 30
// layer with index 0 current, whatever an earlier test did to its stack.
class LayerStackTest : public ::testing::Test {
protected:
    // A new stack has size 0 x 0; without this resize there would be no pixels to draw on or
    // compare.
    void SetUp() override { Stack.Frame().Resize(40, 30); }

    // The index must be below Count(): GetLayer answers nullptr for any other, and this
    // dereferences it unchecked.
    TImageLayer& Layer(int index) { return *Stack.GetLayer(index); }
    // Reads the picture as the last repaint left it and does not compose anew, so the result is
    // current only while automatic repaint is on.
    TColor Shown(int x, int y) { return Stack.Composite().Picture().GetPixel(x, y); }

    TLayerStack Stack;
};

TEST(LayerStack, StartsWithOneLayerAndNoSizeUntilResized) {
    TLayerStack stack;
    // An ASSERT, because the lines below dereference layer 0 and would crash without it.
    ASSERT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.ItemIndex(), 0);
    EXPECT_TRUE(stack.AutoRepaint());
    EXPECT_EQ(stack.Frame().Width(), 0);
    EXPECT_EQ(stack.Frame().Height(), 0);
    EXPECT_EQ(stack.GetLayer(0)->Width(), 0);
    EXPECT_FALSE(stack.WorkLayer().Visible());
    EXPECT_EQ(stack.Composite().Picture().PixelFormat(), pf32bit);

    stack.Frame().Resize(40, 30);
    EXPECT_EQ(stack.Frame().ClientRect(), (TRect{0, 0, 40, 30}));
    // The work layer is not part of Count(), which is 1 here, yet it must take the same size as
    // the listed layers.
    for (TImageLayer* layer : {stack.GetLayer(0), &stack.WorkLayer()}) {
        EXPECT_EQ(layer->Width(), 40);
        EXPECT_EQ(layer->Height(), 30);
        // ToBitmap gives a 24-bit picture without alpha, so transparent pixels appear in it as
        // clKeyColor; the composite is 32-bit.
        EXPECT_EQ(layer->ToBitmap()->PixelFormat(), pf24bit);
        EXPECT_TRUE(PixelsAre(*layer->ToBitmap(), clKeyColor));
    }
    EXPECT_TRUE(stack.GetLayer(0)->Visible());
    EXPECT_EQ(stack.Composite().Picture().Width(), 40);
    EXPECT_EQ(stack.Composite().Picture().Height(), 30);
}

// The rows run in order on one stack, and count and itemIndex are the state after the row's
// action, so a row can't be moved or removed without recomputing those after it. The first eight
// leave three layers and index 0.
TEST_F(LayerStackTest, IndexRulesRefuseQuietly) {
    Stack.AddLayer();
    Stack.AddLayer(); // three layers, current 0
    struct Case {
        const char* name;
        std::function<bool()> action;
        bool result;
        int count;
        int itemIndex;
    };
    const std::vector<Case> cases = {
        {"GetLayer(-1) is nil", [&] { return Stack.GetLayer(-1) == nullptr; }, true, 3, 0},
        {"GetLayer(Count) is nil", [&] { return Stack.GetLayer(3) == nullptr; }, true, 3, 0},
        {"InsertLayer(Count + 1) refused", [&] { return Stack.InsertLayer(4); }, false, 3, 0},
        {"InsertLayer(-1) refused", [&] { return Stack.InsertLayer(-1); }, false, 3, 0},
        {"DeleteLayer(Count) refused", [&] { return Stack.DeleteLayer(3); }, false, 3, 0},
        {"DeleteLayer(-1) refused", [&] { return Stack.DeleteLayer(-1); }, false, 3, 0},
        {"SetItemIndex(Count) ignored",
         [&] {
             // Only the itemIndex column can tell whether the call was ignored; the constant true
             // merely fits the action's signature.
             Stack.SetItemIndex(3);
             return true;
         },
         true, 3, 0},
        {"SetItemIndex(-1) ignored",
         [&] {
             Stack.SetItemIndex(-1);
             return true;
         },
         true, 3, 0},
        {"SetItemIndex(2) taken",
         [&] {
             // From here the index is 2. Appending makes four layers; deleting layer 0 makes three
             // and the index stays 2, so it now names the appended layer; deleting that one leaves
             // layers 0 and 1 with the index still 2.
             Stack.SetItemIndex(2);
             return true;
         },
         true, 3, 2},
        {"InsertLayer(Count) appends", [&] { return Stack.InsertLayer(3); }, true, 4, 2},
        {"deleting below the current layer keeps the index", [&] { return Stack.DeleteLayer(0); },
         true, 3, 2},
        {"deleting the current top layer leaves the index past the top",
         [&] { return Stack.DeleteLayer(2); }, true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The action runs here, so this check has to come before the two that read the state it
        // leaves.
        EXPECT_EQ(c.action(), c.result);
        EXPECT_EQ(Stack.Count(), c.count);
        EXPECT_EQ(Stack.ItemIndex(), c.itemIndex);
    }
    // Index 2 with two layers names nothing. Code that looks up the current layer must therefore
    // be ready for nullptr.
    EXPECT_EQ(Stack.GetLayer(Stack.ItemIndex()), nullptr);
}

// New layers take the picture's size, which a smaller canvas leaves as it was.
TEST_F(LayerStackTest, NewLayersAreVisibleTransparentAndOfThePicturesSize) {
    // From here the canvas is 25 x 12 and the picture 40 x 30, so a new layer's size shows which
    // of the two it was taken from.
    Stack.Frame().Resize(25, 12);
    EXPECT_EQ(Stack.PictureRect(), (TRect{0, 0, 40, 30}));
    ASSERT_TRUE(Stack.InsertLayer(0));
    // AddLayer returns the new layer's index. The insertion at 0 moved the original layer to 1, so
    // the new ones are 0 and 2, the two the loop looks at.
    ASSERT_EQ(Stack.AddLayer(), 2);
    for (int index : {0, 2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Layer(index).Width(), 40);
        EXPECT_EQ(Layer(index).Height(), 30);
        EXPECT_TRUE(Layer(index).Visible());
        EXPECT_TRUE(PixelsAre(*Layer(index).ToBitmap(), clKeyColor));
    }
}

TEST_F(LayerStackTest, DeleteLayerRepaintsAlsoWhenItRefuses) {
    const int before = Stack.Composite().PaintCount();
    // With one layer, Count() is 1, the first index past the top. The refusal changes no layer but
    // still costs one repaint.
    EXPECT_FALSE(Stack.DeleteLayer(Stack.Count()));
    EXPECT_EQ(Stack.Composite().PaintCount(), before + 1);
    // The only layer may be deleted too. The expected count is cumulative: one repaint for the
    // refusal and one for this deletion.
    EXPECT_TRUE(Stack.DeleteLayer(0));
    EXPECT_EQ(Stack.Composite().PaintCount(), before + 2);
}

TEST_F(LayerStackTest, AutoRepaintHoldsAndReleasesRepaints) {
    int before = Stack.Composite().PaintCount();
    FillArea(Layer(0).GetCanvas(), {0, 0, 2, 2}, Red);
    EXPECT_EQ(Stack.Composite().PaintCount(), before + 1) << "one repaint per change";

    // This baseline serves the rest of the test: it must hold through the redundant switch and all
    // the held changes, and rise by one only at the end.
    before = Stack.Composite().PaintCount();
    Stack.SetAutoRepaint(true);
    EXPECT_EQ(Stack.Composite().PaintCount(), before) << "switching on while on repaints nothing";

    Stack.SetAutoRepaint(false);
    // Three separate changes, a fill, a hiding and a clearing, are held here; with automatic
    // repaint on, the fill alone would already have raised the count.
    FillArea(Layer(0).GetCanvas(), {0, 0, 2, 2}, Blue);
    Layer(0).SetVisible(false);
    Layer(0).Clear();
    EXPECT_EQ(Stack.Composite().PaintCount(), before) << "nothing while off";
    Stack.SetAutoRepaint(true);
    EXPECT_EQ(Stack.Composite().PaintCount(), before + 1) << "exactly one when switched back on";
}

TEST_F(LayerStackTest, SetVisibleNotifiesOnlyRealChanges) {
    const int before = Stack.Composite().PaintCount();
    // The layer is visible from the start, so this sets the value it already has and must not cost
    // a repaint.
    Layer(0).SetVisible(true);
    EXPECT_EQ(Stack.Composite().PaintCount(), before);
    Layer(0).SetVisible(false);
    EXPECT_EQ(Stack.Composite().PaintCount(), before + 1);
}

// A layer list rebuilds itself from OnLayersChange alone, so it must hear of every change
// to the count, the visibility and the current layer, and of nothing else.
TEST_F(LayerStackTest, LayersChangeIsToldOnceForWhatAListShows) {
    Stack.AddLayer();
    Stack.AddLayer(); // three layers, current 0
    // Saved before the handler is set and before any row changes the stack, so that the last row
    // has a three-layer file to load.
    TMemoryStream threeLayers;
    SaveToStream(Stack, threeLayers);
    std::vector<std::string> heard;
    std::string step;
    // Each call appends an entry, so a second notification for one command would show up as a size
    // of 2 instead of passing unnoticed.
    Stack.OnLayersChange = [&] { heard.push_back(step); };
    struct Case {
        const char* name;
        std::function<void()> command;
        bool told;
    } cases[] = {
        {"pixels drawn in an edit",
         [&] {
             // The area is saved before the fill so that the step holds the old pixels; the next
             // row needs this step to undo.
             Stack.BeginEdit();
             Stack.SaveForUndo(Layer(0), {0, 0, 2, 2});
             FillArea(Layer(0).GetCanvas(), {0, 0, 2, 2}, Red);
             Stack.EndEdit();
         },
         false},
        {"undo of the pixels", [&] { Stack.Undo(); }, false},
        {"current layer chosen", [&] { Stack.SetItemIndex(2); }, true},
        {"the same layer again", [&] { Stack.SetItemIndex(2); }, false},
        {"hidden in an edit",
         [&] {
             // Visibility and current layer both change here, and either alone would be told.
             // Inside one edit they must add up to a single notification.
             Stack.BeginEdit();
             Layer(1).SetVisible(false);
             Stack.SetItemIndex(1);
             Stack.EndEdit();
         },
         true},
        {"an empty edit",
         [&] {
             // An edit that changed nothing must stay silent, so closing an edit is not in itself
             // a reason to notify.
             Stack.BeginEdit();
             Stack.EndEdit();
         },
         false},
        {"layer added", [&] { Stack.AddLayer(); }, true},
        {"undo of the addition", [&] { Stack.Undo(); }, true},
        {"redo of the addition", [&] { Stack.Redo(); }, true},
        {"layer deleted", [&] { Stack.DeleteLayer(0); }, true},
        {"a delete refused", [&] { Stack.DeleteLayer(9); }, false},
        {"a file of three layers loaded over two",
         [&] {
             // Saving left the stream's position at its end, and loading reads from the current
             // position.
             threeLayers.SetPosition(0);
             LoadFromStream(Stack, threeLayers);
         },
         true},
    };
    for (const Case& c : cases) {
        step = c.name;
        heard.clear();
        c.command();
        // A refused deletion must give 0 here although it does repaint the picture: repaints and
        // list notifications follow different rules.
        EXPECT_EQ(heard.size(), c.told ? 1u : 0u) << c.name;
    }
    // The handler refers to locals of this test, while the stack belongs to the fixture and
    // outlives them; a later call would use dead references.
    Stack.OnLayersChange = nullptr;
}

// The view shows only what the stack reports, so every repaint must name all it composed.
TEST_F(LayerStackTest, EachRepaintShowsWhatItComposed) {
    std::vector<TRect> shown;
    Stack.Composite().OnShow = [&shown](const TRect& area) { shown.push_back(area); };
    struct Case {
        const char* name;
        std::function<void()> action;
        // An empty list demands that OnShow isn't called at all; a call with an empty rectangle
        // would fail the comparison.
        std::vector<TRect> areas;
    };
    // The rows share one stack and build on each other's pixels, visibility and canvas size, so
    // their order matters.
    const std::vector<Case> cases = {
        {"a fill shows its rectangle",
         [&] {
             FillArea(Layer(0).GetCanvas(), {2, 3, 10, 8}, Red);
         },
         {{2, 3, 10, 8}}},
        {"a fill past the corner shows its part on the canvas",
         [&] {
             // Cut at the 40 x 30 edge, this fill leaves {35, 25, 40, 30}. With the first row's
             // {2, 3, 10, 8} the layer's pixels span {2, 3, 40, 30}, which is what hiding and
             // showing it must report.
             FillArea(Layer(0).GetCanvas(), {35, 25, 50, 40}, Red);
         },
         {{35, 25, 40, 30}}},
        {"hiding a layer shows where it has pixels",
         [&] { Layer(0).SetVisible(0); },
         {{2, 3, 40, 30}}},
        {"showing it again shows the same", [&] { Layer(0).SetVisible(1); }, {{2, 3, 40, 30}}},
        {"showing a layer without pixels shows nothing",
         [&] { Stack.WorkLayer().SetVisible(1); },
         {}},
        {"a stroke on the shown work layer shows its rectangle",
         [&] {
             // This relies on the row before having made the work layer visible; a hidden one
             // isn't drawn into the picture.
             FillArea(Stack.WorkLayer().GetCanvas(), {1, 1, 4, 6}, Blue);
         },
         {{1, 1, 4, 6}}},
        {"held changes show once, as their union",
         [&] {
             // The union of {5, 5, 8, 8} and {20, 2, 22, 4} takes the smallest left and top, 5 and
             // 2, and the largest right and bottom, 22 and 8. It also covers pixels that neither
             // fill touched.
             Stack.SetAutoRepaint(false);
             FillArea(Layer(0).GetCanvas(), {5, 5, 8, 8}, Red);
             FillArea(Layer(0).GetCanvas(), {20, 2, 22, 4}, Blue);
             Stack.SetAutoRepaint(true);
         },
         {{5, 2, 22, 8}}},
        {"a refused deletion shows everything", [&] { Stack.DeleteLayer(7); }, {{0, 0, 40, 30}}},
        {"a resize leaves the showing to the view", [&] { Stack.Frame().Resize(50, 45); }, {}},
        {"a change held over a shrinking resize shows all of it: the picture keeps its size",
         [&] {
             // The row before grew the picture to 50 x 45. Shrinking the canvas to 20 x 20 leaves
             // that size, so the held area must come out whole and not cut off at 20.
             Stack.SetAutoRepaint(false);
             FillArea(Layer(0).GetCanvas(), {10, 10, 30, 30}, Red);
             Stack.Frame().Resize(20, 20);
             Stack.SetAutoRepaint(true);
         },
         {{10, 10, 30, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the areas of the row before, so that the comparison sees this action's calls
        // alone, in order.
        shown.clear();
        c.action();
        EXPECT_EQ(shown, c.areas);
    }
    Stack.Composite().OnShow = nullptr;
}

TEST_F(LayerStackTest, CheckerboardShowsWhereEverythingIsTransparent) {
    // The squares are 4 pixels wide, silver where x / 4 + y / 4 is even: (12, 8) gives 3 + 2 = 5,
    // grey, and (39, 29) gives 9 + 7 = 16, silver.
    const struct {
        int x, y;
        TColor color;
    } cases[] = {{0, 0, clSilver}, {3, 3, clSilver}, {4, 0, clGray},  {0, 4, clGray},
                 {4, 4, clSilver}, {8, 8, clSilver}, {12, 8, clGray}, {39, 29, clSilver}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        EXPECT_EQ(Shown(c.x, c.y), c.color);
    }
    // The points above are written out by hand, so they also pin down the Checker rule that other
    // tests take as their expected backdrop.
    EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), Checker));
}

TEST_F(LayerStackTest, CompositesVisibleLayersBottomToTopSkippingTheKeyColour) {
    Stack.AddLayer();
    // The two squares overlap in {5, 5, 10, 10}, the only area where the drawing order can be
    // seen.
    const TRect lower{0, 0, 10, 10};
    const TRect upper{5, 5, 15, 15};
    FillArea(Layer(0).GetCanvas(), lower, Red);
    FillArea(Layer(1).GetCanvas(), upper, Blue);
    // The upper layer wins; the backdrop shows where both are transparent.
    EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), [&](int x, int y) {
        // The upper layer is asked first because it covers the lower: (7, 7) lies in both and is
        // blue, (2, 2) is red, and (12, 2) lies in neither.
        return Inside(x, y, upper) ? Blue : Inside(x, y, lower) ? Red : Checker(x, y);
    }));
    Layer(1).SetVisible(false);
    EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), [&](int x, int y) {
        return Inside(x, y, lower) ? Red : Checker(x, y);
    })) << "a hidden layer contributes nothing";
}

// The probe's pixels all differ, so a layer drawn shifted, flipped or with red and blue
// swapped shows.
TEST_F(LayerStackTest, LayerPixelsReachThePictureInPlace) {
    const auto probe = MakeProbe(40, 30);
    TTileCanvas& canvas = Layer(0).GetCanvas();
    // Source and target rectangles are equal, so the copy neither moves nor scales the probe.
    canvas.CopyRect(Stack.Frame().ClientRect(), probe->Canvas(), Stack.Frame().ClientRect());
    EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), Probe));
}

TEST_F(LayerStackTest, WorkLayerIsDrawnDirectlyAboveTheCurrentLayer) {
    Stack.AddLayer();
    Stack.AddLayer();
    Stack.SetItemIndex(1);
    TImageLayer& work = Stack.WorkLayer();
    // The three fills are nested so that two points suffice: (7, 7) is covered by layer 1 and the
    // work layer only, (2, 2) by layer 2 as well.
    FillArea(Layer(1).GetCanvas(), {0, 0, 10, 10}, Red);
    FillArea(Layer(2).GetCanvas(), {0, 0, 5, 5}, Blue);
    FillArea(work.GetCanvas(), {0, 0, 20, 20}, clWhite);
    EXPECT_EQ(Shown(7, 7), Red) << "hidden work layer not drawn";
    work.SetVisible(true);
    EXPECT_EQ(Shown(7, 7), clWhite) << "above the current layer";
    EXPECT_EQ(Shown(2, 2), Blue) << "below the layers above the current one";

    Layer(1).SetVisible(false);
    EXPECT_EQ(Shown(7, 7), clWhite) << "also when the current layer is hidden";

    // Deleting from the top keeps index 1 valid for the second call. Layer 0 then remains while
    // the current index is still 1, which names no layer.
    Stack.DeleteLayer(2);
    Stack.DeleteLayer(1);
    ASSERT_EQ(Stack.GetLayer(Stack.ItemIndex()), nullptr);
    // Layer 0 is empty and the work layer, though visible, has no current layer to lie above, so
    // the backdrop shows: 7 / 4 + 7 / 4 = 2 is even, silver.
    EXPECT_EQ(Shown(7, 7), clSilver) << "never when the index names no layer";
    Stack.Clear();
    EXPECT_EQ(Stack.Count(), 0);
    EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), Checker))
        << "an empty stack shows only the backdrop";
}

TEST_F(LayerStackTest, ClearRestoresTheBrush) {
    TTileCanvas& canvas = Layer(0).GetCanvas();
    // Red differs from both the fill's blue and the key colour, so a brush left over from either
    // operation would be noticed below.
    canvas.Brush.SetColor(Red);
    FillArea(canvas, {0, 0, 40, 30}, Blue);
    Layer(0).Clear();
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), clKeyColor));
    EXPECT_EQ(canvas.Brush.Color(), Red);
    EXPECT_EQ(canvas.Brush.Style(), bsSolid);
}

// The canvas is the top-left part of the picture: a smaller one leaves the rest as it is, in
// the layers and in the composite, a larger one grows every layer with transparent pixels.
TEST_F(LayerStackTest, ShrinkingTheCanvasLosesNothingAndGrowingItAddsTransparentPixels) {
    // This reference is used across all the resizes below, so a resize has to change the layer in
    // place and not replace it.
    TImageLayer& layer = Layer(0);
    const auto probe = MakeProbe(40, 30);
    layer.GetCanvas().CopyRect(Stack.Frame().ClientRect(), probe->Canvas(),
                               Stack.Frame().ClientRect());
    // A transparent copy onto the layer leaves its brush white; growing must not show it.
    Stack.WorkLayer().DrawTo(layer.GetCanvas(), Stack.Frame().ClientRect(),
                             Stack.Frame().ClientRect());

    Stack.Frame().Resize(10, 10);
    EXPECT_EQ(Stack.Frame().ClientRect(), (TRect{0, 0, 10, 10}));
    EXPECT_EQ(Stack.Composite().Picture().Width(), 40);
    EXPECT_EQ(Stack.Composite().Picture().Height(), 30);
    EXPECT_EQ(Stack.PictureRect(), (TRect{0, 0, 40, 30}));
    // Compares all 40 x 30 pixels although the canvas is 10 x 10, so those outside the canvas must
    // have survived as well.
    EXPECT_TRUE(PixelsAre(*layer.ToBitmap(), *probe));
    EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), Probe));

    Stack.Frame().Resize(40, 30);
    EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), Probe)) << "all of the picture shows again";

    Stack.Frame().Resize(50, 35);
    EXPECT_EQ(Stack.PictureRect(), (TRect{0, 0, 50, 35}));
    for (const TImageLayer* grown : {&layer, &Stack.WorkLayer()}) {
        EXPECT_EQ(grown->Width(), 50);
        EXPECT_EQ(grown->Height(), 35);
    }
    const TRect kept{0, 0, 40, 30};
    // Growth adds columns 40 to 49 and rows 30 to 34. They must hold the key colour in the layer,
    // and so show the checkerboard in the composite.
    EXPECT_TRUE(PixelsAre(*layer.ToBitmap(), [&](int x, int y) {
        return kept.Contains(x, y) ? Probe(x, y) : clKeyColor;
    }));
    EXPECT_TRUE(PixelsAre(*Stack.WorkLayer().ToBitmap(), clKeyColor));
    EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), [&](int x, int y) {
        return kept.Contains(x, y) ? Probe(x, y) : Checker(x, y);
    }));
}

} // namespace

namespace {

// While the picture is larger than the canvas, new layers take the picture's size, and
// adding, inserting and deleting keep every layer's hidden pixels and the shown picture.
TEST(LayerStackView, LayersChangedWhileThePictureIsLargerKeepItsSize) {
    TLayerStack stack;
    stack.Frame().Resize(30, 20);
    // The red area lies wholly outside the 12 x 8 canvas set next, so it survives only if the
    // hidden part of the picture is kept.
    FillArea(stack.GetLayer(0)->GetCanvas(), {20, 12, 30, 20}, Red);
    stack.Frame().Resize(12, 8);
    // The insertion moves the painted layer to index 1, between two new ones.
    ASSERT_TRUE(stack.InsertLayer(0));
    ASSERT_EQ(stack.AddLayer(), 2);
    for (int i = 0; i < stack.Count(); ++i)
        EXPECT_EQ(stack.GetLayer(i)->BoundsRect(), (TRect{0, 0, 30, 20})) << i;
    // Blue covers the whole picture, so red can show again only if the deletion recomposes the
    // part outside the canvas too.
    FillArea(stack.GetLayer(2)->GetCanvas(), {0, 0, 30, 20}, Blue);
    // The top layer goes first: after deleting layer 0, index 2 would name nothing. The painted
    // layer is left, at index 0.
    ASSERT_TRUE(stack.DeleteLayer(2));
    ASSERT_TRUE(stack.DeleteLayer(0));
    const auto kept = [](int x, int y) {
        return Inside(x, y, {20, 12, 30, 20}) ? Red : Checker(x, y);
    };
    EXPECT_TRUE(PixelsAre(stack.Composite().Picture(), kept));
    // The same expectation holds before and after the canvas grows back, since the picture was 30
    // x 20 throughout.
    stack.Frame().Resize(30, 20);
    EXPECT_TRUE(PixelsAre(stack.Composite().Picture(), kept));
}

} // namespace

namespace {

// A size no picture may have is refused before anything changes: the layers keep one size,
// automatic repaint is back on and the next change repaints as usual.
TEST(LayerStackView, ARefusedResizeLeavesTheStackWorking) {
    TLayerStack stack;
    stack.Frame().Resize(20, 10);
    stack.AddLayer();
    // Taken before the refused resize, so the later paints + 1 also proves that the refusal itself
    // repainted nothing.
    const int paints = stack.Composite().PaintCount();
    EXPECT_THROW(stack.Frame().Resize(20000, 20000), EOutOfMemory);
    EXPECT_TRUE(stack.AutoRepaint());
    EXPECT_EQ(stack.Frame().ClientRect(), (TRect{0, 0, 20, 10}));
    // The work layer is checked along with the listed ones, as a growth stopped halfway would
    // leave the sizes unequal.
    for (const TImageLayer* layer : {stack.GetLayer(0), stack.GetLayer(1), &stack.WorkLayer()})
        EXPECT_EQ(layer->BoundsRect(), (TRect{0, 0, 20, 10}));
    FillArea(stack.GetLayer(1)->GetCanvas(), {2, 2, 5, 5}, Red);
    EXPECT_EQ(stack.Composite().PaintCount(), paints + 1);
    EXPECT_EQ(stack.Composite().Picture().GetPixel(3, 3), Red);
}

} // namespace

namespace {

// A refused growth is told once; a load starts that anew, so a growth refused after it is
// told again.
TEST(LayerStackView, AGrowthRefusedAfterALoadIsToldAgain) {
    TLayerStack stack;
    stack.Frame().Resize(40, 30);
    int refusals = 0;
    // The stack is declared first and so destroyed after the counter, but nothing resizes it once
    // the loop is done.
    stack.Frame().OnGrowRefused = [&refusals] { ++refusals; };
    // The record is 20 x 10, smaller than the canvas, so the loaded layer ends up at 40 x 30 and
    // both passes start from the same size.
    TMemoryStream file(LayerFileBytes(1, {LayerRecord(1, PictureBytes(*MakeProbe(20, 10)))}));
    // Exactly what loading one layer at the canvas's 40 x 30 needs (rows of 120 bytes);
    // growing one layer and the work layer to 60 x 40 needs twice as much.
    const TMemoryBudget budget(120 * 30);
    // Each pass asks for two growths and both are refused, but only the first may be told: the
    // count is 1 after the first pass and 2 after the second.
    for (int told : {1, 2}) {
        stack.Frame().Resize(60, 40);
        stack.Frame().Resize(70, 45);
        EXPECT_EQ(refusals, told);
        EXPECT_EQ(stack.PictureRect(), (TRect{0, 0, 40, 30}));
        file.SetPosition(0);
        LoadFromStream(stack, file);
        // The load must not count as a refusal itself; it only makes the next refused growth be
        // told.
        EXPECT_EQ(refusals, told);
    }
}

} // namespace
