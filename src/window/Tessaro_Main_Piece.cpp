// The floating piece in hand from the keyboard: the arrow keys move it, Enter drops it,
// Escape puts it back where it came from and Delete discards it; and the Edit menu's
// "잘라내기" and "모두 선택", which lift the whole current layer.

#include "document/FloatingPiece.h"
#include "document/History.h"
#include "document/ImageLayer.h"
#include "document/LayerStack.h"
#include "pictures/PictureConvert.h"
#include "views/ImageLayerList.h"
#include "views/ImagePart.h"
#include "window/Tessaro_Main.h"
#include "window/Tessaro_MainState.h"
#include "window/WindowKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

void TMain::CreatePieceCommands() {
    N8 = new QAction(this);
    N8->setSeparator(true);
    M_Cut = new QAction(QStringLiteral("잘라내기"), this);
    M_Cut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(M_Cut, &QAction::triggered, this, [this] { M_CutClick(M_Cut); });
    M_SelectAll = new QAction(QStringLiteral("모두 선택"), this);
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
            DropFloatPart();
        return !shift;
    case Qt::Key_Escape:
        if (!shift)
            PutFloatPartBack();
        return !shift;
    case Qt::Key_Delete:
        if (!shift)
            DiscardFloatPart();
        return !shift;
    default:
        return false;
    }
}

void TMain::NudgeFloatPart(int Dx, int Dy) {
    const TPoint at = FloatPart->Piece().Position();
    FloatPart->MoveToPlace({at.X + Dx, at.Y + Dy});
}

// A piece that cut nothing simply goes. When its cut is the newest step, the cut is undone
// and forgotten, so neither undo nor redo knows of it. When later steps build on the cut,
// it cannot leave the history: the pixels are pasted back where they were lifted, onto the
// layer they came from, as a step of their own; with that layer deleted meanwhile, the
// piece goes as Delete lets it go.
void TMain::PutFloatPartBack() {
    TLayerStack& document = LayerList->Document();
    TFloatingPiece& piece = FloatPart->Piece();
    if (piece.Hole() != 0 && piece.HoleIsNewest(document.History()) && document.CanUndo()) {
        ReleaseFloatPart();
        document.Undo();
        document.History().DropUndone();
        UpdateEditMenu();
        return;
    }
    if (piece.Hole() != 0) {
        for (int i = 0; i < document.Count(); ++i) {
            TImageLayer* layer = document.GetLayer(i);
            if (layer != piece.Source())
                continue;
            FloatPart->MoveToPlace(piece.Origin());
            piece.Drop(document, *layer, document.PictureRect(), [] { ReleaseFloatPart(); });
            return;
        }
    }
    DiscardFloatPart();
}

// What the piece holds is gone; a cut it came from stays as its step.
void TMain::DiscardFloatPart() {
    ReleaseFloatPart();
    UpdateEditMenu();
}

bool TMain::LiftCurrentLayer(bool Cut) {
    if (Drawing)
        return false;
    TLayerStack& document = LayerList->Document();
    TImageLayer* layer = document.GetLayer(document.ItemIndex());
    const TRect whole = document.PictureRect();
    if (layer == nullptr || whole.IsEmpty())
        return false;
    // As a new selection does, the piece that floats is let go unpasted.
    ReleaseFloatPart();
    TLayerStack::TEditScope edit(document);
    if (Cut)
        document.SaveForUndo(*layer, whole);
    const QPoint at = LayerList->ToScreen({whole.Left, whole.Top});
    LiftRect(layer->GetCanvas(), whole, at.x(), at.y(), Cut);
    if (edit.End() && Cut && FloatPart != nullptr)
        FloatPart->Piece().SetHole(document.History().StateId());
    UpdateEditMenu();
    return FloatPart != nullptr;
}

void TMain::M_SelectAllClick(QObject*) {
    LiftCurrentLayer(AutoCutCheckBox->isChecked());
}

// The floating piece, or without one the whole current layer lifted with cut, goes to the
// clipboard as "복사" puts a piece there, and leaves the canvas; the cut stays as its step.
void TMain::M_CutClick(QObject*) {
    if (Drawing)
        return;
    if (FloatPart == nullptr && !LiftCurrentLayer(true))
        return;
    const QImage image = KeyedImage(FloatPart->Piece().Bitmap());
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
    DiscardFloatPart();
}
