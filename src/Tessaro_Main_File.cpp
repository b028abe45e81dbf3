// The File menu: layer files, picture import and screen export.

#include "Tessaro_Main.h"

#include "ImageLayerList.h"
#include "Tessaro_MainState.h"
#include "controls/TApplication.h"
#include "platform/Blitter.h"
#include "platform/Canvas.h"
#include "platform/FileReplace.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <optional>

namespace {

// What a command stores in its dialog before running it. Filters are written
// "description|pattern", several patterns separated by ';'.
struct TFileCommand {
    QString Title;
    QString DefaultExt;
    QString Filter;
};

const TFileCommand LoadLayerFileCommand{QStringLiteral("레이어 파일 불러오기"),
                                        QStringLiteral("ilf"),
                                        QStringLiteral("Image layer file(*.ilf)|*.ilf")};
const TFileCommand SaveLayerFileCommand{QStringLiteral("레이어 파일 저장하기"),
                                        QStringLiteral("ilf"),
                                        QStringLiteral("Image layer file(*.ilf)|*.ilf")};
const TFileCommand LoadPictureCommand{QStringLiteral("그림 불러오기"), QStringLiteral("bmp"),
                                      QStringLiteral("Bitmap image (*.bmp)|*.bmp")};
const TFileCommand SaveScreenCommand{QStringLiteral("그림 저장하기"), QStringLiteral("bmp"),
                                     QStringLiteral("Bitmap image (*.bmp)|*.bmp")};

const QString CannotLoad = QStringLiteral(" 파일을 불러올 수 없습니다.");

// The dialog property holding the name last confirmed in it, offered again by whichever
// command runs the dialog next.
constexpr char LastFileName[] = "TessaroLastFileName";

// Qt reads a filter's patterns from the parentheses that end it. A description that already
// ends in its patterns is kept as it is; otherwise the patterns are appended that way.
QStringList NameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        const QString wanted =
            QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        const QString description = parts[i].trimmed();
        filters << (description.endsWith(wanted) ? description
                                                 : description + QLatin1Char(' ') + wanted);
    }
    return filters;
}

// Stores the command's settings in the dialog and runs it; the confirmed name, or nothing
// when the user cancels.
std::optional<QString> Execute(QFileDialog* dialog, const TFileCommand& command) {
    dialog->setWindowTitle(command.Title);
    dialog->setDefaultSuffix(command.DefaultExt);
    dialog->setNameFilters(NameFilters(command.Filter));
    // After the filters: a new filter may rewrite the name shown in a save dialog.
    const QString last = dialog->property(LastFileName).toString();
    if (!last.isEmpty())
        dialog->selectFile(last);
    const int result = dialog->exec();
    // The file name box's completion list is a popup of its own that can outlive the
    // dialog; left open over the canvas it would swallow the next click.
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
        if (QWidget* popup = completer->popup(); popup && popup->isVisible())
            popup->hide();
    if (result != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    dialog->setProperty(LastFileName, files.first());
    return files.first();
}

} // namespace

void TMain::M_LoadClick(QObject*) {
    const std::optional<QString> name = Execute(OpenDlg, LoadLayerFileCommand);
    if (!name)
        return;
    if (!LayerList->LoadFromFile(*name))
        TApplication::ShowMessage(*name + CannotLoad);
    UpdateLayerList();
}

void TMain::M_SaveClick(QObject*) {
    if (const std::optional<QString> name = Execute(SaveDlg, SaveLayerFileCommand))
        LayerList->SaveToFile(*name);
}

// A picture that cannot be read ends the command after the message: a piece that is
// floating keeps its content. An empty picture is a picture: it empties the piece.
void TMain::M_LoadImageClick(QObject*) {
    const std::optional<QString> name = Execute(OpenDlg, LoadPictureCommand);
    if (!name)
        return;
    TBitmap picture;
    if (!LoadPictureFile(&picture, *name)) {
        TApplication::ShowMessage(QFileInfo(*name).fileName() + CannotLoad);
        return;
    }
    LiftRect(picture.Canvas(), picture.BoundsRect(), 0, 0, false);
}

void TMain::M_SaveImageClick(QObject*) {
    if (const std::optional<QString> name = Execute(SaveDlg, SaveScreenCommand))
        LayerList->SaveImageToFile(*name);
}

bool LoadPictureFile(TBitmap* target, const QString& fileName) {
    if (!target)
        return false;
    const std::string name = QFile::encodeName(fileName).toStdString();
    if (!FileExists(name))
        return false;
    // Read aside first: a file that is no BMP raises and leaves the target as it was.
    TBitmap picture;
    picture.LoadFromFile(name);
    // The key colour becomes black, so no part of the picture is transparent once floated
    // or dropped.
    CopyReplacingColor(picture, *target, clKeyColor, clBlack);
    return true;
}
