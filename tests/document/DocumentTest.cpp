// The document without any window: undo with a piece in hand, putting a piece back, the drop,
// and what its listeners hear and see when they are told.

#include "document/Document.h"

#include "PixelAssert.h"
#include "document/History.h"
#include "document/ImageLayer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int Width = 12;
constexpr int Height = 9;
const TRect Lifted{2, 3, 7, 6};

bool InLifted(int x, int y) {
    return Lifted.Contains(x, y);
}

// What the listeners were told, and whether a piece floated at each telling.
class TRecorder final : public TDocumentListener {
public:
    explicit TRecorder(const TDocument& document) : FDocument(document) {}
    void HistoryChanged() override { Told.push_back(Floating() + "history"); }
    void LayersChanged() override { Told.push_back(Floating() + "layers"); }
    void SelectionChanged() override { Told.push_back(Floating() + "selection"); }
    void PictureChanged(const TRect&) override { ++Pictures; }

    std::vector<std::string> Told;
    int Pictures = 0;

private:
    std::string Floating() const { return FDocument.Selection() ? "piece, " : "no piece, "; }
    const TDocument& FDocument;
};

// A document of one layer holding the probe, with its history starting there.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Stack().Frame().Resize(Width, Height);
        Layer().GetCanvas().Draw(0, 0, *MakeProbe(Width, Height));
        Stack().Repaint();
        Stack().History().Clear();
        Document.AddListener(Recorder);
    }
    void TearDown() override { Document.RemoveListener(Recorder); }

    TLayerStack& Stack() { return Document.Stack(); }
    TImageLayer& Layer(int index = 0) { return *Stack().GetLayer(index); }

    // Lifts Lifted off layer 0 as the selection tools do: with cut, the pixels kept for undo
    // within the lift's own step.
    void Lift(bool cut) {
        TLayerStack::TEditScope edit(Stack());
        if (cut)
            Stack().SaveForUndo(Layer(), Lifted);
        Document.LiftRect(Layer().GetCanvas(), Lifted, {Lifted.Left, Lifted.Top}, cut);
        if (edit.End() && cut)
            Document.KeepHole();
    }
    // An unrelated step: layer 0's top-left pixel painted.
    void Paint(TColor colour) {
        TLayerStack::TEditScope edit(Stack());
        Stack().SaveForUndo(Layer(), {0, 0, 1, 1});
        Layer().GetCanvas().SetPixels(0, 0, colour);
    }

    TDocument Document;
    TRecorder Recorder{Document};
};

testing::AssertionResult Untouched(const TImageLayer& layer) {
    return PixelsAre(*layer.ToBitmap(), Probe);
}

testing::AssertionResult Holed(const TImageLayer& layer) {
    return PixelsAre(*layer.ToBitmap(),
                     [](int x, int y) { return InLifted(x, y) ? clKeyColor : Probe(x, y); });
}

// ---- Undo with a piece in hand -----------------------------------------------------------

TEST_F(DocumentTest, UndoWhileACutPieceFloatsFillsTheHoleInOneUndo) {
    Lift(true);
    ASSERT_NE(Document.Selection(), nullptr);
    ASSERT_TRUE(Holed(Layer()));
    ASSERT_TRUE(Document.HasUnsavedWork());
    Recorder.Told.clear();

    EXPECT_TRUE(Document.Undo());
    EXPECT_EQ(Document.Selection(), nullptr);
    EXPECT_TRUE(Untouched(Layer()));
    EXPECT_FALSE(Stack().CanUndo());
    // The cut is undone like any step: redo cuts it again, without a piece.
    EXPECT_TRUE(Stack().CanRedo());
    EXPECT_FALSE(Document.HasUnsavedWork());
    // The piece is gone before the undo tells of itself.
    const std::vector<std::string> told{"no piece, selection", "no piece, history"};
    EXPECT_EQ(Recorder.Told, told);
    EXPECT_TRUE(Document.Redo());
    EXPECT_TRUE(Holed(Layer()));
    EXPECT_EQ(Document.Selection(), nullptr);
}

TEST_F(DocumentTest, UndoWhileACopiedPieceFloatsLetsOnlyThePieceGo) {
    Paint(clWhite);
    Lift(false);
    ASSERT_NE(Document.Selection(), nullptr);
    Recorder.Told.clear();

    EXPECT_TRUE(Document.Undo());
    EXPECT_EQ(Document.Selection(), nullptr);
    EXPECT_EQ(Layer().Pixel(0, 0), clWhite) << "the step before stays done";
    EXPECT_TRUE(Stack().CanUndo());
    EXPECT_EQ(Recorder.Told, std::vector<std::string>{"no piece, selection"});
    // The next undo is the step's.
    EXPECT_TRUE(Document.Undo());
    EXPECT_TRUE(Untouched(Layer()));
}

// A step taken on top of the cut keeps the hole where it is: the undo lets the piece go and
// leaves both steps.
TEST_F(DocumentTest, UndoAfterAStepOnTopOfTheCutLetsThePieceGoAndKeepsTheHole) {
    Lift(true);
    Paint(clWhite);
    EXPECT_TRUE(Document.Undo());
    EXPECT_EQ(Document.Selection(), nullptr);
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), [](int x, int y) {
        return x == 0 && y == 0 ? clWhite : InLifted(x, y) ? clKeyColor : Probe(x, y);
    }));
    EXPECT_EQ(Stack().History().Count(), 2u);
}

// A cut too large for the history was never kept, so its pixels live only in the piece: the
// undo pastes them back where they came from.
TEST_F(DocumentTest, UndoOfACutTheHistoryCouldNotKeepPutsThePixelsBack) {
    Stack().History().SetBudget(0);
    Lift(true);
    ASSERT_FALSE(Stack().CanUndo());
    ASSERT_TRUE(Holed(Layer()));
    EXPECT_TRUE(Document.Undo());
    EXPECT_EQ(Document.Selection(), nullptr);
    EXPECT_TRUE(Untouched(Layer()));
}

