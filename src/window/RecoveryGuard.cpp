#include "window/RecoveryGuard.h"

#include "controls/TApplication.h"
#include "document/Document.h"
#include "document/RecoveryFile.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/Stream.h"
#include "platform/SystemError.h"
#include "platform/SystemMemory.h"
#include "window/RecoveryDialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const QString Suffix = QStringLiteral(".tsr");
const QString LockSuffix = QStringLiteral(".lock");
const QString DamagedSuffix = QStringLiteral(".damaged");
QString Untitled() {
    return QCoreApplication::translate("TRecoveryGuard", "제목 없음");
}
QString MemoryShort() {
    return QCoreApplication::translate(
        "TRecoveryGuard",
        "메모리가 부족하여 복구 파일을 지금 불러올 수 없습니다. 나중에 다시 시도합니다.");
}
// The damaged files a note names one by one; more are counted.
constexpr int NamedDamaged = 5;

std::string LocalName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString LockName(const QString& path) {
    return path.chopped(Suffix.size()) + LockSuffix;
}

// What lstat says of path when it is a regular file of ours, not a link to one.
std::optional<struct stat> OwnFile(const QString& path) {
    struct stat st {};
    if (lstat(LocalName(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
        return std::nullopt;
    return st;
}

QDateTime ModifiedAt(const struct stat& st) {
    return QDateTime::fromMSecsSinceEpoch(std::int64_t(st.st_mtim.tv_sec) * 1000 +
                                          st.st_mtim.tv_nsec / 1'000'000);
}

// The folder made ours alone, or why it cannot be: created 0700, and an existing folder of
// ours tightened to that. The last part is opened without following a link, so a link put
// in its place is refused, not followed.
QString PrepareFolder(const QString& folder) {
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const std::string path = LocalName(folder);
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return QString::fromStdString(SystemErrorText(errno));
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return QCoreApplication::translate("TRecoveryGuard", "심볼릭 링크입니다");
        return errno == ENOTDIR ? QCoreApplication::translate("TRecoveryGuard", "폴더가 아닙니다")
                                : QString::fromStdString(SystemErrorText(errno));
    }
    struct stat st {};
    QString refused;
    if (fstat(fd, &st) != 0)
        refused = QString::fromStdString(SystemErrorText(errno));
    else if (st.st_uid != geteuid())
        refused = QCoreApplication::translate("TRecoveryGuard", "다른 사용자의 폴더입니다");
    else if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0)
        refused = QString::fromStdString(SystemErrorText(errno));
    close(fd);
    return refused;
}

// Makes one of our files readable by us alone. The folder is 0700, so the moment before
// this, when a new file may have the umask's mode, shows it to nobody.
void MakePrivate(const QString& path) {
    const int fd = open(LocalName(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600)
        fchmod(fd, 0600);
    close(fd);
}

int IntervalMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TESSARO_RECOVERY_INTERVAL_MS", &ok);
    return ok && ms > 0 ? ms : DefaultRecoveryIntervalMs;
}

// The document and its floating piece as they are now: the piece's pixels, outline and place
// in the picture.
TRecoveryState Snapshot(TDocument& document, const QString& fileName) {
    TRecoveryState state = SnapshotDocument(document.Stack());
    state.FileName = fileName.toStdString();
    if (const TFloatingPiece* floating = document.Selection()) {
        auto piece = std::make_unique<TRecoveryPiece>();
        piece->Left = floating->Position().X;
        piece->Top = floating->Position().Y;
        piece->Bitmap = floating->Bitmap().Share();
        piece->Points = floating->Points();
        state.Piece = std::move(piece);
    }
    return state;
}

// Appends state to the file as changes against previous, which the file's first fileBytes
// hold; what lies beyond them (a write cut short) goes first. The changes are on the disk before
// their commit record is written. Empty when the file is not as it was left, and then untouched.
std::optional<std::uint64_t> AppendWork(const QString& name, const TRecoveryState& previous,
                                        const TRecoveryState& state, std::uint64_t fileBytes) {
    const int fd = open(LocalName(name).c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        std::uint64_t(st.st_size) < fileBytes || ftruncate(fd, off_t(fileBytes)) != 0) {
        close(fd);
        return std::nullopt;
    }
    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(fd, LocalName(name));
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    stream->SetPosition(std::int64_t(fileBytes));
    AppendRecoveryChanges(*stream, previous, state, [&stream] { stream->Flush(); });
    stream->Flush();
    const auto bytes = std::uint64_t(stream->Position());
    stream->Close();
    return bytes;
}

// Writes state, as changes against previous when that pays, else whole; the file's size after.
std::uint64_t WriteWork(const QString& name, const TRecoveryState& state,
                        const TRecoveryState* previous, std::uint64_t fileBytes) {
    if (previous) {
        const TRecoveryChangeCost cost = RecoveryChangeCost(*previous, state);
        if (2 * cost.ChangedTiles <= cost.Tiles &&
            fileBytes + cost.ChangeBytes <= 2 * cost.WholeBytes)
            if (const auto bytes = AppendWork(name, *previous, state, fileBytes))
                return *bytes;
    }
    std::uint64_t bytes = 0;
    ReplaceFile(LocalName(name), false, [&](TStream& stream) {
        WriteTiledRecoveryFile(stream, state);
        bytes = std::uint64_t(stream.Position());
    });
    MakePrivate(name);
    return bytes;
}

QString WorkName(const std::string& original) {
    return original.empty() ? Untitled() : QFileInfo(QString::fromStdString(original)).fileName();
}

// A damaged file is renamed, so that it is not offered again; its new name.
QString PutAside(const QString& path) {
    const QString aside = path + DamagedSuffix;
    std::rename(LocalName(path).c_str(), LocalName(aside).c_str());
    return aside;
}

QString DamagedNote(const QStringList& aside) {
    if (aside.isEmpty())
        return {};
    if (aside.size() == 1)
        return QCoreApplication::translate("TRecoveryGuard",
                                           "복구 파일이 손상되어 불러오지 않았습니다.") +
               QLatin1Char('\n') + aside.front();
    QString note = QCoreApplication::translate("TRecoveryGuard",
                                               "복구 파일 %1개가 손상되어 불러오지 않았습니다. "
                                               "이름 끝에 %2를 붙여 따로 두었습니다.")
                       .arg(QString::number(aside.size()), DamagedSuffix);
    for (qsizetype i = 0; i < std::min<qsizetype>(aside.size(), NamedDamaged); ++i)
        note += QLatin1Char('\n') + aside[i];
    if (aside.size() > NamedDamaged)
        note += QLatin1Char('\n') + QCoreApplication::translate("TRecoveryGuard", "외 %1개")
                                        .arg(aside.size() - NamedDamaged);
    return note;
}

QString MemoryNote(const QStringList& kept) {
    return kept.isEmpty() ? QString() : MemoryShort() + QLatin1Char('\n') + kept.join('\n');
}

// A work of the list: its file, held against other editors starting meanwhile.
struct TLeftWork {
    QString Path;
    std::unique_ptr<QLockFile> Lock;
    TRecoveryListing Listing;
};

enum class TReadOutcome { Sound, Damaged, TooLarge, Unreadable };

// The file checked whole without its pixels: damage is told apart from a file that does not
// fit the memory now, and from one that cannot be opened now.
TReadOutcome Check(const QString& path, TRecoverySummary& summary) {
    try {
        TFileStream stream(LocalName(path), fmOpenRead);
        summary = ScanRecoveryFile(stream);
    } catch (const EFOpenError&) {
        return TReadOutcome::Unreadable;
    } catch (const std::bad_alloc&) {
        return TReadOutcome::TooLarge;
    } catch (const EPlatformError&) {
        return TReadOutcome::Damaged;
    }
    return summary.Bytes > MemoryBudget() ? TReadOutcome::TooLarge : TReadOutcome::Sound;
}

// The ".damaged" files of ours kept longer than DamagedKeptDays.
void RemoveOldDamaged(const QString& folder) {
    const QDateTime oldest = QDateTime::currentDateTime().addDays(-DamagedKeptDays);
    const QStringList names =
        QDir(folder).entryList({QLatin1Char('*') + DamagedSuffix},
                               QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (const auto st = OwnFile(path); st && ModifiedAt(*st) < oldest)
            unlink(LocalName(path).c_str());
        else if (st)
            MakePrivate(path);
    }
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
    if (const QString refused = PrepareFolder(Folder()); !refused.isEmpty()) {
        TApplication::ShowMessage(
            QCoreApplication::translate(
                "TRecoveryGuard",
                "복구 폴더를 쓸 수 없어 작업을 복구 파일로 보관하지 않습니다: %1\n%2")
                .arg(refused, Folder()));
        return;
    }
    FUsable = true;
    FLock.tryLock(0);
    MakePrivate(LockName(FFileName));
    RemoveOldDamaged(Folder());
    OfferWorks();
    // Locks left by editors that ended after their work was saved: taken, and so removed.
    for (const QString& name : QDir(Folder()).entryList({QLatin1Char('*') + LockSuffix},
                                                        QDir::Files | QDir::NoSymLinks)) {
        const QString lock = Folder() + QLatin1Char('/') + name;
        const QString work = lock.chopped(LockSuffix.size()) + Suffix;
        if (work != FFileName && OwnFile(lock) && !QFileInfo::exists(work) &&
            !QFileInfo(work).isSymLink()) {
            QLockFile left(lock);
            left.setStaleLockTime(0);
            left.tryLock(0);
        }
    }
    FTimer.start();
}

void TRecoveryGuard::OfferWorks() {
    struct TFound {
        QString Path;
        QDateTime Written;
        std::int64_t Bytes;
    };
    std::vector<TFound> found;
    const QString own = QFileInfo(FFileName).fileName();
    for (const QString& name :
         QDir(Folder()).entryList({QLatin1Char('*') + Suffix},
                                  QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QString path = Folder() + QLatin1Char('/') + name;
        if (name == own)
            continue;
        // Files an older editor left readable by others are tightened as well.
        if (const auto st = OwnFile(path)) {
            MakePrivate(path);
            found.push_back({path, ModifiedAt(*st), std::int64_t(st->st_size)});
        }
    }
    std::ranges::stable_sort(found, std::greater<>(), &TFound::Written);

    std::vector<TLeftWork> works;
    QStringList aside;
    QStringList kept;
    for (const TFound& file : found) {
        // A lock that is no file of ours is none we could take: the work is left alone.
        const QString lockName = LockName(file.Path);
        const bool locked = QFileInfo(lockName).isSymLink() || QFileInfo::exists(lockName);
        if (locked && !OwnFile(lockName))
            continue;
        TRecoverySummary summary;
        const TReadOutcome outcome = Check(file.Path, summary);
        if (outcome == TReadOutcome::Unreadable)
            continue;
        // A running editor replaces its file whole, so a damaged file without a lock is no
        // running editor's; any other is taken only with its lock, held while it is offered.
        std::unique_ptr<QLockFile> lock;
        if (locked || outcome != TReadOutcome::Damaged) {
            lock = std::make_unique<QLockFile>(lockName);
            lock->setStaleLockTime(0);
            // Held by a running editor: its own work, never offered to another.
            if (!lock->tryLock(0))
                continue;
            MakePrivate(lockName);
        }
        switch (outcome) {
        case TReadOutcome::Sound:
            works.push_back({file.Path,
                             std::move(lock),
                             {WorkName(summary.FileName), file.Written, file.Bytes}});
            break;
        case TReadOutcome::Damaged:
            aside << PutAside(file.Path);
            break;
        case TReadOutcome::TooLarge:
            kept << QStringLiteral("%1 (%2)").arg(WorkName(summary.FileName), file.Path);
            break;
        case TReadOutcome::Unreadable:
            break;
        }
    }
    QStringList notes;
    for (const QString& note : {DamagedNote(aside), MemoryNote(kept)})
        if (!note.isEmpty())
            notes << note;
    if (works.empty()) {
        if (!notes.isEmpty())
            TApplication::ShowMessage(notes.join(QStringLiteral("\n\n")));
        return;
    }

    std::vector<TRecoveryListing> listings;
    for (const TLeftWork& work : works)
        listings.push_back(work.Listing);
    TRecoveryDialog dialog(listings, notes.join(QStringLiteral("\n\n")), FWindow.Parent);
    dialog.exec();
    std::optional<QString> restore;
    for (int i = 0; i < dialog.Count(); ++i) {
        const QString& path = works[std::size_t(i)].Path;
        switch (dialog.Choice(i)) {
        case TRecoveryChoice::Delete:
            if (OwnFile(path))
                unlink(LocalName(path).c_str());
            break;
        case TRecoveryChoice::Restore:
            restore = path;
            break;
        case TRecoveryChoice::Later:
            break;
        }
    }
    // The locks go before the restore takes its file over.
    works.clear();
    if (restore)
        Restore(*restore);
}

// The layers are loaded as a load does, under the picture's size mode (so that a fixed
// picture takes its layers' size, not the window's), the piece lifted as an import is; the
// file then becomes this editor's own, as the work it holds now is. A piece that cannot be
// had leaves the file where it is, so that the whole work can still be restored later.
void TRecoveryGuard::Restore(const QString& path) {
    TRecoveryState state;
    try {
        if (!OwnFile(path))
            return;
        TFileStream stream(LocalName(path), fmOpenRead);
        state = ReadRecoveryFile(stream);
        FWindow.Document->DiscardSelection();
        FWindow.Document->ForgetMask();
        RestoreDocument(FWindow.Document->Stack(), state);
    } catch (const EOutOfMemory&) {
        TApplication::ShowMessage(MemoryNote({WorkName(state.FileName) + " (" + path + ")"}));
        return;
    } catch (const std::bad_alloc&) {
        TApplication::ShowMessage(MemoryNote({path}));
        return;
    } catch (const EFOpenError& error) {
        TApplication::ShowMessage(QString::fromUtf8(error.what()));
        return;
    } catch (const EPlatformError&) {
        TApplication::ShowMessage(DamagedNote({PutAside(path)}));
        return;
    }
    bool pieceKept = true;
    if (state.Piece) {
        try {
            FWindow.FloatPiece(*state.Piece);
        } catch (const EOutOfMemory&) {
            pieceKept = false;
        } catch (const std::bad_alloc&) {
            pieceKept = false;
        }
    }
    FWindow.AdoptWork(QString::fromStdString(state.FileName));
    if (!pieceKept) {
        TApplication::ShowMessage(MemoryNote({WorkName(state.FileName) + " (" + path + ")"}));
        return;
    }
    QFile::remove(FFileName);
    FWrittenState.reset();
    FWritten = std::rename(LocalName(path).c_str(), LocalName(FFileName).c_str()) == 0;
}

TRecoveryGuard::TWorkKey TRecoveryGuard::WorkKey() const {
    TLayerStack& stack = FWindow.Document->Stack();
    TWorkKey key{FChanges, stack.History().StateId(), stack.ItemIndex()};
    if (const TFloatingPiece* piece = FWindow.Document->Selection()) {
        key.Piece = piece;
        const TRect place = piece->BoundsRect();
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
    if (!FUsable) {
        FLastWriteFailed = true;
        return;
    }
    if (FWrite.valid()) {
        if (FWrite.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        Wait();
    }
    try {
        FWrittenKey = WorkKey();
        FWrittenKeyValid = true;
        auto state = std::make_shared<const TRecoveryState>(
            Snapshot(*FWindow.Document, FWindow.CurrentFile()));
        // Until this write has ended well, the file is not known to hold any state.
        std::shared_ptr<const TRecoveryState> previous = std::move(FWrittenState);
        FWrittenState.reset();
        FPendingState = state;
        FWrite = std::async(std::launch::async,
                            [state, previous, bytes = FWrittenBytes, name = FFileName] {
                                return WriteWork(name, *state, previous.get(), bytes);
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
        FWrittenBytes = FWrite.get();
        FWrittenState = std::move(FPendingState);
        FLastWriteFailed = false;
    } catch (const std::exception&) {
        // Tried again whole at the next tick.
        FLastWriteFailed = true;
    }
    FPendingState.reset();
    return !FLastWriteFailed;
}

void TRecoveryGuard::Discard() {
    Wait();
    if (FWritten)
        QFile::remove(FFileName);
    FWritten = false;
    FWrittenKeyValid = false;
    FWrittenState.reset();
}
