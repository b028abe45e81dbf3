// What the window shows of the state of the work: Undo and Redo enabled by what there is to
// undo and redo, and the title's file name with its mark of unsaved work, which the recovery
// guard hears of too.

#include "views/ImageLayerList.h"
#include "window/RecoveryGuard.h"
#include "window/Tessaro_Main.h"

#include <QAction>
#include <QFileInfo>

void TMain::UpdateEditMenu() {
    if (LayerList == nullptr)
        return;
    const TLayerStack& document = Document.Stack();
    M_Undo->setEnabled(document.CanUndo() || Document.Selection() != nullptr);
    M_Redo->setEnabled(document.CanRedo());
    UpdateCaption();
}

QString TMain::FileName() const {
    return QString::fromStdString(Document.FileName());
}

void TMain::UpdateCaption() {
    const bool unsaved = HasUnsavedWork();
    if (FRecovery)
        FRecovery->WorkChanged(unsaved);
    QString name = QFileInfo(FileName()).fileName();
    if (name.isEmpty() && unsaved)
        name = tr("제목 없음");
    setWindowTitle(name.isEmpty() ? QStringLiteral("Tessaro")
                                  : name + (unsaved ? QStringLiteral("*") : QString()) +
                                        QStringLiteral(" - Tessaro"));
}
