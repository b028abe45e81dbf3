#pragma once
// The busy cursor while a file is read or written, and for a very large file a small window
// that names the file. Reading and writing block the event loop, so neither shows progress:
// they say that the editor works, and on what. Both go when the guard does, however the work
// ends, an exception included.

#include <QString>
#include <QtGlobal>
#include <memory>

class QProgressDialog;
class QWidget;

// The application's override cursor with shape on top while it lives.
class TOverrideCursor {
public:
    explicit TOverrideCursor(Qt::CursorShape shape);
    ~TOverrideCursor();
    TOverrideCursor(const TOverrideCursor&) = delete;
    TOverrideCursor& operator=(const TOverrideCursor&) = delete;
};

class TBusyCursor {
public:
    enum TWork { bwLoad, bwSave };
    // A file of this many bytes or more takes long enough to name in a window of its own.
    static constexpr qint64 LargeFileBytes = qint64(64) << 20;

    // The wait cursor; for bytes of LargeFileBytes or more also the window over window,
    // titled like it, saying that fileName is being loaded or saved. Then the pending
    // painting is done, as the work that follows blocks it.
    TBusyCursor(QWidget* window, TWork work, const QString& fileName, qint64 bytes);
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

    // The window naming the file, or nullptr for a smaller file.
    QProgressDialog* Progress() const { return FProgress.get(); }

private:
    // Declared first, so the window is gone before the cursor is restored.
    TOverrideCursor FCursor{Qt::WaitCursor};
    std::unique_ptr<QProgressDialog> FProgress;
};
