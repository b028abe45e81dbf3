#include "window/RecoveryGuard.h"

#include "controls/TApplication.h"
#include "document/RecoveryFile.h"
#include "platform/FileReplace.h"
#include "platform/Stream.h"
#include "views/ImageLayerList.h"
#include "views/ImagePart.h"
#include "window/Tessaro_MainState.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <utility>

namespace {

const QString Suffix = QStringLiteral(".tsr");
const QString LockSuffix = QStringLiteral(".lock");
const QString DamagedSuffix = QStringLiteral(".damaged");
const QString Untitled = QStringLiteral("제목 없음");

std::string LocalName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString LockName(const QString& path) {
    return path.chopped(Suffix.size()) + LockSuffix;
}

// A file that cannot be read is told of and renamed, so that it is not offered again.
void PutAside(const QString& path) {
    QFile::rename(path, path + DamagedSuffix);
    TApplication::ShowMessage(QStringLiteral("복구 파일이 손상되어 불러오지 않았습니다.\n") + path +
                              DamagedSuffix);
}

int IntervalMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TESSARO_RECOVERY_INTERVAL_MS", &ok);
    return ok && ms > 0 ? ms : DefaultRecoveryIntervalMs;
}

// The window's document and floating piece as they are now: the piece's pixels, outline
// and place in the picture.
TRecoveryState Snapshot(const QString& fileName) {
    TRecoveryState state = SnapshotDocument(LayerList->Document());
    state.FileName = fileName.toStdString();
    if (FloatPart != nullptr) {
        auto piece = std::make_unique<TRecoveryPiece>();
        const TFloatingPiece& floating = FloatPart->Piece();
        piece->Left = floating.Position().X;
        piece->Top = floating.Position().Y;
        piece->Bitmap = floating.Bitmap().Share();
        piece->Points = floating.Points();
        state.Piece = std::move(piece);
    }
    return state;
}

} // namespace

TRecoveryGuard::TRecoveryGuard(TRecoveryWindow window)
    : FWindow(std::move(window)),
      FFileName(Folder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                Suffix),
      FLock(LockName(FFileName)) {
    FLock.setStaleLockTime(0);
    FTimer.setInterval(IntervalMs());
    connect(&FTimer, &QTimer::timeout, this, &TRecoveryGuard::Tick);
}

TRecoveryGuard::~TRecoveryGuard() {
    FTimer.stop();
    Discard();
}

QString TRecoveryGuard::Folder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/recovery");
}

void TRecoveryGuard::Start() {
    QDir().mkpath(Folder());
    FLock.tryLock(0);
    const QFileInfoList files =
        QDir(Folder()).entryInfoList({QLatin1Char('*') + Suffix}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : files) {
        if (file.absoluteFilePath() == QFileInfo(FFileName).absoluteFilePath())
            continue;
        QLockFile owner(LockName(file.absoluteFilePath()));
        owner.setStaleLockTime(0);
        // Held by a running editor: its own work, never offered to another.
        if (!owner.tryLock(0))
            continue;
        if (Offer(file.absoluteFilePath()))
            break;
    }
    // Locks left by editors that ended after their work was saved: taken, and so removed.
    for (const QFileInfo& lock :
         QDir(Folder()).entryInfoList({QLatin1Char('*') + LockSuffix}, QDir::Files)) {
        const QString work = lock.absoluteFilePath().chopped(LockSuffix.size()) + Suffix;
        if (work != FFileName && !QFile::exists(work)) {
            QLockFile left(lock.absoluteFilePath());
            left.setStaleLockTime(0);
            left.tryLock(0);
        }
    }
    FTimer.start();
}

