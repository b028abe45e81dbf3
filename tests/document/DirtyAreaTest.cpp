// Composing only what changed, and composing the work layer's strokes from the parts below
// and above it, must leave the picture a composition from scratch gives, after every change.
// So must composing only where a layer has pixels and starting each tile at its topmost
// opaque layer, over pictures of several tiles.

#include "document/LayerStack.h"
#include "document/LayerStackFile.h"

#include "Composition.h"
#include "FileBytes.h"
#include "PixelAssert.h"
#include "platform/Stream.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Six different flat colours, so that an area left stale or composed in the wrong layer order
// comes out as different pixels in the comparison.
constexpr TColor Red = RGB(220, 30, 10);
constexpr TColor Green = RGB(30, 160, 40);
constexpr TColor Blue = RGB(20, 40, 230);
constexpr TColor Yellow = RGB(230, 220, 20);
constexpr TColor Olive = RGB(40, 50, 60);
constexpr TColor Purple = RGB(120, 30, 140);

// One fixture per test: the steps share this stack and change it in place, so each step starts
// from the picture the step before it left.
class DirtyAreaTest : public ::testing::Test {
protected:
    // Stripes on layer 0, a probe block on layer 1 (current), a block on layer 2.
    void SetUp() override {
        // The size is set before any drawing because All() and the coordinates below refer to this
        // 60 x 40 picture. The stack already has layer 0, so two calls to AddLayer give the
        // indices 0 to 2 used here.
        Stack.Frame().Resize(60, 40);
        Stack.AddLayer();
        Stack.AddLayer();
        Stack.SetItemIndex(1);
        // Eight stripes start at x = 0, 8, ... 56, each 4 columns wide with 4 open columns after
        // it. Red is 4 * x, at most 224, so the cast loses nothing and each stripe has its own
        // colour.
        for (int x = 0; x < 60; x += 8)
            FillArea(Layer(0).GetCanvas(), {x, 0, x + 4, 40}, RGB(std::uint8_t(4 * x), 90, 200));
        // Source and target rectangles are equal, so the probe's pixels keep their coordinates.
        // The 30 x 25 block overlaps the blue one in columns 30 to 39 and rows 20 to 29, where
        // layer order shows.
        const auto probe = MakeProbe(60, 40);
        Layer(1).GetCanvas().CopyRect({10, 5, 40, 30}, probe->Canvas(), {10, 5, 40, 30});
        FillArea(Layer(2).GetCanvas(), {30, 20, 55, 38}, Blue);
    }

    // Looks the layer up at the moment of the call. After an insertion or deletion the same index
    // can mean another layer, so the steps ask again instead of keeping references.
    TImageLayer& Layer(int index) { return *Stack.GetLayer(index); }
    TImageLayer& Work() { return Stack.WorkLayer(); }
    // Reads the frame's present size, so a step that runs after a resize covers the new canvas.
    TRect All() const { return Stack.Frame().ClientRect(); }

    // Redraws the work layer with repaints held, as a rubber band does on every move.
    void HeldOnWork(const std::function<void(TImageLayer&)>& draw) {
        // Drawing done while repaints are off is gathered up: switching them on again gives the
        // single repaint the steps expect, and that repaint must cover the areas of both the
        // erasing and the new drawing.
        Stack.SetAutoRepaint(false);
        draw(Work());
        Stack.SetAutoRepaint(true);
    }

    TLayerStack Stack;
};

// One change to a stack. The name labels failures, the action makes the change, and repaints is
// the exact amount by which the composite's PaintCount must grow, so a needless repaint fails as
// surely as a missing one.
struct Step {
    const char* name;
    std::function<void()> action;
    int repaints;
};

