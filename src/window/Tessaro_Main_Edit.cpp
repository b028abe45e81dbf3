// The Edit menu's undo and redo, copy and paste through the system clipboard, and what keeps
// work from being lost by a slip: the save question before a load or a close, the title's
// mark of unsaved work and the layer list held still during a gesture.

#include "controls/TCheckListBox.h"
#include "pictures/PictureConvert.h"
#include "pictures/PictureFile.h"
#include "platform/Errors.h"
#include "views/ImageLayerList.h"
#include "views/ImagePart.h"
#include "window/Tessaro_Main.h"
#include "window/Tessaro_MainState.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>

// A floating piece is undone first: it goes away, and when its lift cut a hole that is the
// step right below, the hole is filled again in the same undo.
void TMain::M_UndoClick(QObject*) {
    if (Drawing)
        return;
    TLayerStack& document = LayerList->Document();
    if (FloatPart != nullptr) {
        const bool hole = FloatPartHole != 0 && FloatPartHole == document.History().StateId();
        ReleaseFloatPart();
        if (!hole) {
            UpdateEditMenu();
            return;
        }
    }
    if (document.Undo())
        UpdateLayerList();
}

void TMain::M_RedoClick(QObject*) {
    if (Drawing)
        return;
    if (LayerList->Document().Redo())
        UpdateLayerList();
}

// The floating piece with its transparent pixels transparent, or without a piece the picture
// the screen export writes. An empty piece leaves the clipboard as it was.
void TMain::M_CopyClick(QObject*) {
    if (Drawing)
        return;
    const QImage image = FloatPart != nullptr ? KeyedImage(FloatPart->Bitmap())
                                              : OpaqueImage(*LayerList->Document().FlatPicture());
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

// The clipboard's picture floats at the canvas's top-left as an imported file would. Without
// a picture on the clipboard nothing happens.
void TMain::M_PasteClick(QObject*) {
    if (Drawing)
        return;
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return;
    if (!CanImport(image.size(), image.format()))
        throw EOutOfMemory();
    TBitmap picture;
    ImportImage(image, picture);
    LiftRect(picture.Canvas(), picture.BoundsRect(), 0, 0, false);
}

void TMain::UpdateEditMenu() {
    if (LayerList == nullptr)
        return;
    const TLayerStack& document = LayerList->Document();
    M_Undo->setEnabled(document.CanUndo() || FloatPart != nullptr);
    M_Redo->setEnabled(document.CanRedo());
    UpdateCaption();
}

bool TMain::HasUnsavedWork() const {
    return FloatPart != nullptr || (LayerList != nullptr && LayerList->Document().Modified());
}

void TMain::UpdateCaption() {
    const bool unsaved = HasUnsavedWork();
    QString name = QFileInfo(FFileName).fileName();
    if (name.isEmpty() && unsaved)
        name = QStringLiteral("제목 없음");
    setWindowTitle(name.isEmpty() ? QStringLiteral("Tessaro")
                                  : name + (unsaved ? QStringLiteral("*") : QString()) +
                                        QStringLiteral(" - Tessaro"));
}

// One question for every command that would lose work: loading a layer file and closing.
// A save that raises leaves the command undone, the error going on to the error box.
bool TMain::AskToSave() {
    // A stroke still being drawn is work too: its gesture ends first and becomes a step.
    if (LayerList != nullptr)
        LayerList->CancelMouseMode();
    if (!HasUnsavedWork())
        return true;
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("변경된 내용을 저장하시겠습니까?"), QMessageBox::NoButton, this);
    QPushButton* save = box.addButton(QStringLiteral("저장"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QStringLiteral("저장 안 함"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("취소"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == discard)
        return true;
    if (box.clickedButton() != save)
        return false;
    M_SaveClick(M_Save);
    return !HasUnsavedWork();
}

// Kept open unless the answer lets it go; a save that fails raises with it still open.
void TMain::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (AskToSave())
        event->accept();
}

// What a gesture takes from a layer goes back to that layer: while the mouse draws, the
// list's selection must not move, so its keys and clicks are dropped.
bool TMain::eventFilter(QObject* watched, QEvent* event) {
    if (Drawing && (watched == LayerListBox || watched == LayerListBox->viewport())) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
