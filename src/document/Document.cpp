#include "document/Document.h"

#include "document/History.h"
#include "document/ImageLayer.h"

#include <algorithm>
#include <utility>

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
    std::erase(FListeners, &listener);
}

// A copy of the list: a listener may add or remove listeners while it is told.
void TDocument::Notify(const std::function<void(TDocumentListener&)>& tell) {
    const std::vector<TDocumentListener*> listeners = FListeners;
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

void TDocument::ForgetFile() {
    FFileName.clear();
    FFormat = {};
    FRecovered = false;
}

bool TDocument::HasUnsavedWork() const {
    return FRecovered || FSelection != nullptr || FStack.Modified();
}

// ---- Lifting -------------------------------------------------------------------------------

void TDocument::LiftRect(TCanvas& source, const TRect& rect, TPoint place, bool cut) {
    Lift([&](TFloatingPiece& piece) { piece.GrabRect(source, rect, cut); }, source, place);
}

void TDocument::LiftPolygon(TCanvas& source, std::vector<TPoint> points, TPoint place, bool cut) {
    Lift([&](TFloatingPiece& piece) { piece.GrabPolygon(source, std::move(points), cut); }, source,
         place);
}

// The cut is held back until the listeners have placed the piece, so its one repaint shows
// the piece over the hole; the piece notes the layer whose canvas it came from, so that
// putting it back finds that layer.
void TDocument::Lift(const std::function<void(TFloatingPiece&)>& grab, TCanvas& source,
                     TPoint place) {
    // The piece replaced stays until the listeners have heard of its successor.
    const std::unique_ptr<TFloatingPiece> replaced =
        std::exchange(FSelection, std::make_unique<TFloatingPiece>());
    FSelection->MoveTo(place);
    FStack.SetAutoRepaint(false);
    try {
        grab(*FSelection);
    } catch (...) {
        FSelection.reset();
        FStack.SetAutoRepaint(true);
        NotifySelection();
        throw;
    }
    for (int i = 0; i < FStack.Count(); ++i)
        if (TImageLayer* layer = FStack.GetLayer(i); &layer->GetCanvas() == &source) {
            FSelection->SetSource(layer);
            break;
        }
    NotifySelection();
    FStack.SetAutoRepaint(true);
}

bool TDocument::LiftLayer(bool cut) {
    TImageLayer* layer = FStack.GetLayer(FStack.ItemIndex());
    const TRect whole = FStack.PictureRect();
    if (layer == nullptr || whole.IsEmpty())
        return false;
    // As a new selection does, the piece that floats is let go unpasted.
    DiscardSelection();
    TLayerStack::TEditScope edit(FStack);
    if (cut)
        FStack.SaveForUndo(*layer, whole);
    LiftRect(layer->GetCanvas(), whole, {whole.Left, whole.Top}, cut);
    if (edit.End() && cut)
        KeepHole();
    return FSelection != nullptr;
}

void TDocument::KeepHole() {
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
    FSelection.reset();
    NotifySelection();
}

// Like every tool, the drop changes only what lies within the picture. The piece is gone
// before the step closes, so whatever the step tells sees it gone.
void TDocument::DropOnto(TImageLayer& layer) {
    FSelection->Drop(FStack, layer, FStack.PictureRect(), [this] { ReleaseSelection(); });
}

bool TDocument::DropSelection() {
    if (!FSelection)
        return true;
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
    if (piece.Hole() != 0 && piece.HoleIsNewest(FStack.History()) && FStack.CanUndo()) {
        ReleaseSelection();
        FStack.Undo();
        FStack.History().DropUndone();
        return;
    }
    if (piece.Hole() != 0) {
        for (int i = 0; i < FStack.Count(); ++i) {
            TImageLayer* layer = FStack.GetLayer(i);
            if (layer != piece.Source())
                continue;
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
        const bool hole = FSelection->HoleIsNewest(FStack.History());
        if (hole && !FStack.CanUndo()) {
            PutSelectionBack();
            return true;
        }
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
