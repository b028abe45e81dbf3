#include "platform/FileReplace.h"

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "platform/SystemError.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const TReplaceFault* ActiveFault = nullptr;
const TReplaceProbe* ActiveProbe = nullptr;

// True when the fault in force is set for step; errno then holds its error, as after a
// failed system call.
bool Fails(TReplaceStep step) {
    if (!ActiveFault || ActiveFault->Step() != step)
        return false;
    errno = ActiveFault->Error();
    return true;
}

void Reached(TReplaceStep step, const std::string& temporary) {
    if (ActiveProbe)
        ActiveProbe->Reached(step, temporary);
}

// Our temporary files are named the prefix, the pid of the process that made them, a dash
// and six letters or digits, as mkstemp picks them: a leftover is known as ours, and whether
// its save still runs.
constexpr std::string_view TemporaryPrefix = ".tessaro-save-";
constexpr std::size_t RandomLength = 6;
// As many links as the kernel itself follows in one path.
constexpr int LinkBound = 40;
// How often the new file is put in place while another user keeps swapping it.
constexpr int PlaceAttempts = 3;
const char ReplacedReason[] = "The temporary file was replaced by another program";

bool IsDiskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

[[noreturn]] void ThrowWriteFailure(const std::string& fileName, int error) {
    if (IsDiskFull(error))
        throw EDiskFull(fileName);
    throw EWriteError();
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder of path ("." when it names none) and the name in it.
struct TPlace {
    std::string Folder;
    std::string Name;
};

TPlace Split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// What the link at path says, path taken relative to folder; empty when it cannot be read.
std::string LinkText(int folder, const std::string& path) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlinkat(folder, path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (std::size_t(length) < buffer.size())
            return std::string(buffer.data(), std::size_t(length));
        buffer.resize(buffer.size() * 2);
    }
}

// The file a save of fileName replaces: fileName itself, or the end of the chain of links
// there. A link of another user is not followed: it could name any file of ours.
std::string TargetOf(const std::string& fileName) {
    std::string path = fileName;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) ||
            (st.st_uid != geteuid() && st.st_uid != 0))
            return path;
        const std::string text = LinkText(AT_FDCWD, path);
        if (text.empty())
            return path;
        if (links == LinkBound)
            throw EFCreateError(fileName, SystemErrorText(ELOOP));
        const std::size_t slash = path.rfind('/');
        path =
            text[0] == '/' || slash == std::string::npos ? text : path.substr(0, slash + 1) + text;
    }
}

// The umask, read without changing it: umask(2) can only be read by setting it, and another
// thread could create a file unmasked meanwhile.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    constexpr std::string_view Key = "Umask:";
    while (std::getline(status, line)) {
        if (line.compare(0, Key.size(), Key) != 0)
            continue;
        const std::size_t first = line.find_first_not_of(" \t", Key.size());
        unsigned mask = 0;
        if (first != std::string::npos &&
            std::from_chars(line.data() + first, line.data() + line.size(), mask, 8).ec ==
                std::errc())
            return mode_t(mask & 0777);
        break;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// A descriptor closed when it goes.
class TDescriptor {
public:
    explicit TDescriptor(int descriptor) : FDescriptor(descriptor) {}
    ~TDescriptor() {
        if (FDescriptor >= 0)
            close(FDescriptor);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return FDescriptor; }

private:
    int FDescriptor;
};

// The target's folder, opened once: every later step names its files relative to it, so a
// folder renamed or replaced meanwhile cannot send one of them elsewhere. A folder we may
// write but not read is opened for its names alone; its leftovers and its flush are skipped.
class TFolder {
public:
    TFolder(const std::string& path, const std::string& fileName)
        : FPath(path), FDescriptor(Open(path, FListable)) {
        if (FDescriptor.Get() < 0)
            throw EFCreateError(fileName, SystemErrorText(errno));
    }

    int Get() const { return FDescriptor.Get(); }
    bool Listable() const { return FListable; }
    std::string PathOf(const std::string& name) const {
        return FPath == "/" ? FPath + name : FPath + "/" + name;
    }

private:
    static int Open(const std::string& path, bool& listable) {
        listable = true;
        const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0 || errno != EACCES)
            return descriptor;
        listable = false;
        return open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }

    std::string FPath;
    bool FListable = true;
    TDescriptor FDescriptor;
};

