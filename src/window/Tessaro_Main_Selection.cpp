// The floating selection: lifting pixels into the floating piece and dropping it, by a drag
// or before a save.

#include "views/ImageLayerList.h"
#include "views/ImagePart.h"
#include "window/Tessaro_Main.h"
#include "window/Tessaro_MainState.h"

namespace {

// The first steps of a lift: the one piece, created or reused (its old content is replaced by
// the grab that follows, never pasted), over the stack at (left, top).
void PlaceFloatPart(TMain* main, int left, int top) {
    if (FloatPart == nullptr)
        FloatPart = new TImagePart(LayerList);
    FloatPartHole = 0;
    // Qt hides a widget whose parent changes, so the parent is set only when it differs.
    if (FloatPart->parentWidget() != LayerList)
        FloatPart->setParent(LayerList);
    FloatPart->setVisible(true);
    FloatPart->OnDrop = [main](TObject* sender) { main->PartDrop(sender); };
    FloatPart->move(left, top);
}

} // namespace

void TMain::LiftRect(TCanvas& Source, TRect Rect, int Left, int Top, bool Cut) {
    PlaceFloatPart(this, Left, Top);
    LayerList->SetAutoRepaint(false);
    FloatPart->GrabRect(Source, Rect, Cut);
    LayerList->SetAutoRepaint(true);
    UpdateEditMenu();
}

void TMain::LiftPolygon(TCanvas& Source, std::vector<TPoint> Points, int Left, int Top, bool Cut) {
    PlaceFloatPart(this, Left, Top);
    LayerList->SetAutoRepaint(false);
    FloatPart->GrabPolygon(Source, std::move(Points), Cut);
    LayerList->SetAutoRepaint(true);
    UpdateEditMenu();
}

namespace {

// Pastes the floating piece onto layer where it floats and releases it, as one step of the
// history. Like every tool, the drop changes only what the canvas shows.
void PasteFloatPart(TImageLayer& layer, TRelease when) {
    TRect target;
    target.Left = FloatPart->x() - LayerList->x();
    target.Top = FloatPart->y() - LayerList->y();
    target.Right = target.Left + FloatPart->width();
    target.Bottom = target.Top + FloatPart->height();
    TLayerStack& document = LayerList->Document();
    // A piece whose cut is still the newest step is moved, not copied: the cut and the drop
    // become one step, so that no undo shows the layer with the hole and without the piece.
    const std::uint64_t hole = FloatPartHole;
    const bool moved = hole != 0 && hole == document.History().StateId();
    document.BeginEdit();
    const TRect shown = IntersectRect(target, LayerList->ClientRect());
    document.SaveForUndo(layer, shown);
    FloatPart->PasteTo(layer.GetCanvas(), target, shown);
    ReleaseFloatPart(when);
    if (document.EndEdit() && moved)
        document.History().JoinNewest(hole);
}

} // namespace

// Only ever the piece's OnDrop, raised as the last step of its left release.
//
// Without a current layer (GetLayer(ItemIndex()) is nullptr, e.g. after the top layer was
// deleted) the piece is neither pasted into nothing nor lost: it stays floating where it
// was dropped, so the user can pick a layer and drop it again.
void TMain::PartDrop(TObject*) {
    if (!isVisible() || FloatPart == nullptr)
        return;
    if (TImageLayer* layer = LayerList->GetLayer(LayerList->ItemIndex()))
        PasteFloatPart(*layer, TRelease::FromItsOwnEvent);
}

bool TMain::DropFloatPart() {
    if (FloatPart == nullptr)
        return true;
    TImageLayer* layer = LayerList->GetLayer(LayerList->ItemIndex());
    if (layer == nullptr)
        return false;
    PasteFloatPart(*layer, TRelease::Now);
    return true;
}
