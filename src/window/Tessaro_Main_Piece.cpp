// The floating piece: its view, which comes and goes with the document's selection, its drop
// by a drag, and the piece in hand from the keyboard: the arrow keys move it, Enter drops it,
// Escape puts it back where it came from and Delete discards it; and the Edit menu's
// "잘라내기" and "모두 선택", which lift the whole current layer.

#include "document/FloatingPiece.h"
#include "pictures/PictureConvert.h"
#include "views/ImageLayerList.h"
#include "views/ImagePart.h"
#include "window/Tessaro_Main.h"
#include "window/WindowKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <utility>

// The one piece view is made for the first piece and kept while pieces follow one another
// (its old content is replaced, never pasted). A view let go from inside its own mouse release
// (its drop) is hidden and detached at once and deleted once control is back in the event
// loop, as Qt's dispatch may still read it after the handler.
void TMain::SelectionChanged() {
    TFloatingPiece* piece = Document.Selection();
    if (piece != nullptr && LayerList != nullptr) {
        if (FloatPart == nullptr)
            FloatPart = new TImagePart(*piece, LayerList);
        else
            FloatPart->ShowPiece(*piece);
        // Qt hides a widget whose parent changes, so the parent is set only when it differs.
        if (FloatPart->parentWidget() != LayerList)
            FloatPart->setParent(LayerList);
        FloatPart->setVisible(true);
        FloatPart->OnDrop = [this](TObject* sender) { PartDrop(sender); };
        const QPoint origin = LayerList->PictureOrigin();
        FloatPart->SetView({origin.x(), origin.y()}, LayerList->Zoom());
    } else if (FloatPart != nullptr) {
        TImagePart* view = std::exchange(FloatPart, nullptr);
        if (FDroppingFromPiece) {
            view->OnDrop = nullptr;
            view->hide();
            view->deleteLater();
        } else {
            delete view;
        }
    }
}

// Without a current layer (e.g. after the top layer was deleted) the piece is neither pasted
// into nothing nor lost: it stays floating where it was dropped, so the user can pick a layer
// and drop it again.
void TMain::PartDrop(TObject*) {
    if (!isVisible() || Document.Selection() == nullptr)
        return;
    FDroppingFromPiece = true;
    try {
        Document.DropSelection();
    } catch (...) {
        FDroppingFromPiece = false;
        throw;
    }
    FDroppingFromPiece = false;
}

void TMain::CreatePieceCommands() {
    N8 = new QAction(this);
    N8->setSeparator(true);
    M_Cut = new QAction(tr("잘라내기"), this);
    M_Cut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(M_Cut, &QAction::triggered, this, [this] { M_CutClick(M_Cut); });
    M_SelectAll = new QAction(tr("모두 선택"), this);
    M_SelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(M_SelectAll, &QAction::triggered, this, [this] { M_SelectAllClick(M_SelectAll); });
    for (QAction* action : {M_Cut, M_SelectAll})
        action->setShortcutContext(Qt::WindowShortcut);
    M_Edit->addActions({N8, M_Cut, M_SelectAll});
    addActions({M_Cut, M_SelectAll});
}

// Only while a piece floats and lies still, and only where the keys are not text; without a
// piece the keys go where they went before.
bool TMain::PieceKey(const QKeyEvent& Key) {
    if (Key.type() != QEvent::KeyPress || FloatPart == nullptr || Drawing ||
        FloatPart->Dragging() || !KeysAreCommands())
        return false;
    const Qt::KeyboardModifiers modifiers = Key.modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    if (modifiers != Qt::NoModifier && !shift)
        return false;
    const int step = shift ? 10 : 1;
    switch (Key.key()) {
    case Qt::Key_Left:
        NudgeFloatPart(-step, 0);
        return true;
    case Qt::Key_Right:
        NudgeFloatPart(step, 0);
        return true;
    case Qt::Key_Up:
        NudgeFloatPart(0, -step);
        return true;
    case Qt::Key_Down:
        NudgeFloatPart(0, step);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!shift)
            Document.DropSelection();
        return !shift;
    case Qt::Key_Escape:
        if (!shift) {
            Document.PutSelectionBack();
            UpdateEditMenu();
        }
        return !shift;
    case Qt::Key_Delete:
        if (!shift) {
            Document.DiscardSelection();
            UpdateEditMenu();
        }
        return !shift;
    default:
        return false;
    }
}

void TMain::NudgeFloatPart(int Dx, int Dy) {
    const TPoint at = Document.Selection()->Position();
    Document.MoveSelection({at.X + Dx, at.Y + Dy});
}

bool TMain::LiftCurrentLayer(bool Cut) {
    if (Drawing)
        return false;
    const bool lifted = Document.LiftLayer(Cut);
    UpdateEditMenu();
    return lifted;
}

void TMain::M_SelectAllClick(QObject*) {
    LiftCurrentLayer(AutoCutCheckBox->isChecked());
}

// The floating piece, or without one the whole current layer lifted with cut, goes to the
// clipboard as "복사" puts a piece there, and leaves the canvas; the cut stays as its step.
void TMain::M_CutClick(QObject*) {
    if (Drawing)
        return;
    // Without a piece the selected pixels go to the clipboard and leave the layer.
    if (Document.Selection() == nullptr && Document.Mask() != nullptr) {
        if (const std::unique_ptr<TBitmap> selected = Document.SelectedPixels()) {
            if (const QImage image = KeyedImage(*selected); !image.isNull())
                QGuiApplication::clipboard()->setImage(image);
            Document.ClearSelected();
            UpdateEditMenu();
        }
        return;
    }
    if (Document.Selection() == nullptr && !LiftCurrentLayer(true))
        return;
    const QImage image = KeyedImage(Document.Selection()->Bitmap());
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
    Document.DiscardSelection();
    UpdateEditMenu();
}
