// The picture as a whole: its size mode, a new picture, the canvas and picture size, the
// crop to the floating piece, flips and turns, and the export of the whole picture.

#include "controls/ErrorMessage.h"
#include "controls/TApplication.h"
#include "controls/TBusyCursor.h"
#include "document/StackCompositor.h"
#include "pictures/PictureFile.h"
#include "platform/Canvas.h"
#include "views/ImageLayerList.h"
#include "window/FileDialogRun.h"
#include "window/PictureSizeDialog.h"
#include "window/Tessaro_Main.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <exception>
#include <optional>

namespace {

// The size typed into the dialog of kind, which starts at the picture's, and the anchor it
// chose; nothing when the user cancels.
struct TAskedSize {
    int Width;
    int Height;
    TAnchor Anchor;
    TResample Resample;
};

std::optional<TAskedSize> AskPictureSize(const TLayerStack& document, QWidget* parent,
                                         TPictureSizeDialog::TKind kind) {
    TPictureSizeDialog dialog(kind, QSize(document.PictureWidth(), document.PictureHeight()),
                              parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QSize size = dialog.PictureSize();
    return TAskedSize{size.width(), size.height(), static_cast<TAnchor>(dialog.Anchor()),
                      dialog.Smooth() ? TResample::Smooth : TResample::Nearest};
}

// Runs command, showing an error it raises in the error box as the event loop would.
void Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        TApplication::ShowMessage(ErrorMessage(error));
    }
}

// Runs the save dialog for the export; the confirmed name, or nothing when cancelled.
std::optional<QString> AskExportName(QFileDialog* dialog) {
    dialog->setWindowTitle(QCoreApplication::translate("TMain", "그림 내보내기"));
    dialog->setNameFilters(WritablePictureFilters());
    dialog->setDefaultSuffix(QStringLiteral("bmp"));
    return RunFileDialog(dialog);
}

// The flips and turns of the whole picture, in the menu's order: the menu item, its caption
// and the operation it runs, each run as the other picture commands are.
struct TPictureTurn {
    QAction* TMain::*Action;
    const char* Caption;
    void (TPictureFrame::*Apply)();
};
const TPictureTurn PictureTurns[] = {
    {&TMain::M_FlipHorizontal, QT_TRANSLATE_NOOP("TMain", "좌우 뒤집기"),
     &TPictureFrame::FlipHorizontal},
    {&TMain::M_FlipVertical, QT_TRANSLATE_NOOP("TMain", "상하 뒤집기"),
     &TPictureFrame::FlipVertical},
    {&TMain::M_RotateClockwise, QT_TRANSLATE_NOOP("TMain", "시계 방향으로 90° 회전"),
     &TPictureFrame::RotateClockwise},
    {&TMain::M_RotateCounterClockwise, QT_TRANSLATE_NOOP("TMain", "시계 반대 방향으로 90° 회전"),
     &TPictureFrame::RotateCounterClockwise},
    {&TMain::M_RotateHalf, QT_TRANSLATE_NOOP("TMain", "180° 회전"), &TPictureFrame::RotateHalf},
};

} // namespace

void TMain::CreatePictureCommands() {
    const auto action = [this](const QString& text, void (TMain::*handler)(QObject*)) {
        auto* created = new QAction(text, this);
        connect(created, &QAction::triggered, this,
                [this, created, handler] { (this->*handler)(created); });
        return created;
    };
    const auto separator = [this] {
        auto* created = new QAction(this);
        created->setSeparator(true);
        return created;
    };

    N4 = separator();
    M_NewPicture = action(tr("새 그림..."), &TMain::M_NewPictureClick);
    M_NewPicture->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    M_ExportPicture = action(tr("그림 내보내기..."), &TMain::M_ExportPictureClick);
    M_ExportPicture->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    for (QAction* keyed : {M_NewPicture, M_ExportPicture}) {
        keyed->setShortcutContext(Qt::WindowShortcut);
        addAction(keyed);
    }
    M_File->addActions({N4, M_NewPicture, M_ExportPicture});

    M_FitToWindow = action(tr("창 크기에 맞춤"), &TMain::M_FitToWindowClick);
    M_FitToWindow->setCheckable(true);
    N5 = separator();
    M_CanvasSize = action(tr("캔버스 크기..."), &TMain::M_CanvasSizeClick);
    M_PictureSize = action(tr("그림 크기..."), &TMain::M_PictureSizeClick);
    M_CropToSelection = action(tr("선택 영역으로 자르기"), &TMain::M_CropToSelectionClick);
    N6 = separator();
    for (const TPictureTurn& turn : PictureTurns) {
        QAction* created = new QAction(tr(turn.Caption), this);
        connect(created, &QAction::triggered, this, [this, apply = turn.Apply] {
            RunPictureCommand([apply](TLayerStack& document) {
                (document.Frame().*apply)();
                return true;
            });
        });
        this->*turn.Action = created;
    }
    M_Picture = MainMenu->addMenu(tr("그림"));
    M_Picture->addActions({M_FitToWindow, N5, M_CanvasSize, M_PictureSize, M_CropToSelection, N6,
                           M_FlipHorizontal, M_FlipVertical, M_RotateClockwise,
                           M_RotateCounterClockwise, M_RotateHalf});
    // A piece comes and goes without a step of the history, so the crop is looked at anew
    // whenever the menu opens.
    connect(M_Picture, &QMenu::aboutToShow, this, [this] { UpdatePictureMenu(); });
}

