// The layer commands on the document: each one step of the history that undo and redo turn
// back and forth exactly, one repaint and one word to the list each time; refusals that leave
// everything as it was; the pixels a merge and a flatten make, clKeyColor left out.

#include "document/LayerStack.h"
#include "document/LayerStackFile.h"

#include "Pictures.h"
#include "platform/Errors.h"
#include "platform/OutOfMemoryFault.h"
#include "platform/PictureLimits.h"
#include "platform/Stream.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// 'a' to 'd' are the starting layers' own colours; '.' is clKeyColor.
const TLegend Legend = {{'.', clKeyColor},
                        {'a', RGB(200, 10, 20)},
                        {'b', RGB(30, 180, 40)},
                        {'c', RGB(50, 60, 170)},
                        {'d', RGB(90, 80, 10)}};

using TRows = std::vector<std::string>;

TRows TextOf(const TBitmap& bitmap) {
    TRows rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) {
            char c = '?';
            for (const auto& [key, colour] : Legend)
                if (colour == bitmap.GetPixel(x, y))
                    c = key;
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

// One layer as a test sees it; Layer names the object, so a step that puts back another
// layer with the same pixels does not pass for the original.
struct TLayerState {
    const TImageLayer* Layer;
    TRows Pixels;
    std::uint8_t Visible;
    std::string Name;
    friend bool operator==(const TLayerState&, const TLayerState&) = default;
};

struct TStackState {
    std::vector<TLayerState> Layers; // bottom first
    int ItemIndex;
    friend bool operator==(const TStackState&, const TStackState&) = default;
};

void PrintTo(const TStackState& state, std::ostream* out) {
    *out << "current " << state.ItemIndex << ";";
    for (const TLayerState& layer : state.Layers) {
        *out << " [";
        for (const std::string& row : layer.Pixels)
            *out << row << "/";
        *out << (layer.Visible ? " shown" : " hidden") << " '" << layer.Name << "']";
    }
}

// What a case expects of a layer after the command: its pixels, visibility and name, and
// which starting layer it is (0..3), or -1 for a layer the command made.
struct TExpected {
    int From;
    TRows Pixels;
    std::uint8_t Visible;
    std::string Name;
};

// Four layers on a picture 4 x 2 of which the canvas shows 3 x 2, so that a command must
// reach past the canvas: layer 1 is hidden, layers 1 and 3 have names.
class LayerCommandsTest : public ::testing::Test {
protected:
    static inline const TRows Start[4] = {
        {"aa.a", "a..."}, {"b.b.", "..bb"}, {".cc.", "..c."}, {"...d", "dd.d"}};

    // Also a fresh stack for each case of a table.
    void SetUp() override {
        Stack = std::make_unique<TLayerStack>();
        Stack->Frame().Resize(4, 2);
        for (int i = 1; i < 4; ++i)
            Stack->AddLayer();
        Stack->Frame().Resize(3, 2);
        for (int i = 0; i < 4; ++i) {
            TImageLayer& layer = *Stack->GetLayer(i);
            const auto picture = PictureFromText({Start[i][0], Start[i][1]}, Legend);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x)
                    layer.PutPixel(x, y, picture->GetPixel(x, y));
        }
        Stack->GetLayer(1)->SetVisible(0);
        Stack->GetLayer(1)->SetName("Sky");
        Stack->GetLayer(3)->SetName("잉크");
        Stack->Repaint();
        Stack->History().Clear();
        for (int i = 0; i < 4; ++i)
            Original[i] = Stack->GetLayer(i);
        Stack->OnLayersChange = [this] { ++Told; };
    }

    TStackState State() const {
        TStackState state{{}, Stack->ItemIndex()};
        for (int i = 0; i < Stack->Count(); ++i) {
            const TImageLayer* layer = Stack->GetLayer(i);
            state.Layers.push_back(
                {layer, TextOf(*layer->ToBitmap()), layer->VisibleByte(), layer->Name()});
        }
        return state;
    }

    // The state expected: starting layers named by their number, made ones by themselves.
    TStackState Expected(const std::vector<TExpected>& layers, int itemIndex) const {
        TStackState state{{}, itemIndex};
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const TExpected& e = layers[i];
            const TImageLayer* layer =
                e.From >= 0 ? Original[e.From] : Stack->GetLayer(int(i)); // made by the command
            state.Layers.push_back({layer, e.Pixels, e.Visible, e.Name});
        }
        return state;
    }

    std::vector<TColor> Shown() { return PixelsOf(Stack->Composite().Picture()); }

    std::unique_ptr<TLayerStack> Stack;
    const TImageLayer* Original[4] = {};
    int Told = 0;
};

