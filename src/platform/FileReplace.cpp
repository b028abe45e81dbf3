#include "platform/FileReplace.h"

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const TReplaceFault* ActiveFault = nullptr;

// True when the fault in force is set for step; errno then holds its error, as after a
// failed system call.
bool Fails(TReplaceStep step) {
    if (!ActiveFault || ActiveFault->Step() != step)
        return false;
    errno = ActiveFault->Error();
    return true;
}

bool Rename(const std::string& from, const std::string& to, TReplaceStep step) {
    return !Fails(step) && std::rename(from.c_str(), to.c_str()) == 0;
}

// A file that is removed again when it goes out of scope, unless it was kept.
class TNewFile {
public:
    explicit TNewFile(std::string name) : FName(std::move(name)) {}
    ~TNewFile() {
        if (!FName.empty())
            std::remove(FName.c_str());
    }
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    const std::string& Name() const { return FName; }
    void Keep() { FName.clear(); }

private:
    std::string FName;
};

std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string(".") : fileName.substr(0, slash + 1);
}

// Creates an empty file, readable and writable by us alone, under a short hidden name of
// fixed length in fileName's folder, so any name the file system takes can be replaced.
std::string CreateBeside(const std::string& fileName) {
    std::string name = FolderOf(fileName) + "/.tessaro-XXXXXX";
    const int fd = Fails(TReplaceStep::CreateTemporary) ? -1 : mkstemp(name.data());
    if (fd < 0)
        throw EFCreateError(fileName, SystemErrorText(errno));
    close(fd);
    return name;
}

// The permissions fileName has, or would get as a new file, so the replacement looks like
// the file it replaces; given once the content is written, so a read-only file is replaced
// like any other.
mode_t ModeFor(const struct stat* previous) {
    if (previous)
        return previous->st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Makes the renames in the folder durable; a folder that cannot be synced changes nothing
// about the outcome, so failures are not reported.
void SyncFolderOf(const std::string& fileName) {
    const int fd = open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

TReplaceFault::TReplaceFault(TReplaceStep step, int error)
    : FStep(step), FError(error), FOuter(ActiveFault) {
    ActiveFault = this;
}

TReplaceFault::~TReplaceFault() {
    ActiveFault = FOuter;
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void ReplaceFile(const std::string& fileName, bool keepBackup,
                 const std::function<void(TStream&)>& write) {
    struct stat previous {};
    const bool exists = stat(fileName.c_str(), &previous) == 0;
    // Renaming would move a folder aside; a folder is never replaced.
    if (exists && S_ISDIR(previous.st_mode))
        throw EFCreateError(fileName, SystemErrorText(EISDIR));

    TNewFile fresh(CreateBeside(fileName));
    {
        // Errors name the user's file: the temporary one means nothing to the user.
        std::unique_ptr<TFileStream> stream;
        try {
            stream = std::make_unique<TFileStream>(fresh.Name(), fmCreate);
        } catch (const EFCreateError&) {
            throw EFCreateError(fileName, SystemErrorText(errno));
        }
        write(*stream);
        if (Fails(TReplaceStep::Write) || Fails(TReplaceStep::Flush))
            throw EWriteError();
        stream->Flush();
        stream->Close();
    }
    chmod(fresh.Name().c_str(), ModeFor(exists ? &previous : nullptr));

    if (exists && keepBackup) {
        // rename replaces an older backup in one step. Once it has, only the last rename can
        // fail, which in the same folder hardly happens; the previous file is then put back.
        const std::string backup = fileName + "~";
        if (!Rename(fileName, backup, TReplaceStep::BackupRename))
            throw EFCreateError(backup, SystemErrorText(errno));
        if (!Rename(fresh.Name(), fileName, TReplaceStep::FinalRename)) {
            const int error = errno;
            std::rename(backup.c_str(), fileName.c_str());
            throw EFCreateError(fileName, SystemErrorText(error));
        }
    } else if (!Rename(fresh.Name(), fileName, TReplaceStep::FinalRename)) {
        throw EFCreateError(fileName, SystemErrorText(errno));
    }
    fresh.Keep();
    SyncFolderOf(fileName);
}
