// The File menu: layered files, pictures opened as documents and the current file, picture
// import and screen export; files opened from outside the window, from the command line or
// dropped on it; and the questions before a load or a close would lose unsaved work and
// before a save would write less than the picture holds.

#include "window/FileDialogRun.h"
#include "window/NoteLabel.h"
#include "window/Tessaro_Main.h"

#include "controls/ErrorMessage.h"
#include "controls/TApplication.h"
#include "controls/TBusyCursor.h"
#include "document/StackCompositor.h"
#include "pictures/LayeredFile.h"
#include "pictures/PictureDocument.h"
#include "pictures/PictureFile.h"
#include "platform/Canvas.h"
#include "views/ImageLayerList.h"
#include "window/EditorSettings.h"
#include "window/RecentFiles.h"
#include "window/SaveQuestion.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <optional>
#include <string_view>

namespace {

// What a command stores in its dialog before running it. Filters are written
// "description|pattern", several patterns separated by ';'.
struct TFileCommand {
    QString Title;
    QString DefaultExt;
    QString Filter;
};

// The layer file first; OpenRaster, the layered format other programs read, second.
QString LayerFileFilters() {
    return QCoreApplication::translate("TMain", "Image layer file(*.ilf)") +
           QStringLiteral("|*.ilf|OpenRaster(*.ora)|*.ora");
}

TFileCommand SaveLayerFileCommand() {
    return {QCoreApplication::translate("TMain", "레이어 파일 저장하기"), QStringLiteral("ilf"),
            LayerFileFilters()};
}

// The layered formats, then every file that opens as a document: both of them and every
// picture that can be read. The picture formats are found at run time.
TFileCommand LoadLayerFileCommand() {
    QStringList patterns{QStringLiteral("*.ilf"), QStringLiteral("*.ora")};
    for (const QString& suffix : ReadablePictureSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    return {QCoreApplication::translate("TMain", "레이어 파일 불러오기"), QStringLiteral("ilf"),
            LayerFileFilters() + QLatin1Char('|') +
                QCoreApplication::translate("TMain", "모든 그림") + QLatin1Char('|') +
                patterns.join(QLatin1Char(';'))};
}

// The layered formats first, then the pictures a document can be written back as.
TFileCommand SaveLayerFileAsCommand() {
    return {QCoreApplication::translate("TMain", "다른 이름으로 저장"), QStringLiteral("ilf"),
            LayerFileFilters() + QLatin1Char('|') + WriteBackFilters()};
}

// The note shown when a picture opened with its partly transparent pixels made opaque or
// transparent, and the question before a save writes less than the picture held.
QString SoftEdgesNote() {
    return QCoreApplication::translate("TMain", "반투명한 가장자리가 줄었습니다");
}
QString FlattenedLoss() {
    return QCoreApplication::translate("TMain", "레이어가 합쳐져 저장됩니다");
}
QString SoftEdgesLoss() {
    return QCoreApplication::translate("TMain", "반투명한 가장자리가 줄어든 채 저장됩니다");
}

// What of the soft content a format cannot hold, for the question's sentence.
QString SoftLossWords(const TSoftLoss& loss) {
    QStringList words;
    if (loss.PartialAlpha)
        words << QCoreApplication::translate("TMain", "부분 투명도");
    if (loss.Opacity)
        words << QCoreApplication::translate("TMain", "레이어 불투명도");
    if (loss.Modes)
        words << QCoreApplication::translate("TMain", "혼합 모드");
    return words.join(QStringLiteral(", "));
}

// Every format an export writes, BMP first; those of Qt's plugins are found at run time.
TFileCommand SaveScreenCommand() {
    QStringList parts;
    for (const QString& filter : WritablePictureFilters()) {
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        parts << filter
              << filter.mid(open + 1).chopped(1).split(QLatin1Char(' ')).join(QLatin1Char(';'));
    }
    return {QCoreApplication::translate("TMain", "그림 저장하기"), QStringLiteral("bmp"),
            parts.join(QLatin1Char('|'))};
}

// Every picture that can be read first, BMP alone second. The formats are the image
// plugins found at run time, so the filter is made when the command runs.
TFileCommand LoadPictureCommand() {
    QStringList patterns;
    for (const QString& suffix : ReadablePictureSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    return {QCoreApplication::translate("TMain", "그림 불러오기"), QStringLiteral("bmp"),
            QCoreApplication::translate("TMain", "All pictures") + QLatin1Char('|') +
                patterns.join(QLatin1Char(';')) + QLatin1Char('|') +
                QCoreApplication::translate("TMain", "Bitmap image (*.bmp)") +
                QStringLiteral("|*.bmp")};
}

// A file that does not exist, named as the user gave it.
QString CannotLoad(const QString& name) {
    return QCoreApplication::translate("TMain", "%1 파일을 불러올 수 없습니다.").arg(name);
}

// The first bytes of the picture formats whose files are told by them for sure: PNG, JPEG,
// GIF, BMP, TIFF either way round; WebP below.
bool IsPictureStart(const QByteArray& start) {
    using namespace std::string_view_literals;
    static constexpr std::string_view signatures[] = {
        "\x89PNG\r\n\x1a\n"sv, "\xff\xd8\xff"sv, "GIF8"sv, "BM"sv, "II*\0"sv, "MM\0*"sv};
    for (const std::string_view signature : signatures)
        if (start.startsWith(QByteArrayView(signature.data(), qsizetype(signature.size()))))
            return true;
    return start.startsWith("RIFF") && start.mid(8, 4) == "WEBP";
}

QByteArray FileStart(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.read(12) : QByteArray();
}

// What a load that raised error tells the user. The layer file has no signature, so content
// its reader refuses is damage, unless it is plainly a picture: then the file is no layer file
// (whose first bytes, read as a layer count, mostly pass the layer limit). A picture that the
// BMP reader refused without even "BM" at its start is of a format no reader knows.
QString LoadFailure(const QString& shownName, const QString& fileName, bool layerFile,
                    const std::exception& error) {
    TFileFault fault = FaultOf(error);
    if (fault == TFileFault::Damaged || fault == TFileFault::TooManyLayers) {
        const QByteArray start = FileStart(fileName);
        if (layerFile && IsPictureStart(start))
            fault = TFileFault::NotLayerFile;
        else if (fault == TFileFault::Damaged && !layerFile && !start.startsWith("BM"))
            fault = TFileFault::Unsupported;
    }
    return FileErrorMessage(TFileAction::Load, shownName, fault, QString::fromUtf8(error.what()));
}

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

// Whether name ends in one of the filter's patterns.
bool MatchesFilter(const QString& name, const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 1; i < parts.size(); i += 2)
        for (const QString& pattern : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (QDir::match(pattern.trimmed(), QFileInfo(name).fileName()))
                return true;
    return false;
}

// Stores the command's settings in the dialog and runs it; the confirmed name, or nothing
// when the user cancels. The dialog offers offered, or without one the name last confirmed
// in it; a save dialog offers it with the command's extension when the command's filter
// does not take it ("a.ilf" becomes "a.bmp" for a picture).
std::optional<QString> Execute(QFileDialog* dialog, const TFileCommand& command,
                               const QString& offered = {}) {
    dialog->setWindowTitle(command.Title);
    dialog->setDefaultSuffix(command.DefaultExt);
    dialog->setNameFilters(NameFilters(command.Filter));
    // After the filters: a new filter may rewrite the name shown in a save dialog.
    QString last = offered.isEmpty() ? dialog->property(LastFileName).toString() : offered;
    if (!last.isEmpty() && dialog->acceptMode() == QFileDialog::AcceptSave &&
        !MatchesFilter(last, command.Filter)) {
        const QFileInfo info(last);
        last = info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + command.DefaultExt);
    }
    if (!last.isEmpty())
        dialog->selectFile(last);
    const std::optional<QString> name = RunFileDialog(dialog);
    if (name)
        dialog->setProperty(LastFileName, *name);
    return name;
}

// The pixel bytes of a layer file or a screen export of the stack: near enough the file's
// size to tell a very large one.
qint64 LayerFileBytes(const TLayerStack& stack) {
    const TRect picture = stack.PictureRect();
    return stack.Count() * picture.Width() * picture.Height() * 3;
}

qint64 ScreenFileBytes(const TLayerStack& stack) {
    return qint64(stack.Frame().Width()) * stack.Frame().Height() * 4;
}

} // namespace

void TMain::M_LoadClick(QObject*) {
    if (!AskToSave())
        return;
    const std::optional<QString> name = Execute(OpenDlg, LoadLayerFileCommand());
    if (!name)
        return;
    const TBusyCursor busy(this, TBusyCursor::bwLoad, *name, QFileInfo(*name).size());
    if (IsLayeredFile(*name))
        LoadLayerFile(*name);
    else
        OpenPicture(*name, false);
}

// A gesture under way ends first, as if the mouse grab had been taken away: its stroke is
// committed as one step, which a file that cannot be loaded leaves in place. A loaded file
// replaces the picture, its history and whatever floated over it, and becomes the current
// file; one that cannot be loaded leaves all of them.
void TMain::LoadLayerFile(const QString& fileName) {
    LayerList->CancelMouseMode();
    try {
        TOpenRasterNotes notes;
        if (const std::optional<TLayeredFormat> format =
                LoadLayered(fileName, Document.Stack(), &notes)) {
            Document.DiscardSelection();
            Document.ForgetMask();
            SetFileName(fileName, FileFormatOf(*format));
            // What the file held that the layers could not keep is said once, after the load.
            if (notes.Any())
                NoteLabel->Show(OpenRasterNoteTexts(notes).join(QLatin1Char('\n')));
        } else {
            TApplication::ShowMessage(CannotLoad(fileName));
        }
    } catch (const std::exception& error) {
        TApplication::ShowMessage(LoadFailure(fileName, fileName, true, error));
    }
    UpdateEditMenu();
}

// A picture read whole before anything else: one that cannot be read ends the command after
// the message, as an import does, before any question. A picture read replaces the picture,
// its history and whatever floated over it, at its own size, and becomes the current file.
void TMain::OpenPicture(const QString& fileName, bool ask) {
    const QString shownName = QFileInfo(fileName).fileName();
    try {
        std::optional<TPictureDocument> document = ReadPictureDocument(fileName, LayerList->size());
        if (!document) {
            TApplication::ShowMessage(CannotLoad(shownName));
            return;
        }
        if (ask && !AskToSave())
            return;
        LayerList->CancelMouseMode();
        Document.Stack().LoadPicture(std::move(document->Layers));
        Document.DiscardSelection();
        Document.ForgetMask();
        SetFileName(fileName, document->Format);
        if (document->Format.SoftEdgesReduced)
            NoteLabel->Show(SoftEdgesNote());
    } catch (const std::exception& error) {
        TApplication::ShowMessage(LoadFailure(shownName, fileName, false, error));
    }
    UpdateEditMenu();
}

// To the current file without a dialog, in its own format; without one, or in a picture
// format that cannot be written, the dialog asks for the name.
void TMain::M_SaveClick(QObject*) {
    const QString current = FileName();
    const TFileFormat format = Document.FileFormat();
    if (current.isEmpty()) {
        if (const std::optional<QString> name = Execute(SaveDlg, SaveLayerFileCommand()))
            SaveLayerFile(*name);
    } else if (format.Kind != TFileKind::Picture) {
        SaveLayerFile(current);
    } else if (CanWriteBack(format)) {
        SavePicture(current, format);
    } else {
        M_SaveAsClick(M_SaveAs);
    }
}

// A name with a picture format's extension is written as that picture; any other as a
// layered file.
void TMain::M_SaveAsClick(QObject*) {
    // A picture that cannot be written back is offered as PNG.
    QString offered = FileName();
    if (const TFileFormat& format = Document.FileFormat();
        format.Kind == TFileKind::Picture && !CanWriteBack(format)) {
        const QFileInfo info(offered);
        offered = info.dir().filePath(info.completeBaseName() + QStringLiteral(".png"));
    }
    const std::optional<QString> name = Execute(SaveDlg, SaveLayerFileAsCommand(), offered);
    if (!name)
        return;
    if (const std::optional<TFileFormat> picture = PictureFormatOfName(*name))
        SavePicture(*name, *picture);
    else
        SaveLayerFile(*name);
}

// Asked first when the file would hold less than the picture does: "계속" writes it.
void TMain::SavePicture(const QString& fileName, TFileFormat format) {
    Document.DropSelection();
    // Only the file the picture was read from held the soft edges it lost.
    format.SoftEdgesReduced = Document.FileFormat().SoftEdgesReduced &&
                              QFileInfo(fileName).absoluteFilePath() == FileName();
    const TWriteBackLoss loss = WriteBackLoss(Document.Stack(), format);
    QStringList lines;
    if (loss.Flattened)
        lines << FlattenedLoss();
    if (loss.SoftEdges)
        lines << SoftEdgesLoss();
    // Soft content at stake takes the question that also offers another format, with the
    // other losses below it; without, the question is the one pictures always had.
    if (const TSoftLoss soft = WriteBackSoftLoss(Document.Stack(), format); soft.Any()) {
        if (!AskSoftLoss(soft, lines.join(QLatin1Char('\n'))))
            return;
    } else if (loss.Any() && !AskLossQuestion(this, windowTitle(), lines.join(QLatin1Char('\n')))) {
        return;
    }
    try {
        const TBusyCursor busy(this, TBusyCursor::bwSave, fileName,
                               ScreenFileBytes(Document.Stack()));
        WritePictureDocument(fileName, Document.Stack(), format);
        // What the file holds now is what the picture shows.
        format.SoftEdgesReduced = false;
        SetFileName(fileName, format);
    } catch (const std::exception& error) {
        TApplication::ShowMessage(
            FileErrorMessage(TFileAction::Save, QFileInfo(fileName).fileName(), error));
    }
}

// The layer file keeps 24-bit pixels and no opacity or mode: asked first when a layer holds
// any of them. It never kept names either, and was never asked about them.
void TMain::SaveLayerFile(const QString& fileName) {
    Document.DropSelection();
    if (LayeredFormatOfName(fileName) == TLayeredFormat::LayerFile &&
        !AskSoftLoss(LayerFileSoftLoss(Document.Stack()), QString()))
        return;
    try {
        const TBusyCursor busy(this, TBusyCursor::bwSave, fileName,
                               LayerFileBytes(Document.Stack()));
        SaveLayered(fileName, Document.Stack());
        SetFileName(fileName, FileFormatOf(LayeredFormatOfName(fileName)));
    } catch (const std::exception& error) {
        TApplication::ShowMessage(FileErrorMessage(TFileAction::Save, fileName, error));
    }
}

// Nothing to ask without soft content at stake. "다른 형식으로 저장" runs Save As instead, and
// the save asked for goes no further.
bool TMain::AskSoftLoss(const TSoftLoss& loss, const QString& more) {
    if (!loss.Any())
        return true;
    switch (AskSoftLossQuestion(this, windowTitle(), SoftLossWords(loss), more)) {
    case TSoftLossAnswer::Save:
        return true;
    case TSoftLossAnswer::SaveAs:
        M_SaveAsClick(M_SaveAs);
        return false;
    case TSoftLossAnswer::Cancel:
        return false;
    }
    return false;
}

// One question for every command that would lose work: loading a layer file and closing.
// A save that fails has told the user why, and leaves the command undone.
bool TMain::AskToSave() {
    // A stroke still being drawn is work too: its gesture ends first and becomes a step.
    if (LayerList != nullptr)
        LayerList->CancelMouseMode();
    if (!HasUnsavedWork())
        return true;
    switch (AskSaveQuestion(this, windowTitle())) {
    case TSaveAnswer::Discard:
        return true;
    case TSaveAnswer::Cancel:
        return false;
    case TSaveAnswer::Save:
        break;
    }
    M_SaveClick(M_Save);
    return !HasUnsavedWork();
}

// Kept open unless the answer lets it go; a save that fails keeps it open.
void TMain::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!AskToSave())
        return;
    StoreWindowPlacement(*this);
    event->accept();
}