struct TCommandCase {
    const char* name;
    int current;
    std::function<bool(TLayerStack&)> command;
    std::vector<TExpected> after;
    int itemIndex;
    // Whether the canvas shows the same picture afterwards.
    bool looksSame;
};

TEST_F(LayerCommandsTest, EachCommandIsOneStepThatUndoAndRedoTurnExactly) {
    const TExpected L0{0, Start[0], 1, ""}, L1{1, Start[1], 0, "Sky"}, L2{2, Start[2], 1, ""},
        L3{3, Start[3], 1, "잉크"};
    const std::vector<TCommandCase> cases = {
        {"up: the current layer one place up, still current",
         1,
         [](TLayerStack& s) { return s.MoveLayer(1, 2); },
         {L0, L2, L1, L3},
         2,
         true},
        {"down: the current layer one place down",
         2,
         [](TLayerStack& s) { return s.MoveLayer(2, 1); },
         {L0, L2, L1, L3},
         1,
         true},
        {"a drag from the top to the bottom",
         3,
         [](TLayerStack& s) { return s.MoveLayer(3, 0); },
         {L3, L0, L1, L2},
         0,
         false},
        {"a move past the current layer: the current layer follows its layer",
         1,
         [](TLayerStack& s) { return s.MoveLayer(0, 2); },
         {L1, L2, L0, L3},
         0,
         false},
        {"duplicate a hidden named layer: the copy above it, current",
         1,
         [](TLayerStack& s) { return s.DuplicateLayer(); },
         {L0, L1, {-1, Start[1], 0, "Sky"}, L2, L3},
         2,
         true},
        {"duplicate the top layer",
         3,
         [](TLayerStack& s) { return s.DuplicateLayer(); },
         {L0, L1, L2, L3, {-1, Start[3], 1, "잉크"}},
         4,
         true},
        {"merge down onto a hidden layer: it stays hidden and named",
         2,
         [](TLayerStack& s) { return s.MergeDown(); },
         {L0, {1, {"bcc.", "..cb"}, 0, "Sky"}, L3},
         1,
         false},
        {"merge down of a hidden layer: its pixels are merged all the same",
         1,
         [](TLayerStack& s) { return s.MergeDown(); },
         {{0, {"baba", "a.bb"}, 1, ""}, L2, L3},
         0,
         false},
        {"merge down of two visible layers past the canvas",
         3,
         [](TLayerStack& s) { return s.MergeDown(); },
         {L0, L1, {2, {".ccd", "ddcd"}, 1, ""}},
         2,
         true},
        {"flatten: the visible layers into the lowest, the hidden one stays",
         3,
         [](TLayerStack& s) { return s.FlattenVisible(); },
         {{0, {"accd", "ddcd"}, 1, ""}, L1},
         0,
         true},
        {"rename to a new name",
         2,
         [](TLayerStack& s) { return s.RenameLayer(2, "하늘 2"); },
         {L0, L1, {2, Start[2], 1, "하늘 2"}, L3},
         2,
         true},
        {"rename to no name",
         0,
         [](TLayerStack& s) { return s.RenameLayer(3, ""); },
         {L0, L1, L2, {3, Start[3], 1, ""}},
         0,
         true},
    };
    for (const TCommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Stack->SetItemIndex(c.current);
        const TStackState before = State();
        const std::vector<TColor> shownBefore = Shown();
        int paints = Stack->Composite().PaintCount();
        Told = 0;

        ASSERT_TRUE(c.command(*Stack));
        const TStackState after = State();
        EXPECT_EQ(after, Expected(c.after, c.itemIndex));
        EXPECT_EQ(Stack->History().Count(), 1u);
        EXPECT_EQ(Told, 1);
        const bool renamed = std::string(c.name).rfind("rename", 0) == 0;
        EXPECT_EQ(Stack->Composite().PaintCount() - paints, renamed ? 0 : 1) << "one repaint";
        if (c.looksSame)
            EXPECT_EQ(Shown(), shownBefore);
        else
            EXPECT_NE(Shown(), shownBefore);

        paints = Stack->Composite().PaintCount();
        ASSERT_TRUE(Stack->Undo());
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Shown(), shownBefore);
        EXPECT_EQ(Stack->Composite().PaintCount() - paints, 1);
        EXPECT_EQ(Told, 2);

        ASSERT_TRUE(Stack->Redo());
        EXPECT_EQ(State(), after);
        EXPECT_EQ(Told, 3);
    }
}

