// The floating selection: lifting pixels into the floating piece and dropping it, by a drag
// or before a save.

#include "document/ImageLayer.h"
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
    // Qt hides a widget whose parent changes, so the parent is set only when it differs.
    if (FloatPart->parentWidget() != LayerList)
        FloatPart->setParent(LayerList);
    FloatPart->setVisible(true);
    FloatPart->OnDrop = [main](TObject* sender) { main->PartDrop(sender); };
    const QPoint origin = LayerList->PictureOrigin();
    FloatPart->SetView({origin.x(), origin.y()}, LayerList->Zoom());
    FloatPart->MoveTo(left, top);
}

// The piece remembers the layer whose canvas it was grabbed from, so that Escape can put
// the pixels back there.
void NoteSource(const TCanvas& source) {
    for (int i = 0; i < LayerList->Count(); ++i)
        if (TImageLayer* layer = LayerList->GetLayer(i); &layer->GetCanvas() == &source) {
            FloatPart->Piece().SetSource(layer);
            return;
        }
}

} // namespace

// A piece that cannot get its memory is not left floating half made: it goes, and automatic
// repaint comes back, before the refusal is told.
void TMain::LiftRect(TCanvas& Source, TRect Rect, int Left, int Top, bool Cut) {
    Lift([&] { FloatPart->GrabRect(Source, Rect, Cut); }, Source, Left, Top);
}

void TMain::LiftPolygon(TCanvas& Source, std::vector<TPoint> Points, int Left, int Top, bool Cut) {
    Lift([&] { FloatPart->GrabPolygon(Source, std::move(Points), Cut); }, Source, Left, Top);
}

void TMain::Lift(const std::function<void()>& grab, TCanvas& Source, int Left, int Top) {
    PlaceFloatPart(this, Left, Top);
    LayerList->SetAutoRepaint(false);
    try {
        grab();
    } catch (...) {
        ReleaseFloatPart();
        LayerList->SetAutoRepaint(true);
        UpdateEditMenu();
        throw;
    }
    NoteSource(Source);
    LayerList->SetAutoRepaint(true);
    UpdateEditMenu();
}

namespace {

// Pastes the floating piece onto layer where it floats and releases it, as one step of the
// history. Like every tool, the drop changes only what lies within the picture.
void PasteFloatPart(TImageLayer& layer, TRelease when) {
    FloatPart->Piece().Drop(LayerList->Document(), layer, LayerList->Document().PictureRect(),
                            [when] { ReleaseFloatPart(when); });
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