// A new picture belongs to no file: saving asks for a name, and no later command offers the
// old file's.
void TMain::ForgetFileName() {
    Document.ForgetFile();
    OpenDlg->setProperty(LastFileName, QVariant());
    SaveDlg->setProperty(LastFileName, QVariant());
    UpdateCaption();
}

QStringList TMain::RecentFiles() const {
    return FRecent->Files();
}

// Every dialog then starts at the file, the layer file dialogs offering it and the picture
// dialog its name with the picture's extension.
void TMain::SetFileName(const QString& fileName, const TFileFormat& format) {
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    Document.SetFile(absolute.toStdString(), format);
    OpenDlg->setProperty(LastFileName, absolute);
    SaveDlg->setProperty(LastFileName, absolute);
    FRecent->Add(absolute);
    UpdateCaption();
}

// A picture that cannot be read ends the command after the message: a piece that is
// floating keeps its content. An empty picture is a picture: it empties the piece.
void TMain::M_LoadImageClick(QObject*) {
    const std::optional<QString> name = Execute(OpenDlg, LoadPictureCommand());
    if (!name)
        return;
    const TBusyCursor busy(this, TBusyCursor::bwLoad, *name, QFileInfo(*name).size());
    ImportPicture(*name);
}

void TMain::ImportPicture(const QString& fileName) {
    const QString shownName = QFileInfo(fileName).fileName();
    try {
        TBitmap picture;
        if (!LoadPictureFile(&picture, fileName, LayerList->size())) {
            TApplication::ShowMessage(CannotLoad(shownName));
            return;
        }
        FloatPicture(picture);
        FRecent->Add(QFileInfo(fileName).absoluteFilePath());
    } catch (const std::exception& error) {
        TApplication::ShowMessage(LoadFailure(shownName, fileName, false, error));
    }
}

