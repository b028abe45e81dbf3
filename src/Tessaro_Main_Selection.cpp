// The floating selection: lifting pixels into the floating piece and dropping it.

#include "ImageLayerList.h"
#include "ImagePart.h"
#include "Tessaro_Main.h"
#include "Tessaro_MainState.h"

namespace {

// Steps 1 to 6 of a lift: the one piece, created or reused (its old content is replaced by
// the grab that follows, never pasted), over the stack at (left, top).
void PlaceFloatPart(TMain* main, int left, int top) {
    if (FloatPart == nullptr)
        FloatPart = new TImagePart(LayerList);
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
}

void TMain::LiftPolygon(TCanvas& Source, std::vector<TPoint> Points, int Left, int Top, bool Cut) {
    PlaceFloatPart(this, Left, Top);
    LayerList->SetAutoRepaint(false);
    FloatPart->GrabPolygon(Source, std::move(Points), Cut);
    LayerList->SetAutoRepaint(true);
}

// Only ever the piece's OnDrop, raised as the last step of its left release.
//
// Without a current layer (GetLayer(ItemIndex()) is nullptr, e.g. after the top layer was
// deleted) the piece is neither pasted into nothing nor lost: it stays floating where it
// was dropped, so the user can pick a layer and drop it again.
//
// Freeing: the piece is hidden (it vanishes from the screen at once) and detached
// (FloatPart is nullptr at once), and its memory goes with deleteLater, once control is back
// in the event loop. We are inside the piece's own mouse release here, and Qt's dispatch
// reads the receiver again after the handler returns in places it does not document: the
// propagation loop of QApplication::notify reads it whenever the release was left ignored
// (valgrind shows that use after free with an immediate delete if TImagePart does not
// accept the event), and the enter/leave bookkeeping of the release. TImagePart accepts
// every mouse event and raises OnDrop as its last step, and with that an immediate delete
// is valgrind-clean under Qt 6.4; but Qt's libraries are not built with the sanitizers, so
// ASan cannot guard this, and the deferred delete does not depend on Qt internals at all.
// Until it runs the hidden piece gets no input and has no OnDrop; it is still LayerList's
// child, so it also dies with the stack if the window closes first.
void TMain::PartDrop(TObject*) {
    if (!isVisible() || FloatPart == nullptr)
        return;
    TImageLayer* layer = LayerList->GetLayer(LayerList->ItemIndex());
    if (layer == nullptr)
        return;
    TRect target;
    target.Left = FloatPart->x() - LayerList->x();
    target.Top = FloatPart->y() - LayerList->y();
    target.Right = target.Left + FloatPart->width();
    target.Bottom = target.Top + FloatPart->height();
    FloatPart->PasteTo(layer->GetCanvas(), target);

    TImagePart* dropped = FloatPart;
    FloatPart = nullptr;
    dropped->OnDrop = nullptr;
    dropped->hide();
    dropped->deleteLater();
}
