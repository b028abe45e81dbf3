// The selected pixels as the document holds them: the magic wand's search, the selection
// modes, inversion, clearing, and the lift of the selection that it follows to where the
// piece is dropped; every change of the selection one undo step.

#include "document/Document.h"

#include "document/ImageLayer.h"
#include "document/MagicWand.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The distances are chosen around the tolerance of 40 used below: B at 30 is taken along with A, C
// at 50 is not.
constexpr TColor A = RGB(100, 100, 100);
constexpr TColor B = RGB(130, 100, 100); // 30 from A in red
constexpr TColor C = RGB(100, 100, 150); // 50 from A in blue
constexpr TColor T = clKeyColor;
constexpr TColor N = RGB(7, 7, 7); // not painted: the upper layer's transparency

using TRows = std::vector<std::string>;

// The picture of rows of colour names, one character a pixel.
const std::vector<std::vector<TColor>> Lower = {
    {A, A, B, C, A, T},
    {A, C, B, C, A, T},
    {T, T, B, C, C, A},
    {A, A, A, C, T, T},
};
// Over Lower, B where the upper layer covers it, N elsewhere (transparent).
const std::vector<std::vector<TColor>> Upper = {
    {N, N, N, N, N, N},
    {N, B, N, N, N, N},
    {B, B, N, N, N, N},
    {N, N, N, N, N, N},
};
// Must match the rows of Lower and Upper, which are indexed up to these bounds without a check.
constexpr int Width = 6;
constexpr int Height = 4;

// N stands for a pixel left open and is put down as the key colour, so painting Upper makes the
// layer transparent there and Lower shows through.
void Paint(TImageLayer& layer, const std::vector<std::vector<TColor>>& rows) {
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            layer.PutPixel(x, y, rows[y][x] == N ? T : rows[y][x]);
    // Told once for the whole layer after the last pixel, so that what is shown from the surface
    // is brought up to date with what was put in.
    layer.Surface().Changed(layer.BoundsRect());
}

// '#' for a selected pixel, '.' for another.
TRows Rows(const TSelectionMask* mask) {
    // Without a mask the rows stay all dots, so a missing selection can be compared like any
    // other. The overload for a reference serves shapes that come as values, such as the wand's.
    TRows rows(Height, std::string(Width, '.'));
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (mask != nullptr && mask->Contains(x, y))
                rows[y][x] = '#';
    return rows;
}

TRows Rows(const TSelectionMask& mask) {
    return Rows(&mask);
}

class SelectedPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Stack().Frame().Resize(Width, Height);
        Paint(Layer(0), Lower);
        Stack().Repaint();
        // Sizing and painting are preparation: with the history emptied last, the counts in the
        // tests are of their own steps only.
        Stack().History().Clear();
    }
    TLayerStack& Stack() { return Document.Stack(); }
    TImageLayer& Layer(int index) { return *Stack().GetLayer(index); }
    // Right and bottom are exclusive: {0, 0, 4, 2} selects columns 0 to 3 of rows 0 and 1.
    TSelectionMask Rect(const TRect& rect) const {
        return TSelectionMask::FromRect(Width, Height, rect);
    }
    // Reads a layer back in the form of Lower, so a whole picture can be compared at once.
    std::vector<std::vector<TColor>> Pixels(int index) {
        std::vector<std::vector<TColor>> rows(Height, std::vector<TColor>(Width));
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                rows[y][x] = Layer(index).Pixel(x, y);
        return rows;
    }

    TDocument Document;
};