// The flattened screen in the format its name's extension names (WritePicture); a name no
// writer knows is told so, and nothing is written.
void TMain::M_SaveImageClick(QObject*) {
    const std::optional<QString> name = Execute(SaveDlg, SaveScreenCommand());
    if (!name)
        return;
    if (!CanWritePicture(*name)) {
        TApplication::ShowMessage(UnwritablePictureMessage(*name));
        return;
    }
    try {
        const TBusyCursor busy(this, TBusyCursor::bwSave, *name, ScreenFileBytes(Document.Stack()));
        WritePicture(*FlatPicture(Document.Stack()), *name);
    } catch (const std::exception& error) {
        TApplication::ShowMessage(
            FileErrorMessage(TFileAction::Save, QFileInfo(*name).fileName(), error));
    }
}

// A layered file after the question when there is work to lose; anything else as a picture,
// asking once it has been read. The command line runs this before the event loop, so errors
// the commands do not report themselves are caught here and shown as the event loop shows
// them.
void TMain::OpenFile(const QString& fileName) {
    try {
        const bool layerFile = IsLayeredFile(fileName);
        if (layerFile && !AskToSave())
            return;
        const TBusyCursor busy(this, TBusyCursor::bwLoad, fileName, QFileInfo(fileName).size());
        if (layerFile)
            LoadLayerFile(fileName);
        else
            OpenPicture(fileName, true);
    } catch (const std::exception& error) {
        TApplication::ShowMessage(ErrorMessage(error));
    }
}

void TMain::OpenCommandLine(const QStringList& arguments) {
    if (arguments.size() > 1)
        OpenFile(arguments[1]);
}

namespace {

// The first local file a drag carries, or an empty name.
QString DraggedFile(const QMimeData* data) {
    if (data != nullptr)
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                return url.toLocalFile();
    return {};
}

} // namespace

void TMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!DraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMain::dropEvent(QDropEvent* event) {
    const QString fileName = DraggedFile(event->mimeData());
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    // The file manager waits until the drop returns: the file opens once it has.
    QMetaObject::invokeMethod(
        this, [this, fileName] { OpenFile(fileName); }, Qt::QueuedConnection);
}