// A temporary name of ours in the folder for one file, with the file's descriptor when we
// have one. The name is removed again when it goes, unless it was renamed, and only while it
// still names that file.
class TTemporary {
public:
    TTemporary(const TFolder& folder, std::string name, int descriptor, const struct stat& file)
        : FFolder(folder), FName(std::move(name)), FDescriptor(descriptor), FFile(file) {}
    ~TTemporary() {
        if (!FRenamed && Holds())
            unlinkat(FFolder.Get(), FName.c_str(), 0);
    }
    TTemporary(const TTemporary&) = delete;
    TTemporary& operator=(const TTemporary&) = delete;

    const std::string& Name() const { return FName; }
    std::string Path() const { return FFolder.PathOf(FName); }
    int Descriptor() const { return FDescriptor.Get(); }
    const struct stat& File() const { return FFile; }

    // Whether the name still names our file, not one another user put in its place.
    bool Holds() const {
        struct stat st {};
        return fstatat(FFolder.Get(), FName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               SameFile(st, FFile);
    }
    void Renamed() { FRenamed = true; }

private:
    const TFolder& FFolder;
    std::string FName;
    TDescriptor FDescriptor;
    struct stat FFile;
    bool FRenamed = false;
};

std::string TemporaryName() {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(Letters) - 2);
    std::string name = std::string(TemporaryPrefix) + std::to_string(getpid()) + "-";
    for (std::size_t i = 0; i < RandomLength; ++i)
        name += Letters[pick(random)];
    return name;
}

// Makes a temporary name with make, which returns 0 or the errno it failed with; a name
// already taken is passed over for another, as mkstemp does.
template <typename TMake> int MakeName(std::string& name, const TMake& make) {
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        name = TemporaryName();
        error = make(name);
    }
    return error;
}

