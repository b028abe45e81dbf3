/*
 * Carries out the edits of one picture: it lifts pixels off a layer into a floating piece, drops
 * or puts them back, and changes which pixels are selected. The lifts made here run through Lift,
 * which swaps in the new piece, fills it and tells the listeners; ReleaseSelection is the way out,
 * and ChangeMask is the way to a new mask that undo knows of. The history's StateId ties piece and
 * cut together: it is noted on the piece once the cut's edit has closed and compared later, to
 * tell whether that cut is still the newest step. Pixels are saved for undo before they are
 * overwritten, inside an edit scope.
 */
#include "document/Document.h"

#include "document/History.h"
#include "document/ImageLayer.h"
#include "document/PieceFromPremultiplied.h"
#include "document/SelectionChange.h"
#include "document/StackCompositor.h"

#include <algorithm>
#include <utility>

// The callbacks capture this, which stays valid because a document can be neither copied nor
// assigned.
TDocument::TDocument() {
    FStack.Composite().OnShow = [this](const TRect& area) {
        Notify([&area](TDocumentListener& listener) { listener.PictureChanged(area); });
    };
    FStack.OnHistoryChange = [this] {
        Notify([](TDocumentListener& listener) { listener.HistoryChanged(); });
    };
    FStack.OnLayersChange = [this] {
        Notify([](TDocumentListener& listener) { listener.LayersChanged(); });
    };
}

// The piece goes before the stack, and nobody hears of either.
TDocument::~TDocument() {
    // FStack is the first member and so is destroyed last, after FListeners. With its callbacks
    // taken away, nothing it does while it goes can reach Notify and a list that no longer exists.
    FListeners.clear();
    FSelection.reset();
    FStack.Composite().OnShow = nullptr;
    FStack.OnHistoryChange = nullptr;
    FStack.OnLayersChange = nullptr;
}

void TDocument::AddListener(TDocumentListener& listener) {
    FListeners.push_back(&listener);
}

void TDocument::RemoveListener(TDocumentListener& listener) {
    // Erases every entry of this listener, so one that was added twice is gone after a single
    // call.
    std::erase(FListeners, &listener);
}

// A copy of the list: a listener may add or remove listeners while it is told.
void TDocument::Notify(const std::function<void(TDocumentListener&)>& tell) {
    const std::vector<TDocumentListener*> listeners = FListeners;
    // The search in the live list skips a listener that an earlier one removed, and perhaps
    // destroyed, during this round. One added during the round is not in the copy and hears only
    // the next change.
    for (TDocumentListener* listener : listeners)
        if (std::ranges::find(FListeners, listener) != FListeners.end())
            tell(*listener);
}

void TDocument::NotifySelection() {
    Notify([](TDocumentListener& listener) { listener.SelectionChanged(); });
}

// ---- The file ------------------------------------------------------------------------------

void TDocument::SetFile(const std::string& fileName, const TFileFormat& format) {
    FFileName = fileName;
    FFormat = format;
    FRecovered = false;
}

// The default format is the layered file with no picture format and a quality of -1, so nothing of
// the former file's format is left.
void TDocument::ForgetFile() {
    FFileName.clear();
    FFormat = {};
    FRecovered = false;
}

bool TDocument::HasUnsavedWork() const {
    return FRecovered || FSelection != nullptr || FStack.Modified();
}

// ---- Lifting -------------------------------------------------------------------------------

void TDocument::LiftRect(TTileCanvas& source, const TRect& rect, TPoint place, bool cut) {
    // The canvas is also handed on by address, which Lift compares with the canvas of each layer
    // to find where the piece came from.
    Lift([&](TFloatingPiece& piece) { piece.GrabRect(source, rect, cut); }, &source, place);
}

// A TCanvas is not the tile canvas a layer draws on, so there is no layer to look for and the
// piece keeps a null source.
void TDocument::LiftRect(TCanvas& source, const TRect& rect, TPoint place, bool cut) {
    Lift([&](TFloatingPiece& piece) { piece.GrabRect(source, rect, cut); }, nullptr, place);
}

void TDocument::LiftPolygon(TTileCanvas& source, std::vector<TPoint> points, TPoint place,
                            bool cut) {
    // Moving the points out of the closure is fine because Lift calls grab once.
    Lift([&](TFloatingPiece& piece) { piece.GrabPolygon(source, std::move(points), cut); }, &source,
         place);
}

void TDocument::LiftPolygon(TCanvas& source, std::vector<TPoint> points, TPoint place, bool cut) {
    Lift([&](TFloatingPiece& piece) { piece.GrabPolygon(source, std::move(points), cut); }, nullptr,
         place);
}

