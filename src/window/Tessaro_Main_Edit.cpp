// The Edit menu's undo and redo, and copy and paste through the system clipboard.

#include "document/StackCompositor.h"
#include "pictures/ClipboardPicture.h"
#include "pictures/PictureConvert.h"
#include "views/ImageLayerList.h"
#include "window/Tessaro_Main.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

// A floating piece is undone first (TDocument::Undo); it may go without a step of the history.
void TMain::M_UndoClick(QObject*) {
    if (Drawing)
        return;
    Document.Undo();
    UpdateEditMenu();
}

void TMain::M_RedoClick(QObject*) {
    if (!Drawing)
        Document.Redo();
}

// The floating piece with its transparent pixels transparent, or without a piece the selected
// pixels the same way, or without those the picture the screen export writes. An empty piece
// leaves the clipboard as it was.
void TMain::M_CopyClick(QObject*) {
    if (Drawing)
        return;
    const TFloatingPiece* piece = Document.Selection();
    const std::unique_ptr<TBitmap> selected =
        piece == nullptr ? Document.SelectedPixels() : nullptr;
    const QImage image = piece != nullptr ? KeyedImage(piece->Bitmap())
                         : selected       ? KeyedImage(*selected)
                                          : OpaqueImage(*FlatPicture(Document.Stack()));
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
    FloatPicture(picture);
}

// A piece that cannot get its memory is not left floating, and the menu says so before the
// refusal is told.
void TMain::FloatPicture(TBitmap& picture) {
    try {
        Document.LiftRect(picture.Canvas(), picture.BoundsRect(), LayerList->PastePlace(), false);
    } catch (...) {
        UpdateEditMenu();
        throw;
    }
    UpdateEditMenu();
}
