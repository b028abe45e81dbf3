// Undo and redo of the layer document: every kind of step restores every layer's pixels,
// the visibilities, the layer order and the current index; a step keeps only what changed;
// the budget drops the oldest steps; a load starts a new history; a step that raises leaves
// everything as it was.

#include "Composition.h"
#include "Pictures.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "document/LayerStack.h"
#include "document/LayerStackFile.h"
#include "platform/Errors.h"
#include "platform/OutOfMemoryFault.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int W = 40;
constexpr int H = 30;

// Everything undo must bring back.
struct TState {
    std::vector<std::vector<TColor>> Pixels;
    std::vector<std::uint8_t> Visible;
    int ItemIndex = 0;
    friend bool operator==(const TState&, const TState&) = default;
};

TState StateOf(const TLayerStack& stack) {
    TState state;
    for (int i = 0; i < stack.Count(); ++i) {
        state.Pixels.push_back(PixelsOf(*stack.GetLayer(i)->ToBitmap()));
        state.Visible.push_back(stack.GetLayer(i)->VisibleByte());
    }
    state.ItemIndex = stack.ItemIndex();
    return state;
}

// Three layers with overlapping opaque bands, layer 1 current, and no history yet.
std::unique_ptr<TLayerStack> ThreeLayers() {
    auto stack = std::make_unique<TLayerStack>();
    stack->Frame().Resize(W, H);
    stack->AddLayer();
    stack->AddLayer();
    for (int i = 0; i < 3; ++i)
        FillArea(stack->GetLayer(i)->GetCanvas(), {i * 5, i * 4, 20 + i * 5, 15 + i * 4},
                 RGB(std::uint8_t(40 * i + 10), 90, 200));
    stack->SetItemIndex(1);
    stack->History().Clear();
    return stack;
}

// A drawing step as the tools make one: the area kept, then drawn on.
void Draw(TLayerStack& stack, int layer, const TRect& rect, TColor colour) {
    stack.BeginEdit();
    stack.SaveForUndo(*stack.GetLayer(layer), rect);
    FillArea(stack.GetLayer(layer)->GetCanvas(), rect, colour);
    stack.EndEdit();
}

struct TAction {
    const char* Name;
    // Brings the stack to where the action starts; not part of the step.
    std::function<void(TLayerStack&)> Prepare;
    std::function<void(TLayerStack&)> Do;
};

} // namespace

TEST(History, EachKindOfStepUndoesAndRedoesExactly) {
    const auto nothing = [](TLayerStack&) {};
    const std::vector<TAction> actions{
        {"drawing", nothing,
         [](TLayerStack& s) {
             Draw(s, 1, {3, 2, 30, 25}, clBlack);
         }},
        {"insert below the current layer", nothing, [](TLayerStack& s) { s.InsertLayer(1); }},
        {"add", nothing, [](TLayerStack& s) { s.AddLayer(); }},
        {"delete the current top layer", [](TLayerStack& s) { s.SetItemIndex(2); },
         [](TLayerStack& s) {
             s.BeginEdit();
             s.DeleteLayer(2);
             s.SetItemIndex(1);
             s.EndEdit();
         }},
        {"delete a hidden layer", [](TLayerStack& s) { s.GetLayer(0)->SetVisible(0); },
         [](TLayerStack& s) { s.DeleteLayer(0); }},
        {"visibilities", nothing,
         [](TLayerStack& s) {
             s.BeginEdit();
             s.GetLayer(0)->SetVisible(0);
             s.GetLayer(2)->SetVisible(2);
             s.EndEdit();
         }},
        {"clear", nothing, [](TLayerStack& s) { s.Clear(); }},
        {"cut pixel by pixel", nothing,
         [](TLayerStack& s) {
             s.BeginEdit();
             s.SaveForUndo(*s.GetLayer(1), {0, 0, W, H});
             for (int x = 6; x < 12; ++x)
                 s.GetLayer(1)->GetCanvas().SetPixels(x, 7, clKeyColor);
             s.EndEdit();
         }},
    };
    for (const TAction& action : actions) {
        SCOPED_TRACE(action.Name);
        auto stack = ThreeLayers();
        action.Prepare(*stack);
        stack->History().Clear();
        const TState before = StateOf(*stack);
        action.Do(*stack);
        const TState after = StateOf(*stack);
        ASSERT_NE(before, after);
        ASSERT_TRUE(stack->Undo());
        EXPECT_EQ(StateOf(*stack), before);
        EXPECT_FALSE(stack->CanUndo()) << "one user action is one step";
        EXPECT_TRUE(PixelsAre(stack->Composite().Picture(), *ComposedFromScratch(*stack)));
        ASSERT_TRUE(stack->Redo());
        EXPECT_EQ(StateOf(*stack), after);
        EXPECT_TRUE(PixelsAre(stack->Composite().Picture(), *ComposedFromScratch(*stack)));
        ASSERT_TRUE(stack->Undo());
        EXPECT_EQ(StateOf(*stack), before);
    }
}

