// The Edit menu's undo and redo, and copy and paste through the system clipboard.

#include "document/StackCompositor.h"
#include "pictures/ClipboardPicture.h"
#include "pictures/PictureConvert.h"
#include "views/ImageLayerList.h"
#include "views/ImagePart.h"
#include "window/Tessaro_Main.h"
#include "window/Tessaro_MainState.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

// A floating piece is undone first: it goes away, and when its lift cut a hole that is the
// step right below, the hole is filled again in the same undo. A cut too large for the
// history was never kept as a step, so its pixels live only in the piece: they are put back
// where they came from, as Escape does.
void TMain::M_UndoClick(QObject*) {
    if (Drawing)
        return;
    TLayerStack& document = LayerList->Document();
    if (FloatPart != nullptr) {
        const bool hole = FloatPart->Piece().HoleIsNewest(document.History());
        if (hole && !document.CanUndo()) {
            PutFloatPartBack();
            return;
        }
        ReleaseFloatPart();
        if (!hole) {
            UpdateEditMenu();
            return;
        }
    }
    document.Undo();
}

void TMain::M_RedoClick(QObject*) {
    if (Drawing)
        return;
    LayerList->Document().Redo();
}

// The floating piece with its transparent pixels transparent, or without a piece the picture
// the screen export writes. An empty piece leaves the clipboard as it was.
void TMain::M_CopyClick(QObject*) {
    if (Drawing)
        return;
    const QImage image = FloatPart != nullptr ? KeyedImage(FloatPart->Piece().Bitmap())
                                              : OpaqueImage(*FlatPicture(LayerList->Document()));
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

// The clipboard's picture floats at the canvas's top-left as an imported file would. Without
// a picture on the clipboard nothing happens.
void TMain::M_PasteClick(QObject*) {
    if (Drawing)
        return;
    TBitmap picture;
    if (!ReadClipboardPicture(QGuiApplication::clipboard()->mimeData(), picture))
        return;
    const QPoint at = LayerList->PastePoint();
    LiftRect(picture.Canvas(), picture.BoundsRect(), at.x(), at.y(), false);
}
