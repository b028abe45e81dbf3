#pragma once
// Files on disk replaced so that their previous content is never lost.

#include <functional>
#include <string>

class TStream;

// True when fileName names a regular file: a folder, a FIFO or a device is no file to load
// (a FIFO or /dev/zero would be read forever).
bool FileExists(const std::string& fileName);

// Writes fileName so that its previous content is never lost: write gets a new file beside
// it, which is flushed to the disk and only then renamed over fileName. With keepBackup the
// previous file first becomes fileName + "~", replacing an older backup. Every failure raises
// (EFCreateError naming fileName or its backup, EWriteError, or what write raises) and
// leaves fileName and its backup as they were, without the new file; the one exception is
// a failure of the very last rename, after which fileName is put back but the older backup
// is gone.
void ReplaceFile(const std::string& fileName, bool keepBackup,
                 const std::function<void(TStream&)>& write);

// The steps of ReplaceFile, in the order it takes them.
enum class TReplaceStep {
    CreateTemporary, // the new file beside the target
    Write,           // the bytes write gives the new file
    Flush,           // pushing the new file to the disk
    BackupRename,    // the previous file becoming the backup
    FinalRename,     // the new file becoming the target
};

// Test seam: while one of these lives, ReplaceFile fails at step as the system would have
// with errno error. Create and rename failures carry the error's text; write and flush
// failures raise EWriteError, which has none. The latest one made is the one in force, and
// the previous one returns when it ends. Not thread-safe: meant for tests only.
class TReplaceFault {
public:
    TReplaceFault(TReplaceStep step, int error);
    ~TReplaceFault();
    TReplaceFault(const TReplaceFault&) = delete;
    TReplaceFault& operator=(const TReplaceFault&) = delete;

    TReplaceStep Step() const { return FStep; }
    int Error() const { return FError; }

private:
    TReplaceStep FStep;
    int FError;
    const TReplaceFault* FOuter;
};