TEST_F(SelectedPixelsTest, TheWandFindsTheColourWithinTheTolerance) {
    struct Case {
        const char* name;
        TPoint seed;
        TWandOptions options;
        bool visible;
        // Left empty by the one case that searches the upper layer alone; the loop fills in its
        // rows.
        TRows expected;
    };
    // Colours are measured against the seed's. From A at (0, 0) with 40, B joins and C stops the
    // search, so the A at (4, 0), behind the column of C, is found only when the search isn't
    // limited to joined pixels. The seed of the last case has x = 6, the first column outside.
    const std::vector<Case> cases = {
        {"the exact colour, joined",
         {0, 0},
         {0, false},
         false,
         {"##....", "#.....", "......", "......"}},
        {"within 40, joined: B is near, C is not",
         {0, 0},
         {40, false},
         false,
         {"###...", "#.#...", "..#...", "###..."}},
        {"the exact colour everywhere",
         {0, 0},
         {0, true},
         false,
         {"##..#.", "#...#.", ".....#", "###..."}},
        {"within 40 everywhere",
         {0, 0},
         {40, true},
         false,
         {"###.#.", "#.#.#.", "..#..#", "###..."}},
        {"transparency is one colour of its own",
         {5, 0},
         {255, false},
         false,
         {".....#", ".....#", "......", "......"}},
        {"no colour is transparency's, whatever the tolerance",
         {3, 0},
         {255, true},
         false,
         {"#####.", "#####.", "..####", "####.."}},
        {"the current layer alone: its transparency", {0, 0}, {0, false}, false, {}},
        {"the visible picture, exact and joined",
         {0, 0},
         {0, false},
         true,
         {"##....", "#.....", "......", "......"}},
        {"the visible picture within 40, joined through the upper layer",
         {0, 0},
         {40, false},
         true,
         {"###...", "###...", "###...", "###..."}},
        {"the visible picture, B everywhere",
         {1, 1},
         {0, true},
         true,
         {"..#...", ".##...", "###...", "......"}},
        {"outside the picture nothing",
         {Width, 0},
         {40, true},
         true,
         {"......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDocument document;
        document.Stack().Frame().Resize(Width, Height);
        Paint(*document.Stack().GetLayer(0), Lower);
        // The upper layer is added only where it matters: for the visible picture, and for the
        // case showing that the current layer is searched alone. In the others Lower is the only
        // layer.
        const bool upper = c.visible || c.expected.empty();
        if (upper) {
            document.Stack().AddLayer();
            Paint(*document.Stack().GetLayer(1), Upper);
            // Makes the upper layer current. With visible false the seed (0, 0) then meets its
            // transparency and not the A of Lower beneath it.
            document.Stack().SetItemIndex(1);
        }
        // The open pixels of Upper joined to (0, 0): all but its three of B. In the visible
        // picture those three cover the C at (1, 1) and the transparent (0, 2) and (1, 2), which
        // is what links the top to the bottom row within 40.
        const TRows expected =
            c.expected.empty() ? TRows{"######", "#.####", "..####", "######"} : c.expected;
        EXPECT_EQ(Rows(document.WandShape(c.seed, c.options, c.visible)), expected);
    }
}

TEST_F(SelectedPixelsTest, TheModesMeetTheSelectionAndEachIsOneUndoStep) {
    struct Case {
        TSelectMode mode;
        const char* name;
        TRows expected;
    };
    const std::vector<Case> cases = {
        {TSelectMode::Replace, "replace", {"......", "..####", "..####", "..####"}},
        {TSelectMode::Add, "add", {"####..", "######", "..####", "..####"}},
        {TSelectMode::Subtract, "subtract", {"####..", "##....", "......", "......"}},
        {TSelectMode::Intersect, "intersect", {"......", "..##..", "......", "......"}},
    };
    const TRows first{"####..", "####..", "......", "......"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDocument document;
        document.Stack().Frame().Resize(Width, Height);
        document.Stack().History().Clear();
        // Add with nothing selected yet gives just the rectangle, so each mode starts from the
        // same rows and one step in the history.
        document.Select(Rect({0, 0, 4, 2}), TSelectMode::Add);
        // Columns 2 to 5 of rows 1 to 3. The two rectangles share only (2, 1) and (3, 1), so the
        // four modes give four different results.
        document.Select(Rect({2, 1, 6, 4}), c.mode);
        EXPECT_EQ(Rows(document.Mask()), c.expected);
        EXPECT_EQ(document.Stack().History().Count(), 2u);
        ASSERT_TRUE(document.Undo());
        // Undo takes back the second selection alone and leaves the first, and Redo must reach the
        // same pixels again without the rectangle being given anew.
        EXPECT_EQ(Rows(document.Mask()), first);
        ASSERT_TRUE(document.Redo());
        EXPECT_EQ(Rows(document.Mask()), c.expected);
    }
}

TEST_F(SelectedPixelsTest, NothingLeftSelectedIsNoSelectionAndTheSameSelectionIsNoStep) {
    Document.Select(Rect({1, 1, 3, 3}), TSelectMode::Replace);
    // Compared by the pixels that result, not by the call: adding what is already selected gives
    // the same mask, so no step is recorded.
    Document.Select(Rect({1, 1, 3, 3}), TSelectMode::Add);
    EXPECT_EQ(Stack().History().Count(), 1u) << "the same pixels again change nothing";
    Document.Select(Rect({0, 0, 6, 4}), TSelectMode::Subtract);
    // An emptied selection is a null mask and not a mask without pixels, so callers have one state
    // to test for. Getting there is still a step, as the selection did change.
    EXPECT_EQ(Document.Mask(), nullptr);
    EXPECT_EQ(Stack().History().Count(), 2u);
    Document.SelectNone();
    EXPECT_EQ(Stack().History().Count(), 2u) << "nothing to let go";
    ASSERT_TRUE(Document.Undo());
    EXPECT_EQ(Rows(Document.Mask()), (TRows{"......", ".##...", ".##...", "......"}));
}

TEST_F(SelectedPixelsTest, InvertSelectsWhatWasNotAndUndoBringsALostSelectionBack) {
    // With no selection nothing counts as selected, so the inverse is the whole picture.
    Document.InvertSelection();
    EXPECT_EQ(Rows(Document.Mask()), (TRows{"######", "######", "######", "######"}));
    Document.Select(Rect({1, 1, 3, 3}), TSelectMode::Replace);
    Document.InvertSelection();
    EXPECT_EQ(Rows(Document.Mask()), (TRows{"######", "#..###", "#..###", "######"}));
    Document.SelectNone();
    EXPECT_EQ(Document.Mask(), nullptr);
    // Two inversions, one replacement and the letting go, each a step of its own.
    EXPECT_EQ(Stack().History().Count(), 4u);
    ASSERT_TRUE(Document.Undo());
    EXPECT_EQ(Rows(Document.Mask()), (TRows{"######", "#..###", "#..###", "######"}));
    ASSERT_TRUE(Document.Undo());
    EXPECT_EQ(Rows(Document.Mask()), (TRows{"......", ".##...", ".##...", "......"}));
    EXPECT_EQ(Pixels(0), Lower) << "no pixel changed";
}

TEST_F(SelectedPixelsTest, DeleteClearsTheSelectedPixelsInOneStep) {
    EXPECT_FALSE(Document.ClearSelected()) << "nothing selected";
    // Takes the A and B joined to (0, 0); the C at (1, 1) lies in the middle of them and has to
    // survive the clearing.
    Document.Select(Document.WandShape({0, 0}, {40, false}, false), TSelectMode::Replace);
    // Counted after the selecting, so the difference below is the clearing alone.
    const std::size_t steps = Stack().History().Count();
    ASSERT_TRUE(Document.ClearSelected());
    EXPECT_EQ(Pixels(0), (std::vector<std::vector<TColor>>{
                             {T, T, T, C, A, T},
                             {T, C, T, C, A, T},
                             {T, T, T, C, C, A},
                             {T, T, T, C, T, T},
                         }));
    EXPECT_EQ(Stack().History().Count(), steps + 1);
    EXPECT_NE(Document.Mask(), nullptr) << "the selection stays";
    ASSERT_TRUE(Document.Undo());
    EXPECT_EQ(Pixels(0), Lower);
    // Undo gives back the pixels only: the selection was made in an earlier step and isn't
    // touched.
    EXPECT_NE(Document.Mask(), nullptr);
}

TEST_F(SelectedPixelsTest, TheSelectedPixelsAreCopiedWithTheRestTransparent) {
    EXPECT_EQ(Document.SelectedPixels(), nullptr);
    // The B at (2, 0), (2, 1) and (2, 2). With (0, 0) added the selection is in two parts, and the
    // copy is as large as the box round both, 3 x 3.
    Document.Select(Document.WandShape({2, 0}, {0, false}, false), TSelectMode::Replace);
    Document.Select(Rect({0, 0, 1, 1}), TSelectMode::Add);
    const std::unique_ptr<TBitmap> copy = Document.SelectedPixels();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Width(), 3);
    ASSERT_EQ(copy->Height(), 3);
    // (1, 0) is A in the layer but isn't selected, so it comes out as the key colour although it
    // lies inside the box.
    const std::vector<std::vector<TColor>> expected = {{A, T, B}, {T, T, B}, {T, T, B}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(copy->GetPixel(x, y), expected[y][x]) << x << ", " << y;
}

// Lifted with cut, moved by (2, 1) and dropped: the pixels land there, the selection with
// them, all of it one step that undo takes back whole.
TEST_F(SelectedPixelsTest, TheSelectionFollowsItsPiecesDrop) {
    Document.Select(Document.WandShape({0, 0}, {0, false}, false), TSelectMode::Replace);
    const std::size_t steps = Stack().History().Count();
    ASSERT_TRUE(Document.LiftMask(true));
    ASSERT_NE(Document.Selection(), nullptr);
    EXPECT_EQ(Document.Selection()->BoundsRect(), (TRect{0, 0, 2, 2}));
    Document.MoveSelection({2, 1});
    // While the piece is in hand the mask isn't rewritten; the offset says how far it has gone.
    // The drop moves the mask itself and sets the offset back to zero.
    EXPECT_EQ(Document.MaskOffset(), (TPoint{2, 1}));
    ASSERT_TRUE(Document.DropSelection());
    EXPECT_EQ(Document.Selection(), nullptr);
    EXPECT_EQ(Document.MaskOffset(), (TPoint{0, 0}));
    EXPECT_EQ(Rows(Document.Mask()), (TRows{"......", "..##..", "..#...", "......"}));
    // The three lifted pixels leave T behind and replace B at (2, 1), C at (3, 1) and B at (2, 2).
    EXPECT_EQ(Pixels(0), (std::vector<std::vector<TColor>>{
                             {T, T, B, C, A, T},
                             {T, C, A, A, A, T},
                             {T, T, A, C, C, A},
                             {A, A, A, C, T, T},
                         }));
    EXPECT_EQ(Stack().History().Count(), steps + 1) << "the cut, the drop and the move";
    // Dragged again from where it landed.
    ASSERT_TRUE(Document.LiftMask(false));
    // The argument is where the piece's top left corner goes, not a distance: from (2, 1) to (3,
    // 1) the selection moves one column. In the first drag the two couldn't be told apart, as the
    // piece started at (0, 0).
    Document.MoveSelection({3, 1});
    ASSERT_TRUE(Document.DropSelection());
    EXPECT_EQ(Rows(Document.Mask()), (TRows{"......", "...##.", "...#..", "......"}));
    // The second drag is one step and the first another, so the first Undo stops at the selection
    // where it landed and the second brings back the picture and the selection before any lift.
    ASSERT_TRUE(Document.Undo());
    EXPECT_EQ(Rows(Document.Mask()), (TRows{"......", "..##..", "..#...", "......"}));
    ASSERT_TRUE(Document.Undo());
    EXPECT_EQ(Pixels(0), Lower);
    EXPECT_EQ(Rows(Document.Mask()), (TRows{"##....", "#.....", "......", "......"}));
}

// Undo while the lifted piece is in hand puts the cut back; the selection stays where it was.
TEST_F(SelectedPixelsTest, UndoWithTheLiftedSelectionInHandPutsItBack) {
    Document.Select(Rect({1, 0, 3, 2}), TSelectMode::Replace);
    ASSERT_TRUE(Document.LiftMask(true));
    // Moved but not dropped, so nothing has been put down at the new place when Undo comes.
    Document.MoveSelection({3, 2});
    ASSERT_TRUE(Document.Undo());
    EXPECT_EQ(Document.Selection(), nullptr);
    EXPECT_EQ(Pixels(0), Lower);
    // The mask is still there, so Undo took back only the lift; the selecting before it remains a
    // step of its own.
    EXPECT_EQ(Rows(Document.Mask()), (TRows{".##...", ".##...", "......", "......"}));
}

} // namespace