void TMain::UpdatePictureMenu() {
    if (LayerList == nullptr)
        return;
    M_FitToWindow->setChecked(!Document.Stack().Frame().FixedSize());
    M_CropToSelection->setEnabled(Document.Selection() != nullptr);
}

void TMain::RunPictureCommand(const std::function<bool(TLayerStack&)>& command) {
    Guarded([&] { RunLayerCommand(true, command); });
}

// The question comes first, as before a load; the dialog then offers the picture's size.
// A picture that cannot be made leaves the old one, its file and its floating piece.
void TMain::M_NewPictureClick(QObject*) {
    if (Drawing || !AskToSave())
        return;
    const std::optional<TAskedSize> size =
        AskPictureSize(Document.Stack(), this, TPictureSizeDialog::TKind::NewPicture);
    if (!size)
        return;
    Guarded([&] {
        if (!Document.Stack().Frame().NewPicture(size->Width, size->Height))
            return;
        Document.DiscardSelection();
        Document.ForgetMask();
        ForgetFileName();
        UpdateEditMenu();
        UpdatePictureMenu();
    });
}

void TMain::M_ExportPictureClick(QObject*) {
    if (Drawing)
        return;
    const std::optional<QString> name = AskExportName(SaveDlg);
    if (!name)
        return;
    if (!CanWritePicture(*name)) {
        TApplication::ShowMessage(UnwritablePictureMessage(*name));
        return;
    }
    const TLayerStack& document = Document.Stack();
    const TBusyCursor busy(this, TBusyCursor::bwSave, *name,
                           qint64(document.PictureWidth()) * document.PictureHeight() * 4);
    try {
        // The picture's size, whatever the canvas shows.
        WritePicture(*FlatPicture(document, document.PictureWidth(), document.PictureHeight()),
                     *name);
    } catch (const std::exception& error) {
        TApplication::ShowMessage(
            FileErrorMessage(TFileAction::Save, QFileInfo(*name).fileName(), error));
    }
}

// Not a step of the history: the mode changes, the layers keep their pixels.
void TMain::M_FitToWindowClick(QObject*) {
    if (!Drawing)
        Document.Stack().Frame().SetFixedSize(!M_FitToWindow->isChecked());
    UpdatePictureMenu();
}

void TMain::M_CanvasSizeClick(QObject*) {
    if (Drawing)
        return;
    if (const std::optional<TAskedSize> size =
            AskPictureSize(Document.Stack(), this, TPictureSizeDialog::TKind::CanvasSize))
        RunPictureCommand([&size](TLayerStack& document) {
            return document.Frame().SetCanvasSize(size->Width, size->Height, size->Anchor);
        });
}

void TMain::M_PictureSizeClick(QObject*) {
    if (Drawing)
        return;
    if (const std::optional<TAskedSize> size =
            AskPictureSize(Document.Stack(), this, TPictureSizeDialog::TKind::PictureSize))
        RunPictureCommand([&size](TLayerStack& document) {
            return document.Frame().ScalePicture(size->Width, size->Height, size->Resample);
        });
}

// A piece that misses the picture, or has no pixels, crops nothing and stays floating.
void TMain::M_CropToSelectionClick(QObject*) {
    if (Drawing || Document.Selection() == nullptr)
        return;
    const TRect rect = Document.Selection()->BoundsRect();
    if (IntersectRect(rect, Document.Stack().PictureRect()).IsEmpty())
        return;
    RunPictureCommand(
        [&rect](TLayerStack& document) { return document.Frame().CropPicture(rect); });
}