// The cut is held back until the listeners have placed the piece, so its one repaint shows
// the piece over the hole; the piece notes the layer whose canvas it came from, so that
// putting it back finds that layer.
void TDocument::Lift(const std::function<void(TFloatingPiece&)>& grab, const TTileCanvas* source,
                     TPoint place) {
    // The piece replaced stays until the listeners have heard of its successor.
    const std::unique_ptr<TFloatingPiece> replaced =
        std::exchange(FSelection, std::make_unique<TFloatingPiece>());
    // The place is set before grab and before anyone is told, so a listener finds the piece where
    // it belongs.
    FSelection->MoveTo(place);
    FStack.SetAutoRepaint(false);
    try {
        grab(*FSelection);
    } catch (...) {
        // The half-filled piece goes and repainting is switched on again before the error travels
        // on. The listeners must hear of it too: the piece they showed until now is the replaced
        // one, which dies when this function is left.
        FSelection.reset();
        FStack.SetAutoRepaint(true);
        NotifySelection();
        throw;
    }
    // Comes after grab, because grabbing sets the piece's source to null. A null source argument
    // matches no layer.
    for (int i = 0; i < FStack.Count(); ++i)
        if (TImageLayer* layer = FStack.GetLayer(i); &layer->GetCanvas() == source) {
            FSelection->SetSource(layer);
            break;
        }
    NotifySelection();
    FStack.SetAutoRepaint(true);
}

void TDocument::FloatPremultiplied(const std::uint8_t* pixels, int width, int height,
                                   std::size_t stride, TPoint place) {
    TBitmap picture;
    PieceFromPremultiplied(pixels, width, height, stride, picture);
    Lift(
        [&](TFloatingPiece& piece) {
            // GrabRect has to come first: its copy throws away soft pixels, so those kept by
            // KeepSoftPixels would be lost in the other order. The bitmap serves where only opaque
            // or see-through pixels can be drawn, the soft ones where partial alpha can be
            // blended.
            piece.GrabRect(picture.Canvas(), picture.BoundsRect(), false);
            piece.KeepSoftPixels(pixels, width, height, stride);
        },
        nullptr, place);
}

bool TDocument::LiftLayer(bool cut) {
    TImageLayer* layer = FStack.GetLayer(FStack.ItemIndex());
    const TRect whole = FStack.PictureRect();
    if (layer == nullptr || whole.IsEmpty())
        return false;
    // As a new selection does, the piece that floats is let go unpasted.
    DiscardSelection();
    // The scope is opened after the old piece was let go and before the layer is saved, so that
    // saving and cutting belong to one step.
    TLayerStack::TEditScope edit(FStack);
    if (cut)
        FStack.SaveForUndo(*layer, whole);
    LiftRect(layer->GetCanvas(), whole, {whole.Left, whole.Top}, cut);
    // KeepHole has to wait for End, as it notes the StateId that holds once the edit has closed.
    if (edit.End() && cut)
        KeepHole();
    // A listener told during the lift may already have let the piece go, so the result is read
    // from FSelection and not assumed.
    return FSelection != nullptr;
}

void TDocument::KeepHole() {
    // The grab left the hole at 0, meaning no cut; from here on the piece can be matched with its
    // step.
    if (FSelection)
        FSelection->SetHole(FStack.History().StateId());
}

void TDocument::MoveSelection(TPoint place) {
    if (!FSelection)
        return;
    FSelection->MoveTo(place);
    NotifySelection();
}

// ---- Letting the piece go ------------------------------------------------------------------

void TDocument::ReleaseSelection() {
    // Piece and flag are both cleared before the listeners are told, so one that asks for
    // MaskOffset gets (0, 0).
    FSelection.reset();
    FCarriesMask = false;
    NotifySelection();
}

// Like every tool, the drop changes only what lies within the picture. The piece is gone
// before the step closes, so whatever the step tells sees it gone.
// A piece lifted from the mask leaves it where the piece landed, in the drop's own step.
void TDocument::DropOnto(TImageLayer& layer) {
    // Both values are read before Drop, whose callback releases the piece and clears the flag;
    // afterwards MaskOffset could only answer (0, 0).
    const bool carries = FCarriesMask && FMask;
    const TPoint offset = MaskOffset();
    const std::uint64_t before = FStack.History().StateId();
    FSelection->Drop(FStack, layer, FStack.PictureRect(), [this] { ReleaseSelection(); });
    if (!carries || offset == TPoint{0, 0})
        return;
    // The mask's move is a second step on top of the drop. If StateId changed from before, the
    // drop left a step, and the two are joined so that one undo takes back both; otherwise there
    // is no drop step to join.
    const std::uint64_t dropped = FStack.History().StateId();
    ChangeMask(std::make_unique<TSelectionMask>(FMask->Moved(offset.X, offset.Y)));
    if (dropped != before)
        FStack.History().JoinNewest(dropped);
}