// Steps on top of each other come back in order, and a new step drops what was undone.
TEST(History, StepsUndoInOrderAndANewStepDropsTheRedo) {
    auto stack = ThreeLayers();
    std::vector<TState> states{StateOf(*stack)};
    Draw(*stack, 1, {0, 0, 10, 10}, clBlack);
    states.push_back(StateOf(*stack));
    stack->DeleteLayer(0);
    states.push_back(StateOf(*stack));
    Draw(*stack, 0, {5, 5, 25, 12}, clWhite);
    states.push_back(StateOf(*stack));
    for (int i = 3; i > 0; --i) {
        ASSERT_TRUE(stack->Undo());
        EXPECT_EQ(StateOf(*stack), states[std::size_t(i - 1)]) << "after undoing step " << i;
    }
    EXPECT_FALSE(stack->Undo());
    ASSERT_TRUE(stack->Redo());
    Draw(*stack, 2, {1, 1, 3, 3}, clBlack);
    EXPECT_FALSE(stack->CanRedo());
}

// Only the changed pixels are kept: a 100 x 100 drawing on a large layer costs about its own
// bytes, and one that changes nothing is no step at all.
TEST(History, AStepKeepsOnlyWhatChanged) {
    TLayerStack stack;
    stack.Frame().Resize(1000, 800);
    stack.History().Clear();
    stack.BeginEdit();
    stack.SaveForUndo(*stack.GetLayer(0), stack.Frame().ClientRect());
    FillArea(stack.GetLayer(0)->GetCanvas(), {300, 200, 400, 300}, clBlack);
    stack.EndEdit();
    const std::size_t pixels = 100 * 100 * 3;
    EXPECT_GE(stack.History().Bytes(), pixels);
    EXPECT_LE(stack.History().Bytes(), pixels + 1024);

    Draw(stack, 0, {300, 200, 400, 300}, clBlack);
    EXPECT_EQ(stack.History().Count(), 1u) << "drawing what is already there changes nothing";
}

// Undo and redo each compose once, and only the area the step changed.
TEST(History, UndoRepaintsOnceOnlyWhatChanged) {
    auto stack = ThreeLayers();
    Draw(*stack, 1, {3, 4, 9, 8}, clBlack);
    std::vector<TRect> shown;
    stack->Composite().OnShow = [&shown](const TRect& area) { shown.push_back(area); };
    const int paints = stack->Composite().PaintCount();
    ASSERT_TRUE(stack->Undo());
    ASSERT_TRUE(stack->Redo());
    EXPECT_EQ(stack->Composite().PaintCount(), paints + 2);
    ASSERT_EQ(shown.size(), 2u);
    for (const TRect& area : shown)
        EXPECT_EQ(area, (TRect{3, 4, 9, 8}));
}