// The order of the table matters: later steps rely on the layers, visibility and canvas size left
// by earlier ones. The lambdas capture the fixture by reference and look layers up when they run,
// not when the table is built.
TEST_F(DirtyAreaTest, EveryChangeLeavesWhatAFullCompositionGives) {
    const std::vector<Step> steps = {
        {"a fill on the bottom layer",
         [&] {
             FillArea(Layer(0).GetCanvas(), {0, 10, 25, 20}, Red);
         },
         1},
        {"the top layer hidden", [&] { Layer(2).SetVisible(0); }, 1},
        {"the top layer shown again", [&] { Layer(2).SetVisible(1); }, 1},
        {"the work layer shown", [&] { Work().SetVisible(1); }, 1},
        {"a stroke on the work layer",
         [&] {
             FillArea(Work().GetCanvas(), {5, 5, 50, 12}, clWhite);
         },
         1},
        {"a figure on the work layer redrawn elsewhere",
         [&] {
             // The old figure lies in rows 5 to 11 and the new one in rows 15 to 34. Refreshing
             // just the new area would leave the white stroke standing in the picture.
             HeldOnWork([](TImageLayer& work) {
                 work.ClearRect({5, 5, 50, 12});
                 FillArea(work.GetCanvas(), {20, 15, 45, 35}, Green);
             });
         },
         1},
        {"a change above the current layer while the work layer shows",
         [&] {
             // The work layer is showing, so what is composed from above the current layer has to
             // be renewed here; the next step asks the same of the part below.
             FillArea(Layer(2).GetCanvas(), {0, 0, 60, 8}, Yellow);
         },
         1},
        {"a change below the current layer while the work layer shows",
         [&] {
             FillArea(Layer(0).GetCanvas(), {40, 0, 60, 40}, Olive);
         },
         1},
        {"the current layer hidden while the work layer shows", [&] { Layer(1).SetVisible(0); }, 1},
        {"another current layer, then a stroke over everything",
         [&] {
             // Moving the current layer from 1 to 2 changes which layers count as below and above
             // the work layer. The one repaint expected is that of the held drawing, so parts
             // composed for the old index must not be used in it.
             Stack.SetItemIndex(2);
             HeldOnWork([&](TImageLayer& work) {
                 // Filling the 60 x 40 canvas and clearing {10, 10, 50, 30} leaves a white frame
                 // 10 pixels wide on each side, with the layers showing through the middle.
                 FillArea(work.GetCanvas(), All(), clWhite);
                 work.ClearRect({10, 10, 50, 30});
             });
         },
         1},
        {"a layer added on top and drawn on",
         [&] {
             // A fill counts as one repaint, as in the first step, so the expected total of one
             // means that adding the empty layer causes none.
             Stack.AddLayer();
             FillArea(Layer(3).GetCanvas(), {0, 30, 60, 40}, Purple);
         },
         1},
        {"a layer inserted at the bottom and drawn on",
         [&] {
             // The insertion moves the existing layers up by one, so Layer(0) on the next line is
             // the new one. Its red shows wherever the layers above are open.
             Stack.InsertLayer(0);
             FillArea(Layer(0).GetCanvas(), All(), Red);
         },
         1},
        {"the work layer committed, hidden and cleared",
         [&] {
             Stack.SetAutoRepaint(false);
             // The strokes are copied to the current layer before Clear wipes them. With repaints
             // held, copying, hiding and clearing reach the composite as one change, with no
             // repaint of a half-finished state.
             Work().DrawTo(Layer(Stack.ItemIndex()).GetCanvas(), All(), All());
             Work().SetVisible(0);
             Work().Clear();
             Stack.SetAutoRepaint(true);
         },
         1},
        {"a layer deleted", [&] { Stack.DeleteLayer(1); }, 1},
        {"the canvas shrunk", [&] { Stack.Frame().Resize(35, 25); }, 1},
        {"the canvas grown", [&] { Stack.Frame().Resize(70, 50); }, 1},
        {"a layer file loaded",
         [&] {
             // The canvas is 70 x 50 at this point: the first picture is narrower than it and the
             // second, at 80 columns, wider, so the load is tried with layers that do not match
             // the old size.
             TMemoryStream file(LayerFileBytes(
                 2, {LayerRecord(1, PictureBytes(*MakeProbe(30, 20))),
                     LayerRecord(1, PictureBytes(*MakePicture(80, 10, Solid(Olive))))}));
             LoadFromStream(Stack, file);
         },
         1},
        {"every layer deleted, one by one", [&] { Stack.Clear(); }, 2},
    };
    // Checks the starting picture first, so a fault in the setup is not blamed on the first step.
    ASSERT_TRUE(PixelsAre(Stack.Composite().Picture(), *ComposedFromScratch(Stack)));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = Stack.Composite().PaintCount();
        step.action();
        // EXPECT rather than ASSERT lets the remaining steps run after a failure. Since the steps
        // build on one another, the first failure reported is the one to look at.
        EXPECT_EQ(Stack.Composite().PaintCount() - before, step.repaints);
        EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), *ComposedFromScratch(Stack)));
    }
}