TEST_F(LayerCommandsTest, RefusalsLeaveEverythingAsItWas) {
    const auto noCurrentLayer = [](TLayerStack& s) {
        // The top layer deleted while current: the index names no layer.
        s.SetItemIndex(3);
        s.DeleteLayer(3);
    };
    const auto oneVisibleLayer = [](TLayerStack& s) {
        s.GetLayer(2)->SetVisible(0);
        s.GetLayer(3)->SetVisible(0);
    };
    const struct {
        const char* name;
        std::function<void(TLayerStack&)> arrange;
        std::function<bool(TLayerStack&)> command;
    } cases[] = {
        {"up from the top", [](TLayerStack& s) { s.SetItemIndex(3); },
         [](TLayerStack& s) { return s.MoveLayer(3, 4); }},
        {"down from the bottom", [](TLayerStack& s) { s.SetItemIndex(0); },
         [](TLayerStack& s) { return s.MoveLayer(0, -1); }},
        {"a move onto itself", nullptr, [](TLayerStack& s) { return s.MoveLayer(2, 2); }},
        {"merge down on the bottom layer", [](TLayerStack& s) { s.SetItemIndex(0); },
         [](TLayerStack& s) { return s.MergeDown(); }},
        {"merge down without a current layer", noCurrentLayer,
         [](TLayerStack& s) { return s.MergeDown(); }},
        {"duplicate without a current layer", noCurrentLayer,
         [](TLayerStack& s) { return s.DuplicateLayer(); }},
        {"flatten with one visible layer", oneVisibleLayer,
         [](TLayerStack& s) { return s.FlattenVisible(); }},
        {"rename to the same name", nullptr,
         [](TLayerStack& s) { return s.RenameLayer(1, "Sky"); }},
        {"rename of no layer", nullptr, [](TLayerStack& s) { return s.RenameLayer(4, "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.arrange)
            c.arrange(*Stack);
        Stack->History().Clear();
        Told = 0;
        const TStackState before = State();
        const int paints = Stack->Composite().PaintCount();
        EXPECT_FALSE(c.command(*Stack));
        EXPECT_EQ(State(), before);
        EXPECT_FALSE(Stack->CanUndo());
        EXPECT_EQ(Stack->Composite().PaintCount(), paints);
        EXPECT_EQ(Told, 0);
    }
}

TEST_F(LayerCommandsTest, CanMergeDownAndFlattenSayWhatTheCommandsWouldDo) {
    Stack->SetItemIndex(0);
    EXPECT_FALSE(Stack->CanMergeDown());
    Stack->SetItemIndex(1);
    EXPECT_TRUE(Stack->CanMergeDown()) << "a hidden layer merges too";
    EXPECT_TRUE(Stack->CanFlattenVisible());
    Stack->GetLayer(0)->SetVisible(0);
    Stack->GetLayer(2)->SetVisible(0);
    EXPECT_FALSE(Stack->CanFlattenVisible());
}

// Commands that build on each other: the steps hold the layers they took, so undoing them
// all brings back the starting layers themselves, and redoing them all the end.
TEST_F(LayerCommandsTest, ASeriesOfCommandsUndoesBackToTheStart) {
    const TStackState start = State();
    Stack->SetItemIndex(2);
    ASSERT_TRUE(Stack->DuplicateLayer());
    ASSERT_TRUE(Stack->MoveLayer(3, 0));
    Stack->SetItemIndex(4);
    ASSERT_TRUE(Stack->MergeDown());
    ASSERT_TRUE(Stack->FlattenVisible());
    ASSERT_TRUE(Stack->RenameLayer(0, "전부"));
    const TStackState end = State();
    while (Stack->Undo()) {
    }
    EXPECT_EQ(State().Layers, start.Layers);
    while (Stack->Redo()) {
    }
    EXPECT_EQ(State(), end);
}

// A new layer takes no pixel memory, and a duplicate holds its source's very tiles until
// either is drawn on.
TEST(LayerTiles, AddingTakesNoPixelsAndDuplicatingSharesTheTiles) {
    TLayerStack stack;
    ASSERT_TRUE(stack.Frame().NewPicture(2048, 2048));
    ASSERT_GE(stack.AddLayer(), 0);
    EXPECT_EQ(stack.GetLayer(1)->Surface().TileCount(), 0u);
    FillArea(stack.GetLayer(1)->GetCanvas(), {100, 100, 400, 300}, RGB(10, 20, 30));
    const std::size_t tiles = stack.GetLayer(1)->Surface().TileCount();
    ASSERT_GT(tiles, 0u);
    stack.SetItemIndex(1);
    ASSERT_TRUE(stack.DuplicateLayer());
    const TTileSurface& source = stack.GetLayer(1)->Surface();
    const TTileSurface& copy = stack.GetLayer(2)->Surface();
    for (int row = 0; row < source.Rows(); ++row)
        for (int column = 0; column < source.Columns(); ++column)
            ASSERT_TRUE(copy.SharesTile(source, column, row)) << column << ", " << row;
    FillArea(stack.GetLayer(2)->GetCanvas(), {100, 100, 101, 101}, RGB(200, 0, 0));
    EXPECT_FALSE(copy.SharesTile(source, 1, 1));
    EXPECT_TRUE(copy.SharesTile(source, 2, 2));
    EXPECT_EQ(stack.GetLayer(1)->Pixel(100, 100), RGB(10, 20, 30));
    EXPECT_EQ(stack.GetLayer(2)->Pixel(100, 100), RGB(200, 0, 0));
}

TEST_F(LayerCommandsTest, ADuplicateThatFindsNoMemoryChangesNothing) {
    Stack->SetItemIndex(2);
    const TStackState before = State();
    {
        const TOutOfMemoryFault fault(1);
        EXPECT_THROW(Stack->DuplicateLayer(), EOutOfMemory);
    }
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(Stack->CanUndo());
    ASSERT_TRUE(Stack->DuplicateLayer()) << "the history still records";
    EXPECT_TRUE(Stack->Undo());
    EXPECT_EQ(State(), before);
}

TEST_F(LayerCommandsTest, ALayerThatCannotBeAddedLeavesNoEditOpen) {
    {
        const TOutOfMemoryFault fault(1);
        EXPECT_THROW(Stack->AddLayer(), EOutOfMemory);
    }
    EXPECT_EQ(Stack->Count(), 4);
    ASSERT_TRUE(Stack->RenameLayer(0, "x"));
    EXPECT_TRUE(Stack->CanUndo()) << "later commands are steps again";
}

TEST_F(LayerCommandsTest, NamesLeaveTheLayerFileAsItWas) {
    TMemoryStream unnamed;
    Stack->RenameLayer(1, "");
    Stack->RenameLayer(3, "");
    SaveToStream(*Stack, unnamed);
    TMemoryStream named;
    Stack->RenameLayer(0, "바탕");
    Stack->RenameLayer(1, "Sky");
    SaveToStream(*Stack, named);
    EXPECT_EQ(named.Bytes(), unnamed.Bytes());
}

} // namespace

// An added layer is the stack's, not the history's: the step holds it, and counts it, only
// while it is undone. A deleted layer is the step's while the deletion is done.
TEST(LayerHistoryBytes, TheHistoryCountsOnlyTheLayersItsStepsHold) {
    constexpr int Side = 2048;
    constexpr std::size_t LayerBytes = std::size_t(Side) * Side * 3;
    // A step is a few hundred bytes; a layer's pixels are millions.
    constexpr std::size_t Small = 64 * 1024;
    TLayerStack stack;
    ASSERT_TRUE(stack.Frame().NewPicture(Side, Side));
    for (int i = 0; i < 6; ++i)
        ASSERT_GE(stack.AddLayer(), 0);
    EXPECT_EQ(stack.History().Count(), 6u);
    EXPECT_LT(stack.History().Bytes(), Small) << "six adds";

    ASSERT_TRUE(stack.Undo());
    EXPECT_GE(stack.History().Bytes(), LayerBytes) << "an undone add holds its layer";
    EXPECT_LT(stack.History().Bytes(), LayerBytes + Small);
    ASSERT_TRUE(stack.Redo());
    EXPECT_LT(stack.History().Bytes(), Small) << "redone";

    ASSERT_TRUE(stack.DeleteLayer(2));
    EXPECT_GE(stack.History().Bytes(), LayerBytes) << "a deletion holds its layer";
    ASSERT_TRUE(stack.Undo());
    EXPECT_LT(stack.History().Bytes(), Small) << "the deletion undone";
    stack.History().DropUndone();
    EXPECT_LT(stack.History().Bytes(), Small);
    // What the count says is what the steps hold: dropping them all leaves nothing.
    stack.History().Clear();
    EXPECT_EQ(stack.History().Bytes(), 0u);
}

// A layer an undone add holds counts against the budget like any step's: the oldest done
// step goes first, then the undone step farthest from the present.
TEST(LayerHistoryBytes, AnUndoneAddThatPassesTheBudgetDropsSteps) {
    TLayerStack stack;
    ASSERT_TRUE(stack.Frame().NewPicture(100, 100));
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(stack.AddLayer(), 0);
    stack.History().SetBudget(100 * 100 * 3 + 1024);
    EXPECT_EQ(stack.History().Count(), 3u);
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(stack.History().Count(), 3u) << "one held layer fits";
    ASSERT_TRUE(stack.Undo());
    EXPECT_LE(stack.History().Bytes(), stack.History().Budget());
    EXPECT_EQ(stack.History().Count(), 1u);
    EXPECT_FALSE(stack.CanUndo());
    ASSERT_TRUE(stack.Redo());
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_LT(stack.History().Bytes(), 1024u);
}

// No command makes a picture with more layers than the readers accept; at the limit the
// commands are refused quietly, nothing changed, and deleting one makes room again.
TEST(LayerLimit, AddInsertAndDuplicateStopAtTheReadersLimit) {
    TLayerStack stack;
    ASSERT_TRUE(stack.Frame().NewPicture(2, 2));
    while (stack.Count() < MaxLayerCount)
        ASSERT_GE(stack.AddLayer(), 0);
    stack.SetItemIndex(0);
    const std::uint64_t state = stack.History().StateId();
    EXPECT_EQ(stack.AddLayer(), -1);
    EXPECT_FALSE(stack.InsertLayer(0));
    EXPECT_FALSE(stack.InsertLayer(stack.Count()));
    EXPECT_FALSE(stack.DuplicateLayer());
    EXPECT_EQ(stack.Count(), MaxLayerCount);
    EXPECT_EQ(stack.History().StateId(), state);
    ASSERT_TRUE(stack.DeleteLayer(5));
    EXPECT_TRUE(stack.InsertLayer(0));
    EXPECT_EQ(stack.Count(), MaxLayerCount);
    EXPECT_EQ(stack.AddLayer(), -1);
}