// The oldest steps go when the budget is exceeded; the picture itself never loses a pixel.
TEST(History, TheBudgetDropsTheOldestSteps) {
    auto stack = ThreeLayers();
    Draw(*stack, 1, {0, 0, 10, 10}, RGB(9, 1, 2));
    const std::size_t step = stack->History().Bytes();
    stack->History().SetBudget(3 * step + step / 2);
    for (int i = 1; i < 6; ++i)
        Draw(*stack, 1, {i * 5, 0, i * 5 + 10, 10}, RGB(std::uint8_t(i), 1, 2));
    const TState drawn = StateOf(*stack);
    EXPECT_EQ(stack->History().Count(), 3u);
    EXPECT_LE(stack->History().Bytes(), stack->History().Budget());
    int undone = 0;
    while (stack->Undo())
        ++undone;
    EXPECT_EQ(undone, 3);
    while (stack->Redo()) {
    }
    EXPECT_EQ(StateOf(*stack), drawn);

    // A step larger than the whole budget is done but cannot be undone, and nothing older
    // can be undone past it.
    stack->History().SetBudget(step);
    Draw(*stack, 0, {0, 0, 30, 30}, clWhite);
    EXPECT_FALSE(stack->CanUndo());
    EXPECT_EQ(stack->GetLayer(0)->Pixel(29, 29), clWhite);
}

// Modified follows the saved state through edits, undo and redo; a load starts anew.
TEST(History, ModifiedFollowsTheSavedStateAndALoadStartsAfresh) {
    TTempFolder folder;
    const std::string file = folder.Path("a.ilf");
    auto stack = ThreeLayers();
    EXPECT_TRUE(stack->Modified()) << "layers were added since the start";
    SaveToFile(*stack, file);
    EXPECT_FALSE(stack->Modified());
    Draw(*stack, 1, {0, 0, 4, 4}, clBlack);
    EXPECT_TRUE(stack->Modified());
    stack->Undo();
    EXPECT_FALSE(stack->Modified());
    stack->Redo();
    EXPECT_TRUE(stack->Modified());
    stack->Undo();

    TLayerStack loaded;
    loaded.Frame().Resize(W, H);
    Draw(loaded, 0, {0, 0, 4, 4}, clWhite);
    ASSERT_TRUE(loaded.CanUndo());
    ASSERT_TRUE(LoadFromFile(loaded, file));
    EXPECT_FALSE(loaded.CanUndo());
    EXPECT_FALSE(loaded.Modified());
    EXPECT_EQ(StateOf(loaded).Pixels, StateOf(*stack).Pixels);
}

namespace {

// A step of the history alone that raises while raise is set.
class TRaisingStep : public THistoryStep {
public:
    explicit TRaisingStep(const bool& raise) : FRaise(raise) {}
    void Undo() override { Apply(); }
    void Redo() override { Apply(); }
    std::size_t Bytes() const override { return 1; }

private:
    void Apply() const {
        if (FRaise)
            throw EOutOfMemory();
    }
    const bool& FRaise;
};

} // namespace

// A step that raises is not counted as undone or redone: the same step is tried next.
TEST(History, AStepThatRaisesLeavesTheHistoryWhereItWas) {
    bool raise = false;
    THistory history(100);
    history.Push(std::make_unique<TRaisingStep>(raise));
    history.Push(std::make_unique<TRaisingStep>(raise));
    ASSERT_TRUE(history.Undo());
    const std::uint64_t between = history.StateId();
    struct TCase {
        const char* Name;
        bool (THistory::*Apply)();
    };
    for (const TCase& c : {TCase{"undo", &THistory::Undo}, TCase{"redo", &THistory::Redo}}) {
        SCOPED_TRACE(c.Name);
        raise = true;
        EXPECT_THROW((history.*c.Apply)(), EOutOfMemory);
        EXPECT_EQ(history.StateId(), between);
        EXPECT_TRUE(history.CanUndo());
        EXPECT_TRUE(history.CanRedo());
        EXPECT_EQ(history.Count(), 2u);
        raise = false;
        ASSERT_TRUE((history.*c.Apply)());
        EXPECT_NE(history.StateId(), between);
        ASSERT_TRUE(c.Apply == &THistory::Undo ? history.Redo() : history.Undo());
        EXPECT_EQ(history.StateId(), between);
    }
}