TEST_F(DocumentTest, UndoWithoutAPieceIsTheStacksUndo) {
    EXPECT_FALSE(Document.Undo());
    Paint(clWhite);
    EXPECT_TRUE(Document.Undo());
    EXPECT_TRUE(Untouched(Layer()));
    EXPECT_TRUE(Document.Redo());
    EXPECT_EQ(Layer().Pixel(0, 0), clWhite);
}

// ---- Putting back and dropping -------------------------------------------------------------

// Escape's undo of the lift forgets the cut: neither undo nor redo knows of it.
TEST_F(DocumentTest, PuttingACutPieceBackLeavesNoStep) {
    Lift(true);
    Document.PutSelectionBack();
    EXPECT_EQ(Document.Selection(), nullptr);
    EXPECT_TRUE(Untouched(Layer()));
    EXPECT_FALSE(Stack().CanUndo());
    EXPECT_FALSE(Stack().CanRedo());
}

// Moved and with a step on top of its cut, the piece goes back onto the layer it came from,
// even when another layer is current, as a step of its own.
TEST_F(DocumentTest, PuttingBackAfterLaterStepsPastesOntoTheLayerItCameFrom) {
    Lift(true);
    Paint(clWhite);
    ASSERT_GE(Stack().AddLayer(), 0);
    Stack().SetItemIndex(1);
    Document.MoveSelection({6, 5});
    const std::size_t steps = Stack().History().Count();
    Document.PutSelectionBack();
    EXPECT_EQ(Document.Selection(), nullptr);
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(),
                          [](int x, int y) { return x == 0 && y == 0 ? clWhite : Probe(x, y); }));
    EXPECT_TRUE(PixelsAre(*Layer(1).ToBitmap(), clKeyColor));
    EXPECT_EQ(Stack().History().Count(), steps + 1);
}

// The drop and its cut are one step; the listeners hear of the piece's going before the step
// tells of itself, and see it gone then.
TEST_F(DocumentTest, ADropIsOneStepWithItsCut) {
    Lift(true);
    Document.MoveSelection({5, 4});
    Recorder.Told.clear();
    EXPECT_TRUE(Document.DropSelection());
    EXPECT_EQ(Document.Selection(), nullptr);
    EXPECT_TRUE(PixelsAre(*Layer().ToBitmap(), [](int x, int y) {
        if (TRect{5, 4, 10, 7}.Contains(x, y))
            return Probe(x - 3, y - 1);
        return InLifted(x, y) ? clKeyColor : Probe(x, y);
    }));
    ASSERT_FALSE(Recorder.Told.empty());
    EXPECT_EQ(Recorder.Told.front(), "no piece, selection");
    EXPECT_EQ(Recorder.Told.back(), "no piece, history");
    EXPECT_TRUE(Document.Undo());
    EXPECT_TRUE(Untouched(Layer()));
    EXPECT_FALSE(Stack().CanUndo());
}

TEST_F(DocumentTest, WithoutACurrentLayerTheDropKeepsThePiece) {
    Lift(false);
    ASSERT_GE(Stack().AddLayer(), 0);
    Stack().SetItemIndex(1);
    ASSERT_TRUE(Stack().DeleteLayer(1));
    EXPECT_FALSE(Document.DropSelection());
    EXPECT_NE(Document.Selection(), nullptr);
}

// ---- Lifting -------------------------------------------------------------------------------

// The piece lies at the place it was lifted to, picture pixels throughout, and knows its layer.
TEST_F(DocumentTest, ALiftFloatsThePieceAtItsPlaceAndCutsInOneRepaint) {
    const int pictures = Recorder.Pictures;
    Lift(true);
    const TFloatingPiece* piece = Document.Selection();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->BoundsRect(), Lifted);
    EXPECT_EQ(piece->Source(), &Layer());
    EXPECT_TRUE(PixelsAre(piece->Bitmap(),
                          [](int x, int y) { return Probe(Lifted.Left + x, Lifted.Top + y); }));
    EXPECT_EQ(Recorder.Pictures, pictures + 1);
    // Listeners heard of the piece before the hole was shown.
    EXPECT_EQ(Recorder.Told.front(), "piece, selection");
}

TEST_F(DocumentTest, ALiftReplacesAFloatingPieceUnpasted) {
    Lift(true);
    TBitmap outside;
    outside.SetPixelFormat(pf24bit);
    outside.SetSize(3, 2);
    Document.LiftRect(outside.Canvas(), outside.BoundsRect(), {8, 1}, false);
    ASSERT_NE(Document.Selection(), nullptr);
    EXPECT_EQ(Document.Selection()->BoundsRect(), (TRect{8, 1, 11, 3}));
    EXPECT_EQ(Document.Selection()->Source(), nullptr);
    EXPECT_TRUE(Holed(Layer()));
}

TEST_F(DocumentTest, TheFileAndUnsavedWork) {
    EXPECT_FALSE(Document.HasUnsavedWork());
    Document.SetFile("/tmp/a.png", {TFileKind::Picture, "png"});
    EXPECT_EQ(Document.FileName(), "/tmp/a.png");
    EXPECT_EQ(Document.FileFormat(), (TFileFormat{TFileKind::Picture, "png"}));
    Document.SetRecovered(true);
    EXPECT_TRUE(Document.HasUnsavedWork());
    Document.ForgetFile();
    EXPECT_EQ(Document.FileName(), "");
    EXPECT_EQ(Document.FileFormat(), TFileFormat{});
    EXPECT_FALSE(Document.HasUnsavedWork());
}

} // namespace
