#pragma once
// Files on disk replaced so that their previous content is never lost.

#include <functional>
#include <string>

class TStream;

// True when fileName names a regular file: a folder, a FIFO or a device is no file to load
// (a FIFO or /dev/zero would be read forever).
bool FileExists(const std::string& fileName);

// Writes fileName so that its previous content is never lost, and so that whenever the
// process is killed fileName holds either the whole previous file or the whole new one.
//
// A symbolic link at fileName is followed to the file it names, through a chain of at most
// 40 links (more raise ELOOP), and that file is replaced; the links stay as they are. Only
// links of our own user or of root are followed: another user's link is replaced like a
// file, so that nobody can point a save at another of our files.
//
// The new file is made beside the target under a hidden name of ours,
// ".tessaro-save-<pid>-XXXXXX", readable by us alone. write fills it; it is then given the
// target's permissions (0666 less the umask for a new file) and flushed to the disk, all
// through the descriptor it was created with, never by name. With keepBackup the previous
// file becomes target + "~" without leaving target: a second name is linked to it and
// renamed over an older backup (where the system makes no second name, as on a file system
// without hard links, a copy is made instead). The new file is then renamed over the
// target. It is checked to be still ours under its name before that rename and under the
// target's name after it: one that another user swapped meanwhile is written again from our
// descriptor, a few times at most.
//
// First of all the save removes what killed saves left in the folder: regular files of our
// user under our hidden names whose process no longer runs. Nothing else is touched: no
// link, no file of another user or of a running process, nor ".tessaro-XXXXXX" of older
// versions, which cannot be told from a save still running.
//
// Every failure raises and leaves the target as it was, without the new file: EFCreateError
// naming fileName or the backup, EDiskFull naming fileName when the disk or the quota is
// full, EWriteError for other write failures, or what write raises. The older backup stays
// too, except after a failed last rename: the backup then holds the previous file already.
void ReplaceFile(const std::string& fileName, bool keepBackup,
                 const std::function<void(TStream&)>& write);

// The steps of ReplaceFile, in the order it takes them. TReplaceFault can fail each of them
// but SetMode and Confirm, whose failures ReplaceFile does not report.
enum class TReplaceStep {
    CreateTemporary, // the new file beside the target
    Write,           // the bytes write gives the new file
    SetMode,         // the target's permissions given to the new file
    Flush,           // pushing the new file to the disk
    BackupLink,      // a second name for the previous file beside it, or a copy
    BackupRename,    // that second name becoming the backup
    Confirm,         // the new file found still ours under its name
    FinalRename,     // the new file becoming the target
};

// Test seam: while one of these lives, ReplaceFile fails at step as the system would have
// with errno error. Create, link and rename failures carry the error's text; write and flush
// failures raise EDiskFull for ENOSPC and EDQUOT, EWriteError for any other. The latest one
// made is the one in force, and the previous one returns when it ends. Not thread-safe:
// meant for tests only.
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

// Test seam: while one of these lives, ReplaceFile calls it after each step it has taken,
// with the step and the path of the temporary file in play: the backup's second name after
// BackupLink, nothing after FinalRename, the new file after every other step. The call may
// change the folder as another user could, or stop the save by throwing or by ending the
// process. A new file written again repeats Confirm. The latest one made is the one in
// force, and the previous one returns when it ends. Not thread-safe: meant for tests only.
class TReplaceProbe {
public:
    using TAfterStep = std::function<void(TReplaceStep step, const std::string& temporary)>;

    explicit TReplaceProbe(TAfterStep afterStep);
    ~TReplaceProbe();
    TReplaceProbe(const TReplaceProbe&) = delete;
    TReplaceProbe& operator=(const TReplaceProbe&) = delete;

    void Reached(TReplaceStep step, const std::string& temporary) const {
        FAfterStep(step, temporary);
    }

private:
    TAfterStep FAfterStep;
    const TReplaceProbe* FOuter;
};