bool TDocument::DropSelection() {
    if (!FSelection)
        return true;
    // The target is the layer that is current now, which need not be the one the piece was lifted
    // from.
    TImageLayer* layer = FStack.GetLayer(FStack.ItemIndex());
    if (layer == nullptr)
        return false;
    DropOnto(*layer);
    return true;
}

void TDocument::PutSelectionBack() {
    if (!FSelection)
        return;
    TFloatingPiece& piece = *FSelection;
    // The cut is still the newest step, so undoing it restores the pixels exactly. The piece is
    // released first, which ends the life of the reference above, and DropUndone then removes the
    // step so that redo cannot cut again.
    if (piece.Hole() != 0 && piece.HoleIsNewest(FStack.History()) && FStack.CanUndo()) {
        ReleaseSelection();
        FStack.Undo();
        FStack.History().DropUndone();
        return;
    }
    if (piece.Hole() != 0) {
        for (int i = 0; i < FStack.Count(); ++i) {
            // The noted source is only compared as a pointer and never followed, since that layer
            // may have been deleted meanwhile.
            TImageLayer* layer = FStack.GetLayer(i);
            if (layer != piece.Source())
                continue;
            // Going back to the origin first also brings MaskOffset to (0, 0), so the drop leaves
            // a carried mask as it is.
            MoveSelection(piece.Origin());
            DropOnto(*layer);
            return;
        }
    }
    DiscardSelection();
}

void TDocument::DiscardSelection() {
    if (FSelection)
        ReleaseSelection();
}

// ---- Undo and redo -------------------------------------------------------------------------

bool TDocument::Undo() {
    if (FSelection) {
        // Asked before the piece goes, as the hole is known only to the piece.
        const bool hole = FSelection->HoleIsNewest(FStack.History());
        // The state still matches the cut but there is no step to take back, so releasing the
        // piece would lose its pixels for good.
        if (hole && !FStack.CanUndo()) {
            PutSelectionBack();
            return true;
        }
        // Letting the piece go counts as something undone, hence true even when no step of the
        // stack is touched.
        ReleaseSelection();
        if (hole)
            FStack.Undo();
        return true;
    }
    return FStack.Undo();
}

bool TDocument::Redo() {
    return FStack.Redo();
}

// ---- The selected pixels -------------------------------------------------------------------

TPoint TDocument::MaskOffset() const {
    if (!FCarriesMask || !FSelection)
        return {0, 0};
    // A piece lifted at (10, 20) and now at (15, 18) gives (5, -2).
    const TPoint at = FSelection->Position();
    const TPoint from = FSelection->Origin();
    return {at.X - from.X, at.Y - from.Y};
}

void TDocument::SwapMask(std::unique_ptr<TSelectionMask>& other) {
    // The exchange is its own inverse: a second call with the same other restores the first state.
    // That is why the step made in ChangeMask can work with this one function.
    std::swap(FMask, other);
    NotifySelection();
}

void TDocument::ChangeMask(std::unique_ptr<TSelectionMask> mask) {
    // An empty mask becomes null here, so FMask is either null or selects something, and callers
    // can test the pointer alone.
    if (mask && mask->Empty())
        mask.reset();
    if (!mask && !FMask)
        return;
    // Bounds are compared first, which settles most differences without looking at the pixels.
    // Equal masks leave no step behind.
    if (mask && FMask && mask->Bounds() == FMask->Bounds() && *mask == *FMask)
        return;
    // After the swap mask holds the former selection, possibly null, and that is what the step
    // takes over.
    SwapMask(mask);
    FStack.AddStep(std::make_unique<TSelectionChange>(
        [this](std::unique_ptr<TSelectionMask>& other) { SwapMask(other); }, std::move(mask)));
}

// A new selection of the picture's size is taken as it is; anything else is made one.
void TDocument::Select(TSelectionMask shape, TSelectMode mode) {
    const TRect picture = FStack.PictureRect();
    if (mode == TSelectMode::Replace || !FMask) {
        // Only reached with no selection: taking away from nothing or meeting nothing leaves
        // nothing, and ChangeMask then makes no step.
        if (mode == TSelectMode::Subtract || mode == TSelectMode::Intersect)
            return ChangeMask(nullptr);
        if (shape.Width() == picture.Right && shape.Height() == picture.Bottom)
            return ChangeMask(std::make_unique<TSelectionMask>(std::move(shape)));
        auto mask = std::make_unique<TSelectionMask>(picture.Right, picture.Bottom);
        mask->Combine(shape, TSelectMode::Add);
        return ChangeMask(std::move(mask));
    }
    // The result is built in a new mask because FMask must stay untouched: ChangeMask compares
    // against it and hands it to the history.
    auto mask = std::make_unique<TSelectionMask>(picture.Right, picture.Bottom);
    mask->Combine(*FMask, TSelectMode::Add);
    mask->Combine(shape, mode);
    ChangeMask(std::move(mask));
}