// Layers the history holds grow to the picture's size when an undo or redo puts them back.
// When one of them cannot get the memory, the step raises and leaves the layers (the same
// objects with the same pixels), the current index, the history's position and automatic
// repaint exactly as they were; with the memory back, the same step goes through.
TEST(History, AStepWhoseLayerCannotGrowLeavesEverythingAsItWas) {
    struct TCase {
        const char* Name;
        // The step, made while the picture is W x H.
        std::function<void(TLayerStack&)> Step;
        bool Undo;   // the step is undone; otherwise it is undone first and then redone
        int Failing; // which of the regrown layers (1: the first) cannot get its memory
        bool AutoRepaint;
    };
    const auto clear = [](TLayerStack& s) { s.Clear(); };
    const std::vector<TCase> cases{
        {"undo of a deleted layer", [](TLayerStack& s) { s.DeleteLayer(2); }, true, 1, true},
        {"undo of clear, the second layer failing", clear, true, 2, true},
        {"undo of clear, the last layer failing, repaints held", clear, true, 3, false},
        {"redo of two layers added in one step, the second failing",
         [](TLayerStack& s) {
             s.BeginEdit();
             s.AddLayer();
             s.InsertLayer(0);
             s.SetItemIndex(0);
             s.EndEdit();
         },
         false, 2, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto stack = ThreeLayers();
        c.Step(*stack);
        if (!c.Undo) {
            ASSERT_TRUE(stack->Undo());
        }
        // The picture grows while the history holds the layers; what the step must give
        // comes from the same actions on a stack that grew first.
        stack->Frame().Resize(W + 20, H + 10);
        auto expected = ThreeLayers();
        expected->Frame().Resize(W + 20, H + 10);
        if (!c.Undo)
            c.Step(*expected);
        stack->SetAutoRepaint(c.AutoRepaint);
        const TState before = StateOf(*stack);
        std::vector<const TImageLayer*> layers;
        for (int i = 0; i < stack->Count(); ++i)
            layers.push_back(stack->GetLayer(i));
        const std::uint64_t position = stack->History().StateId();
        const bool canUndo = stack->CanUndo();
        const bool canRedo = stack->CanRedo();
        const bool modified = stack->Modified();
        {
            const TOutOfMemoryFault fault(c.Failing);
            EXPECT_THROW(c.Undo ? stack->Undo() : stack->Redo(), EOutOfMemory);
        }
        EXPECT_EQ(StateOf(*stack), before);
        for (int i = 0; i < stack->Count(); ++i)
            EXPECT_EQ(stack->GetLayer(i), layers[std::size_t(i)]) << "layer " << i;
        EXPECT_EQ(stack->History().StateId(), position);
        EXPECT_EQ(stack->CanUndo(), canUndo);
        EXPECT_EQ(stack->CanRedo(), canRedo);
        EXPECT_EQ(stack->Modified(), modified);
        EXPECT_EQ(stack->AutoRepaint(), c.AutoRepaint);
        stack->SetAutoRepaint(true);
        EXPECT_TRUE(PixelsAre(stack->Composite().Picture(), *ComposedFromScratch(*stack)));

        ASSERT_TRUE(c.Undo ? stack->Undo() : stack->Redo());
        EXPECT_EQ(StateOf(*stack), StateOf(*expected));
        EXPECT_TRUE(PixelsAre(stack->Composite().Picture(), *ComposedFromScratch(*stack)));
        // And back: the layers the step put in are the ones it takes out again.
        ASSERT_TRUE(c.Undo ? stack->Redo() : stack->Undo());
        EXPECT_EQ(StateOf(*stack), before);
        for (int i = 0; i < stack->Count(); ++i)
            EXPECT_EQ(stack->GetLayer(i), layers[std::size_t(i)]) << "layer " << i;
    }
}

// Steps the budget drops, or refuses for being larger than all of it, are still changes: the
// layers differ from the saved file until an undo or redo reaches the saved state again.
TEST(History, ModifiedHoldsThroughStepsTheBudgetDropsOrRefuses) {
    std::size_t step = 0;
    {
        auto measured = ThreeLayers();
        Draw(*measured, 1, {0, 0, 10, 10}, RGB(9, 1, 2));
        step = measured->History().Bytes();
    }
    ASSERT_GT(step, 0u);
    const TRect first{0, 0, 10, 10};
    const TRect second{5, 5, 15, 15};
    struct TCase {
        const char* Name;
        // Runs on a stack saved just before; the budget holds one step and a half.
        std::function<void(TLayerStack&, const std::function<void()>& save)> Do;
        bool Modified;
    };
    const std::vector<TCase> cases{
        {"a step dropped by a later one",
         [&](TLayerStack& s, const auto&) {
             Draw(s, 1, first, clBlack);
             Draw(s, 1, second, clWhite);
             EXPECT_EQ(s.History().Count(), 1u);
         },
         true},
        {"the later step undone, the dropped one still done",
         [&](TLayerStack& s, const auto&) {
             Draw(s, 1, first, clBlack);
             Draw(s, 1, second, clWhite);
             ASSERT_TRUE(s.Undo());
             EXPECT_FALSE(s.CanUndo());
         },
         true},
        {"a step larger than the budget",
         [&](TLayerStack& s, const auto&) {
             Draw(s, 0, {0, 0, W, H}, clWhite);
             EXPECT_FALSE(s.CanUndo());
         },
         true},
        {"a step larger than the budget after one that was undone",
         [&](TLayerStack& s, const auto&) {
             Draw(s, 1, first, clBlack);
             ASSERT_TRUE(s.Undo());
             Draw(s, 0, {0, 0, W, H}, clWhite);
             EXPECT_FALSE(s.CanUndo());
             EXPECT_FALSE(s.CanRedo());
         },
         true},
        {"every step dropped by a smaller budget",
         [&](TLayerStack& s, const auto&) {
             Draw(s, 1, first, clBlack);
             s.History().SetBudget(0);
             EXPECT_EQ(s.History().Count(), 0u);
         },
         true},
        {"saved after a step the next one drops, that one undone",
         [&](TLayerStack& s, const std::function<void()>& save) {
             Draw(s, 1, first, clBlack);
             save();
             Draw(s, 1, second, clWhite);
             EXPECT_EQ(s.History().Count(), 1u);
             ASSERT_TRUE(s.Undo());
         },
         false},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto stack = ThreeLayers();
        const auto save = [&] { SaveToFile(*stack, folder.Path("saved.ilf")); };
        save();
        stack->History().SetBudget(step + step / 2);
        ASSERT_FALSE(stack->Modified());
        ASSERT_NO_FATAL_FAILURE(c.Do(*stack, save));
        EXPECT_EQ(stack->Modified(), c.Modified);
    }
}

// A whole-picture step holds the layers from before it while done and those from after it
// while undone, which a larger canvas makes larger. Canvas sizes tried with every anchor and
// undone in turn leave the history counting what it holds, so undo never goes for good.
TEST(History, CanvasSizesTriedAndUndoneInTurnKeepUndoWorking) {
    TLayerStack stack;
    ASSERT_TRUE(stack.Frame().NewPicture(20, 10));
    Draw(stack, 0, {2, 2, 8, 6}, RGB(200, 30, 40));
    const TState drawn = StateOf(stack);
    for (int anchor = 0; anchor < 9; ++anchor) {
        SCOPED_TRACE(anchor);
        ASSERT_TRUE(stack.Frame().SetCanvasSize(60, 40, TAnchor(anchor)));
        EXPECT_TRUE(stack.CanUndo());
        ASSERT_TRUE(stack.Undo());
        EXPECT_EQ(StateOf(stack), drawn);
        EXPECT_TRUE(stack.CanUndo()) << "the stroke";
        EXPECT_TRUE(stack.CanRedo());
    }
    Draw(stack, 0, {10, 2, 14, 6}, RGB(20, 130, 40));
    EXPECT_EQ(stack.History().Count(), 2u);
    ASSERT_TRUE(stack.Undo());
    ASSERT_TRUE(stack.Undo());
    EXPECT_FALSE(stack.CanUndo());
    stack.History().DropUndone();
    EXPECT_EQ(stack.History().Bytes(), 0u) << "nothing held is nothing counted";
}