// An empty file readable and writable by us alone under a temporary name in the folder, made
// as mkstemp makes one but relative to the folder's descriptor.
std::unique_ptr<TTemporary> CreateNewFile(const TFolder& folder, const std::string& errorName) {
    int descriptor = -1;
    std::string name;
    const int error = MakeName(name, [&](const std::string& candidate) {
        descriptor = openat(folder.Get(), candidate.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return descriptor < 0 ? errno : 0;
    });
    if (error != 0)
        throw EFCreateError(errorName, SystemErrorText(error));
    struct stat file {};
    if (fstat(descriptor, &file) != 0) {
        const int reason = errno;
        unlinkat(folder.Get(), name.c_str(), 0);
        close(descriptor);
        throw EFCreateError(errorName, SystemErrorText(reason));
    }
    return std::make_unique<TTemporary>(folder, std::move(name), descriptor, file);
}

// A new file holding every byte of source from its start, given mode and flushed to the
// disk. Failures name errorName.
std::unique_ptr<TTemporary> CopyToNewFile(const TFolder& folder, int source, mode_t mode,
                                          const std::string& errorName) {
    std::unique_ptr<TTemporary> copy = CreateNewFile(folder, errorName);
    std::vector<char> buffer(std::size_t(1) << 16);
    for (off_t at = 0;;) {
        const ssize_t got = pread(source, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EFCreateError(errorName, SystemErrorText(errno));
        if (got == 0)
            break;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n =
                write(copy->Descriptor(), buffer.data() + put, std::size_t(got - put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ThrowWriteFailure(errorName, n < 0 ? errno : EIO);
            put += n;
        }
        at += got;
    }
    fchmod(copy->Descriptor(), mode);
    if (fsync(copy->Descriptor()) != 0)
        ThrowWriteFailure(errorName, errno);
    return copy;
}

// The pid in a temporary name of ours, 0 when name is none.
pid_t PidInName(std::string_view name) {
    if (name.substr(0, TemporaryPrefix.size()) != TemporaryPrefix)
        return 0;
    name.remove_prefix(TemporaryPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || name.size() - dash - 1 != RandomLength)
        return 0;
    for (const char c : name.substr(dash + 1))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return 0;
    long long pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    if (error != std::errc() || end != name.data() + dash || pid <= 0 ||
        pid > std::numeric_limits<pid_t>::max())
        return 0;
    return pid_t(pid);
}

// Removes what killed saves left: regular files of our user under our temporary names whose
// process is gone. A running process's file may be a save under way, ours included.
void RemoveLeftovers(const TFolder& folder) {
    if (!folder.Listable())
        return;
    const int listing = openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(listing < 0 ? nullptr : fdopendir(listing),
                                                      closedir);
    if (!entries) {
        if (listing >= 0)
            close(listing);
        return;
    }
    const pid_t self = getpid();
    const uid_t user = geteuid();
    while (const dirent* entry = readdir(entries.get())) {
        const pid_t pid = PidInName(entry->d_name);
        struct stat st {};
        if (pid == 0 || pid == self ||
            fstatat(folder.Get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != user)
            continue;
        if (kill(pid, 0) != 0 && errno == ESRCH)
            unlinkat(folder.Get(), entry->d_name, 0);
    }
}

// Writes the new file through its descriptor: write's bytes, then the mode, then a flush to
// the disk.
void WriteNewFile(const TTemporary& fresh, mode_t mode, const std::string& fileName,
                  const std::function<void(TStream&)>& write) {
    TFileStream stream(fresh.Descriptor(), fileName);
    try {
        write(stream);
        if (Fails(TReplaceStep::Write))
            ThrowWriteFailure(fileName, errno);
    } catch (...) {
        // Whatever the writer made of a failed write, a full disk is what the user must hear.
        if (IsDiskFull(stream.WriteErrno()))
            throw EDiskFull(fileName);
        throw;
    }
    Reached(TReplaceStep::Write, fresh.Path());
    // Given once the bytes are in: a write clears the set-user and set-group bits.
    fchmod(fresh.Descriptor(), mode);
    Reached(TReplaceStep::SetMode, fresh.Path());
    if (Fails(TReplaceStep::Flush))
        ThrowWriteFailure(fileName, errno);
    try {
        stream.Flush();
        stream.Close();
    } catch (const EWriteError&) {
        ThrowWriteFailure(fileName, stream.WriteErrno());
    }
    Reached(TReplaceStep::Flush, fresh.Path());
}

// Errors of link(2) that say the file system has no hard links, or none for this file.
bool NoHardLink(int error) {
    return error == EPERM || error == EXDEV || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EMLINK || error == ENOSYS;
}

std::unique_ptr<TTemporary> CopyOfPrevious(const TFolder& folder, const std::string& name,
                                           const struct stat& previous,
                                           const std::string& backupPath) {
    const TDescriptor source(
        openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (source.Get() < 0 || fstat(source.Get(), &st) != 0)
        throw EFCreateError(backupPath, SystemErrorText(errno));
    if (!SameFile(st, previous))
        throw EFCreateError(backupPath, ReplacedReason);
    return CopyToNewFile(folder, source.Get(), previous.st_mode & 07777, backupPath);
}

// A new link saying what the link name says, for a link of another user that we may not give
// a second name.
std::unique_ptr<TTemporary> CopyOfLink(const TFolder& folder, const std::string& name,
                                       const std::string& backupPath) {
    const std::string text = LinkText(folder.Get(), name);
    if (text.empty())
        throw EFCreateError(backupPath, SystemErrorText(errno));
    std::string linkName;
    const int error = MakeName(linkName, [&](const std::string& candidate) {
        return symlinkat(text.c_str(), folder.Get(), candidate.c_str()) == 0 ? 0 : errno;
    });
    struct stat link {};
    if (error != 0 || fstatat(folder.Get(), linkName.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0)
        throw EFCreateError(backupPath, SystemErrorText(error != 0 ? error : errno));
    return std::make_unique<TTemporary>(folder, std::move(linkName), -1, link);
}

// Makes the previous file, name in the folder, the backup too: a second name for it, or a
// copy, renamed over an older backup in one step. name holds the previous file throughout.
void MakeBackup(const TFolder& folder, const std::string& name, const struct stat& previous,
                const std::string& backupPath, const std::string& inPlay) {
    const std::string backupName = name + "~";
    // After a failed last rename both names hold the previous file, and a rename between
    // two names of one file does nothing.
    struct stat older {};
    if (fstatat(folder.Get(), backupName.c_str(), &older, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(older, previous))
        return;
    std::string linkName;
    const int error =
        Fails(TReplaceStep::BackupLink)
            ? errno
            : MakeName(linkName, [&](const std::string& candidate) {
                  return linkat(folder.Get(), name.c_str(), folder.Get(), candidate.c_str(), 0) == 0
                             ? 0
                             : errno;
              });
    std::unique_ptr<TTemporary> second;
    if (error == 0)
        second = std::make_unique<TTemporary>(folder, linkName, -1, previous);
    else if (NoHardLink(error) && S_ISREG(previous.st_mode))
        second = CopyOfPrevious(folder, name, previous, backupPath);
    else if (NoHardLink(error) && S_ISLNK(previous.st_mode))
        second = CopyOfLink(folder, name, backupPath);
    else
        throw EFCreateError(backupPath, SystemErrorText(error));
    Reached(TReplaceStep::BackupLink, second->Path());
    if (!second->Holds())
        throw EFCreateError(backupPath, ReplacedReason);
    if (Fails(TReplaceStep::BackupRename) ||
        renameat(folder.Get(), second->Name().c_str(), folder.Get(), backupName.c_str()) != 0)
        throw EFCreateError(backupPath, SystemErrorText(errno));
    second->Renamed();
    Reached(TReplaceStep::BackupRename, inPlay);
}

// Renames the new file over name and makes sure that what landed there is ours. When another
// user swapped the new file before the rename, or swapped something in that the rename then
// brought over name, a copy written from our descriptor takes its place.
void PutInPlace(const TFolder& folder, TTemporary& fresh, const std::string& name, mode_t mode,
                const std::string& fileName) {
    std::unique_ptr<TTemporary> copy;
    for (int attempt = 1;; ++attempt) {
        TTemporary& current = copy ? *copy : fresh;
        if (current.Holds()) {
            Reached(TReplaceStep::Confirm, current.Path());
            if (Fails(TReplaceStep::FinalRename) ||
                renameat(folder.Get(), current.Name().c_str(), folder.Get(), name.c_str()) != 0)
                throw EFCreateError(fileName, SystemErrorText(errno));
            current.Renamed();
            struct stat placed {};
            if (fstatat(folder.Get(), name.c_str(), &placed, AT_SYMLINK_NOFOLLOW) == 0 &&
                SameFile(placed, current.File()))
                return;
        }
        if (attempt == PlaceAttempts)
            throw EFCreateError(fileName, ReplacedReason);
        copy = CopyToNewFile(folder, fresh.Descriptor(), mode, fileName);
    }
}

} // namespace

TReplaceFault::TReplaceFault(TReplaceStep step, int error)
    : FStep(step), FError(error), FOuter(ActiveFault) {
    ActiveFault = this;
}

TReplaceFault::~TReplaceFault() {
    ActiveFault = FOuter;
}

TReplaceProbe::TReplaceProbe(TAfterStep afterStep)
    : FAfterStep(std::move(afterStep)), FOuter(ActiveProbe) {
    ActiveProbe = this;
}

TReplaceProbe::~TReplaceProbe() {
    ActiveProbe = FOuter;
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void ReplaceFile(const std::string& fileName, bool keepBackup,
                 const std::function<void(TStream&)>& write) {
    const std::string target = TargetOf(fileName);
    const TPlace place = Split(target);
    if (place.Name.empty()) {
        // A name ending in a slash is a folder's.
        struct stat st {};
        throw EFCreateError(fileName,
                            SystemErrorText(stat(target.c_str(), &st) == 0 ? EISDIR : errno));
    }
    const TFolder folder(place.Folder, fileName);
    struct stat previous {};
    const bool exists =
        fstatat(folder.Get(), place.Name.c_str(), &previous, AT_SYMLINK_NOFOLLOW) == 0;
    // Renaming would move a folder aside; a folder is never replaced.
    if (exists && S_ISDIR(previous.st_mode))
        throw EFCreateError(fileName, SystemErrorText(EISDIR));
    // The replacement looks like the file it replaces.
    const mode_t mode =
        exists && S_ISREG(previous.st_mode) ? previous.st_mode & 07777 : 0666 & ~CurrentUmask();

    RemoveLeftovers(folder);
    if (Fails(TReplaceStep::CreateTemporary))
        throw EFCreateError(fileName, SystemErrorText(errno));
    const std::unique_ptr<TTemporary> fresh = CreateNewFile(folder, fileName);
    Reached(TReplaceStep::CreateTemporary, fresh->Path());
    WriteNewFile(*fresh, mode, fileName, write);
    if (exists && keepBackup)
        MakeBackup(folder, place.Name, previous, target + "~", fresh->Path());
    PutInPlace(folder, *fresh, place.Name, mode, fileName);
    Reached(TReplaceStep::FinalRename, {});
    // Makes the renames durable; a folder that cannot be flushed changes nothing about the
    // outcome.
    if (folder.Listable())
        fsync(folder.Get());
}