bool TRecoveryGuard::Offer(const QString& path) {
    TRecoveryState state;
    try {
        TFileStream stream(LocalName(path), fmOpenRead);
        state = ReadRecoveryFile(stream);
    } catch (const std::exception&) {
        PutAside(path);
        return false;
    }
    const QString original = QString::fromStdString(state.FileName);
    const QString name = original.isEmpty() ? Untitled : QFileInfo(original).fileName();
    const QString written =
        QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QMessageBox box(QMessageBox::Question, FWindow.Parent->windowTitle(),
                    QStringLiteral("복구할 작업이 있습니다.\n%1 (%2에 마지막으로 저장됨)\n"
                                   "복구하시겠습니까?")
                        .arg(name, written),
                    QMessageBox::NoButton, FWindow.Parent);
    QPushButton* restore = box.addButton(QStringLiteral("복구"), QMessageBox::AcceptRole);
    QPushButton* remove = box.addButton(QStringLiteral("삭제"), QMessageBox::DestructiveRole);
    QPushButton* later = box.addButton(QStringLiteral("나중에"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == remove) {
        QFile::remove(path);
        return false;
    }
    if (box.clickedButton() != restore)
        return false;
    try {
        Restore(path, state);
    } catch (const std::exception&) {
        PutAside(path);
        return false;
    }
    return true;
}

// The layers are loaded as the layer file command loads them, under the picture's size mode
// (so that a fixed picture takes its layers' size, not the window's), the piece lifted as an
// import is; the file then becomes this editor's own, as the work it holds now is.
void TRecoveryGuard::Restore(const QString& path, TRecoveryState& state) {
    // Loaded again from the file below: the decoded copies go first.
    const bool hasLayers = !state.Layers.empty();
    state.Layers.clear();
    TFileStream stream(LocalName(path), fmOpenRead);
    stream.SetPosition(state.LayersAt);
    ReleaseFloatPart();
    TLayerStack& document = LayerList->Document();
    // A fixed picture without layers keeps the size it has when loaded: the file's is given
    // to it first.
    const bool wasFixed = document.FixedSize();
    if (!state.FixedSize || hasLayers || !document.NewPicture(state.Width, state.Height))
        document.SetFixedSize(state.FixedSize);
    try {
        document.LoadFromStream(stream);
    } catch (...) {
        document.SetFixedSize(wasFixed);
        throw;
    }
    document.SetLayerNames(std::move(state.LayerNames));
    document.SetItemIndex(state.ItemIndex);
    if (state.Piece)
        FWindow.FloatPiece(*state.Piece);
    FWindow.AdoptWork(QString::fromStdString(state.FileName));
    QFile::remove(FFileName);
    FWritten = QFile::rename(path, FFileName);
}

TRecoveryGuard::TWorkKey TRecoveryGuard::WorkKey() const {
    TWorkKey key{FChanges, LayerList->Document().History().StateId(), LayerList->ItemIndex()};
    if (FloatPart != nullptr) {
        key.Piece = FloatPart;
        const TRect place = FloatPart->Piece().BoundsRect();
        key.PieceLeft = place.Left;
        key.PieceTop = place.Top;
        key.PieceWidth = int(place.Width());
        key.PieceHeight = int(place.Height());
    }
    return key;
}

void TRecoveryGuard::WorkChanged(bool unsaved) {
    ++FChanges;
    if (!unsaved)
        Discard();
}

// The window never waits here: a write still under way is left to end by the next tick.
void TRecoveryGuard::Tick() {
    if (!FWindow.WorkUnsaved())
        return;
    if (FWrite.valid() && FWrite.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    if (Wait() && FWrittenKeyValid && FWrittenKey == WorkKey())
        return;
    WriteNow();
}

void TRecoveryGuard::WriteNow() {
    if (FWrite.valid()) {
        if (FWrite.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        Wait();
    }
    try {
        FWrittenKey = WorkKey();
        FWrittenKeyValid = true;
        auto state = std::make_shared<TRecoveryState>(Snapshot(FWindow.CurrentFile()));
        FWrite = std::async(std::launch::async, [state, name = LocalName(FFileName)] {
            ReplaceFile(name, false,
                        [&state](TStream& stream) { WriteRecoveryFile(stream, *state); });
        });
        FWritten = true;
    } catch (const std::exception&) {
        // No memory or no thread for it now: tried again at the next tick.
        FLastWriteFailed = true;
    }
}

bool TRecoveryGuard::Wait() {
    if (!FWrite.valid())
        return !FLastWriteFailed;
    try {
        FWrite.get();
        FLastWriteFailed = false;
    } catch (const std::exception&) {
        // Tried again at the next tick.
        FLastWriteFailed = true;
    }
    return !FLastWriteFailed;
}

void TRecoveryGuard::Discard() {
    Wait();
    if (FWritten)
        QFile::remove(FFileName);
    FWritten = false;
    FWrittenKeyValid = false;
}