// Steps run in order, each checked against a composition from scratch and its repaints.
void RunSteps(TLayerStack& stack, const std::vector<Step>& steps) {
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves just this function,
    // not the test that called it.
    ASSERT_TRUE(PixelsAre(stack.Composite().Picture(), *ComposedFromScratch(stack)));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The count is read anew for each step, so a wrong count in one step does not carry over
        // into the next.
        const int before = stack.Composite().PaintCount();
        step.action();
        EXPECT_EQ(stack.Composite().PaintCount() - before, step.repaints);
        EXPECT_TRUE(PixelsAre(stack.Composite().Picture(), *ComposedFromScratch(stack)));
    }
}

// A picture of several opacity tiles, cut mid-tile at the right and bottom: an opaque
// probe at the bottom, a small drawing across a tile corner on the current layer, an empty
// layer, and an opaque block on top holding whole tiles.
class LayerActionTest : public ::testing::Test {
protected:
    // Two whole tile columns plus 44 pixels, and below, two whole rows plus 22, so the last column
    // and row are partly outside the picture.
    static constexpr int W = 2 * TImageLayer::TileWidth + 44;
    static constexpr int H = 2 * TImageLayer::TileHeight + 22;
    // Spans 15 columns and 10 rows before the corner of the first tile and 25 columns and 20 rows
    // after it, so a small drawing puts pixels into the tiles on both sides of each border.
    static constexpr TRect Drawing{TImageLayer::TileWidth - 15, TImageLayer::TileHeight - 10,
                                   TImageLayer::TileWidth + 25, TImageLayer::TileHeight + 20};
    // Runs from 28 columns before tile column 1 to W - 10, which is 34 columns past its end, and
    // likewise beyond both ends of tile row 1. That covers the tile at column 1, row 1 whole and
    // its neighbours in part.
    static constexpr TRect Block{TImageLayer::TileWidth - 28, TImageLayer::TileHeight / 2, W - 10,
                                 H - 8};
    // Inside the block's whole tile at column 1, row 1.
    static constexpr TRect Hole{TImageLayer::TileWidth + 2, TImageLayer::TileHeight + 2,
                                TImageLayer::TileWidth + 22, TImageLayer::TileHeight + 12};
    static constexpr TRect FirstTile{0, 0, TImageLayer::TileWidth, TImageLayer::TileHeight};
    // The picture's size grown within its cut right and bottom tiles, so the tile grid keeps
    // its shape and only what is known of those tiles can tell that they changed.
    static constexpr int GrownW = W + 10;
    static constexpr int GrownH = H + 4;
    // Dividing after adding TileWidth - 1 rounds up and so counts tile columns. Growing by 10
    // takes the columns past the second whole tile from 44 to 54, which must not start another
    // tile; the rows go from 22 to 26.
    static_assert((GrownW + TImageLayer::TileWidth - 1) / TImageLayer::TileWidth ==
                  (W + TImageLayer::TileWidth - 1) / TImageLayer::TileWidth);
    static_assert((GrownH + TImageLayer::TileHeight - 1) / TImageLayer::TileHeight ==
                  (H + TImageLayer::TileHeight - 1) / TImageLayer::TileHeight);

    void SetUp() override {
        Stack.Frame().Resize(W, H);
        // With the layer the stack starts with, this makes indices 0 to 3. Layer 2 stays empty on
        // purpose for the steps that hide, fill and drop on it.
        for (int i = 0; i < 3; ++i)
            Stack.AddLayer();
        Stack.SetItemIndex(1);
        const auto probe = MakeProbe(W, H);
        Layer(0).GetCanvas().CopyRect(All(), probe->Canvas(), All());
        FillArea(Layer(1).GetCanvas(), Drawing, Red);
        FillArea(Layer(3).GetCanvas(), Block, Blue);
        // Forgets the steps made by the setup, so the undos in the table reach back to changes of
        // the table alone.
        Stack.History().Clear();
    }