TSelectionMask TDocument::WandShape(TPoint seed, const TWandOptions& options, bool visible) const {
    const TImageLayer* layer = FStack.GetLayer(FStack.ItemIndex());
    if (layer == nullptr)
        return {};
    if (!visible)
        return WandSelect(*layer->ToBitmap(), seed, options);
    // The layers are flattened anew instead of reading the composite's picture, which may be stale
    // where the view does not show it and may have the checkerboard in it.
    const TRect picture = FStack.PictureRect();
    const std::unique_ptr<TBitmap> flat =
        FlatLayers(VisibleLayers(FStack.Layers()), picture.Right, picture.Bottom, clKeyColor);
    return WandSelect(*flat, seed, options);
}

void TDocument::SelectNone() {
    ChangeMask(nullptr);
}

void TDocument::InvertSelection() {
    const TRect picture = FStack.PictureRect();
    // Starts from everything selected, so inverting without a selection selects the whole picture,
    // and inverting a full one ends as none.
    auto mask = std::make_unique<TSelectionMask>(
        TSelectionMask::FromRect(picture.Right, picture.Bottom, picture));
    if (FMask)
        mask->Combine(*FMask, TSelectMode::Subtract);
    ChangeMask(std::move(mask));
}

void TDocument::ForgetMask() {
    if (!FMask)
        return;
    FMask.reset();
    NotifySelection();
}

bool TDocument::ClearSelected() {
    TImageLayer* layer = FStack.GetLayer(FStack.ItemIndex());
    if (layer == nullptr || !FMask)
        return false;
    const TRect box = IntersectRect(FMask->Bounds(), FStack.PictureRect());
    TLayerStack::TEditScope edit(FStack);
    // Must precede the writes below, which go straight into the layer's pixels.
    FStack.SaveForUndo(*layer, box);
    TTileSurface& surface = layer->Surface();
    const TTileSurface::TKeep keep(surface);
    for (int y = box.Top; y < box.Bottom; ++y) {
        auto row = surface.Cursor(y);
        // A run is half open, x1 not included, and is cut to the box: a run from 3 to 9 with
        // box.Left at 5 writes columns 5 to 8.
        FMask->ForEachRun(y, [&](int x0, int x1) {
            for (int x = std::max(x0, box.Left); x < std::min(x1, box.Right); ++x)
                row.Store(x, KeyPixelWord);
        });
    }
    surface.Changed(box);
    edit.End();
    return true;
}

std::unique_ptr<TBitmap> TDocument::SelectedPixels() const {
    const TImageLayer* layer = FStack.GetLayer(FStack.ItemIndex());
    if (layer == nullptr || !FMask)
        return nullptr;
    // The bitmap is only as large as this box, so picture coordinates are shifted by its corner:
    // with box.Left at 40, column 43 lands in column 3.
    const TRect box = IntersectRect(FMask->Bounds(), FStack.PictureRect());
    auto pixels = std::make_unique<TBitmap>();
    pixels->SetPixelFormat(pf24bit);
    pixels->SetWidth(int(box.Width()));
    pixels->SetHeight(int(box.Height()));
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x)
            pixels->PutPixel(x - box.Left, y - box.Top,
                             FMask->Contains(x, y) ? layer->Pixel(x, y) : clKeyColor);
    return pixels;
}

bool TDocument::LiftMask(bool cut) {
    TImageLayer* layer = FStack.GetLayer(FStack.ItemIndex());
    if (layer == nullptr || !FMask)
        return false;
    // Done before the lift so that the old piece's FCarriesMask is cleared and cannot be taken for
    // the new one's.
    DiscardSelection();
    const TRect box = IntersectRect(FMask->Bounds(), FStack.PictureRect());
    TLayerStack::TEditScope edit(FStack);
    if (cut)
        FStack.SaveForUndo(*layer, box);
    Lift([&](TFloatingPiece& piece) { piece.GrabMask(*layer, *FMask, cut); }, &layer->GetCanvas(),
         {box.Left, box.Top});
    // Set only after Lift, when the new piece exists, and left false if a listener has already let
    // it go. Listeners told during the lift lose nothing: the piece is still at its origin, where
    // the offset is (0, 0) either way.
    FCarriesMask = FSelection != nullptr;
    if (edit.End() && cut)
        KeepHole();
    return FSelection != nullptr;
}
