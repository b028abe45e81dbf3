#pragma once
// TRecoveryGuard: keeps the window's unsaved work in a recovery file, so that a crash loses
// at most one interval of it, and offers work left by an editor that ended without closing.
//
// The files live in "recovery/" under the user's application data folder (under
// $XDG_DATA_HOME when set): each running editor writes "<id>.tsr" and holds "<id>.lock"
// (QLockFile) for as long as it runs, so a file whose lock can be taken belongs to no
// running editor. The folder is ours alone: made 0700 (an existing one of ours tightened to
// it), its files 0600, whatever the umask; a folder that is a symbolic link, not a folder or
// another user's is not used at all, and in it only our own regular files are read, renamed
// or removed. As only we can enter it, nothing in it changes between a check and its use. While
// there is unsaved work the document is written every interval: the layers are shared with the
// snapshot copy-on-write on the window's thread and written on a worker thread. The snapshot last
// written is kept: the next write appends only the tiles changed since (and the document's small
// parts), unless more than half of the tiles changed or the file would grow past twice a whole
// write, when the file is written whole through ReplaceFile; a write that fails is tried again
// whole at the next tick without a word to the user. No unsaved work
// (after a save or a load) and a clean exit remove the file.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>

class QWidget;
class TDocument;
struct TRecoveryPiece;
struct TRecoveryState;

// What the guard asks of the window, handed in as the document and functions so that it knows
// nothing else of it.
struct TRecoveryWindow {
    // The window the offer is asked over, under its title.
    QWidget* Parent = nullptr;
    // The work: its layers and floating piece are written, and restored work replaces them.
    // It outlives the guard.
    TDocument* Document = nullptr;
    std::function<bool()> WorkUnsaved;
    // The current file's name; empty while there is none.
    std::function<QString()> CurrentFile;
    // Floats a restored piece at its place in the picture, as an imported piece floats.
    std::function<void(TRecoveryPiece& piece)> FloatPiece;
    // Makes the restored work unsaved work of fileName (empty for none).
    std::function<void(const QString& fileName)> AdoptWork;
};

// The interval between two writes while there is unsaved work, in milliseconds; the
// environment variable TESSARO_RECOVERY_INTERVAL_MS replaces it (tests make it short).
constexpr int DefaultRecoveryIntervalMs = 60 * 1000;
// How long a damaged recovery file is kept aside before a start removes it.
constexpr int DamagedKeptDays = 30;

class TRecoveryGuard : public QObject {
    Q_OBJECT
public:
    explicit TRecoveryGuard(TRecoveryWindow window);
    // Waits for a write under way, then removes this editor's file and its lock.
    ~TRecoveryGuard() override;

    // The folder of every editor's recovery files.
    static QString Folder();
    // This editor's recovery file.
    QString FileName() const { return FFileName; }

    // Lists every recovery file no running editor holds, newest first, in one question
    // (TRecoveryDialog): "복구" restores it into the window as unsaved work of its original
    // file, "삭제" removes it, "나중에" keeps it for the next start. A damaged file is put
    // aside with the suffix ".damaged" and one note tells of all of them; a sound file that
    // does not fit the memory budget now is kept, with a note that memory is short.
    // ".damaged" files older than DamagedKeptDays go. Then starts writing this editor's own
    // file.
    void Start();
    // Told whenever the window's title is brought up to date: without unsaved work the
    // recovery file goes (after a write under way has ended).
    void WorkChanged(bool unsaved);
    // Takes a snapshot now and writes it on the worker thread, unless a write is still under
    // way.
    void WriteNow();
    // Waits for a write under way; true when the last write ended well.
    bool Wait();

private:
    // What tells one state of the work from another without looking at pixels: the changes
    // told by WorkChanged, the history's state, the current index and the piece's place.
    struct TWorkKey {
        std::uint64_t Changes = 0;
        std::uint64_t HistoryState = 0;
        int ItemIndex = 0;
        const void* Piece = nullptr;
        int PieceLeft = 0, PieceTop = 0, PieceWidth = 0, PieceHeight = 0;
        friend bool operator==(const TWorkKey&, const TWorkKey&) = default;
    };
    TWorkKey WorkKey() const;
    // What the timer does: a write when there is unsaved work the file does not hold.
    void Tick();
    // Asks about the works left behind and carries out the answers.
    void OfferWorks();
    // Restores the work of path into the window; a file that proves damaged is put aside, one
    // that does not fit the memory now is kept; either is told.
    void Restore(const QString& path);
    void Discard();

    TRecoveryWindow FWindow;
    // The folder passed its checks: only then is anything read or written in it.
    bool FUsable = false;
    QString FFileName;
    QLockFile FLock;
    QTimer FTimer;
    // The file's size once the write under way has ended.
    std::future<std::uint64_t> FWrite;
    // The state the write under way writes; once it has ended well, the state the file holds
    // and its size, against which the next write appends.
    std::shared_ptr<const TRecoveryState> FPendingState;
    std::shared_ptr<const TRecoveryState> FWrittenState;
    std::uint64_t FWrittenBytes = 0;
    // Whether FFileName may exist: written, or a write is under way.
    bool FWritten = false;
    bool FLastWriteFailed = false;
    std::uint64_t FChanges = 0;
    // The state the last write took, and whether the file holds it.
    TWorkKey FWrittenKey;
    bool FWrittenKeyValid = false;
};