    TImageLayer& Layer(int index) { return *Stack.GetLayer(index); }
    TImageLayer& Work() { return Stack.WorkLayer(); }
    TRect All() const { return Stack.Frame().ClientRect(); }

    // A piece with a transparent corner pasted onto layer as one step, as a drop does.
    void Drop(int layer, const TRect& where) {
        // The piece has the size of the target, so it is pasted unscaled. Red wraps past 255, for
        // example 5 * 52 = 260 gives 4, which does no harm because a varied pattern is all that is
        // wanted.
        const auto piece = MakePicture(int(where.Width()), int(where.Height()), [](int x, int y) {
            return x < 6 && y < 6 ? clKeyColor : RGB(std::uint8_t(5 * x), 200, std::uint8_t(3 * y));
        });
        Stack.BeginEdit();
        // The old pixels must be saved before the paste overwrites them, and inside the edit, so
        // that one undo brings them back. The edit also joins saving and pasting into one repaint.
        Stack.SaveForUndo(Layer(layer), where);
        Layer(layer).GetCanvas().BrushCopy(where, *piece, piece->BoundsRect(), clKeyColor);
        Stack.EndEdit();
    }

    TLayerStack Stack;
};

TEST_F(LayerActionTest, EveryLayerActionLeavesWhatAFullCompositionGives) {
    const std::vector<Step> steps = {
        {"an empty layer hidden", [&] { Layer(2).SetVisible(0); }, 1},
        {"an empty layer shown", [&] { Layer(2).SetVisible(1); }, 1},
        {"a small drawing hidden", [&] { Layer(1).SetVisible(0); }, 1},
        {"a small drawing shown", [&] { Layer(1).SetVisible(1); }, 1},
        {"the opaque top block hidden", [&] { Layer(3).SetVisible(0); }, 1},
        {"the opaque top block shown", [&] { Layer(3).SetVisible(1); }, 1},
        {"the opaque bottom layer hidden", [&] { Layer(0).SetVisible(0); }, 1},
        {"the opaque bottom layer shown", [&] { Layer(0).SetVisible(1); }, 1},
        {"a hole erased in an opaque tile of the block",
         [&] { FillArea(Layer(3).GetCanvas(), Hole, clKeyColor); }, 1},
        {"the hole painted over again", [&] { FillArea(Layer(3).GetCanvas(), Hole, Green); }, 1},
        {"a whole tile of the empty layer filled in one step, composed as opaque",
         [&] {
             // A whole tile goes from empty to opaque as a recorded step. The undo and redo that
             // follow must switch the tile between open and opaque again, or layers below it would
             // be wrongly skipped or drawn.
             Stack.BeginEdit();
             Stack.SaveForUndo(Layer(2), FirstTile);
             FillArea(Layer(2).GetCanvas(), FirstTile, Purple);
             Stack.EndEdit();
         },
         1},
        {"the fill undone, the tile open again", [&] { Stack.Undo(); }, 1},
        {"the fill redone", [&] { Stack.Redo(); }, 1},
        {"the fill undone once more", [&] { Stack.Undo(); }, 1},
        {"the block erased whole, its bound now stale",
         [&] { FillArea(Layer(3).GetCanvas(), Block, clKeyColor); }, 1},
        {"the erased block hidden", [&] { Layer(3).SetVisible(0); }, 1},
        {"the hidden layer drawn on beside its stale bound",
         [&] {
             // The layer is hidden, yet its pixels change and one repaint is expected. What is
             // known of where it has pixels must grow now, or showing it later would miss this
             // area.
             FillArea(Layer(3).GetCanvas(), {5, H / 2, 60, H}, Yellow);
         },
         1},
        {"the erased block shown", [&] { Layer(3).SetVisible(1); }, 1},
        {"the top part of the layer cleared",
         [&] {
             // Clears down to six rows below H / 2, where the yellow area began, so its lower rows
             // remain and the layer is not empty when hidden and shown next.
             Layer(3).ClearRect({0, 0, W, H / 2 + 6});
         },
         1},
        {"the cleared layer hidden", [&] { Layer(3).SetVisible(0); }, 1},
        {"the cleared layer shown", [&] { Layer(3).SetVisible(1); }, 1},
        {"its left part cleared and the layer hidden",
         [&] {
             // Cuts the yellow area from columns 5 to 59 down to 30 to 59. Repaints are not held,
             // so clearing and hiding count one each.
             Layer(3).ClearRect({0, 0, 30, H});
             Layer(3).SetVisible(0);
         },
         2},
        {"the layer shown again", [&] { Layer(3).SetVisible(1); }, 1},
        {"a piece dropped onto the bottom layer",
         [&] {
             Drop(0, {60, 5, W / 2, H - 4});
         },
         1},
        {"the drop undone", [&] { Stack.Undo(); }, 1},
        {"the drop redone", [&] { Stack.Redo(); }, 1},
        {"a piece dropped past the canvas onto the empty layer",
         [&] {
             // The piece is 60 x 40 but just its top-left 30 x 20 falls inside the picture,
             // including the transparent 6 x 6 corner. Saving and pasting must both cope with a
             // rectangle that passes the edge.
             Drop(2, {W - 30, H - 20, W + 30, H + 20});
         },
         1},
        {"every layer made opaque",
         [&] {
             // Three full fills would count three repaints, so they are held together as one. The
             // reds 60, 120 and 180 tell which layer is on top when the next steps hide some of
             // them.
             Stack.SetAutoRepaint(false);
             for (int i = 1; i < 4; ++i)
                 FillArea(Layer(i).GetCanvas(), All(), RGB(std::uint8_t(60 * i), 90, 30));
             Stack.SetAutoRepaint(true);
         },
         1},
        {"the top opaque layer hidden", [&] { Layer(3).SetVisible(0); }, 1},
        {"the current opaque layer hidden", [&] { Layer(1).SetVisible(0); }, 1},
        {"a stroke on the work layer over the opaque stack",
         [&] {
             // Showing the work layer and drawing on it are separate changes here, hence two
             // repaints. The opaque layers 1 and 3 are hidden, so the stroke is composed over
             // layer 2.
             Work().SetVisible(1);
             FillArea(Work().GetCanvas(), {20, 4, W / 2, H - 6}, Olive);
         },
         2},
        {"the top opaque layer shown while the work layer shows", [&] { Layer(3).SetVisible(1); },
         1},
        {"the current layer shown while the work layer shows", [&] { Layer(1).SetVisible(1); }, 1},
        {"a layer below the current one deleted while the work layer shows",
         [&] { Stack.DeleteLayer(0); }, 1},
        {"the deletion undone", [&] { Stack.Undo(); }, 1},
        {"the work layer hidden and cleared",
         [&] {
             Stack.SetAutoRepaint(false);
             Work().SetVisible(0);
             Work().Clear();
             Stack.SetAutoRepaint(true);
         },
         1},
        {"the top layer cleared in an edit",
         [&] {
             Stack.BeginEdit();
             // Clear drops the layer's pixels, so the whole layer is saved first; the next step's
             // undo must make its tiles opaque again.
             Stack.SaveForUndo(Layer(3), All());
             Layer(3).Clear();
             Stack.EndEdit();
         },
         1},
        {"the clearing undone", [&] { Stack.Undo(); }, 1},
        {"a layer inserted at the bottom and drawn on",
         [&] {
             Stack.InsertLayer(0);
             // Covers the upper half alone. When the opaque layer above is deleted in the next
             // step, the open lower half of this one comes to matter.
             FillArea(Layer(0).GetCanvas(), {0, 0, W, H / 2}, Purple);
         },
         1},
        {"the opaque layer above it deleted", [&] { Stack.DeleteLayer(1); }, 1},
        {"the top layer deleted", [&] { Stack.DeleteLayer(Stack.Count() - 1); }, 1},
        {"the deletion undone and redone", [&] { Stack.Undo() && Stack.Redo(); }, 2},
        {"the top layer filled whole, its cut edge tiles composed as opaque",
         [&] { FillArea(Layer(Stack.Count() - 1).GetCanvas(), All(), Olive); }, 1},
        {"a layer filled whole deleted, the picture grown within its tiles, the deletion undone",
         [&] {
             // The fill ends at W x H. After the growth the same tiles reach 10 columns and 4 rows
             // further, so edge tiles that were covered whole no longer are when the layer
             // returns. The four calls count one repaint each.
             FillArea(Layer(1).GetCanvas(), All(), Purple);
             Stack.DeleteLayer(1);
             Stack.Frame().Resize(GrownW, GrownH);
             Stack.Undo();
         },
         4},
        {"a layer added on top, drawn on and hidden",
         [&] {
             Stack.AddLayer();
             FillArea(Layer(Stack.Count() - 1).GetCanvas(), {150, 3, 170, H - 2}, Green);
             Layer(Stack.Count() - 1).SetVisible(0);
         },
         2},
        {"the canvas grown, then the hidden layer shown",
         [&] {
             // The layer is hidden while the canvas grows by 140 columns and 70 rows, so what is
             // known of its pixels must fit the new tile grid by the time it is shown.
             Stack.Frame().Resize(W + 140, H + 70);
             Layer(Stack.Count() - 1).SetVisible(1);
         },
         2},
        {"the top layer filled, written over directly and the stack repainted",
         [&] {
             TImageLayer& top = Layer(Stack.Count() - 1);
             FillArea(top.GetCanvas(), All(), Olive);
             // PutPixel brings no repaint of its own: the two expected are those of the fill and
             // of Repaint. Where x + y divides by 3, as at (40, 5), a hole is punched into a layer
             // that was opaque a moment ago.
             for (int y = 5; y < All().Bottom - 5; ++y)
                 for (int x = 40; x < All().Right - 40; ++x)
                     top.PutPixel(x, y, (x + y) % 3 != 0 ? Green : clKeyColor);
             // The direct writes become known to the composite here, so this call must also find
             // that tiles taken as opaque now have holes.
             Stack.Repaint();
         },
         2},
        {"that layer hidden", [&] { Layer(Stack.Count() - 1).SetVisible(0); }, 1},
        {"an empty layer written directly and the stack repainted",
         [&] {
             Stack.AddLayer();
             // Writes 400 pixels into a layer that held none. The one repaint expected is the
             // Repaint below, which must not pass the layer over as still empty.
             for (int y = 10; y < 30; ++y)
                 for (int x = 10; x < 30; ++x)
                     Layer(Stack.Count() - 1).PutPixel(x, y, Red);
             Stack.Repaint();
         },
         1},
        {"that layer hidden", [&] { Layer(Stack.Count() - 1).SetVisible(0); }, 1},
        {"a layer file loaded, then each layer hidden and shown",
         [&] {
             // Blue fills just columns 41 to 59 and rows 31 to 49, so most of this layer is open
             // and its pixels lie away from its corner at (0, 0).
             const auto small = MakePicture(
                 60, 50, [](int x, int y) { return x > 40 && y > 30 ? Blue : clKeyColor; });
             TMemoryStream file(LayerFileBytes(
                 3, {LayerRecord(1, PictureBytes(*MakeProbe(W, H))),
                     LayerRecord(1, PictureBytes(*small)),
                     LayerRecord(1, PictureBytes(*MakePicture(W, 30, Solid(Olive))))}));
             LoadFromStream(Stack, file);
             // Loading counts one repaint, and hiding and showing three layers six more, which
             // makes the seven expected.
             for (int i = 0; i < Stack.Count(); ++i) {
                 Layer(i).SetVisible(0);
                 // Compares inside the loop because RunSteps looks at the picture after the whole
                 // action, when the layers are visible again and a fault while one was hidden
                 // would be gone.
                 EXPECT_TRUE(PixelsAre(Stack.Composite().Picture(), *ComposedFromScratch(Stack)))
                     << i;
                 Layer(i).SetVisible(1);
             }
         },
         7},
    };
    RunSteps(Stack, steps);
}

} // namespace
